#include "T_Retail.h"

#include "RetailConvert.h"

#include "core/numbers/Rounding.h"
#include "core/text/singlebytecodec.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

TGiftItemsList::TGiftItemsList()
    : TBinList(sizeof(TGiftItemRec), 500)
{
}

bool TGiftItemsList::FindCodeRange(const QString &code, qint32 &first, qint32 &last) const
{
    for (qint32 i = 0; i < Count(); ++i) {
        if (Item(i)->Code.text() != code)
            continue;
        first = i;
        last = i;
        while (last + 1 < Count() && Item(last + 1)->Code.text() == code)
            ++last;
        return true;
    }
    return false;
}

bool TGiftItemsList::FindFeature(qint32 featureId, qint32 &first, qint32 &last) const
{
    for (qint32 i = 0; i < Count(); ++i) {
        const qint32 id = Item(i)->FeatureId;
        if (id >= 0 && id == featureId) {
            first = i;
            last = i + 1;
            return true;
        }
    }
    return false;
}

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

int KindFactor(qint32 kind)
{
    if (kind < 0)
        return 1;
    switch (kind) {
    case 0:
    case 6:
    case 10:
    case 11:
    case 13:
    case 16:
        return 1;
    case 1:
    case 3:
        return -1;
    default:
        return 0;
    }
}

