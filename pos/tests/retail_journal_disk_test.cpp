// A journal that cannot be written: its folder refuses writes, its file system
// is full, or the file may not grow. The till says so, naming the file and the
// system's error, takes no sale line or payment while it lasts, and goes on once
// the journal can be written again, with every line it took in the journal.
// Each case runs in a child process, which may take a private mount namespace
// (a small or read-only file system of its own) or a file size limit.

#include "diskfault.h"
#include "salesfixture.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using diskfault::FillUp;
using diskfault::PrivateMounts;
using R = RetailRequest;
using S = RetailState;

enum class Refusal {
    ReadOnlyFolder, // refuses from the receipt's first line
    FullFileSystem, // full after the first line
    FileSizeLimit,  // the file may not grow after the first line
};

struct DiskCase
{
    const char *name;
    Refusal refusal;
    int error; // the system's error the till names
};

// Two items (10.00 and 5.00) and one cash pay mode.
class DiskFixture : public SalesFixture
{
protected:
    DiskFixture()
    {
        addItem(QStringLiteral("1001"), 10.00);
        addItem(QStringLiteral("1002"), 5.00);
        TPayModeRec cash;
        cash.Id = 11;
        cash.Code = 1;
        cash.Name = QStringLiteral("ΜΕΤΡΗΤΑ");
        cash.PayKind = 41;
        cash.Flag = 1;
        engine.Payments.SetPayModes({cash});
    }
};

