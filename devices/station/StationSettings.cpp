/*
 * Converts between what the station set-up form works with and what is stored: list positions and
 * bytes, lists of fields and separator-ended text, grid rows and device tables. The functions keep
 * no state between calls; only TFieldReader does, in a flag that a failed Number sets and that
 * silences the reads after it. The scanner pack and unpack functions mirror each other and must
 * change together, as must JoinFields and the reader. The remaining functions compare tables and
 * build display texts, with GreekByte supplying the byte shown for a scanned character outside
 * visible ASCII.
 */
#include "StationSettings.h"

#include <core/text/singlebytecodec.h>

#include <QCoreApplication>

#include <cstring>

namespace StationSettings {

namespace {

// Looks the text up in the "StationSettings" context; without a matching translation Qt gives back
// the source text itself.
QString Translated(const char *text)
{
    return QCoreApplication::translate("StationSettings", text);
}

// The Greek code-page byte of a character; '?' for one the page lacks.
unsigned char GreekByte(char32_t codePoint)
{
    return static_cast<unsigned char>(SingleByteCodec::cp1253().encode(codePoint).value_or('?'));
}

} // namespace

// With count 5, byte 4 gives 4 and byte 5 gives -1. NoChoice is tested on its own so that 255
// means nothing even for a list of more than 255 entries.
int ChoiceOfByte(quint8 byte, int count)
{
    return byte == NoChoice || int(byte) >= count ? -1 : int(byte);
}

// 254 is the last position that can be stored, because 255 is taken by NoChoice.
quint8 ByteOfChoice(int position)
{
    return position < 0 || position > 254 ? NoChoice : quint8(position);
}

// The low four bits hold the termination and the high four the time-out. Termination 2 with
// time-out 3 gives 2 + 48 = 50; "TimeOut" (5) with time-out 2 gives 15 + 32 = 47.
quint8 PackScannerTermination(int termination, int timeout)
{
    if (termination < 0)
        return NoChoice;
    const int low = termination == TimeoutTermination ? TimeoutTerminationCode : termination;
    return quint8((low + 16 * qMax(timeout, 0)) & 0xFF);
}

// Reverses the packing: 50 gives termination 2 and time-out 3, 47 gives 5 and 2.
void UnpackScannerTermination(quint8 byte, int &termination, int &timeout)
{
    if (byte == NoChoice) {
        termination = -1;
        timeout = -1;
        return;
    }
    const int low = byte & 0x0F;
    // Low values 5 to 14 stand for no termination and give -1, while the time-out is still taken
    // from the high bits.
    termination = low == TimeoutTerminationCode ? TimeoutTermination : (low < TimeoutTermination ? low : -1);
    timeout = byte >> 4;
}

int TimeoutMilliseconds(int position)
{
    return 220 + 55 * position;
}

// A string already longer than ParamsLength comes back whole; nothing is cut off.
QByteArray ExtendedParams(const QByteArray &params)
{
    QByteArray copy = params;
    if (copy.size() < ParamsLength)
        copy.append(QByteArray(ParamsLength - copy.size(), '\0'));
    return copy;
}

// The last field gets its separator too, which TFieldReader::Text needs, as it only recognises a
// field once it meets the separator. An empty list gives an empty text.
QString JoinFields(const QStringList &fields)
{
    QString text;
    for (const QString &field : fields)
        text += field + FieldEnd;
    return text;
}

// Counts separators from 1 and cuts out what lies between two of them. Characters after the last
// separator are no field.
std::optional<QString> TFieldReader::Text(int n) const
{
    if (m_ended)
        return std::nullopt;
    int field = 1;
    qsizetype start = 0;
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        if (m_text.at(i) != FieldEnd)
            continue;
        if (field == n)
            return m_text.mid(start, i - start);
        ++field;
        start = i + 1;
    }
    // A field the text does not have is an empty string, not nullopt, so callers can tell it from
    // a reading that has ended.
    return QString();
}

// Blanks around the digits are accepted. A missing field arrives as an empty string, fails the
// conversion and so ends the reading too; the order in which fields are read therefore matters.
std::optional<qint64> TFieldReader::Number(int n)
{
    const std::optional<QString> field = Text(n);
    if (!field)
        return std::nullopt;
    bool ok = false;
    const qint64 value = field->trimmed().toLongLong(&ok, 10);
    if (!ok) {
        m_ended = true;
        return std::nullopt;
    }
    return value;
}

// Compares without trimming and never ends the reading: " 1", an empty or a missing field is
// simply false.
std::optional<bool> TFieldReader::Check(int n) const
{
    const std::optional<QString> field = Text(n);
    if (!field)
        return std::nullopt;
    return *field == u"1";
}

// Rates 6 and 13 give the table 0, 6, 13, so that an index into it is the rate's 1-based number.
TArrVatData VatTableOfRows(const QList<double> &rates)
{
    TArrVatData table;
    if (rates.isEmpty())
        return table;
    table.append(0.0);
    table.append(rates);
    return table;
}

TArrDepData DepartmentTableOfRows(const QList<TDepartmentRow> &rows)
{
    TArrDepData table;
    if (rows.isEmpty())
        return table;
    table.append(TDepData());
    for (const TDepartmentRow &row : rows) {
        TDepData department;
        department.VatIndex = row.VatIndex;
        department.DefaultForVat = row.Default ? 1 : 0;
        table.append(department);
    }
    return table;
}

// Unlike the VAT and department tables this one has no placeholder in front: the first row is
// element 0.
TArrSaleTypes SaleTypeTableOfRows(const QList<TSaleTypeRow> &rows)
{
    TArrSaleTypes table;
    for (const TSaleTypeRow &row : rows)
        table.append(TSaleTypeData{row.Number, row.Description.left(19), row.Reference});
    return table;
}

