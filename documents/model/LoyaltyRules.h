#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace fb {
class Transaction;
}

// The loyalty rules of a sales document that carries a card: the bonus rules of the
// day earn points in the card's two collections and give line or document
// discounts, a birthday accepted for the document is rewarded, and the presents the
// card's points reach are offered at saving. The engine works on plain values; the
// sales window copies its header and lines in, runs it and writes back what it
// changed, and TLoyaltyData reads its inputs from the database.

// The attributes of an item found by barcode, or the item filters of a rule: VAT
// class, item type and features 1 to 4; an unset value is empty.
struct TLoyaltyItemAttributes
{
    std::optional<int> VatId, IttId, If1Id, If2Id, If3Id, If4Id;

    bool Any() const { return VatId || IttId || If1Id || If2Id || If3Id || If4Id; }
};

// One BONUS row as the engine reads it; an unset filter is empty.
struct TBonusRule
{
    int Id = 0;
    int Mode = 0;  // 1 per item, 2 per document, 3 per amount step, 4 birthday
    int Type = 0;  // 0 money discount, 1 points 1, 2 points 2, 9 percentage discount
    double Value = 0;  // threshold of modes 2 and 3
    double Data = 0;   // discount, points or percent
    bool Exception = false;
    TLoyaltyItemAttributes Filters;
};

// A bonus rule's modes and reward types.
namespace BonusMode {
constexpr int PerItem = 1;
constexpr int PerDocument = 2;
constexpr int PerAmountStep = 3;
constexpr int Birthday = 4;
}
namespace BonusType {
constexpr int MoneyDiscount = 0;
constexpr int Points1 = 1;
constexpr int Points2 = 2;
constexpr int PercentDiscount = 9;
}

// One PRESENT row.
struct TPresent
{
    int Id = 0;
    QString Desc;
    int Type = 0;
    int Mode = 0;  // 1 gift coupon, 2 money discount on the document, 3 percentage discount
    double Value = 0;  // the discount
    double Data = 0;   // the points it needs
};
constexpr int PresentModeMoneyDiscount = 2;

// A line of the document: its barcode, the item's points (IP_POINT), quantity,
// price, discount percent and value; Discounted (DS) marks a line a money rule per
// item has discounted, Highlighted (HL) a line a rule's exception excluded.
struct TLoyaltyLine
{
    QString Barcode;
    double ItemPoints = 0;
    double Quant = 0;
    double Price = 0;
    double DiscP = 0;
    double LineValue = 0;
    bool Discounted = false;
    bool Highlighted = false;
    // Set by the engine when it wrote DiscP.
    bool DiscPWritten = false;
};

// The header values the engine reads and writes.
struct TLoyaltyHeader
{
    double Value = 0;  // RC_VALUE, the payable
    double Disc = 0;   // RC_DISC
    double DiscP = 0;  // RC_DISCP
    double PtDeb = 0;  // RC_PTDEB
    double PtDeb2 = 0; // RC_PTDEB2
    double PtCred = 0; // RC_PTCRED
    // Set by the engine when it wrote the field.
    bool DiscWritten = false;
    bool DiscPWritten = false;
};

// What the engine reads besides the document.
struct TLoyaltyInputs
{
    // The rules of the day in the order type, mode, value: later discounts overwrite
    // earlier ones, points add up.
    QList<TBonusRule> Rules;
    // The presents of the day in the order type, points needed.
    QList<TPresent> Presents;
    // A BONUSITEM row for the rule and barcode exists.
    std::function<bool(int ruleId, const QString &barcode)> IsListed;
    // The item's attributes by barcode; empty when no price row has it.
    std::function<std::optional<TLoyaltyItemAttributes>(const QString &barcode)> Attributes;
    // The card's balances (all sites) before this document.
    double Balance1 = 0;
    double Balance2 = 0;
};

class TLoyaltyEngine
{
public:
    explicit TLoyaltyEngine(TLoyaltyInputs inputs = {});

