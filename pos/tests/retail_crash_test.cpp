// The till killed at any moment of a receipt on a fiscal device: a child process
// runs the engine over a simulated device and a receipt store whose states live
// in files (they outlive the till, as a device and a database do) and is killed
// by SIGKILL at a moment drawn from a fixed seed; the next child starts the till
// again, lets it recover, and the cashier goes on. Afterwards every receipt must
// have ended exactly once on the device and in the store, with the same lines,
// total and payments. At every start the recovered journal must hold at least
// what the device had of the open receipt (the journal is written first, the
// device second), and the amount paid must be that of its payment lines.

#include "tillharness.h"

#include "pos/engine/RetailJournalFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <csignal>
#include <functional>
#include <optional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace tillsim;
using S = RetailState;

constexpr int receiptsPerRun = 5;

// One life of the till: start, recover, and sell the run's receipts until all
// are stored or the kill switch fires. Runs in the child process.
// With wholeAtOnce, every second receipt is paid in one payment, which ends its subtotal.
[[noreturn]] void RunTill(const QString &dir, ReceiptFiscalMode mode, int receipts = receiptsPerRun, bool wholeAtOnce = false)
{
    const QString storePath = dir + QStringLiteral("/store.txt");
    TillOnFiles till(dir, mode);
    T_Retail &engine = till.engine;
    StoreLayer &top = till.top;
    {
        ReceiptFile onDevice{dir + QStringLiteral("/device.txt")};
        onDevice.Load();
        top.deviceAtStart = onDevice.open;
        top.breachPath = dir + QStringLiteral("/breaches.txt");
    }

    if (!engine.Start())
        ::_exit(5);
    if (!top.journalRead && top.deviceAtStart
        && (!top.deviceAtStart->lines.isEmpty() || !top.deviceAtStart->payments.isEmpty()))
        top.Breach(QStringLiteral("the device had lines [%1] and no journal kept them")
                       .arg(top.deviceAtStart->lines.join(u';')));
    till.LogIn();
    for (int guard = 0; guard < 50; ++guard) {
        const int k = StoredCount(storePath);
        if (k >= receipts)
            ::_exit(0);
        S state = engine.State();
        if (state == S::Free || state == S::Change || state == S::Sales) {
            int committed = 0;
            for (const auto &line : engine.Receipt.Lines())
                committed += line.rec.Committed ? 1 : 0;
            if (state != S::Sales)
                committed = 0;
            for (int i = committed; i < ScriptLines(k).size(); ++i)
                engine.PlayMacro(ItemCode(i) + QStringLiteral("[ENTER]"));
            engine.PlayMacro(QStringLiteral("[SUBTOTAL]"));
            state = engine.State();
        }
        if (state == S::Subtotal || state == S::Payment) {
            const TReceiptRec &receipt = engine.Receipt.Header();
            if (receipt.Paid < 0.005 && !(wholeAtOnce && k % 2 == 1))
                engine.PlayMacro(CashAmount(1.0) + QStringLiteral("[CARD]"));
            engine.PlayMacro(CashAmount(receipt.Total - receipt.Paid) + QStringLiteral("[CASH]"));
        }
    }
    ::_exit(6);
}

struct CrashCase
{
    const char *name;
    ReceiptFiscalMode mode;
    unsigned seed;
};

class RetailCrash : public ::testing::TestWithParam<CrashCase>
{
};

