/*
 * Follows a request from T_Retail through the fake host into a chain of request layers, down to a
 * scripted device driver and a recording window. Request returns a positive number for done, -1
 * for failed and 0 when no layer handled it. TRetailBaseRequests is the layer under test; the
 * tests set the engine's receipt, send a request, and read the answer together with what the
 * driver or window logged. Further tests check the help tables and the display messages for gifts
 * and payment lines, using the fake host without that layer.
 */
#include "fakeretailhost.h"
#include <testsupport/retailaccess.h>

#include "pos/engine/RetailConvert.h"
#include "pos/engine/RetailHelpTables.h"
#include "pos/engine/TRetailBaseRequests.h"
#include "pos/engine/TRetailWindow.h"

#include "devices/fiscal/T_PointOfSalesDM.h"

#include <gtest/gtest.h>

namespace {

// A layer that logs its turn and answers a fixed value for one code.
class LoggingLayer final : public TRetailRequestLayer
{
public:
    LoggingLayer(QString name, QStringList &log, RetailRequest code, qint32 answer)
        : m_name(std::move(name))
        , m_log(log)
        , m_code(code)
        , m_answer(answer)
    {
    }

protected:
    // Logs the call even when the code is not its own, so the log shows the layers that were
    // reached and not just those that answered. The 0 leaves the decision to the other layers.
    qint32 HandleRequest(const QString &, RetailRequest code, const TRetailRequestLine *) override
    {
        m_log.append(m_name);
        return code == m_code ? m_answer : 0;
    }

private:
    QString m_name;
    // A reference, so that several layers write into one list and their order can be read from it.
    // The list must outlive them.
    QStringList &m_log;
    RetailRequest m_code;
    qint32 m_answer;
};

// Builds the chain touch, db, base. The last two answer the same code differently, which shows
// whose answer counts.
TEST(RetailRequestChain, EachLayerRunsAndTheLowerNonZeroAnswerWins)
{
    QStringList log;
    LoggingLayer top(QStringLiteral("touch"), log, RetailRequest::DeleteOrder, 1);
    LoggingLayer middle(QStringLiteral("db"), log, RetailRequest::SaveReceipt, -1);
    LoggingLayer base(QStringLiteral("base"), log, RetailRequest::SaveReceipt, 1);
    top.SetLowerLayer(&middle);
    middle.SetLowerLayer(&base);
    T_Retail engine;
    FakeRetailHost host{engine};
    host.layer = &top;

    // The layers answer 0, -1 and 1 from top to bottom, and the 1 from the base replaces the -1
    // above it.
    EXPECT_EQ(engine.Request(RetailRequest::SaveReceipt), 1) << "the lowest non-zero answer wins";
    EXPECT_EQ(log, (QStringList{QStringLiteral("touch"), QStringLiteral("db"), QStringLiteral("base")}));
    EXPECT_EQ(engine.Request(RetailRequest::DeleteOrder), 1) << "lower layers answer 0: the layer's own answer";
    EXPECT_EQ(engine.Request(RetailRequest::UnlockPassword), 0) << "no layer handles it";
    base.SetLowerLayer(nullptr);
    // With the base cut off, db is the lowest layer, and its -1, overruled before, now comes
    // through.
    middle.SetLowerLayer(nullptr);
    EXPECT_EQ(engine.Request(RetailRequest::SaveReceipt), -1);
}

// A driver whose device answers are scripted; it logs what reached the device.
class ScriptedDriver final : public T_PointOfSalesDM
{
public:
    // Fills in the number even when ok is false, so the layer has to go by the result and not by
    // the field.
    bool ReadReceiptNumbers() override
    {
        calls << QStringLiteral("numbers");
        NextReceiptNo = nextNo;
        return ok;
    }
    // Gives a fixed moment, so the receipt date can be compared exactly. This call is not logged
    // and does not appear in the lists of calls the tests compare.
    bool ReadDateTime() override
    {
        DeviceDateTime = QDateTime(QDate(2026, 3, 14), QTime(9, 30));
        return ok;
    }
    // Copies the scripted flag into the inherited ReceiptOpen, from which DeviceReceiptOpen is
    // answered in the tests below.
    bool ReadDateAndNumbers() override
    {
        calls << QStringLiteral("state");
        ReceiptOpen = receiptOpen;
        return ok;
    }
    bool SetClerk(qint32 clerk) override
    {
        calls << QStringLiteral("clerk %1").arg(clerk);
        return ok;
    }
    bool SendClerkName(const QString &name) override
    {
        calls << name;
        return ok;
    }
    bool EndReceipt() override
    {
        calls << QStringLiteral("end");
        return ok;
    }
    bool CancelReceipt() override
    {
        calls << QStringLiteral("cancel");
        return ok;
    }
    bool OpenReceipt(const QString &taxNumber, const QString &, const QString &) override
    {
        calls << QStringLiteral("open ") + taxNumber;
        return ok;
    }
    // Logs the three values a test needs to tell which payment was printed. The amount takes the
    // shortest form, so 5.0 appears as 5 and 12.5 as 12.5.
    bool Payment(const QString &name, qint32 kind, qint32, const QString &, const QString &, bool,
                 double amount) override
    {
        calls << QStringLiteral("pay %1 %2 %3").arg(name).arg(kind).arg(amount);
        return ok;
    }

