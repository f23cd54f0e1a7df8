/*
 * Checks the arithmetic of a receipt: how an amount is split over lines, what the totals per VAT
 * category come to, and which voids, discounts and categories are refused. The RetailTotals tests
 * share one path: add puts committed lines into the engine's receipt, RecalcReceiptTotals or
 * CheckReceiptLines runs, and the results are read back from the lines, the header and the
 * message. Line numbers stored in records count from 1, while Lines() is indexed from 0.
 * Distribution and gift item lookup are tested without an engine.
 */
#include "fakeretailhost.h"
#include <testsupport/retailaccess.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using K = SaleLineKind;

TEST(RetailDistribute, SharesAreCutFromWhatIsLeft)
{
    struct Case
    {
        std::vector<double> weights;
        double amount;
        std::vector<double> expected;
    };
    // A share is the rest of the amount times its weight over the rest of the weights, rounded to
    // 2 decimals. For -10.00 over three tens: -3.33, then -6.67 x 10/20 = -3.335, rounded to
    // -3.34, and the last takes the -3.33 left, so the shares add up to the amount. A negative
    // weight turns the sign: -2.00 x -5/10 = 1.00.
    const Case cases[] = {
        {{10, 10, 10}, -10.00, {-3.33, -3.34, -3.33}},
        {{10, 0, 20}, -3.00, {-1.00, 0.00, -2.00}},
        {{10, -5, 15}, -4.00, {-2.00, 1.00, -3.00}},
        {{1, 1, 1}, 0.01, {0.00, 0.01, 0.00}},
        {{5}, -2.50, {-2.50}},
    };
    for (const Case &c : cases) {
        // The 99.0 shows that an element of weight zero is written as 0.00, not skipped.
        std::vector<double> shares(c.weights.size(), 99.0);
        DistributeAmount(qint32(c.weights.size()), 2, c.weights.data(), shares.data(), c.amount);
        for (std::size_t i = 0; i < shares.size(); ++i)
            EXPECT_DOUBLE_EQ(shares[i], c.expected[i]) << "case " << c.amount << " element " << i;
    }
    // Working in place holds only if a weight is read before its share replaces it.
    std::vector<double> same{10, 10, 10};
    DistributeAmount(3, 2, same.data(), same.data(), -10.0);
    EXPECT_DOUBLE_EQ(same[1], -3.34) << "weights and shares may be the same array";
    std::vector<double> untouched{7, 7};
    const std::vector<double> zero{1, -1};
    DistributeAmount(2, 2, zero.data(), untouched.data(), 5.0);
    EXPECT_EQ(untouched, (std::vector<double>{7, 7})) << "a zero weight sum writes nothing";
}

class RetailTotals : public ::testing::Test
{
protected:
    RetailTotals()
    {
        // The table is filled from slot 1, but the totals are indexed from 0: Α at 6% is
        // VatTable[1] and GrossByVat[0], Γ at 24% is VatTable[3] and GrossByVat[2].
        const char16_t letters[] = u"ΑΒΓΔΕΖΗΘ";
        const double rates[] = {6, 13, 24, 0, 4, 9, 17, 0};
        for (int i = 1; i <= 8; ++i)
            engine.SetupSettings().VatTable[std::size_t(i)] = {QChar(letters[i - 1]), rates[i - 1]};
    }

    // Fills only the inputs of a line; tests set rarer fields such as VoidOf or ItemType through
    // the returned record before they run the calculation.
    TSalesRec &add(SaleLineKind kind, double quantity, double price, char vat, qint32 priceId = 1)
    {
        auto line = std::make_unique<TSaleLine>();
        line->rec.Kind = kind;
        line->rec.Quantity = quantity;
        line->rec.Price = price;
        line->rec.VatCode = vat;
        line->rec.PriceId = priceId;
        line->rec.Committed = 1;
        engine.Receipt.AddLine(std::move(line), TestReceiptKey());
        // The pointer was moved away, so the record has to be fetched from the receipt.
        return engine.Receipt.ChangeLine(engine.Receipt.Lines().size() - 1, TestReceiptKey()).rec;
    }

    T_Retail engine;
    const char vatA = char(0xC1); // 'Α' in code page 1253
    const char vatB = char(0xC2);
    const char vatC = char(0xC3);
};

