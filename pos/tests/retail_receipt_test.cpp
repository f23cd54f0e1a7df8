#include "fakeretailhost.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class RetailReceipt : public ::testing::Test
{
protected:
    RetailReceipt()
    {
        engine.VatTable[1] = {QChar(u'Α'), 24};
        engine.JournalPath = dir.filePath(QStringLiteral("tmprec.dat"));
        host.answers = {{39, 1}, {35, 1}, {56, 1}, {37, 1}};
    }

    bool journalExists() const { return QFile::exists(engine.JournalPath); }

    qint32 count(quint8 code) const { return qint32(host.codes().count(code)); }

    // An open receipt of one committed line of 5.00 in the given state.
    void openReceipt(quint8 state, double paid)
    {
        host.logIn(1);
        engine.SetState(3);
        auto line = std::make_unique<TSaleLine>();
        line->rec.Committed = 1;
        line->rec.PriceId = 1;
        line->rec.Quantity = 2;
        line->rec.Price = 2.5;
        line->rec.VatCode = char(0xC1);
        engine.SaleLines.push_back(std::move(line));
        engine.RecalcReceiptTotals();
        engine.WriteJournal(1, 0, -1);
        if (state >= 4)
            engine.SetState(4);
        if (state >= 5)
            engine.SetState(5);
        engine.Status.Receipt.Paid = paid;
        host.clear();
    }

    QTemporaryDir dir;
    T_Retail engine;
    FakeRetailHost host{engine};
};

TEST_F(RetailReceipt, StartConnectsTheDeviceAndClosesTheTill)
{
    engine.BarcodeCheck = QStringLiteral("1");
    ASSERT_TRUE(engine.Start());
    EXPECT_EQ(engine.State(), 1);
    EXPECT_EQ(engine.BarcodeCheck, QStringLiteral("100"));
    const QList<quint8> codes = host.codes();
    ASSERT_GE(codes.size(), 4);
    EXPECT_EQ(codes.mid(0, 4), (QList<quint8>{39, 35, 56, 37}));
    EXPECT_TRUE(host.sent(73)) << "the recovery asks whether the device holds a receipt";

    T_Retail unwired;
    EXPECT_FALSE(unwired.Start()) << "no OnCommand, no start";

    host.clear();
    host.answers[56] = 0;
    EXPECT_FALSE(engine.Start()) << "the window's own set-up decides";
}

