#include "TRetailTotals.h"
#include "RetailTexts.h"

#include "RetailConvert.h"

#include "core/numbers/Rounding.h"
#include "core/text/singlebytecodec.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using RetailTexts::tr;

void DistributeAmount(qint32 count, qint32 decimals, const double *weights, double *shares, double amount)
{
    double sum = 0.0;
    for (qint32 i = 0; i < count; ++i)
        sum += weights[i];
    if (SignWithTolerance(sum) == 0)
        return;
    double restWeight = sum;
    double restAmount = amount;
    for (qint32 i = 0; i < count; ++i) {
        const double w = weights[i];
        const double share = SignWithTolerance(restWeight) != 0 ? w * restAmount / restWeight : amount * w / sum;
        shares[i] = RoundToDigits(decimals, share);
        restWeight -= w;
        restAmount -= shares[i];
    }
}

namespace {

// The sign a line's quantity takes: 1 for what is sold, -1 for what is taken
// back, 0 for the item discounts, whose value carries the sign.
int KindFactor(SaleLineKind kind)
{
    using K = SaleLineKind;
    if (kind < K::Sale)
        return 1;
    switch (kind) {
    case K::Sale:
    case K::TotalDiscount:
        return 1;
    case K::Void:
    case K::Refund:
        return -1;
    default:
        break;
    }
    // Stored rows may carry 10 above a sale, void, refund or total discount.
    const qint32 stored = qint32(kind);
    return stored == 10 || stored == 11 || stored == 13 || stored == 16 ? 1 : 0;
}

constexpr qint64 minPoints = std::numeric_limits<qint32>::min();
constexpr qint64 maxPoints = std::numeric_limits<qint32>::max();

// Points rounded to a whole number and held to the range of the receipt's counter.
qint32 WholePoints(double points)
{
    const double whole = RoundToDigits(0, points);
    return std::isnan(whole) ? 0 : qint32(std::clamp(whole, double(minPoints), double(maxPoints)));
}

} // namespace

bool FindVatSlotIn(const std::array<TVatSlot, 9> &table, const QString &text, qint32 &index)
{
    index = 0;
    if (text.isEmpty())
        return false;
    QChar c = text.at(0);
    if (c.unicode() == 0)
        return true;
    const QChar first = table[1].Letter;
    const auto shift = [&](char16_t from, char16_t to) {
        if (c.unicode() >= from && c.unicode() <= to) {
            c = QChar(first.unicode() + (c.unicode() - from));
            return true;
        }
        return false;
    };
    shift(u'a', u'h') || shift(u'A', u'H') || shift(u'1', u'8') || shift(u'Α', u'Θ') || shift(u'α', u'θ');
    for (qint32 slot = 1; slot <= 8; ++slot) {
        if (table[std::size_t(slot)].Letter == c) {
            index = slot;
            return true;
        }
    }
    return false;
}

void TRetailTotals::SetContext(const TReceiptRec &r, qint32 decimals, const std::array<TVatSlot, 9> &vat)
{
    bool same = r.ReceiptKind == m_receiptKind && r.ShowDiscounts == m_showDiscounts && decimals == m_decimals;
    for (std::size_t i = 0; same && i < vat.size(); ++i)
        same = vat[i].Letter == m_vat[i].Letter && vat[i].Rate == m_vat[i].Rate;
    if (same)
        return;
    ++m_epoch;
    m_receiptKind = r.ReceiptKind;
    m_showDiscounts = r.ShowDiscounts;
    m_decimals = decimals;
    m_vat = vat;
}

bool TRetailTotals::MemoMatches(const TSaleLine &sale, quint64 epoch)
{
    const TLineMemo &m = sale.memo;
    const TSalesRec &l = sale.rec;
    if (m.Epoch != epoch || m.Kind != l.Kind || m.VatCode != l.VatCode)
        return false;
    // Word by word without a branch: this runs for every line at every commit.
    static_assert(TLineMemo::Size % 8 == 0);
    const char *kept = m.Amounts.data();
    const char *now = reinterpret_cast<const char *>(&l) + TLineMemo::First;
    quint64 difference = 0;
    for (std::size_t i = 0; i < TLineMemo::Size; i += 8) {
        quint64 a = 0;
        quint64 b = 0;
        std::memcpy(&a, kept + i, 8);
        std::memcpy(&b, now + i, 8);
        difference |= a ^ b;
    }
    return difference == 0;
}

