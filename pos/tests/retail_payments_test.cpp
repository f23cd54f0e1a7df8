/*
 * Plays macros of keys into the retail engine and checks what the payment phase leaves behind: the
 * engine's state, the receipt's payment lines, the requests sent and the message boxes shown. One
 * fixture answers the engine through host callbacks that read its members, so a test sets a member
 * or replaces a callback before it plays the key that needs it. The other puts the sales window's
 * base request layer over a recording device driver, to follow a card payment to the terminal and
 * back. What the host records piles up from one macro to the next, which is why tests clear it
 * between preparing a receipt and the key they check.
 */
#include "salesfixture.h"
#include <testsupport/retailaccess.h>

#include "pos/engine/TRetailBaseRequests.h"
#include "pos/engine/TRetailWindow.h"

#include "devices/peripherals/PeripheralRegistry.h"
#include <testsupport/devices/possettings.h>
#include <testsupport/devices/recordingposdm.h>

#include <cstring>

namespace {

using R = RetailRequest;
using S = RetailState;

// Takes only the fields most tests vary; CarrierGroup, Rate, DeviceNo and the terminal fields keep
// the record's own defaults until a test sets them. In these tests kind 41 is cash and 42 is card,
// flag 1 lets a payment exceed the balance, request 1 asks for card data and request 3 has a
// voucher checked.
TPayModeRec PayMode(qint32 id, qint32 code, const QString &name, qint32 kind, qint32 flag = 0, qint32 request = 0)
{
    TPayModeRec mode;
    mode.Id = id;
    mode.Code = code;
    mode.Name = name;
    mode.PayKind = kind;
    mode.Flag = flag;
    mode.RequestKind = request;
    return mode;
}

// A receipt of one item at 10.00 at its subtotal, with the station's pay modes:
// cash (1, gives change), card (2), a card with typed data (4), a credit coupon
// (5) and a cheque paid through a carrier of the bank table (6).
class RetailPayments : public SalesFixture
{
protected:
    // The item, pay modes and callbacks are in place before the macro runs, because the engine may
    // need them from the first key on. Each test then starts at the subtotal with 10.00 due.
    RetailPayments()
    {
        addItem(QStringLiteral("1001"), 10.00);
        std::vector<TPayModeRec> modes{
            PayMode(11, 1, QStringLiteral("ΜΕΤΡΗΤΑ"), 41, 1),
            PayMode(12, 2, QStringLiteral("ΚΑΡΤΑ"), 42),
            PayMode(13, 4, QStringLiteral("VISA"), 42, 0, 1),
            PayMode(14, 5, QStringLiteral("ΚΟΥΠΟΝΙ"), 43, 0, 3),
            PayMode(15, 6, QStringLiteral("ΕΠΙΤΑΓΗ"), 44),
        };
        // The mode at index 4 is the one with code 6. Its group 500 is the Id of the first row
        // below, and the typed code 01 finds the second, so the payment line gets CarrierId 501
        // and the name ALPHA BANK. A code such as 99 finds no row and the payment is refused.
        modes[4].CarrierGroup = 500;
        engine.Payments.SetPayModes(modes);
        engine.SetupSettings().PosTables = {{500, 0, 0, QStringLiteral("7"), QStringLiteral("ΤΡΑΠΕΖΑ")},
            {501, 7, 1, QStringLiteral("01"), QStringLiteral("ALPHA BANK")}};
        // Reads the members when it is called, not when it is set, so a test can change cardNumber
        // between two payments. A coupon's code comes in by the same way: tests put GV-123 into
        // cardNumber.
        host.OnGetPaymentData = [this](qint32, TPayLineRec &line) {
            line.CardNo.setText(cardNumber);
            line.CardName.setText(QStringLiteral("ΠΑΠΑΔΟΠΟΥΛΟΣ"));
            line.CardExpiry.setText(cardExpiry);
            return true;
        };
        // Answers the question for a carrier code. A test that is asked for another text, such as
        // an invoice number, replaces this callback.
        host.OnInputText = [this](const T_RMessage &, QString &text, qint32) {
            text = carrierCode;
            return true;
        };
        // Notes the check before it answers, so refused checks are seen too. Only a held voucher
        // gets the Id 77, the one a later release must name; other outcomes give -1. Worth and
        // Holder are filled in each time, and the refusal texts print them as 5,00 and TILL2.
        host.OnCheckGiftVoucher = [this](const QString &code, double amount) {
            checked << QStringLiteral("%1 %2").arg(code).arg(amount, 0, 'f', 2);
            TGiftVoucherCheck check;
            check.Result = voucher;
            check.Id = voucher == TGiftVoucherCheck::Outcome::Held ? 77 : -1;
            check.Worth = 5.0;
            check.Holder = QStringLiteral("TILL2");
            return check;
        };
        // Keeps the Ids in the order they come, so a voucher given back twice would show as two
        // entries.
        host.OnReleaseGiftVoucher = [this](qint32 id) { released << id; };
        // Has to come after the callbacks and pay modes. The clear that follows forgets the boxes
        // and requests of this preparation, so a test can count requests such as SendPaymentLine
        // from zero.
        play(QStringLiteral("1001[ENTER][SUBTOTAL]"));
        host.clear();
    }

    // The size of Payments() does not tell how many payments were made: the list can also hold a
    // line that is only proposed, or one that was refused and emptied. Only the Committed mark
    // separates them.
    qint32 committedPayments() const
    {
        qint32 count = 0;
        for (const TPayLineRec &line : engine.Receipt.Payments())
            count += line.Committed ? 1 : 0;
        return count;
    }

