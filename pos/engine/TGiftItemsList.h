#pragma once

#include "RetailLists.h"
#include "RetailRecords.h"

#include <QHash>

#include <utility>

#pragma pack(push, 1)
// One item or group of a mix-and-match gift (34 bytes).
struct TGiftItemRec
{
    qint32 GroupId;
    ShortString<17> Code;
    double Price;
    qint32 FeatureId; // -1: none
};
// One detail of a gift rule: the rule, one of its groups and the quantity it asks (16 bytes).
struct TGiftDetailRec
{
    qint32 RuleId;
    qint32 GroupId;
    double Quantity;
};
#pragma pack(pop)
static_assert(sizeof(TGiftItemRec) == 34);
static_assert(sizeof(TGiftDetailRec) == 16);

// The gift items of the rules valid today, in the order of their code.
class TGiftItemsList final : public TBinList
{
public:
    TGiftItemsList();
    void AddItem(const TGiftItemRec &item)
    {
        Add(&item);
        ++m_generation;
    }
    const TGiftItemRec *Item(qint32 index) const { return static_cast<const TGiftItemRec *>(Get(index)); }
    // 0-based index range of the entries with that code.
    bool FindCodeRange(const QString &code, qint32 &first, qint32 &last) const;
    // The first entry with that feature id; the range is that entry and the next.
    bool FindFeature(qint32 featureId, qint32 &first, qint32 &last) const;

private:
    // The range of each code, built again at the first look-up after a change.
    mutable QHash<QString, std::pair<qint32, qint32>> m_ranges;
    mutable quint64 m_indexed = 0;
    mutable qint32 m_indexedCount = -1;
    quint64 m_generation = 1;
};

// Spreads amount over weights, each share cut from what is left and rounded with
// RoundToDigits; weights and shares may be the same array.
void DistributeAmount(qint32 count, qint32 decimals, const double *weights, double *shares, double amount);