void TRetailTotals::ComputeLine(TSaleLine &sale)
{
    if (MemoMatches(sale, m_epoch))
        return;
    TSalesRec &line = sale.rec;
    const int s = KindFactor(line.Kind);
    double quantity = line.Quantity;
    if (quantity > 0 && s == -1)
        quantity = RoundToDigits(3, -quantity);
    else if (quantity < 0 && s >= 0 && m_receiptKind != 222)
        quantity = RoundToDigits(3, -quantity);
    line.Quantity = quantity;
    const double price = line.Price;
    // A line percent (a receipt issued again keeps the percent its lines had)
    // comes off the line's value itself, and the line's amount is that value less
    // its share of the subtotal discounts, both in whole cents: the amount due,
    // the line the device prints and the line's VAT category then hold one amount
    // (rounding the product less the share again could land a cent away from it).
    line.Value = line.DiscountPercent == 0.0
        ? RoundToDigits(m_decimals, quantity * price)
        : RoundToDigits(m_decimals, quantity * price * (100.0 - line.DiscountPercent) / 100.0);
    line.Points = WholePoints(std::fabs(quantity) * s * line.PointsPerUnit);
    line.SignedQuantity = RoundToDigits(3, std::fabs(quantity) * s);
    qint32 slot = 0;
    const bool found = FindVatSlotIn(m_vat, VatCodeText(line.VatCode), slot);
    const double rate = found && slot > 0 ? m_vat[std::size_t(slot)].Rate : 0.0;
    line.Amount = RoundToDigits(m_decimals, line.Value - line.DiscountAmount);
    line.NetAmount = RoundToDigits(m_decimals, line.Amount * 100.0 / (rate + 100.0));
    line.NetDiscount = quantity * price * 100.0 / (rate + 100.0) - line.NetAmount;
    if (m_showDiscounts
        && (line.Kind == SaleLineKind::Sale || line.Kind == SaleLineKind::Void
            || line.Kind == SaleLineKind::Refund)
        && line.DiscountAmount != 0.0 && quantity * price != 0.0)
        line.ShownDiscountPercent = RoundToDigits(2, (rate + 100.0) * line.NetDiscount / (quantity * price));
    TLineMemo &memo = sale.memo;
    memo.Epoch = m_epoch;
    memo.Kind = line.Kind;
    memo.VatCode = line.VatCode;
    memo.SlotFound = found;
    memo.Slot = slot;
    std::memcpy(memo.Amounts.data(), reinterpret_cast<const char *>(&line) + TLineMemo::First, TLineMemo::Size);
}

