/*
 * Runs the text file, debug trace and program environment routines against the real file system
 * and clock. The fixture points the program folder at a fresh temporary directory and puts the
 * earlier folder back afterwards, so a trace flushed during a test lands in that directory. The
 * debug switch and the trace buffer are shared by the whole process, so a test that turns tracing
 * on relies on the teardown to flush the lines and switch it off. The environment tests need no
 * folder, but their timers hang on qApp, so an application object must exist.
 */
#include <core/appfolder.h>
#include <core/text/debugtrace.h>
#include <core/text/environment.h>
#include <core/text/textfiles.h>
#include <testsupport/filemode.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

class TextFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previousFolder = ProgramFolder();
        SetProgramFolder(dir.path());
    }
    void TearDown() override
    {
        // The flush comes first, while the program folder is still the temporary one. After the
        // restore, leftover lines would belong to the previous folder.
        WriteDebugTraceFile();
        SetDebugSwitch(false);
        SetProgramFolder(previousFolder);
    }

    QString path(const QString &name) const { return dir.filePath(name); }
    static QByteArray contents(const QString &fileName)
    {
        QFile file(fileName);
        // The marker keeps a file that cannot be opened apart from one that is merely empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
    QString previousFolder;
};

TEST_F(TextFileTest, WriteReplacesOrAppendsAndCreatesTheFolder)
{
    const QString name = path(u"sub/dir/out.txt"_s);
    // The longer text goes first to show that replacing truncates: a plain overwrite would leave
    // "shorth longer first text".
    ASSERT_EQ(WriteTextFile(name, "a much longer first text\r\n", false), 0);
    ASSERT_EQ(WriteTextFile(name, "short", false), 0);
    EXPECT_EQ(contents(name), QByteArray("short"));
    // These two bytes are not valid UTF-8, so finding them unchanged shows that the bytes are
    // stored without any conversion.
    ASSERT_EQ(WriteTextFile(name, "\xC1\xE2\r\n", true), 0);
    EXPECT_EQ(contents(name), QByteArray("short\xC1\xE2\r\n"));

    const QString appended = path(u"new.txt"_s);
    ASSERT_EQ(WriteTextFile(appended, "x", true), 0);
    EXPECT_EQ(contents(appended), QByteArray("x"));
}

TEST_F(TextFileTest, WriteFailsWithANegativeResult)
{
    ASSERT_EQ(WriteTextFile(path(u"plain"_s), "file", false), 0);
    // A plain file stands where a folder is needed here, and the next call names a folder where a
    // file is needed.
    EXPECT_LT(WriteTextFile(path(u"plain/below.txt"_s), "x", false), 0);
    EXPECT_LT(WriteTextFile(dir.path(), "x", false), 0);
}

TEST_F(TextFileTest, PrivateFilesAndTheFoldersCreatedForThemAreTheUsersOnly)
{
    // The fixed mask makes the expected modes independent of the caller's. It holds for the whole
    // process, so the old one is put back at the end.
    const mode_t previousMask = ::umask(022);
    // A folder that exists keeps its mode; the ones created below it are private.
    ASSERT_TRUE(QDir().mkdir(path(u"open"_s)));
    const int openMode = FileModeOf(path(u"open"_s));
    const QString name = path(u"open/a/b/trace.DBG"_s);
    ASSERT_EQ(WritePrivateTextFile(name, "job text\r\n", true), 0);
    ASSERT_EQ(WritePrivateTextFile(name, "more", true), 0);
    EXPECT_EQ(contents(name), QByteArray("job text\r\nmore"));
    EXPECT_EQ(FileModeOf(name), 0600);
    EXPECT_EQ(FileModeOf(path(u"open/a"_s)), 0700);
    EXPECT_EQ(FileModeOf(path(u"open/a/b"_s)), 0700);
    EXPECT_EQ(FileModeOf(path(u"open"_s)), openMode);

    // A file an earlier run left readable by all is narrowed before it is written.
    const QString older = path(u"open/older.DBG"_s);
    ASSERT_EQ(WriteTextFile(older, "old", false), 0);
    // 0666 less the mask 022 gives 0644, which confirms that others can read the file before the
    // private write narrows it.
    ASSERT_EQ(FileModeOf(older), 0644);
    ASSERT_EQ(WritePrivateTextFile(older, "new", false), 0);
    EXPECT_EQ(FileModeOf(older), 0600);
    EXPECT_EQ(contents(older), QByteArray("new"));

    EXPECT_LT(WritePrivateTextFile(path(u"open/older.DBG/below"_s), "x", false), 0);
    // A folder that already exists counts as success, while a path that leads through a plain file
    // is refused.
    EXPECT_TRUE(MakePrivatePath(path(u"open/a"_s)));
    EXPECT_FALSE(MakePrivatePath(older + u"/sub"_s));
    ::umask(previousMask);
}

