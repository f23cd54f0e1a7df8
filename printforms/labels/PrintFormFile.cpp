/*
 * Turns a print form into export text and back, and supplies the designer's field lists, line
 * checks and automatic comments. PrintFormFileText and ReadPrintFormFile mirror each other: both
 * rely on the same section markers, and ReadPrintFormLine undoes the semicolon layout that the
 * writer gives a field line. A change to one side therefore needs the matching change on the
 * other. The functions keep no state between calls apart from constant tables.
 */
#include "PrintFormFile.h"

#include <QCoreApplication>

namespace {

const QString Crlf = QStringLiteral("\r\n");

#include "PrintFormFields.inc"

QString IntText(int value) { return QString::number(value); }

} // namespace

const std::vector<TPrintFormField> &PrintFormFields(int formType)
{
    // Static because a reference is returned: an unknown form type must still yield a list that
    // outlives the call.
    static const std::vector<TPrintFormField> none;
    switch (formType) {
    case 1:
        return DocumentFields();
    case 2:
        return ItemFields();
    case 7:
        return LoyaltyFields();
    default:
        return none;
    }
}

QString CheckFieldLineNumber(int number)
{
    if (number < 1 || number > 200)
        return QCoreApplication::translate("PrintFormDesigner", "Εκτός ορίων (1-200)");
    return {};
}

QString AutomaticFieldComment(const QString &formula, int formType, const QString &comment)
{
    const qsizetype amp = formula.indexOf(QLatin1Char('&'));
    if (amp < 0)
        return comment;
    qsizetype end = amp + 1;
    // QChar::isDigit also accepts digits of other scripts, so the limit of 128 keeps the scan to
    // 0-9. In "&12+&7" it stops at "+", giving 12, and the second reference is not looked at.
    while (end < formula.size() && formula[end].isDigit() && formula[end].unicode() < 128)
        ++end;
    // Nine digits at most, so that the number fits an int: 999999999 does, while ten digits could
    // overflow.
    if (end == amp + 1 || end - amp - 1 > 9)
        return comment;
    const int number = formula.mid(amp + 1, end - amp - 1).toInt();
    // An opening bracket marks a comment as automatic and so replaceable; text the user wrote
    // without one is kept.
    if (!comment.isEmpty() && !comment.startsWith(QLatin1Char('(')))
        return comment;
    for (const TPrintFormField &field : PrintFormFields(formType)) {
        if (field.Number == number)
            return QLatin1Char('(') + field.Description + QLatin1Char(')');
    }
    return comment;
}

QString NewPrintFormTemplate()
{
    return QStringLiteral("#;Τμήμα επικεφαλίδων (header part)\r\n\r\n#(0);Επαναλαμβανόμενο τμήμα\r\n\r\n"
                          "#;Τμήμα συνόλων(Footer Part)\r\n#\r\n#\r\n");
}

// Neither PrintFormFileText nor ReadPrintFormFile consults this list, so whoever fills Settings
// has to follow its order.
const QStringList &PrintFormSettingKeys()
{
    static const QStringList keys = {
        QStringLiteral("Graphics Mode"),         QStringLiteral("Top Margin"),
        QStringLiteral("Left Margin"),           QStringLiteral("Page Color"),
        QStringLiteral("Line Size"),             QStringLiteral("Font"),
        QStringLiteral("Font Size"),             QStringLiteral("Font Color"),
        QStringLiteral("Font Bold"),             QStringLiteral("Font Italics"),
        QStringLiteral("Font Transparent"),      QStringLiteral("Font Background Color"),
        QStringLiteral("Page Background Image"), QStringLiteral("Logo Image"),
        QStringLiteral("Orientation"),           QStringLiteral("AddOn Mode"),
        QStringLiteral("QrSize"),
    };
    return keys;
}