    QStringList calls;
    QString nextNo;
    // One switch for the result of the overridden calls: a test sets it to false to make the
    // device fail.
    bool ok = true;
    quint8 receiptOpen = 0;
};

// A sales window that records what the base layer asks of it.
class RecordingWindow final : public TRetailWindow
{
public:
    void TypeKey(int key) override { keys.append(key); }
    void ShowDisplay(const QString &line1, const QString &) override { displayLine1 = line1; }
    void Beep(qint32 frequency, qint32 milliseconds) override { beeps.append({frequency, milliseconds}); }
    void CloseWindow() override { ++closed; }
    void ClearInputQueue() override { ++cleared; }
    // Counted apart from the action itself, so requests that do nothing to the window still show
    // up.
    void RequestSeen() override { ++seen; }

    QList<int> keys;
    QList<std::pair<int, int>> beeps;
    QString displayLine1;
    int closed = 0;
    int cleared = 0;
    int seen = 0;
};

// Wires the whole path: the engine asks the host, the host passes the request to the layer, and
// the layer uses the driver and the window.
class RetailBaseRequests : public ::testing::Test
{
protected:
    RetailBaseRequests() { host.layer = &layer; }

    T_Retail engine;
    FakeRetailHost host{engine};
    ScriptedDriver driver;
    RecordingWindow window;
    // Declared last because it takes the engine, the driver and the window, which must exist
    // before it.
    TRetailBaseRequests layer{engine, &driver, window};
};

// Short numbers are padded with zeros and a plain 0 becomes empty. The ten-digit number loses its
// three leading zeros and its last digit, giving 123456 and not its last six digits, while eight
// digits without leading zeros stay as they are.
TEST_F(RetailBaseRequests, ReceiptNumbersAreKeptInSixDigits)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("000123"), QStringLiteral("000123")}, {QStringLiteral("123"), QStringLiteral("000123")},
        {QStringLiteral("0"), QString()},                      {QStringLiteral("0001234567"), QStringLiteral("123456")},
        {QStringLiteral("12345678"), QStringLiteral("12345678")},
    };
    for (const auto &[device, kept] : cases)
        EXPECT_EQ(TRetailBaseRequests::NormaliseReceiptNo(device), kept) << device.toStdString();

    driver.nextNo = QStringLiteral("000123");
    EXPECT_EQ(engine.Request(RetailRequest::NextReceiptNo), 1);
    EXPECT_EQ(engine.Receipt.Header().ReceiptNo.text(), QStringLiteral("000123"));
    // The header keeps the date as a day number. Converting it back must give 09:30 again, so the
    // time of day is kept as well as the date.
    EXPECT_EQ(TRetailBaseRequests::FromDayNumber(engine.Receipt.Header().ReceiptDate),
              QDateTime(QDate(2026, 3, 14), QTime(9, 30)));
    driver.ok = false;
    EXPECT_EQ(engine.Request(RetailRequest::NextReceiptNo), -1);
}

