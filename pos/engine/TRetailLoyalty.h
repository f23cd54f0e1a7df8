#pragma once

#include "RetailCodes.h"
#include "RetailLists.h"
#include "RetailRecords.h"
#include "TGiftCursors.h"
#include "TGiftItemsList.h"
#include "TRetailConductorServices.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

// The condition of a card customer's bonus rule (BN_MODE).
enum class BonusMode : qint32 {
    None = 0,
    ItemPoints = 1,   // the points of the receipt's items
    ReceiptTotal = 2, // a receipt total of at least the rule's value
    EveryAmount = 3,  // once for every rule's value of the total
    Birthday = 4,     // a birthday in the customer's family today
    ListedItems = 5,  // the items the rule lists
    LastUse = 6,      // the card's previous bonus within the rule's period
    Visits = 7,       // the card's visits compared with the rule's value
};

// The reward of a card customer's bonus rule (BN_TYPE).
enum class BonusReward : qint32 {
    Amount = 0,
    Points1 = 1, // points of collection 1
    Points2 = 2, // points of collection 2
    Coupon = 8,  // a coupon notice
    Percent = 9,
};

inline bool IsPointsReward(BonusReward reward)
{
    return reward == BonusReward::Points1 || reward == BonusReward::Points2;
}

// The collection (0 or 1) a points reward goes to.
inline std::size_t PointsCollection(BonusReward reward)
{
    return reward == BonusReward::Points2 ? 1 : 0;
}

// A bonus rule of a card customer valid today, with its per-receipt marks.
struct TBonusRec
{
    qint32 Id = 0;
    BonusReward Type = BonusReward::Amount;
    BonusMode Mode = BonusMode::None;
    double Value = 0.0;   // condition value
    double Data = 0.0;    // reward value
    QString Description;
    QString Comment;      // the coupon text
    bool Used = false;
    bool Due = false;
    QTime Time1;
    QTime Time2;
    bool Exception = false;
    std::array<bool, 7> Weekdays{true, true, true, true, true, true, true}; // Sunday first
    QList<qint32> Features;
    QStringList Barcodes;
    QList<std::pair<qint32, double>> CategoryValues; // card category, value
    qint32 Operator = 0;
    // What an exception rule leaves out: items of this VAT, item type or these
    // four categories; -1 where it names none.
    qint32 ExcludedVatId = -1;
    qint32 ExcludedItemTypeId = -1;
    std::array<qint32, 4> ExcludedCategories{-1, -1, -1, -1};
};

// A present of the points collections valid today, with its per-receipt marks.
struct TPresentRec
{
    qint32 Id = 0;
    qint32 Collection = 1; // 1 or 2
    qint32 Mode = 0;       // 1 gift coupon, 2 amount discount, 3 percent discount
    double Value = 0.0;
    double Threshold = 0.0;
    QString Description;
    QString Coupon;
    bool Done = false;
    bool Given = false;
};

// A mix-and-match gift rule valid today.
struct TGiftRuleRec
{
    qint32 Id = 0;
    qint32 Type = 0;    // 1 amount, 2 percent, 3 free items, 4 items at 0.01, 8 gift price
    qint32 GroupId = 0; // the group of the free items
    double Value1 = 0.0;
    double Value2 = 0.0;
    QTime Time1;
    QTime Time2;
};

// A bonus rule valid today, as the automatic actions after a sold item read it.
struct TRetailBonusRule
{
    QString Weekdays;           // digits 1 (Monday) to 7 of the days it runs
    QTime From;                 // both null or both midnight: the whole day
    QTime To;
    BonusMode Kind = BonusMode::None; // ItemPoints: every item; ListedItems: the items it lists
    QList<qint32> Families;     // family ids of its items
    QStringList Codes;          // item codes of its items
    BonusReward RewardType = BonusReward::Amount; // Amount per unit, Percent of the line, Coupon notice
    double Value = 0.0;
    double CategoryValue = -1.0; // value for the card's category; below 0 none
    QString Text;
};

class TRetailJournal;
class TRetailLineEntry;
class TRetailPayments;
class TRetailReceipt;

// The promotions valid today and the station's loyalty settings, as the station
// set-up loads them; the bonus rules and presents carry their per-receipt marks,
// which the loyalty sets and clears.
struct TRetailPromotions
{
    std::vector<TBonusRec> Bonuses;
    std::vector<TPresentRec> Presents;
    std::vector<TGiftRuleRec> GiftRules;
    // The items of the gift rules' groups, and the groups each rule takes (TGiftDetailRec).
    TGiftItemsList GiftItems;
    TBinList GiftDetails{16, 500};
    // The bonus rules valid today the automatic actions after a sold item apply.
    std::vector<TRetailBonusRule> BonusRules;
    double MinVisitInterval = 0.0;     // minutes since the card's last use before a visit counts
    bool AskCustomerDiscount = false;  // the customer's discount is asked before it is given
    bool NoLoyaltyFooter = false;      // neither the points text nor the coupons are printed
};

