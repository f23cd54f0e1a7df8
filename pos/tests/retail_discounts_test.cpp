/*
 * Sells items by macro and checks the discount lines that follow. A line discount takes two steps,
 * the amount or percent with its function and then the code of the item it belongs to; a discount
 * on the total is complete at once. Either way it becomes a committed line of its own with a
 * negative price, and a line discount also names its sale in DiscountOf. Refused attempts must
 * leave lines and total untouched.
 */
#include "salesfixture.h"
#include <testsupport/retailaccess.h>

namespace {

using R = RetailRequest;
using S = RetailState;

const QString refusal = QStringLiteral("Η έκπτωση δεν μπορεί να πραγματοποιηθεί");

class RetailDiscounts : public SalesFixture
{
protected:
    RetailDiscounts()
    {
        // The prices serve the cases: 33.33 makes ten percent need rounding, and 0.00 gives a
        // total that nothing can be divided by.
        addItem(QStringLiteral("1001"), 12.50);
        addItem(QStringLiteral("2002"), 10.00);
        addItem(QStringLiteral("3003"), 33.33);
        addItem(QStringLiteral("4004"), 0.00);
        host.OnSplitDiscount = [this](qint32 n, double percent) { splits << std::pair{n, percent}; };
    }

    QList<std::pair<qint32, double>> splits;
};

TEST_F(RetailDiscounts, PercentOfALineOfTwo)
{
    play(QStringLiteral("2[QUANTITY]1001[ENTER]10[DISCOUNT%]1001[ITEMCODE]"));
    ASSERT_EQ(committedLines(), 2);
    EXPECT_EQ(line(2).Kind, SaleLineKind::Discount);
    // The price is per unit and the value covers the quantity: ten percent of 12.50 is 1.25, twice
    // that is 2.50, and 25.00 less 2.50 leaves 22.50. The sale line keeps the same sum as a
    // positive figure.
    EXPECT_DOUBLE_EQ(line(2).Price, -1.25);
    EXPECT_DOUBLE_EQ(line(2).Value, -2.50);
    EXPECT_EQ(line(2).DiscountOf, 1);
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Total, 22.50);
    EXPECT_DOUBLE_EQ(line(1).DiscountedValue, 2.50);
}

TEST_F(RetailDiscounts, AmountOnTheLastItemAndReachingBack)
{
    play(QStringLiteral("2002[ENTER]5[DISCOUNT]2002[ITEMCODE]"));
    ASSERT_EQ(committedLines(), 2);
    EXPECT_DOUBLE_EQ(line(2).Price, -5.00);
    EXPECT_EQ(line(2).DiscountOf, 1);

    // Two sales now follow 2002, so it is no longer the last item and the discount is refused
    // until the device options below allow reaching back.
    play(QStringLiteral("1001[ENTER]1001[ENTER]1[DISCOUNT]2002[ITEMCODE]"));
    EXPECT_EQ(boxTexts(), QStringList{refusal}) << "the item was sold earlier";
    EXPECT_EQ(committedLines(), 4);

    engine.SetupSettings().DeviceOptions = 4 | 8;
    play(QStringLiteral("1[DISCOUNT]2002[ITEMCODE]"));
    ASSERT_EQ(committedLines(), 5);
    EXPECT_EQ(line(5).DiscountOf, 1);
    // Discounts on one sale add up: 5.00 from the first and 1.00 from this one.
    EXPECT_DOUBLE_EQ(line(1).DiscountedValue, 6.00);
}