    QString cardNumber = QStringLiteral("4111111111111111");
    // Accepted with the default number; the refusal suite puts 01/01/20 here and expects the
    // message about the expiry date.
    QString cardExpiry = QStringLiteral("31/12/2040");
    QString carrierCode = QStringLiteral("01");
    // How the window answers a voucher's check: held as 77, or refused (worth 5.00, held at TILL2).
    TGiftVoucherCheck::Outcome voucher = TGiftVoucherCheck::Outcome::Held;
    QStringList checked;   // "code amount" of every check
    QList<qint32> released;
};

// One amount typed before the cash key. The flag replaces that of the cash mode, and message is
// read only when the payment is expected to be refused.
struct LimitCase
{
    qint32 flag;
    const char *typed;
    bool accepted;
    const char *message;
};

class RetailPaymentLimits : public RetailPayments, public ::testing::WithParamInterface<LimitCase>
{
};

// With 10.00 due, flag 1 takes 510 and refuses 510,01, so the tendered amount may exceed the
// balance by 500 at most. Flag 0 takes exactly 10 and refuses 10,01. A refusal must leave the
// receipt at its subtotal with nothing paid.
TEST_P(RetailPaymentLimits, OverTenderingStopsAtTheLimitOfThePayMode)
{
    const LimitCase c = GetParam();
    // Works on a copy of the modes and hands the whole list back, so the other four stay as the
    // fixture made them. Index 0 is the cash mode that the cash key uses.
    std::vector<TPayModeRec> modes = engine.Payments.PayModes();
    modes[0].Flag = c.flag;
    engine.Payments.SetPayModes(modes);
    play(QString::fromUtf8(c.typed) + QStringLiteral("[CASH]"));
    if (c.accepted) {
        EXPECT_TRUE(host.boxes.isEmpty()) << boxTexts().join(u'|').toStdString();
        EXPECT_EQ(engine.State(), S::Change);
        ASSERT_GE(engine.Receipt.Payments().size(), 1u);
        // Typing 510 still counts 10.00 towards the receipt; the other 500 is change, not money
        // paid for goods.
        EXPECT_DOUBLE_EQ(engine.Receipt.Payments()[0].Value, 10.0) << "the remaining balance is what counts";
    } else {
        EXPECT_EQ(boxTexts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(engine.State(), S::Subtotal);
        EXPECT_EQ(committedPayments(), 0);
        EXPECT_DOUBLE_EQ(engine.Receipt.Header().Paid, 0.0);
    }
}

// Each pair lies one cent apart, on both sides of its limit, so a comparison that wrongly includes
// or excludes the limit itself fails one of the two. The two refusals also differ in text: one
// names the limit, the other the balance.
INSTANTIATE_TEST_SUITE_P(Limits, RetailPaymentLimits,
    ::testing::Values(LimitCase{1, "510", true, ""}, LimitCase{1, "510,01", false, "H πληρωμή υπερβαίνει το όριο"},
        LimitCase{0, "10", true, ""}, LimitCase{0, "10,01", false, "H πληρωμή υπερβαίνει το υπόλοιπο"}));

// A payment key while the items are still being sold (F2 before F1) is refused
// with what comes first, in words beside the gate's number.
TEST_F(RetailPayments, APaymentKeyBeforeTheSubtotalSaysTheSubtotalComesFirst)
{
    // With no payment made, this key leads from the subtotal back to the sales. The assertion
    // stops the test if it did not, since the refusals below would then prove nothing.
    play(QStringLiteral("[CANCEL]"));
    ASSERT_EQ(engine.State(), S::Sales);
    for (const QString &key : {QStringLiteral("[CASH]"), QStringLiteral("[CARD]"), QStringLiteral("[PAYMENT2]")}) {
        // Sells one more item in each round, so the key is tried on a receipt that is being sold.
        // The refused key leaves the engine in the sales state, and the next round goes on from
        // there.
        play(QStringLiteral("1001[ENTER]"));
        host.clear();
        play(key);
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("H εντολή δεν μπορεί να εκτελεστεί (103)\r\nΗ πληρωμή γίνεται "
                                                         "μετά το μερικό σύνολο: πατήστε πρώτα το πλήκτρο του "
                                                         "μερικού συνόλου.")})
            << key.toStdString();
        EXPECT_EQ(engine.State(), S::Sales);
    }
}

// A receipt voided with money already taken: the question names what was taken
// and, once voided, the cashier is told to hand it back; with nothing taken the
// question is the plain one and nothing more is said.
TEST_F(RetailPayments, VoidingAReceiptWithMoneyTakenSaysToHandItBack)
{
    QStringList questions;
    // Agrees to each question and keeps its text, so the void goes through and the wording can be
    // compared afterwards.
    host.OnConfirm = [&questions](const T_RMessage &message) {
        questions << message.Text;
        return true;
    };
    // Pays only 1,00, less than what is due, so the receipt stays open in the payment state and
    // can be voided with money already taken.
    play(QStringLiteral("1001[ENTER][SUBTOTAL]1[CASH]"));
    ASSERT_EQ(engine.State(), S::Payment);
    host.clear();
    play(QStringLiteral("[VOIDRECEIPT]"));
    EXPECT_EQ(engine.State(), S::Free);
    EXPECT_EQ(questions, QStringList{QStringLiteral("ΑΚΥΡΩΣΗ ΑΠΟΔΕΙΞΗΣ;\r\nΈχουν ήδη εισπραχθεί: ΜΕΤΡΗΤΑ 1,00. Με την "
                                                    "ακύρωση επιστρέφονται στον πελάτη.")});
    // Told after the void, apart from the question before it: the cashier sees the amount to hand
    // back once the receipt is gone.
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Η απόδειξη ακυρώθηκε. Επιστρέψτε στον πελάτη: ΜΕΤΡΗΤΑ 1,00.")});

    // The second receipt has an item but no payment. Its question must lack the line about money
    // taken, and no box may follow.
    questions.clear();
    play(QStringLiteral("1001[ENTER]"));
    host.clear();
    play(QStringLiteral("[VOIDRECEIPT]"));
    EXPECT_EQ(engine.State(), S::Free);
    EXPECT_EQ(questions, QStringList{QStringLiteral("ΑΚΥΡΩΣΗ ΑΠΟΔΕΙΞΗΣ;")});
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(u'|').toStdString();
}

TEST_F(RetailPayments, AKeyWithoutInputProposesTheRemainderAndTheNextPaysIt)
{
    // With nothing typed the key pays nothing yet: it shows the mode's name with the 10.00 still
    // due and waits. The state stays at the subtotal and no line goes to the device until the next
    // key confirms.
    play(QStringLiteral("[CASH]"));
    EXPECT_EQ(count(R::SendPaymentLine), 0) << "the first press only proposes";
    EXPECT_EQ(engine.DisplayMessage().Line1, QStringLiteral("ΜΕΤΡΗΤΑ;     ") + engine.AmountText(10.0));
    EXPECT_EQ(engine.State(), S::Subtotal);

    play(QStringLiteral("[ENTER]"));
    EXPECT_EQ(count(R::SendPaymentLine), 1);
    EXPECT_EQ(engine.State(), S::Change);
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Paid, 10.0);
    EXPECT_EQ(engine.Receipt.Payments()[0].PmId, 11);
    EXPECT_EQ(engine.Receipt.Payments()[0].DeviceNo, 1) << "a pay mode without its own number takes the cash kind's";
    // Tells that the device number came from the pay kind and not from the mode itself; a mode
    // with its own number gets 0 here.
    EXPECT_EQ(engine.Receipt.Payments()[0].DefaultNames, 1);
}