void TRetailTotals::Recalc(TReceiptRec &r, Lines &lines)
{
    for (int i = 0; i < 8; ++i) {
        r.GrossByVat[i] = 0.0;
        r.NetByVat[i] = 0.0;
    }
    r.Total = 0.0;
    r.Points = 0;
    r.ItemCount = 0.0;
    r.SubtotalDiscount = 0.0;
    const bool secondType = r.ReceiptKind == 49 || r.ReceiptKind == 149;
    // The category sums are gathered on the way; a subtotal discount changes the
    // amounts of the lines before it, and then they are summed again at the end.
    const auto addToCategory = [&r](const TSaleLine &sale) {
        const qint32 slot = sale.memo.Slot;
        if (sale.rec.Kind == SaleLineKind::TotalDiscount || !sale.memo.SlotFound || slot < 1)
            return;
        r.GrossByVat[slot - 1] += sale.rec.Amount;
        r.NetByVat[slot - 1] += sale.rec.NetAmount;
    };
    CommittedTotals &kept = m_committed;
    std::size_t start = 0;
    bool usable = m_trustCommitted && kept.Epoch == m_epoch && kept.Lines.size() <= lines.size();
    // The kept lines are still in their places: the same objects (a line made
    // anew at a freed address has no stamp, and lines are only ever replaced all
    // together, so the first and the last kept line tell).
    for (std::size_t i = 0; usable && i < kept.Lines.size(); ++i)
        usable = lines[i].get() == kept.Lines[i];
    if (usable && !kept.Lines.empty()) {
        const std::size_t last = kept.Lines.size() - 1;
        usable = lines[0]->memo.Stamp == m_nextStamp - kept.Lines.size()
            && lines[last]->memo.Stamp == m_nextStamp - 1;
    }
    for (std::size_t i = usable ? kept.Lines.size() : 0; usable && i < lines.size(); ++i)
        usable = lines[i]->rec.Kind != SaleLineKind::TotalDiscount;
    if (usable) {
        start = kept.Lines.size();
        r.Total = kept.Total;
        r.Points = kept.Points;
        r.ItemCount = kept.ItemCount;
        std::copy(kept.Gross.begin(), kept.Gross.end(), r.GrossByVat);
        std::copy(kept.Net.begin(), kept.Net.end(), r.NetByVat);
    } else {
        kept = CommittedTotals();
        kept.Epoch = m_epoch;
    }
    bool extending = true;
    bool subtotalDiscount = false;
    std::vector<double> weights;
    for (std::size_t i = start; i < lines.size(); ++i) {
        TSaleLine &sale = *lines[i];
        TSalesRec &line = sale.rec;
        line.DiscountAmount = 0.0;
        ComputeLine(sale);
        const bool counts = line.PriceId == 0 || (secondType == (line.ItemType == 3));
        if (counts)
            r.Total += line.Value;
        r.Points = qint32(std::clamp(qint64(r.Points) + line.Points, minPoints, maxPoints));
        if (line.Kind == SaleLineKind::TotalDiscount) {
            subtotalDiscount = true;
            weights.assign(i, 0.0);
            for (std::size_t j = 0; j < i; ++j) {
                const TSalesRec &earlier = lines[j]->rec;
                weights[j] = earlier.Kind == SaleLineKind::TotalDiscount
                    ? 0.0
                    : earlier.Value - earlier.DiscountAmount;
            }
            std::vector<double> shares(i, 0.0);
            DistributeAmount(qint32(i), m_decimals, weights.data(), shares.data(), line.Value);
            for (std::size_t j = 0; j < i; ++j) {
                lines[j]->rec.DiscountAmount -= shares[j];
                ComputeLine(*lines[j]);
            }
            r.SubtotalDiscount += std::fabs(line.Value);
        } else {
            r.ItemCount += line.SignedQuantity;
        }
        if (!subtotalDiscount)
            addToCategory(sale);
        extending = extending && !subtotalDiscount && line.Committed && i == kept.Lines.size();
        if (extending) {
            kept.Lines.push_back(&sale);
            sale.memo.Stamp = m_nextStamp++;
            // Stamps run on with the lines: the first kept line has the oldest.
            kept.Total = r.Total;
            kept.Points = r.Points;
            kept.ItemCount = r.ItemCount;
            std::copy(r.GrossByVat, r.GrossByVat + 8, kept.Gross.begin());
            std::copy(r.NetByVat, r.NetByVat + 8, kept.Net.begin());
        }
    }
    if (subtotalDiscount)
        m_committed = CommittedTotals();
    if (subtotalDiscount) {
        for (int i = 0; i < 8; ++i) {
            r.GrossByVat[i] = 0.0;
            r.NetByVat[i] = 0.0;
        }
        for (const auto &sale : lines)
            addToCategory(*sale);
    }
    r.Total = RoundToDigits(m_decimals, r.Total);
    r.ItemCount = RoundToDigits(m_decimals, r.ItemCount);
}
