/*
 * Drives a T_Retail engine against a fake host that answers requests from a script, and checks a
 * receipt from start-up through completion, voiding and recovery after a restart. openReceipt
 * builds a receipt in a chosen state and journals it; a test then scripts the host, runs an engine
 * operation and reads the outcome from the engine's state, the requests and boxes the host
 * recorded, and the journal file. A positive answer means success and -1 failure, and a request
 * left without an answer does not succeed either. Recovery is tested with a second engine that
 * reads the journal the first one wrote.
 */
#include "fakeretailhost.h"
#include <testsupport/retailaccess.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The members are built in the order declared and destroyed in reverse, so the host, which refers
// to the engine, goes before it, and the directory holding the journal goes last.
class RetailReceipt : public ::testing::Test
{
protected:
    RetailReceipt()
    {
        // Greek capital alpha has the code 0xC1 in the Greek single-byte code pages, and that is
        // the VatCode openReceipt gives its line.
        engine.SetupSettings().VatTable[1] = {QChar(u'Α'), 24};
        // The journal lives in the fixture's own temporary directory, so one test cannot recover a
        // receipt left by another.
        engine.Journal.SetPath(dir.filePath(QStringLiteral("tmprec.dat")));
        // Start sends these four requests first and needs them to succeed. A test that assigns
        // host.answers as a whole drops them; one that sets single entries keeps them.
        host.answers = {{RetailRequest::ConnectDevice, 1}, {RetailRequest::RefreshDeviceState, 1}, {RetailRequest::StatusPanels, 1}, {RetailRequest::FooterLines, 1}};
    }

    // Looks at the disk and not at the engine, because the file is what a restarted till would
    // find.
    bool journalExists() const { return QFile::exists(engine.Journal.Path()); }

    qint32 count(RetailRequest code) const { return qint32(host.codes().count(code)); }

    // An open receipt of one committed line of 5.00 in the given state.
    void openReceipt(RetailState state, double paid)
    {
        host.logIn(1);
        engine.SetState(RetailState::Sales);
        // Two pieces at 2.50 make the 5.00 due that the tests measure payments against: 4.00 is
        // too little, 5.00 is exact and 10.00 leaves 5.00 change.
        auto line = std::make_unique<TSaleLine>();
        line->rec.Committed = 1;
        line->rec.PriceId = 1;
        line->rec.Quantity = 2;
        line->rec.Price = 2.5;
        line->rec.VatCode = char(0xC1);
        // The line is moved into the receipt and the local pointer is empty afterwards, so its
        // fields have to be filled in before this call.
        engine.Receipt.AddLine(std::move(line), TestReceiptKey());
        engine.RecalcReceiptTotals();
        // Puts the line on disk as well as in memory. The recovery tests rebuild the receipt from
        // this file, and tests that expect the journal to disappear need it to exist first.
        engine.Journal.WriteJournal(JournalRecord::SaleLine, 0, -1);
        // The states are compared by their order in the enum. A receipt asked for in Payment
        // passes both conditions and so goes through Subtotal first, while one asked for in Sales
        // stays where it is.
        if (state >= RetailState::Subtotal)
            engine.SetState(RetailState::Subtotal);
        if (state >= RetailState::Payment)
            engine.SetState(RetailState::Payment);
        // With nothing paid the receipt gets no payment line at all, not one of zero.
        if (paid > 0) {
            // Paid in cash, the payment's record in the journal as its commit leaves it.
            TPayLineRec payment{};
            payment.Committed = 1;
            payment.PayKind = 41;
            payment.Amount = paid;
            engine.Receipt.AddPayment(payment, TestReceiptKey());
            engine.Receipt.PointAtPayment(1, TestReceiptKey());
            engine.Journal.WriteJournal(JournalRecord::Payment, 0, -1);
        }
        // The paid sum is set apart from the payment lines, so a test can change it later without
        // touching them; the completion test raises it from 4.00 to 10.00 this way.
        engine.Receipt.SetPaid(paid, TestReceiptKey());
        // Forgets the requests made while arranging, so a test sees those of its own operation.
        // The scripted answers survive a clear, which the voiding test relies on.
        host.clear();
    }

    QTemporaryDir dir;
    T_Retail engine;
    FakeRetailHost host{engine};
};