TEST_F(RetailPayments, OverpaidCashShowsTheChangeAndCountsTheRemainder)
{
    // Leaves 6.00 due. The 20 tendered next therefore pays 6.00 and gives 14.00 back, which the
    // display shows as change.
    play(QStringLiteral("4[CASH]"));
    EXPECT_EQ(engine.State(), S::Payment);
    EXPECT_EQ(committedPayments(), 1);
    play(QStringLiteral("20[CASH]"));
    ASSERT_EQ(engine.State(), S::Change);
    // Amount keeps what the customer handed over and Value what it settles, so 20.0 and 6.0 stand
    // in the same line. Adding up Amount instead of Value would make the receipt look overpaid.
    EXPECT_DOUBLE_EQ(engine.Receipt.Payments()[1].Amount, 20.0);
    EXPECT_DOUBLE_EQ(engine.Receipt.Payments()[1].Value, 6.0);
    EXPECT_EQ(engine.DisplayMessage().Line2, QStringLiteral("ΡΕΣΤΑ       :") + engine.AmountText(14.0));
    EXPECT_EQ(engine.Receipt.EndKind(), ReceiptEndKind::Finished);
    EXPECT_TRUE(host.sent(R::FinishDeviceReceipt));
}

// A cash payment through the station's cash machine: the machine is asked for
// the line's local amount, what the operator tendered with the change included
// (not the remaining balance the receipt counts); other pay kinds never reach it.
struct CashMachineCase
{
    // Played from the fixture's subtotal, with 10.00 due.
    const char *keys;
    // The machine's answer. Where asked is empty it is never used, and accept then only selects
    // the checks for a payment that went through.
    bool accept;
    // The amounts in the order the machine was asked; an empty list means that it must not be
    // called.
    QList<double> asked;
    double counted; // PT_VALUE of the first line, when committed
    RetailState state;
};

class RetailCashMachine : public RetailPayments, public ::testing::WithParamInterface<CashMachineCase>
{
};

TEST_P(RetailCashMachine, TheMachineIsAskedForTheTenderedLocalAmount)
{
    const CashMachineCase c = GetParam();
    TPayModeRec dollars = PayMode(16, 7, QStringLiteral("ΔΟΛΛΑΡΙΑ"), 41, 1);
    // Two units of this currency make one local unit, so typing 30 is 15.00 locally. The machine
    // is asked for those 15.00, while the receipt counts only the 10.00 due.
    dollars.Rate = 2.0;
    engine.Payments.AddPayMode(dollars);
    QList<double> asked;
    int finished = 0;
    host.OnCashMachinePay = [&](double amount) {
        asked << amount;
        return c.accept;
    };
    // Counts the calls that end the exchange with the machine. An accepted payment expects none by
    // this point, a refused one exactly one.
    host.OnCashMachineFinish = [&] {
        ++finished;
        return true;
    };
    // The extra pay mode and both callbacks must be set before this macro, which makes the whole
    // payment in one go.
    play(QString::fromUtf8(c.keys));
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(engine.State(), c.state);
    if (c.accept) {
        EXPECT_EQ(finished, 0);
        ASSERT_GE(engine.Receipt.Payments().size(), 1u);
        EXPECT_TRUE(engine.Receipt.Payments()[0].Committed);
        EXPECT_DOUBLE_EQ(engine.Receipt.Payments()[0].Value, c.counted);
    } else {
        EXPECT_EQ(finished, 1) << "a refused payment is cancelled at the machine";
        EXPECT_EQ(committedPayments(), 0);
        EXPECT_DOUBLE_EQ(engine.Receipt.Header().Paid, 0.0);
    }
}

// The first case shows that proposing the balance does not reach the machine: cash and enter
// together ask once, for 10. A partial payment of 4 asks for 4, and 20 asks for all 20 although
// only 10 counts. The last case chooses the card by its code and leaves the machine alone.
INSTANTIATE_TEST_SUITE_P(Amounts, RetailCashMachine,
    ::testing::Values(CashMachineCase{"[CASH][ENTER]", true, {10.0}, 10.0, RetailState::Change},
        CashMachineCase{"4[CASH]", true, {4.0}, 4.0, RetailState::Payment},
        CashMachineCase{"20[CASH]", true, {20.0}, 10.0, RetailState::Change},
        CashMachineCase{"30[PAYMENT7]", true, {15.0}, 10.0, RetailState::Change},
        CashMachineCase{"20[CASH]", false, {20.0}, 0.0, RetailState::Subtotal},
        CashMachineCase{"2[PAYMENT][PAYMENT2]", true, {}, 10.0, RetailState::Change}));

TEST_F(RetailPayments, PaymentWithATypedCodeClearsTheInputAndUsesThatMode)
{
    // The 2 is read as the code of the pay mode, not as an amount. It must leave the input, or the
    // next key would take it for a payment of 2,00 instead of paying the 10.00 proposed.
    play(QStringLiteral("2[PAYMENT]"));
    EXPECT_TRUE(host.sent(R::Clear)) << "the typed code is taken from the input";
    EXPECT_EQ(engine.DisplayMessage().Line1, QStringLiteral("ΚΑΡΤΑ;       ") + engine.AmountText(10.0));
    play(QStringLiteral("[PAYMENT2]"));
    EXPECT_EQ(engine.State(), S::Change);
    EXPECT_EQ(engine.Receipt.Payments()[0].PmId, 12);
    // The mode names no device number, so the card kind gives it 2.
    EXPECT_EQ(engine.Receipt.Payments()[0].DeviceNo, 2);
}

TEST_F(RetailPayments, CancelDropsOnlyThePaymentInProgress)
{
    play(QStringLiteral("4[CASH]"));
    // The 3 is committed as soon as its payment key is played, so the cancel that follows finds no
    // payment in progress. Both payments stay, 4.00 and 3.00, together the 7.00 checked below, and
    // so does the item line.
    play(QStringLiteral("3[PAYMENT2][CANCEL]"));
    EXPECT_EQ(engine.State(), S::Payment);
    EXPECT_EQ(committedPayments(), 2);
    play(QStringLiteral("[CANCEL]"));
    EXPECT_EQ(engine.State(), S::Payment);
    EXPECT_EQ(committedPayments(), 2);
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Paid, 7.0);
    EXPECT_EQ(committedLines(), 1);
}

