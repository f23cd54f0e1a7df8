/*
 * Plays cashier key sequences against a retail engine with a fake host and checks what loyalty
 * cards, bonus rules, presents, coupons, customer discounts and gift rules do to the receipt. A
 * test first puts its rules into the engine's promotions and, where needed, a card on the receipt,
 * then types items. Bonus rules and customer discounts are weighed at SUBTOTAL, gift rules already
 * when an item is entered, so the setup has to come before those keys. The engine's questions go
 * through the host's confirm handler, which records them and answers with one shared flag. Results
 * are read back from the receipt header, its lines, the card record and the host's requests.
 */
#include "salesfixture.h"
#include <testsupport/retailaccess.h>

#include <utility>

namespace {

using R = RetailRequest;
using S = RetailState;

// The id is built from mode and type alone, so two rules of the same mode and type get the same id
// even when their value and data differ. In the tests, value is the threshold or step and data is
// what is granted: with 50.0 and 5.0, a total of 50.00 earns 5.00 off.
TBonusRec Bonus(BonusMode mode, BonusReward type, double value, double data)
{
    TBonusRec rule;
    rule.Id = 100 + qint32(mode) * 10 + qint32(type);
    rule.Mode = mode;
    rule.Type = type;
    rule.Value = value;
    rule.Data = data;
    return rule;
}

// A receipt whose loyalty card has been read; the cashier answers every
// question with `yes` and the questions are kept.
class RetailLoyalty : public SalesFixture
{
protected:
    // The handler reads the flag at the moment of each question, so a test can turn a No into a
    // Yes between two subtotals.
    RetailLoyalty()
    {
        host.OnConfirm = [this](const T_RMessage &message) {
            questions << message.Text;
            return yes;
        };
        engine.Payments.AddPayMode({11, 1, QStringLiteral("ΜΕΤΡΗΤΑ"), 1.0, 0, 0, 41, 0, 0, 1});
    }

    // Puts a card on the receipt through the engine's own look-up, with a host that finds it at
    // once. Points is the balance before this receipt.
    void readCard(double points = 0.0, qint32 cardMode = 0)
    {
        TCardRec card;
        ClearRecord(card);
        card.CardNo.setText(QStringLiteral("C100"));
        card.Points = points;
        card.CardMode = cardMode;
        // The temporary handler holds a reference to the local card, so the previous handler must
        // be back in place before this method returns. It answers with the raw bytes of the whole
        // record, which is why the record is cleared before its fields are set.
        auto lookUp = std::exchange(host.OnFindCard, [&card](QByteArray &bytes) {
            bytes = QByteArray(reinterpret_cast<const char *>(&card), sizeof card);
            return 1;
        });
        engine.Loyalty.FindLoyaltyCard(card.CardNo.text());
        host.OnFindCard = std::move(lookUp);
    }

    // Returns a copy taken from the bytes of the receipt's status record. Changing it leaves the
    // receipt as it was until the copy is handed back with SetCardCustomer.
    TCardRec card() const
    {
        TCardRec c;
        std::memcpy(&c, engine.Receipt.StatusRecord().Customer, sizeof c);
        return c;
    }

    // One item of that price sold, then SUBTOTAL.
    void sellAndSubtotal(double price)
    {
        addItem(QStringLiteral("1001"), price);
        play(QStringLiteral("1001[ENTER][SUBTOTAL]"));
    }

    QStringList questions;
    bool yes = true;
};

struct ThresholdCase
{
    double total;
    bool asked;
};

// Runs the same sale just below, exactly at and well above a threshold of 50.00, which shows that
// the threshold itself counts: 49.99 is not asked, 50.00 is.
class RetailBonusThreshold : public RetailLoyalty, public ::testing::WithParamInterface<ThresholdCase>
{
};

TEST_P(RetailBonusThreshold, ReceiptBonusAsksFromItsThresholdOn)
{
    const ThresholdCase c = GetParam();
    readCard();
    engine.Loyalty.SetupPromotions().Bonuses = {Bonus(BonusMode::ReceiptTotal, BonusReward::Amount, 50.0, 5.0)};
    sellAndSubtotal(c.total);
    if (!c.asked) {
        EXPECT_TRUE(questions.isEmpty()) << questions.join(u'|').toStdString();
        return;
    }
    // The whole text is compared, so spacing and the decimal comma count too.
    EXPECT_EQ(questions, QStringList{QStringLiteral("Να γίνει η έκπτωση 5,00στον πελάτη;")});
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Total, c.total - 5.0) << "the accepted discount is on the total";
    EXPECT_TRUE(engine.Loyalty.Promotions().Bonuses[0].Used);
    play(QStringLiteral("1001[ENTER][SUBTOTAL]"));
    // Two sales and the discount line between them. The second sale lifts the total over 50.00
    // again, for example 50.00 - 5.00 + 50.00 = 95.00, so only the used mark keeps the question
    // from coming back.
    EXPECT_EQ(committedLines(), 3) << "items are sold on after the discount";
    EXPECT_EQ(questions.size(), 1) << "a used rule is not offered again";
    EXPECT_EQ(engine.State(), S::Subtotal);
}

