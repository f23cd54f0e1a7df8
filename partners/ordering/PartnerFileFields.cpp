/*
 * Decodes partner files and checks their fields. ReadPartnerNumber returns either a value or the
 * words of a refusal; the two Require functions turn a refusal into ERefusedField, which carries
 * field and reason separately, the same parts RefusedLineText needs for its message.
 */
#include "PartnerFileFields.h"

#include <core/text/codepages.h>

#include <QCoreApplication>
#include <QStringDecoder>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("PartnerFileFields", text);
}

QString Quoted(const QString &text)
{
    return u'«' + text + u'»';
}

} // namespace

TPartnerNumber ReadPartnerNumber(const QString &text, const TPartnerNumberRule &rule)
{
    QString plain = text.trimmed();
    if (plain.isEmpty()) {
        if (rule.EmptyIsZero)
            return { 0.0, {} };
        return { std::nullopt, Tr("κενό πεδίο") };
    }
    bool negative = false;
    if (plain.front() == u'-' || plain.front() == u'+') {
        negative = plain.front() == u'-';
        if (negative && !rule.AllowSign)
            return { std::nullopt, Tr("αρνητικός αριθμός ") + Quoted(text.trimmed()) };
        // A plus sign is refused as well when signs are not allowed; only the minus has its own
        // wording.
        if (!rule.AllowSign)
            return { std::nullopt, Tr("δεν είναι αριθμός ") + Quoted(text.trimmed()) };
        plain.remove(0, 1);
    }
    // Dots must go before the comma becomes one: "1.234,50" turns into "1234,50", then "1234.50".
    // Without ThousandsDots the same text keeps two marks and is refused below.
    if (rule.ThousandsDots)
        plain.remove(u'.');
    plain.replace(u',', u'.');
    qsizetype marks = 0;
    qsizetype integerDigits = 0;
    bool digits = false;
    bool leading = true;
    for (const QChar c : std::as_const(plain)) {
        if (c == u'.') {
            ++marks;
            continue;
        }
        if (c < u'0' || c > u'9')
            return { std::nullopt, Tr("δεν είναι αριθμός ") + Quoted(text.trimmed()) };
        digits = true;
        // Leading zeros and decimals do not count towards the limit: "007" has one integer digit,
        // "0,5" none, "100" three.
        if (marks == 0 && !(leading && c == u'0')) {
            leading = false;
            ++integerDigits;
        }
    }
    // Catches a lone sign or a lone comma, which hold no digit.
    if (!digits || marks > 1)
        return { std::nullopt, Tr("δεν είναι αριθμός ") + Quoted(text.trimmed()) };
    if (integerDigits > rule.IntegerDigits)
        return { std::nullopt, Tr("αριθμός εκτός ορίων ") + Quoted(text.trimmed()) };
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok)
        return { std::nullopt, Tr("δεν είναι αριθμός ") + Quoted(text.trimmed()) };
    return { negative ? -value : value, {} };
}

ERefusedField::ERefusedField(const QString &field, const QString &refusal)
    : std::runtime_error(QString(field + QStringLiteral(": ") + refusal).toStdString())
    , Field(field)
    , Refusal(refusal)
{
}

double RequirePartnerNumber(const QString &text, const TPartnerNumberRule &rule, const QString &field)
{
    const TPartnerNumber number = ReadPartnerNumber(text, rule);
    if (!number.Value)
        throw ERefusedField(field, number.Refusal);
    return *number.Value;
}

void RequirePartnerText(const QString &text, int width, const QString &field)
{
    // Length is checked first, so a text that is both too long and not storable is refused for its
    // length.
    if (text.size() > width)
        throw ERefusedField(field, Tr("πάνω από %1 χαρακτήρες").arg(width));
    if (!FitsWindowsGreek(text))
        throw ERefusedField(field, Tr("χαρακτήρες που δεν αποθηκεύονται ") + Quoted(text));
}

bool FitsWindowsGreek(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            continue;
        // This character marks text already lost in an earlier decoding.
        if (c == QChar::ReplacementCharacter)
            return false;
        const QString one(c);
        // A character fits if it survives the trip to the code page and back unchanged.
        if (ConvertCodePage(ConvertCodePage(one, CodePageWindowsGreek), CodePageWindowsGreek) != one)
            return false;
    }
    return true;
}

QString DecodePartnerFile(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // One invalid UTF-8 sequence makes the whole file be read again as Windows Greek, so the two
    // encodings are never mixed in one text.
    if (utf8.hasError())
        text = ConvertCodePage(bytes, CodePageWindowsGreek);
    else if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QString RefusedLineText(const QString &file, int lineNumber, const QString &field, const QString &refusal)
{
    // All four values go in with one arg call, so a "%1" inside a file name or refusal is left as
    // it is.
    return Tr("Αρχείο %1, γραμμή %2, πεδίο %3: %4. Η γραμμή δεν καταχωρήθηκε.")
        .arg(file, QString::number(lineNumber), field, refusal);
}