TEST_F(RetailPayments, TypedCardDataKeepOnlyTheOuterDigitsAndNoExpiry)
{
    // Pays the full 10, so the receipt ends and the line is checked in its final form.
    play(QStringLiteral("10[PAYMENT4]"));
    ASSERT_EQ(engine.State(), S::Change) << boxTexts().join(u'|').toStdString();
    const TPayLineRec &line = engine.Receipt.ChangePayment(0, TestReceiptKey());
    // Of the 16 digits the first six and the last four remain, and the six between them become
    // asterisks. The expiry is dropped altogether, although the host supplied one.
    EXPECT_EQ(line.CardNo.text(), QStringLiteral("411111******1111"));
    EXPECT_EQ(line.CardExpiry.length, 0);
    EXPECT_EQ(line.CardName.text(), QStringLiteral("ΠΑΠΑΔΟΠΟΥΛΟΣ"));

    // The journal of a receipt still being paid never holds the number either.
    engine.SetState(S::Free);
    // Pays 5 only, so the receipt is still open and its journal can be read before the payment is
    // complete. The journal is searched for the masked number as well, which shows that the line
    // was written there at all.
    play(QStringLiteral("1001[ENTER][SUBTOTAL]5[PAYMENT4]"));
    ASSERT_EQ(engine.State(), S::Payment);
    EXPECT_FALSE(journal().contains("4111111111111111"));
    EXPECT_TRUE(journal().contains("411111******1111"));
}

TEST_F(RetailPayments, CarrierAndCouponGoIntoTheLine)
{
    // Pays part of the receipt with the carrier mode, so 6.00 remains for the coupon and the two
    // lines can be compared in one receipt.
    play(QStringLiteral("4[PAYMENT6]"));
    ASSERT_EQ(committedPayments(), 1) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(engine.Receipt.Payments()[0].Name.text(), QStringLiteral("ALPHA BANK"));
    EXPECT_EQ(engine.Receipt.Payments()[0].CarrierId, 501);
    cardNumber = QStringLiteral("GV-123");
    // The 6 is exactly the balance. The voucher is checked for that amount, the line keeps the Id
    // 77 and the receipt ends without giving the voucher back.
    play(QStringLiteral("6[PAYMENT5]"));
    ASSERT_EQ(engine.State(), S::Change) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(checked, QStringList{QStringLiteral("GV-123 6.00")}) << "checked for the amount it pays";
    EXPECT_EQ(engine.Receipt.Payments()[1].VoucherId, 77);
    EXPECT_TRUE(released.isEmpty()) << "the stored receipt uses the voucher it holds";
}

// A voucher is held by its line from the check on: a line dropped before its
// commit gives it back, also with the payments a new subtotal drops, and so does
// a line the next payment key takes again.
TEST_F(RetailPayments, AVoucherGoesBackWithTheLineThatHeldIt)
{
    cardNumber = QStringLiteral("GV-123");
    // The voucher is checked before the line is sent. When the device then refuses the line, the
    // hold already exists and has to be released, once.
    host.answers[R::SendPaymentLine] = -1;
    play(QStringLiteral("6[PAYMENT5]"));
    EXPECT_EQ(checked, QStringList{QStringLiteral("GV-123 6.00")});
    EXPECT_EQ(released, QList<qint32>{77}) << "the device refused the line that held it";
    EXPECT_EQ(committedPayments(), 0);

    host.answers.remove(R::SendPaymentLine);
    // The line may now go to the device but is not allowed to commit, which leaves a payment line
    // that holds a voucher without being paid.
    host.answers[R::MayCommitPayment] = 0;
    // Forgets earlier releases first, so the checks after each use see only what happened to this
    // hold. A failed ASSERT in a lambda leaves the lambda only, and the test itself goes on.
    const auto holdUncommitted = [&] {
        released.clear();
        play(QStringLiteral("6[PAYMENT5]"));
        ASSERT_EQ(engine.Receipt.Payments().back().VoucherId, 77) << "the window keeps the line uncommitted";
        EXPECT_TRUE(released.isEmpty());
    };
    holdUncommitted();
    // The first key goes back to the sales and the subtotal then drops the uncommitted line
    // together with its hold. The receipt must list no held voucher afterwards.
    play(QStringLiteral("[CLEAR][SUBTOTAL]"));
    EXPECT_EQ(released, QList<qint32>{77}) << "back to the sales, the next subtotal drops the line";
    EXPECT_TRUE(engine.Receipt.HeldVouchers().isEmpty());

    holdUncommitted();
    // Commits are allowed again before the cash key, or the cash line would stay open as well. The
    // payment takes over the line left by the coupon, so the voucher must go back before that line
    // counts as cash.
    host.answers.remove(R::MayCommitPayment);
    play(QStringLiteral("10[CASH]"));
    EXPECT_EQ(released, QList<qint32>{77}) << "the line paid in cash holds no voucher";
    ASSERT_EQ(engine.State(), S::Change) << boxTexts().join(u'|').toStdString();
    EXPECT_TRUE(engine.Receipt.HeldVouchers().isEmpty());
}

