/*
 * Exercises the FTP module against a loopback server whose root is a temporary folder, so results
 * can be checked directly on disk. The tests cover transfers in passive and active mode, refused
 * connections, the one-call download helpers, and the naming and size helpers. For an interrupted
 * upload, one test starts this same program as a child that kills itself midway, then inspects
 * what the server's folder holds.
 */
#include <testsupport/loopbackftpserver.h>

#include <framework/output/FtpDM.h>

#include <core/data/field.h>
#include <core/data/memdata.h>

#include <testsupport/childtest.h>
#include <testsupport/scopedhook.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>

#include <gtest/gtest.h>

namespace {

const QString &User = LoopbackFtpServer::User;
const QString &Password = LoopbackFtpServer::Password;

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as failure too, since the number of bytes written must equal the size.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A pyftpdlib server on loopback serving a temporary folder with write rights.
class FtpModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid() && local.isValid());
        ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("in")));
        QString reason;
        if (!server.Start(root.path(), reason)) {
            // Only a missing server package skips the tests; other start errors fail them.
            if (reason.contains(u"not installed"))
                GTEST_SKIP() << reason.toStdString();
            FAIL() << reason.toStdString();
        }
        port = server.Port();
    }

    // Sets every connection value again, so a test can spoil one of them and call this to get back
    // to a working setup.
    void Configure(TFtpDataModule &ftp, bool passive = true) const
    {
        ftp.Host = QStringLiteral("127.0.0.1");
        ftp.Port = port;
        ftp.User = User;
        ftp.Password = Password;
        ftp.Passive = passive;
    }

    QTemporaryDir root;
    QTemporaryDir local;
    LoopbackFtpServer server;
    quint16 port = 0;
};

TEST_F(FtpModuleTest, UploadsListsDownloadsAndDeletes)
{
    // The length is passed because the content holds a zero byte, at which a plain literal would
    // end: 8 + 7 + 2 + 7 = 24. The mixed line ends would reveal a transfer that converts text.
    QByteArray content("line 1\r\nline 2\n\x00\xff binary", 24);
    const QString source = local.filePath(QStringLiteral("up.txt"));
    ASSERT_TRUE(WriteFile(source, content));
    // Each mode gets its own connection. Deleting the file at the end of a pass leaves the folder
    // empty for the next one.
    for (const bool passive : {true, false}) {
        TFtpDataModule ftp;
        Configure(ftp, passive);
        ASSERT_TRUE(ftp.Connect()) << "passive " << passive;
        ftp.ChangeDir(QStringLiteral("in"));
        EXPECT_TRUE(ftp.UploadFile(source, QStringLiteral("report.txt")));
        EXPECT_EQ(ReadFile(root.filePath(QStringLiteral("in/report.txt"))), content);

        const QString target = local.filePath(QStringLiteral("down.txt"));
        EXPECT_TRUE(ftp.DownloadFile(QStringLiteral("report.txt"), target));
        EXPECT_EQ(ReadFile(target), content);
        EXPECT_FALSE(ftp.DownloadFile(QStringLiteral("missing.txt"), target));

        ftp.ListFiles();
        // The folder holds one file, and two listings give two records: ListFiles adds to the
        // dataset instead of replacing its content.
        ftp.ListFiles();
        TdxMemData &files = *ftp.FtpFilesMDS;
        EXPECT_EQ(files.RecordCount(), 2);
        EXPECT_EQ(files.FieldByName(QStringLiteral("FTP_NAME")).AsString(), QStringLiteral("report.txt"));
        // 24 bytes are 24 / 1024 = 0.023 KB, shown with two decimals and a decimal comma.
        EXPECT_EQ(files.FieldByName(QStringLiteral("FTP_SIZE")).AsString(), QStringLiteral("0,02KB"));
        EXPECT_TRUE(files.FieldByName(QStringLiteral("FTP_ATTR")).AsString().startsWith(u"-rw"));
        EXPECT_FALSE(files.FieldByName(QStringLiteral("FTP_DATE")).AsString().isEmpty());

        ftp.DeleteFile(QStringLiteral("report.txt"));
        EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("in/report.txt"))));
        // False is the normal result of closing the connection, not a sign of failure; the upload
        // after it must be refused.
        EXPECT_FALSE(ftp.Disconnect());
        EXPECT_FALSE(ftp.UploadFile(source, QStringLiteral("report.txt")));
    }
}

TEST_F(FtpModuleTest, ConnectNeedsEveryValueAndTheRightPassword)
{
    TFtpDataModule ftp;
    Configure(ftp);
    ftp.Password.clear();
    EXPECT_FALSE(ftp.Connect());
    Configure(ftp);
    ftp.Port = 0;
    EXPECT_FALSE(ftp.Connect());
    Configure(ftp);
    ftp.Password = QStringLiteral("wrong");
    EXPECT_FALSE(ftp.Connect());
    EXPECT_FALSE(ftp.Connected());
    // After three refused attempts the same object must still be able to connect.
    Configure(ftp);
    EXPECT_TRUE(ftp.Connect());
}