TEST_P(RetailCrash, EveryReceiptEndsOnceOnTheDeviceAndInTheStoreAfterKills)
{
    const CrashCase c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::mt19937 random(c.seed);
    std::uniform_int_distribution<long> anyStep(1, 120);
    std::uniform_int_distribution<long> anyAct(1, 12);
    constexpr int kills = 10;
    int killed = 0;
    bool finished = false;
    for (int life = 0; life < kills + 3 && !finished; ++life) {
        // Armed in the child only: the switch is shared by every test of this
        // process, and one left armed here would kill a later test's till.
        const bool actsOnly = life % 3 != 2;
        const long countdown = life >= kills ? 0 : actsOnly ? anyAct(random) : anyStep(random);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            killSwitch.actsOnly = actsOnly;
            killSwitch.countdown = countdown;
            RunTill(dir.path(), c.mode);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status)) {
            ASSERT_EQ(WTERMSIG(status), SIGKILL);
            ++killed;
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            ASSERT_EQ(WEXITSTATUS(status), 0) << "the till stopped on its own in life " << life;
            finished = true;
        }
    }
    ASSERT_TRUE(finished);
    EXPECT_GE(killed, 5) << "the seed must kill the till a few times";
    QFile breaches(dir.filePath(QStringLiteral("breaches.txt")));
    if (breaches.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "after a kill:\n" << breaches.readAll().toStdString();

    ReceiptFile device{dir.filePath(QStringLiteral("device.txt"))};
    device.Load();
    ReceiptFile store{dir.filePath(QStringLiteral("store.txt"))};
    store.Load();
    EXPECT_FALSE(device.open) << "no receipt is left open on the device";
    ASSERT_EQ(store.done.size(), receiptsPerRun);
    QList<PrintedReceipt> printed;
    for (const PrintedReceipt &r : std::as_const(device.done)) {
        if (r.end != u"voided")
            printed << r;
    }
    ASSERT_EQ(printed.size(), receiptsPerRun) << "each receipt printed once";
    const auto sum = [](const auto &values) {
        double s = 0;
        for (const double v : values)
            s += v;
        return std::round(s * 100) / 100;
    };
    for (int k = 0; k < receiptsPerRun; ++k) {
        const PrintedReceipt &kept = store.done[k];
        const PrintedReceipt &paper = printed[k];
        SCOPED_TRACE(QStringLiteral("receipt %1: stored %2, printed %3").arg(k).arg(kept.Encode(), paper.Encode()).toStdString());
        EXPECT_EQ(kept.number.toInt(), paper.number.toInt());
        EXPECT_EQ(kept.lines.join(u';').toStdString(), ScriptLines(k).join(u';').toStdString())
            << "every line once, in order";
        EXPECT_EQ(paper.lines.join(u';').toStdString(), kept.lines.join(u';').toStdString());
        double due = 0;
        for (int i = 0; i < ScriptLines(k).size(); ++i)
            due += prices[i];
        EXPECT_NEAR(kept.total, due, 0.005);
        EXPECT_NEAR(paper.total, due, 0.005);
        EXPECT_NEAR(sum(kept.payments), due, 0.005);
        EXPECT_EQ(paper.payments, kept.payments);
    }
}

INSTANTIATE_TEST_SUITE_P(Kills, RetailCrash,
    ::testing::Values(CrashCase{"LineByLine1", ReceiptFiscalMode::Immediate, 11},
                      CrashCase{"LineByLine2", ReceiptFiscalMode::Immediate, 23},
                      CrashCase{"AtClosing", ReceiptFiscalMode::AtClosing, 37},
                      CrashCase{"PaymentsAtClosing", ReceiptFiscalMode::PaymentsAtClosing, 41}),
    [](const ::testing::TestParamInfo<CrashCase> &info) { return std::string(info.param.name); });

// The till stopped at each step that changes the journal on disk (opening,
// writing, flushing, renaming, cutting), one run per step, of two receipts of two
// and three lines, the first paid by card and in cash, the second in one cash
// payment: the first life stops at the
// chosen step, the second recovers and goes on. The recovered receipt must never
// ask for money the journal already holds, and every receipt must end once, with
// its lines and payments, whatever step the stop came at.
struct StopCase
{
    const char *name;
    ReceiptFiscalMode mode;
};

class RetailJournalStops : public ::testing::TestWithParam<StopCase>
{
};

constexpr int receiptsPerStopRun = 2;

