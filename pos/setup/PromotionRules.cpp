/*
 * Turns what the promotion editors hold (codes typed, weekday digits, modes and types, import
 * lines, dates) into numbers, page visibility and Greek summary texts. The functions keep no
 * shared state: each result depends on the arguments and, for texts, on the installed translation.
 * ReadCardRange produces the range whose numbers TCardRange::Code turns back into printable codes,
 * and the weekday functions convert between the stored digits and a set. Unreadable input is
 * answered with an empty optional, an empty text or 0, not with an exception thrown here.
 */
#include "PromotionRules.h"

#include <core/ean/ean.h>
#include <core/text/textparsers.h>

#include <QCoreApplication>

#include <array>

namespace {

// Free functions have no tr() of their own, so the translation context is fixed here.
QString Tr(const char *text)
{
    return QCoreApplication::translate("PromotionRules", text);
}

// Empty text is refused, otherwise ReadCode would pad an empty EAN code to twelve zeros. The
// comparison admits ASCII digits, not the digits of other scripts.
bool AllDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// In EAN mode "52012" becomes "520120000000" and is read as 520120000000. Without EAN a leading
// sign is accepted, and a number beyond 64 bits fails through ok.
std::optional<qint64> ReadCode(const QString &typed, bool ean)
{
    QString text = typed.trimmed();
    if (ean) {
        // A thirteenth character, the check digit, is dropped; Code computes it again from the
        // other twelve.
        text = text.left(12);
        if (!AllDigits(text))
            return std::nullopt;
        text = text.leftJustified(12, u'0');
    }
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

} // namespace

// The number lost its leading zeros when it was read, so EAN mode restores them before the check
// digit is computed: 42 gives the body "000000000042".
QString TCardRange::Code(qint64 number) const
{
    if (!Ean)
        return QString::number(number);
    const QString body = QStringLiteral("%1").arg(number, 12, 10, QLatin1Char('0'));
    return body + EanCheckDigit(body);
}

// The first code is read first, so badCode holds from when both are unreadable; on success it is
// left untouched. The order of the two is not checked here, so a caller has to look at Count().
std::optional<TCardRange> ReadCardRange(const QString &from, const QString &to, bool ean, QString &badCode)
{
    const std::optional<qint64> first = ReadCode(from, ean);
    if (!first) {
        badCode = from;
        return std::nullopt;
    }
    const std::optional<qint64> last = ReadCode(to, ean);
    if (!last) {
        badCode = to;
        return std::nullopt;
    }
    return TCardRange{*first, *last, ean};
}

// Other characters are skipped and repeated digits collapse: "1337x" gives 1, 3 and 7.
QSet<int> BonusDayNumbers(const QString &days)
{
    QSet<int> numbers;
    for (const QChar c : days)
        if (c >= u'1' && c <= u'7')
            numbers.insert(c.unicode() - u'0');
    return numbers;
}

QList<int> BonusDayBoxOrder()
{
    return {2, 3, 4, 5, 6, 7, 1};
}

// Walking the box order makes the text independent of the set's unordered iteration: {1, 2, 7}
// gives "271".
QString BonusDaysText(const QSet<int> &ticked)
{
    QString days;
    for (const int day : BonusDayBoxOrder())
        if (ticked.contains(day))
            days += QString::number(day);
    return days;
}

// Mode 7 with type 1, for example, shows the value, data, operator, exception box and card page,
// but no period page.
TBonusVisibility BonusVisibility(int mode, int type, bool exceptionTicked)
{
    TBonusVisibility shown;
    const bool valueModes = mode == 2 || mode == 3 || mode == 6 || mode == 7;
    shown.Value = valueModes;
    shown.Data = type == 0 || type == 9 || ((type == 1 || type == 2) && mode >= 2 && mode <= 7);
    shown.Operator = mode == 7;
    shown.ExceptionBox = valueModes;
    // A tick left over from another mode must not open the page while its box is hidden.
    shown.ExceptionPage = shown.ExceptionBox && exceptionTicked;
    shown.PeriodPage = mode == 1 || mode == 2 || mode == 3 || mode == 5;
    shown.CategoryPage = mode == 5;
    shown.CardPage = (mode == 1 && (type == 0 || type == 9))
        || ((mode == 2 || mode == 3 || mode == 5 || mode == 6 || mode == 7)
            && (type == 0 || type == 1 || type == 2 || type == 9));
    return shown;
}

// QString::number writes no group separators, so the one point replaced is the decimal mark:
// 1234.5 gives "1234,50".
QString SummaryNumber(double value, int decimals)
{
    return QString::number(value, 'f', decimals).replace(u'.', u',');
}

QString BonusSummary(int mode, int type, int op, double value, double data, const QString &description)
{
    QString condition;
    // Visits are whole numbers, so the fraction is cut off: 3.9 counts as 3.
    const int visits = int(value);
    switch (mode) {
    case 1: condition = Tr("Ανά είδος "); break;
    case 2: condition = Tr("Ανά απόδειξη >=%1 Euro").arg(SummaryNumber(value)); break;
    case 3: condition = Tr("Ανά ποσό απόδειξης =%1 Euro").arg(SummaryNumber(value)); break;
    case 4: condition = Tr("Ανά ημερομηνία γένησης μέλους"); break;
    case 5: condition = Tr("Ανά κατηγορία είδους"); break;
    case 6:
        condition = Tr("Ανά χρονική περίοδο <=%1 ημερών από την προηγούμενη παροχή").arg(SummaryNumber(value));
        break;
    case 7:
        switch (op) {
        case 1: condition = Tr("Αν η επίσκεψη = %1η φορά").arg(visits); break;
        case 2: condition = Tr("Αν η επίσκεψη > %1η φορά").arg(visits); break;
        case 3: condition = Tr("Αν η επίσκεψη < %1η φορά").arg(visits); break;
        case 4: condition = Tr("Ανά %1 επισκέψεις").arg(visits); break;
        default: break;
        }
        break;
    default: break;
    }
    QString reward;
    switch (type) {
    case 0: reward = Tr("χρηματική έκπτωση %1 Euro").arg(SummaryNumber(data)); break;
    case 1:
    case 2:
        // Mode 1 names the item's points without an amount; modes 2 to 7 put the amount first, so
        // data 5 gives "5,00 ".
        reward = Tr("άθροιση %1πόντων %2στη συλλογή πόντων (%3) ")
                     .arg(mode >= 2 && mode <= 7 ? SummaryNumber(data) + u' ' : QString(),
                          mode == 1 ? Tr("είδους ") : QString(), QString::number(type));
        break;
    case 8: reward = Tr("έκδοση κουπονιού δώρου '") + description + u'\''; break;
    case 9: reward = Tr("ποσοστιαία έκπτωση %1%").arg(SummaryNumber(data)); break;
    default: break;
    }
    QString summary = condition + QStringLiteral(",\r\n") + reward;
    if (mode == 4)
        summary += Tr(" στην απόδειξη");
    return summary;
}

// The modes here choose the reward, unlike those of BonusSummary. The threshold is written without
// decimals, and a type outside 1 to 3 leaves the first part empty.
QString PresentSummary(int type, int mode, double threshold, double value, const QString &description)
{
    QString collection;
    if (type >= 1 && type <= 3)
        collection = Tr("Συγκεντρώνοντας %1πόντους στη συλλογή πόντων (%2) ")
                         .arg(mode >= 1 && mode <= 3 ? SummaryNumber(threshold, 0) + u' ' : QString(),
                              QString::number(type));
    QString reward;
    switch (mode) {
    case 1: reward = Tr("έκδοση κουπονιού δώρου '") + description + u'\''; break;
    case 2: reward = Tr("έκπτωση %1 Euro στην τρέχουσα απόδειξη").arg(SummaryNumber(value)); break;
    case 3: reward = Tr("έκπτωση %1% στην τρέχουσα απόδειξη").arg(SummaryNumber(value)); break;
    default: break;
    }
    return collection + QStringLiteral(",\r\n") + reward;
}

QString ImportLineBarcode(const QString &line)
{
    const QString trimmed = line.trimmed();
    qsizetype pos = 0;
    QString field;
    NextCsvToken(pos, trimmed, field, QLatin1Char(' '));
    return field;
}

// The first token is the barcode and is overwritten by the second: "5201234 12,50" gives 12.5,
// while "1.234,50" has two marks and gives 0.
double ImportLinePrice(const QString &line)
{
    const QString trimmed = line.trimmed();
    qsizetype pos = 0;
    QString field;
    NextCsvToken(pos, trimmed, field, QLatin1Char(' '));
    if (!NextCsvToken(pos, trimmed, field, QLatin1Char(' ')))
        return 0;
    field.replace(u',', u'.');
    if (field.count(u'.') > 1)
        return 0;
    for (const QChar c : std::as_const(field))
        if (c != u'.' && (c < u'0' || c > u'9'))
            return 0;
    bool ok = false;
    const double price = field.toDouble(&ok);
    return ok ? price : 0;
}

// When first lies after last, no day passes.
bool IsRuleValidOn(const QDate &first, const QDate &last, const QDate &day)
{
    return !(first.isValid() && first > day) && !(last.isValid() && last < day);
}