INSTANTIATE_TEST_SUITE_P(Totals, RetailBonusThreshold,
    ::testing::Values(ThresholdCase{49.99, false}, ThresholdCase{50.00, true}, ThresholdCase{80.00, true}));

// Only full steps count: 35.00 holds three steps of 10.00, and 3 x 2 points = 6. The remaining
// 5.00 earns nothing.
TEST_F(RetailLoyalty, PointsPerAmountStepAreEarnedAndPrinted)
{
    readCard();
    engine.Loyalty.SetupPromotions().Bonuses = {Bonus(BonusMode::EveryAmount, BonusReward::Points1, 10.0, 2.0)};
    sellAndSubtotal(35.0);
    EXPECT_DOUBLE_EQ(card().Earned[0], 6.0);
    EXPECT_EQ(engine.ReceiptComment(), QStringLiteral("ΚΑΡΤΑ: C100\r\nΠΟΝΤΟΙ ΑΠΟΔ:    6\r\n"));
    EXPECT_TRUE(host.sent(R::CommentLines));
}

TEST_F(RetailLoyalty, PresentTakenShowsThePointsBeforeAndAfter)
{
    readCard(90.0, 1);
    engine.Loyalty.SetupPromotions().Bonuses = {Bonus(BonusMode::ReceiptTotal, BonusReward::Points1, 0.0, 15.0)};
    TPresentRec present;
    present.Id = 1;
    present.Collection = 1;
    present.Mode = 1;
    present.Threshold = 100.0;
    present.Description = QStringLiteral("ΟΜΠΡΕΛΑ");
    present.Coupon = QStringLiteral("ΔΩΡΟ ΟΜΠΡΕΛΑ");
    engine.Loyalty.SetupPromotions().Presents = {present};
    sellAndSubtotal(20.0);
    EXPECT_EQ(questions, QStringList{QStringLiteral("Συμπληρώθηκαν οι πόντοι για δώρο: 100,00ΟΜΠΡΕΛΑ Να αποδοθεί;")});
    EXPECT_DOUBLE_EQ(card().Spent[0], 100.0);
    EXPECT_TRUE(engine.ReceiptComment().contains(QStringLiteral("ΠΟΝΤΟΙ ΠΡΙΝ:   90 META:    5")))
        << engine.ReceiptComment().toStdString();

    // The present's coupon comes out at the end of the receipt, and the paper is cut.
    QStringList printed;
    // Collects the lines by value of the text, because the check comes after the payment keys have
    // run.
    host.OnPrintLines = [&printed](const TStrList &lines) {
        for (qint32 i = 0; i < lines.Count(); ++i)
            printed << lines.Get(i);
        return true;
    };
    play(QStringLiteral("[CASH][CASH]"));
    EXPECT_EQ(engine.State(), S::Change);
    EXPECT_TRUE(printed.contains(QStringLiteral("ΔΩΡΟ ΟΜΠΡΕΛΑ")));
    EXPECT_TRUE(host.sent(R::CutPaper));
}

TEST_F(RetailLoyalty, OneDiscountPerTypeAndModeAndADeclinedOneIsAskedAgain)
{
    readCard();
    engine.Loyalty.SetupPromotions().Bonuses = {Bonus(BonusMode::ReceiptTotal, BonusReward::Amount, 10.0, 2.0), Bonus(BonusMode::ReceiptTotal, BonusReward::Amount, 20.0, 3.0)};
    yes = false;
    sellAndSubtotal(50.0);
    EXPECT_EQ(questions.size(), 2);
    questions.clear();
    yes = true;
    play(QStringLiteral("[CANCEL][SUBTOTAL]"));
    ASSERT_EQ(questions.size(), 1) << "the first accepted marks its twin used";
    EXPECT_TRUE(questions[0].contains(QStringLiteral("3,00")));
    EXPECT_TRUE(engine.Loyalty.Promotions().Bonuses[0].Used && engine.Loyalty.Promotions().Bonuses[1].Used);
}