// Runs one life of the till in a child process that stops at the journal's
// step-th step (0: never); answers how the child ended.
int RunLife(const QString &dir, ReceiptFiscalMode mode, long step)
{
    const pid_t child = ::fork();
    if (child == 0) {
        long countdown = step;
        RetailJournalFile::StepHook() = [countdown]() mutable {
            if (countdown > 0 && --countdown == 0)
                ::raise(SIGKILL);
        };
        RunTill(dir, mode, receiptsPerStopRun, true);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

TEST_P(RetailJournalStops, EveryStepOfEveryCommitRecoversWithoutAskingForMoneyAgain)
{
    const StopCase c = GetParam();
    const bool device = c.mode != ReceiptFiscalMode::NoDevice;
    int stops = 0;
    QStringList failures;
    for (long step = 1;; ++step) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const int first = RunLife(dir.path(), c.mode, step);
        if (WIFEXITED(first)) {
            ASSERT_EQ(WEXITSTATUS(first), 0) << "the till stopped on its own, step " << step;
            break; // the run has fewer steps: every one was tried
        }
        ASSERT_TRUE(WIFSIGNALED(first) && WTERMSIG(first) == SIGKILL);
        ++stops;
        const int second = RunLife(dir.path(), c.mode, 0);
        QString failure;
        if (!WIFEXITED(second) || WEXITSTATUS(second) != 0)
            failure = QStringLiteral("the till could not finish (exit %1)").arg(WEXITSTATUS(second));
        QFile breaches(dir.filePath(QStringLiteral("breaches.txt")));
        if (failure.isEmpty() && breaches.open(QIODevice::ReadOnly))
            failure = QString::fromUtf8(breaches.readAll()).trimmed();
        ReceiptFile store{dir.filePath(QStringLiteral("store.txt"))};
        store.Load();
        ReceiptFile printer{dir.filePath(QStringLiteral("device.txt"))};
        printer.Load();
        for (int k = 0; failure.isEmpty() && k < store.done.size(); ++k) {
            const PrintedReceipt &kept = store.done[k];
            double due = 0;
            for (int i = 0; i < ScriptLines(k).size(); ++i)
                due += prices[i];
            double paid = 0;
            for (const double p : std::as_const(kept.payments))
                paid += p;
            if (kept.lines != ScriptLines(k) || std::fabs(kept.total - due) > 0.005 || std::fabs(paid - due) > 0.005)
                failure = QStringLiteral("stored %1").arg(kept.Encode());
        }
        if (failure.isEmpty() && store.done.size() != receiptsPerStopRun)
            failure = QStringLiteral("%1 receipts stored").arg(store.done.size());
        if (failure.isEmpty() && device) {
            QList<PrintedReceipt> printed;
            for (const PrintedReceipt &r : std::as_const(printer.done)) {
                if (r.end != u"voided")
                    printed << r;
            }
            if (printer.open || printed.size() != receiptsPerStopRun)
                failure = QStringLiteral("%1 receipts printed").arg(printed.size());
            for (int k = 0; failure.isEmpty() && k < printed.size(); ++k) {
                if (printed[k].lines != store.done[k].lines || printed[k].payments != store.done[k].payments)
                    failure = QStringLiteral("printed %1, stored %2").arg(printed[k].Encode(), store.done[k].Encode());
            }
        }
        if (!failure.isEmpty())
            failures << QStringLiteral("stop at step %1: %2").arg(step).arg(failure);
    }
    std::printf("[ %s ] %d stops, %lld failed\n", c.name, stops, qlonglong(failures.size()));
    EXPECT_GE(stops, 20) << "every receipt commits through the journal";
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modes, RetailJournalStops,
    ::testing::Values(StopCase{"LineByLine", ReceiptFiscalMode::Immediate},
        StopCase{"AtClosing", ReceiptFiscalMode::AtClosing}, StopCase{"NoDevice", ReceiptFiscalMode::NoDevice}),
    [](const ::testing::TestParamInfo<StopCase> &info) { return std::string(info.param.name); });

} // namespace