QString tr(const char *text)
{
    return QCoreApplication::translate("T_Retail", text);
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

void T_Retail::RecalcSaleLine(qint32 n)
{
    if (SaleLines.empty())
        return;
    const std::size_t index = n <= 0 ? SaleLines.size() - 1 : std::size_t(n - 1);
    if (index >= SaleLines.size())
        return;
    TSalesRec &line = SaleLines[index]->rec;
    const int s = KindFactor(line.Kind);
    double quantity = line.Quantity;
    if (quantity > 0 && s == -1)
        quantity = RoundToDigits(3, -quantity);
    else if (quantity < 0 && s >= 0 && Status.Receipt.ReceiptKind != 222)
        quantity = RoundToDigits(3, -quantity);
    line.Quantity = quantity;
    const double price = line.Price;
    line.Value = RoundToDigits(CurrencyDecimals, quantity * price);
    line.Points = WholePoints(std::fabs(quantity) * s * line.PointsPerUnit);
    line.SignedQuantity = RoundToDigits(3, std::fabs(quantity) * s);
    qint32 slot = 0;
    const double rate =
        FindVatSlot(VatCodeText(line.VatCode), slot) && slot > 0 ? VatTable[std::size_t(slot)].Rate : 0.0;
    line.Amount =
        RoundToDigits(CurrencyDecimals, quantity * price * (100.0 - line.DiscountPercent) / 100.0 - line.DiscountAmount);
    line.NetAmount = RoundToDigits(CurrencyDecimals, line.Amount * 100.0 / (rate + 100.0));
    line.NetDiscount = quantity * price * 100.0 / (rate + 100.0) - line.NetAmount;
    if (Status.Receipt.ShowDiscounts && (line.Kind == 0 || line.Kind == 1 || line.Kind == 3)
        && line.DiscountAmount != 0.0 && quantity * price != 0.0)
        line.ShownDiscountPercent = RoundToDigits(2, (rate + 100.0) * line.NetDiscount / (quantity * price));
}

void T_Retail::RecalcReceiptTotals()
{
    TReceiptRec &r = Status.Receipt;
    for (int i = 0; i < 8; ++i) {
        r.GrossByVat[i] = 0.0;
        r.NetByVat[i] = 0.0;
    }
    r.Total = 0.0;
    r.Points = 0;
    r.ItemCount = 0.0;
    r.SubtotalDiscount = 0.0;
    const bool secondType = r.ReceiptKind == 49 || r.ReceiptKind == 149;
    std::vector<double> weights;
    for (std::size_t i = 0; i < SaleLines.size(); ++i) {
        TSalesRec &line = SaleLines[i]->rec;
        line.DiscountAmount = 0.0;
        RecalcSaleLine(qint32(i + 1));
        const bool counts = line.PriceId == 0 || (secondType == (line.ItemType == 3));
        if (counts)
            r.Total += line.Value;
        r.Points = qint32(std::clamp(qint64(r.Points) + line.Points, minPoints, maxPoints));
        if (line.Kind == 6) {
            weights.assign(i, 0.0);
            for (std::size_t j = 0; j < i; ++j) {
                const TSalesRec &earlier = SaleLines[j]->rec;
                weights[j] = earlier.Kind == 6 ? 0.0 : earlier.Value - earlier.DiscountAmount;
            }
            std::vector<double> shares(i, 0.0);
            DistributeAmount(qint32(i), CurrencyDecimals, weights.data(), shares.data(), line.Value);
            for (std::size_t j = 0; j < i; ++j) {
                SaleLines[j]->rec.DiscountAmount -= shares[j];
                RecalcSaleLine(qint32(j + 1));
            }
            r.SubtotalDiscount += std::fabs(line.Value);
        } else {
            r.ItemCount += line.SignedQuantity;
        }
    }
    for (const auto &sale : SaleLines) {
        const TSalesRec &line = sale->rec;
        qint32 slot = 0;
        if (line.Kind == 6 || !FindVatSlot(VatCodeText(line.VatCode), slot) || slot < 1)
            continue;
        r.GrossByVat[slot - 1] += line.Amount;
        r.NetByVat[slot - 1] += line.NetAmount;
    }
    r.Total = RoundToDigits(CurrencyDecimals, r.Total);
    r.ItemCount = RoundToDigits(CurrencyDecimals, r.ItemCount);
}

bool T_Retail::CheckReceiptLines(T_RMessage &message)
{
    RecalcReceiptTotals();
    bool ok = true;
    const auto fail = [&](const QString &text, const QString &line1) {
        SetMessage(text, line1, QString(), 2, message);
        ok = false;
    };
    const auto serve = [](double &check, double amount, double &rest) {
        if (SignWithTolerance(check + rest - amount) > 0) {
            rest -= amount - check;
            check = amount;
        } else {
            check += rest;
            rest = 0.0;
        }
    };
    for (std::size_t i = 0; i < SaleLines.size(); ++i) {
        TSalesRec &line = SaleLines[i]->rec;
        const QString letter = line.VatCode ? VatCodeText(line.VatCode) : QString();
        qint32 slot = 0;
        if (!FindVatSlot(VatCodeText(line.VatCode), slot))
            fail(tr("Ανύπαρκτη κατηγορία ΦΠΑ (") + letter + u')', tr("ΛΑΘΟΣ ΚΑΤΗΓ. ΦΠΑ(") + letter + u')');
        line.VoidCheck = 0.0;
        if (line.Kind == 1) {
            double rest = -line.Quantity;
            const auto tryServe = [&](std::size_t j) {
                TSalesRec &sale = SaleLines[j]->rec;
                if (sale.PriceId == line.PriceId && sale.Price == line.Price && sale.Kind == 0)
                    serve(sale.VoidCheck, sale.Quantity, rest);
            };
            const qint32 named = line.VoidOf;
            if (named >= 1 && std::size_t(named) <= SaleLines.size() && std::size_t(named) != i + 1)
                tryServe(std::size_t(named - 1));
            for (std::size_t j = i; j-- > 0 && SignWithTolerance(rest) != 0;) {
                if (qint32(j + 1) != named)
                    tryServe(j);
            }
            if (SignWithTolerance(rest) != 0)
                fail(tr("Μη επιτρεπτή ακύρωση\r\nΗ ποσότητα υπερβαίνει την αντίστοιχη της πώλησης"),
                     tr("ΜΗ ΕΠΙΤΡΕΠΤΗ ΑΚΥΡΩΣΗ"));
        }
        line.DiscountCheck = 0.0;
        if (line.Kind == 2 || line.Kind == 5 || line.Kind == 7 || line.Kind == 8 || line.Kind == 9) {
            double rest = -(line.Value - line.DiscountAmount);
            const qint32 named = line.DiscountOf;
            if (named >= 1 && std::size_t(named) <= SaleLines.size()) {
                TSalesRec &sale = SaleLines[std::size_t(named - 1)]->rec;
                if (sale.PriceId == line.PriceId && sale.Kind == 0)
                    serve(sale.DiscountCheck, sale.Value, rest);
            }
            if (SignWithTolerance(rest) != 0)
                fail(tr("Μη επιτρεπτή έκπτωση\r\nΗ αξία υπερβαίνει την αντίστοιχη της πώλησης"),
                     tr("ΜΗ ΕΠΙΤΡΕΠΤΗ ΕΚΠΤΩΣΗ"));
        }
    }
    if (ok) {
        for (int slot = 1; slot <= 8; ++slot) {
            if (SignWithTolerance(Status.Receipt.GrossByVat[slot - 1]) < 0) {
                const QString letter = VatTable[std::size_t(slot)].Letter;
                fail(tr("Αρνητικό σύνολο κατηγορίας ΦΠΑ (") + letter + u')', tr("ΑΡΝΗΤΙΚΟ ΣΥΝΟΛΟ (") + letter + u')');
                break;
            }
        }
    }
    if (ok)
        RepriceLines();
    return ok;
}
