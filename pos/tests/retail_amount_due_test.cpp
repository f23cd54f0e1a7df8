// The amount a receipt asks is what its VAT categories hold, whatever its lines
// carry (a line percent, item discounts, a subtotal discount, returns): one amount
// for the customer, the device, the store and the tax platform. Checked on
// receipts made from a fixed seed against a computation of our own in exact
// decimals, and on kept receipts that once asked one amount and recorded another.

#include "fakeretailhost.h"

#include <testsupport/exactamount.h>
#include <testsupport/generatedreceipts.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <array>
#include <random>
#include <vector>

namespace {

using namespace generatedreceipts;

// What the receipt must come to, worked out from its lines in exact decimals.
struct TExpected
{
    TExact Total;
    std::array<TExact, 4> Gross, Net;
};

// The receipt's lines in the engine of a station with the four slots.
class AmountDue : public ::testing::Test
{
protected:
    AmountDue() { SetStationSlots(engine); }

    void enter(const std::vector<TTypedLine> &lines) { EnterReceipt(engine, lines); }

    // The receipt by its rule, exactly: a line's value is quantity x price less
    // its line percent, rounded to the cent; its amount is that value less its
    // share of a subtotal discount (shares cut in turn from what is left, in
    // proportion to what each earlier line comes to, rounded to the cent); its
    // net is the amount without its VAT, rounded; the categories add them up and
    // the amount due is their sum. Where a figure lies exactly on a half cent,
    // the engine's side of it is taken (it rounds the double it holds, which may
    // fall either side).
    TExpected expect(const std::vector<TTypedLine> &lines) const
    {
        const auto &engineLines = engine.Receipt.Lines();
        const int count = int(lines.size());
        std::vector<TExact> exact(lines.size()), value(lines.size()), share(lines.size());
        for (int i = 0; i < count; ++i) {
            const TTypedLine &l = lines[std::size_t(i)];
            TExact q = TExact::OfDecimalDouble(l.Quantity, 3);
            if ((l.Kind == K::Refund && q.Sign() > 0) || (l.Kind == K::Sale && q.Sign() < 0))
                q = -q;
            exact[std::size_t(i)] = q * TExact::OfDecimalDouble(l.Price, 4)
                * (TExact::Whole(100) - TExact::OfDecimalDouble(l.Percent, 2)) / TExact::Whole(100);
            value[std::size_t(i)]
                = exact[std::size_t(i)].RoundedLike(2, engineLines[std::size_t(i)].rec.Value);
        }
        TExpected e;
        for (int i = 0; i < count; ++i) {
            if (lines[std::size_t(i)].Kind != K::TotalDiscount) {
                continue;
            }
            // At most one subtotal discount a receipt: each share is then what the
            // engine left in the line's DiscountAmount.
            TExact sum;
            for (int j = 0; j < i; ++j)
                sum += value[std::size_t(j)];
            if (sum.IsZero()) {
                e.Total += value[std::size_t(i)];
                continue;
            }
            TExact restWeight = sum, restAmount = value[std::size_t(i)];
            for (int j = 0; j < i; ++j) {
                const TExact w = value[std::size_t(j)];
                const TExact raw
                    = restWeight.IsZero() ? value[std::size_t(i)] * w / sum : w * restAmount / restWeight;
                share[std::size_t(j)] = raw.RoundedLike(2, -engineLines[std::size_t(j)].rec.DiscountAmount);
                restWeight -= w;
                restAmount -= share[std::size_t(j)];
            }
        }
        for (int i = 0; i < count; ++i) {
            const TTypedLine &l = lines[std::size_t(i)];
            if (l.Kind == K::TotalDiscount)
                continue;
            const TSalesRec &rec = engineLines[std::size_t(i)].rec;
            const TExact amount = value[std::size_t(i)] + share[std::size_t(i)];
            const TExact rate = TExact::Whole(qint64(SlotRates[std::size_t(l.Slot - 1)]));
            const TExact net
                = (amount * TExact::Whole(100) / (rate + TExact::Whole(100))).RoundedLike(2, rec.NetAmount);
            e.Gross[std::size_t(l.Slot - 1)] += amount;
            e.Net[std::size_t(l.Slot - 1)] += net;
            e.Total += amount;
        }
        return e;
    }

