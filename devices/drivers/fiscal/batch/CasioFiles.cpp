/*
 * Builds the item records that the Casio registers read and takes apart the sales files that come
 * back. On the way out, values become zero-filled digits or fixed-width text, are quoted where the
 * format asks for it, and are joined with commas into one CR LF line. On the way in,
 * SalesFileLines cuts the contents into lines and ReadSalesRecord picks a code, a quantity and an
 * amount from the fields of one. The functions keep no state between calls.
 */
#include "CasioFiles.h"

#include <core/ean/ean.h>
#include <core/numbers/NumberText.h>
#include <core/text/codepages.h>

#include <algorithm>
#include <array>
#include <utility>

namespace {

const QByteArray lineEnd = QByteArrayLiteral("\r\n");

QByteArray quoted(const QByteArray &text)
{
    return '"' + text + '"';
}

// The format must take a long long. A precision such as %6.6lld fills with zeros, 155 giving
// 000155, but does not cut, so a larger number makes the field longer.
QByteArray number(const char *format, qint64 value)
{
    return QString::asprintf(format, value).toLatin1();
}

// The description "%-16.16s" or "%-14.14s": double quotes made quote (or
// other) characters, cut and padded with blanks to width.
QByteArray fitted(QByteArray text, int width, char quoteAs)
{
    // A double quote inside the text would end the quoted field early. The width counts bytes, so
    // the text must already be in a code page with one byte per character.
    text.replace('"', quoteAs);
    text.truncate(width);
    return text.leftJustified(width, ' ');
}

// The FE300T's byte for each Greek letter (and the double quote) of the
// program's text; the other characters go as code page 1253.
// clang-format off
constexpr std::array<std::pair<char16_t, quint8>, 68> remap300T { {
    { u'Α', 0x41 }, { u'α', 0x41 }, { u'Ά', 0x41 }, { u'ά', 0x41 },
    { u'Β', 0x42 }, { u'β', 0x42 },
    { u'Γ', 0xC8 }, { u'γ', 0xC8 },
    { u'Δ', 0xC9 }, { u'δ', 0xC9 },
    { u'Ε', 0x45 }, { u'ε', 0x45 }, { u'Έ', 0x45 }, { u'έ', 0x45 },
    { u'Ζ', 0x5A }, { u'ζ', 0x5A },
    { u'Η', 0x48 }, { u'η', 0x48 }, { u'Ή', 0x48 }, { u'ή', 0x48 },
    { u'Θ', 0xCA }, { u'θ', 0xCA },
    { u'Ι', 0x49 }, { u'ι', 0x49 }, { u'Ί', 0x49 }, { u'ί', 0x49 }, { u'Ϊ', 0x49 }, { u'ϊ', 0x49 },
    { u'Κ', 0x4B }, { u'κ', 0x4B },
    { u'Λ', 0xCB }, { u'λ', 0xCB },
    { u'Μ', 0x4D }, { u'μ', 0x4D },
    { u'Ν', 0x4E }, { u'ν', 0x4E },
    { u'Ξ', 0xCC }, { u'ξ', 0xCC },
    { u'Ο', 0x4F }, { u'ο', 0x4F }, { u'Ό', 0x4F }, { u'ό', 0x4F },
    { u'Π', 0xCD }, { u'π', 0xCD },
    { u'Ρ', 0x50 }, { u'ρ', 0x50 },
    { u'Σ', 0xCE }, { u'σ', 0xCE }, { u'ς', 0xCE },
    { u'Τ', 0x54 }, { u'τ', 0x54 },
    { u'Υ', 0x59 }, { u'υ', 0x59 }, { u'Ύ', 0x59 }, { u'ύ', 0x59 }, { u'Ϋ', 0x59 }, { u'ϋ', 0x59 },
    { u'Φ', 0xD0 }, { u'φ', 0xD0 },
    { u'Χ', 0x58 }, { u'χ', 0x58 },
    { u'Ψ', 0xD1 }, { u'ψ', 0xD1 },
    { u'Ω', 0xD2 }, { u'ω', 0xD2 }, { u'Ώ', 0xD2 }, { u'ώ', 0xD2 },
    { u'"', 0x2D },
} };
// clang-format on

} // namespace

QByteArray CasioItemFileHeader(int fileNumber, const QDateTime &written)
{
    // File 4 becomes 004, which gives n:P0004: in the first line and FILE004 in the last.
    const QByteArray file = number("%3.3lld", fileNumber);
    QByteArray header = quoted("C") + ',' + quoted("n:P0" + file + ':') + lineEnd;
    const QList<QByteArray> fields { "H", "26", "01", "0000",
        written.toString(QStringLiteral("yyMMdd")).toLatin1(),
        written.toString(QStringLiteral("hhmm")).toLatin1(), "0001", "01", "00", "00000", "00000", "00000",
        "00000" };
    for (qsizetype i = 0; i < fields.size(); ++i)
        header += (i ? "," : "") + quoted(fields.at(i));
    header += lineEnd;
    header += quoted("F") + ',' + quoted("FILE" + file) + ',' + quoted("P") + ',' + quoted("P") + lineEnd;
    return header;
}

QByteArray CasioPluRecord(const TCasioPluItem &item, bool kitchenPrinter)
{
    // The position of a field is its meaning to the register, so the order and the fixed zeros
    // must stay. The VAT is a digit character, not a number. Department 3 gives 000300, a price of
    // 155 cents 000155, and the kitchen printer sets the fourth digit of the last field.
    const QList<QByteArray> fields {
        fitted(item.Description, 16, '\''),
        "0002000" + QByteArray(1, item.Vat) + "000000",
        "00" + number("%2.2lld", item.Department) + "00",
        "000000",
        number("%6.6lld", item.PriceCents),
        number("%6.6lld", item.Plu),
        "000000",
        "000000",
        "005000",
        "00",
        QByteArray("000") + (kitchenPrinter ? '1' : '0') + "00",
    };
    // The PLU number leads the record unquoted with five digits and comes again among the fields
    // with six.
    QByteArray record = number("%5.5lld", item.Plu);
    for (const QByteArray &field : fields)
        record += ',' + quoted(field);
    return record + lineEnd;
}