TEST_F(RetailTotals, TotalsPerVatCategory)
{
    struct Line
    {
        SaleLineKind kind;
        double quantity;
        double price;
        char vat;
    };
    struct Case
    {
        const char *name;
        std::vector<Line> lines;
        double total;
        double grossA, netA, grossC, netC;
        // Sales add to the count and refunds take from it (2 - 1 = 1); discount lines do not
        // count.
        double itemCount;
        double subtotalDiscount;
    };
    const char a = char(0xC1), c = char(0xC3);
    // Net amounts are rounded per line and then added. In the spread case the two Α lines keep
    // 6.67 and 6.66, whose nets 6.29 and 6.28 make 12.57, whereas 13.33 / 1.06 would round to
    // 12.58.
    const Case cases[] = {
        {"one line", {{K::Sale, 2, 5.30, a}}, 10.60, 10.60, 10.00, 0, 0, 2, 0},
        {"two categories", {{K::Sale, 1, 10.60, a}, {K::Sale, 1, 12.40, c}}, 23.00, 10.60, 10.00, 12.40, 10.00, 2, 0},
        {"refund is negative", {{K::Sale, 2, 12.40, c}, {K::Refund, 1, 12.40, c}}, 12.40, 0, 0, 12.40, 10.00, 1, 0},
        {"typed negative sale becomes positive", {{K::Sale, -2, 1.00, a}}, 2.00, 2.00, 1.89, 0, 0, 2, 0},
        {"item discount line", {{K::Sale, 1, 10.60, a}, {K::Discount, 1, -1.06, a}}, 9.54, 9.54, 9.00, 0, 0, 1, 0},
        {"subtotal discount spread",
         {{K::Sale, 1, 10.00, a}, {K::Sale, 1, 10.00, a}, {K::Sale, 1, 10.00, c}, {K::TotalDiscount, 1, -10.00, char(0)}},
         20.00, 13.33, 12.57, 6.67, 5.38, 3, 10.00},
        {"line without category", {{K::Sale, 1, 5.00, char(0)}, {K::Sale, 1, 10.60, a}}, 15.60, 10.60, 10.00, 0, 0, 2, 0},
    };
    for (const Case &k : cases) {
        // The cases share one engine, so the lines of the previous case must go first.
        engine.Receipt.RestoreLines({}, engine.Receipt.Payments(), TestReceiptKey());
        for (const Line &l : k.lines)
            add(l.kind, l.quantity, l.price, l.vat);
        engine.RecalcReceiptTotals();
        const TReceiptRec &r = engine.Receipt.Header();
        EXPECT_DOUBLE_EQ(r.Total, k.total) << k.name;
        EXPECT_NEAR(r.GrossByVat[0], k.grossA, 1e-9) << k.name;
        EXPECT_NEAR(r.NetByVat[0], k.netA, 1e-9) << k.name;
        EXPECT_NEAR(r.GrossByVat[2], k.grossC, 1e-9) << k.name;
        EXPECT_NEAR(r.NetByVat[2], k.netC, 1e-9) << k.name;
        EXPECT_DOUBLE_EQ(r.ItemCount, k.itemCount) << k.name;
        EXPECT_DOUBLE_EQ(r.SubtotalDiscount, k.subtotalDiscount) << k.name;
    }
}

// Shares added on top of those of the first pass would double the discount and bring the gross
// down to 10.00. The share is kept positive, and Amount is what remains after it: 10 - 3.34 =
// 6.66.
TEST_F(RetailTotals, SubtotalDiscountSharesAreRebuiltOnEveryPass)
{
    add(K::Sale, 1, 10, vatA);
    add(K::Sale, 1, 10, vatA);
    add(K::Sale, 1, 10, vatA);
    add(K::TotalDiscount, 1, -10, char(0));
    engine.RecalcReceiptTotals();
    engine.RecalcReceiptTotals();
    EXPECT_DOUBLE_EQ(engine.Receipt.Lines()[0].rec.DiscountAmount, 3.33);
    EXPECT_DOUBLE_EQ(engine.Receipt.Lines()[1].rec.DiscountAmount, 3.34);
    EXPECT_DOUBLE_EQ(engine.Receipt.Lines()[2].rec.DiscountAmount, 3.33);
    EXPECT_DOUBLE_EQ(engine.Receipt.Lines()[1].rec.Amount, 6.66);
    EXPECT_NEAR(engine.Receipt.Header().GrossByVat[0], 20.0, 1e-9);
}

// VoidOf 2 names Lines()[1]. The void of 4 uses up the 3 of that line and takes the remaining 1
// from the other line of the same price.
TEST_F(RetailTotals, VoidTakesFromTheNamedLineFirst)
{
    add(K::Sale, 2, 1.5, vatA);
    add(K::Sale, 3, 1.5, vatA);
    TSalesRec &voiding = add(K::Void, 4, 1.5, vatA);
    voiding.VoidOf = 2;
    T_RMessage message;
    EXPECT_TRUE(engine.CheckReceiptLines(message));
    EXPECT_DOUBLE_EQ(engine.Receipt.Lines()[1].rec.VoidedQuantity, 3);
    EXPECT_DOUBLE_EQ(engine.Receipt.Lines()[0].rec.VoidedQuantity, 1);

    // Six is more than the 2 + 3 = 5 sold at this price.
    engine.Receipt.ChangeLine(2, TestReceiptKey()).rec.Quantity = 6;
    EXPECT_FALSE(engine.CheckReceiptLines(message));
    EXPECT_EQ(message.Text, QStringLiteral("Μη επιτρεπτή ακύρωση\r\nΗ ποσότητα υπερβαίνει την αντίστοιχη της πώλησης"));
    EXPECT_EQ(message.Line1, QStringLiteral("ΜΗ ΕΠΙΤΡΕΠΤΗ ΑΚΥΡΩΣΗ"));

    // A quantity of 2 would fit, so the refusal below comes from the price alone.
    engine.Receipt.ChangeLine(2, TestReceiptKey()).rec.Quantity = 2;
    engine.Receipt.ChangeLine(2, TestReceiptKey()).rec.Price = 1.6;
    EXPECT_FALSE(engine.CheckReceiptLines(message)) << "only lines of the same price serve a void";
}