// Checks a successful start first, then two that fail: one for an engine with no host attached and
// one for a host that refuses the set-up of the window.
TEST_F(RetailReceipt, StartConnectsTheDeviceAndClosesTheTill)
{
    // Start is expected to turn this value into 100, so it has to differ from that beforehand.
    engine.Lines.SetupLineSettings().BarcodeCheck = QStringLiteral("1");
    ASSERT_TRUE(engine.Start());
    EXPECT_EQ(engine.State(), RetailState::Closed);
    EXPECT_EQ(engine.Lines.LineSettings().BarcodeCheck, QStringLiteral("100"));
    const QList<RetailRequest> codes = host.codes();
    ASSERT_GE(codes.size(), 4);
    EXPECT_EQ(codes.mid(0, 4), (QList<RetailRequest>{RetailRequest::ConnectDevice, RetailRequest::RefreshDeviceState,
                                                   RetailRequest::StatusPanels, RetailRequest::FooterLines}));
    EXPECT_TRUE(host.sent(RetailRequest::DeviceReceiptOpen)) << "the recovery asks whether the device holds a receipt";

    T_Retail unwired;
    EXPECT_FALSE(unwired.Start()) << "no OnCommand, no start";

    host.clear();
    // The device requests before this one still answer 1, so the failure comes from this answer
    // alone.
    host.answers[RetailRequest::StatusPanels] = 0;
    EXPECT_FALSE(engine.Start()) << "the window's own set-up decides";
}

// A request answered with -1 makes the engine ask the host for the device's error code and text.
// The box and the log entry are both built from that pair.
TEST_F(RetailReceipt, DeviceFailureShowsThePosErrorBox)
{
    host.answers[RetailRequest::RefreshDeviceState] = -1;
    host.OnGetDeviceError = [](qint32 &code, QString &text) {
        code = 12;
        text = QStringLiteral("ΧΑΡΤΙ");
        return true;
    };
    EXPECT_FALSE(engine.Start());
    ASSERT_EQ(host.boxes.size(), 1);
    EXPECT_EQ(host.boxes[0].Text, QStringLiteral("Σφάλμα συστήματος POS: 12\r\nΧΑΡΤΙ"));
    EXPECT_EQ(host.boxes[0].Line1, QStringLiteral("ΣΦΑΛΜΑ POS:12"));
    EXPECT_EQ(host.boxes[0].Line2, QStringLiteral("ΧΑΡΤΙ"));
    EXPECT_EQ(host.boxes[0].MsgKind, 2);
    const auto logged = std::find_if(host.requests.begin(), host.requests.end(), [](const auto &r) { return r.first == RetailRequest::LogDeviceError; });
    // Ends the test here if nothing was logged, since the next line dereferences the iterator.
    ASSERT_NE(logged, host.requests.end());
    // The log pads the error code to four digits, so 12 becomes 0012, while the box shows it as it
    // is.
    EXPECT_EQ(logged->second, QStringLiteral("FISCAL ERROR: 0012  CMD:0035  MSG: ΧΑΡΤΙ"));

    host.clear();
    host.OnGetDeviceError = [](qint32 &code, QString &) {
        code = 0;
        return true;
    };
    // The request itself still answers -1, so the caller is told of the failure; code 0 suppresses
    // just the box and the log entry.
    EXPECT_FALSE(engine.Fiscal.DeviceRequest(RetailRequest::RefreshDeviceState));
    EXPECT_TRUE(host.boxes.isEmpty()) << "error code 0 fails silently";
    EXPECT_FALSE(host.sent(RetailRequest::LogDeviceError));
}