TEST_F(RetailDiscounts, RefusedDiscountsLeaveTheReceiptAsItWas)
{
    play(QStringLiteral("2002[ENTER]"));
    const double total = engine.Receipt.Header().Total;
    const struct
    {
        QString macro;
        QString box;
    } cases[] = {
        {QStringLiteral("12[DISCOUNT]2002[ITEMCODE]"), refusal},
        {QStringLiteral("0[DISCOUNT]2002[ITEMCODE]"), QStringLiteral("Μηδενική έκπτωση")},
        {QStringLiteral("-1[DISCOUNT]2002[ITEMCODE]"), QStringLiteral("Αρνητική έκπτωση")},
        {QStringLiteral("5[DISCOUNT]9999[ITEMCODE]"), refusal},
    };
    for (const auto &c : cases) {
        host.clear();
        play(c.macro);
        EXPECT_EQ(boxTexts(), QStringList{c.box}) << c.macro.toStdString();
        EXPECT_EQ(committedLines(), 1) << c.macro.toStdString();
        EXPECT_DOUBLE_EQ(engine.Receipt.Header().Total, total);
        // The last line is the uncommitted one still being entered. Its kind must be back at Sale
        // or above, or a refused discount would linger in it.
        EXPECT_FALSE(engine.Receipt.Lines().back().rec.Committed);
        EXPECT_GE(engine.Receipt.Lines().back().rec.Kind, SaleLineKind::Sale) << "no pending discount is left behind";
    }
}

TEST_F(RetailDiscounts, SubtotalPercentDiscount)
{
    play(QStringLiteral("3003[ENTER]10[TOTALDISCOUNT%]"));
    ASSERT_EQ(committedLines(), 2);
    EXPECT_EQ(line(2).Kind, SaleLineKind::TotalDiscount);
    // Ten percent of 33.33 is 3.333, rounded to 3.33, which leaves a total of exactly 30.00.
    EXPECT_DOUBLE_EQ(line(2).Price, -3.33);
    EXPECT_EQ(line(2).Description.text(), QStringLiteral("10,00% ΕΚΠΤΩΣΗ ΣΤΟ ΣΥΝΟΛΟ"));
    EXPECT_EQ(line(2).CouponCode.text(), QStringLiteral("ΕΚΠΤΩΤΙΚΟ ΚΟΥΠΟΝΙ"));
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Total, 30.00);
    EXPECT_EQ(splits, (QList<std::pair<qint32, double>>{{-1, 10.0}}));
}

TEST_F(RetailDiscounts, ZeroDivisionsAreRefused)
{
    engine.Lines.SetupLineSettings().PriceFlags = 1; // an item without a price is sold at 0
    play(QStringLiteral("4004[ENTER]"));
    ASSERT_EQ(committedLines(), 1);
    ASSERT_DOUBLE_EQ(engine.Receipt.Header().Total, 0.0);

    play(QStringLiteral("5[TOTALDISCOUNT]"));
    EXPECT_EQ(boxTexts(), QStringList{refusal}) << "an amount on a zero total";
    EXPECT_EQ(committedLines(), 1);

    host.clear();
    // On 2002 an amount of 0 brings the box about a zero discount; on a line worth 0 the general
    // refusal is expected instead.
    play(QStringLiteral("0[DISCOUNT]4004[ITEMCODE]"));
    EXPECT_EQ(boxTexts(), QStringList{refusal}) << "an amount on a line of value 0";
    EXPECT_EQ(committedLines(), 1);
    EXPECT_TRUE(splits.isEmpty());
    // Zero divided by zero gives NaN, which compares false with every number and could slip
    // through range checks, so the prices are looked at directly.
    for (const auto &sale : engine.Receipt.Lines())
        EXPECT_FALSE(std::isnan(sale.rec.Price));
}

TEST_F(RetailDiscounts, DiscountOnTheSubtotalCanReturnToIt)
{
    engine.Lines.SetupLineSettings().BackToSubtotal = true;
    play(QStringLiteral("2002[ENTER]"));
    // The state is set directly, since it alone decides here that DISCOUNT means the total and
    // needs no item code after it.
    engine.SetState(S::Subtotal);
    play(QStringLiteral("2[DISCOUNT]"));
    ASSERT_EQ(committedLines(), 2);
    EXPECT_EQ(line(2).Kind, SaleLineKind::TotalDiscount) << "DISCOUNT in the subtotal acts on the total";
    EXPECT_DOUBLE_EQ(line(2).Value, -2.00);
    EXPECT_EQ(engine.State(), S::Subtotal);
    EXPECT_FALSE(engine.Lines.DiscountUnderWay());
}