TEST_F(FtpModuleTest, OneCallDownloadsTakeNamesHoldingLowerCaseJpg)
{
    // Each file contains its own name, so the bytes of a downloaded copy prove which file it came
    // from.
    for (const char *name : {"a.jpg", "b.JPG", "c.jpg.bak", "d.txt"})
        ASSERT_TRUE(WriteFile(root.filePath(u"in/" + QString::fromLatin1(name)), name));
    const QString folder = local.path() + u'/';
    // The match is case-sensitive and may lie anywhere in the name, so c.jpg.bak is taken and
    // b.JPG is not.
    EXPECT_TRUE(FtpDownloadJpgFiles(folder, QStringLiteral("in"), QStringLiteral("127.0.0.1"), User, Password, port,
                                    true));
    EXPECT_EQ(ReadFile(folder + u"a.jpg"), QByteArray("a.jpg"));
    EXPECT_EQ(ReadFile(folder + u"c.jpg.bak"), QByteArray("c.jpg.bak"));
    EXPECT_FALSE(QFile::exists(folder + u"b.JPG"));
    EXPECT_FALSE(QFile::exists(folder + u"d.txt"));

    EXPECT_TRUE(FtpDownloadFile(folder + u"copy.txt", QStringLiteral("d.txt"), QStringLiteral("in"),
                                QStringLiteral("127.0.0.1"), User, Password, port, true));
    EXPECT_EQ(ReadFile(folder + u"copy.txt"), QByteArray("d.txt"));
    EXPECT_FALSE(FtpDownloadFile(folder + u"x.txt", QStringLiteral("d.txt"), QStringLiteral("in"),
                                 QStringLiteral("127.0.0.1"), User, QStringLiteral("wrong"), port, true));
}

TEST(FtpLocalFileName, ListedNamesStayInTheLocalFolder)
{
    // Only the part after the last slash or backslash survives. A name with nothing usable left,
    // such as two dots or a trailing slash, gives an empty string.
    const std::pair<const char *, const char *> cases[] = {
        {"a.jpg", "a.jpg"},           {"../../etc/x.jpg", "x.jpg"}, {"/abs/b.jpg", "b.jpg"},
        {"..\\win\\c.jpg", "c.jpg"}, {"..", ""},                  {"sub/", ""},
    };
    for (const auto &[remote, local] : cases)
        EXPECT_EQ(FtpLocalFileName(QString::fromLatin1(remote)), QString::fromLatin1(local)) << remote;
}

TEST(FtpSizeText, KilobytesBelowOneMegabyteElseMegabytes)
{
    // The unit is chosen from the byte count before rounding: 1048575 is one byte short of a
    // megabyte and so shows as 1024KB. Zero decimals are dropped.
    const struct
    {
        qint64 bytes;
        const char *text;
    } cases[] = {{1048575, "1024KB"}, {1048576, "1MB"}, {1536, "1,5KB"}, {0, "0KB"}, {1572864, "1,5MB"}};
    for (const auto &c : cases)
        EXPECT_EQ(TFtpDataModule::SizeText(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

// Uploads a large file to the server of the environment and kills itself
// (SIGKILL) once a tenth of it went up.
TEST(FtpUploadKilled, DISABLED_OnTheWay)
{
    TFtpDataModule ftp;
    ftp.Host = QStringLiteral("127.0.0.1");
    // The port and source file come through the environment because this test runs in a child
    // process, without the fixture that started the server.
    ftp.Port = quint16(qEnvironmentVariableIntValue("HESTOVA_FTP_PORT"));
    ftp.User = User;
    ftp.Password = Password;
    ftp.Passive = true;
    // Returning here ends the child normally, which the parent detects because it expects a crash
    // exit.
    if (!ftp.Connect())
        return;
    ftp.ChangeDir(QStringLiteral("in"));
    const QString source = qEnvironmentVariable("HESTOVA_FTP_SOURCE");
    const qint64 tenth = QFileInfo(source).size() / 10;
    const TScopedHook step(FtpUploadStep(), [tenth](qint64 sent) {
        // SIGKILL cannot be caught, so no destructor or cleanup code gets to tidy up the partial
        // upload.
        if (sent >= tenth)
            ::raise(SIGKILL);
    });
    ftp.UploadFile(source, QStringLiteral("report.txt"));
    printf("KILLSTEP-NOT-REACHED\n");
}

// A file reaches the server's folder under its name whole: an upload killed on the
// way leaves the earlier file of that name as it was, and the next upload puts the
// whole file there and leaves nothing beside it.
TEST_F(FtpModuleTest, AnUploadCutOnTheWayLeavesTheEarlierFileUnderItsName)
{
    const QString earlier = local.filePath(QStringLiteral("earlier.txt"));
    ASSERT_TRUE(WriteFile(earlier, "earlier order\r\n"));
    const QString large = local.filePath(QStringLiteral("large.txt"));
    // 4 MiB puts the kill point at 419430 bytes, well before the end of the transfer.
    ASSERT_TRUE(WriteFile(large, QByteArray(4 << 20, 'x')));
    TFtpDataModule ftp;
    Configure(ftp);
    ASSERT_TRUE(ftp.Connect());
    ftp.ChangeDir(QStringLiteral("in"));
    ASSERT_TRUE(ftp.UploadFile(earlier, QStringLiteral("report.txt")));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HESTOVA_FTP_PORT"), QString::number(port));
    environment.insert(QStringLiteral("HESTOVA_FTP_SOURCE"), large);
    ASSERT_TRUE(StartChildTest(child, "FtpUploadKilled.DISABLED_OnTheWay", environment));
    child.waitForFinished(-1);
    // Without this check, a child that never reached the kill would make the next comparison
    // meaningless.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();
    EXPECT_EQ(ReadFile(root.filePath(QStringLiteral("in/report.txt"))), QByteArray("earlier order\r\n"));

    ASSERT_TRUE(ftp.UploadFile(large, QStringLiteral("report.txt")));
    EXPECT_EQ(ReadFile(root.filePath(QStringLiteral("in/report.txt"))).size(), 4 << 20);
    // Hidden files are listed too, so a leftover partial file with a leading dot would be noticed.
    EXPECT_EQ(QDir(root.filePath(QStringLiteral("in"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("report.txt")});
}

} // namespace