// Without a device the closing requests count as done, so a receipt can still be finished, but the
// question about an open receipt must get -1, or recovery would try to deal with one that does not
// exist.
TEST_F(RetailBaseRequests, NoDeviceModeNeverTouchesTheDriver)
{
    engine.Receipt.SetFiscalMode(ReceiptFiscalMode::NoDevice, TestReceiptKey());
    for (const RetailRequest code : {RetailRequest::FinishDeviceReceipt, RetailRequest::CutPaper,
                                     RetailRequest::VoidDeviceReceipt, RetailRequest::CloseReceiptInCash})
        EXPECT_EQ(engine.Request(code), 1) << int(code);
    EXPECT_EQ(engine.Request(RetailRequest::DeviceReceiptOpen), -1) << "no open receipt without a device";
    EXPECT_EQ(engine.Request(RetailRequest::NextReceiptNo), 1);
    EXPECT_TRUE(driver.calls.isEmpty()) << driver.calls.join(u',').toStdString();

    engine.Receipt.SetFiscalMode(ReceiptFiscalMode::Immediate, TestReceiptKey());
    driver.receiptOpen = 1;
    EXPECT_EQ(engine.Request(RetailRequest::DeviceReceiptOpen), 1);
    driver.receiptOpen = 0;
    // A closed receipt gives -1 and not 0, since 0 would mean that no layer had answered.
    EXPECT_EQ(engine.Request(RetailRequest::DeviceReceiptOpen), -1);
}

// Follows the count of cleared queues: a failed finish makes it 1, a failed void leaves it there,
// and a failed sale line makes it 2.
TEST_F(RetailBaseRequests, FailedReceiptRequestsDropTheQueuedKeys)
{
    driver.ok = false;
    EXPECT_EQ(engine.Request(RetailRequest::FinishDeviceReceipt), -1);
    EXPECT_EQ(window.cleared, 1);
    EXPECT_EQ(engine.Request(RetailRequest::VoidDeviceReceipt), -1);
    EXPECT_EQ(window.cleared, 1) << "a failed void keeps the queue";

    // The driver works again, so the failures from here on come from the request and not from the
    // scripted device.
    driver.ok = true;
    // Value-initialised, so the VAT code is zero, and that is what gets the line refused.
    TSalesRec line{};
    line.Kind = SaleLineKind::Sale;
    line.Quantity = 1;
    line.Price = 2;
    line.Value = 2;
    EXPECT_EQ(engine.Request(RetailRequest::SendSaleLine, line), -1) << "a sale line without VAT category is refused by the driver";
    EXPECT_EQ(window.cleared, 2);
    // The line still has no VAT category, so passing now shows that its kind is looked at first.
    line.Kind = SaleLineKind::VoidedCoupon;
    EXPECT_EQ(engine.Request(RetailRequest::SendSaleLine, line), 1) << "kinds the device does not print are passed over";
    EXPECT_EQ(engine.Request(RetailRequest::SendSaleLine), -1) << "the request without its line fails";
}

// The payment line reaches the device as the request carries it, whatever the
// receipt's payment lines and count say at that moment.
TEST_F(RetailBaseRequests, APaymentLinePrintsTheRecordItCarries)
{
    // One payment lies in the receipt and another travels with the request. They differ in name,
    // device number and amount, so the log tells which of them was printed.
    TPayLineRec kept{};
    kept.Name.setText(QStringLiteral("ΜΕΤΡΗΤΑ"));
    kept.DeviceNo = 1;
    kept.Amount = 5.0;
    engine.Receipt.DropPayments(TestReceiptKey());
    engine.Receipt.AddPayment(kept, TestReceiptKey());
    engine.Receipt.PointAtPayment(1, TestReceiptKey());
    TPayLineRec sent{};
    sent.Name.setText(QStringLiteral("ΚΑΡΤΑ"));
    sent.DeviceNo = 2;
    sent.Amount = 12.5;
    EXPECT_TRUE(engine.Fiscal.DeviceRequest(RetailRequest::SendPaymentLine, sent, engine.Payments.CardRequest(sent)));
    EXPECT_EQ(driver.calls, QStringList{QStringLiteral("pay ΚΑΡΤΑ 2 12.5")});

    driver.calls.clear();
    // Sets the payment count to 0, so a layer that looked the payment up by the count would find
    // none.
    engine.Receipt.PointAtPayment(0, TestReceiptKey());
    EXPECT_TRUE(engine.Fiscal.DeviceRequest(RetailRequest::SendPaymentLine, kept, engine.Payments.CardRequest(kept))) << "the count plays no part";
    EXPECT_EQ(driver.calls, QStringList{QStringLiteral("pay ΜΕΤΡΗΤΑ 1 5")});

    driver.calls.clear();
    engine.Receipt.PointAtPayment(1, TestReceiptKey());
    // The receipt does hold a payment and the count points at it, yet the layer must not fall back
    // on it: printing a payment nobody passed could put a wrong one on paper.
    EXPECT_EQ(engine.Request(RetailRequest::SendPaymentLine), -1) << "the request without its payment fails";
    EXPECT_TRUE(driver.calls.isEmpty()) << driver.calls.join(u',').toStdString();
}

