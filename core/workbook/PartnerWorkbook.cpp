/*
 * Wraps TWorkbook for reading and libxlsxwriter for writing, and turns their error results into
 * EWorkbookError exceptions. On the reading side each sheet selection replaces the cells the value
 * methods look at, so a caller selects a sheet before asking for its rows and cells. On the
 * writing side the setters only collect cells and column settings in two maps keyed from 1;
 * nothing reaches the disk before SaveAs, which sends the columns first and the cells after them.
 */
#include "PartnerWorkbook.h"

#include <core/text/exportfiles.h>

#include <core/data/displayformat.h>
#include <core/workbook/Workbook.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

EWorkbookError::EWorkbookError(const QString &fileName, const QString &reason)
    : std::runtime_error(QString(reason + QStringLiteral(": ") + fileName).toStdString()), m_fileName(fileName),
      m_reason(reason)
{
}

QString EWorkbookError::Text() const
{
    return m_reason + QStringLiteral(": ") + m_fileName;
}

// A failed open throws out of the constructor, so an existing object always has an open book;
// m_book is released by its unique_ptr.
TWorkbookFile::TWorkbookFile(const QString &fileName) : m_fileName(fileName), m_book(std::make_unique<TWorkbook>())
{
    if (!m_book->Open(fileName))
        throw EWorkbookError(fileName, m_book->Error());
}

TWorkbookFile::~TWorkbookFile() = default;

int TWorkbookFile::SheetCount() const
{
    return m_book->SheetCount();
}

void TWorkbookFile::SelectSheet(int sheet)
{
    if (!m_book->SelectSheet(sheet))
        throw EWorkbookError(m_fileName, m_book->Error());
}

int TWorkbookFile::UsedRowCount() const
{
    // The list is sorted, so its last entry is the highest row with a cell. Rows 3 to 7 give 7
    // here, while TWorkbook::UsedRowCount gives 5 for the same sheet.
    const QList<int> &rows = m_book->UsedRows();
    return rows.isEmpty() ? 0 : rows.last();
}

QVariant TWorkbookFile::Value(int row, int column) const
{
    const TWorkbook::Cell cell = m_book->CellAt(row, column);
    if (cell.IsNumber)
        return cell.Number;
    if (cell.Text.isEmpty())
        return {};
    return cell.Text;
}

QString TWorkbookFile::Text(int row, int column) const
{
    const TWorkbook::Cell cell = m_book->CellAt(row, column);
    // The number is formatted anew because cell.Text always has "." as its decimal mark.
    return cell.IsNumber ? FloatToStr(cell.Number) : cell.Text;
}

TNewWorkbook::TNewWorkbook() = default;
TNewWorkbook::~TNewWorkbook() = default;

void TNewWorkbook::SetText(int row, int column, const QString &text)
{
    // A later SetText or SetNumber at the same position replaces the cell, whichever kind it was.
    m_cells.insert({row, column}, TCell{text, 0, false});
}

void TNewWorkbook::SetNumber(int row, int column, double value)
{
    m_cells.insert({row, column}, TCell{QString(), value, true});
}

void TNewWorkbook::SetColumnTextFormat(int column)
{
    // The entry is created on first use with its defaults, so format and width can be set in
    // either order without losing the other.
    m_columns[column].TextFormat = true;
}

void TNewWorkbook::SetColumnWidth(int column, double width)
{
    m_columns[column].Width = width;
}

namespace {

QString LibraryError(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

} // namespace

void TNewWorkbook::SaveAs(const QString &fileName)
{
    // libxlsxwriter writes the workbook beside the target under a hidden name,
    // which takes the target's name once it is whole (TExportFile): a failure on
    // the way leaves the earlier file as it was.
    TExportFile file(fileName);
    if (!file.Open())
        throw EWorkbookError(fileName, file.Error());
    const QByteArray name = QFile::encodeName(QDir::toNativeSeparators(file.StagedPath()));
    lxw_workbook *book = workbook_new(name.constData());
    if (!book)
        throw EWorkbookError(fileName, QStringLiteral("cannot create the workbook"));
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *textFormat = workbook_add_format(book);
    format_set_num_format(textFormat, "@");

    lxw_error error = LXW_NO_ERROR;
    for (auto it = m_columns.cbegin(); it != m_columns.cend() && error == LXW_NO_ERROR; ++it) {
        const lxw_col_t column = lxw_col_t(it.key() - 1);
        // A negative width means that none was set, as for a column that only has the text format.
        const double width = it->Width >= 0 ? it->Width : LXW_DEF_COL_WIDTH;
        error = worksheet_set_column(sheet, column, column, width, it->TextFormat ? textFormat : nullptr);
    }
    for (auto it = m_cells.cbegin(); it != m_cells.cend() && error == LXW_NO_ERROR; ++it) {
        const lxw_row_t row = lxw_row_t(it.key().first - 1);
        const lxw_col_t column = lxw_col_t(it.key().second - 1);
        // value() gives a default TColumn for a column without settings, so its cells get no
        // format.
        const bool textColumn = m_columns.value(it.key().second).TextFormat;
        lxw_format *format = textColumn ? textFormat : nullptr;
        // libxlsxwriter ignores a blank cell without a format, so an empty text leaves a cell only
        // in a text column.
        if (it->IsNumber)
            error = worksheet_write_number(sheet, row, column, it->Number, format);
        else if (it->Text.isEmpty())
            error = worksheet_write_blank(sheet, row, column, format);
        else
            error = worksheet_write_string(sheet, row, column, it->Text.toUtf8().constData(), format);
    }
    if (error != LXW_NO_ERROR) {
        // Closing is also what frees the book, so it is needed here too. The first error is the
        // one reported, and without Publish the target stays untouched.
        workbook_close(book);
        throw EWorkbookError(fileName, LibraryError(error));
    }
    // The file is written at this point, so Publish must wait for its result; book is no longer
    // valid afterwards.
    error = workbook_close(book);
    if (error != LXW_NO_ERROR)
        throw EWorkbookError(fileName, LibraryError(error));
    if (!file.Publish())
        throw EWorkbookError(fileName, file.Error());
}
