/*
 * Reads the bonus and present rules valid today and applies them to one receipt of a loyalty card.
 * Bonuses run first and set the points earned; presents follow, because they may spend those
 * points together with the card's balance. Both passes walk their list backwards and so depend on
 * the ascending order of the queries. Results are left in the card and in the rules' Applied and
 * Given flags, which are not cleared here: a rule still marked Applied from an earlier call is
 * skipped.
 */
#include "OnlineLoyalty.h"

#include <documents/model/SalesEntry.h>

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/Rounding.h>

#include <QList>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double Tolerance = 0.0001;

qint32 IdOrNone(const fb::Query &query, int column)
{
    // A null becomes -1, so it cannot be confused with a stored id of 0.
    return query.isNull(column) ? -1 : static_cast<qint32>(query.asInt64(column));
}

double Whole(double value)
{
    return RoundDecimals(0, value);
}

// Closes a whole group of type and mode, the current rule included. Only flags change, so it may
// run while the caller is iterating over the same vector.
void MarkAll(std::vector<TBonusRuleRec> &bonuses, qint32 type, qint32 mode)
{
    for (TBonusRuleRec &rule : bonuses) {
        if (rule.Type == type && rule.Mode == mode)
            rule.Applied = true;
    }
}

// Adds an amount of points to the collection of the rule's type, or marks the
// present rule as given.
void Reward(TOnlineCardRec &card, TBonusRuleRec &rule, double amount)
{
    // The running sum is rounded, not just the amount, so a fraction left by item points goes too:
    // 10.3 plus 2 gives 12. A type not named here changes nothing.
    if (rule.Type == 1)
        card.Earned1 = Whole(card.Earned1 + amount);
    else if (rule.Type == 2)
        card.Earned2 = Whole(card.Earned2 + amount);
    else if (rule.Type == 8)
        rule.Given = true;
}

} // namespace

std::vector<TBonusRuleRec> LoadOnlineBonusRules(fb::Transaction &transaction)
{
    // Both end dates are included, and a rule with a null date is not selected. The order by
    // BN_VALUE puts the highest threshold of a group last, where the backward walk meets it first.
    fb::Query query(&transaction, u"SELECT BN_ID, BN_DESC, BN_TYPE, BN_MODE, BN_VALUE, BN_DATA, BN_COMMENT, VAT_ID, "
                                  "ITT_ID, IF1_ID, IF2_ID, IF3_ID, IF4_ID, BN_EXCEPTION FROM BONUS B "
                                  "WHERE BN_DATE1 <= CURRENT_DATE AND BN_DATE2 >= CURRENT_DATE "
                                  "ORDER BY BN_TYPE, BN_MODE, BN_VALUE"_s);
    query.execute();
    std::vector<TBonusRuleRec> rules;
    while (query.next()) {
        TBonusRuleRec rule;
        rule.Id = static_cast<qint32>(query.asInt64(0));
        rule.Description = query.isNull(1) ? QString() : query.asString(1).left(39);
        rule.Type = query.isNull(2) ? 0 : static_cast<qint32>(query.asInt64(2));
        rule.Mode = query.isNull(3) ? 0 : static_cast<qint32>(query.asInt64(3));
        if ((rule.Mode == 2 || rule.Mode == 3) && !query.isNull(4))
            rule.Threshold = query.asDouble(4);
        // Where BN_DATA is not used the bonus becomes 1, enough to pass the later test for a bonus
        // above the tolerance. Where it is used, a null gives 0 and the rule never takes effect.
        const bool bonusRead = rule.Mode > 1 && (rule.Type == 0 || rule.Type == 1 || rule.Type == 2 || rule.Type == 9);
        rule.Bonus = bonusRead ? (query.isNull(5) ? 0.0 : query.asDouble(5)) : 1.0;
        rule.Comment = query.isNull(6) ? QString() : query.asString(6).left(255);
        rule.VatId = IdOrNone(query, 7);
        rule.ItemTypeId = IdOrNone(query, 8);
        // Columns are read by position: 9 to 12 are IF1_ID to IF4_ID and 13 is BN_EXCEPTION. A
        // change to the select list must be carried through here.
        for (int f = 0; f < 4; ++f)
            rule.FeatureIds[size_t(f)] = IdOrNone(query, 9 + f);
        rule.Exceptions = !query.isNull(13) && query.asString(13) == u"T"_s;
        rules.push_back(rule);
    }
    return rules;
}