TEST_F(RetailTotals, ReceiptChecksOfDiscountsAndCategories)
{
    add(K::Sale, 1, 10, vatA);
    TSalesRec &discount = add(K::Discount, 1, -12, vatA);
    discount.DiscountOf = 1;
    T_RMessage message;
    EXPECT_FALSE(engine.CheckReceiptLines(message));
    EXPECT_EQ(message.Text, QStringLiteral("Μη επιτρεπτή έκπτωση\r\nΗ αξία υπερβαίνει την αντίστοιχη της πώλησης"));
    // A discount of 12 exceeded the sale of 10; 4 fits and is noted on the sale as a positive
    // value.
    engine.Receipt.ChangeLine(1, TestReceiptKey()).rec.Price = -4;
    EXPECT_TRUE(engine.CheckReceiptLines(message));
    EXPECT_DOUBLE_EQ(engine.Receipt.Lines()[0].rec.DiscountedValue, 4);

    engine.Receipt.RestoreLines({}, engine.Receipt.Payments(), TestReceiptKey());
    add(K::Sale, 1, 5, vatB);
    add(K::Refund, 2, 5, vatB);
    // Category Β comes to 5 - 10 = -5 while the receipt stays at 45, so a positive total does not
    // hide a negative category.
    add(K::Sale, 1, 50, vatC);
    EXPECT_FALSE(engine.CheckReceiptLines(message));
    EXPECT_EQ(message.Text, QStringLiteral("Αρνητικό σύνολο κατηγορίας ΦΠΑ (Β)"));
    EXPECT_EQ(message.Line1, QStringLiteral("ΑΡΝΗΤΙΚΟ ΣΥΝΟΛΟ (Β)"));
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Total, 45) << "the totals are recomputed anyway";

    engine.Receipt.RestoreLines({}, engine.Receipt.Payments(), TestReceiptKey());
    // The Latin Z is not the Greek Ζ of the table, so no category matches.
    add(K::Sale, 1, 5, 'Z');
    EXPECT_FALSE(engine.CheckReceiptLines(message));
    EXPECT_EQ(message.Text, QStringLiteral("Ανύπαρκτη κατηγορία ΦΠΑ (Z)"));
    EXPECT_EQ(message.Line1, QStringLiteral("ΛΑΘΟΣ ΚΑΤΗΓ. ΦΠΑ(Z)"));
}

// The sign is kept here, -2 x 3 = -6, where the typed negative sale above becomes positive.
TEST_F(RetailTotals, ReceiptKind222KeepsNegativeQuantities)
{
    engine.Receipt.TakeDocumentKind(222, TestReceiptKey());
    add(K::Sale, -2, 3, vatA);
    engine.RecalcReceiptTotals();
    EXPECT_DOUBLE_EQ(engine.Receipt.Lines()[0].rec.Quantity, -2);
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Total, -6);
}

TEST_F(RetailTotals, SecondTransactionTypeCountsItsOwnLines)
{
    TSalesRec &service = add(K::Sale, 1, 5, vatA);
    service.ItemType = 3;
    add(K::Sale, 1, 7, vatA);
    engine.RecalcReceiptTotals();
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Total, 7);
    // The same two lines count the other way round under this kind: the line with ItemType 3 comes
    // in and the 7 drops out, once the totals are recomputed.
    engine.Receipt.TakeDocumentKind(49, TestReceiptKey());
    engine.RecalcReceiptTotals();
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Total, 5);
}

TEST(RetailGiftItems, CodeRangeAndFeature)
{
    TGiftItemsList list;
    const char *codes[] = {"100", "200", "200", "200", "300"};
    for (int i = 0; i < 5; ++i) {
        TGiftItemRec item{};
        item.GroupId = i;
        item.Code.setText(QString::fromLatin1(codes[i]));
        item.FeatureId = i == 3 ? 42 : -1;
        list.AddItem(item);
    }
    qint32 first = -1, last = -1;
    // Here last is the index of the last match itself, so the three equal codes give 1 to 3.
    EXPECT_TRUE(list.FindCodeRange(QStringLiteral("200"), first, last));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 3);
    EXPECT_FALSE(list.FindCodeRange(QStringLiteral("999"), first, last));
    // Unlike the code range, a single match at index 3 gives 4 as last, so the two results cannot
    // be read alike.
    EXPECT_TRUE(list.FindFeature(42, first, last));
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 4);
    // Four items hold -1, yet it is not found: it marks an item without a feature.
    EXPECT_FALSE(list.FindFeature(-1, first, last));
}

} // namespace