// Covers what the layer takes from the receipt's status: the clerk, the customer's tax number and
// the print mode.
TEST_F(RetailBaseRequests, ClerkAndReceiptOpening)
{
    ArrangeStatus(engine.Receipt, [&](TStatusRec &s) {
        s.ClerkNo = 3;
        s.ClerkCode.setText(QStringLiteral("0007"));
        s.ClerkName.setText(QStringLiteral("Μαρία"));
    });
    EXPECT_EQ(engine.Request(RetailRequest::SelectClerk), 1);
    // The number is sent before the name. The name is joined from code and clerk name, in capitals
    // and without the accent, so Μαρία becomes ΜΑΡΙΑ.
    EXPECT_EQ(driver.calls, (QStringList{QStringLiteral("clerk 3"), QStringLiteral("0007-ΜΑΡΙΑ")}));

    engine.Receipt.SetCustomerTaxId(QStringLiteral("094014201"), TestReceiptKey());
    ArrangeStatus(engine.Receipt, [&](TStatusRec &s) { s.Receipt.Fiscal = 1; });
    EXPECT_EQ(engine.Request(RetailRequest::OpenDeviceReceipt), 1);
    EXPECT_EQ(driver.calls.last(), QStringLiteral("open 094014201"));
    EXPECT_EQ(driver.Settings().PrintMode, 0) << "a fiscal receipt";
    // Fiscal is still 1, so the change of print mode from 0 to 2 shows that training takes
    // precedence over it.
    TRetailTestAccess::PlantTraining(engine, true);
    engine.Request(RetailRequest::OpenDeviceReceipt);
    EXPECT_EQ(driver.Settings().PrintMode, 2);

    TRetailTestAccess::PlantTraining(engine, false);
    ArrangeStatus(engine.Receipt, [&](TStatusRec &s) { s.Receipt.EnableInvoice = 1; });
    driver.calls.clear();
    EXPECT_EQ(engine.Request(RetailRequest::OpenDeviceReceipt), 1) << "the cash-register flag opens a receipt all the same";
    EXPECT_EQ(driver.calls, QStringList{QStringLiteral("open 094014201")});
}

// Sends nine requests before the count is checked: four keys, two beeps, the closing, InputEnabled
// and Subtotal.
TEST_F(RetailBaseRequests, WindowActionsGoToTheWindow)
{

    // Enter types Tab and Tab types Return. Once the swap is on, Enter types Return, which gives
    // the order Tab, Return, Return.
    engine.Request(RetailRequest::Enter);
    engine.Request(RetailRequest::Tab);
    layer.SwapTabEnter = true;
    engine.Request(RetailRequest::Enter);
    EXPECT_EQ(window.keys, (QList<int>{Qt::Key_Tab, Qt::Key_Return, Qt::Key_Return}));
    EXPECT_EQ(engine.Request(RetailRequest::Up), 1);

    // The text selects a tone and is not its frequency: 1000 gives 600 Hz for 600 ms, and no text
    // gives 800 Hz for 200 ms.
    engine.Request(RetailRequest::Beep, QStringLiteral("1000"));
    engine.Request(RetailRequest::Beep);
    EXPECT_EQ(window.beeps, (QList<std::pair<int, int>>{{600, 600}, {800, 200}}));
    EXPECT_EQ(engine.Request(RetailRequest::CloseWindow), 1);
    EXPECT_EQ(window.closed, 1);
    EXPECT_EQ(engine.Request(RetailRequest::InputEnabled), 1);
    EXPECT_EQ(engine.Request(RetailRequest::Subtotal), 0) << "the subtotal request is left unanswered";
    EXPECT_EQ(window.seen, 9) << "every request stops the clock display";

    // Comes after the count because it reaches the window through the host as well and could raise
    // it.
    engine.ShowPrompt(QString(), QStringLiteral("ΕΛΕΥΘΕΡΟ ΤΑΜΕΙΟ"), QString(), false, false);
    EXPECT_EQ(window.displayLine1, QStringLiteral("ΕΛΕΥΘΕΡΟ ΤΑΜΕΙΟ"));
}