QString PrintFormFileText(const TPrintFormFile &file)
{
    QString text = QStringLiteral("[Section 1]") + Crlf;
    QStringList templateLines = file.Template.split(QLatin1Char('\n'));
    // A template ending in a line break splits into a last empty piece; written out, it would add
    // a blank line on each export. "a\r\n" gives "a\r" and "", and comes out as "a\r\n" again. An
    // empty template gives no lines.
    if (!templateLines.isEmpty() && templateLines.last().isEmpty())
        templateLines.removeLast();
    for (QString line : templateLines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        text += line + Crlf;
    }
    text += QStringLiteral("[Section 2]") + Crlf;
    for (const TPrintFormLine &line : file.Lines) {
        text += IntText(line.No) + QLatin1Char(';') + line.Data + QLatin1Char(';') + IntText(line.Length)
                + QLatin1Char(';') + IntText(line.Decimals) + QLatin1Char(';') + IntText(line.Align) + QLatin1Char(';')
                + line.Comment + QLatin1Char(';') + Crlf;
    }
    text += QStringLiteral("[Section 3]") + Crlf;
    for (const auto &[key, value] : file.Settings)
        text += key + QLatin1Char('=') + value + Crlf;
    text += QStringLiteral("[End]") + Crlf;
    return text;
}

TPrintFormLine ReadPrintFormLine(const QString &line)
{
    QStringList values;
    qsizetype pos = 0;
    for (int i = 0; i < 6; ++i) {
        const qsizetype semicolon = line.indexOf(QLatin1Char(';'), pos);
        if (semicolon < 0)
            break;
        const QString value = line.mid(pos, semicolon - pos);
        // Trimming serves just the blank test; a value that counts keeps its outer spaces. In
        // "5;&3;;2" the third value is blank and the 2 has no semicolon after it, so length and
        // decimals both become 0.
        values.append(value.trimmed().isEmpty() ? QString() : value.left(255));
        pos = semicolon + 1;
    }
    // Padding to six lets the fixed indexes below work on a short line.
    while (values.size() < 6)
        values.append(QString());
    const auto number = [&values](int i) {
        bool ok = false;
        const int n = values[i].trimmed().toInt(&ok);
        return ok ? n : 0;
    };
    TPrintFormLine result;
    result.No = number(0);
    result.Data = values[1];
    result.Length = number(2);
    result.Decimals = number(3);
    result.Align = number(4);
    result.Comment = values[5];
    return result;
}

TPrintFormFile ReadPrintFormFile(const QStringList &lines)
{
    TPrintFormFile file;
    const qsizetype section1 = lines.indexOf(QStringLiteral("[Section 1]"));
    const qsizetype section2 = lines.indexOf(QStringLiteral("[Section 2]"));
    if (section1 >= 0) {
        // Without a second section after the first, the template runs to the last line.
        const qsizetype end = section2 > section1 ? section2 : lines.size();
        for (qsizetype i = section1 + 1; i < end; ++i)
            file.Template += lines[i] + Crlf;
    }
    qsizetype settingsStart = -1;
    if (section2 >= 0) {
        qsizetype i = section2 + 1;
        for (; i < lines.size(); ++i) {
            // Markers are compared whole and case-sensitively, so the lines must arrive without
            // their line ends.
            if (lines[i] == QLatin1String("[End]"))
                break;
            if (lines[i] == QLatin1String("[Section 3]")) {
                settingsStart = i + 1;
                break;
            }
            file.Lines.append(ReadPrintFormLine(lines[i]));
        }
    }
    // Reached when section 2 is absent or "[End]" came before section 3; the settings are then
    // searched for in the whole file.
    if (settingsStart < 0) {
        const qsizetype section3 = lines.indexOf(QStringLiteral("[Section 3]"));
        if (section3 >= 0)
            settingsStart = section3 + 1;
    }
    if (settingsStart >= 0) {
        for (qsizetype i = settingsStart; i < lines.size() && lines[i] != QLatin1String("[End]"); ++i) {
            // The first "=" separates key and value, so a value may itself contain "=".
            const qsizetype equals = lines[i].indexOf(QLatin1Char('='));
            if (equals < 0)
                continue;
            file.Settings.append({lines[i].left(equals), lines[i].mid(equals + 1)});
        }
    }
    return file;
}