TEST_F(RetailReceipt, DeviceFailureShowsThePosErrorBox)
{
    host.answers[35] = -1;
    engine.OnGetDeviceError = [](qint32 &code, QString &text) {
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
    const auto logged = std::find_if(host.requests.begin(), host.requests.end(), [](const auto &r) { return r.first == 99; });
    ASSERT_NE(logged, host.requests.end());
    EXPECT_EQ(logged->second, QStringLiteral("FISCAL ERROR: 0012  CMD:0035  MSG: ΧΑΡΤΙ"));

    host.clear();
    engine.OnGetDeviceError = [](qint32 &code, QString &) {
        code = 0;
        return true;
    };
    EXPECT_FALSE(engine.DeviceRequest(35));
    EXPECT_TRUE(host.boxes.isEmpty()) << "error code 0 fails silently";
    EXPECT_FALSE(host.sent(99));
}

TEST_F(RetailReceipt, FiscalModeDecidesWhichRequestsReachTheDevice)
{
    const quint8 codes[] = {40, 41, 42, 43, 46, 48, 60};
    struct Case
    {
        quint8 mode;
        QList<quint8> reaching;
    };
    const Case cases[] = {
        {0, {40, 41, 42, 43, 46, 48, 60}},
        {1, {46, 60}},
        {2, {40, 41, 42, 46, 48, 60}},
        {3, {}},
    };
    host.answers.clear();
    for (const quint8 code : codes)
        host.answers[code] = -1;
    for (const Case &c : cases) {
        engine.Status.FiscalMode = c.mode;
        for (const quint8 code : codes) {
            host.clear();
            const bool reaches = c.reaching.contains(code);
            EXPECT_EQ(engine.FiscalRequest(code), !reaches)
                << int(c.mode) << " " << int(code) << ": a held-back request counts as successful";
            EXPECT_EQ(host.sent(code), reaches) << int(c.mode) << " " << int(code);
        }
    }
}

TEST_F(RetailReceipt, ResetTakesTheTransactionTypeAndWarnsOfAnOpenDeviceReceipt)
{
    engine.TransTypes.push_back({1, QStringLiteral("ΛΙΑΝΙΚΗ"), 2, 15, 46, 1, 1, 0, 1, 1, 1, 7});
    engine.DefaultReceiptFlags = 6;
    engine.ReceiptFlags = 1;
    openReceipt(3, 0);
    engine.CommentText = QStringLiteral("σχόλιο");
    engine.Status.Receipt.TransType = 9;
    host.answers[73] = 1;
    engine.ResetReceipt();
    const TReceiptRec &r = engine.Status.Receipt;
    EXPECT_TRUE(engine.SaleLines.empty());
    EXPECT_EQ(r.TransType, 1) << "every receipt starts with the first transaction type";
    EXPECT_EQ(r.TransName.text(), QStringLiteral("ΛΙΑΝΙΚΗ"));
    EXPECT_EQ(engine.Status.FiscalMode, 2);
    EXPECT_EQ(r.TransSeries, 15);
    EXPECT_EQ(r.ReceiptKind, 46);
    EXPECT_EQ(r.Fiscal, 1);
    EXPECT_EQ(r.ReqCode, 7);
    EXPECT_EQ(engine.ReceiptFlags, 6u);
    EXPECT_TRUE(engine.CommentText.isEmpty());
    ASSERT_EQ(host.boxes.size(), 1);
    EXPECT_EQ(host.boxes[0].Text, QStringLiteral("Υπάρχει ανοιχτή απόδειξη"));
    EXPECT_EQ(host.boxes[0].Line2, QStringLiteral("ΑΠΟΔΕΙΞΗ"));
    const QList<quint8> order = host.codes();
    EXPECT_LT(order.indexOf(63), order.indexOf(75));

    engine.TrainingMode = true;
    host.answers[73] = 0;
    engine.ResetReceipt();
    EXPECT_EQ(engine.Status.Receipt.Fiscal, 0) << "training receipts are never fiscal";
}

TEST_F(RetailReceipt, TypingInTheFreeTillOpensOneNewLine)
{
    host.logIn(1);
    host.clear();
    engine.ExecuteKeyMacro(0, QStringLiteral("12"), true);
    EXPECT_EQ(engine.SaleLines.size(), 1u);
    EXPECT_EQ(engine.Status.Receipt.SaleCount, 1);
    EXPECT_EQ(count(66), 1);
    EXPECT_EQ(engine.InputMode, 1);

    engine.SaleLines.back()->rec.Committed = 1;
    engine.SaleLines.push_back(std::make_unique<TSaleLine>());
    engine.RefreshReceipt();
    ASSERT_EQ(engine.SaleLines.size(), 2u) << "the uncommitted line is dropped and a fresh one opened";
    EXPECT_TRUE(engine.SaleLines[0]->rec.Committed);
    EXPECT_FALSE(engine.SaleLines[1]->rec.Committed);
    EXPECT_FALSE(engine.InCallback);
}

TEST_F(RetailReceipt, CompletionStoresClosesAndEndsInTheChange)
{
    openReceipt(5, 4.0);
    EXPECT_FALSE(engine.CompleteReceipt()) << "less paid than due";
    EXPECT_TRUE(host.requests.isEmpty());

    engine.Status.Receipt.Paid = 10.0;
    TPayLineRec voucher{};
    voucher.Committed = 1;
    voucher.VoucherId = 77;
    engine.PaymentLines.push_back(voucher);
    QList<qint32> used;
    engine.OnUseGiftVoucher = [&](qint32 id) { used.append(id); };
    engine.DrawerOpenWhen = 2;
    engine.TransFlags = {true, true, true};
    host.answers = {{57, 1}, {46, 1}, {58, 1}, {34, 1}, {53, 1}};
    EXPECT_TRUE(engine.CompleteReceipt());
    EXPECT_EQ(engine.State(), 9);
    EXPECT_FALSE(journalExists());
    EXPECT_EQ(engine.Status.EndKind, 1);
    EXPECT_EQ(used, QList<qint32>{77});
    EXPECT_EQ(engine.TransFlags, (std::array<bool, 3>{}));
    const QList<quint8> c = host.codes();
    EXPECT_LT(c.indexOf(57), c.indexOf(46)) << "stored before the device closes it";
    EXPECT_LT(c.indexOf(46), c.indexOf(53)) << "drawer after the device closed the receipt";
    EXPECT_LT(c.indexOf(46), c.indexOf(58));
    EXPECT_EQ(engine.DisplayMsg.Line2, QStringLiteral("ΡΕΣΤΑ       :   5,00"));
}

TEST_F(RetailReceipt, CompletionStopsWhenTheReceiptCannotBeStored)
{
    openReceipt(5, 5.0);
    host.answers = {{46, 1}};
    EXPECT_FALSE(engine.CompleteReceipt());
    EXPECT_EQ(engine.State(), 5);
    EXPECT_FALSE(host.sent(46)) << "the device never closes a receipt that was not stored";
    ASSERT_EQ(host.boxes.size(), 1);
    EXPECT_EQ(host.boxes[0].Text, QStringLiteral("Σφάλμα στην καταχώρηση της απόδειξης-1"));
    EXPECT_TRUE(journalExists());
    EXPECT_EQ(engine.Status.EndKind, 1) << "the journal knows the receipt was paid";
}

TEST_F(RetailReceipt, WithoutFiscalDeviceTheReceiptIsStillStored)
{
    openReceipt(5, 5.0);
    engine.Status.FiscalMode = 3;
    host.answers = {{57, 1}, {58, 1}};
    EXPECT_TRUE(engine.CompleteReceipt());
    EXPECT_EQ(engine.State(), 9);
    EXPECT_TRUE(host.sent(57));
    EXPECT_TRUE(host.sent(58));
    EXPECT_FALSE(host.sent(46));
    EXPECT_FALSE(host.sent(34));
}

TEST_F(RetailReceipt, BatchedLinesRetryAfterNoAndVoidAfterYes)
{
    openReceipt(5, 20.0);
    for (int i = 0; i < 2; ++i) {
        auto line = std::make_unique<TSaleLine>();
        line->rec.Committed = 1;
        engine.SaleLines.push_back(std::move(line));
    }
    engine.SaleLines.push_back(std::make_unique<TSaleLine>());
    TPayLineRec payment{};
    payment.Committed = 1;
    engine.PaymentLines.push_back(payment);
    engine.Status.FiscalMode = 1;
    QList<qint32> sentLines;
    int failures = 1;
    host.answer = [&](quint8 code, const QString &) -> qint32 {
        if (code == 41) {
            sentLines.append(engine.Status.Receipt.SaleCount);
            if (engine.Status.Receipt.SaleCount == 2 && failures-- > 0)
                return -1;
        }
        return code == 73 ? 1 : 1;
    };
    int asked = 0;
    engine.OnConfirm = [&](const T_RMessage &message) {
        ++asked;
        EXPECT_EQ(message.Line1, QStringLiteral("ΣΦΑΛΜΑ ΕΚΔΟΣΗΣ ΑΠΟΔΕ"));
        return false;
    };
    EXPECT_TRUE(engine.SendBatchedLines());
    EXPECT_EQ(sentLines, (QList<qint32>{1, 2, 2, 3})) << "No retries the failed line; uncommitted lines stay out";
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(engine.Status.Receipt.PaymentCount, 1);
    const QList<quint8> c = host.codes();
    EXPECT_LT(c.lastIndexOf(41), c.indexOf(42));
    EXPECT_LT(c.indexOf(42), c.indexOf(43));

    host.clear();
    host.answer = [](quint8 code, const QString &) -> qint32 { return code == 41 || code == 73 ? -1 : 1; };
    engine.OnConfirm = [](const T_RMessage &) { return true; };
    EXPECT_FALSE(engine.SendBatchedLines());
    EXPECT_EQ(engine.State(), 2) << "Yes with no device receipt voids the receipt";
    EXPECT_TRUE(engine.SaleLines.empty());
    EXPECT_FALSE(journalExists());
    EXPECT_FALSE(host.sent(42));

    host.clear();
    engine.OnConfirm = nullptr;
    auto line = std::make_unique<TSaleLine>();
    line->rec.Committed = 1;
    engine.SaleLines.push_back(std::move(line));
    engine.Status.FiscalMode = 1;
    EXPECT_FALSE(engine.SendBatchedLines()) << "nobody to ask: the sending stops instead of retrying for ever";
}

TEST_F(RetailReceipt, VoidingStoresTheReceiptAndFreesTheTill)
{
    openReceipt(3, 0);
    host.answers = {{47, 1}, {48, 1}, {58, 1}};
    engine.VoidReceipt();
    EXPECT_EQ(engine.State(), 3) << "a receipt that cannot be stored is not voided";
    EXPECT_EQ(engine.Status.Receipt.VoidMark, 0);
    EXPECT_FALSE(host.sent(48));

    host.clear();
    host.answers[57] = 1;
    engine.VoidReceipt();
    EXPECT_EQ(engine.State(), 2);
    EXPECT_FALSE(journalExists());
    const QList<quint8> c = host.codes();
    EXPECT_LT(c.indexOf(57), c.indexOf(48));
    EXPECT_LT(c.indexOf(48), c.indexOf(58));
    EXPECT_TRUE(host.sent(63)) << "the free till resets the receipt";
    EXPECT_EQ(engine.Status.EndKind, 0);
}

struct RecoveryCase
{
    const char *name;
    quint8 state;
    quint8 endKind;
    bool deviceOpen;
    quint8 finalState;
    bool stored;
    bool journalKept;
};

class RetailRecovery : public RetailReceipt, public ::testing::WithParamInterface<RecoveryCase>
{
};

TEST_P(RetailRecovery, JournalStateDecidesTheRecovery)
{
    const RecoveryCase &c = GetParam();
    openReceipt(c.state >= 3 && c.state <= 5 ? c.state : 3, 5.0);
    engine.Status.State = c.state;
    engine.Status.EndKind = c.endKind;
    engine.WriteJournal(0, -1, -1);

    T_Retail restarted;
    restarted.JournalPath = engine.JournalPath;
    restarted.VatTable = engine.VatTable;
    FakeRetailHost after(restarted);
    after.answers = {{39, 1}, {35, 1}, {56, 1}, {57, 1}, {58, 1}, {46, 1}, {47, 1}, {48, 1}, {60, 1}};
    if (c.deviceOpen)
        after.answers[73] = 1;
    ASSERT_TRUE(restarted.Start());
    EXPECT_EQ(restarted.State(), c.finalState);
    EXPECT_EQ(after.sent(57), c.stored);
    EXPECT_EQ(QFile::exists(engine.JournalPath), c.journalKept);
    EXPECT_EQ(restarted.LockedAtRecovery, c.state == 15);
    EXPECT_TRUE(after.sent(29));
}

const RecoveryCase recoveryCases[] = {
    {"SalesGoOnWhileTheDeviceHoldsTheReceipt", 3, 0, true, 3, false, true},
    {"PaymentIsCompletedWhileTheDeviceHoldsTheReceipt", 5, 0, true, 9, true, false},
    {"UnpaidReceiptLostByTheDeviceIsVoided", 4, 0, false, 1, true, false},
    {"PaidReceiptLostByTheDeviceIsCompleted", 5, 1, false, 1, true, false},
    {"VoidingIsFinished", 6, 3, false, 1, true, false},
    {"StoredReceiptIsDropped", 7, 1, false, 1, false, false},
    {"ClosedDeviceReceiptIsStored", 8, 1, false, 1, true, false},
    {"LockedTillStaysLocked", 15, 0, false, 15, false, true},
};

INSTANTIATE_TEST_SUITE_P(States, RetailRecovery, ::testing::ValuesIn(recoveryCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(RetailReceipt, NoJournalButAnOpenDeviceReceiptIsVoidedOrClosedInCash)
{
    host.answers[73] = 1;
    host.answers[48] = -1;
    host.answers[60] = 1;
    ASSERT_TRUE(engine.Start());
    const QList<quint8> c = host.codes();
    ASSERT_TRUE(c.contains(48));
    EXPECT_LT(c.indexOf(48), c.indexOf(60));
    EXPECT_EQ(engine.State(), 1);
    EXPECT_FALSE(engine.Recovering);
}

} // namespace
