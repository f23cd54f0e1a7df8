/*
 * Runs sample database paths through ParseDatabasePath and DefaultBackupFileName and compares the
 * results with tables of expected values. Parsing yields a protocol, a server and a file; the
 * backup name is the file part with its extension changed to .gbk. Bare file names resolve against
 * the program folder, which is state shared by the whole process, so the tests that change it put
 * the old value back.
 */
#include <core/appfolder.h>
#include <core/db/DatabasePath.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One input path with the three results expected for it, as UTF-16 literals that the test turns
// into QString.
struct PathCase
{
    const char16_t *path;
    DatabaseProtocol protocol;
    const char16_t *server;
    const char16_t *file;  // "@/" stands for the program folder followed by "/"
};

// Pins the program folder to a fixed path, so that rows with a bare file name have a known result
// on whatever machine runs them.
class ParseDatabasePathTest : public ::testing::TestWithParam<PathCase>
{
protected:
    void SetUp() override
    {
        // Read before the folder is overwritten; TearDown needs the old value.
        m_previous = ProgramFolder();
        SetProgramFolder(QStringLiteral("/opt/hestova"));
    }
    void TearDown() override { SetProgramFolder(m_previous); }

private:
    QString m_previous;
};

TEST_P(ParseDatabasePathTest, SplitsProtocolServerAndFile)
{
    const PathCase &c = GetParam();
    // The outputs start with values that are wrong for a local path, so a parser that left
    // protocol or server unset would fail those rows.
    DatabaseProtocol protocol = DatabaseProtocol::TCP;
    QString server = QStringLiteral("stale");
    QString file;
    ParseDatabasePath(QString::fromUtf16(c.path), protocol, server, file);
    QString expectedFile = QString::fromUtf16(c.file);
    // "@/HESTOVA.FDB" becomes "/opt/hestova/HESTOVA.FDB". The marker is expanded in the expected
    // file alone, so the @ of the input "srv@C:\a.fdb" stays a separator.
    expectedFile.replace(QLatin1String("@/"), QLatin1String("/opt/hestova/"));
    EXPECT_EQ(protocol, c.protocol) << QString::fromUtf16(c.path).toStdString();
    EXPECT_EQ(server, QString::fromUtf16(c.server));
    EXPECT_EQ(file, expectedFile);
}

// A single letter before the colon is a drive: "C:\data\a.fdb" is local, while "srv:C:\a.fdb"
// splits at its first colon. A bare name, with or without a leading dot and slash, moves to the
// program folder, but "data/HESTOVA.FDB" stays relative. "\\srv" names no file, so the whole input
// comes back as the file.
INSTANTIATE_TEST_SUITE_P(
    Paths, ParseDatabasePathTest,
    ::testing::Values(
        PathCase{u"C:\\data\\a.fdb", DatabaseProtocol::Local, u"Local Server", u"C:\\data\\a.fdb"},
        PathCase{u"HESTOVA.FDB", DatabaseProtocol::Local, u"Local Server", u"@/HESTOVA.FDB"},
        PathCase{u".\\HESTOVA.FDB", DatabaseProtocol::Local, u"Local Server", u"@/HESTOVA.FDB"},
        PathCase{u"./HESTOVA.FDB", DatabaseProtocol::Local, u"Local Server", u"@/HESTOVA.FDB"},
        PathCase{u"data/HESTOVA.FDB", DatabaseProtocol::Local, u"Local Server", u"data/HESTOVA.FDB"},
        PathCase{u"/home/u/HESTOVA.FDB", DatabaseProtocol::Local, u"Local Server", u"/home/u/HESTOVA.FDB"},
        PathCase{u"srv:C:\\a.fdb", DatabaseProtocol::TCP, u"srv", u"C:\\a.fdb"},
        PathCase{u"LocalHost:C:\\a.fdb", DatabaseProtocol::TCP, u"LocalHost", u"C:\\a.fdb"},
        PathCase{u"localhost/3053:/tmp/x.fdb", DatabaseProtocol::TCP, u"localhost/3053", u"/tmp/x.fdb"},
        PathCase{u"192.168.1.5:/var/db/HESTOVA.FDB", DatabaseProtocol::TCP, u"192.168.1.5", u"/var/db/HESTOVA.FDB"},
        PathCase{u"srv@C:\\a.fdb", DatabaseProtocol::SPX, u"srv", u"C:\\a.fdb"},
        PathCase{u"\\\\srv\\C:\\a.fdb", DatabaseProtocol::NamedPipe, u"srv", u"C:\\a.fdb"},
        PathCase{u"\\\\srv", DatabaseProtocol::NamedPipe, u"srv", u"\\\\srv"}));

TEST(ParseDatabasePath, BareNameJoinsProgramFolderWithOneSeparator)
{
    const QString previous = ProgramFolder();
    QTemporaryDir dir;
    SetProgramFolder(dir.path());
    DatabaseProtocol protocol;
    QString server;
    QString file;
    ParseDatabasePath(QStringLiteral("HESTOVA.FDB"), protocol, server, file);
    // Put back by hand, since a plain TEST has no fixture to do it.
    SetProgramFolder(previous);
    EXPECT_EQ(file, dir.filePath(QStringLiteral("HESTOVA.FDB")));
}

// A database path and the backup file name expected from it.
struct BackupNameCase
{
    const char16_t *path;
    const char16_t *backup;
};

class DefaultBackupFileNameTest : public ::testing::TestWithParam<BackupNameCase>
{
};

TEST_P(DefaultBackupFileNameTest, ReplacesExtensionOfServerSideFile)
{
    EXPECT_EQ(DefaultBackupFileName(QString::fromUtf16(GetParam().path)), QString::fromUtf16(GetParam().backup));
}

// The server prefix goes and the last extension is replaced: "a.b.fdb" gives "a.b.gbk". The dot in
// the folder "db.d" is no extension, so "/srv/db.d/HESTOVA" gains .gbk at its end.
INSTANTIATE_TEST_SUITE_P(
    Paths, DefaultBackupFileNameTest,
    ::testing::Values(BackupNameCase{u"srv:D:\\db\\x.fdb", u"D:\\db\\x.gbk"},
                      BackupNameCase{u"srv:C:\\data\\a.fdb", u"C:\\data\\a.gbk"},
                      BackupNameCase{u"C:\\data\\a.fdb", u"C:\\data\\a.gbk"},
                      BackupNameCase{u"LocalHost:C:\\data\\HESTOVA.FDB", u"C:\\data\\HESTOVA.gbk"},
                      BackupNameCase{u"/home/u/HESTOVA.FDB", u"/home/u/HESTOVA.gbk"},
                      BackupNameCase{u"localhost/3053:/tmp/x.fdb", u"/tmp/x.gbk"},
                      BackupNameCase{u"LocalHost:/srv/db/site.fdb", u"/srv/db/site.gbk"},
                      BackupNameCase{u"/srv/db.d/HESTOVA", u"/srv/db.d/HESTOVA.gbk"},
                      BackupNameCase{u"a.b.fdb", u"a.b.gbk"}));

} // namespace