// Checks the tables' limits and a few fixed rows, then runs the key names through an engine to see
// that they are understood.
TEST(RetailHelpTables, RowsFitTheirFieldsAndHeadingsHaveNoSyntax)
{
    const auto functions = GetMacroFunctionTable();
    const auto keys = GetPosKeyTable();
    // The sizes are asserted before rows are read by index; keys[56] below is the last of the 57.
    ASSERT_EQ(functions.size(), 48u);
    ASSERT_EQ(keys.size(), 57u);
    int headings = 0;
    for (const auto table : {functions, keys}) {
        for (const TRetailHelpRow &row : table) {
            EXPECT_LE(row.Syntax().size(), 19) << row.syntax;
            EXPECT_LE(row.Description().size(), 63) << row.description;
            EXPECT_FALSE(row.Description().isEmpty());
            // A row with no syntax is a heading. The five expected are counted over both tables
            // together.
            if (row.Syntax().isEmpty())
                ++headings;
        }
    }
    EXPECT_EQ(headings, 5);
    EXPECT_EQ(functions[1].Syntax(), QStringLiteral("FIND(s1,s)"));
    EXPECT_EQ(keys[11].Syntax(), QStringLiteral("[ITEM CODE]"));
    EXPECT_EQ(keys[56].Description(), QStringLiteral("Ιστορικό τηλεφωνικών κλήσεων"));

    T_Retail engine;
    FakeRetailHost host(engine);
    host.logIn(1);
    // ReceiptRefreshed serves as the sign that a name was taken for CANCEL. The engine is not
    // reset between names, so each one meets the state the previous one left; the host's record
    // alone is cleared.
    for (const TRetailHelpRow &row : keys) {
        if (row.Syntax() == u"[CANCEL]" || row.Syntax() == u"[CLEAR]")
            continue;
        host.clear();
        engine.ExecuteKeyMacro(0, row.Syntax(), true);
        EXPECT_FALSE(host.sent(RetailRequest::ReceiptRefreshed)) << row.syntax << " is a command of its own, not CANCEL";
    }
}

// Sets up a gift list and an item lookup in which some entries must be passed over.
class RetailGiftDisplay : public ::testing::Test
{
protected:
    RetailGiftDisplay()
    {
        // Group 2 has B at index 1, C at 2 and E at 4. The lookup below does not know C, so 1 and
        // 4 are the gifts that can be shown.
        const std::pair<qint32, const char *> items[] = {{1, "A"}, {2, "B"}, {2, "C"}, {3, "D"}, {2, "E"}};
        for (const auto &[group, code] : items) {
            TGiftItemRec item{};
            item.GroupId = group;
            item.Code.setText(QString::fromLatin1(code));
            engine.Loyalty.SetupPromotions().GiftItems.AddItem(item);
        }
        chooseFreeGiftsOf(2);
        // Returns 1 for found and 0 for unknown, and fills in the description that the display
        // shows.
        host.OnFindItem = [](const QString &code, qint32 mode, TItemRec &item) {
            if (mode != 1 || code == u"C")
                return 0;
            item.Description = QStringLiteral("ΔΩΡΟ ") + code;
            return 1;
        };
    }

