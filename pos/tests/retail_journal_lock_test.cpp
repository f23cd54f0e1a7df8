// One till to a journal. A second till started on the journal of a running one,
// in another process or as a second engine of the same process, refuses to start
// with a message that names the journal and the process holding it, and touches
// neither the journal nor the device: the first till's receipt ends once. The
// lock is the kernel's, so a till killed with SIGKILL leaves none behind. It holds
// the journal itself, not a name: a second till is refused whatever became of the
// files beside the journal and however it reaches the journal.

#include "tillharness.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <tuple>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using S = RetailState;

// Sells the lines of ScriptLines(0) on a started till.
void SellLines(tillsim::TillOnFiles &till)
{
    till.LogIn();
    for (int i = 0; i < tillsim::ScriptLines(0).size(); ++i)
        till.engine.PlayMacro(tillsim::ItemCode(i) + QStringLiteral("[ENTER]"));
}

// A till, the simulated device and store, and their folder.
class LockFixture : public ::testing::Test
{
protected:
    virtual ReceiptFiscalMode mode() const = 0;

    QByteArray readFile(const QString &name) const
    {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A second till on the journal of dir (reached through journalPath when given)
    // is refused, naming the journal and the holder's process, and sends nothing
    // but its message box: the journal and the device stay as they were.
    void ExpectRefused(qint64 holder, const QString &journalPath = QString())
    {
        const QByteArray journal = readFile(QStringLiteral("tmprec.dat"));
        const QByteArray device = readFile(QStringLiteral("device.txt"));
        ASSERT_FALSE(journal.isEmpty()) << "the first till has a receipt open";
        tillsim::TillOnFiles second(dir.path(), mode(), journalPath);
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

    // A till in a child process that sells the lines and waits to be killed; 0
    // when it did not get that far.
    pid_t StartHolderProcess()
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return 0;
        const pid_t holder = ::fork();
        if (holder == 0) {
            ::close(ready[0]);
            tillsim::TillOnFiles till(dir.path(), mode());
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
        const bool started = holder > 0 && ::read(ready[0], &done, 1) == 1 && done == 'y';
        ::close(ready[0]);
        if (!started && holder > 0) {
            ::kill(holder, SIGKILL);
            ::waitpid(holder, nullptr, 0);
        }
        return started ? holder : 0;
    }

    static bool Kill(pid_t holder)
    {
        int status = 0;
        return ::kill(holder, SIGKILL) == 0 && ::waitpid(holder, &status, 0) == holder && WIFSIGNALED(status);
    }

    QTemporaryDir dir;
};

struct LockCase
{
    const char *name;
    ReceiptFiscalMode mode;
};

void PrintTo(const LockCase &c, std::ostream *os)
{
    *os << c.name;
}

class RetailJournalLock : public LockFixture, public ::testing::WithParamInterface<LockCase>
{
protected:
    ReceiptFiscalMode mode() const override { return GetParam().mode; }
};

TEST_P(RetailJournalLock, ASecondEngineOfTheProcessIsRefusedUntilTheFirstIsGone)
{
    auto first = std::make_unique<tillsim::TillOnFiles>(dir.path(), mode());
    ASSERT_TRUE(first->engine.Start());
    SellLines(*first);
    ASSERT_EQ(first->engine.State(), S::Sales);
    ExpectRefused(qint64(::getpid()));
    first->engine.PlayMacro(QStringLiteral("[SUBTOTAL]3,30[CASH]"));
    ASSERT_EQ(first->engine.State(), S::Change);
    first.reset();
    ExpectOneReceipt(0);

    tillsim::TillOnFiles next(dir.path(), mode());
    EXPECT_TRUE(next.engine.Start()) << "the engine that held the journal is gone";
    EXPECT_TRUE(next.host.boxes.isEmpty());
}

// The holder runs in a child process; the second till is refused while it
// lives, and once it is killed the next till starts and ends its receipt once.
TEST_P(RetailJournalLock, AnotherProcessIsRefusedAndAKilledHolderLeavesNoLock)
{
    const pid_t holder = StartHolderProcess();
    ASSERT_GT(holder, 0) << "the holder did not start";

    ExpectRefused(qint64(holder));

    ASSERT_TRUE(Kill(holder));
    tillsim::TillOnFiles next(dir.path(), mode());
    ASSERT_TRUE(next.engine.Start()) << next.engine.Journal.Refusal().toStdString();
    EXPECT_EQ(next.engine.State(), S::Sales) << "the killed till's receipt is recovered";
    next.engine.PlayMacro(QStringLiteral("[SUBTOTAL]3,30[CASH]"));
    ASSERT_EQ(next.engine.State(), S::Change);
    ExpectOneReceipt(mode() == ReceiptFiscalMode::AtClosing ? 0 : 1); // lines sent one by one are voided
}

INSTANTIATE_TEST_SUITE_P(Modes, RetailJournalLock,
    ::testing::Values(LockCase{"LineByLine", ReceiptFiscalMode::Immediate},
        LockCase{"AtClosing", ReceiptFiscalMode::AtClosing},
        LockCase{"PaymentsAtClosing", ReceiptFiscalMode::PaymentsAtClosing}),
    [](const ::testing::TestParamInfo<LockCase> &info) { return std::string(info.param.name); });

// What became of the program folder's files while its till runs (the journal
// was written whole, by rename, with the receipt's first line, in every case).
enum class FolderChange {
    None,
    CleanedUp,  // every file but the journal and the simulated device and store deleted
    CopiedOver, // every file, the journal too, replaced by rename with a copy of its bytes
};

// How the second till reaches the journal.
enum class Reach {
    SamePath,
    LinkToTheJournal, // "tmprec.dat" of another folder, a symbolic link to the journal
    LinkedFolder,     // the journal's name in a symbolic link to its folder
    ThroughDotDot,    // "<other>/link/../tmprec.dat", the link naming a folder inside the journal's
};

enum class HolderKind { ThisProcess, AnotherProcess };

using HoldCase = std::tuple<FolderChange, Reach, HolderKind>;

const char *const ChangeNames[] = {"AsItWas", "CleanedUp", "CopiedOver"};
const char *const ReachNames[] = {"SamePath", "LinkToTheJournal", "LinkedFolder", "ThroughDotDot"};

void PrintTo(FolderChange change, std::ostream *os)
{
    *os << ChangeNames[int(change)];
}

void PrintTo(Reach reach, std::ostream *os)
{
    *os << ReachNames[int(reach)];
}

void PrintTo(HolderKind holder, std::ostream *os)
{
    *os << (holder == HolderKind::ThisProcess ? "ThisProcess" : "AnotherProcess");
}

class RetailJournalLockHolds : public LockFixture, public ::testing::WithParamInterface<HoldCase>
{
protected:
    ReceiptFiscalMode mode() const override { return ReceiptFiscalMode::Immediate; }

    static bool Simulated(const QString &name)
    {
        return name == u"device.txt" || name == u"store.txt" || name == u"terminal.txt";
    }

    void Change(FolderChange change)
    {
        if (change == FolderChange::None)
            return;
        const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        ASSERT_TRUE(files.contains(QStringLiteral("tmprec.dat")));
        for (const QString &name : files) {
            if (Simulated(name))
                continue;
            const QString path = dir.filePath(name);
            if (change == FolderChange::CleanedUp) {
                if (name != u"tmprec.dat") {
                    ASSERT_TRUE(QFile::remove(path)) << name.toStdString();
                }
                continue;
            }
            const QString copy = dir.filePath(QStringLiteral("copy-of-") + name);
            ASSERT_TRUE(QFile::copy(path, copy));
            ASSERT_EQ(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()), 0);
        }
    }

    QString PathFor(Reach reach)
    {
        const QString journal = dir.filePath(QStringLiteral("tmprec.dat"));
        switch (reach) {
        case Reach::SamePath: return journal;
        case Reach::LinkToTheJournal: {
            const QString link = other.filePath(QStringLiteral("tmprec.dat"));
            return QFile::link(journal, link) ? link : QString();
        }
        case Reach::LinkedFolder: {
            const QString link = other.filePath(QStringLiteral("folder"));
            return QFile::link(dir.path(), link) ? link + QStringLiteral("/tmprec.dat") : QString();
        }
        case Reach::ThroughDotDot: {
            // The system takes "link/.." to the journal's folder; a text cleaned of
            // its ".." would name "<other>/tmprec.dat".
            const QString inside = dir.filePath(QStringLiteral("inside"));
            const QString link = other.filePath(QStringLiteral("link"));
            return QDir().mkdir(inside) && QFile::link(inside, link) ? link + QStringLiteral("/../tmprec.dat")
                                                                  : QString();
        }
        }
        return QString();
    }

    QTemporaryDir other;
};

TEST_P(RetailJournalLockHolds, ASecondTillIsRefusedWhateverBecameOfTheFilesAndHoweverItReachesTheJournal)
{
    const auto [change, reach, holderKind] = GetParam();
    std::unique_ptr<tillsim::TillOnFiles> first;
    qint64 holder = 0;
    if (holderKind == HolderKind::ThisProcess) {
        first = std::make_unique<tillsim::TillOnFiles>(dir.path(), mode());
        ASSERT_TRUE(first->engine.Start());
        SellLines(*first);
        ASSERT_EQ(first->engine.State(), S::Sales);
        holder = qint64(::getpid());
    } else {
        holder = StartHolderProcess();
        ASSERT_GT(holder, 0) << "the holder did not start";
    }
    ASSERT_NO_FATAL_FAILURE(Change(change));
    const QString path = PathFor(reach);
    ASSERT_FALSE(path.isEmpty());

    ExpectRefused(holder, path);

    // Once the holder is gone, a till reaching the journal that way ends the
    // receipt once, and reads and writes the journal where it is.
    if (first) {
        first->engine.PlayMacro(QStringLiteral("[SUBTOTAL]3,30[CASH]"));
        ASSERT_EQ(first->engine.State(), S::Change);
        first.reset();
    } else {
        ASSERT_TRUE(Kill(pid_t(holder)));
    }
    {
        tillsim::TillOnFiles next(dir.path(), mode(), path);
        ASSERT_TRUE(next.engine.Start()) << next.engine.Journal.Refusal().toStdString();
        if (holderKind == HolderKind::AnotherProcess) {
            ASSERT_EQ(next.engine.State(), S::Sales) << "the killed till's receipt is recovered";
            next.engine.PlayMacro(QStringLiteral("[SUBTOTAL]3,30[CASH]"));
            ASSERT_EQ(next.engine.State(), S::Change);
        }
    }
    ExpectOneReceipt(holderKind == HolderKind::AnotherProcess ? 1 : 0);
    if (reach == Reach::LinkToTheJournal) {
        EXPECT_TRUE(QFileInfo(path).isSymLink()) << "the link still leads to the journal's place";
    }
}

std::string HoldCaseName(const ::testing::TestParamInfo<HoldCase> &info)
{
    return std::string(ChangeNames[int(std::get<0>(info.param))]) + "_" + ReachNames[int(std::get<1>(info.param))]
        + (std::get<2>(info.param) == HolderKind::ThisProcess ? "_ThisProcess" : "_AnotherProcess");
}

INSTANTIATE_TEST_SUITE_P(Cases, RetailJournalLockHolds,
    ::testing::Combine(
        ::testing::Values(FolderChange::None, FolderChange::CleanedUp, FolderChange::CopiedOver),
        ::testing::Values(Reach::SamePath, Reach::LinkToTheJournal, Reach::LinkedFolder, Reach::ThroughDotDot),
        ::testing::Values(HolderKind::ThisProcess, HolderKind::AnotherProcess)),
    HoldCaseName);

} // namespace
