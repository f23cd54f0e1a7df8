// A second program started on the database file another program has open (the
// embedded engine opens a file for one program only) is told that the file is
// held, by which process, and what several stations need; it is offered no other
// database. A file that is missing is still asked for.
#include <shell/mainwindow/DatabaseSearch.h>

#include <core/data/DataMod.h>
#include <core/db/fbconnection.h>
#include <core/ui/MessageAnswerer.h>
#include <testsupport/childtest.h>
#include <testsupport/testdatabase.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <unistd.h>

namespace {

const char *const HeldVariable = "HESTOVA_HELD_DATABASE";
// What the holding program prints once it has the file open.
const QByteArray HeldMarker = QByteArrayLiteral("DATABASE-HELD:");

// The other program, and only it: opens the database the variable names with the
// embedded engine and keeps it open until it is killed.
TEST(HeldDatabaseProgram, DISABLED_KeepsTheDatabaseOpen)
{
    const QString path = qEnvironmentVariable(HeldVariable);
    ASSERT_FALSE(path.isEmpty());
    fb::Connection connection;
    connection.setDatabaseName(path);
    connection.setParams({QStringLiteral("user_name=SYSDBA")});
    connection.open();
    ASSERT_TRUE(connection.isConnected());
    std::cout << HeldMarker.constData() << ::getpid() << std::endl;
    for (;;)
        ::pause();
}

// The search over the program's database module, whose location dialog is only
// recorded.
class RecordedSearch final : public TDataModSearch
{
public:
    QStringList asked;

protected:
    bool AskPath(QString &path) override
    {
        asked << path;
        return false;
    }
};

struct HeldCase
{
    const char *name;
    bool held;        // another program has the file open, else the file is missing
    bool asArgument;  // given with "/DBASE:", else the program folder's file
};

void PrintTo(const HeldCase &c, std::ostream *os)
{
    *os << c.name;
}

class HeldDatabase : public ::testing::TestWithParam<HeldCase>
{
protected:
    void SetUp() override { CreateDataMod(); }
    void TearDown() override
    {
        if (holder.state() != QProcess::NotRunning) {
            holder.kill();
            holder.waitForFinished();
        }
        DestroyDataMod();
    }

    // Starts the other program on the file; its process id.
    qint64 Hold(const QString &path)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(HeldVariable), path);
        if (!StartChildTest(holder, "HeldDatabaseProgram.DISABLED_KeepsTheDatabaseOpen", environment))
            return 0;
        QByteArray output;
        QByteArray pid;
        if (!ReadMarkedLine(holder, HeldMarker, QDeadlineTimer(std::chrono::minutes(1)), output, pid)) {
            ADD_FAILURE() << "the other program did not open the file:\n" << output.toStdString();
            return 0;
        }
        return pid.toLongLong();
    }

    TestDatabase db;
    QProcess holder;
    QList<MessageRequest> boxes;
    MessageAnswerer answerer{[this](const MessageRequest &request) {
        boxes << request;
        return 1;
    }};
};

TEST_P(HeldDatabase, ASecondProgramIsToldWhoHoldsTheFileAndOfferedNoOtherDatabase)
{
    const HeldCase &c = GetParam();
    const QString path = c.held ? db.path() : QDir(db.folder()).filePath(QStringLiteral("NONE.FDB"));
    const qint64 pid = c.held ? Hold(path) : 0;
    if (c.held) {
        ASSERT_GT(pid, 0);
    }

    RecordedSearch search;
    EXPECT_FALSE(search.Run(c.asArgument ? path : QString(), c.asArgument ? QString() : path, QString()));
    EXPECT_FALSE(DataMod->GetConnected());
    if (!c.held) {
        EXPECT_EQ(search.asked, QStringList{search.Attempts().last()}) << "a missing file is asked for";
        EXPECT_TRUE(boxes.isEmpty());
        return;
    }
    EXPECT_TRUE(search.asked.isEmpty()) << "no other database is offered";
    ASSERT_EQ(boxes.size(), 1);
    const QString text = boxes.constFirst().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Η βάση δεδομένων %1 είναι ανοιχτή σε άλλο πρόγραμμα: διεργασία %2")
                                    .arg(path)
                                    .arg(pid)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("μέσω του Firebird server: /DBASE:LocalHost:") + path)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("Η εφαρμογή διακόπτεται."))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Δεν βρέθηκε"))) << text.toStdString();

    // Once the other program has ended, the same search opens the file.
    holder.kill();
    holder.waitForFinished();
    boxes.clear();
    EXPECT_TRUE(search.Run(c.asArgument ? path : QString(), c.asArgument ? QString() : path, QString()));
    EXPECT_TRUE(DataMod->GetConnected());
    EXPECT_TRUE(boxes.isEmpty());
    DataMod->SetConnected(false);
}

INSTANTIATE_TEST_SUITE_P(Files, HeldDatabase,
    ::testing::Values(HeldCase{"HeldInTheProgramFolder", true, false}, HeldCase{"HeldGivenOnTheCommandLine", true, true},
                      HeldCase{"MissingFromTheProgramFolder", false, false}),
    [](const ::testing::TestParamInfo<HeldCase> &info) { return std::string(info.param.name); });

} // namespace