// At every start, once the journal's receipt is resolved, the window hears which
// vouchers the recovered receipt holds: every other hold of the till goes.
TEST_F(RetailPayments, AStartKeepsTheVouchersOfTheRecoveredReceiptOnly)
{
    // Pays 6 of the 10.00, so the saved journal describes an open receipt with a committed line
    // that holds voucher 77.
    cardNumber = QStringLiteral("GV-123");
    play(QStringLiteral("6[PAYMENT5]"));
    ASSERT_EQ(committedPayments(), 1) << boxTexts().join(u'|').toStdString();
    const QByteArray kept = journal();

    QList<QList<qint32>> keeps;
    // Starts a fresh engine on the given journal bytes and returns the state it recovers to. The
    // file must be written or removed before Recover() reads it, and the engine gets the same pay
    // modes as the one that wrote it. Empty bytes stand for a start without a journal.
    const auto restart = [&](const QByteArray &journalBytes) {
        T_Retail till;
        till.SetupSettings().VatTable[1] = {QChar(u'Α'), 24.0};
        till.Payments.SetPayModes(engine.Payments.PayModes());
        till.Journal.SetPath(dir.filePath(QStringLiteral("tmprec.dat")));
        QFile file(till.Journal.Path());
        if (journalBytes.isEmpty()) {
            file.remove();
        } else {
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(journalBytes);
            file.close();
        }
        FakeRetailHost restarted(till);
        // Answers no to two questions, whether the device has a receipt open and whether the
        // recovered receipt was already stored, and yes to the rest. With these answers the
        // receipt is taken up again for payment.
        restarted.answer = [](RetailRequest code, const QString &) {
            return code == R::DeviceReceiptOpen || code == R::RecoveredReceiptStored ? 0 : 1;
        };
        restarted.OnKeepGiftVouchers = [&keeps](const QList<qint32> &ids) { keeps << ids; };
        till.Recover();
        return till.State();
    };
    EXPECT_EQ(restart(kept), S::Payment) << "the receipt kept open";
    restart(QByteArray());
    // One call for each start. The second passes an empty list rather than staying silent, because
    // that is how the window learns that no hold is to be kept.
    EXPECT_EQ(keeps, (QList<QList<qint32>>{{77}, {}}));
}

// The data a refused payment is given. A field that the chosen pay mode does not ask for is left
// empty, and number doubles as the voucher's code.
struct RefusalCase
{
    const char *macro;
    const char *number;
    const char *expiry;
    const char *carrier;
    TGiftVoucherCheck::Outcome voucher;
    const char *message;
};

class RetailPaymentRefusals : public RetailPayments, public ::testing::WithParamInterface<RefusalCase>
{
};

// Checks one rule for several reasons of refusal: a single box with the reason, nothing sent to
// the device, and the receipt still at its subtotal with its item and total unchanged.
TEST_P(RetailPaymentRefusals, BadDataRefuseTheLineAndLeaveTheReceipt)
{
    const RefusalCase c = GetParam();
    cardNumber = QString::fromUtf8(c.number);
    cardExpiry = QString::fromUtf8(c.expiry);
    carrierCode = QString::fromUtf8(c.carrier);
    voucher = c.voucher;
    play(QString::fromUtf8(c.macro));
    EXPECT_TRUE(released.isEmpty()) << "a refused check holds nothing";
    EXPECT_EQ(boxTexts(), QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(engine.State(), S::Subtotal);
    EXPECT_EQ(committedPayments(), 0);
    EXPECT_EQ(count(R::SendPaymentLine), 0);
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Paid, 0.0);
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Total, 10.0);
    EXPECT_EQ(committedLines(), 1);
    // The refused line may remain in the list, but uncommitted and without the card number that
    // was typed for it.
    ASSERT_FALSE(engine.Receipt.Payments().empty());
    EXPECT_EQ(engine.Receipt.Payments().back().CardNo.length, 0) << "nothing of the refused card stays";
}

constexpr auto Held = TGiftVoucherCheck::Outcome::Held;
constexpr auto Invalid = TGiftVoucherCheck::Outcome::Invalid;
constexpr auto InUse = TGiftVoucherCheck::Outcome::InUse;
constexpr auto AboveWorth = TGiftVoucherCheck::Outcome::AboveWorth;

// The first two cases fail on the number, with letters in it and with nothing in it. Code 99
// matches no pay mode and abc is not a number, so both give the same message. For the coupon the
// window's answer decides, not the amount typed: the same 10 is refused for three different
// reasons.
INSTANTIATE_TEST_SUITE_P(Refusals, RetailPaymentRefusals,
    ::testing::Values(
        RefusalCase{"10[PAYMENT4]", "4111ABCD1111", "", "", Held, "Λανθασμένα στοιχεία πιστωτικής κάρτας"},
        RefusalCase{"10[PAYMENT4]", "", "", "", Held, "Λανθασμένα στοιχεία πιστωτικής κάρτας"},
        RefusalCase{"10[PAYMENT4]", "4111111111111111", "01/01/20", "", Held, "Μη αποδεκτή ημερομηνία λήξης"},
        RefusalCase{"10[PAYMENT99]", "", "", "", Held, "Ανύπαρκτος τρόπος πληρωμής"},
        RefusalCase{"abc[PAYMENT]", "", "", "", Held, "Ανύπαρκτος τρόπος πληρωμής"},
        RefusalCase{"10[PAYMENT6]", "", "", "99", Held, "Ο φορέας πληρωμής δεν βρέθηκε."},
        RefusalCase{"10[PAYMENT5]", "GV-1", "", "", Invalid, "Το κουπόνι δεν είναι έγκυρο"},
        RefusalCase{"10[PAYMENT5]", "GV-1", "", "", InUse, "Το κουπόνι έχει δεσμευτεί για πληρωμή στο ταμείο TILL2"},
        RefusalCase{"10[PAYMENT5]", "GV-1", "", "", AboveWorth, "Η πληρωμή υπερβαίνει την αξία του κουπονιού (5,00)"}));

TEST_F(RetailPayments, ZeroReceiptIsRefusedOrClosedByTheStationSetting)
{
    // The fixture's receipt already holds an item of 10.00, so the test logs in again and sells
    // only the item priced at zero.
    host.logIn(1);
    addItem(QStringLiteral("2002"), 0.0);
    engine.Lines.SetupLineSettings().PriceFlags = 1;
    engine.SetupSettings().ZeroTotalForbidden = true;
    play(QStringLiteral("2002[ENTER][SUBTOTAL]"));
    ASSERT_EQ(engine.State(), S::Subtotal) << boxTexts().join(u'|').toStdString();
    host.clear();
    // Refused while the setting forbids it, and the receipt stays at its subtotal. The same key on
    // the same receipt succeeds below once the setting is off, without first proposing an amount.
    play(QStringLiteral("[CASH]"));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Μηδενικό σύνολο")});
    engine.SetupSettings().ZeroTotalForbidden = false;
    host.clear();
    play(QStringLiteral("[CASH]"));
    EXPECT_EQ(engine.State(), S::Change) << boxTexts().join(u'|').toStdString();
}

