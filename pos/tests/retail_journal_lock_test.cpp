// One till to a journal. A second till started on the journal of a running one,
// in another process or as a second engine of the same process, refuses to start
// with a message that names the journal and the process holding it, and touches
// neither the journal nor the device: the first till's receipt ends once. The
// lock is the kernel's, so a till killed with SIGKILL leaves none behind.

#include "tillharness.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using S = RetailState;

struct LockCase
{
    const char *name;
    ReceiptFiscalMode mode;
};

void PrintTo(const LockCase &c, std::ostream *os)
{
    *os << c.name;
}

class RetailJournalLock : public ::testing::TestWithParam<LockCase>
{
protected:
    QByteArray readFile(const QString &name) const
    {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A second till on the journal of dir is refused, naming the journal and the
    // holder's process, and sends nothing but its message box: the journal and
    // the device stay as they were.
    void ExpectRefused(qint64 holder)
    {
        const QByteArray journal = readFile(QStringLiteral("tmprec.dat"));
        const QByteArray device = readFile(QStringLiteral("device.txt"));
        ASSERT_FALSE(journal.isEmpty()) << "the first till has a receipt open";
        tillsim::TillOnFiles second(dir.path(), GetParam().mode);
        EXPECT_FALSE(second.engine.Start());
        ASSERT_EQ(second.host.boxes.size(), 1);
        const QString text = second.host.boxes.constFirst().Text;
        EXPECT_TRUE(text.contains(second.engine.Journal.Path())) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("διεργασία %1").arg(holder))) << text.toStdString();
        EXPECT_EQ(second.engine.Journal.Refusal(), text);
        EXPECT_FALSE(second.host.sent(RetailRequest::ConnectDevice)) << "the device is not even connected";
        EXPECT_FALSE(second.host.sent(RetailRequest::DeviceReceiptOpen));
        EXPECT_FALSE(second.host.sent(RetailRequest::RecoveredReceiptStored)) << "the journal is not read";
        EXPECT_EQ(readFile(QStringLiteral("tmprec.dat")), journal);
        EXPECT_EQ(readFile(QStringLiteral("device.txt")), device);
    }

    // The receipt of ScriptLines(0) ended once: printed once, stored once, with
    // its lines and one cash payment of its total. A till that took over another
    // one's open receipt would void it on the device: only a recovery after the
    // holder was killed may do that (voided).
    void ExpectOneReceipt(int voided) const
    {
        tillsim::ReceiptFile device{dir.filePath(QStringLiteral("device.txt"))};
        device.Load();
        tillsim::ReceiptFile store{dir.filePath(QStringLiteral("store.txt"))};
        store.Load();
        ASSERT_EQ(store.done.size(), 1);
        EXPECT_EQ(store.done[0].lines, tillsim::ScriptLines(0));
        EXPECT_EQ(store.done[0].payments, QList<double>{3.30});
        EXPECT_FALSE(device.open);
        QList<tillsim::PrintedReceipt> closed;
        int voids = 0;
        for (const tillsim::PrintedReceipt &r : std::as_const(device.done)) {
            if (r.end == u"voided")
                ++voids;
            else
                closed << r;
        }
        EXPECT_LE(voids, voided);
        ASSERT_EQ(closed.size(), 1) << "printed once";
        EXPECT_EQ(closed[0].lines, tillsim::ScriptLines(0));
        EXPECT_EQ(closed[0].payments, QList<double>{3.30});
    }

    QTemporaryDir dir;
};

// Sells the lines of ScriptLines(0) on a started till.
void SellLines(tillsim::TillOnFiles &till)
{
    till.LogIn();
    for (int i = 0; i < tillsim::ScriptLines(0).size(); ++i)
        till.engine.PlayMacro(tillsim::ItemCode(i) + QStringLiteral("[ENTER]"));
}

TEST_P(RetailJournalLock, ASecondEngineOfTheProcessIsRefusedUntilTheFirstIsGone)
{
    auto first = std::make_unique<tillsim::TillOnFiles>(dir.path(), GetParam().mode);
    ASSERT_TRUE(first->engine.Start());
    SellLines(*first);
    ASSERT_EQ(first->engine.State(), S::Sales);
    ExpectRefused(qint64(::getpid()));
    first->engine.PlayMacro(QStringLiteral("[SUBTOTAL]3,30[CASH]"));
    ASSERT_EQ(first->engine.State(), S::Change);
    first.reset();
    ExpectOneReceipt(0);

    tillsim::TillOnFiles next(dir.path(), GetParam().mode);
    EXPECT_TRUE(next.engine.Start()) << "the engine that held the journal is gone";
    EXPECT_TRUE(next.host.boxes.isEmpty());
}

// The holder runs in a child process; the second till is refused while it
// lives, and once it is killed the next till starts and ends its receipt once.
TEST_P(RetailJournalLock, AnotherProcessIsRefusedAndAKilledHolderLeavesNoLock)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ::close(ready[0]);
        tillsim::TillOnFiles till(dir.path(), GetParam().mode);
        if (!till.engine.Start())
            ::_exit(5);
        SellLines(till);
        const char done = till.engine.State() == S::Sales ? 'y' : 'n';
        [[maybe_unused]] const ssize_t written = ::write(ready[1], &done, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char done = 0;
    ASSERT_EQ(::read(ready[0], &done, 1), 1) << "the holder did not start";
    ::close(ready[0]);
    ASSERT_EQ(done, 'y');

    ExpectRefused(qint64(holder));

    ASSERT_EQ(::kill(holder, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    ASSERT_TRUE(WIFSIGNALED(status));
    tillsim::TillOnFiles next(dir.path(), GetParam().mode);
    ASSERT_TRUE(next.engine.Start()) << next.engine.Journal.Refusal().toStdString();
    EXPECT_EQ(next.engine.State(), S::Sales) << "the killed till's receipt is recovered";
    next.engine.PlayMacro(QStringLiteral("[SUBTOTAL]3,30[CASH]"));
    ASSERT_EQ(next.engine.State(), S::Change);
    ExpectOneReceipt(GetParam().mode == ReceiptFiscalMode::AtClosing ? 0 : 1); // lines sent one by one are voided
}

INSTANTIATE_TEST_SUITE_P(Modes, RetailJournalLock,
    ::testing::Values(LockCase{"LineByLine", ReceiptFiscalMode::Immediate},
        LockCase{"AtClosing", ReceiptFiscalMode::AtClosing},
        LockCase{"PaymentsAtClosing", ReceiptFiscalMode::PaymentsAtClosing}),
    [](const ::testing::TestParamInfo<LockCase> &info) { return std::string(info.param.name); });

} // namespace