bool SameVatTable(const TArrVatData &a, const TArrVatData &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Compares the bytes of the numbers, not their values: 0.0 and -0.0 count as different,
        // and two NaNs of the same bits as equal.
        if (std::memcmp(&a.at(i), &b.at(i), sizeof(double)) != 0)
            return false;
    }
    return true;
}

bool SameDepartmentTable(const TArrDepData &a, const TArrDepData &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).VatIndex != b.at(i).VatIndex || a.at(i).Name != b.at(i).Name
            || a.at(i).DefaultForVat != b.at(i).DefaultForVat)
            return false;
    }
    return true;
}

// The order counts: the same sale types in another sequence are a different table.
bool SameSaleTypeTable(const TArrSaleTypes &a, const TArrSaleTypes &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).DeviceCode != b.at(i).DeviceCode || a.at(i).Name != b.at(i).Name
            || a.at(i).SaleTypeId != b.at(i).SaleTypeId)
            return false;
    }
    return true;
}

QString RenderScannedText(const QString &text)
{
    QString shown;
    // Going by code points keeps a surrogate pair together, so such a character gives one
    // bracketed code instead of two.
    for (const char32_t codePoint : text.toUcs4()) {
        switch (codePoint) {
        case 0:
            shown += QStringLiteral(" [NULL]");
            continue;
        case 9:
            shown += QStringLiteral(" [TAB]");
            continue;
        case 10:
            shown += QStringLiteral(" [LF]");
            continue;
        case 13:
            shown += QStringLiteral(" [CR]");
            continue;
        default:
            break;
        }
        // The space lies below "!" and is therefore shown as " [20]", which makes blanks in a code
        // visible.
        if (codePoint >= u'!' && codePoint <= u'~')
            shown += QChar(char16_t(codePoint));
        else
            shown += QStringLiteral(" [%1]").arg(GreekByte(codePoint), 2, 16, QLatin1Char('0'));
    }
    return shown;
}

int DetectTermination(const QString &received)
{
    qsizetype first = -1;
    for (qsizetype i = 0; i < received.size(); ++i) {
        const char16_t c = received.at(i).unicode();
        if (c == 0 || c == 9 || c == 10 || c == 13) {
            first = i;
            break;
        }
    }
    if (first < 0)
        return -1;
    // The whole rest from the first control character is compared. "AB" CR LF leaves CR LF and
    // gives 2; "A" TAB "B" CR leaves TAB "B" CR, which matches nothing and gives -1.
    const QString tail = received.mid(first);
    if (tail == u"\r")
        return 0;
    if (tail == u"\n")
        return 1;
    if (tail == u"\r\n")
        return 2;
    if (tail == u"\t")
        return 3;
    if (tail == QString(QChar(0)))
        return 4;
    return -1;
}

// The product is rounded only by the formatting: 0.5 at 3 shows as 0.500, 3.00 and 1.50, padded to
// six places each.
QString WeightLine(double weight, double price)
{
    return QString::asprintf("%6.3f x %6.2f = %6.2f", weight, price, weight * price);
}

// 90061 seconds leave 3661 within the day, so the clock part is 01:01:01 and the day count 1.
QString ElapsedText(qint64 seconds)
{
    constexpr qint64 day = 86400;
    const qint64 inDay = seconds % day;
    const QString clock = QStringLiteral("%1:%2:%3")
                              .arg(inDay / 3600, 2, 10, QLatin1Char('0'))
                              .arg((inDay / 60) % 60, 2, 10, QLatin1Char('0'))
                              .arg(inDay % 60, 2, 10, QLatin1Char('0'));
    if (seconds > day)
        return QString::number(seconds / day) + Translated(" ημ ") + clock;
    return clock;
}

// Bit 2 is looked at only when bit 1 is set. Bits 4 and 32 choose between two wordings, so their
// lines appear in either case, while bits 1 and 8 add a line only when set. A value of 0 therefore
// gives two lines, both with the "immediately after the sale" wording.
QStringList CapabilityLines(qint32 capabilities)
{
    QStringList lines;
    if (capabilities & 1)
        lines << ((capabilities & 2)
                      ? Translated("-ΑΚΥΡΩΣΗ ΚΟΥΠΟΝΙΩΝ/ΠΙΣΤΩΤΙΚΩΝ ΣΗΜΕΙΩΜΑΤΩΝ: στο τέλος της απόδειξης")
                      : Translated("-ΑΚΥΡΩΣΗ ΚΟΥΠΟΝΙΩΝ/ΠΙΣΤΩΤΙΚΩΝ ΣΗΜΕΙΩΜΑΤΩΝ: με την έκπτωση του είδους"));
    lines << ((capabilities & 4) ? Translated("-ΕΚΠΤΩΣΗ ΣΤΟ ΕΙΔΟΣ: οπουδήποτε μέσα στην απόδειξη")
                                 : Translated("-ΕΚΠΤΩΣΗ ΣΤΟ ΕΙΔΟΣ: αμέσως μετά από την πώληση του είδους"));
    if (capabilities & 8)
        lines << Translated("-ΠΟΛΛΑΠΛΕΣ ΕΚΠΤΩΣΕΙΣ");
    lines << ((capabilities & 32) ? Translated("-ΑΚΥΡΩΣΗ ΕΙΔΟΥΣ: οπουδήποτε μέσα στην απόδειξη")
                                  : Translated("-ΑΚΥΡΩΣΗ ΕΙΔΟΥΣ: αμέσως μετά από την πώληση του είδους"));
    return lines;
}

} // namespace StationSettings
