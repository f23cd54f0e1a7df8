#include "salesfixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using R = RetailRequest;
using S = RetailState;

// The till is killed between a commit's journal record and the state that commit
// leads to: the journal as the kill left it is taken when the engine is about to
// enter that state.
struct KillPointCase
{
    const char *name;
    ReceiptFiscalMode mode;
    RetailState entering; // the state the kill comes before
};

class RetailKillPoints : public SalesFixture, public ::testing::WithParamInterface<KillPointCase>
{
protected:
    RetailKillPoints()
    {
        addItem(QStringLiteral("1001"), 10.00);
        setUp(engine);
        host.OnStateChanging = [this](RetailState state) {
            if (state == GetParam().entering && killed.isEmpty())
                killed = journal();
            return true;
        };
    }

    void setUp(T_Retail &till) const
    {
        TPayModeRec cash;
        cash.Id = 11;
        cash.Code = 1;
        cash.Name = QStringLiteral("ΜΕΤΡΗΤΑ");
        cash.PayKind = 41;
        cash.Flag = 1;
        till.Payments.SetPayModes({cash});
        TRetailTransType retail;
        retail.Id = 1;
        retail.Name = QStringLiteral("ΛΙΑΝΙΚΗ");
        retail.FiscalMode = GetParam().mode;
        till.Session.SetTransTypes({retail});
    }

    // A new till started on the journal the kill left; it recovers the receipt.
    void restart()
    {
        QFile file(engine.Journal.Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(killed);
        file.close();
        restarted.SetupSettings().VatTable[1] = {QChar(u'Α'), 24.0};
        restarted.Journal.SetPath(engine.Journal.Path());
        setUp(restarted);
        // The device holds no receipt, and the store has not the recovered one.
        restartedHost.answer = [](RetailRequest code, const QString &) {
            return code == RetailRequest::DeviceReceiptOpen || code == RetailRequest::RecoveredReceiptStored ? 0 : 1;
        };
        restarted.Recover();
    }

    qint32 sentAfterRestart(RetailRequest code) const { return qint32(restartedHost.codes().count(code)); }

    QByteArray killed;
    T_Retail restarted;
    FakeRetailHost restartedHost{restarted};
};

// Killed after the payment that covers the total was committed: the recovered
// receipt is paid, and completes and is stored once, with that one payment.
class RetailKilledAfterPaying : public RetailKillPoints
{
};

TEST_P(RetailKilledAfterPaying, TheRecoveredReceiptCompletesWithItsOnePayment)
{
    play(QStringLiteral("1001[ENTER][SUBTOTAL]10[CASH]"));
    ASSERT_FALSE(killed.isEmpty()) << "the payment never led to its state";
    restart();
    ASSERT_EQ(restarted.Receipt.Payments().size(), 1u);
    EXPECT_DOUBLE_EQ(restarted.Receipt.Header().Paid, 10.0);
    EXPECT_EQ(sentAfterRestart(R::StoreReceipt), 1) << "paid in full: stored at recovery";
    EXPECT_NE(restarted.State(), S::Subtotal);
    EXPECT_NE(restarted.State(), S::Payment);
    EXPECT_EQ(restarted.Receipt.Payments().size(), 1u) << "no second payment";
}

INSTANTIATE_TEST_SUITE_P(Modes, RetailKilledAfterPaying,
    ::testing::Values(KillPointCase{"LineByLine", ReceiptFiscalMode::Immediate, S::Payment},
        KillPointCase{"AtClosing", ReceiptFiscalMode::AtClosing, S::Payment},
        KillPointCase{"NoDevice", ReceiptFiscalMode::NoDevice, S::Payment}),
    [](const ::testing::TestParamInfo<KillPointCase> &info) { return std::string(info.param.name); });

// Killed once the device closed a receipt without more payment (CLOSERECEIPT with
// 4.00 of 10.00 paid) and before it was stored: the recovered receipt is stored
// with its payment, the device not asked again, rather than lost for being paid
// less than due.
class RetailKilledAfterClosingInCash : public RetailKillPoints
{
};

TEST_P(RetailKilledAfterClosingInCash, TheRecoveredReceiptIsStored)
{
    play(QStringLiteral("1001[ENTER][SUBTOTAL]4[CASH][CLOSERECEIPT]"));
    ASSERT_FALSE(killed.isEmpty()) << "the receipt was never stored";
    restart();
    EXPECT_EQ(restarted.Receipt.EndKind(), ReceiptEndKind::ClosedInCash);
    EXPECT_EQ(sentAfterRestart(R::SaveReceipt), 1) << "stored at recovery";
    EXPECT_EQ(sentAfterRestart(R::CloseReceiptInCash), 0) << "closed on the device already";
    ASSERT_EQ(restarted.Receipt.Payments().size(), 1u);
    EXPECT_DOUBLE_EQ(restarted.Receipt.Payments()[0].Amount, 4.0);
}

INSTANTIATE_TEST_SUITE_P(Modes, RetailKilledAfterClosingInCash,
    ::testing::Values(KillPointCase{"LineByLine", ReceiptFiscalMode::Immediate, S::Stored},
        KillPointCase{"AtClosing", ReceiptFiscalMode::AtClosing, S::Stored},
        KillPointCase{"NoDevice", ReceiptFiscalMode::NoDevice, S::Stored}),
    [](const ::testing::TestParamInfo<KillPointCase> &info) { return std::string(info.param.name); });

// Killed after a receipt's first line was committed: the line is the open receipt
// the cashier finds, not a line that the next customer's receipt takes over.
class RetailKilledAfterTheFirstLine : public RetailKillPoints
{
};

TEST_P(RetailKilledAfterTheFirstLine, TheLineIsRecoveredAsTheOpenReceipt)
{
    play(QStringLiteral("1001[ENTER]"));
    ASSERT_FALSE(killed.isEmpty()) << "the line never led to its state";
    restart();
    EXPECT_EQ(restarted.State(), S::Sales);
    ASSERT_GE(restarted.Receipt.Lines().size(), 1u);
    EXPECT_TRUE(restarted.Receipt.Lines()[0].rec.Committed);
    qint32 committed = 0;
    for (const auto &sale : restarted.Receipt.Lines())
        committed += sale.rec.Committed ? 1 : 0;
    EXPECT_EQ(committed, 1) << "the recovered line; after it only the new line the cashier types";
    EXPECT_DOUBLE_EQ(restarted.Receipt.Header().Total, 10.0);
}

INSTANTIATE_TEST_SUITE_P(Modes, RetailKilledAfterTheFirstLine,
    ::testing::Values(KillPointCase{"LineByLine", ReceiptFiscalMode::Immediate, S::Sales},
        KillPointCase{"AtClosing", ReceiptFiscalMode::AtClosing, S::Sales},
        KillPointCase{"NoDevice", ReceiptFiscalMode::NoDevice, S::Sales}),
    [](const ::testing::TestParamInfo<KillPointCase> &info) { return std::string(info.param.name); });

} // namespace