// Tries the seven requests in the four fiscal modes, 28 pairs in all, and compares the return
// value and the host's record with the table below.
TEST_F(RetailReceipt, FiscalModeDecidesWhichRequestsReachTheDevice)
{
    using R = RetailRequest;
    const RetailRequest codes[] = {R::OpenDeviceReceipt, R::SendSaleLine,        R::PrintTotal,
                                   R::SendPaymentLine,   R::FinishDeviceReceipt, R::VoidDeviceReceipt,
                                   R::CloseReceiptInCash};
    struct Case
    {
        ReceiptFiscalMode mode;
        QList<RetailRequest> reaching;
    };
    // AtClosing lets through just the two requests that close a receipt. PaymentsAtClosing holds
    // back SendPaymentLine and nothing else, and NoDevice holds back the lot.
    const Case cases[] = {
        {ReceiptFiscalMode::Immediate, {R::OpenDeviceReceipt, R::SendSaleLine, R::PrintTotal, R::SendPaymentLine, R::FinishDeviceReceipt,
             R::VoidDeviceReceipt, R::CloseReceiptInCash}},
        {ReceiptFiscalMode::AtClosing, {R::FinishDeviceReceipt, R::CloseReceiptInCash}},
        {ReceiptFiscalMode::PaymentsAtClosing, {R::OpenDeviceReceipt, R::SendSaleLine, R::PrintTotal, R::FinishDeviceReceipt, R::VoidDeviceReceipt,
             R::CloseReceiptInCash}},
        {ReceiptFiscalMode::NoDevice, {}},
    };
    // Failing answers tell the two outcomes apart: a request that reaches the host returns false,
    // and one held back returns true. With answers of 1 both would return true.
    host.answers.clear();
    for (const RetailRequest code : codes)
        host.answers[code] = -1;
    for (const Case &c : cases) {
        engine.Receipt.SetFiscalMode(c.mode, TestReceiptKey());
        for (const RetailRequest code : codes) {
            // Without this, a request recorded under the previous mode would still count as sent.
            host.clear();
            const bool reaches = c.reaching.contains(code);
            EXPECT_EQ(engine.Fiscal.FiscalRequest(code), !reaches)
                << int(c.mode) << " " << int(code) << ": a held-back request counts as successful";
            EXPECT_EQ(host.sent(code), reaches) << int(c.mode) << " " << int(code);
        }
    }
}

// Fills the receipt with leftovers first, namely a line, a comment, flags and another transaction
// type, so that a field the reset passes over would show.
TEST_F(RetailReceipt, ResetTakesTheTransactionTypeAndWarnsOfAnOpenDeviceReceipt)
{
    // The values are positional. The checks below find 15 again as TransSeries, 46 as ReceiptKind
    // and the final 7 as ReqCode.
    engine.Session.AddTransType({1, QStringLiteral("ΛΙΑΝΙΚΗ"), ReceiptFiscalMode::PaymentsAtClosing, 15, 46, 1, 1, 0, 1, 1, 1, 7});
    engine.SetupSettings().DefaultReceiptFlags = 6;
    // The planted 1 must be replaced and not merged: the check expects 6, where combining the bits
    // would give 7.
    TRetailTestAccess::PlantReceiptFlags(engine, 1);
    openReceipt(RetailState::Sales, 0);
    TRetailTestAccess::PlantComment(engine, QStringLiteral("σχόλιο"));
    // Any number but 1 would do here; it shows that the reset goes back to the first type and does
    // not keep the current one.
    engine.Receipt.SetTransactionType(9, TestReceiptKey());
    host.answers[RetailRequest::DeviceReceiptOpen] = 1;
    engine.ResetReceipt();
    const TReceiptRec &r = engine.Receipt.Header();
    EXPECT_TRUE(engine.Receipt.Lines().empty());
    EXPECT_EQ(r.TransType, 1) << "every receipt starts with the first transaction type";
    EXPECT_EQ(r.TransName.text(), QStringLiteral("ΛΙΑΝΙΚΗ"));
    EXPECT_EQ(engine.Receipt.FiscalMode(), ReceiptFiscalMode::PaymentsAtClosing);
    EXPECT_EQ(r.TransSeries, 15);
    EXPECT_EQ(r.ReceiptKind, 46);
    EXPECT_EQ(r.Fiscal, 1);
    EXPECT_EQ(r.ReqCode, 7);
    EXPECT_EQ(TRetailTestAccess::ReceiptFlagBits(engine), 6u);
    EXPECT_TRUE(engine.ReceiptComment().isEmpty());
    // The open device receipt causes a warning but does not stop the reset, as the fields checked
    // above were already renewed.
    ASSERT_EQ(host.boxes.size(), 1);
    EXPECT_EQ(host.boxes[0].Text, QStringLiteral("Υπάρχει ανοιχτή απόδειξη"));
    EXPECT_EQ(host.boxes[0].Line2, QStringLiteral("ΑΠΟΔΕΙΞΗ"));
    const QList<RetailRequest> order = host.codes();
    EXPECT_LT(order.indexOf(RetailRequest::ClearReceiptViews), order.indexOf(RetailRequest::TransactionChanged));

    // The transaction type still has Fiscal 1, as the first half showed, so the 0 expected now
    // comes from training mode.
    TRetailTestAccess::PlantTraining(engine, true);
    host.answers[RetailRequest::DeviceReceiptOpen] = 0;
    engine.ResetReceipt();
    EXPECT_EQ(engine.Receipt.Header().Fiscal, 0) << "training receipts are never fiscal";
}

