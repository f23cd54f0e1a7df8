/*
 * Runs a journal block from Begin through AppendLine to End on one or two storage folders and
 * reads the resulting files back. The driver's fiscal number, date and last Z number determine the
 * file paths, and the storage settings decide which folders are written. Failures are collected
 * through two callbacks, one for a single file and one for the block, so the tests can count them.
 * A block fails as soon as one medium fails, but the other medium is still written.
 */
#include "devices/holders/JournalBlock.h"
#include "devices/holders/JournalFiles.h"
#include "devices/holders/T_FiscalDeviceDM.h"
#include <testsupport/devices/recordingposdm.h>
#include <testsupport/devices/possettings.h>

#include <testsupport/scopedhook.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The marker separates a file that cannot be opened from an empty one, which matters where an
// empty "a" file is expected.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A block on two media: the alternative one is written only while its folder is set,
// and each medium's failure is told with its own message.
class JournalBlockMediaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        auto driver = std::make_unique<RecordingPosDM>();
        Planted(*driver, &TPosDriverFields::FiscalNumber) = QStringLiteral("ABC12345678");
        Planted(*driver, &TPosDriverFields::DeviceDateTime) = QDateTime(QDate(2024, 3, 14), QTime(12, 0));
        // The block belongs to the next number, 6 + 1 = 7, giving folder 0007. The file name joins
        // ABC12345678, 0007 and the date 240314.
        Planted(*driver, &TPosDriverFields::LastZNumber) = 6;
        device.PosDriver = std::move(driver);
        // The driver is put in place directly, without Activate and Test, so the flag is set by
        // hand.
        device.Communicating = true;
        // The empty second value leaves the alternative medium switched off until a test sets its
        // folder.
        JournalStorage() = TJournalStorage { dir.path() + QStringLiteral("/one"), QString(), true };
    }

    QString PathOn(const QString &folder, const QString &name) const
    {
        return dir.path() + u'/' + folder + QStringLiteral("/ABC12345678/0007/") + name;
    }

    const TScopedHook<TJournalStorage> m_storage { JournalStorage() };
    QTemporaryDir dir;
    T_FiscalDeviceDM device;
    QStringList fileFailures;
    QStringList blockFailures;
    // Each medium has two message patterns: W is used when Begin fails to write, U when End does.
    // The block is built before SetUp gives the device its driver, so it has to read the driver's
    // data later, when it is used.
    TJournalBlock block { device,
        { { 1, QStringLiteral("W1 %1"), QStringLiteral("U1 %1") },
            { 2, QStringLiteral("W2 %1"), QStringLiteral("U2 %1") } },
        [this](const QString &message) { fileFailures << message; },
        [this](const QString &message) { blockFailures << message; } };
};

TEST_F(JournalBlockMediaTest, AlternativeMediumIsWrittenOnlyWhileItsFolderIsSet)
{
    const QString a = QStringLiteral("ABC123456780007240314_a.txt");
    const QString b = QStringLiteral("ABC123456780007240314_b.txt");
    ASSERT_TRUE(block.Begin());
    // Begin leaves a "-" in the "b" file as a placeholder, which End replaces with the closing
    // data.
    EXPECT_EQ(ReadAll(PathOn(QStringLiteral("one"), b)), QByteArray("-"));
    EXPECT_FALSE(QFile::exists(PathOn(QStringLiteral("two"), b)));

    // The folder is set in the middle of the block, so the storage settings must be read at each
    // step. The second medium still ends up with the complete text.
    JournalStorage().AlternativeFolder = dir.path() + QStringLiteral("/two");
    ASSERT_TRUE(block.AppendLine(QStringLiteral("ΓΡΑΜΜΗ")));
    ASSERT_TRUE(block.End(QStringLiteral("SIG")));
    for (const QString &folder : { QStringLiteral("one"), QStringLiteral("two") }) {
        // Six letters give six bytes in code page 1253, followed by a carriage return and line
        // feed.
        EXPECT_EQ(ReadAll(PathOn(folder, a)), QByteArray("\xc3\xd1\xc1\xcc\xcc\xc7\r\n"))
            << folder.toStdString();
        EXPECT_EQ(ReadAll(PathOn(folder, b)), QByteArray("SIG")) << folder.toStdString();
    }
    EXPECT_TRUE(fileFailures.isEmpty());
    EXPECT_TRUE(blockFailures.isEmpty());
}

TEST_F(JournalBlockMediaTest, FailedAlternativeMediumFailsTheBlockWithItsOwnMessage)
{
    // A file stands where the alternative medium's folder must go.
    QFile blocker(dir.path() + QStringLiteral("/two"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    JournalStorage().AlternativeFolder = blocker.fileName();

    EXPECT_FALSE(block.Begin());
    // The main medium was written all the same; the "b" file waits for a stored "a" file.
    EXPECT_EQ(
        ReadAll(PathOn(QStringLiteral("one"), QStringLiteral("ABC123456780007240314_a.txt"))), QByteArray());
    EXPECT_FALSE(QFile::exists(PathOn(QStringLiteral("one"), QStringLiteral("ABC123456780007240314_b.txt"))));
    // There is one failure and not two, because just the "a" file was tried on the second medium.
    ASSERT_EQ(fileFailures.size(), 1);
    EXPECT_TRUE(fileFailures.at(0).startsWith(QStringLiteral("W2 "))) << fileFailures.at(0).toStdString();
    ASSERT_EQ(blockFailures.size(), 1);
    EXPECT_TRUE(blockFailures.at(0).contains(QStringLiteral("κατά την αποθήκευση των φορολογικών αρχείων\r\n"
                                                            "Απαιτείται έλεγχος τεχνικού\r\n"
                                                            "Η λειτουργία του Φ/E διακόπτεται")));

    // At the end the closing data and the text are both tried on both media.
    fileFailures.clear();
    // Two files on two media make four writes. The two on the blocked medium fail, and each
    // reports both a file failure and a block failure.
    EXPECT_FALSE(block.End(QStringLiteral("SIG")));
    ASSERT_EQ(fileFailures.size(), 2);
    for (const QString &message : std::as_const(fileFailures))
        EXPECT_TRUE(message.startsWith(QStringLiteral("U2 "))) << message.toStdString();
    EXPECT_EQ(blockFailures.size(), 2);
    // The main medium has its closing data even though End returned false.
    EXPECT_EQ(ReadAll(PathOn(QStringLiteral("one"), QStringLiteral("ABC123456780007240314_b.txt"))),
        QByteArray("SIG"));
}

} // namespace