// Without the setting the 10% is taken silently, 20.00 becoming 18.00. With it the cashier
// decides, and a No leaves the total at 20.00.
TEST_F(RetailLoyalty, CustomerDiscountIsAskedOnlyWithTheStationSetting)
{
    engine.Receipt.SetCustomerDiscount(10.0, TestReceiptKey());
    sellAndSubtotal(20.0);
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Total, 18.0);

    // Closing and logging in again gives the second half an empty receipt, so the discount has to
    // be set anew. Item 1001 is still known from the first sale.
    engine.SetState(S::Closed);
    host.logIn(1);
    engine.Loyalty.SetupPromotions().AskCustomerDiscount = true;
    engine.Receipt.SetCustomerDiscount(10.0, TestReceiptKey());
    yes = false;
    play(QStringLiteral("1001[ENTER][SUBTOTAL]"));
    EXPECT_EQ(questions, QStringList{QStringLiteral("Να γίνει έκπτωση στον πελάτη 10,00%;")});
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Total, 20.0);
    play(QStringLiteral("[CANCEL][SUBTOTAL]"));
    EXPECT_EQ(questions.size(), 2) << "a No asks again at the next subtotal";
}

// The discount is given per member: two birthdays x 3.00 = 6.00, and 20.00 - 6.00 = 14.00.
TEST_F(RetailLoyalty, BirthdaysOfTheFamilyGiveTheirDiscount)
{
    readCard();
    TCardRec c = card();
    // Birthdays are day numbers counted from 30 December 1899. The date lies thirty years back, so
    // only day and month can match today.
    const double today = double(QDate(1899, 12, 30).daysTo(QDate::currentDate().addYears(-30)));
    c.Birthdays[0] = today;
    // A slot is left empty between the two, and the half adds a time of day, noon, which must not
    // stop the date from matching.
    c.Birthdays[2] = today + 0.5;
    engine.Receipt.SetCardCustomer(c, TestReceiptKey());
    engine.Loyalty.SetupPromotions().Bonuses = {Bonus(BonusMode::Birthday, BonusReward::Amount, 0.0, 3.0)};
    sellAndSubtotal(20.0);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith(QStringLiteral("Υπάρχουν 2 μέλη"))) << questions[0].toStdString();
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Total, 14.0);
}

// 35.00 holds three full steps of 10.00, one coupon each. The line break in the comment makes two
// lines of a coupon, and the six lines arrive in a single print call, hence one entry in sizes.
TEST_F(RetailLoyalty, CouponsOfTheReceiptArePrintedPerAmountStep)
{
    readCard();
    TBonusRec rule = Bonus(BonusMode::EveryAmount, BonusReward::Coupon, 10.0, 1.0);
    rule.Comment = QStringLiteral("ΚΟΥΠΟΝΙ\r\n-10% ΣΤΗΝ ΕΠΟΜΕΝΗ ΑΓΟΡΑ");
    engine.Loyalty.SetupPromotions().Bonuses = {rule};
    QList<qint32> sizes;
    host.OnPrintLines = [&sizes](const TStrList &lines) {
        sizes << lines.Count();
        return true;
    };
    sellAndSubtotal(35.0);
    play(QStringLiteral("[CASH][CASH]"));
    EXPECT_EQ(sizes, QList<qint32>{6}) << "three coupons of two lines";
    EXPECT_TRUE(host.sent(R::CutPaper));
}

TEST_F(RetailLoyalty, VisitBonusWaitsForTheIntervalSinceTheLastUse)
{
    // The interval is the difference of the two times of day in hours x 100 x 0.6:
    // "10 λεπτά" is stored as 16.66 and passes from 16.66 minutes on.
    const QDateTime now = QDateTime::currentDateTime();
    // The longest wait tried is 17 minutes, so from 0:20 on both times fall on the same day.
    if (now.time() < QTime(0, 20))
        GTEST_SKIP() << "the times of day of the last use and of now lie on two days";
    engine.Loyalty.SetupPromotions().MinVisitInterval = 16.66;
    TBonusRec rule = Bonus(BonusMode::Visits, BonusReward::Amount, 5.0, 2.0);
    rule.Operator = 1;
    // Each run starts a fresh receipt and assigns the rule again, so a used mark from an earlier
    // run cannot hide the question.
    const auto run = [&](qint32 minutesAgo) {
        engine.SetState(S::Closed);
        host.logIn(1);
        questions.clear();
        readCard();
        TCardRec c = card();
        c.Visits = 4;
        const QDateTime last = now.addSecs(-60 * minutesAgo);
        // Day number plus the fraction of the day gone by: noon is 43200000 / 86400000 = 0.5.
        c.LastUse = double(QDate(1899, 12, 30).daysTo(last.date())) + last.time().msecsSinceStartOfDay() / 86400000.0;
        engine.Receipt.SetCardCustomer(c, TestReceiptKey());
        engine.Loyalty.SetupPromotions().Bonuses = {rule};
        play(QStringLiteral("1001[ENTER][SUBTOTAL]"));
        return questions.size();
    };
    addItem(QStringLiteral("1001"), 20.0);
    // 16 minutes come to 16 / 60 x 100 x 0.6 = 16.0, under 16.66, and 17 come to 17.0. The gap of
    // 0.66 minutes leaves about 40 seconds for the test itself to run.
    EXPECT_EQ(run(16), 0);
    EXPECT_EQ(run(17), 1);
}