// Two characters are typed but a single line opens: the first opens it and the second goes into
// the same line.
TEST_F(RetailReceipt, TypingInTheFreeTillOpensOneNewLine)
{
    host.logIn(1);
    host.clear();
    engine.ExecuteKeyMacro(0, QStringLiteral("12"), true);
    EXPECT_EQ(engine.Receipt.Lines().size(), 1u);
    EXPECT_EQ(engine.Receipt.Header().SaleCount, 1);
    EXPECT_EQ(count(RetailRequest::NewLineOpened), 1);
    EXPECT_EQ(engine.CurrentInputMode(), 1);

    // Commits the typed line and adds an uncommitted one behind it, so the refresh has one line to
    // keep and one to drop. The count is two before and after, which is why the Committed flags
    // are checked as well.
    engine.Receipt.ChangeLine(engine.Receipt.Lines().size() - 1, TestReceiptKey()).rec.Committed = 1;
    engine.Receipt.AddLine(std::make_unique<TSaleLine>(), TestReceiptKey());
    engine.RefreshReceipt();
    ASSERT_EQ(engine.Receipt.Lines().size(), 2u) << "the uncommitted line is dropped and a fresh one opened";
    EXPECT_TRUE(engine.Receipt.Lines()[0].rec.Committed);
    EXPECT_FALSE(engine.Receipt.Lines()[1].rec.Committed);
    EXPECT_FALSE(engine.InsideCallback());
}

TEST_F(RetailReceipt, CompletionStoresClosesAndEndsInTheChange)
{
    openReceipt(RetailState::Payment, 4.0);
    EXPECT_FALSE(engine.Closing.CompleteReceipt()) << "less paid than due";
    // The paid sum is checked before anything is asked of the host, so a refused completion has
    // nothing to undo.
    EXPECT_TRUE(host.requests.isEmpty());

    engine.Receipt.SetPaid(10.0, TestReceiptKey());
    // The voucher's amount stays zero; it is here for its id, which must still be held after
    // completion and must not be released.
    TPayLineRec voucher{};
    voucher.Committed = 1;
    voucher.VoucherId = 77;
    engine.Receipt.AddPayment(voucher, TestReceiptKey());
    QList<qint32> released;
    host.OnReleaseGiftVoucher = [&](qint32 id) { released.append(id); };
    // With this setting the drawer is expected to open, and the order checks below depend on that
    // request being sent.
    engine.SetupSettings().DrawerOpenWhen = 2;
    // All three start as true, so the comparison with an array of false values proves that
    // completion resets them.
    engine.Session.SetOrderConversions({true, true, true});
    host.answers = {{RetailRequest::StoreReceipt, 1}, {RetailRequest::FinishDeviceReceipt, 1}, {RetailRequest::SaveReceipt, 1}, {RetailRequest::LastReceiptNo, 1}, {RetailRequest::OpenDrawer, 1}};
    EXPECT_TRUE(engine.Closing.CompleteReceipt());
    EXPECT_EQ(engine.State(), RetailState::Change);
    EXPECT_FALSE(journalExists());
    EXPECT_EQ(engine.Receipt.EndKind(), ReceiptEndKind::Finished);
    EXPECT_TRUE(released.isEmpty()) << "the store uses the voucher the receipt holds";
    EXPECT_EQ(engine.Receipt.HeldVouchers(), QList<qint32>{77}) << "held as the store stored it";
    EXPECT_EQ(engine.Session.OrderConversions(), (std::array<bool, 3>{}));
    // Storing comes before the device closes the receipt, and the drawer and SaveReceipt both come
    // after it. Between those last two no order is demanded.
    const QList<RetailRequest> c = host.codes();
    EXPECT_LT(c.indexOf(RetailRequest::StoreReceipt), c.indexOf(RetailRequest::FinishDeviceReceipt)) << "stored before the device closes it";
    EXPECT_LT(c.indexOf(RetailRequest::FinishDeviceReceipt), c.indexOf(RetailRequest::OpenDrawer)) << "drawer after the device closed the receipt";
    EXPECT_LT(c.indexOf(RetailRequest::FinishDeviceReceipt), c.indexOf(RetailRequest::SaveReceipt));
    // The display line is 20 characters wide: a label padded to 12, a colon, and the amount
    // right-aligned in 7 with a decimal comma. The 5,00 is 10.00 paid less 5.00 due.
    EXPECT_EQ(engine.DisplayMessage().Line2, QStringLiteral("ΡΕΣΤΑ       :   5,00"));
}

