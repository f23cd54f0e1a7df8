#include "ExcelFile.h"

#include <core/data/dataset.h>
#include <core/data/field.h>
#include <core/text/codepages.h>

#include <QCoreApplication>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <algorithm>
#include <stdexcept>

TExcelFile::TExcelFile(TDataSet *query)
    : TFile(query)
{
    FileKind = fkExcel;
    Extension = QStringLiteral(".xlsx");
}

QString TExcelFile::DialogFilter() const
{
    return QCoreApplication::translate("TFile", "Excel files (*.xlsx);;All Files (*)");
}

bool TExcelFile::Execute()
{
    ChooseFileName();
    bool written = false;
    try {
        if (FullFileName.isEmpty())
            throw std::runtime_error("no file name");
        WriteData();
        written = true;
    } catch (const std::exception &) {
        written = false;
    }
    if (m_workbook) {
        if (workbook_close(m_workbook) != LXW_NO_ERROR)
            written = false;
        m_workbook = nullptr;
        m_sheet = nullptr;
        m_formats.clear();
    }
    if (written && AutoOpen)
        OpenResult();
    return written;
}

lxw_format *TExcelFile::CellFormat(Qt::Alignment alignment, bool bold)
{
    const int horizontal = int(alignment & Qt::AlignHorizontal_Mask);
    const int key = horizontal * 2 + (bold ? 1 : 0);
    if (lxw_format *format = m_formats.value(key))
        return format;
    lxw_format *format = workbook_add_format(m_workbook);
    format_set_num_format(format, "@");
    format_set_align(format, horizontal == Qt::AlignRight     ? LXW_ALIGN_RIGHT
                             : horizontal == Qt::AlignHCenter ? LXW_ALIGN_CENTER
                                                              : LXW_ALIGN_LEFT);
    if (bold)
        format_set_bold(format);
    m_formats.insert(key, format);
    return format;
}

QString TExcelFile::ConvertedText(const QString &text) const
{
    // Plain ASCII is the same in every code page the file may be written in.
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    return ascii ? text : ConvertCodePage(ConvertLine(text), CodePageWindowsGreek);
}

void TExcelFile::WriteCell(int row, int column, const QString &text, lxw_format *format)
{
    const QByteArray utf8 = text.toUtf8();
    if (worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(), format) != LXW_NO_ERROR)
        throw std::runtime_error("cell not written");
}

void TExcelFile::WriteData()
{
    TFile::WriteData();
    m_workbook = workbook_new(QFile::encodeName(FullFileName).constData());
    if (!m_workbook)
        throw std::runtime_error("workbook not created");
    const QByteArray sheetName = SheetName.toUtf8();
    m_sheet = workbook_add_worksheet(m_workbook, SheetName.isEmpty() ? nullptr : sheetName.constData());
    if (!m_sheet)
        throw std::runtime_error("sheet not created");
    const QList<TField *> fields = Fields();
    int row = 0;
    for (int i = 0; i < fields.size(); ++i)
        worksheet_set_column(m_sheet, lxw_col_t(i), lxw_col_t(i), fields.at(i)->DisplayWidth(),
                             CellFormat(Qt::AlignLeft, false));
    if (ShowHeader) {
        for (int i = 0; i < fields.size(); ++i)
            WriteCell(row, i, fields.at(i)->DisplayLabel(), CellFormat(Qt::AlignLeft, true));
        ++row;
    }
    for (Query->First(); !Query->Eof(); Query->Next()) {
        for (int i = 0; i < fields.size(); ++i) {
            const TField &field = *fields.at(i);
            WriteCell(row, i, ConvertedText(CellText(field)), CellFormat(field.Alignment(), false));
        }
        ++row;
    }
    if (!Aggregates.isEmpty()) {
        for (int i = 0; i < fields.size(); ++i) {
            const TField &field = *fields.at(i);
            WriteCell(row, i, i == 0 ? QStringLiteral("Σύνολα") : ConvertedText(TotalText(field)),
                      CellFormat(field.Alignment(), true));
        }
    }
}
