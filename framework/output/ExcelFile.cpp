/*
 * Writes the records of a dataset to an .xlsx workbook through libxlsxwriter. Execute picks the
 * file name, lets WriteData fill the sheet and closes the workbook, which is the step that puts
 * the file on disk. WriteData goes through header, records and totals in that order, since
 * producing each cell's text also builds up the totals. Failures inside travel as exceptions and
 * leave Execute as a plain false. The sheet and the cached formats belong to the workbook and are
 * valid only until it is closed.
 */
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
    // Runs after a failure too, because closing also frees the workbook. An error at this point
    // means the file was not written properly, so it cancels an earlier success.
    if (m_workbook) {
        if (workbook_close(m_workbook) != LXW_NO_ERROR)
            written = false;
        // The sheet and formats were freed with the workbook; a format left in the cache would be
        // a dangling pointer in the next export.
        m_workbook = nullptr;
        m_sheet = nullptr;
        m_formats.clear();
    }
    // Comes after the close, as the file is not complete before it.
    if (written && AutoOpen)
        OpenResult();
    return written;
}

// Translates a display format into a spreadsheet number format by passing format characters
// through and quoting everything else. For example, "#,##0.00 €" becomes #,##0.00" €", and "0
// 'kg'" becomes 0" kg".
QString TExcelFile::NumberFormat(const QString &displayFormat)
{
    if (displayFormat.isEmpty())
        return QStringLiteral("General");
    QString result;
    QString literal;
    // Writes the collected literal text as one quoted run, so neighbouring pieces share a single
    // pair of quotes.
    const auto flush = [&] {
        if (!literal.isEmpty())
            result += u'"' + literal + u'"';
        literal.clear();
    };
    for (qsizetype i = 0; i < displayFormat.size(); ++i) {
        const QChar c = displayFormat.at(i);
        if (c == u'\'' || c == u'"') {
            const qsizetype close = displayFormat.indexOf(c, i + 1);
            // A quote that is never closed takes the rest of the format as literal text.
            const qsizetype end = close < 0 ? displayFormat.size() : close;
            // Double quotes inside the literal are dropped, since one would end the quoted run
            // early in the result.
            literal += displayFormat.mid(i + 1, end - i - 1).remove(u'"');
            i = end;
            continue;
        }
        // E counts as an exponent only when a sign follows, as in 0.00E+00; the sign is then
        // copied together with it. Any other E is literal text.
        const bool exponent = (c == u'E' || c == u'e') && i + 1 < displayFormat.size()
                              && (displayFormat.at(i + 1) == u'+' || displayFormat.at(i + 1) == u'-');
        if (QStringLiteral("0#.,;%-+()").contains(c) || exponent) {
            flush();
            result += c;
            if (exponent)
                result += displayFormat.at(++i);
            continue;
        }
        literal += c;
    }
    flush();
    return result;
}

// Returns one shared format for each combination instead of adding a new one to the workbook for
// every cell. A bold, right-aligned cell with format 0.00 has the key "2B0.00".
lxw_format *TExcelFile::CellFormat(Qt::Alignment alignment, bool bold, const QString &numberFormat)
{
    const int horizontal = int(alignment & Qt::AlignHorizontal_Mask);
    const QString key = QString::number(horizontal) + (bold ? u'B' : u'-') + numberFormat;
    if (lxw_format *format = m_formats.value(key))
        return format;
    lxw_format *format = workbook_add_format(m_workbook);
    // "@" marks the cell as text. Number cells do not end up with it, because NumberFormat turns
    // an empty display format into "General".
    format_set_num_format(format, numberFormat.isEmpty() ? "@" : numberFormat.toUtf8().constData());
    format_set_align(format, horizontal == Qt::AlignRight     ? LXW_ALIGN_RIGHT
                             : horizontal == Qt::AlignHCenter ? LXW_ALIGN_CENTER
                                                              : LXW_ALIGN_LEFT);
    if (bold)
        format_set_bold(format);
    m_formats.insert(key, format);
    return format;
}