    TLoyaltyInputs &Inputs() { return m_inputs; }

    // The birthday gift was accepted for this document (set by the card selection).
    bool BirthdayAccepted = false;
    // A present was applied: the document is not recalculated again.
    bool PresentApplied() const { return m_presentApplied; }
    // After a run: some present of the day is within the card's points.
    bool PresentsAvailable() const { return m_presentsAvailable; }

    // A new document: the birthday and present marks are cleared.
    void Reset();

    // Runs the rules on the document: the points of both collections into
    // PtDeb/PtDeb2, the discounts into the header and lines; finalRun is the run at
    // save confirmation (birthday discounts are given only then). Nothing happens
    // once a present was applied or when the document has no card; false then.
    bool Recalc(bool hasCard, TLoyaltyHeader &header, QList<TLoyaltyLine> &lines, bool finalRun);

    // The points of collection 1 and 2 the list of presents shows: earned on the
    // document plus the card's balance.
    double OfferPoints1(const TLoyaltyHeader &header) const { return header.PtDeb + m_inputs.Balance1; }
    double OfferPoints2(const TLoyaltyHeader &header) const { return header.PtDeb2 + m_inputs.Balance2; }

    // The chosen present: a money discount that stays below the payable spends its
    // points and adds its discount; true then (the document is not recalculated
    // again and the present is recorded with it). Any other present, or one whose
    // discount would reach the payable, changes nothing.
    bool ApplyPresent(const TPresent &present, TLoyaltyHeader &header);

    // The whole part of x (towards zero); 0 for a value that is not a number or
    // does not fit an int.
    static int TruncToInteger(double x);
    // IP_POINT x quantity, both rounded to whole numbers (halves to even).
    static double ItemLinePoints(double itemPoints, double quant);

private:
    void ApplyRule(const TBonusRule &rule, TLoyaltyHeader &header, QList<TLoyaltyLine> &lines, bool finalRun);
    void AddPoints(int type, double points);
    void ApplyPerItem(const TBonusRule &rule, QList<TLoyaltyLine> &lines);
    double SumExceptedLines(const TBonusRule &rule, bool exception, QList<TLoyaltyLine> &lines) const;
    bool LineMatches(const TBonusRule &rule, const QString &barcode) const;
    bool IsListed(const TBonusRule &rule, const QString &barcode) const;
    void CheckPresentsReachable(const TLoyaltyHeader &header);

    TLoyaltyInputs m_inputs;
    double m_points1 = 0;
    double m_points2 = 0;
    bool m_presentApplied = false;
    bool m_presentsAvailable = false;
};

// The engine's inputs from the database: the rules and presents of the day (the
// server's current date) and the prepared look-ups of listed items and item
// attributes, all on the caller's transaction, which must outlive the object.
class TLoyaltyData
{
public:
    explicit TLoyaltyData(fb::Transaction &transaction);
    ~TLoyaltyData();

    // Reads the rules and presents of the day; the look-ups query as they are asked.
    TLoyaltyInputs Read(double balance1, double balance2);
    // The presents of the day, as the present list shows them.
    QList<TPresent> PresentsOfTheDay();

private:
    struct TPrivate;
    TPrivate *d;
};

// The card's balance of both collections over all sites (GETPOINTS(code, 0)); 0
// for a card without totals.
struct TCardBalance
{
    double Points1 = 0;
    double Points2 = 0;
};
TCardBalance ReadCardBalance(fb::Transaction &transaction, const QString &cardCode);

// Records a present (presentId > 0) or a bonus (bonusId > 0) given on a document:
// one RECEIPTPRESENT row, in the document's saving transaction after its header was
// written, so it is stored with the document or not at all. Nothing for ids <= 0.
void InsertReceiptPresent(fb::Transaction &transaction, int rcId, int rcPos, int presentId, int bonusId,
                          const QString &description);