TEST_F(TextFileTest, ReadTakesTheRangeOfBytes)
{
    const QString name = path(u"in.bin"_s);
    // The length is given because the zero byte would otherwise end the literal. The file holds 12
    // bytes, at offsets 0 to 11.
    ASSERT_EQ(WriteTextFile(name, QByteArray("0123456789\0\xFF", 12), false), 0);
    // The end offset is inclusive, so 2..4 gives three bytes, and an end of 0 means up to the end
    // of the file. An end past the file is cut to it; a start at the size, or an end before the
    // start, gives nothing without being a failure.
    struct
    {
        qint64 start, end;
        QByteArray expected;
    } const cases[] = {
        {2, 4, "234"},
        {0, 0, QByteArray("0123456789\0\xFF", 12)},
        {9, 0, QByteArray("9\0\xFF", 3)},
        {8, 500, QByteArray("89\0\xFF", 4)},
        {12, 0, QByteArray()},
        {5, 3, QByteArray()},
    };
    for (const auto &c : cases) {
        // Starts as the opposite of the expected value, so the routine has to set it itself.
        bool failed = true;
        EXPECT_EQ(ReadFileToString(name, c.start, c.end, failed), c.expected) << c.start << ".." << c.end;
        EXPECT_FALSE(failed);
    }
    bool failed = false;
    EXPECT_TRUE(ReadFileToString(path(u"missing.bin"_s), 0, 0, failed).isEmpty());
    EXPECT_TRUE(failed);
}

TEST_F(TextFileTest, TemporaryFilesStayInDebugMode)
{
    const QString name = path(u"exchange.tmp"_s);
    ASSERT_EQ(WriteTextFile(name, "x", false), 0);
    SetDebugSwitch(true);
    DeleteTempFile(name);
    EXPECT_TRUE(QFile::exists(name));
    SetDebugSwitch(false);
    DeleteTempFile(name);
    EXPECT_FALSE(QFile::exists(name));
    // Deleting a file that is already gone must pass quietly.
    DeleteTempFile(name);
}

TEST_F(TextFileTest, TraceLinesOnlyInDebugMode)
{
    QString buffer;
    AddTraceLine(u"PosWrite"_s, u"x"_s, TraceSent, buffer);
    AddDebugTrace(u"mdSendInvoice"_s, u"Success"_s);
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_TRUE(DebugTraceBuffer().isEmpty());

    SetDebugSwitch(true);
    AddTraceLine(u"PosWrite"_s, u"\x02" u"ΑΒΓ"_s, TraceSent, buffer);
    AddTraceLine(u"ECR_Response(+)"_s, u"ok"_s, TraceReceived, buffer);
    AddTraceLine(u"Open"_s, u"port"_s, TraceNone, buffer);
    const QString stamp = u"\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\\.\\d{3}"_s;
    // The time, then the source right-aligned in 20 characters.
    const QRegularExpression expected(u"^"_s + stamp + QString(13, u' ') + u"PosWrite: --> \x02ΑΒΓ\r\n"_s + stamp
                                      + QString(6, u' ') + u"ECR_Response\\(\\+\\): <-- ok\r\n"_s + stamp
                                      + QString(17, u' ') + u"Open: port\r\n$"_s);
    EXPECT_TRUE(expected.match(buffer).hasMatch()) << buffer.toStdString();
}

TEST_F(TextFileTest, DebugTraceGoesToDebugTxtInTheProgramFolder)
{
    // With nothing collected, no file may appear. This needs the buffer empty at the start.
    WriteDebugTraceFile();
    EXPECT_FALSE(QFile::exists(path(u"DEBUG.TXT"_s)));

    SetDebugSwitch(true);
    AddDebugTrace(u"mdSendInvoice"_s, u"Επιτυχία"_s);
    AddDebugTrace(u"mdSendInvoice"_s, u"Success"_s, TraceReceived);
    // Copied before the write, which empties the buffer.
    const QString buffer = DebugTraceBuffer();
    EXPECT_EQ(buffer.count(u"\r\n"_s), 2);
    WriteDebugTraceFile();
    EXPECT_EQ(contents(path(u"DEBUG.TXT"_s)), buffer.toUtf8());
    EXPECT_TRUE(buffer.contains(u"mdSendInvoice: Επιτυχία\r\n"_s));
    EXPECT_TRUE(DebugTraceBuffer().isEmpty());
}

TEST(ProgramEnvironment, DelayTicksWaitsWithoutProcessingEvents)
{
    bool timerRan = false;
    QTimer::singleShot(0, qApp, [&timerRan] { timerRan = true; });
    QElapsedTimer clock;
    clock.start();
    DelayTicks(9);
    // Nine ticks last 500 ms, and the bound leaves one for rounding. The zero timer is due all
    // that time, so it stays unrun only if the delay handles no events.
    EXPECT_GE(clock.elapsed(), 499);
    EXPECT_FALSE(timerRan);
    QCoreApplication::processEvents();
    EXPECT_TRUE(timerRan);
}

TEST(ProgramEnvironment, WaitSecondsProcessesEvents)
{
    bool timerRan = false;
    // Due well inside the one second wait, so it runs only if the wait processes events.
    QTimer::singleShot(50, qApp, [&timerRan] { timerRan = true; });
    QElapsedTimer clock;
    clock.start();
    WaitSeconds(1);
    EXPECT_GE(clock.elapsed(), 999);
    EXPECT_TRUE(timerRan);
}

TEST(ProgramEnvironment, VersionItemsAndComputerName)
{
    const QString previous = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(u"1.956"_s);
    EXPECT_EQ(GetVersionInfoString(u"FileVersion"_s), u"1.956"_s);
    EXPECT_TRUE(GetVersionInfoString(u"NoSuchItem"_s).isEmpty());
    QCoreApplication::setApplicationVersion(previous);

    // The name depends on the machine, so only its form is checked.
    const QString name = GetPCName();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_LE(name.size(), 15);
    EXPECT_FALSE(name.contains(u'.'));
}

} // namespace
