/*
 * Builds the default touch keys and converts single keys to and from the text lines of the key
 * file. Writing and reading share one field order and one separator byte, so a change to either
 * side has to be made on both. Reading is lenient: it returns optional fields, and what to do with
 * the unset ones is left to the caller. Opening the file and splitting it into lines are also the
 * caller's part, and the date format is passed in so that both directions can use the same one.
 */
#include "TouchKeyFile.h"

#include <core/text/codepages.h>

#include <QLocale>

namespace TouchKeys {

namespace {

constexpr char FieldEnd = 0x1E;

// The font colour comes before the key colour, and as both are plain ints the compiler will not
// notice a swap. The dates stay invalid, so default keys are written with two empty date fields.
TTouchKey Key(int level, int id, const char *desc, const char *data, int size, int fontColor, int color)
{
    TTouchKey key;
    key.Level = level;
    key.Id = id;
    key.Desc = QString::fromUtf8(desc);
    key.Data = QString::fromUtf8(data);
    key.FontSize = size;
    key.FontColor = fontColor;
    key.Color = color;
    return key;
}

// A text field without the characters that would end its field or its line.
QString FieldText(const QString &text, bool &changed)
{
    // Each bad character is replaced by one blank, so the length stays the same. The flag is only
    // ever set, never cleared, which lets one flag collect the result of several calls.
    QString clean = text;
    for (QChar &c : clean) {
        if (c == QChar(FieldEnd) || c == u'\r' || c == u'\n') {
            c = u' ';
            changed = true;
        }
    }
    return clean;
}

QByteArray Number(int value)
{
    return QByteArray::number(value);
}

} // namespace

QList<TTouchKey> DefaultKeys(bool leftPart)
{
    // An id alone does not identify a key: the left part uses 31 on level 0 and again on level 1.
    // Nor is the list in id order, so look keys up by level and id.
    QList<TTouchKey> keys;
    if (!leftPart) {
        keys << Key(0, 201, "ΕΙΔΟΣ-1", "123[PLU]", 8, 0xFFFFFF, 0x408040)
             << Key(0, 213, "ΚΑΤΗΓΟΡΙΑ-1", "1[MENU]", 8, 0xFFFFFF, 0x408040)
             << Key(1, 202, "ΕΙΔΟΣ-2", "124[PLU]", 8, 0xFFFFFF, 0x408040);
        return keys;
    }
    const int grey = 0xA0A0A0;
    const int dark = 0x202020;
    const int white = 0xFFFFFF;
    // The position gives the id: index 4 holds "4" and becomes id 5. The empty places at index 3
    // and 7 leave out ids 4 and 8, which the list below fills with the quantity and backspace
    // keys.
    const char *pad[] = {"7", "8", "9", nullptr, "4", "5", "6", nullptr, "1", "2", "3"};
    for (int i = 0; i < 11; ++i) {
        if (pad[i])
            keys << Key(0, i + 1, pad[i], pad[i], 18, dark, grey);
    }
    // Data is either plain text or a command in brackets, with an optional value in front, as in
    // "20[CASH]". Keys 45 and 46 carry "1[CONTROL]" on level 0 and "0[CONTROL]" on level 1, each
    // naming the other level. The pad keys exist on level 0 only.
    keys << Key(0, 4, "x", "[QUANTITY]", 18, dark, grey) << Key(0, 8, "BS", "[BACKSPACE]", 12, white, 0x000080)
         << Key(0, 12, "C", "[CANCEL]", 18, white, 0x0000FF) << Key(0, 13, "0", "0", 18, dark, grey)
         << Key(0, 14, "0", "0", 18, dark, grey) << Key(0, 15, ".", ".", 18, dark, grey)
         << Key(0, 16, "C", "[CANCEL]", 18, white, 0x0000FF)
         << Key(0, 31, "ΑΚΥΡΩΣΗ", "[VOID]", 7, white, grey) << Key(0, 32, "ΕΠΙΣΤΡΟΦΗ", "[REFUND]", 7, white, grey)
         << Key(0, 33, "-€", "[DISCOUNT]", 18, white, grey) << Key(0, 34, "-%", "[DISCOUNT%]", 18, white, grey)
         << Key(0, 35, "ENTER", "[ENTER]", 10, white, grey) << Key(0, 36, "ENTER", "[ENTER]", 10, white, grey)
         << Key(0, 37, "ΧΕΙΡΙΣΤΗΣ", "[CLERK]", 7, white, 0x808080) << Key(0, 38, "ΤΙΜΗ", "[PRICE]", 7, white, 0x808080)
         << Key(0, 41, "UP", "[UP]", 10, white, 0x808080) << Key(0, 42, "DOWN", "[DOWN]", 10, white, 0x808080)
         << Key(0, 43, "FUNCTION", "[FUNCTION]", 7, white, 0x00FFFF)
         << Key(0, 45, "ΕΠΙΛΟΓΕΣ", "1[CONTROL]", 8, white, 0x00E0FF)
         << Key(0, 46, "ΕΠΙΛΟΓΕΣ", "1[CONTROL]", 8, white, 0x00E0FF)
         << Key(0, 47, "ΜΕΡΙΚΟ ΣΥΝΟΛΟ", "[SUBTOTAL]", 8, white, 0xC08000)
         << Key(0, 48, "ΜΕΡΙΚΟ ΣΥΝΟΛΟ", "[SUBTOTAL]", 8, white, 0xC08000)
         << Key(0, 49, "^", "[FORWARD ]", 7, white, 0x808080) << Key(0, 50, "ΣΥΡΤΑΡΙ", "[DRAWER]", 8, white, 0x808080)
         << Key(0, 51, "20€", "20[CASH]", 12, white, 0xFF8040) << Key(0, 52, "5€", "5[CASH]", 12, white, 0xFFC0C0)
         << Key(0, 53, "ΜΕΤΡΗΤΑ", "[CASH]", 14, white, 0x408040) << Key(0, 54, "ΜΕΤΡΗΤΑ", "[CASH]", 14, white, 0x408040)
         << Key(0, 55, "^^", "[FORWARD JOURNAL]", 7, white, 0x808080) << Key(0, 56, "ΚΑΡΤΑ", "[CARD]", 8, white, 0x808080)
         << Key(0, 57, "50€", "50[CASH]", 12, white, 0x4040C0) << Key(0, 58, "10€", "10[CASH]", 12, white, 0x8040FF)
         << Key(0, 59, "ΜΕΤΡΗΤΑ", "[CASH]", 14, white, 0x408040) << Key(0, 60, "ΜΕΤΡΗΤΑ", "[CASH]", 14, white, 0x408040)
         << Key(1, 31, "ΑΠΟΔΕΙΞΗ", "1[TRANSACTION]", 8, white, grey)
         << Key(1, 32, "ΤΙΜΟΛΟΓΙΟ", "2[TRANSACTION]", 7, white, grey)
         << Key(1, 33, "ΠΑΡΑΓΓΕΛΙΑ", "3[TRANSACTION]", 7, white, grey)
         << Key(1, 35, "ENTER", "[ENTER]", 10, white, grey) << Key(1, 36, "ENTER", "[ENTER]", 10, white, grey)
         << Key(1, 41, "UP", "[UP]", 10, white, 0x808080) << Key(1, 42, "DOWN", "[DOWN]", 10, white, 0x808080)
         << Key(1, 45, "ΕΠΙΛΟΓΕΣ", "0[CONTROL]", 8, white, 0x0080A0)
         << Key(1, 46, "ΕΠΙΛΟΓΕΣ", "0[CONTROL]", 8, white, 0x0080A0)
         << Key(1, 55, "ΜΕΤ/ΣΜΟΣ ΣΥΝΑΛΛΑΓΗΣ", "[TRANSFORM]", 6, white, grey)
         << Key(1, 56, "ΜΕΤΑΤΡΟΠΗ ΣΥΝΑΛΛΑΓΗΣ", "[CONVERT]", 6, white, grey)
         << Key(1, 49, "ΤΗΛΕΦΩΝΙΚΗ ΚΛΗΣΗ", "[PHONECALL]", 7, white, grey)
         << Key(1, 50, "ΔΙΑΝΟΜΕΑΣ", "[DELIVER]", 7, white, grey);
    return keys;
}

bool InPart(int id, bool leftPart)
{
    // The test is a single limit: ids 61 to 200, which belong to no key range, count as right, and
    // zero or negative ids as left.
    return leftPart ? id <= LeftPartLast : id > LeftPartLast;
}

QString FileDateFormat()
{
    // Depends on the machine's regional settings, so dates read back correctly only where the
    // format matches the one they were written with.
    return QLocale::system().dateFormat(QLocale::ShortFormat);
}

QByteArray WriteLine(const TTouchKey &key, const QString &dateFormat, bool *changed)
{
    bool cleaned = false;
    const QString desc = FieldText(key.Desc, cleaned);
    const QString data = FieldText(key.Data, cleaned);
    // Also resets the caller's flag to false when nothing was replaced. A caller writing many
    // lines must therefore collect the result after each one.
    if (changed)
        *changed = cleaned;
    const auto date = [&dateFormat](const QDate &value) {
        // An invalid date becomes an empty field, which still gets its end byte, so the fields
        // after it keep their places.
        return value.isValid() ? value.toString(dateFormat).toLatin1() : QByteArray();
    };
    // ReadLine() tells fields apart by position alone, so this order must match its cases 1 to 9.
    // Colours are written as decimal numbers: 0xA0A0A0 becomes 10526880.
    const QByteArray fields[] = {
        Number(key.Id),
        ConvertCodePage(desc, CodePageWindowsGreek),
        ConvertCodePage(data, CodePageWindowsGreek),
        Number(key.Color),
        Number(key.FontColor),
        Number(key.FontSize),
        Number(key.Level),
        date(key.Date1),
        date(key.Date2),
    };
    QByteArray line;
    for (const QByteArray &field : fields)
        line += field + FieldEnd;
    return line + "\r\n";
}

TTouchKeyLine ReadLine(const QByteArray &line, const QString &dateFormat)
{
    TTouchKeyLine key;
    QByteArray rest = line;
    const auto number = [](const QByteArray &text, std::optional<int> &target) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        // The target is touched only after a successful conversion, so "abc" leaves the field
        // unset rather than 0.
        if (ok)
            target = value;
    };
    for (int field = 1; field <= 9; ++field) {
        // A field counts only if its end byte is there. Text after the last end byte is dropped,
        // and the fields from there on stay unset.
        const qsizetype end = rest.indexOf(FieldEnd);
        if (end < 0)
            break;
        const QByteArray text = rest.left(end);
        rest.remove(0, end + 1);
        // A blank field is skipped but still counts as a position, so the next one keeps its
        // number. The test uses a trimmed copy; texts that are not blank keep their outer spaces.
        if (text.trimmed().isEmpty())
            continue;
        switch (field) {
        case 1:
            number(text, key.Id);
            break;
        case 2:
            key.Desc = ConvertCodePage(text, CodePageWindowsGreek);
            break;
        case 3:
            key.Data = ConvertCodePage(text, CodePageWindowsGreek);
            break;
        case 4:
            number(text, key.Color);
            break;
        case 5:
            number(text, key.FontColor);
            break;
        case 6:
            number(text, key.FontSize);
            break;
        case 7:
            number(text, key.Level);
            break;
        default: {
            // Fields 8 and 9 both end up here. With a two-digit format, "24" reads as 1924 and
            // becomes 2024, while "75" stays 1975. A date that does not fit the format leaves the
            // field unset.
            QDate date = QDate::fromString(QString::fromLatin1(text.trimmed()), dateFormat);
            // A two-digit year reads as 19yy; the keys' dates are of this century.
            if (date.isValid() && !dateFormat.contains(QStringLiteral("yyyy")) && date.year() < 1950)
                date = date.addYears(100);
            if (date.isValid())
                (field == 8 ? key.Date1 : key.Date2) = date;
            break;
        }
        }
    }
    return key;
}

} // namespace TouchKeys
