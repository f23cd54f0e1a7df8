/*
 * Holds one sheet's cells at a time in a hash and leaves the file format to a reader chosen by the
 * file's first bytes. Open creates the reader and selects sheet 1; SelectSheet has the reader fill
 * the hash through SetCell and then derives the sorted list of used rows. The reader stays alive
 * between selections, so another sheet can be read without opening the book again.
 */
#include "Workbook.h"

#include "WorkbookReaders.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

#include <algorithm>

#include <cmath>

TWorkbook::TWorkbook() = default;
TWorkbook::~TWorkbook() = default;

bool TWorkbook::Open(const QString &fileName)
{
    // Everything of an earlier book goes first, so a failed Open leaves an empty book and not the
    // previous one.
    m_reader.reset();
    m_sheetNames.clear();
    m_cells.clear();
    m_usedRows.clear();
    m_firstRow = m_lastRow = 0;
    m_error.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QCoreApplication::translate("TWorkbook", "Το αρχείο %1 δεν ανοίγει").arg(fileName);
        return false;
    }
    const QByteArray head = file.read(8);
    file.close();
    if (head.startsWith("PK"))
        m_reader = OpenXlsxReader(fileName, m_error);
    else if (head.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")))
        m_reader = OpenXlsReader(fileName, m_error);
    else
        m_error = QCoreApplication::translate("TWorkbook", "Το αρχείο %1 δεν είναι βιβλίο εργασίας").arg(fileName);
    if (!m_reader)
        return false;
    m_sheetNames = m_reader->SheetNames();
    // A book without sheets still counts as opened; SelectSheet(1) would report an error for it.
    if (m_sheetNames.isEmpty())
        return true;
    return SelectSheet(1);
}

bool TWorkbook::SelectSheet(int sheet)
{
    m_cells.clear();
    m_usedRows.clear();
    m_firstRow = m_lastRow = 0;
    if (!m_reader || sheet < 1 || sheet > m_sheetNames.size()) {
        m_error = QCoreApplication::translate("TWorkbook", "Το φύλλο %1 δεν υπάρχει").arg(sheet);
        return false;
    }
    // Readers count sheets from 0. Cells stored before a failure are dropped, so no half-read
    // sheet remains.
    if (!m_reader->ReadSheet(sheet - 1, *this, m_error)) {
        m_cells.clear();
        m_firstRow = m_lastRow = 0;
        return false;
    }
    QSet<int> rows;
    // The row sits above the low 20 bits of the key, which have room for MaxColumns: row 3, column
    // 2 is 3145730, and shifting it by 20 gives 3.
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
        rows.insert(int(it.key() >> 20));
    m_usedRows = QList<int>(rows.cbegin(), rows.cend());
    std::sort(m_usedRows.begin(), m_usedRows.end());
    return true;
}

void TWorkbook::SetCell(int row, int column, const Cell &cell)
{
    if (row < 1 || column < 1 || row > MaxRows || column > MaxColumns)
        return;
    m_cells.insert(Key(row, column), cell);
    // 0 stands for no cell yet, since rows start at 1.
    if (m_firstRow == 0 || row < m_firstRow)
        m_firstRow = row;
    if (row > m_lastRow)
        m_lastRow = row;
}

TWorkbook::Cell TWorkbook::CellAt(int row, int column) const
{
    if (row < 1 || column < 1 || row > MaxRows || column > MaxColumns)
        return {};
    return m_cells.value(Key(row, column));
}

bool TWorkbook::IsPercentFormat(const QString &numberFormat)
{
    return numberFormat.contains(u'%');
}

QString WorkbookNumberText(double value)
{
    if (!std::isfinite(value))
        return {};
    QString text = QString::number(value, 'g', 15);
    // 'g' turns to an exponent below 0.0001, so 0.00001 arrives as "1e-05"; it is written again as
    // "0.000010000000000" and trimmed to "0.00001". From 1e15 up and below 1e-6 the exponent
    // stays.
    if (text.contains(u'e') && std::fabs(value) < 1e15 && std::fabs(value) >= 1e-6) {
        text = QString::number(value, 'f', 15);
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}