TEST_F(RetailDiscounts, CouponOnTheTotalAsksForItsCode)
{
    // The second row is the one K1 must find: its 7 becomes CouponItemId, and its two texts become
    // the coupon code and the description of the discount line.
    engine.SetupSettings().PosTables = {{1, 0, 2, QString(), QString()}, {7, 1, 2, QStringLiteral("K1"), QStringLiteral("ΚΟΥΠΟΝΙ ΓΑΛΑΚΤΟΣ")}};
    play(QStringLiteral("2002[ENTER]"));
    QString answer;
    bool accept = false;
    // Captures by reference, so changing answer and accept below steers the next dialog without a
    // new hook. The till must be in the External state while the dialog is open.
    host.OnInputText = [&](const T_RMessage &message, QString &text, qint32 kind) {
        EXPECT_EQ(kind, 2);
        EXPECT_EQ(message.Text, QStringLiteral("Κωδικός εκπτωτικού κουπονιού"));
        EXPECT_EQ(engine.State(), S::External);
        text = answer;
        return accept;
    };
    play(QStringLiteral("1[TOTALCOUPON]"));
    EXPECT_EQ(committedLines(), 1) << "a cancelled dialog adds no line";

    accept = true;
    answer = QStringLiteral("K9");
    play(QStringLiteral("1[TOTALCOUPON]"));
    // Nothing was cleared since the cancelled dialog, so this single text also proves that
    // cancelling showed no box.
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Το είδος του κουπονιού δεν βρέθηκε")});
    EXPECT_EQ(committedLines(), 1);

    answer = QStringLiteral("K1");
    play(QStringLiteral("1,50[TOTALCOUPON]"));
    ASSERT_EQ(committedLines(), 2);
    EXPECT_EQ(line(2).Kind, SaleLineKind::TotalDiscount);
    EXPECT_EQ(line(2).CouponItemId, 7);
    EXPECT_EQ(line(2).CouponCode.text(), QStringLiteral("K1"));
    EXPECT_EQ(line(2).Description.text(), QStringLiteral("ΚΟΥΠΟΝΙ ΓΑΛΑΚΤΟΣ"));
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Total, 8.50);
}

TEST_F(RetailDiscounts, QueuedDiscountReplaysTheSteps)
{
    play(QStringLiteral("2002[ENTER]"));
    // One call stands for typing the amount, DISCOUNT, the code and ITEMCODE. The replay has to be
    // over when it returns, which the last check reads through the test access class.
    engine.Lines.QueueDiscount(QStringLiteral("2002"), 1.5);
    ASSERT_EQ(committedLines(), 2);
    EXPECT_EQ(line(2).Kind, SaleLineKind::Discount);
    EXPECT_DOUBLE_EQ(line(2).Value, -1.50);
    EXPECT_FALSE(TRetailTestAccess::ReplayingKeyCode(engine));
}

TEST_F(RetailDiscounts, SplitOfADiscountOnALineWithComponentsIsAsked)
{
    // Set before the sale is played, so that 2002 already has a component when its line is made;
    // the question is about spreading the discount over such components.
    items[QStringLiteral("2002")].Components = {{QStringLiteral("M1"), 1.0}};
    engine.Lines.SetupLineSettings().AskSplitDiscount = true;
    QStringList questions;
    host.OnAsk = [&questions](QString &text, qint32) {
        questions << text;
        return true;
    };
    play(QStringLiteral("2002[ENTER]10[DISCOUNT%]2002[ITEMCODE]"));
    ASSERT_EQ(committedLines(), 2);
    EXPECT_EQ(questions, QStringList{QStringLiteral("Να γίνει επιμερισμός της έκπτωσης στα υλικά; ")});
    EXPECT_EQ(splits, (QList<std::pair<qint32, double>>{{1, -10.0}}));
}

} // namespace