// StoreReceipt gets no answer here, so storing fails. The receipt must stay in Payment with its
// journal on disk, or a paid sale would be lost.
TEST_F(RetailReceipt, CompletionStopsWhenTheReceiptCannotBeStored)
{
    openReceipt(RetailState::Payment, 5.0);
    host.answers = {{RetailRequest::FinishDeviceReceipt, 1}};
    EXPECT_FALSE(engine.Closing.CompleteReceipt());
    EXPECT_EQ(engine.State(), RetailState::Payment);
    EXPECT_FALSE(host.sent(RetailRequest::FinishDeviceReceipt)) << "the device never closes a receipt that was not stored";
    ASSERT_EQ(host.boxes.size(), 1);
    EXPECT_EQ(host.boxes[0].Text, QStringLiteral("Σφάλμα στην καταχώρηση της απόδειξης-1"));
    EXPECT_TRUE(journalExists());
    // The end kind is set before storing is tried. Recovery depends on it to tell a receipt paid
    // in full from one that was still taking payments.
    EXPECT_EQ(engine.Receipt.EndKind(), ReceiptEndKind::Finished) << "the journal knows the receipt was paid";
}

// FinishDeviceReceipt has no answer here, so completion would fail if it still waited for the
// device.
TEST_F(RetailReceipt, WithoutFiscalDeviceTheReceiptIsStillStored)
{
    openReceipt(RetailState::Payment, 5.0);
    engine.Receipt.SetFiscalMode(ReceiptFiscalMode::NoDevice, TestReceiptKey());
    host.answers = {{RetailRequest::StoreReceipt, 1}, {RetailRequest::SaveReceipt, 1}};
    EXPECT_TRUE(engine.Closing.CompleteReceipt());
    EXPECT_EQ(engine.State(), RetailState::Change);
    EXPECT_TRUE(host.sent(RetailRequest::StoreReceipt));
    EXPECT_TRUE(host.sent(RetailRequest::SaveReceipt));
    EXPECT_FALSE(host.sent(RetailRequest::FinishDeviceReceipt));
    EXPECT_FALSE(host.sent(RetailRequest::LastReceiptNo));
}

