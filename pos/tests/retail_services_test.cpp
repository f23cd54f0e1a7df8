/*
 * Runs the retail engine against a fake host and checks its session, seller, loyalty, scale, price
 * and recovery behaviour. A test sets the host's hooks or fixed answers, then calls a service
 * directly or plays a macro of typed text and bracketed commands. What comes back is read from the
 * recorded boxes and requests, the display lines and the sale lines of the receipt. The recovery
 * tests at the end build further engines with hosts of their own, and one of them reads the
 * journal that the fixture's engine wrote.
 */
#include "salesfixture.h"

namespace {

using R = RetailRequest;
using S = RetailState;

class RetailServices : public SalesFixture
{
};

TEST_F(RetailServices, SessionNeedsACashPayModeAndPrintsTheBanner)
{
    // The log-in record is a raw block of 135 bytes with the user id in its first four, so copying
    // 12 there is enough for the status record to give UserId 12 once the session begins.
    std::array<char, 135> record{};
    const qint32 user = 12;
    std::memcpy(record.data(), &user, sizeof user);
    QStringList printed;
    host.OnPrintLines = [&printed](const TStrList &lines) {
        for (qint32 i = 0; i < lines.Count(); ++i)
            printed << lines.Get(i);
        return true;
    };
    engine.SetState(S::Closed);
    // With no pay mode at all the session must be refused before anything changes: one box is
    // shown and the state stays Closed, which lets the same record be tried again below.
    engine.Payments.SetPayModes({});
    EXPECT_FALSE(engine.Session.BeginSession(record));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Δεν βρέθηκε προτεινόμενος κωδικός πληρωμής μετρητών")});
    EXPECT_EQ(engine.State(), S::Closed);

    engine.Payments.AddPayMode({1, 1, QStringLiteral("ΜΕΤΡΗΤΑ"), 1.0, 1, 0, 41});
    EXPECT_TRUE(engine.Session.BeginSession(record));
    EXPECT_EQ(engine.State(), S::Free);
    EXPECT_EQ(engine.Receipt.StatusRecord().UserId, 12);
    // The assertion stops the test here when nothing was printed, because printed[0] would then
    // read past the end of the list.
    ASSERT_FALSE(printed.isEmpty());
    EXPECT_TRUE(printed[0].contains(QStringLiteral("ΣΥΝΔΕΣΗ ONLINE")));
}

TEST_F(RetailServices, RecalledReceiptAnswers)
{
    // One row per answer of the barcode look-up: the box it must raise, empty for none, and
    // whether the recall request follows. Just 1 and 8 go on to the recall; 8 recalls the receipt
    // as a copy.
    const struct
    {
        qint32 answer;
        QString box;
        bool recalled;
    } cases[] = {
        {0, QStringLiteral("Σφάλμα κατά την ανάγνωση του barcode"), false},
        {1, QString(), true},
        {2, QStringLiteral("Άγνωστο παραστατικο"), false},
        {3, QStringLiteral("Υπάρχει ανοιχτη απόδειξη"), false},
        {4, QStringLiteral("Ο τύπος παραστατικου δεν συμφωνεί"), false},
        {7, QStringLiteral("Ο Client είναι αποσυνδεμένος"), false},
        {8, QString(), true},
    };
    QStringList asked;
    bool copyDuringRecall = false;
    for (const auto &c : cases) {
        // Boxes and requests of the previous row would otherwise count for this one.
        host.clear();
        host.OnFindReceiptByBarcode = [&](const QString &code) {
            asked << code;
            return c.answer;
        };
        // No fixed answer may stand in for the function below, which has to see the recall request
        // itself.
        host.answers.remove(R::RecallReceipt);
        // The copy flag has to be read while the recall request is being answered: for answer 8 it
        // is already lowered again when RecallByBarcode returns.
        host.answer = [&](RetailRequest code, const QString &) {
            if (code == R::RecallReceipt)
                copyDuringRecall = engine.Session.RecallingAsCopy();
            // 0 tells the engine that the device holds no open receipt; the other requests succeed
            // with 1.
            return code == R::DeviceReceiptOpen ? 0 : 1;
        };
        engine.Session.RecallByBarcode(QStringLiteral("r12ab"));
        EXPECT_EQ(boxTexts(), c.box.isEmpty() ? QStringList() : QStringList{c.box}) << c.answer;
        EXPECT_EQ(host.sent(R::RecallReceipt), c.recalled) << c.answer;
        if (c.answer == 8) {
            EXPECT_TRUE(copyDuringRecall);
            EXPECT_FALSE(engine.Session.RecallingAsCopy());
        }
    }
    // The code was given as r12ab and reaches the look-up in capitals. value(0) yields an empty
    // string instead of failing when no look-up took place.
    EXPECT_EQ(asked.value(0), QStringLiteral("R12AB"));
}

TEST_F(RetailServices, SellerCodeLosesItsLetter)
{
    for (const QString &text : {QStringLiteral("S17"), QStringLiteral("s17")}) {
        host.clear();
        engine.Session.ApplySeller(text);
        EXPECT_TRUE(host.requests.contains(std::pair{R::Seller, QStringLiteral("17")})) << text.toStdString();
    }
    // A negative answer to the seller request means the seller is refused, and the engine tells
    // the operator so.
    host.answers[R::Seller] = -1;
    engine.Session.ApplySeller(QStringLiteral("S99"));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Άγνωστος πωλητής")});
}

TEST_F(RetailServices, UnconfirmedCardCountsAsUnknown)
{
    // Answer 3 means the card could not be checked. The engine then asks the operator: a no turns
    // the result into 2, unknown, and a yes keeps it at 3.
    host.OnFindCard = [](QByteArray &) { return 3; };
    host.OnConfirm = [](const T_RMessage &message) {
        EXPECT_TRUE(message.Text.startsWith(QStringLiteral("Πρόβλημα στον έλεγχο της κάρτας(offline) 123456")));
        return false;
    };
    EXPECT_EQ(engine.Loyalty.FindLoyaltyCard(QStringLiteral("1234567890123456789")), 2);
    EXPECT_EQ(engine.Loyalty.LastCardResult(), 2);

    host.OnConfirm = [](const T_RMessage &) { return true; };
    EXPECT_EQ(engine.Loyalty.FindLoyaltyCard(QStringLiteral("1234567890123456789")), 3);
    TCardRec card;
    // The status record keeps the customer as raw bytes, so the card is copied out to be read. The
    // 19 digits given were cut to the first 15.
    std::memcpy(&card, engine.Receipt.StatusRecord().Customer, sizeof card);
    EXPECT_EQ(card.CardNo.text(), QStringLiteral("123456789012345")) << "the code cut to 15 characters is kept";

    // The hook receives the card record as bytes and hands its findings back in the same array,
    // here points, second points and visits, which the engine then puts on the two display lines.
    host.OnFindCard = [](QByteArray &bytes) {
        TCardRec found;
        std::memcpy(&found, bytes.constData(), sizeof found);
        found.Points = 120;
        found.Points2 = 15;
        found.Visits = 4;
        bytes = QByteArray(reinterpret_cast<const char *>(&found), sizeof found);
        return 1;
    };
    EXPECT_EQ(engine.Loyalty.LookupCardInfo(QStringLiteral("555")), 1);
    EXPECT_EQ(engine.DisplayMessage().Line1, QStringLiteral("Πόντοι : 120 (15) "));
    EXPECT_EQ(engine.DisplayMessage().Line2, QStringLiteral("Επισκέψεις : 4"));
}

TEST_F(RetailServices, GiftListOfItsHeadingsAloneIsNotPrinted)
{
    qint32 prints = 0;
    // The hook reports success, so the false from PrintGiftList cannot come from a failed
    // print-out; the counter proves that it was not called.
    host.OnPrintLines = [&prints](const TStrList &) {
        ++prints;
        return true;
    };
    EXPECT_FALSE(engine.PrintGiftList());
    EXPECT_EQ(prints, 0);
}

TEST_F(RetailServices, WeightFromTheScaleAndSecondQuantity)
{
    addItem(QStringLiteral("1001"), 4.00);
    // A 0 from the scale makes the engine fetch the device error, whose text goes on the second
    // line of the box.
    host.answers[R::ReadScale] = 0;
    host.OnGetDeviceError = [](qint32 &code, QString &text) {
        code = 5;
        text = QStringLiteral("ΑΣΤΑΘΕΣ");
        return true;
    };
    play(QStringLiteral("[WEIGHT]"));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Σφάλμα ζυγιστικής\r\nΑΣΤΑΘΕΣ")});

    host.answers.remove(R::ReadScale);
    host.answer = [this](RetailRequest code, const QString &) {
        // The scale's weight arrives as input text set during the request, with a decimal point;
        // the display shows it with a comma and three decimals.
        if (code == R::ReadScale)
            engine.SetInputText(TextToKeyCodes(QStringLiteral("1.250")));
        return code == R::DeviceReceiptOpen ? 0 : 1;
    };
    play(QStringLiteral("[WEIGHT]"));
    EXPECT_EQ(host.display1, QStringLiteral("ΒΑΡΟΣ   :      1,250"));
    // The weight read before stays as the quantity while 3,5 goes to the second quantity. The
    // value is 1.25 x 4.00 = 5.00, so the second quantity takes no part in it.
    play(QStringLiteral("3,5[QUANTITY2]1001[ENTER]"));
    ASSERT_EQ(committedLines(), 1);
    EXPECT_DOUBLE_EQ(line(1).Quantity, 1.25);
    EXPECT_DOUBLE_EQ(line(1).SecondQuantity, 3.5);
    EXPECT_DOUBLE_EQ(line(1).Value, 5.00);
}

TEST_F(RetailServices, BonusRulesGiveTheirDiscountOnlyWithACard)
{
    addItem(QStringLiteral("1001"), 4.00);
    TRetailBonusRule percent;
    percent.Weekdays = QStringLiteral("1234567");
    percent.Kind = BonusMode::ItemPoints;
    percent.RewardType = BonusReward::Percent;
    percent.Value = 10;
    // A copy of the first rule, narrowed to item 2002 and raised to 50%. It stands first in the
    // list, so applying it wrongly to item 1001 would give -2.00 instead of -0.40.
    TRetailBonusRule elsewhere = percent;
    elsewhere.Kind = BonusMode::ListedItems;
    elsewhere.Codes = {QStringLiteral("2002")};
    elsewhere.Value = 50;
    engine.Loyalty.SetupPromotions().BonusRules = {elsewhere, percent};
    play(QStringLiteral("1001[ENTER]"));
    EXPECT_EQ(committedLines(), 1) << "no card on the receipt";

    host.OnFindCard = [](QByteArray &) { return 1; };
    engine.Loyalty.FindLoyaltyCard(QStringLiteral("777"));
    play(QStringLiteral("1001[ENTER]"));
    ASSERT_EQ(committedLines(), 3);
    EXPECT_EQ(line(3).Kind, SaleLineKind::Discount);
    EXPECT_DOUBLE_EQ(line(3).Value, -0.40) << "10% of the line; the rule of another item is passed over";
    EXPECT_EQ(line(3).DiscountOf, 2);
}

TEST_F(RetailServices, PriceBeforeTheCodeStaysAndASentLineKeepsItsPrice)
{
    addItem(QStringLiteral("1001"), 4.00);
    // The command without a typed price is refused with a box, which is then cleared so that the
    // later check sees its own box alone.
    play(QStringLiteral("[PRICE]"));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("H εντολή δεν μπορεί να εκτελεστεί (102)")});
    host.clear();
    play(QStringLiteral("3,20[PRICE]"));
    EXPECT_EQ(host.display1, QStringLiteral("ΤΙΜΗ:           3,20"));
    play(QStringLiteral("1001[ENTER]"));
    ASSERT_EQ(committedLines(), 1);
    EXPECT_DOUBLE_EQ(line(1).Price, 3.20);
    engine.Lines.SetCurrentSaleLine(1);
    play(QStringLiteral("5[PRICE]"));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Σφάλμα στην ανάγνωση τιμής")});
    EXPECT_DOUBLE_EQ(line(1).Price, 3.20);

    engine.Lines.SetCurrentSaleLine(0);
    play(QStringLiteral("1[DISCOUNT]1001[ITEMCODE][QUANTITY]"));
    EXPECT_EQ(committedLines(), 2) << "no input after a discount line repeats nothing";
}

