/*
 * Turns a typed or scanned code into an item code with a weight or value, and decides whether a
 * card's document counts as a visit or a birthday occasion. Rules read from BARCODE go to
 * ApplyBarcodeRule, and EntryQuantity later combines its entry with the price of the item found.
 * IsVisitCounted weighs the time from LastCardVisitTime against a figure from VisitThreshold. No
 * state is kept between calls, and the two database reads run on the caller's transaction.
 */
#include "SalesEntry.h"

#include <core/db/fbquery.h>
#include <core/numbers/Rounding.h>

#include <QCoreApplication>

#include <array>

namespace {

// The number part of a weight or value code: five digits, or none.
std::optional<int> CodeNumber(const QString &digits)
{
    // Tested by character because toInt also accepts a sign or blanks: "-0123" gives none here,
    // not -123.
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return digits.toInt();
}

double DayHours(const QTime &time)
{
    return time.msecsSinceStartOfDay() / 3600000.0;
}

} // namespace

std::vector<TBarcodeRule> LoadBarcodeRules(fb::Transaction &transaction)
{
    fb::Query query(&transaction, QStringLiteral("SELECT BR_CODE, BR_TYPE, BR_DATA FROM BARCODE"));
    query.execute();
    std::vector<TBarcodeRule> rules;
    // A null BR_CODE becomes an empty prefix, which ends the walk in ApplyBarcodeRule at that row.
    while (query.next())
        rules.push_back({ query.isNull(0) ? QString() : query.asString(0).trimmed(),
            query.isNull(1) ? 0 : int(query.asInt64(1)), query.isNull(2) ? 0.0 : query.asDouble(2) });
    return rules;
}

TBarcodeEntry ApplyBarcodeRule(const std::vector<TBarcodeRule> &rules, const QString &barcode)
{
    TBarcodeEntry entry;
    entry.Barcode = barcode;
    for (const TBarcodeRule &rule : rules) {
        if (rule.Prefix.isEmpty())
            break;
        if (!barcode.startsWith(rule.Prefix))
            continue;
        entry.Mode = TBarcodeRuleType(rule.Type);
        // The mode is already set, so a matching code of another length reports its rule's type
        // with the whole barcode.
        if (barcode.size() != 13)
            break;
        if (entry.Mode == TBarcodeRuleType::Weight || entry.Mode == TBarcodeRuleType::Value) {
            // With a weight factor of 0.001, "2100123012345" gives item code "00123" and number
            // 01234, so quantity 1.234.
            const std::optional<int> number = CodeNumber(barcode.mid(7, 5));
            if (number && entry.Mode == TBarcodeRuleType::Weight)
                entry.Quantity = *number * rule.Factor;
            else if (number)
                entry.Value = RoundAmount(*number * rule.Factor);
            entry.Barcode = barcode.mid(2, 5);
        }
        break;
    }
    return entry;
}

std::optional<double> EntryQuantity(const TBarcodeEntry &entry, double price)
{
    if (entry.Mode == TBarcodeRuleType::Weight)
        return entry.Quantity;
    // A value of 5.00 at price 2.50 gives quantity 2.
    if (entry.Mode == TBarcodeRuleType::Value && price != 0)
        return entry.Value / price;
    return std::nullopt;
}

double VisitThreshold(int option)
{
    static constexpr std::array<double, 13> thresholds { 0, 16.66, 33.33, 50, 66.66, 83.33, 100, 200, 300,
        400, 500, 1200, 2400 };
    return option >= 0 && option < int(thresholds.size()) ? thresholds[size_t(option)] : 0;
}

std::optional<QTime> LastCardVisitTime(fb::Transaction &transaction, const QString &cardCode)
{
    fb::Query query(&transaction,
        QStringLiteral("SELECT MAX(R.RC_TIME) FROM RECEIPT R "
                       "JOIN CARD C ON C.CD_CODE = R.RC_CARDNO "
                       "WHERE C.CD_CODE = :CODE AND R.RC_DATE = CURRENT_DATE"));
    query.setParam(QStringLiteral("CODE"), cardCode);
    query.execute();
    // MAX gives one row even when no document matches, so the null test is what detects a first
    // visit.
    if (!query.next() || query.isNull(0))
        return std::nullopt;
    return query.asTime(0);
}

bool IsVisitCounted(const std::optional<QTime> &lastVisit, const QTime &now, double threshold)
{
    if (!lastVisit || lastVisit->msecsSinceStartOfDay() == 0)
        return true;
    // From 10:00 to 11:30 is 1.5 hours, which gives 90: it reaches a threshold of 83.33 but not
    // one of 100.
    const double elapsed = (DayHours(now) - DayHours(*lastVisit)) * 100 * 0.6;
    return elapsed >= threshold;
}

int CountBirthdays(const QList<QDate> &birthDates, const QDate &today)
{
    int count = 0;
    // Month and day must both match, so a birth date of 29 February counts in leap years only.
    for (const QDate &date : birthDates)
        if (date.isValid() && date.month() == today.month() && date.day() == today.day())
            ++count;
    return count;
}

QString BirthdayGiftQuestion(int count)
{
    const QString members = count == 1 ? QCoreApplication::translate("TSalesDocForm",
                                "Υπάρχει μέλος στην οικογένια που έχει γενέθλια σήμερα. \r\n")
                                       : QCoreApplication::translate("TSalesDocForm",
                                           "Υπάρχουν %1 μέλη στην οικογένια που έχουν γενέθλια σήμερα. \r\n")
                                             .arg(count);
    return members
        + QCoreApplication::translate("TSalesDocForm", "Να δωθεί η παροχή στην τρέχουσα απόδειξη;");
}