// What the loyalty needs of the engine besides what every part that runs the
// cashier's commands needs and the receipt, the line entry, the journal and the
// payments it is built with: the subtotal shown, the display's lines kept for
// the customers, the receipt's comment and the gift list's start. The engine
// implements it.
class TRetailLoyaltyServices : public TRetailConductorServices
{
public:
    virtual void ShowSubtotal() = 0;
    // The display's two lines, kept for the customers' display as well.
    virtual void ShowToCustomer(const QString &line1, const QString &line2) = 0;
    // The receipt's comment lines (the card's points text).
    virtual void SetReceiptComment(const QString &text) = 0;
    // The gift list is shown again from its start.
    virtual void RestartGiftList() = 0;

protected:
    ~TRetailLoyaltyServices() = default;
};

// The loyalty and the promotions of the receipt: the subtotal, the card
// customer's discount, bonus rules and presents, their coupons, the loyalty card
// and the mix-and-match gifts. It owns the promotions valid today, as the station
// set-up loads them, with their per-receipt marks (the card customers' bonus
// rules, the presents of the points collections, the mix-and-match gift rules
// with their items and groups), the station's loyalty settings, the last card
// look-up's answer and where the gift evaluation stands: the gift rule being
// applied, the free gifts the cashier is choosing and the scans' cursors.
class TRetailLoyalty
{
public:
    TRetailLoyalty(TRetailLoyaltyServices &engine, TRetailReceipt &receipt, TRetailLineEntry &lines,
                   TRetailJournal &journal, TRetailPayments &payments)
        : m_engine(engine)
        , m_receipt(receipt)
        , m_lines(lines)
        , m_journal(journal)
        , m_payments(payments)
    {
    }
    TRetailLoyalty(const TRetailLoyalty &) = delete;
    TRetailLoyalty &operator=(const TRetailLoyalty &) = delete;

    // Loyalty card and subtotal promotions.
    void SubtotalCommand();
    void EvaluateLoyalty();
    bool PrintPromotionCoupons();
    qint32 LoyaltyCardCommand(bool info);
    // Takes the loyalty card of code into the receipt, or shows its points and
    // visits: 1 found, 2 unknown, 3 not checked (offline).
    qint32 FindLoyaltyCard(const QString &code);
    qint32 LookupCardInfo(const QString &code);
    // The last card look-up's answer (FindLoyaltyCard).
    qint32 LastCardResult() const { return m_cardResult; }
    // The gift and mix-and-match evaluation of the receipt; the promotions hook in here.
    void EvaluateGifts();

    // The promotions valid today, read by the engine, the window and the store.
    const TRetailPromotions &Promotions() const { return m_promotions; }
    // The station set-up's access: it alone loads them.
    TRetailPromotions &SetupPromotions() { return m_promotions; }

    // A new receipt: no gift under way, the scans start over, and no bonus
    // rule or present is used, due or given yet.
    void StartReceipt();
    // The cashier chooses the free gifts of rule (of type 3, or 4 at 0.01 each)
    // from its group.
    void BeginFreeGifts(const TGiftRuleRec &rule);
    // The gift group the cashier chooses from; -1 none.
    qint32 GiftGroupInProgress() const { return m_giftGroup; }
    // The rule type of the free gifts being chosen.
    qint32 GiftTypeInProgress() const { return m_giftType; }
    // The lines' quantities the gift rule being applied takes.
    const QList<TGiftLink> &GiftTaken() const { return m_giftConsumption; }
    // A free gift of quantity was sold: true while more are left to choose;
    // false once none is, the gift no longer under way.
    bool TakeFreeGift(double quantity);
    // The receipt's lines changed behind the gift scans: they start over.
    void RestartGiftScans();

private:
    TRetailLoyaltyServices &m_engine;
    TRetailReceipt &m_receipt;
    TRetailLineEntry &m_lines;
    TRetailJournal &m_journal;
    TRetailPayments &m_payments;
    TRetailPromotions m_promotions;
    bool m_loyaltyRunning = false; // the discounts it gives do not start it again
    qint32 m_cardResult = 0;       // the last card look-up's answer
    qint32 m_currentGift = -1;     // index of the gift rule being applied; -1 none
    // The lines' quantities the gift rule being applied takes.
    QList<TGiftLink> m_giftConsumption;
    // Cursors of the gift evaluation: the lines before them need no visit.
    TGiftCursors m_giftCursors;
    qint32 m_giftGroup = -1;       // gift group of the gift being applied; -1 none
    qint32 m_giftType = 0;         // rule type of the gift being applied
    double m_freeGiftQuantity = 0.0;

    QString MoneyText(double value) const;
    void EvaluateBonusRules();
    void EvaluatePresents();
    void MarkBonusUsed(const TBonusRec &rule);
    bool AskDiscount(const QString &text, const QString &line2, const QString &amount, qint32 mode, bool inProgress);
    void CouponNotice(const TBonusRec &rule, qint32 count);
    bool TryGiftRule(qint32 ruleId);
    double AvailableForGiftGroup(qint32 ruleId, qint32 groupId);
    void ConsumeGiftGroup(qint32 ruleId, qint32 groupId, double quantity);
    bool AttachToGiftLine(qint32 ruleId);
    bool GiftRuleInTime(qint32 ruleId) const;
};

// The kind of a typed or swiped card text: 3 a short magnetic track (";" first,
// "=" seventh, ten characters), 1 another text holding ";" and "=", 0 any other.
quint8 ClassifyCardText(const QString &text);
// A Greek tax number: nine digits whose last is the check digit of the first eight.
bool IsValidTaxNumber(const QString &text);
