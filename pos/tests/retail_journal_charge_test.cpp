// A card charged just before the journal stops being writable: the journal's
// file may not grow, its file system fills up, or it turns read-only while the
// terminal charges. The payment stays on the receipt, the cashier is told, and
// the receipt ends through the device and the store; a till killed as the
// terminal charges, or at any step the device or the store takes after it,
// starts again and ends the receipt without asking for the payment again. Every
// way the card is charged once and the receipt printed and stored once.
// Each run is a child process (a mount namespace of its own for the file system
// cases) in which the till lives twice: the life that takes the card, then a
// start on what it left.

#include "diskfault.h"
#include "tillharness.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using S = RetailState;

enum class Unwritable {
    FileSizeLimit,  // the file may not grow past its size at the charge
    FullFileSystem, // its file system is full from the charge on
    ReadOnlyFolder, // its file system is read-only from the charge until the cashier's key after it
};

struct ChargeCase
{
    const char *name;
    Unwritable how;
    ReceiptFiscalMode mode;
    int error; // the system's error the cashier is told
};

void PrintTo(const ChargeCase &c, std::ostream *os)
{
    *os << c.name;
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class RetailChargedCard : public ::testing::TestWithParam<ChargeCase>
{
protected:
    // One run in the child: the first life is killed at the kill-th step the
    // device or the store takes after the charge (0: as the terminal charges,
    // -1: never). What went wrong, one a line; "skip: why" when this machine
    // cannot refuse that way; "finished" when the first life was not killed.
    static QStringList RunCase(const ChargeCase &c, const QString &dir, long kill)
    {
        QStringList problems;
        const QString folder = dir + QStringLiteral("/journal");
        QDir().mkpath(folder);
        const QString journal = folder + QStringLiteral("/tmprec.dat");
        if (c.how != Unwritable::FileSizeLimit && (!diskfault::PrivateMounts() || !diskfault::MountSmall(folder)))
            return {QStringLiteral("skip: no mount namespace here (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)))};

        const int first = tillsim::InChild([&] {
            tillsim::TillOnFiles till(dir, c.mode, journal);
            if (!till.engine.Start())
                ::_exit(5);
            till.LogIn();
            for (int i = 0; i < tillsim::ScriptLines(0).size(); ++i)
                till.engine.PlayMacro(tillsim::ItemCode(i) + QStringLiteral("[ENTER]"));
            till.engine.PlayMacro(QStringLiteral("[SUBTOTAL]"));
            tillsim::OnCharge() = [&] {
                if (c.how == Unwritable::FileSizeLimit) {
                    ::signal(SIGXFSZ, SIG_IGN);
                    const rlimit limit{rlim_t(QFileInfo(journal).size()), RLIM_INFINITY};
                    ::setrlimit(RLIMIT_FSIZE, &limit);
                } else if (c.how == Unwritable::FullFileSystem) {
                    // The journal's last page is filled with state records first, else
                    // the next commit may still fit in it on a full file system.
                    const auto room = [&] { return (4096 - QFileInfo(journal).size() % 4096) % 4096; };
                    while (room() >= 8 + qint64(sizeof(TPayLineRec)) + 8 + qint64(sizeof(TStatusRec)))
                        till.engine.Journal.WriteJournal(JournalRecord::Status, -1, -1);
                    diskfault::FillUp(folder);
                } else if (!diskfault::ReadOnly(folder, true)) {
                    ::_exit(8);
                }
                if (kill == 0)
                    ::raise(SIGKILL);
                tillsim::killSwitch.actsOnly = true;
                tillsim::killSwitch.countdown = kill;
            };
            till.engine.PlayMacro(QStringLiteral("3,30[PAYMENT3]"));
            if (c.how == Unwritable::ReadOnlyFolder && till.engine.State() == S::Payment) {
                // Paid, waiting for a journal that can keep its end: the folder is
                // writable again and the cashier presses a payment key.
                diskfault::ReadOnly(folder, false);
                till.engine.PlayMacro(QStringLiteral("[CASH]"));
            }
            QFile boxes(dir + QStringLiteral("/boxes.txt"));
            if (boxes.open(QIODevice::WriteOnly)) {
                for (const T_RMessage &box : std::as_const(till.host.boxes))
                    boxes.write(box.Text.toUtf8() + '\x1e');
                boxes.close();
            }
            ::_exit(till.engine.State() == S::Change ? 0 : 6);
        });
        const bool killed = WIFSIGNALED(first);
        if (killed && WTERMSIG(first) != SIGKILL)
            problems << QStringLiteral("the first life ended with signal %1").arg(WTERMSIG(first));
        if (!killed && (!WIFEXITED(first) || WEXITSTATUS(first) != 0))
            problems << QStringLiteral("the receipt did not end in the life that took the card (exit %1)")
                            .arg(WEXITSTATUS(first));
        if (!killed) {
            const QString error = QString::fromLocal8Bit(std::strerror(c.error));
            bool told = false;
            for (const QByteArray &box : ReadAll(dir + QStringLiteral("/boxes.txt")).split('\x1e')) {
                const QString text = QString::fromUtf8(box);
                told = told || (text.contains(journal) && text.contains(error));
            }
            if (!told)
                problems << QStringLiteral("no box named %1 and \"%2\"").arg(journal, error);
        }

        // The folder can be written again; the till starts on what the first life left.
        if (c.how == Unwritable::FullFileSystem)
            QFile::remove(folder + QStringLiteral("/filler"));
        else if (c.how == Unwritable::ReadOnlyFolder)
            diskfault::ReadOnly(folder, false);
        const int second = tillsim::InChild([&] {
            tillsim::TillOnFiles till(dir, c.mode, journal);
            if (!till.engine.Start())
                ::_exit(5);
            // A receipt recovered paid ends at once; one still open would ask for money.
            const S state = till.engine.State();
            ::_exit(state == S::Sales || state == S::Subtotal || state == S::Payment ? 7 : 0);
        });
        if (!WIFEXITED(second) || WEXITSTATUS(second) != 0)
            problems << QStringLiteral("the next start left the receipt asking for its payment (exit %1)")
                            .arg(WEXITSTATUS(second));

        if (const QList<double> charges = tillsim::Charges(dir); charges != QList<double>{3.30})
            problems << QStringLiteral("the card was charged %1 times").arg(charges.size());
        tillsim::ReceiptFile store{dir + QStringLiteral("/store.txt")};
        store.Load();
        if (store.done.size() != 1 || store.done[0].lines != tillsim::ScriptLines(0)
            || store.done[0].payments != QList<double>{3.30})
            problems << QStringLiteral("stored %1 receipts, the first %2")
                            .arg(store.done.size())
                            .arg(store.done.isEmpty() ? QString() : store.done[0].Encode());
        tillsim::ReceiptFile device{dir + QStringLiteral("/device.txt")};
        device.Load();
        const QList<tillsim::PrintedReceipt> printed = tillsim::PrintedReceipts(device.path);
        if (device.open || printed.size() != 1 || printed[0].payments != QList<double>{3.30})
            problems << QStringLiteral("printed %1 receipts%2").arg(printed.size()).arg(device.open ? QStringLiteral(", one open") : QString());
        if (QFile::exists(journal))
            problems << QStringLiteral("the journal is left");
        if (!killed)
            problems << QStringLiteral("finished");
        return problems;
    }
};

TEST_P(RetailChargedCard, ChargedOncePrintedOnceStoredOnceInTheSameLifeAndAfterAKill)
{
    const ChargeCase c = GetParam();
    QStringList failures;
    int runs = 0;
    for (long kill = -1; kill < 40; ++kill) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        std::optional<QStringList> report = diskfault::LinesFromChild([&] { return RunCase(c, dir.path(), kill); });
        ASSERT_TRUE(report) << "the run did not end by itself";
        QStringList &lines = *report;
        if (!lines.isEmpty() && lines.constFirst().startsWith(QStringLiteral("skip:")))
            GTEST_SKIP() << lines.constFirst().toStdString();
        ++runs;
        const bool finished = lines.removeAll(QStringLiteral("finished")) > 0;
        for (const QString &line : std::as_const(lines))
            failures << QStringLiteral("%1: %2").arg(kill < 0 ? QStringLiteral("same life") : QStringLiteral("killed at step %1").arg(kill), line);
        // Past the last step the first life takes after the charge, it is no longer killed.
        if (kill >= 0 && finished)
            break;
    }
    std::printf("[ %s ] %d runs (the same life, killed at the charge and at each step after it), %lld failed\n",
                c.name, runs, qlonglong(failures.size()));
    EXPECT_GE(runs, 4) << "the receipt ends through the device and the store after the charge";
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Journals, RetailChargedCard,
    ::testing::Values(
        ChargeCase{"FileSizeLimitLineByLine", Unwritable::FileSizeLimit, ReceiptFiscalMode::Immediate, EFBIG},
        ChargeCase{"FileSizeLimitAtClosing", Unwritable::FileSizeLimit, ReceiptFiscalMode::AtClosing, EFBIG},
        ChargeCase{"FileSizeLimitPaymentsAtClosing", Unwritable::FileSizeLimit, ReceiptFiscalMode::PaymentsAtClosing, EFBIG},
        ChargeCase{"FullFileSystemLineByLine", Unwritable::FullFileSystem, ReceiptFiscalMode::Immediate, ENOSPC},
        ChargeCase{"FullFileSystemAtClosing", Unwritable::FullFileSystem, ReceiptFiscalMode::AtClosing, ENOSPC},
        ChargeCase{"FullFileSystemPaymentsAtClosing", Unwritable::FullFileSystem, ReceiptFiscalMode::PaymentsAtClosing, ENOSPC},
        ChargeCase{"ReadOnlyFolderLineByLine", Unwritable::ReadOnlyFolder, ReceiptFiscalMode::Immediate, EROFS},
        ChargeCase{"ReadOnlyFolderAtClosing", Unwritable::ReadOnlyFolder, ReceiptFiscalMode::AtClosing, EROFS},
        ChargeCase{"ReadOnlyFolderPaymentsAtClosing", Unwritable::ReadOnlyFolder, ReceiptFiscalMode::PaymentsAtClosing, EROFS}),
    [](const ::testing::TestParamInfo<ChargeCase> &info) { return std::string(info.param.name); });

} // namespace