TEST_F(RetailPayments, CloseReceiptEndsWithoutPaymentAndTheDevicePaysInCash)
{
    // Goes back to the sales and closes from there, with no payment line made. The device gets the
    // request to close in cash in place of the one that finishes a paid receipt.
    play(QStringLiteral("[CANCEL][CLOSERECEIPT]"));
    EXPECT_EQ(engine.State(), S::Change);
    EXPECT_EQ(engine.Receipt.EndKind(), ReceiptEndKind::ClosedInCash);
    EXPECT_TRUE(host.sent(R::CloseReceiptInCash));
    EXPECT_FALSE(host.sent(R::FinishDeviceReceipt));
}

TEST_F(RetailPayments, AdvanceCollectionRegistersTheInvoiceAndSendsOneLine)
{
    host.logIn(1);
    QList<std::pair<QString, double>> registered;
    host.OnRegisterCollection = [&registered](const QString &document, double amount) {
        registered.append({document, amount});
        return true;
    };
    QStringList captions;
    // Takes the place of the fixture's carrier answer and keeps each caption. Only the invoice may
    // be asked for, because the amount was already typed.
    host.OnInputText = [&captions](const T_RMessage &message, QString &text, qint32) {
        captions << message.Line1;
        text = QStringLiteral("ΤΙΜ-55");
        return true;
    };
    qint32 sentDevice = -1;
    QString sentName;
    // Looks at the payment line while it is being sent, as the receipt's payments are empty again
    // once the collection has closed.
    host.answer = [&](RetailRequest code, const QString &) {
        if (code == R::SendPaymentLine) {
            sentDevice = engine.Receipt.Payments().at(0).DeviceNo;
            sentName = engine.Receipt.Payments().at(0).Name.text();
        }
        return code == R::DeviceReceiptOpen ? 0 : 1;
    };
    // The typed 25.50 is the amount registered. From the key's own parameters the line takes the
    // device number 3 and the name ΠΡΟΚΑΤΑΒΟΛΗ.
    play(QStringLiteral("25.50[PREPAY,3,0,ΠΡΟΚΑΤΑΒΟΛΗ]"));
    EXPECT_EQ(captions, QStringList{QStringLiteral("Τιμολόγιο")}) << "the typed amount is not asked";
    ASSERT_EQ(registered.size(), 1);
    EXPECT_EQ(registered[0].first, QStringLiteral("ΤΙΜ-55"));
    EXPECT_DOUBLE_EQ(registered[0].second, 25.5);
    EXPECT_EQ(sentDevice, 3);
    EXPECT_EQ(sentName, QStringLiteral("ΠΡΟΚΑΤΑΒΟΛΗ"));
    EXPECT_TRUE(host.sent(R::CloseCollection));
    EXPECT_TRUE(engine.Receipt.Payments().empty());
}

// The card terminal behind the station's driver, through the sales window's
// base layer: a layer above it lets every line and payment be committed and
// stored.
class PassLayer final : public TRetailRequestLayer
{
protected:
    // Answers 1 to the questions that would otherwise stop a line, a payment or the storing of the
    // receipt. The 0 for other requests lets them go on to the layer below, which is where the
    // payment reaches the driver.
    qint32 HandleRequest(const QString &, RetailRequest code, const TRetailRequestLine *) override
    {
        switch (code) {
        case R::MayCommitLine:
        case R::MayCommitPayment:
        case R::StoreReceipt:
        case R::SaveReceipt:
            return 1;
        default:
            return 0;
        }
    }
};

// Keeps the texts of the boxes instead of showing them, so a test can run without a user to close
// them.
class BoxWindow final : public TRetailWindow
{
public:
    void ShowMessageBox(const T_RMessage &message) override { boxes << message.Text; }
    QStringList boxes;
};

class RetailCardTerminal : public ::testing::Test
{
protected:
    // Builds the route a card payment takes, from the engine through the passing layer to the base
    // layer and its driver, and leaves a receipt of 12.50 at its subtotal.
    RetailCardTerminal()
    {
        // The driver and the engine have to agree on the tax: department 1 points to the rate at
        // index 1, which is 24.0, and the item's code Α stands for the same rate in the engine's
        // table.
        driver.SetVatRates({0.0, 24.0});
        EditDepartments(driver)->resize(2);
        EditDepartments(driver)[1].VatIndex = 1;
        // Says that the first terminal is there. With 0 the card payment skips the terminal and
        // goes to the device alone.
        Planted(driver, &TPosDriverFields::Eft1Available) = 1;
        // Five fields, each closed by character 30, the last one too. The fourth, T77, is the
        // terminal id expected later in the payment line.
        EditSettings(driver)->EftParams = QStringLiteral("host") + QChar(30) + u"9000" + QChar(30) + u"1" + QChar(30) + u"T77"
            + QChar(30) + u"30" + QChar(30);
        top.SetLowerLayer(&base);
        host.layer = &top;
        engine.SetupSettings().VatTable[1] = {QChar(u'Α'), 24.0};
        host.OnRequestPayment = [](double, QString &signature, QString &) {
            signature = QStringLiteral("SIGNATURE-TEXT");
            return true;
        };
        host.OnSendKeys = [](const QString &) { return true; };
        // Passes on the driver's last error, so an old error of the device could turn up in a
        // message unless the payment's own reason is used.
        host.OnGetDeviceError = [this](qint32 &code, QString &text) {
            code = driver.GetLastError().Code;
            text = driver.GetLastError().Text;
            return true;
        };
        // Finds an item for whatever code is asked, so the tests depend on no stored items.
        host.OnFindItem = [](const QString &code, qint32, TItemRec &item) {
            item.PriceId = 1;
            item.ItemId = 1;
            item.Barcode = code;
            item.Description = QStringLiteral("ΨΩΜΙ");
            item.Price = 12.50;
            item.VatCode = QChar(u'Α');
            item.Department = 1;
            return 1;
        };
        TPayModeRec cash = PayMode(11, 1, QStringLiteral("ΜΕΤΡΗΤΑ"), 41, 1);
        TPayModeRec card = PayMode(12, 2, QStringLiteral("ΚΑΡΤΑ"), 42);
        // Both fields are needed to send this mode to the first terminal; the cash mode keeps the
        // defaults.
        card.EnablePos = true;
        card.EftTerminal = 1;
        engine.Payments.SetPayModes({cash, card});
        engine.SetState(S::Closed);
        engine.SetState(S::Free);
        engine.PlayMacro(QStringLiteral("1001[ENTER][SUBTOTAL]"));
    }
    // The dialog belongs to a registry shared by all tests and its lambdas refer to locals of the
    // test that set them. Left in place, it could be called by a later test after those locals are
    // gone.
    ~RetailCardTerminal() override { PeripheralRegistry().EftDialog = nullptr; }