class RetailJournalDisk : public DiskFixture, public ::testing::WithParamInterface<DiskCase>
{
protected:
    // The case in the child: what went wrong, one a line; "skip: why" when this
    // machine cannot refuse that way.
    QStringList RunCase()
    {
        QStringList problems;
        const DiskCase c = GetParam();
        const bool mounts = c.refusal != Refusal::FileSizeLimit;
        if (mounts) {
            if (!PrivateMounts() || !diskfault::MountSmall(dir.path()))
                return {QStringLiteral("skip: no mount namespace here (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)))};
        }
        const auto readOnly = [&](bool on) { return diskfault::ReadOnly(dir.path(), on); };
        QByteArray filler;
        if (c.refusal == Refusal::ReadOnlyFolder) {
            if (!readOnly(true))
                return {QStringLiteral("skip: no read-only remount here")};
        } else {
            play(QStringLiteral("1001[ENTER]"));
            if (committedLines() != 1 || !QFile::exists(engine.Journal.Path()))
                problems << QStringLiteral("the first line was not taken");
            if (c.refusal == Refusal::FullFileSystem) {
                filler = FillUp(dir.path());
            } else {
                ::signal(SIGXFSZ, SIG_IGN);
                // Smaller than the journal already is: it can neither grow nor be written anew.
                const rlimit limit{rlim_t(1024), RLIM_INFINITY};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
        }
        const qint32 before = committedLines();
        const QString error = QString::fromLocal8Bit(std::strerror(c.error));
        // Lines are tried until one is refused: a file system may still hold the
        // first bytes in the file's last block.
        bool refused = false;
        for (int attempt = 0; attempt < 20 && !refused; ++attempt) {
            host.clear();
            const qint32 taken = committedLines();
            play(QStringLiteral("1002[ENTER]"));
            refused = committedLines() == taken;
            if (refused && count(R::SendSaleLine) != 0)
                problems << QStringLiteral("the refused line reached the device");
        }
        if (!refused)
            problems << QStringLiteral("every line was taken");
        const auto toldWhy = [&](const char *what) {
            const QStringList texts = boxTexts();
            if (texts.size() != 1 || !texts.constFirst().contains(engine.Journal.Path()) || !texts.constFirst().contains(error))
                problems << QStringLiteral("%1: the boxes [%2] do not name %3 and \"%4\"")
                                .arg(QString::fromLatin1(what), texts.join(QStringLiteral(" | ")), engine.Journal.Path(), error);
        };
        toldWhy("the refused line");
        // Refused again while it lasts: the next line and a payment.
        host.clear();
        const qint32 taken = committedLines();
        play(QStringLiteral("1002[ENTER]"));
        if (committedLines() != taken || count(R::SendSaleLine) != 0)
            problems << QStringLiteral("a second line was taken");
        toldWhy("the second line");
        if (taken > 0) {
            play(QStringLiteral("[SUBTOTAL]"));
            host.clear();
            play(QStringLiteral("10[CASH]"));
            if (!engine.Receipt.Payments().empty() && engine.Receipt.Payments().front().Committed)
                problems << QStringLiteral("a payment was taken");
            if (count(R::SendPaymentLine) != 0)
                problems << QStringLiteral("a payment reached the device");
            toldWhy("the payment");
            play(QStringLiteral("[CANCEL]"));
        }
        // Writable again: the next line is taken and the journal holds every line.
        if (c.refusal == Refusal::ReadOnlyFolder)
            readOnly(false);
        else if (c.refusal == Refusal::FullFileSystem)
            ::unlink(filler.constData());
        else {
            const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &none);
        }
        host.clear();
        play(QStringLiteral("1002[ENTER]"));
        if (committedLines() != taken + 1)
            problems << QStringLiteral("no line was taken once the journal could be written");
        if (!host.boxes.isEmpty())
            problems << QStringLiteral("a box once the journal could be written: ") + boxTexts().join(u'|');
        T_Retail restarted;
        restarted.SetupSettings().VatTable[1] = {QChar(u'Α'), 24.0};
        restarted.Journal.SetPath(engine.Journal.Path());
        FakeRetailHost restartedHost{restarted};
        restarted.Recover();
        qint32 recovered = 0;
        for (const auto &sale : restarted.Receipt.Lines())
            recovered += sale.rec.Committed ? 1 : 0;
        if (recovered != committedLines())
            problems << QStringLiteral("the journal holds %1 of the %2 lines taken").arg(recovered).arg(committedLines());
        Q_UNUSED(before);
        return problems;
    }
};

TEST_P(RetailJournalDisk, TheTillSaysWhyAndTakesNoLineOrPaymentUntilTheJournalIsWritable)
{
    const std::optional<QStringList> problems = diskfault::LinesFromChild([this] { return RunCase(); });
    ASSERT_TRUE(problems) << "the child did not end by itself";
    const QString text = problems->join(u'\n');
    if (text.startsWith(QStringLiteral("skip:")))
        GTEST_SKIP() << text.toStdString();
    EXPECT_TRUE(text.isEmpty()) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Disks, RetailJournalDisk,
    ::testing::Values(DiskCase{"ReadOnlyFolder", Refusal::ReadOnlyFolder, EROFS},
        DiskCase{"FullFileSystem", Refusal::FullFileSystem, ENOSPC},
        DiskCase{"FileSizeLimit", Refusal::FileSizeLimit, EFBIG}),
    [](const ::testing::TestParamInfo<DiskCase> &info) { return std::string(info.param.name); });

// A journal its till cannot delete while the file itself can still be written
// (a folder that takes no changes, of another owner) never has the next receipt
// follow the one it holds: that receipt writes its journal whole first, and is
// refused while it cannot, so a journal never holds two receipts.
class RetailJournalUndeletable : public DiskFixture
{
};

TEST_F(RetailJournalUndeletable, TheNextReceiptNeverFollowsTheOneLeftInTheJournal)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the case takes another user's rights in a folder of root's";
    constexpr uid_t nobody = 65534;
    const QString folder = dir.filePath(QStringLiteral("till"));
    const QString path = folder + QStringLiteral("/tmprec.dat");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), nobody, nobody), 0);
    const std::optional<QStringList> problems = diskfault::LinesFromChild([&]() -> QStringList {
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            return {QStringLiteral("skip: no other user here")};
        QStringList found;
        engine.Journal.SetPath(path);
        play(QStringLiteral("1001[ENTER]"));
        ::chmod(QFile::encodeName(folder).constData(), 0500);
        play(QStringLiteral("[SUBTOTAL]10[CASH]"));
        if (engine.State() != S::Change)
            found << QStringLiteral("the first receipt did not end");
        if (!QFile::exists(path))
            return {QStringLiteral("skip: the folder still takes changes")};
        play(QStringLiteral("1002[ENTER]"));
        T_Retail restarted;
        FakeRetailHost restartedHost{restarted};
        restarted.Journal.SetPath(path);
        restarted.Journal.ReadJournal();
        QStringList lines;
        for (const auto &sale : restarted.Receipt.Lines())
            lines << sale.rec.Description.text();
        if (lines.contains(QStringLiteral("ΕΙΔΟΣ 1001")) && lines.contains(QStringLiteral("ΕΙΔΟΣ 1002")))
            found << QStringLiteral("the journal holds the ended receipt's line and the next one's: ") + lines.join(u',');
        return found;
    });
    ASSERT_TRUE(problems) << "the child did not end by itself";
    if (!problems->isEmpty() && problems->constFirst().startsWith(QStringLiteral("skip:")))
        GTEST_SKIP() << problems->constFirst().toStdString();
    EXPECT_TRUE(problems->isEmpty()) << problems->join(u'\n').toStdString();
}

} // namespace