TEST_F(RetailServices, RecoveredLinesAreShownAgainAndTheSaleGoesOn)
{
    addItem(QStringLiteral("1001"), 4.00);
    addItem(QStringLiteral("2002"), 1.50);
    play(QStringLiteral("1001[ENTER]2[QUANTITY]2002[ENTER]"));
    ASSERT_EQ(committedLines(), 2);

    // A second engine plays the till after a restart. It gets the VAT table, the item look-up and
    // the journal path of the first one, and rebuilds the two lines from that journal.
    T_Retail restarted;
    FakeRetailHost window(restarted);
    window.answer = [](RetailRequest code, const QString &) {
        return code == R::RecoveredReceiptStored ? 0 : 1; // the device still holds the receipt
    };
    restarted.SetupSettings().VatTable = engine.Settings().VatTable;
    restarted.Journal.SetPath(engine.Journal.Path());
    window.OnFindItem = host.OnFindItem;
    QList<qint32> shown;
    window.OnSaleLineChanged = [&shown](qint32 &n) {
        shown << n;
        return true;
    };
    ASSERT_TRUE(restarted.Start());
    EXPECT_EQ(restarted.State(), S::Sales);
    EXPECT_EQ(shown, (QList<qint32>{1, 2}));
    ASSERT_EQ(restarted.Receipt.Lines().size(), 3u) << "a new line waits for the next item";
    EXPECT_FALSE(restarted.Receipt.Lines().back().rec.Committed);

    shown.clear();
    restarted.PlayMacro(QStringLiteral("1001[ENTER]"));
    ASSERT_TRUE(restarted.Receipt.Lines()[2].rec.Committed);
    // 4.00 and 2 x 1.50 from the recovered lines, plus 4.00 for the new one, make 11.00.
    EXPECT_DOUBLE_EQ(restarted.Receipt.Header().Total, 11.00);
}

TEST_F(RetailServices, AReceiptOpenOnTheDeviceWithoutJournalIsVoidedOrClosedInCash)
{
    for (const bool voidWorks : {true, false}) {
        T_Retail starting;
        FakeRetailHost window(starting);
        // Answering 1 to the other requests also says that the device has a receipt open. With no
        // journal to rebuild it from, the engine voids it, and when the void fails with -1 closes
        // it in cash; both ways the start succeeds and ends Closed.
        window.answer = [voidWorks](RetailRequest code, const QString &) {
            if (code == R::VoidDeviceReceipt)
                return voidWorks ? 1 : -1;
            return 1;
        };
        starting.Journal.SetPath(dir.filePath(QStringLiteral("none.dat")));
        ASSERT_TRUE(starting.Start());
        EXPECT_TRUE(window.sent(R::VoidDeviceReceipt));
        EXPECT_EQ(window.sent(R::CloseReceiptInCash), !voidWorks);
        EXPECT_EQ(starting.State(), S::Closed);
    }
}

} // namespace