std::vector<TPresentRuleRec> LoadOnlinePresentRules(fb::Transaction &transaction)
{
    fb::Query query(&transaction, u"SELECT PR_ID, PR_TYPE, PR_MODE, PR_VALUE, PR_DATA, PR_DESC, PR_COMMENT, PR_REFUSED "
                                  "FROM PRESENT P WHERE PR_DATE1 <= CURRENT_DATE AND PR_DATE2 >= CURRENT_DATE "
                                  "ORDER BY PR_TYPE, PR_DATA"_s);
    query.execute();
    std::vector<TPresentRuleRec> presents;
    while (query.next()) {
        TPresentRuleRec present;
        present.Id = static_cast<qint32>(query.asInt64(0));
        present.Type = query.isNull(1) ? 0 : static_cast<qint32>(query.asInt64(1));
        present.Mode = query.isNull(2) ? 0 : static_cast<qint32>(query.asInt64(2));
        present.Value = query.isNull(3) ? 0.0 : query.asDouble(3);
        present.PointsNeeded = query.isNull(4) ? 0.0 : query.asDouble(4);
        present.Description = query.isNull(5) ? QString() : query.asString(5).left(39);
        present.Comment = query.isNull(6) ? QString() : query.asString(6).left(255);
        present.Refused = !query.isNull(7) && query.asString(7) == u"T"_s;
        presents.push_back(present);
    }
    return presents;
}

bool ApplyOnlineLoyaltyRules(TOnlineCardRec &card, std::vector<TBonusRuleRec> &bonuses,
                             std::vector<TPresentRuleRec> &presents, const TLoyaltyReceipt &receipt)
{
    // Without a card nothing is touched, not even the earned points of an earlier call. With one,
    // the result is true even if no rule applies.
    if (card.Code.isEmpty())
        return false;
    card.Earned1 = 0.0;
    card.Earned2 = 0.0;
    const double total = receipt.Total;
    // The callback is optional and is called only for rules that have exceptions; otherwise
    // nothing is deducted.
    const auto excepted = [&receipt](const TBonusRuleRec &rule) {
        return rule.Exceptions && receipt.ExceptedValue ? receipt.ExceptedValue(rule) : 0.0;
    };
    for (auto it = bonuses.rbegin(); it != bonuses.rend(); ++it) {
        TBonusRuleRec &rule = *it;
        if (rule.Applied)
            continue;
        // This first test uses the full total; modes 2 and 3 deduct the excepted value afterwards.
        if (!(total - rule.Threshold >= -Tolerance && (rule.Bonus > Tolerance || rule.Mode == 1)))
            continue;
        switch (rule.Mode) {
        case 1:
            if (rule.Type == 1)
                card.Earned1 += receipt.ItemPoints;
            else if (rule.Type == 2)
                card.Earned2 += receipt.ItemPoints;
            else if (rule.Type == 8)
                rule.Given = true;
            break;
        case 2: {
            // The threshold must still be reached after the deduction: a total of 60 with 15
            // excepted leaves 45, so a threshold of 50 gives nothing. Points of types 1 and 2 do
            // not close the group, so every threshold reached adds its bonus.
            const double base = total - excepted(rule);
            if (base > 0.0 && base >= rule.Threshold) {
                if (rule.Type == 0 || rule.Type == 9)
                    MarkAll(bonuses, rule.Type, rule.Mode);
                else
                    Reward(card, rule, rule.Bonus);
            }
            break;
        }
        case 3:
            // Pays per full step, and the check prevents a division by zero. A base of 57 with a
            // threshold of 10 and a bonus of 2 has 5 steps and earns 10.
            if (rule.Threshold > 0.0) {
                const double rest = total - excepted(rule);
                const double base = rest > 0.0 ? rest : 0.0;
                const double steps = std::floor(base / rule.Threshold);
                if (rule.Type == 0 || rule.Type == 9)
                    MarkAll(bonuses, rule.Type, rule.Mode);
                else
                    Reward(card, rule, steps * rule.Bonus);
            }
            break;
        case 4: {
            const int birthdays =
                CountBirthdays(QList<QDate>(card.BirthDates.begin(), card.BirthDates.end()), receipt.Today);
            if (birthdays > 0) {
                // The bonus is multiplied by the birthdays counted: two with a bonus of 50 earn
                // 100. The group is then closed, so one rule per type pays.
                Reward(card, rule, rule.Bonus * birthdays);
                MarkAll(bonuses, rule.Type, rule.Mode);
            }
            break;
        }
        default:
            break;
        }
    }
    for (auto it = presents.rbegin(); it != presents.rend(); ++it) {
        TPresentRuleRec &present = *it;
        if (present.Applied || !(present.PointsNeeded > 0.0))
            continue;
        double points = 0.0;
        double *redeemed = nullptr;
        if (present.Type == 1) {
            // Points earned on this receipt already count. A balance of 180 plus 30 earned makes
            // 210; with presents at 100, 200 and 300, the one at 200 is given and 200 is redeemed.
            points = card.Points1 + card.Earned1;
            redeemed = &card.Redeemed1;
        } else if (present.Type == 2) {
            points = card.Points2 + card.Earned2;
            redeemed = &card.Redeemed2;
        } else {
            continue;
        }
        if (points - present.PointsNeeded >= 0.0 && present.Mode == 1) {
            // One present per type: the backward walk meets the dearest first, and marking the
            // rest stops cheaper ones from being given as well.
            for (TPresentRuleRec &other : presents) {
                if (other.Type == present.Type)
                    other.Applied = true;
            }
            *redeemed = present.PointsNeeded;
            present.Given = true;
        }
    }
    return true;
}