// Runs the batch three times: the cashier answers No to the error question, then Yes, and finally
// there is no one to answer.
TEST_F(RetailReceipt, BatchedLinesRetryAfterNoAndVoidAfterYes)
{
    openReceipt(RetailState::Payment, 20.0);
    // With the line from openReceipt this makes three committed lines. The fourth, added below,
    // stays uncommitted and must not be sent.
    for (int i = 0; i < 2; ++i) {
        auto line = std::make_unique<TSaleLine>();
        line->rec.Committed = 1;
        engine.Receipt.AddLine(std::move(line), TestReceiptKey());
    }
    engine.Receipt.AddLine(std::make_unique<TSaleLine>(), TestReceiptKey());
    engine.Receipt.SetFiscalMode(ReceiptFiscalMode::AtClosing, TestReceiptKey());
    QList<qint32> sentLines;
    int failures = 1;
    host.answer = [&](RetailRequest code, const QString &) -> qint32 {
        if (code == RetailRequest::SendSaleLine) {
            // SaleCount tells which line the engine is sending at that moment, counted from 1.
            sentLines.append(engine.Receipt.Header().SaleCount);
            if (engine.Receipt.Header().SaleCount == 2 && failures-- > 0)
                return -1;
        }
        return 1;
    };
    int asked = 0;
    // Returning false means No, which sends the failed line again; true means Yes, which gives up
    // the batch.
    host.OnConfirm = [&](const T_RMessage &message) {
        ++asked;
        // The text fills the 20 characters of a display line, so its last word is cut short.
        EXPECT_EQ(message.Line1, QStringLiteral("ΣΦΑΛΜΑ ΕΚΔΟΣΗΣ ΑΠΟΔΕ"));
        return false;
    };
    EXPECT_TRUE(engine.SendBatchedLines());
    EXPECT_EQ(sentLines, (QList<qint32>{1, 2, 2, 3})) << "No retries the failed line; uncommitted lines stay out";
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(engine.Receipt.Header().PaymentCount, 1);
    const QList<RetailRequest> c = host.codes();
    // The last sale line is compared with the total, so this covers the retried line too.
    EXPECT_LT(c.lastIndexOf(RetailRequest::SendSaleLine), c.indexOf(RetailRequest::PrintTotal));
    EXPECT_LT(c.indexOf(RetailRequest::PrintTotal), c.indexOf(RetailRequest::SendPaymentLine));

    host.clear();
    // The device now refuses sale lines and also says that it holds no open receipt, which is what
    // lets the Yes below void the sale.
    host.answer = [](RetailRequest code, const QString &) -> qint32 {
        return code == RetailRequest::SendSaleLine || code == RetailRequest::DeviceReceiptOpen ? -1 : 1;
    };
    host.OnConfirm = [](const T_RMessage &) { return true; };
    EXPECT_FALSE(engine.SendBatchedLines());
    EXPECT_EQ(engine.State(), RetailState::Free) << "Yes with no device receipt voids the receipt";
    EXPECT_TRUE(engine.Receipt.Lines().empty());
    EXPECT_FALSE(journalExists());
    EXPECT_FALSE(host.sent(RetailRequest::PrintTotal));

    host.clear();
    host.OnConfirm = nullptr;
    // The void emptied the receipt, so it needs a new line and its fiscal mode again before a
    // batch can fail.
    auto line = std::make_unique<TSaleLine>();
    line->rec.Committed = 1;
    engine.Receipt.AddLine(std::move(line), TestReceiptKey());
    engine.Receipt.SetFiscalMode(ReceiptFiscalMode::AtClosing, TestReceiptKey());
    EXPECT_FALSE(engine.SendBatchedLines()) << "nobody to ask: the sending stops instead of retrying for ever";
}

// Voids the same receipt twice: the first attempt cannot store it and must leave it untouched, and
// the second succeeds.
TEST_F(RetailReceipt, VoidingStoresTheReceiptAndFreesTheTill)
{
    openReceipt(RetailState::Sales, 0);
    // StoreReceipt is left out while the steps around it would succeed, so the refusal can be
    // traced to the storing.
    host.answers = {{RetailRequest::CutPaper, 1}, {RetailRequest::VoidDeviceReceipt, 1}, {RetailRequest::SaveReceipt, 1}};
    engine.Closing.VoidReceipt();
    EXPECT_EQ(engine.State(), RetailState::Sales) << "a receipt that cannot be stored is not voided";
    EXPECT_EQ(engine.Receipt.Header().VoidMark, 0);
    EXPECT_FALSE(host.sent(RetailRequest::VoidDeviceReceipt));

    host.clear();
    host.answers[RetailRequest::StoreReceipt] = 1;
    engine.Closing.VoidReceipt();
    EXPECT_EQ(engine.State(), RetailState::Free);
    EXPECT_FALSE(journalExists());
    const QList<RetailRequest> c = host.codes();
    EXPECT_LT(c.indexOf(RetailRequest::StoreReceipt), c.indexOf(RetailRequest::VoidDeviceReceipt));
    EXPECT_LT(c.indexOf(RetailRequest::VoidDeviceReceipt), c.indexOf(RetailRequest::SaveReceipt));
    EXPECT_TRUE(host.sent(RetailRequest::ClearReceiptViews)) << "the free till resets the receipt";
    // Open and not Voided, because by now the header belongs to the fresh receipt of the free
    // till.
    EXPECT_EQ(engine.Receipt.EndKind(), ReceiptEndKind::Open);
}

