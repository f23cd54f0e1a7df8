/*
 * Writes the PLU and key lines for the scale and rebuilds documents from its sales records. Both
 * kinds of line are fixed-width text, cut and filled through the small helpers at the top.
 * TTecSalesReader keeps the current document between calls of ParseSalesLine, so records have to
 * arrive in file order; a document goes to the callback only when its trailer is read.
 */
#include "TecFiles.h"
#include "TerminalDriverSupport.h"

#include <core/numbers/Rounding.h>
#include <core/text/textparsers.h>

#include <QDateTime>

namespace tecfiles {

// A whole number of the text (blanks around it allowed).
std::optional<qint64> WholeNumber(const QByteArray &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<double> Number(const QByteArray &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// Characters from..to, 1-based and inclusive.
QByteArray Field(const QByteArray &line, int from, int to)
{
    // Positions past the end of a short line give a shorter or empty field, which the number
    // readers then turn down.
    return line.mid(from - 1, to - from + 1);
}

QByteArray Digits(qint64 value, int width)
{
    // Numbers are filled with zeros but not cut: 123 at width 6 is "000123", while a longer number
    // widens the field.
    return QByteArray::number(value).rightJustified(width, '0');
}

} // namespace tecfiles

std::optional<QByteArray> TecPluLine(const QString &itemCode, const QString &description, double price)
{
    using namespace tecfiles;
    const std::optional<qint64> code = WholeNumber(itemCode.toLatin1());
    if (!code)
        return std::nullopt;
    QByteArray line = "01," + Digits(*code, 6) + ",000000,0000,000000,";
    // The cut to 52 is repeated after the conversion, on the bytes, so the field keeps its width
    // whatever the conversion returns.
    line += WindowsGreekBytes(description.left(52)).leftJustified(52, ' ', true);
    line += ",0000,0000,00,";
    line += QByteArray::number(RoundToScaledInteger(2, 100, price)).rightJustified(6, ' ');
    line += ",000000,000000,01," + Digits(101, 8) + Digits(0, 10) + Digits(0, 8);
    return line;
}

bool IsTecPresetKey(qint32 key)
{
    // TecKeyLine does not test its key, so the range has to be checked here beforehand.
    return key >= 101 && key <= 170;
}

std::optional<QByteArray> TecKeyLine(qint32 key, const QString &itemCode)
{
    using namespace tecfiles;
    const std::optional<qint64> code = WholeNumber(itemCode.toLatin1());
    if (!code)
        return std::nullopt;
    // Key 101 and item code 123 give "01,0101,0022,00012300000000,00,00".
    return QByteArray("01," + Digits(key, 4) + ",0022," + Digits(*code, 6) + "00000000,00,00");
}

TTecSalesReader::TTecSalesReader(std::function<void(const T_DevDocument &)> onDocument)
    : m_onDocument(std::move(onDocument))
{
}

void TTecSalesReader::ParseSalesLine(const QByteArray &line)
{
    using namespace tecfiles;
    // A record whose number cannot be read (a garbled line) is ignored whole,
    // so that it cannot end the document it stands in.
    const qint64 record = WholeNumber(Field(line, 9, 10)).value_or(-1);
    if (record < 0)
        return;
    const QByteArray key = Field(line, 3, 8);
    if (!m_hasKey || key != m_key) {
        m_document = T_DevDocument();
        m_total = 0.0;
        m_key = key;
        m_hasKey = true;
    }
    const QByteArray type = Field(line, 11, 12);
    if (record == 0) {
        m_document.DocumentNo = QString::fromLatin1(key);
        const QByteArray date = Field(line, 24, 29);
        const QByteArray time = Field(line, 30, 35);
        // Date "240131" and time "093005" become "31/01/24 09:30:05" for the parser.
        const QByteArray text = Field(date, 5, 6) + '/' + Field(date, 3, 4) + '/' + Field(date, 1, 2) + ' '
            + Field(time, 1, 2) + ':' + Field(time, 3, 4) + ':' + Field(time, 5, 6);
        m_document.DateTime = ParseDateTimeText(QString::fromLatin1(text));
    } else if (record >= 1 && record <= 98 && type == "01") {
        // The record number is the line's place in the document: record 3 straight after record 1
        // leaves an empty second line, which the trailer filters out.
        m_document.Lines.resize(static_cast<size_t>(record));
        TDevDocumentLine &target = m_document.Lines[static_cast<size_t>(record - 1)];
        target = TDevDocumentLine();
        target.Barcode = QString::fromLatin1(Field(line, 18, 21)).trimmed();
        const std::optional<double> quantity = Number(Field(line, 22, 28));
        if (!quantity)
            return;
        target.Quantity = *quantity;
        // The amount of positions 38-44 is read only to keep the line's order of fields.
        if (!Number(Field(line, 38, 44)))
            return;
        const std::optional<double> value = Number(Field(line, 46, 52));
        if (value)
            target.Value = *value / 100.0;
    } else if (record == 99 && type == "08") {
        m_total = Number(Field(line, 34, 42)).value_or(0.0) / 100.0;
        if (m_onDocument) {
            // A line the scale's numbering skipped, or whose code could not be
            // read, has no barcode: it would match every item.
            T_DevDocument document = m_document;
            // The filter works on a copy, so m_document keeps its lines at the places of their
            // record numbers.
            std::erase_if(document.Lines, [](const TDevDocumentLine &l) { return l.Barcode.isEmpty(); });
            m_onDocument(document);
        }
    }
}

void TTecSalesReader::ReadSales(const QByteArray &bytes)
{
    for (QByteArray line : bytes.split('\n')) {
        // Carriage returns and the DOS end-of-file character (0x1A) are stripped, so a last line
        // holding only that mark counts as empty.
        while (line.endsWith('\r') || line.endsWith('\x1a'))
            line.chop(1);
        if (!line.isEmpty())
            ParseSalesLine(line);
    }
    // Only the lines go; the number, date and time, key and total of the last document stay
    // readable.
    m_document.Lines.clear();
}