// The last digit checks the first eight, weighted 256 down to 2: for 09401420 the sum is 1464,
// which leaves 1 when divided by 11, so 1 is accepted and 2 refused. Blanks around the number are
// ignored, while a wrong length, a letter or an empty text fails.
TEST(RetailTaxNumber, CheckDigitOfNineDigits)
{
    EXPECT_TRUE(IsValidTaxNumber(QStringLiteral("094014201")));
    EXPECT_TRUE(IsValidTaxNumber(QStringLiteral(" 094014201 ")));
    EXPECT_FALSE(IsValidTaxNumber(QStringLiteral("094014202")));
    EXPECT_FALSE(IsValidTaxNumber(QStringLiteral("09401420")));
    EXPECT_FALSE(IsValidTaxNumber(QStringLiteral("0940142011")));
    EXPECT_FALSE(IsValidTaxNumber(QStringLiteral("09401420A")));
    EXPECT_FALSE(IsValidTaxNumber(QString()));
}

// The check applies with CheckAfm set. A refusal shows a box and keeps the receipt in Sales, so
// the cashier can correct the number and press SUBTOTAL again.
TEST_F(RetailLoyalty, SubtotalRefusesAnInvalidTaxNumber)
{
    addItem(QStringLiteral("1001"), 5.0);
    play(QStringLiteral("1001[ENTER]"));
    ArrangeStatus(engine.Receipt, [&](TStatusRec &s) { s.Receipt.CheckAfm = 1; });
    engine.Receipt.SetCustomerTaxId(QStringLiteral("094014202"), TestReceiptKey());
    play(QStringLiteral("[SUBTOTAL]"));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Το ΑΦΜ δεν είναι έγκυρο")});
    EXPECT_EQ(engine.State(), S::Sales);
    engine.Receipt.SetCustomerTaxId(QStringLiteral("094014201"), TestReceiptKey());
    play(QStringLiteral("[SUBTOTAL]"));
    EXPECT_EQ(engine.State(), S::Subtotal);
}

TEST_F(RetailLoyalty, CardTextsAreClassifiedBeforeTheLookUp)
{
    EXPECT_EQ(ClassifyCardText(QStringLiteral(";12345=678")), 3);
    EXPECT_EQ(ClassifyCardText(QStringLiteral(";12345=6789")), 1);
    EXPECT_EQ(ClassifyCardText(QStringLiteral("1234567890")), 0);
    QStringList looked;
    // The buffer carries the wanted card number in as well as the found card out, so the handler
    // can note what was asked for.
    host.OnFindCard = [&looked](QByteArray &bytes) {
        TCardRec c;
        std::memcpy(&c, bytes.constData(), sizeof c);
        looked << c.CardNo.text();
        return 1;
    };
    QString typed;
    host.OnInputText = [&typed](const T_RMessage &, QString &text, qint32 kind) {
        text = typed;
        return kind == 5;
    };
    typed = QStringLiteral(";12345=678");
    EXPECT_EQ(engine.Loyalty.LoyaltyCardCommand(false), 1);
    typed = QStringLiteral(";12345=67890");
    EXPECT_EQ(engine.Loyalty.LoyaltyCardCommand(false), 0);
    // Only one of the two typed texts gets as far as the look-up, and its number is rearranged:
    // the three digits 678 from behind the equals sign, then 12345 from before it.
    EXPECT_EQ(looked, QStringList{QStringLiteral("67812345")});
}