    // Where the engine's receipt differs from the expected one, in words; empty
    // when it agrees to the cent (and asks the sum of its categories).
    QString differences(const TExpected &e) const
    {
        const TReceiptRec &r = engine.Receipt.Header();
        const auto cents = [](double v) { return std::llround(v * 100.0); };
        QString out;
        if (cents(r.Total) != e.Total.Units(2))
            out += QStringLiteral(" amount due %1, expected %2;")
                       .arg(r.Total, 0, 'f', 2)
                       .arg(e.Total.Text(2));
        qint64 categories = 0;
        for (std::size_t s = 0; s < 4; ++s) {
            categories += cents(r.GrossByVat[s]);
            if (cents(r.GrossByVat[s]) != e.Gross[s].Units(2) || cents(r.NetByVat[s]) != e.Net[s].Units(2))
                out += QStringLiteral(" slot %1 %2/%3, expected %4/%5;")
                           .arg(s + 1)
                           .arg(r.GrossByVat[s], 0, 'f', 2)
                           .arg(r.NetByVat[s], 0, 'f', 2)
                           .arg(e.Gross[s].Text(2), e.Net[s].Text(2));
        }
        if (cents(r.Total) != categories)
            out += QStringLiteral(" amount due %1 against categories %2;")
                       .arg(r.Total, 0, 'f', 2)
                       .arg(categories / 100.0, 0, 'f', 2);
        // The device registers each line at its value, and the subtotal discounts.
        qint64 device = 0;
        for (const auto &line : engine.Receipt.Lines())
            device += cents(line.rec.Value);
        if (cents(r.Total) != device)
            out += QStringLiteral(" amount due %1 against the device's %2;")
                       .arg(r.Total, 0, 'f', 2)
                       .arg(device / 100.0, 0, 'f', 2);
        return out;
    }