QString CasioScanningCode(const QString &code, qint32 itemType, qint32 barcodeType)
{
    // Such a code returns from here in any case. A barcode type other than 1 or 2 adds no prefix,
    // and the five characters go on alone.
    if (code.size() == 5 && itemType == 2) {
        const QString prefix = barcodeType == 1 ? QStringLiteral("29")
            : barcodeType == 2                  ? QStringLiteral("21")
                                                : QString();
        return CompleteEanCode(prefix + code, true);
    }
    // Seven characters are the prefix and the five that follow it. What comes after them is
    // dropped, so 2112345012345 is completed from 2112345.
    if (code.size() >= 7 && (code.startsWith(u"29") || code.startsWith(u"21")))
        return CompleteEanCode(code.left(7), true);
    return code;
}

QByteArray CasioScanningRecord(qint32 recordNumber, const QString &code, const QByteArray &description,
    char vat, qint32 department, qint64 priceCents)
{
    // The result is 14 characters for a code of any length: filled with E or cut to 13, then one
    // more E. 12345678 becomes 12345678EEEEEE, and an empty code gives 14 times E.
    const QByteArray padded = code.toLatin1().leftJustified(13, 'E').left(13) + 'E';
    const QList<QByteArray> fields {
        padded,
        "00",
        fitted(description, 16, '\''),
        QByteArray("0") + vat + "0002",
        "00" + number("%2.2lld", department) + "00",
        "000000",
        number("%6.6lld", priceCents),
        "0000",
        "0000",
        "00",
    };
    QByteArray record = number("%5.5lld", recordNumber);
    for (const QByteArray &field : fields)
        record += ',' + quoted(field);
    return record + lineEnd;
}

// Works letter by letter, and capital, small and accented forms share one byte: Γάλα becomes C8 41
// CB 41. A character without an entry in the table goes through the code page conversion.
QByteArray Casio300TDescription(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const auto *found = std::find_if(remap300T.cbegin(), remap300T.cend(),
            [c](const auto &pair) { return pair.first == c.unicode(); });
        if (found != remap300T.cend())
            bytes += char(found->second);
        else
            bytes += ConvertCodePage(QString(c), CodePageNone);
    }
    return bytes;
}

QByteArray Casio300TRecord(const TCasio300TItem &item)
{
    // The barcode stands first and unquoted, filled with blanks on the left or cut to its first 13
    // characters. The price has eight digits, 155 giving 00000155, and VAT 2 is written as 02.
    QByteArray vat(1, item.Vat);
    return item.Barcode.toLatin1().left(13).rightJustified(13, ' ') + ',' + number("%8.8lld", item.PriceCents)
        + ',' + quoted(fitted(item.Description, 14, '\'')) + ',' + quoted(number("%2.2lld", item.Department))
        + ',' + "01," + quoted(vat.rightJustified(2, '0')) + lineEnd;
}

QList<QString> SalesFileFields(const QByteArray &line)
{
    QList<QString> fields;
    QByteArray field;
    bool inQuotes = false;
    const auto finish = [&fields, &field] {
        // Blanks around the quotes go first, or the quotes would not be found at the ends. Blanks
        // inside them are trimmed afterwards.
        QByteArray text = field.trimmed();
        if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"'))
            text = text.mid(1, text.size() - 2).trimmed();
        fields << ConvertCodePage(text, CodePageNone);
        field.clear();
    };
    for (const char c : line) {
        // The quote only switches the state and is still added to the field, since finish needs it
        // there to strip the pair. In "A, B",3 the first comma is kept as text and the second one
        // splits.
        if (c == '"')
            inQuotes = !inQuotes;
        if (c == ',' && !inQuotes)
            finish();
        else
            field += c;
    }
    // The last field has no comma after it. An empty line therefore gives one empty field, not
    // none.
    finish();
    return fields;
}

std::optional<double> SalesFileNumber(const QString &field)
{
    const QString text = field.trimmed();
    // The text is checked before it is converted, so a field that is not a number is told apart
    // from a real 0.
    if (!IsSignedNumericText(text, true, true))
        return std::nullopt;
    return TextToFloat(text);
}

std::optional<TSalesRecord> ReadSalesRecord(
    const QByteArray &line, int codeField, int quantityField, int amountField)
{
    const QList<QString> fields = SalesFileFields(line);
    // value() gives an empty string for an index past the end, so a short line does not fail here.
    // The code is read with at(), which needs the size check below. An empty code is accepted.
    const std::optional<double> quantity = SalesFileNumber(fields.value(quantityField));
    const std::optional<double> amount = SalesFileNumber(fields.value(amountField));
    if (codeField >= fields.size() || !quantity || !amount)
        return std::nullopt;
    return TSalesRecord { fields.at(codeField), *quantity, *amount };
}

QList<QByteArray> SalesFileLines(const QByteArray &contents)
{
    QList<QByteArray> lines = contents.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // The split leaves an empty piece after the final line end. One such piece is removed, while
    // blank lines further up stay in the list, and empty contents give an empty list.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// 00420 becomes 420, and a text of zeros alone becomes empty, not 0.
QString WithoutLeadingZeros(const QString &text)
{
    qsizetype zeros = 0;
    while (zeros < text.size() && text.at(zeros) == u'0')
        ++zeros;
    return text.mid(zeros);
}