lxw_format *TExcelFile::NumberCellFormat(const TField &field, bool bold)
{
    return CellFormat(field.Alignment(), bold, NumberFormat(field.DisplayFormat()));
}

QString TExcelFile::ConvertedText(const QString &text) const
{
    // Plain ASCII is the same in every code page the file may be written in.
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    return ascii ? text : ConvertCodePage(ConvertLine(text), CodePageWindowsGreek);
}

// Throws on an error, for example a text beyond the cell limit of 32,767 characters, so one
// unwritable cell fails the whole export.
void TExcelFile::WriteCell(int row, int column, const QString &text, lxw_format *format)
{
    const QByteArray utf8 = text.toUtf8();
    if (worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(), format) != LXW_NO_ERROR)
        throw std::runtime_error("cell not written");
}

void TExcelFile::WriteNumber(int row, int column, double value, lxw_format *format)
{
    if (worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, format) != LXW_NO_ERROR)
        throw std::runtime_error("cell not written");
}

void TExcelFile::WriteData()
{
    TFile::WriteData();
    m_workbook = workbook_new(QFile::encodeName(FullFileName).constData());
    if (!m_workbook)
        throw std::runtime_error("workbook not created");
    const QByteArray sheetName = SheetName.toUtf8();
    // A null name lets the library choose its default sheet name.
    m_sheet = workbook_add_worksheet(m_workbook, SheetName.isEmpty() ? nullptr : sheetName.constData());
    if (!m_sheet)
        throw std::runtime_error("sheet not created");
    const QList<TField *> fields = Fields();
    int row = 0;
    for (int i = 0; i < fields.size(); ++i) {
        const TField &field = *fields.at(i);
        worksheet_set_column(m_sheet, lxw_col_t(i), lxw_col_t(i), field.DisplayWidth(),
                             IsNumberColumn(field) ? NumberCellFormat(field, false) : CellFormat(Qt::AlignLeft, false));
    }
    if (ShowHeader) {
        for (int i = 0; i < fields.size(); ++i)
            WriteCell(row, i, fields.at(i)->DisplayLabel(), CellFormat(Qt::AlignLeft, true));
        ++row;
    }
    // A numbering column keeps the text of its numbers.
    const auto numbered = [this](const TField &field) {
        return std::any_of(Aggregates.cbegin(), Aggregates.cend(), [&field](const TAggregate &entry) {
            return entry.FieldName == field.FieldName() && entry.Function == u"ROW";
        });
    };
    for (Query->First(); !Query->Eof(); Query->Next()) {
        for (int i = 0; i < fields.size(); ++i) {
            const TField &field = *fields.at(i);
            // The text also feeds the column's total.
            const QString text = CellText(field);
            // A field with a value is written from the field itself, not from its text. A null
            // number field can still have a calculated text: "12" becomes the number 12, while an
            // empty text fails to parse and is written as text.
            bool number = IsNumberColumn(field) && !field.IsNull();
            double value = number ? field.AsFloat() : 0;
            if (IsNumberColumn(field) && field.IsNull())
                value = text.trimmed().toDouble(&number);
            if (number && !numbered(field))
                WriteNumber(row, i, value, NumberCellFormat(field, false));
            else
                WriteCell(row, i, ConvertedText(text), CellFormat(field.Alignment(), false));
        }
        ++row;
    }
    if (!Aggregates.isEmpty()) {
        // The first column is kept for the caption, even if that field has a total of its own.
        // Other columns get a real number when NumberTotal supplies one, and the total's text
        // otherwise.
        for (int i = 0; i < fields.size(); ++i) {
            const TField &field = *fields.at(i);
            double total = 0;
            if (i > 0 && NumberTotal(field, total))
                WriteNumber(row, i, total, NumberCellFormat(field, true));
            else
                WriteCell(row, i, i == 0 ? QStringLiteral("Σύνολα") : ConvertedText(TotalText(field)),
                          CellFormat(field.Alignment(), true));
        }
    }
}