// One row of the recovery table. The first fields say what the journal and the device hold when
// the till stops, and the rest what must be true after the restart.
struct RecoveryCase
{
    // Becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char *name;
    RetailState state;
    // Needed beside the state, because the same state can call for different recoveries: a Payment
    // receipt marked Finished is just closed, while one still Open is sent again.
    ReceiptEndKind endKind;
    bool deviceOpen;
    RetailState finalState;
    // Whether StoreReceipt was sent during the restart, not whether the receipt had been stored
    // before it.
    bool stored;
    bool journalKept;
    bool voidedOnDevice; // the device's receipt was voided at start
    bool linesSent;      // the receipt's lines went to the device at start
};

// Takes the parameter through WithParamInterface because RetailReceipt already derives from Test;
// TestWithParam would bring in a second Test base.
class RetailRecovery : public RetailReceipt, public ::testing::WithParamInterface<RecoveryCase>
{
};

// The first engine writes the journal and plays no further part. The second one starts from that
// file, as a till does after a power cut.
TEST_P(RetailRecovery, JournalStateDecidesTheRecovery)
{
    const RecoveryCase &c = GetParam();
    // openReceipt can build Sales, Subtotal and Payment. The other states, such as Stored or
    // Locked, start as a Sales receipt and get their state planted below.
    openReceipt(c.state >= RetailState::Sales && c.state <= RetailState::Payment ? c.state : RetailState::Sales,
                5.0);
    // Plants the state directly instead of entering it through SetState, which can do work of its
    // own, such as resetting the receipt when the till becomes free.
    engine.Receipt.ChangeState(c.state, TestReceiptKey());
    engine.Receipt.EndAs(c.endKind, TestReceiptKey());
    // Written after both changes, so the status record carries the planted state and end kind.
    engine.Journal.WriteJournal(JournalRecord::Status, -1, -1);

    // Nothing passes between the engines but the journal's path and the VAT table, so what the
    // second one knows of the receipt comes from the file.
    T_Retail restarted;
    restarted.Journal.SetPath(engine.Journal.Path());
    restarted.SetupSettings().VatTable = engine.Settings().VatTable;
    FakeRetailHost after(restarted);
    after.answers = {{RetailRequest::ConnectDevice, 1}, {RetailRequest::RefreshDeviceState, 1}, {RetailRequest::StatusPanels, 1}, {RetailRequest::StoreReceipt, 1}, {RetailRequest::SaveReceipt, 1}, {RetailRequest::FinishDeviceReceipt, 1}, {RetailRequest::CutPaper, 1}, {RetailRequest::VoidDeviceReceipt, 1}, {RetailRequest::CloseReceiptInCash, 1},
                     {RetailRequest::OpenDeviceReceipt, 1}, {RetailRequest::SendSaleLine, 1}, {RetailRequest::PrintTotal, 1}, {RetailRequest::NextReceiptNo, 1}, {RetailRequest::SendPaymentLine, 1}};
    // The device holds the receipt until it closes or voids it.
    bool deviceOpen = c.deviceOpen;
    // Keeps deviceOpen up to date while Start runs: a successful close or void sets it to false,
    // and the next DeviceReceiptOpen then answers -1. A fixed answer would keep reporting a
    // receipt that recovery had already dealt with.
    after.answer = [&after, &deviceOpen](RetailRequest code, const QString &) {
        if (code == RetailRequest::DeviceReceiptOpen)
            return deviceOpen ? 1 : -1;
        const qint32 answer = after.answers.value(code, 0);
        if (answer > 0
            && (code == RetailRequest::FinishDeviceReceipt || code == RetailRequest::CloseReceiptInCash
                || code == RetailRequest::VoidDeviceReceipt))
            deviceOpen = false;
        return answer;
    };
    ASSERT_TRUE(restarted.Start());
    EXPECT_EQ(restarted.State(), c.finalState);
    EXPECT_EQ(after.sent(RetailRequest::StoreReceipt), c.stored);
    EXPECT_EQ(QFile::exists(engine.Journal.Path()), c.journalKept);
    EXPECT_EQ(restarted.RecoveredLocked(), c.state == RetailState::Locked);
    // Expected in all the cases, including those where the journal is dropped.
    EXPECT_TRUE(after.sent(RetailRequest::RecoveryKept));
    EXPECT_EQ(after.sent(RetailRequest::VoidDeviceReceipt), c.voidedOnDevice);
    EXPECT_EQ(after.sent(RetailRequest::SendSaleLine), c.linesSent);
    // A locked till keeps its journal too, but it is left out here; the Sales and Subtotal rows
    // remain.
    if (c.journalKept && c.state != RetailState::Locked) {
        EXPECT_EQ(restarted.Receipt.FiscalMode(), ReceiptFiscalMode::AtClosing)
            << "the receipt kept whole goes to the device in one batch";
        EXPECT_EQ(restarted.Receipt.Lines().front().rec.Quantity, 2) << "its lines are kept";
    }
}