    // The cashier chooses the free gifts of a rule of the group.
    void chooseFreeGiftsOf(qint32 group)
    {
        TGiftRuleRec rule;
        rule.Type = 3;
        rule.GroupId = group;
        rule.Value1 = 1.0;
        engine.Loyalty.BeginFreeGifts(rule);
    }

    T_Retail engine;
    FakeRetailHost host{engine};
};

TEST_F(RetailGiftDisplay, StepGiftSkipsOtherGroupsAndUnknownItemsAndWraps)
{
    // The first step finds B at 1. The next passes C, unknown, and D, of group 3, and stops at 4;
    // the third wraps past A, of group 1, back to 1. Stepping back wraps the other way, to 4 and
    // then 1.
    const struct
    {
        qint32 step;
        qint32 index;
    } steps[] = {{1, 1}, {1, 4}, {1, 1}, {-1, 4}, {-1, 1}};
    for (const auto &s : steps) {
        engine.StepGift(s.step);
        EXPECT_EQ(TRetailTestAccess::GiftListIndex(engine), s.index);
    }
    EXPECT_EQ(engine.DisplayMessage().Line1, QStringLiteral("ΚΩΔΙΚΟΣ ΔΩΡΟΥ"));
    EXPECT_EQ(engine.DisplayMessage().Line2, QStringLiteral("ΔΩΡΟ B"));

    // No item belongs to group 9, so the search must stop after going round the list instead of
    // looking for ever.
    chooseFreeGiftsOf(9);
    engine.StepGift(1);
    EXPECT_EQ(TRetailTestAccess::GiftListIndex(engine), 1) << "no entry of the group: the index stays";

    // The index is still 1 here, so entering the state moves on to 4 and does not begin again at
    // the first gift.
    chooseFreeGiftsOf(2);
    engine.SetState(RetailState::GiftCode);
    EXPECT_EQ(TRetailTestAccess::GiftListIndex(engine), 4) << "entering the gift selection shows the next gift";
    engine.ExecuteCommand(QStringLiteral("UP"));
    EXPECT_EQ(TRetailTestAccess::GiftListIndex(engine), 1);
}

// Shows one payment line in three situations: part of the total paid, the total paid in full, and
// a foreign currency not yet committed.
TEST_F(RetailGiftDisplay, PaymentLines)
{
    ArrangeStatus(engine.Receipt, [&](TStatusRec &s) { s.Receipt.Total = 30.0; });
    engine.Receipt.SetPaid(20.0, TestReceiptKey());
    TPayLineRec line{};
    line.Committed = 1;
    line.Amount = 20.0;
    line.Rate = 1.0;
    line.Name.setText(QStringLiteral("ΜΕΤΡΗΤΑ ΣΕ ΕΥΡΩ"));
    engine.ShowPaymentLine(line);
    // The name is cut to the 12 characters of the label, and the amount follows the colon. The
    // second line is the rest due, 30.00 less 20.00.
    EXPECT_EQ(engine.DisplayMessage().Line1, QStringLiteral("ΜΕΤΡΗΤΑ ΣΕ Ε:  20,00"));
    EXPECT_EQ(engine.DisplayMessage().Line2, QStringLiteral("ΥΠΟΛΟΙΠΟ    :  10,00"));
    EXPECT_EQ(TRetailTestAccess::SavedDisplayMessage(engine), engine.DisplayMessage());
    EXPECT_TRUE(host.sent(RetailRequest::ShowCustomerDisplays));

    engine.Receipt.SetPaid(30.0, TestReceiptKey());
    engine.ShowPaymentLine(line);
    EXPECT_TRUE(engine.DisplayMessage().Line2.isEmpty()) << "nothing due";

    // An uncommitted line in another currency shows that currency first and its worth in euro
    // below: 25.00 at a rate of 1.25 is 20.00.
    line.Committed = 0;
    line.Name.setText(QStringLiteral("USD"));
    line.Rate = 1.25;
    line.CurrencyAmount = 25.0;
    line.Amount = 20.0;
    engine.ShowPaymentLine(line);
    EXPECT_EQ(engine.DisplayMessage().Line1, QStringLiteral("USD         :  25,00"));
    EXPECT_EQ(engine.DisplayMessage().Line2, QStringLiteral("ΕΥΡΩ        :  20,00"));
}

} // namespace