// Mix-and-match: two items of group 1 earn the gift of rule 9.
class RetailGifts : public RetailLoyalty
{
protected:
    // Group 1 holds what must be bought and group 2 what may be given. The detail ties rule 9 to
    // group 1 with a quantity of 2, and item 2002 is in neither group, so it can serve as a wrong
    // choice.
    RetailGifts()
    {
        addItem(QStringLiteral("1001"), 4.0);
        addItem(QStringLiteral("2002"), 3.0);
        addItem(QStringLiteral("3003"), 2.0);
        engine.Loyalty.SetupPromotions().GiftItems.AddItem(giftItem(1, QStringLiteral("1001")));
        engine.Loyalty.SetupPromotions().GiftItems.AddItem(giftItem(2, QStringLiteral("3003")));
        const TGiftDetailRec detail{9, 1, 2.0};
        engine.Loyalty.SetupPromotions().GiftDetails.Add(&detail);
    }

    static TGiftItemRec giftItem(qint32 group, const QString &code)
    {
        TGiftItemRec item;
        ClearRecord(item);
        item.GroupId = group;
        item.Code.setText(code);
        item.Price = 1.5;
        item.FeatureId = -1;
        return item;
    }

    // Replaces the gift rules with a single one. Its id must stay 9 to match the detail added in
    // the constructor, or no purchase would lead to it.
    void rule(qint32 type, double value)
    {
        TGiftRuleRec gift;
        gift.Id = 9;
        gift.Type = type;
        gift.GroupId = 2;
        gift.Value1 = value;
        engine.Loyalty.SetupPromotions().GiftRules = {gift};
    }

    // Counts committed lines only, since the receipt's list can also hold the line still being
    // typed.
    qint32 linesOfKind(SaleLineKind kind) const
    {
        qint32 n = 0;
        for (const auto &sale : engine.Receipt.Lines())
            n += sale.rec.Committed && sale.rec.Kind == kind ? 1 : 0;
        return n;
    }
};

// The second 1001 completes the pair and the engine asks for the gift's code. 2002 is a known item
// but no gift, so the question stays open until 3003 is typed. The gift's sale of 2.00 is offset
// by its present line, leaving 2 x 4.00 = 8.00.
TEST_F(RetailGifts, FreeItemIsChosenFromTheGiftGroup)
{
    rule(3, 1.0);
    play(QStringLiteral("1001[ENTER]"));
    EXPECT_EQ(engine.State(), S::Sales);
    play(QStringLiteral("1001[ENTER]"));
    ASSERT_EQ(engine.State(), S::GiftCode);
    play(QStringLiteral("2002[ENTER]"));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Το είδος δεν βρέθηκε στα δώρα.")});
    EXPECT_EQ(engine.State(), S::GiftCode);
    play(QStringLiteral("3003[ENTER]"));
    EXPECT_EQ(engine.State(), S::Sales);
    qint32 gifts = 0;
    for (const auto &sale : engine.Receipt.Lines())
        gifts += sale.rec.Committed && sale.rec.IsGiftLine && sale.rec.Kind == SaleLineKind::Sale ? 1 : 0;
    EXPECT_EQ(gifts, 1);
    EXPECT_EQ(linesOfKind(SaleLineKind::Present), 1) << "the free item is given as a present";
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Total, 8.0);

    play(QStringLiteral("1001[ENTER]"));
    EXPECT_EQ(engine.State(), S::Sales) << "the third item alone earns nothing yet";
}

// A pair is used up once it has earned its discount: three items give one, the fourth gives the
// second, and 4 x 4.00 - 2 x 1.00 = 14.00. No gift code is asked for.
TEST_F(RetailGifts, AmountGiftIsADiscountOnEveryPair)
{
    rule(1, 1.0);
    play(QStringLiteral("1001[ENTER]1001[ENTER]1001[ENTER]"));
    EXPECT_EQ(linesOfKind(SaleLineKind::GiftDiscount), 1);
    play(QStringLiteral("1001[ENTER]"));
    EXPECT_EQ(linesOfKind(SaleLineKind::GiftDiscount), 2);
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Total, 14.0);
    EXPECT_TRUE(host.boxes.isEmpty()) << boxTexts().join(u'|').toStdString();
}

TEST_F(RetailGifts, GiftPriceReplacesThePriceOfTheLine)
{
    rule(8, 0.0);
    play(QStringLiteral("1001[ENTER]1001[ENTER]"));
    // The line that completes the pair, index 1, takes the gift item's price of 1.50 in place of
    // 4.00.
    EXPECT_DOUBLE_EQ(engine.Receipt.Lines()[1].rec.Price, 1.5);
    EXPECT_EQ(engine.State(), S::Sales);
}

} // namespace