// In the second row the device's partial receipt is voided, the lines are sent again, and since
// 5.00 is paid of 5.00 due the sale completes and ends in Change. A receipt already in Stored is
// not stored a second time.
const RecoveryCase recoveryCases[] = {
    {"AnOpenDeviceReceiptIsVoidedAndTheSaleKeptWhole", RetailState::Sales, ReceiptEndKind::Open, true, RetailState::Sales, false, true, true, false},
    {"APaidReceiptOpenOnTheDeviceIsSentAgainWhole", RetailState::Payment, ReceiptEndKind::Open, true, RetailState::Change, true, false, true, true},
    {"AReceiptTheDeviceLostIsKeptWhole", RetailState::Subtotal, ReceiptEndKind::Open, false, RetailState::Subtotal, false, true, false, false},
    {"PaidReceiptLostByTheDeviceIsCompleted", RetailState::Payment, ReceiptEndKind::Finished, false, RetailState::Closed, true, false, false, false},
    {"PaidReceiptOpenOnTheDeviceIsOnlyClosed", RetailState::Payment, ReceiptEndKind::Finished, true, RetailState::Closed, true, false, false, false},
    {"AVoidOpenOnTheDeviceIsVoidedThere", RetailState::Sales, ReceiptEndKind::Voided, true, RetailState::Closed, true, false, true, false},
    {"VoidingIsFinished", RetailState::Voiding, ReceiptEndKind::Voided, false, RetailState::Closed, true, false, false, false},
    {"StoredReceiptIsDropped", RetailState::Stored, ReceiptEndKind::Finished, false, RetailState::Closed, false, false, false, false},
    {"ClosedDeviceReceiptIsStored", RetailState::DeviceClosed, ReceiptEndKind::Finished, false, RetailState::Closed, true, false, false, false},
    {"LockedTillStaysLocked", RetailState::Locked, ReceiptEndKind::Open, false, RetailState::Locked, false, true, false, false},
};

// Names each case after its row, so a failure shows which situation broke and not just an index.
INSTANTIATE_TEST_SUITE_P(States, RetailRecovery, ::testing::ValuesIn(recoveryCases),
                         [](const auto &info) { return std::string(info.param.name); });

// openReceipt is not called, so there is no journal to say what the device's receipt was. The void
// is scripted to fail, which forces the fallback of closing it in cash.
TEST_F(RetailReceipt, NoJournalButAnOpenDeviceReceiptIsVoidedOrClosedInCash)
{
    host.answers[RetailRequest::DeviceReceiptOpen] = 1;
    host.answers[RetailRequest::VoidDeviceReceipt] = -1;
    host.answers[RetailRequest::CloseReceiptInCash] = 1;
    ASSERT_TRUE(engine.Start());
    const QList<RetailRequest> c = host.codes();
    // Checked first because indexOf gives -1 for a missing request, and that would satisfy the
    // comparison below.
    ASSERT_TRUE(c.contains(RetailRequest::VoidDeviceReceipt));
    EXPECT_LT(c.indexOf(RetailRequest::VoidDeviceReceipt), c.indexOf(RetailRequest::CloseReceiptInCash));
    EXPECT_EQ(engine.State(), RetailState::Closed);
    EXPECT_FALSE(TRetailTestAccess::InRecovery(engine));
}

} // namespace
