/*
 * Checks copying between local files and a handheld through TActiveSyncRapi. The fixture runs it
 * on an in-memory device whose storage the tests inspect and make fail, and records every progress
 * report. The last test uses a real temporary folder as the handheld's storage and checks how
 * device paths land in it.
 */
#include "links_fixture.h"

#include <testsupport/scopedusersettings.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ActiveSyncTest : public ::testing::Test
{
protected:
    // The device works on the fixture's storage, which is declared before rapi and therefore
    // exists first and is destroyed after it.
    ActiveSyncTest()
        : rapi(std::make_unique<MemoryDevice>(storage))
    {
        rapi.OnProgress = [this](qint64 done, qint64 total) { progress.push_back({ done, total }); };
    }

    // Returning closes the file, so its content is on disk before the copy reads it. Each call
    // overwrites the same local.dat.
    QString localFile(const QByteArray &content)
    {
        const QString path = dir.filePath(QStringLiteral("local.dat"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QTemporaryDir dir;
    MemoryStorage storage;
    TActiveSyncRapi rapi;
    std::vector<std::pair<qint64, qint64>> progress;
};

TEST_F(ActiveSyncTest, CopyToDeviceMovesBlocksOf16000AndReportsEach)
{
    QByteArray content(40000, '\0');
    // The pattern repeats every 251 bytes, which does not divide 16000: the second block starts
    // with 187, not 0, so swapped or repeated blocks would show.
    for (int i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i % 251);
    ASSERT_TRUE(rapi.Connect());
    ASSERT_TRUE(rapi.CopyToDevice(localFile(content), QStringLiteral("\\superwaba\\waiter\\items.dat")));
    EXPECT_EQ(storage.files[QStringLiteral("\\superwaba\\waiter\\items.dat")], content);
    // 40000 bytes make blocks of 16000, 16000 and 8000. A report of 0 comes before them and the
    // total is reported once more at the end.
    EXPECT_EQ(progress,
        (std::vector<std::pair<qint64, qint64>> {
            { 0, 40000 }, { 16000, 40000 }, { 32000, 40000 }, { 40000, 40000 }, { 40000, 40000 } }));

    progress.clear();
    const QString back = dir.filePath(QStringLiteral("back.dat"));
    ASSERT_TRUE(rapi.CopyFromDevice(QStringLiteral("\\superwaba\\waiter\\items.dat"), back));
    QFile copied(back);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), content);
    EXPECT_EQ(progress.size(), 5u);
}

TEST_F(ActiveSyncTest, AnEmptyFileMakesAnEmptyDeviceFile)
{
    // Old content shows that the copy empties an existing file even though there is no block to
    // write.
    storage.files[QStringLiteral("\\a.dat")] = "old";
    ASSERT_TRUE(rapi.CopyToDevice(localFile({}), QStringLiteral("\\a.dat")));
    EXPECT_EQ(storage.files[QStringLiteral("\\a.dat")], QByteArray());
    EXPECT_EQ(progress, (std::vector<std::pair<qint64, qint64>> { { 0, 0 }, { 0, 0 } }));
}

TEST_F(ActiveSyncTest, FailuresAreReportedByTheResult)
{
    // 20000 bytes need two blocks, and only the first write is allowed.
    storage.writesLeft = 1;
    EXPECT_FALSE(rapi.CopyToDevice(localFile(QByteArray(20000, 'x')), QStringLiteral("\\b.dat")))
        << "the second block's write fails";
    EXPECT_FALSE(rapi.CopyToDevice(dir.filePath(QStringLiteral("missing")), QStringLiteral("\\c.dat")));
    EXPECT_EQ(storage.files.count(QStringLiteral("\\c.dat")), 1u) << "the device file is already created";
    EXPECT_FALSE(rapi.CopyFromDevice(QStringLiteral("\\none.dat"), dir.filePath(QStringLiteral("x"))));
    EXPECT_TRUE(rapi.DeviceFileExists(QStringLiteral("\\c.dat")));
    EXPECT_TRUE(rapi.DeleteDeviceFile(QStringLiteral("\\c.dat")));
    EXPECT_FALSE(rapi.DeviceFileExists(QStringLiteral("\\c.dat")));
    storage.docked = false;
    EXPECT_FALSE(rapi.Connect());
    EXPECT_FALSE(rapi.Connected);
}

TEST(ActiveSyncFolderTest, TheSettingNamesTheFolderOfTheHandheldStorage)
{
    ScopedUserSettings settings;
    qunsetenv("HESTOVA_HANDHELD_FOLDER");
    {
        TActiveSyncRapi rapi;
        EXPECT_FALSE(rapi.Connect()) << "no folder set: no handheld docked";
    }

    QTemporaryDir mount;
    QTemporaryDir local;
    const QString source = local.filePath(QStringLiteral("items.dat"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("menu");
    // Closed before copying, as the four bytes could otherwise still sit in the write buffer.
    file.close();

    qputenv("HESTOVA_HANDHELD_FOLDER", mount.path().toUtf8());
    TActiveSyncRapi rapi;
    // Unset before Connect, which still succeeds: the folder is taken when the object is
    // constructed.
    qunsetenv("HESTOVA_HANDHELD_FOLDER");
    ASSERT_TRUE(rapi.Connect());
    ASSERT_TRUE(rapi.CopyToDevice(source, QStringLiteral("\\superwaba\\waiter\\items.dat")));
    // The test creates neither subfolder, so the copy has to make them; backslashes of the device
    // path become folder levels.
    QFile landed(QDir(mount.path()).filePath(QStringLiteral("superwaba/waiter/items.dat")));
    ASSERT_TRUE(landed.open(QIODevice::ReadOnly));
    EXPECT_EQ(landed.readAll(), QByteArray("menu"));
    EXPECT_TRUE(rapi.DeviceFileExists(QStringLiteral("\\superwaba\\waiter\\items.dat")));

    EXPECT_FALSE(rapi.CopyToDevice(source, QStringLiteral("\\..\\outside.dat")))
        << "a path may not leave the folder";
    EXPECT_FALSE(QFile::exists(QDir(mount.path()).filePath(QStringLiteral("../outside.dat"))));
}

} // namespace