    T_Retail engine;
};

// HESTOVA_GENERATED_RECEIPTS sets how many receipts a run makes (300 in the suite).
int GeneratedCount()
{
    const int asked = qEnvironmentVariableIntValue("HESTOVA_GENERATED_RECEIPTS");
    return asked > 0 ? asked : 300;
}

TEST_F(AmountDue, GeneratedReceiptsAskWhatTheirCategoriesHold)
{
    std::mt19937 random(156);
    const int count = GeneratedCount();
    int differing = 0, withPercent = 0, withPercentDiffering = 0;
    QStringList examples;
    for (int k = 0; k < count; ++k) {
        const std::vector<TTypedLine> lines = GenerateReceipt(random);
        enter(lines);
        const QString found = differences(expect(lines));
        const bool percent
            = std::any_of(lines.begin(), lines.end(), [](const TTypedLine &l) { return l.Percent != 0; });
        withPercent += percent ? 1 : 0;
        if (!found.isEmpty()) {
            ++differing;
            withPercentDiffering += percent ? 1 : 0;
            if (examples.size() < 3)
                examples << found + QStringLiteral("\n    ") + Describe(lines);
        }
    }
    std::printf("[ generated ] %d receipts (%d with a line percent): %d differ (%d with a line percent)\n",
        count, withPercent, differing, withPercentDiffering);
    EXPECT_EQ(differing, 0) << examples.join(u'\n').toStdString();
}

// Receipts that asked one amount and recorded another in their categories.
struct TKeptReceipt
{
    const char *name;
    std::vector<TTypedLine> lines;
    double total;
    std::array<double, 4> gross, net;
};

void PrintTo(const TKeptReceipt &c, std::ostream *out)
{
    *out << c.name;
}

class KeptReceipts : public AmountDue, public ::testing::WithParamInterface<TKeptReceipt>
{
};

TEST_P(KeptReceipts, AskWhatTheirCategoriesHold)
{
    const TKeptReceipt &c = GetParam();
    enter(c.lines);
    const TReceiptRec &r = engine.Receipt.Header();
    EXPECT_DOUBLE_EQ(r.Total, c.total);
    for (std::size_t s = 0; s < 4; ++s) {
        EXPECT_NEAR(r.GrossByVat[s], c.gross[s], 1e-9) << "slot " << s + 1;
        EXPECT_NEAR(r.NetByVat[s], c.net[s], 1e-9) << "slot " << s + 1;
    }
    EXPECT_EQ(differences(expect(c.lines)), QString());
}

INSTANTIATE_TEST_SUITE_P(LinePercent, KeptReceipts,
    ::testing::Values(
        // 1 x 10.00 at 24% with 10% off: 9.00 asked, 9.00 / 7.26 in its category.
        TKeptReceipt { "TenPercentOffOneLine", { { K::Sale, 1, 10.00, 10, 1 } }, 9.00, { 9.00, 0, 0, 0 },
            { 7.26, 0, 0, 0 } },
        TKeptReceipt { "PercentOnAReturn", { { K::Sale, 2, 12.40, 0, 1 }, { K::Refund, 1, 12.40, 25, 1 } },
            15.50, { 15.50, 0, 0, 0 }, { 12.50, 0, 0, 0 } },
        // The subtotal discount is shared by what the lines come to after their percent.
        TKeptReceipt { "PercentThenSubtotalDiscount",
            { { K::Sale, 1, 20.00, 50, 1 }, { K::Sale, 1, 10.00, 0, 2 },
                { K::TotalDiscount, 1, -2.00, 0, 0 } },
            18.00, { 9.00, 9.00, 0, 0 }, { 7.26, 7.96, 0, 0 } },
        TKeptReceipt { "ThreeDecimalQuantity",
            { { K::Sale, 1.235, 3.4567, 12.5, 3 }, { K::Sale, 2, 0.99, 0, 4 } }, 5.72, { 0, 0, 3.74, 1.98 },
            { 0, 0, 3.53, 1.98 } },
        // A line on a half cent before a subtotal discount: rounding its product
        // less its share again put the category a cent away from the amount due.
        TKeptReceipt { "HalfCentLineBeforeASubtotalDiscount",
            { { K::Refund, 3, 145.285, 0, 2 }, { K::Sale, 2, 24.95, 0, 2 }, { K::Discount, 1, -8.34, 0, 2 },
                { K::Sale, 5.234, 54.37, 5.66, 4 }, { K::Sale, 8.245, 135.78, 23.15, 4 },
                { K::Refund, 19.035, 74.35, 10.09, 3 }, { K::Refund, 14.841, 3.003, 0, 4 },
                { K::Sale, 12.622, 50.2397, 0, 2 }, { K::TotalDiscount, 1, -65.88, 0, 0 },
                { K::Sale, 15.041, 59.6744, 0, 1 }, { K::Sale, 13.214, 154.3, 28.74, 3 },
                { K::Sale, 18.108, 120.5014, 0, 2 }, { K::Sale, 2, 169.9881, 0, 3 },
                { K::Sale, 8.994, 73.52, 42.82, 1 }, { K::Sale, 7.434, 95.414, 0, 2 },
                { K::Sale, 17.404, 101.153, 0, 4 }, { K::Sale, 15.906, 59.834, 0, 2 },
                { K::Sale, 4, 55.51, 0, 1 }, { K::Refund, 4, 23.1581, 0, 4 },
                { K::Sale, 12.779, 26.0795, 0, 3 }, { K::Sale, 7.392, 188.61, 34.97, 1 },
                { K::Discount, 1, -394.74, 0, 1 }, { K::Refund, 1, 190.7765, 0, 1 },
                { K::Sale, 8.496, 195.24, 0, 2 }, { K::Discount, 1, -721.71, 0, 2 },
                { K::Sale, 14.685, 162.82, 0, 4 }, { K::Sale, 5, 49.557, 0, 3 },
                { K::Refund, 5, 53.839, 31.03, 3 }, { K::Sale, 1.938, 42.5658, 0, 2 },
                { K::Discount, 1, -30.01, 0, 2 }, { K::Refund, 3, 42.58, 0, 1 },
                { K::Sale, 15.503, 177.002, 0, 3 }, { K::Sale, 1, 9.88, 8.73, 1 },
                { K::Discount, 1, -3.39, 0, 1 }, { K::Sale, 10.723, 9.12, 0, 3 },
                { K::Refund, 1, 74.708, 0, 4 }, { K::Sale, 17.46, 55.55, 0, 1 },
                { K::Discount, 1, -69.23, 0, 1 }, { K::Refund, 14.919, 125.1668, 0, 4 } },
            14562.67, { 2597.39, 4766.34, 5381.68, 1817.26 }, { 2094.67, 4218.01, 5077.06, 1817.26 } }),
    [](const ::testing::TestParamInfo<TKeptReceipt> &info) { return std::string(info.param.name); });

} // namespace