    // The order of these members matters: the host refers to the engine, and the base layer to the
    // engine, the driver and the window, so those must be built first and destroyed last.
    T_Retail engine;
    FakeRetailHost host{engine};
    RecordingPosDM driver;
    BoxWindow window;
    TRetailBaseRequests base{engine, &driver, window};
    PassLayer top;
};

TEST_F(RetailCardTerminal, AnApprovedPaymentFillsTheLineFromTheTerminal)
{
    QList<double> amounts;
    // Approves the payment and fills the fields whose way into the payment line is checked below.
    // The amounts are kept to show that the terminal was asked exactly once.
    PeripheralRegistry().EftDialog = [&amounts](const TEftTransaction &transaction) {
        amounts << transaction.Amount;
        TEftOutcome outcome;
        outcome.Approved = true;
        outcome.CardNumber = QStringLiteral("############1234");
        outcome.Timestamp = QStringLiteral("20261213101500");
        outcome.ReceiptNumber = QStringLiteral("42");
        outcome.RetrievalReference = QStringLiteral("RRN9");
        outcome.TerminalId = QStringLiteral("TID-1");
        outcome.TransactionId = QStringLiteral("TX-1");
        return outcome;
    };
    engine.PlayMacro(QStringLiteral("12,50[CARD]"));
    ASSERT_EQ(engine.State(), S::Change) << window.boxes.join(u'|').toStdString();
    EXPECT_EQ(amounts, QList<double>{12.5});
    const TPayLineRec &line = engine.Receipt.ChangePayment(0, TestReceiptKey());
    // The run of masking characters shrinks to a single one before the last four digits.
    EXPECT_EQ(line.CardNo.text(), QStringLiteral("#1234"));
    // Time, receipt number and retrieval reference are joined by slashes in this order. The
    // terminal's text below ends in a slash, as this outcome gives nothing to follow it.
    EXPECT_EQ(line.TransactionInfo.text(), QStringLiteral("20261213101500/42/RRN9"));
    EXPECT_EQ(line.TerminalInfo.text(), QStringLiteral("TID-1/"));
    EXPECT_EQ(line.PrvTransactionId.text(), QStringLiteral("TX-1"));
    EXPECT_EQ(line.PrvSignature.text(), QStringLiteral("SIGNATURE-TEXT"));
    EXPECT_EQ(line.PrvTerminalId.text(), QStringLiteral("T77"));
    // No card terminal stays chosen once the payment is done: a card request
    // that is not a payment's own reaches no terminal.
    EXPECT_EQ(engine.Request(R::CardPayment, QStringLiteral("1,00")), 1);
    EXPECT_EQ(amounts, QList<double>{12.5});
}

// The provider's two texts of a card payment go with its requests: to the
// terminal with the payment, and to the device with its payment line.
TEST_F(RetailCardTerminal, TheProviderTextsGoToTheTerminalAndWithThePaymentLine)
{
    // Replaces the fixture's callback, which leaves the second text empty, so that a loss or a
    // swap of the two texts would show.
    host.OnRequestPayment = [](double, QString &signature, QString &clearText) {
        signature = QStringLiteral("SIGNED");
        clearText = QStringLiteral("CLEAR");
        return true;
    };
    QStringList seen;
    // Joins the two texts in the form the recording driver uses, so the same expected string
    // serves for the terminal and for the device.
    PeripheralRegistry().EftDialog = [&seen](const TEftTransaction &transaction) {
        seen << transaction.ProviderText2 + u'|' + transaction.ProviderText3;
        TEftOutcome outcome;
        outcome.Approved = true;
        return outcome;
    };
    engine.PlayMacro(QStringLiteral("12,50[CARD]"));
    ASSERT_EQ(engine.State(), S::Change) << window.boxes.join(u'|').toStdString();
    EXPECT_EQ(seen, QStringList{QStringLiteral("SIGNED|CLEAR")});
    EXPECT_EQ(driver.paymentTexts, QStringList{QStringLiteral("SIGNED|CLEAR")});
    EXPECT_EQ(engine.Receipt.Payments().front().PrvSignature.text(), QStringLiteral("SIGNED"));
}

// The terminal declined: once its window has closed the till says so in its own
// words, with the terminal's code, and no earlier error of the device in its
// place; the payment line goes.
TEST_F(RetailCardTerminal, ADeclinedCardIsToldByTheTill)
{
    // Plants an older device error about paper. The box must still give the terminal's answer,
    // which fails if the message is taken from the device's last error.
    Planted(driver, &TPosDriverFields::LastError) = TPointOfSalesError{1, 12, QStringLiteral("ΧΑΡΤΙ")};
    PeripheralRegistry().EftDialog = [](const TEftTransaction &) {
        // Approved is left unset, which counts as declined. The answer's text ends up inside the
        // till's own sentence, after the pay mode and the amount.
        TEftOutcome outcome;
        outcome.Answer = QStringLiteral("η κάρτα απορρίφθηκε [C2 CARD_DECLINED]");
        return outcome;
    };
    engine.PlayMacro(QStringLiteral("12,50[CARD]"));
    EXPECT_EQ(engine.State(), S::Subtotal);
    EXPECT_EQ(window.boxes, QStringList{QStringLiteral("Η πληρωμή ΚΑΡΤΑ 12,50 δεν έγινε: η κάρτα απορρίφθηκε [C2 "
                                                       "CARD_DECLINED].")});
    // Allows an emptied line to remain in the list, but neither a committed one nor one that still
    // carries the 12,50.
    EXPECT_TRUE(std::none_of(engine.Receipt.Payments().begin(), engine.Receipt.Payments().end(),
                             [](const TPayLineRec &line) { return line.Committed || line.Amount != 0.0; }))
        << "no line of the declined amount stays";
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Paid, 0.0);
}

