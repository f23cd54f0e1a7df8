#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>
#include <vector>

namespace fb {
class Transaction;
}

// The loyalty rules of the on-line cash registers: points per item and bonus
// rules of the day earn points in the card's two collections, and the
// presents the card can afford are given automatically.

// The card attached to the open receipt.
struct TOnlineCardRec
{
    QString Code; // CD_CODE
    QString Name; // CD_NAME
    qint32 State = 0; // 1 found and active, 2 unknown, 3 the query failed
    double Points1 = 0.0, Points2 = 0.0;
    double Earned1 = 0.0, Earned2 = 0.0;
    double Redeemed1 = 0.0, Redeemed2 = 0.0;
    std::array<QDate, 4> BirthDates; // an empty date is no birthday
    qint32 VisitCounter = 0;
};

// A BONUS rule valid the day the host started.
struct TBonusRuleRec
{
    qint32 Id = 0;
    QString Description;
    qint32 Type = 0; // 1 points 1, 2 points 2, 8 present, 0 and 9 marked only
    qint32 Mode = 0; // 1 per item, 2 above an amount, 3 per step of amount, 4 birthday
    double Threshold = 0.0;
    double Bonus = 1.0;
    QString Comment;
    bool Applied = false;
    bool Given = false;
    qint32 VatId = -1, ItemTypeId = -1;
    std::array<qint32, 4> FeatureIds{-1, -1, -1, -1};
    bool Exceptions = false;
};

// A PRESENT valid the day the host started.
struct TPresentRuleRec
{
    qint32 Id = 0;
    qint32 Type = 0; // 1 collection 1, 2 collection 2
    qint32 Mode = 0; // 1 given automatically
    double Value = 0.0;
    double PointsNeeded = 0.0;
    QString Description;
    QString Comment;
    bool Applied = false;
    bool Given = false;
    bool Refused = false;
};

// The rules of the day, in the order the host reads them (bonus rules by type,
// mode and threshold; presents by type and points needed).
std::vector<TBonusRuleRec> LoadOnlineBonusRules(fb::Transaction &transaction);
std::vector<TPresentRuleRec> LoadOnlinePresentRules(fb::Transaction &transaction);

// What the rules read besides the card: the receipt total, the points of its
// items, the value of the lines a rule excepts, and today.
struct TLoyaltyReceipt
{
    double Total = 0.0;
    double ItemPoints = 0.0;
    std::function<double(const TBonusRuleRec &rule)> ExceptedValue;
    QDate Today;
};

// Applies the rules to a receipt with a card: the points earned and redeemed
// into the card record, the applied and given marks into the rules. False, and
// nothing changed, without a card code.
bool ApplyOnlineLoyaltyRules(TOnlineCardRec &card, std::vector<TBonusRuleRec> &bonuses,
                             std::vector<TPresentRuleRec> &presents, const TLoyaltyReceipt &receipt);
