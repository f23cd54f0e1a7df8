/*
 * Turns the day's bonus rules into points and discounts for a document with a card, and lets a
 * present be taken off its value. TLoyaltyData::Read gathers rules, presents and two look-up
 * callbacks; the engine applies them to a header and lines that the caller passes by reference.
 * Recalc restarts the point sums, runs the rules in order, stores the points and then tests which
 * presents they reach. ApplyPresent follows and blocks further recalculation until Reset. The
 * callbacks use queries owned by TLoyaltyData, so it must live as long as they are used.
 */
#include "LoyaltyRules.h"

#include "CardTotals.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/Rounding.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Two empty values do not match; otherwise a rule without this filter would catch the items that
// lack the attribute.
bool SameFilter(const std::optional<int> &rule, const std::optional<int> &item)
{
    return rule && item && *rule == *item;
}

// Halves to even, whatever rounding mode is set.
double RoundHalfEven(double value)
{
    // nearbyint follows the current rounding mode, so the mode is set for this one call and put
    // back for the caller's other arithmetic.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(mode);
    return rounded;
}

} // namespace

TLoyaltyEngine::TLoyaltyEngine(TLoyaltyInputs inputs)
    : m_inputs(std::move(inputs))
{
}

// The inputs stay as they are, so the balances of another card have to be set separately.
void TLoyaltyEngine::Reset()
{
    BirthdayAccepted = false;
    m_presentApplied = false;
    m_presentsAvailable = false;
    m_points1 = 0;
    m_points2 = 0;
}

int TLoyaltyEngine::TruncToInteger(double x)
{
    if (!std::isfinite(x))
        return 0;
    const double whole = std::trunc(x);
    // The range is tested before the cast, because converting a double that does not fit an int is
    // undefined behaviour.
    if (whole > std::numeric_limits<int>::max() || whole < std::numeric_limits<int>::min())
        return 0;
    return static_cast<int>(whole);
}

// Both factors are rounded before multiplying: 2.5 points times quantity 3.5 gives 2 x 4 = 8, not
// 8.75 rounded.
double TLoyaltyEngine::ItemLinePoints(double itemPoints, double quant)
{
    return RoundHalfEven(itemPoints) * RoundHalfEven(quant);
}

bool TLoyaltyEngine::Recalc(bool hasCard, TLoyaltyHeader &header, QList<TLoyaltyLine> &lines, bool finalRun)
{
    // On this early return the header and lines keep what the last run wrote.
    if (m_presentApplied || !hasCard)
        return false;
    // Starting from zero lets the document be recalculated after any change without counting
    // points twice.
    m_points1 = 0;
    m_points2 = 0;
    for (const TBonusRule &rule : std::as_const(m_inputs.Rules))
        ApplyRule(rule, header, lines, finalRun);
    // The points must be in the header before the call below, which reads PtDeb from there.
    header.PtDeb = m_points1;
    header.PtDeb2 = m_points2;
    CheckPresentsReachable(header);
    return true;
}