TEST_F(RetailCardTerminal, ARefusedPaymentOrAMissingTerminalCancelsTheLine)
{
    // An outcome with nothing filled in is a refusal, so approval has to be stated explicitly. The
    // receipt returns to its subtotal, which lets the same macro be played again below.
    PeripheralRegistry().EftDialog = [](const TEftTransaction &) { return TEftOutcome{}; };
    engine.PlayMacro(QStringLiteral("12,50[CARD]"));
    EXPECT_EQ(engine.State(), S::Subtotal);
    ASSERT_FALSE(engine.Receipt.Payments().empty());
    EXPECT_FALSE(engine.Receipt.Payments().back().Committed);
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Paid, 0.0);

    // The driver still reports a terminal but no dialog serves it. The payment is refused with a
    // box, not passed on to the device as if the card had been charged.
    PeripheralRegistry().EftDialog = nullptr;
    engine.PlayMacro(QStringLiteral("12,50[CARD]"));
    EXPECT_EQ(engine.State(), S::Subtotal);
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Paid, 0.0);
    ASSERT_FALSE(window.boxes.isEmpty());
    EXPECT_TRUE(window.boxes.last().contains(QStringLiteral("δεν είναι ακόμη διαθέσιμη")))
        << window.boxes.last().toStdString();

    Planted(driver, &TPosDriverFields::Eft1Available) = 0;
    engine.PlayMacro(QStringLiteral("12,50[CARD]"));
    EXPECT_EQ(engine.State(), S::Change) << "without a terminal the card payment goes to the device alone";
}

// The device's payment number of a pay mode that names none follows its pay
// kind, with the driver's own names; the station's zero-pay setting keeps 0.
struct DevicePaymentCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores only.
    const char *name;
    qint32 payKind;
    qint32 modeDeviceNo;
    bool zeroPay;
    qint32 deviceNo;
    // Expected to be 1 only where the device number was derived from the pay kind.
    quint8 defaultNames;
};

class RetailDevicePayment : public RetailPayments, public ::testing::WithParamInterface<DevicePaymentCase>
{
};

TEST_P(RetailDevicePayment, APayModeWithoutANumberPrintsUnderItsPayKinds)
{
    const DevicePaymentCase &c = GetParam();
    TPayModeRec mode = PayMode(21, 9, QStringLiteral("ΤΡΟΠΟΣ"), c.payKind);
    mode.DeviceNo = c.modeDeviceNo;
    engine.Payments.SetPayModes({mode});
    engine.Payments.SetZeroPay(c.zeroPay);
    TPayLineRec line;
    // Starts from an empty record, so the values compared afterwards come from applying the mode.
    ClearRecord(line);
    // The 9 is the mode's code; its Id is 21.
    ASSERT_TRUE(engine.Payments.ApplyPayMode(line, 9));
    EXPECT_EQ(line.DeviceNo, c.deviceNo);
    EXPECT_EQ(line.DefaultNames, c.defaultNames);
    EXPECT_EQ(line.PayKind, c.payKind);
}

// Kinds 41, 42 and 43 give 1, 2 and 3, while 44 and 46 both give 4, so the number stops growing
// there. Kinds 40 and 47 lie just outside the range and give 0 without default names. A mode's own
// 7 wins over the 2 of its kind, and the zero-pay setting suppresses the 1 that cash would get.
INSTANTIATE_TEST_SUITE_P(Kinds, RetailDevicePayment,
    ::testing::Values(DevicePaymentCase{"cash", 41, 0, false, 1, 1}, DevicePaymentCase{"card", 42, 0, false, 2, 1},
        DevicePaymentCase{"firstOther", 43, 0, false, 3, 1}, DevicePaymentCase{"other44", 44, 0, false, 4, 1},
        DevicePaymentCase{"lastOther", 46, 0, false, 4, 1}, DevicePaymentCase{"belowCash", 40, 0, false, 0, 0},
        DevicePaymentCase{"aboveOthers", 47, 0, false, 0, 0}, DevicePaymentCase{"ownNumber", 42, 7, false, 7, 0},
        DevicePaymentCase{"zeroPay", 41, 0, true, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// What the cashier types into a payment line's row reaches the line only
// through the engine, and only when the window takes the change.
TEST_F(RetailPayments, AnEditedPaymentLineIsTakenOrPutBackByTheWindowsAnswer)
{
    // Only proposes the payment, which leaves a single uncommitted line to edit.
    play(QStringLiteral("[CASH]"));
    ASSERT_EQ(engine.Receipt.Payments().size(), 1u);
    const TPayLineRec before = engine.Receipt.Payments()[0];
    // The numbers belong together: 12.0 in a currency with rate 2.0 is 6.0 locally.
    TPaymentLineEdit edit;
    edit.CurrencyAmount = 12.0;
    edit.Amount = 6.0;
    edit.PmId = 12;
    edit.PmCode = 2;
    edit.Rate = 2.0;

    QList<qint32> asked;
    double seenAmount = 0.0;
    // Line numbers count from 1 here, so the index is one less. The amount is read during the call
    // because a refusal puts the old line back right after it.
    host.OnPaymentLineChanged = [&](qint32 &n) {
        asked << n;
        seenAmount = engine.Receipt.Payments()[std::size_t(n - 1)].Amount;
        return false;
    };
    EXPECT_FALSE(engine.Payments.ChangePaymentLine(1, edit));
    EXPECT_EQ(asked, QList<qint32>{1});
    EXPECT_DOUBLE_EQ(seenAmount, 6.0) << "the window is asked with the change in the line";
    // Compares the whole record byte by byte, so a field that was changed and not restored is
    // found even if no check names it.
    EXPECT_EQ(std::memcmp(&engine.Receipt.Payments()[0], &before, sizeof before), 0) << "refused: the line as it was";

    host.OnPaymentLineChanged = [&](qint32 &n) {
        asked << n;
        return true;
    };
    EXPECT_TRUE(engine.Payments.ChangePaymentLine(1, edit));
    const TPayLineRec &after = engine.Receipt.ChangePayment(0, TestReceiptKey());
    EXPECT_DOUBLE_EQ(after.CurrencyAmount, 12.0);
    EXPECT_DOUBLE_EQ(after.Amount, 6.0);
    EXPECT_EQ(after.PmId, 12);
    EXPECT_EQ(after.PmCode, 2);
    EXPECT_DOUBLE_EQ(after.Rate, 2.0);
    EXPECT_EQ(after.PayKind, before.PayKind) << "only the row's fields change";

    // The two numbers next to the only valid one, 1. Both must be refused before the window is
    // asked, so the count stays at the two calls made above.
    for (const qint32 n : {0, 2}) {
        EXPECT_FALSE(engine.Payments.ChangePaymentLine(n, edit)) << n;
    }
    EXPECT_EQ(asked.size(), 2) << "a line that is not there asks nothing";
}

} // namespace