void TLoyaltyEngine::ApplyRule(const TBonusRule &rule, TLoyaltyHeader &header, QList<TLoyaltyLine> &lines,
                               bool finalRun)
{
    // Per-item rules pass without a positive Data because their points come from the items
    // themselves.
    if (SignWithTolerance(rule.Data) <= 0 && rule.Mode != BonusMode::PerItem)
        return;
    switch (rule.Mode) {
    case BonusMode::PerItem:
        ApplyPerItem(rule, lines);
        break;
    case BonusMode::PerDocument: {
        if (SignWithTolerance(rule.Value) <= 0)
            break;
        // Cleared before the threshold is tested, so a document that has dropped below it loses
        // the discount of an earlier run.
        header.Disc = 0;
        header.DiscWritten = true;
        const double excluded = SumExceptedLines(rule, rule.Exception, lines);
        const double net = header.Value - excluded;
        // Excluded lines do not help to reach the threshold: value 120 with 30 excluded leaves 90,
        // which misses a threshold of 100.
        if (SignWithTolerance(net) <= 0 || net < rule.Value)
            break;
        switch (rule.Type) {
        case BonusType::MoneyDiscount:
            header.DiscP = rule.Data;
            header.DiscPWritten = true;
            break;
        case BonusType::Points1:
        case BonusType::Points2:
            AddPoints(rule.Type, rule.Data);
            break;
        case BonusType::PercentDiscount:
            // The percentage is taken of the value without the excluded lines: 10 percent of a net
            // 90 gives 9.
            header.Disc = RoundAmount(rule.Data * net / 100);
            break;
        default:
            break;
        }
        break;
    }
    case BonusMode::PerAmountStep: {
        if (SignWithTolerance(rule.Value) <= 0)
            break;
        // Stays 0 when the excluded lines use up the whole value, which gives no steps and no
        // reward.
        double net = 0;
        const double excluded = SumExceptedLines(rule, rule.Exception, lines);
        if (SignWithTolerance(header.Value - excluded) > 0)
            net = header.Value - excluded;
        // Only full steps count: net 75 with a step of 20 gives 3, so Data 2 yields a reward of 6.
        const int steps = TruncToInteger(net / rule.Value);
        const double reward = rule.Data * steps;
        if (reward <= 0)
            break;
        switch (rule.Type) {
        case BonusType::MoneyDiscount:
        case BonusType::PercentDiscount:
            header.DiscP = reward;
            header.DiscPWritten = true;
            break;
        case BonusType::Points1:
        case BonusType::Points2:
            AddPoints(rule.Type, reward);
            break;
        default:
            break;
        }
        break;
    }
    case BonusMode::Birthday:
        if (!BirthdayAccepted)
            break;
        // Points are added on interim runs as well, so the user sees them before saving; the
        // discounts wait for the final run.
        switch (rule.Type) {
        case BonusType::Points1:
        case BonusType::Points2:
            AddPoints(rule.Type, rule.Data);
            break;
        case BonusType::PercentDiscount:
            if (finalRun) {
                header.DiscP = rule.Data;
                header.DiscPWritten = true;
            }
            break;
        case BonusType::MoneyDiscount:
            if (finalRun) {
                // The gift amount as a percentage of the gross value; nothing on a
                // document without value.
                const double gross = header.Value + header.Disc;
                // Disc is added back because Value is already reduced by it: a gift of 10 on value
                // 180 with discount 20 is 10 x 100 / 200 = 5 percent.
                header.DiscP = SignWithTolerance(gross) == 0 ? 0 : RoundAmount(rule.Data * 100 / gross);
                header.DiscPWritten = true;
            }
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

void TLoyaltyEngine::AddPoints(int type, double points)
{
    double &sum = type == BonusType::Points1 ? m_points1 : m_points2;
    // The sum is rounded after each addition, so fractions do not build up: adding 0.4 twice
    // leaves 0.
    sum = RoundDecimals(0, sum + points);
}

// Works on all the lines; the rule's filters, list and exception flag play no part in this mode.
void TLoyaltyEngine::ApplyPerItem(const TBonusRule &rule, QList<TLoyaltyLine> &lines)
{
    switch (rule.Type) {
    case BonusType::MoneyDiscount:
        for (TLoyaltyLine &line : lines) {
            // The first money rule to reach a line keeps it, also in later runs as long as the
            // caller preserves the mark. The price test avoids dividing by zero and leaves out
            // negative prices.
            if (line.Discounted || line.Price <= 0)
                continue;
            // The amount off one unit becomes a percentage of its price: 3 off a price of 12 is 25
            // percent.
            line.DiscP = RoundAmount(rule.Data * 100 / line.Price);
            line.DiscPWritten = true;
            line.Discounted = true;
        }
        break;
    case BonusType::Points1:
    case BonusType::Points2: {
        // The rule's Data is not used here. Every term is a product of whole numbers, so the sum
        // needs no rounding of its own, and a returned quantity takes points away.
        double sum = 0;
        for (const TLoyaltyLine &line : std::as_const(lines))
            sum += ItemLinePoints(line.ItemPoints, line.Quant);
        (rule.Type == BonusType::Points1 ? m_points1 : m_points2) += sum;
        break;
    }
    case BonusType::PercentDiscount:
        // Overwrites the percentage on every line, including those a money rule has marked as
        // discounted. Percentage rules sort after money rules in the order Read delivers, so
        // theirs is the value that stays.
        for (TLoyaltyLine &line : lines) {
            line.DiscP = rule.Data;
            line.DiscPWritten = true;
        }
        break;
    default:
        break;
    }
}

// Adds up the lines the rule leaves out and marks them for display, which is why the lines are not
// const. Without the exception flag the filters are not looked at and the whole document counts.
// Marks are set here and not taken back.
double TLoyaltyEngine::SumExceptedLines(const TBonusRule &rule, bool exception, QList<TLoyaltyLine> &lines) const
{
    if (!exception)
        return 0;
    double sum = 0;
    for (TLoyaltyLine &line : lines) {
        if (!LineMatches(rule, line.Barcode))
            continue;
        sum += line.LineValue;
        line.Highlighted = true;
    }
    return sum;
}

bool TLoyaltyEngine::LineMatches(const TBonusRule &rule, const QString &barcode) const
{
    const TLoyaltyItemAttributes &filters = rule.Filters;
    // A rule without filters depends on its barcode list alone, which saves the attribute look-up.
    if (!filters.Any())
        return IsListed(rule, barcode);
    const std::optional<TLoyaltyItemAttributes> item =
        m_inputs.Attributes ? m_inputs.Attributes(barcode) : std::nullopt;
    if (item) {
        // An item without a VAT class counts as class 0.
        if (filters.VatId && *filters.VatId == item->VatId.value_or(0))
            return true;
        // One matching filter is enough: a rule with an item type and a feature matches an item
        // that has either of them.
        if (SameFilter(filters.IttId, item->IttId) || SameFilter(filters.If1Id, item->If1Id)
            || SameFilter(filters.If2Id, item->If2Id) || SameFilter(filters.If3Id, item->If3Id)
            || SameFilter(filters.If4Id, item->If4Id))
            return true;
    }
    // The list complements the filters, so a barcode can be named for a rule even when its
    // attributes do not match or are not found.
    return IsListed(rule, barcode);
}

bool TLoyaltyEngine::IsListed(const TBonusRule &rule, const QString &barcode) const
{
    // Without a look-up callback no barcode counts as listed.
    return m_inputs.IsListed && m_inputs.IsListed(rule.Id, barcode);
}

void TLoyaltyEngine::CheckPresentsReachable(const TLoyaltyHeader &header)
{
    m_presentsAvailable = false;
    for (const TPresent &present : std::as_const(m_inputs.Presents)) {
        // Only the first collection pays for presents: 30 points earned here plus a balance of 80
        // reach a present that needs 100.
        if (present.Data <= header.PtDeb + m_inputs.Balance1) {
            m_presentsAvailable = true;
            break;
        }
    }
}

bool TLoyaltyEngine::ApplyPresent(const TPresent &present, TLoyaltyHeader &header)
{
    // The comparison is strict, so something stays payable: with value 50 and discount 5, a
    // present of 44 is accepted and one of 45 refused. The card's points are not compared here;
    // that is left to the caller.
    if (present.Mode != PresentModeMoneyDiscount || !(header.Disc + present.Value < header.Value))
        return false;
    header.PtCred = present.Data;
    header.Disc += present.Value;
    header.DiscWritten = true;
    m_presentApplied = true;
    return true;
}

// --- the database side

struct TLoyaltyData::TPrivate
{
    // Both queries are bound to the transaction once and then run again with new parameters, as a
    // recalculation may ask for every line under several rules.
    explicit TPrivate(fb::Transaction &transaction)
        : Transaction(transaction)
        , Listed(&transaction, u"SELECT 1 FROM BONUSITEM WHERE BI_BARCODE = :BARCODE AND BN_ID = :BN_ID"_s)
        , Attributes(&transaction,
                     u"SELECT IP.IT_BARCODE, IT.VAT_ID, IT.ITT_ID, IT.IF1_ID, IT.IF2_ID, IT.IF3_ID, IT.IF4_ID "
                     "FROM ITEMPRICE IP LEFT OUTER JOIN ITEM IT ON IT.IT_ID = IP.IT_ID WHERE IP.IT_BARCODE = :BARCODE"_s)
    {
    }
    fb::Transaction &Transaction;
    fb::Query Listed;
    fb::Query Attributes;
};

TLoyaltyData::TLoyaltyData(fb::Transaction &transaction)
    : d(new TPrivate(transaction))
{
}

TLoyaltyData::~TLoyaltyData()
{
    // The callbacks handed out by Read point to this object and must not be called afterwards.
    delete d;
}

namespace {

std::optional<int> OptionalInt(const fb::Query &query, int column)
{
    // Null stays empty rather than becoming 0, since 0 would act as a real filter value.
    if (query.isNull(column))
        return std::nullopt;
    return static_cast<int>(query.asInt64(column));
}

// VAT class, item type and features 1 to 4 from six columns starting at first.
TLoyaltyItemAttributes ReadAttributes(const fb::Query &query, int first)
{
    // The six columns must stand in this order in both SELECTs that use it, the one for rules and
    // the one for items.
    TLoyaltyItemAttributes item;
    item.VatId = OptionalInt(query, first);
    item.IttId = OptionalInt(query, first + 1);
    item.If1Id = OptionalInt(query, first + 2);
    item.If2Id = OptionalInt(query, first + 3);
    item.If3Id = OptionalInt(query, first + 4);
    item.If4Id = OptionalInt(query, first + 5);
    return item;
}

// Starts the transaction when needed and leaves ending it to the caller.
void EnsureLoyaltyActive(fb::Transaction &transaction)
{
    if (!transaction.isActive())
        transaction.start();
}

} // namespace

QList<TPresent> TLoyaltyData::PresentsOfTheDay()
{
    EnsureLoyaltyActive(d->Transaction);
    // Both end dates are included. A row with a null date fails the comparison and is not offered.
    fb::Query query(&d->Transaction, u"SELECT PR_ID, PR_DESC, PR_TYPE, PR_MODE, PR_VALUE, PR_DATA FROM PRESENT P "
                                     "WHERE PR_DATE1 <= CURRENT_DATE AND PR_DATE2 >= CURRENT_DATE "
                                     "ORDER BY PR_TYPE, PR_DATA"_s);
    query.execute();
    QList<TPresent> presents;
    while (query.next()) {
        TPresent present;
        present.Id = static_cast<int>(query.asInt64(0));
        present.Desc = query.asString(1);
        present.Type = static_cast<int>(query.asInt64(2));
        present.Mode = static_cast<int>(query.asInt64(3));
        present.Value = query.asDouble(4);
        present.Data = query.asDouble(5);
        presents.append(present);
    }
    return presents;
}

TLoyaltyInputs TLoyaltyData::Read(double balance1, double balance2)
{
    EnsureLoyaltyActive(d->Transaction);
    TLoyaltyInputs inputs;
    inputs.Balance1 = balance1;
    inputs.Balance2 = balance2;
    // The order decides which discount remains: with thresholds 50 and 100 of the same type and
    // mode, a document of 120 meets both and the later rule, that of 100, overwrites the other.
    fb::Query rules(&d->Transaction,
                    u"SELECT BN_ID, BN_MODE, BN_TYPE, BN_VALUE, BN_DATA, BN_EXCEPTION, VAT_ID, ITT_ID, IF1_ID, IF2_ID, "
                    "IF3_ID, IF4_ID FROM BONUS B WHERE BN_DATE1 <= CURRENT_DATE AND BN_DATE2 >= CURRENT_DATE "
                    "ORDER BY BN_TYPE, BN_MODE, BN_VALUE"_s);
    rules.execute();
    while (rules.next()) {
        TBonusRule rule;
        rule.Id = static_cast<int>(rules.asInt64(0));
        rule.Mode = static_cast<int>(rules.asInt64(1));
        rule.Type = static_cast<int>(rules.asInt64(2));
        // A null threshold or reward becomes 0, which ApplyRule takes as nothing to give in the
        // modes that need it.
        rule.Value = rules.isNull(3) ? 0 : rules.asDouble(3);
        rule.Data = rules.isNull(4) ? 0 : rules.asDouble(4);
        rule.Exception = rules.asString(5) == u"T"_s;
        rule.Filters = ReadAttributes(rules, 6);
        inputs.Rules.append(rule);
    }
    inputs.Presents = PresentsOfTheDay();
    // The callbacks capture this pointer by value, so they stay valid after Read returns.
    TPrivate *p = d;
    inputs.IsListed = [p](int ruleId, const QString &barcode) {
        p->Listed.setParam(u"BARCODE"_s, barcode);
        p->Listed.setParam(u"BN_ID"_s, ruleId);
        p->Listed.execute();
        const bool found = p->Listed.next();
        // Closed after the result is taken, so the same query can be run for the next barcode.
        p->Listed.close();
        return found;
    };
    inputs.Attributes = [p](const QString &barcode) -> std::optional<TLoyaltyItemAttributes> {
        p->Attributes.setParam(u"BARCODE"_s, barcode);
        p->Attributes.execute();
        std::optional<TLoyaltyItemAttributes> result;
        // Column 0 is the barcode, so the attributes start at 1. A price row without an item still
        // gives a result with empty attributes, which a filter on VAT class 0 matches.
        if (p->Attributes.next())
            result = ReadAttributes(p->Attributes, 1);
        p->Attributes.close();
        return result;
    };
    return inputs;
}

TCardBalance ReadCardBalance(fb::Transaction &transaction, const QString &cardCode)
{
    const TCardTotals totals = ReadCardTotals(transaction, cardCode);
    // Points earned less points spent: 120 and 50 leave 70.
    return {totals.Debit1 - totals.Credit1, totals.Debit2 - totals.Credit2};
}

void InsertReceiptPresent(fb::Transaction &transaction, int rcId, int rcPos, int presentId, int bonusId,
                          const QString &description)
{
    if (presentId <= 0 && bonusId <= 0)
        return;
    fb::Query query(&transaction, u"INSERT INTO RECEIPTPRESENT (RC_ID, RC_POS, PR_ID, BN_ID, RP_DESC) "
                                  "VALUES (:RC_ID, :RC_POS, :PR_ID, :BN_ID, :RP_DESC)"_s);
    query.setParam(u"RC_ID"_s, rcId);
    query.setParam(u"RC_POS"_s, rcPos);
    // The id that does not apply is stored as 0, so a negative one does not reach the table.
    query.setParam(u"PR_ID"_s, std::max(presentId, 0));
    query.setParam(u"BN_ID"_s, std::max(bonusId, 0));
    query.setParam(u"RP_DESC"_s, description);
    query.execute();
}
