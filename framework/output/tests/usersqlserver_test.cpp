#include <framework/output/UserSql.h>

#include <core/data/DataMod.h>
#include <core/db/fbconnection.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/security/SLib.h>
#include <core/usersettings.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/scopedusersettings.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

void PrintTo(TReportUserRenewal renewal, std::ostream *out)
{
    static const char *const names[] = {"Local", "Ready", "Created", "Changed", "NoRights"};
    *out << names[static_cast<int>(renewal)];
}

namespace {

// The server's answer to a log-in it refuses (Srp answers an unknown user or a
// wrong password alike).
bool IsLoginRefused(const fb::DatabaseError &error)
{
    return error.gdsCode() == 335544472 || error.gdsCode() == 335545106;
}

// A database behind the test server with DataMod on it. The report user its
// reports ran as is dropped again at the end (the server's users are shared by
// every test that runs against it).
class ServerDatabaseTest : public ServerOrEmbeddedTest<DataModTest>
{
protected:
    bool overServer() const override { return true; }
    QStringList madeUsers() const override { return {UserSqlUserName(DataMod->IBase)}; }

    static QString serverPath(const TestDatabase &database)
    {
        return TestDatabase::serverPrefix() + u':' + database.path();
    }

    // The administrator's statement, committed.
    static void runOn(fb::Connection &connection, const QString &sql, const QVariantMap &params = {})
    {
        fb::Transaction transaction(&connection);
        transaction.start();
        fb::ExecuteWrite(transaction, sql, params)->close();
        transaction.commit();
    }

    static QVariant readOn(fb::Connection &connection, const QString &sql, const QVariantMap &params = {})
    {
        fb::Transaction transaction(&connection);
        transaction.setParams({u"read"_s, u"read_committed"_s, u"rec_version"_s});
        transaction.start();
        const QVariant value = fb::SelectValue(transaction, sql, params);
        transaction.rollback();
        return value;
    }

    static void dropUser(fb::Connection &connection, const QString &user)
    {
        try {
            runOn(connection, u"DROP USER "_s + user);
        } catch (const fb::DatabaseError &) {
            // Never made.
        }
    }

    // A connection to the database of connection as user with password, in the role.
    static void logInAs(fb::Connection &login, const fb::Connection &connection, const QString &user,
                        const QString &password)
    {
        login.setDatabaseName(connection.databaseName());
        login.setParams({u"user_name="_s + user, u"password="_s + password, u"sql_role_name="_s + UserSqlRole});
        login.open();
    }

    // Whether the server lets user in to the database of connection with password
    // (its refusal is a false, any other failure throws).
    static bool logsIn(fb::Connection &connection, const QString &user, const QString &password)
    {
        fb::Connection probe;
        try {
            logInAs(probe, connection, user, password);
        } catch (const fb::DatabaseError &error) {
            if (IsLoginRefused(error))
                return false;
            throw;
        }
        return true;
    }

    // Whether the server, asked again and again, at last answers that the database file
    // at path cannot be opened: a deleted file stays open there while an attachment to it
    // lasts. False when it is still open after a minute of asking.
    static bool serverLetsGo(const QString &path)
    {
        constexpr long FileOpenError = 335544734;
        for (int attempt = 0; attempt < 3000; ++attempt) {
            fb::Connection probe;
            probe.setDatabaseName(path);
            probe.setParams(DataMod->IBase.params());
            try {
                probe.open();
            } catch (const fb::DatabaseError &error) {
                if (error.holds(FileOpenError))
                    return true;
            }
            if (probe.isConnected())
                probe.close();
            QThread::msleep(20);
        }
        return false;
    }

    ScopedUserSettings m_settings;
};

// Reports over the test server as a report user the site names (the setting
// "ReportUser"), one of the test's own.
class ReportUserServerTest : public ServerDatabaseTest
{
protected:
    void SetUp() override
    {
        static int serial = 0;
        m_user = u"HR_TEST_%1_%2"_s.arg(QCoreApplication::applicationPid()).arg(++serial);
        setting(u"ReportUser"_s, m_user);
        ServerDatabaseTest::SetUp();
    }

    static void setting(const QString &key, const QString &value)
    {
        UserSettings()->setValue(u"Settings/"_s + key, value);
    }

    bool logsIn(const QString &password) const { return ServerDatabaseTest::logsIn(DataMod->IBase, m_user, password); }

    // The password the program keeps in the settings row, as typed.
    static QString storedPassword()
    {
        return PasswordFromScrambledText(
            fb::SelectValue(DataMod->IBTransaction,
                            u"SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = 'REPORT_USER_PASSWORD'"_s)
                .toString()
                .trimmed());
    }

    // Who runs a report of the session, and that it reads an item count.
    static QString reportUser(TUserSqlSession &session)
    {
        session.Rollback();
        return fb::SelectValue(session.Transaction(),
                               u"SELECT CURRENT_USER || '|' || CURRENT_ROLE || '|' || COUNT(*) FROM ITEM"_s)
            .toString();
    }

    QString expectedReportUser() const { return m_user + u'|' + UserSqlRole + u"|0"_s; }

    QString m_user;
};

// A database whose report user still has the password the program once published:
// the next start of a station with the administrator's rights gives it a password
// of the program's own making, kept in the settings row, and the old one is refused.
TEST_F(ReportUserServerTest, ThePublishedPasswordIsRefusedAfterAStationStarts)
{
    DataMod->ExecSQL(u"CREATE USER "_s + m_user + u" PASSWORD 'rpt-read'"_s, true);
    ASSERT_TRUE(logsIn(u"rpt-read"_s));

    EXPECT_EQ(RenewReportUser(DataMod->IBase), TReportUserRenewal::Changed);
    EXPECT_FALSE(logsIn(u"rpt-read"_s));
    const QString made = storedPassword();
    EXPECT_EQ(made.size(), 32);
    EXPECT_TRUE(logsIn(made));
    TUserSqlSession session;
    EXPECT_EQ(reportUser(session), expectedReportUser());
    // The next start finds it ready and changes nothing.
    EXPECT_EQ(RenewReportUser(DataMod->IBase), TReportUserRenewal::Ready);
    EXPECT_EQ(storedPassword(), made);
}

// The first station makes the user and its password; a second station (another
// main connection) reads the password from the database and logs in with it,
// changing nothing, while the first one's reports go on.
TEST_F(ReportUserServerTest, TwoStationsShareThePasswordTheProgramMade)
{
    TUserSqlSession first;
    EXPECT_EQ(reportUser(first), expectedReportUser());
    const QString made = storedPassword();
    ASSERT_EQ(made.size(), 32);
    EXPECT_NE(made, u"rpt-read"_s);

    fb::Connection otherStation;
    otherStation.setDatabaseName(DataMod->IBase.databaseName());
    otherStation.setParams(DataMod->IBase.params());
    otherStation.open();
    EXPECT_EQ(RenewReportUser(otherStation), TReportUserRenewal::Ready);
    EXPECT_EQ(ReportUserPassword(otherStation), made);
    TUserSqlSession second(&otherStation);
    EXPECT_EQ(reportUser(second), expectedReportUser());
    EXPECT_EQ(reportUser(first), expectedReportUser());
    TUserSqlSession third;
    EXPECT_EQ(reportUser(third), expectedReportUser());
    EXPECT_EQ(storedPassword(), made);
    EXPECT_FALSE(logsIn(u"rpt-read"_s));
}

// A site that sets its own password in the settings gets the user made with it,
// and the program keeps no password of its own; the published one set as a site's
// own counts as none.
TEST_F(ReportUserServerTest, AStationWithItsOwnSettingUsesIt)
{
    setting(u"ReportPassword"_s, u"Site-Own-Secret-7"_s);
    EXPECT_EQ(RenewReportUser(DataMod->IBase), TReportUserRenewal::Created);
    EXPECT_TRUE(logsIn(u"Site-Own-Secret-7"_s));
    TUserSqlSession session;
    EXPECT_EQ(reportUser(session), expectedReportUser());
    EXPECT_TRUE(storedPassword().isEmpty());

    setting(u"ReportPassword"_s, u"rpt-read"_s);
    EXPECT_EQ(RenewReportUser(DataMod->IBase), TReportUserRenewal::Changed);
    EXPECT_FALSE(logsIn(u"rpt-read"_s));
    EXPECT_FALSE(logsIn(u"Site-Own-Secret-7"_s));
    EXPECT_TRUE(logsIn(storedPassword()));
}

// Over a server the report user must be known to the server's security database:
// the main connection (the administrator) makes it at the first report, and the
// report then reads only what a report may.
TEST_F(ReportUserServerTest, TheFirstReportMakesTheUserThatReadsOnlyWhatAReportMay)
{
    TUserSqlSession session;
    EXPECT_EQ(reportUser(session), expectedReportUser());
    session.Rollback();
    try {
        fb::SelectValue(session.Transaction(), u"SELECT FIRST 1 USER_CODE FROM USERS"_s);
        ADD_FAILURE() << "the operators were read";
    } catch (const fb::DatabaseError &error) {
        EXPECT_EQ(error.sqlCode(), -551) << error.message().toStdString();
    }
}

// Two databases on one server, each with the report user of its own making (no
// "ReportUser" setting), as a site's stations leave them.
class OwnReportUserServerTest : public ServerDatabaseTest
{
protected:
    void SetUp() override
    {
        ServerDatabaseTest::SetUp();
        if (IsSkipped())
            return;
        m_other.setDatabaseName(serverPath(m_otherFile));
        m_other.setParams(DataMod->IBase.params());
        m_other.open();
        addCustomer(DataMod->IBase, u"Πελάτης Α"_s, u"111111111"_s, u"a@example.gr"_s);
        addCustomer(m_other, u"Πελάτης Β"_s, u"222222222"_s, u"b@example.gr"_s);
    }

    void TearDown() override
    {
        if (m_other.isConnected()) {
            try {
                dropUser(m_other, UserSqlUserName(m_other));
            } catch (const std::exception &) {
                // None was kept.
            }
            m_other.close();
        }
        ServerDatabaseTest::TearDown();
    }

    static void addCustomer(fb::Connection &database, const QString &name, const QString &taxNumber,
                            const QString &email)
    {
        runOn(database,
              u"INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, ACC_AFM, ACC_EMAIL) "
              u"VALUES (7001, 'C1', :NAME, 1, :AFM, :EMAIL)"_s,
              {{u"NAME"_s, name}, {u"AFM"_s, taxNumber}, {u"EMAIL"_s, email}});
    }

    // The customers a report of the session reads: names, tax numbers, e-mails.
    static QString customers(TUserSqlSession &session)
    {
        session.Rollback();
        return fb::SelectValue(session.Transaction(),
                               u"SELECT LIST(ACC_NAME || ' ' || ACC_AFM || ' ' || ACC_EMAIL) FROM ACCOUNT"_s)
            .toString();
    }

    // What user, logged in to the database of connection with password and the
    // role, reads of its customers: their list, or the engine's refusal.
    static QString readsAs(fb::Connection &connection, const QString &user, const QString &password)
    {
        fb::Connection intruder;
        try {
            logInAs(intruder, connection, user, password);
            fb::Transaction transaction(&intruder);
            transaction.setParams({u"read"_s, u"read_committed"_s, u"rec_version"_s});
            transaction.start();
            return fb::SelectValue(transaction, u"SELECT LIST(ACC_NAME || ' ' || ACC_AFM) FROM ACCOUNT"_s).toString();
        } catch (const fb::DatabaseError &error) {
            return IsLoginRefused(error) ? u"log-in refused"_s : u"SQLCODE %1"_s.arg(error.sqlCode());
        }
    }

    static QStringList roleHolders(fb::Connection &connection)
    {
        fb::Transaction transaction(&connection);
        transaction.setParams({u"read"_s, u"read_committed"_s, u"rec_version"_s});
        transaction.start();
        QStringList holders;
        auto query = fb::SelectRows(transaction, u"SELECT TRIM(RDB$USER) FROM RDB$USER_PRIVILEGES WHERE "
                                                 u"RDB$RELATION_NAME = :ROLE AND RDB$PRIVILEGE = 'M' ORDER BY 1"_s,
                                    {{u"ROLE"_s, UserSqlRole}});
        while (query->next())
            holders << query->asString(0);
        return holders;
    }

    static bool serverKnows(const QString &user)
    {
        return readOn(DataMod->IBase, u"SELECT 1 FROM SEC$USERS WHERE SEC$USER_NAME = :USR"_s, {{u"USR"_s, user}})
            .isValid();
    }

    // A database as an earlier version left it: the role granted to the shared
    // report user and the password it made for it kept scrambled.
    static void leaveAsBefore(fb::Connection &database, const QString &password)
    {
        runOn(database, u"GRANT "_s + UserSqlRole + u" TO "_s + SharedUser);
        runOn(database,
              u"UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_VALUE) VALUES ('REPORT_USER_PASSWORD', :V)"_s,
              {{u"V"_s, ScrambledPasswordText(password)}});
    }

    // The settings rows that name the report user and keep its password, as a
    // copy of the database has them.
    static void copyReportRows(fb::Connection &from, fb::Connection &to)
    {
        for (const QString &key : {u"REPORT_USER_NAME"_s, u"REPORT_USER_PASSWORD"_s}) {
            const QString sql = u"SELECT PRM_VALUE || '|' || COALESCE(PRM_DATA, '') FROM APPINFO WHERE PRM_NAME = :K"_s;
            const QString row = readOn(from, sql, {{u"K"_s, key}}).toString();
            runOn(to, u"UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_VALUE, PRM_DATA) VALUES (:K, :V, :D)"_s,
                  {{u"K"_s, key}, {u"V"_s, row.section(u'|', 0, 0)}, {u"D"_s, row.section(u'|', 1)}});
        }
    }

    // The users the program made that the server lists.
    static int madeUsersOnServer()
    {
        return readOn(DataMod->IBase,
                      u"SELECT COUNT(*) FROM SEC$USERS WHERE SEC$USER_NAME STARTING WITH 'HESTOVA_RPT_'"_s)
            .toInt();
    }

    // The shared user is one per server, and the suite's processes run side by
    // side against one server: a test that makes it or changes its password holds
    // this machine-wide lock (the kernel frees it with the process) so that another
    // process's test does not re-password or drop it halfway through.
    class SharedUserHold
    {
    public:
        SharedUserHold()
            : m_fd(::open(QFile::encodeName(lockPath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
        {
            if (m_fd < 0 || ::flock(m_fd, LOCK_EX) != 0)
                ADD_FAILURE() << "no lock on " << lockPath().toStdString();
        }
        ~SharedUserHold()
        {
            if (m_fd >= 0)
                ::close(m_fd);
        }
        SharedUserHold(const SharedUserHold &) = delete;
        SharedUserHold &operator=(const SharedUserHold &) = delete;

    private:
        static QString lockPath()
        {
            QString server = TestDatabase::serverPrefix();
            server.replace(QRegularExpression(u"[^A-Za-z0-9]"_s), u"_"_s);
            return QDir::tempPath() + u"/hestova-shared-report-user-"_s + server + u".lock"_s;
        }
        int m_fd;
    };

    static inline const QString SharedUser = u"HESTOVA_REPORT"_s;
    TestDatabase m_otherFile;
    fb::Connection m_other;
};

// Each database makes a report user of its own at its first station's start; a
// start of one database's station leaves the other's reports running, and one
// database's user and password read nothing of the other's customers.
TEST_F(OwnReportUserServerTest, EachDatabaseHasAReportUserWhosePasswordReadsItAlone)
{
    EXPECT_EQ(RenewReportUser(DataMod->IBase), TReportUserRenewal::Created);
    EXPECT_EQ(RenewReportUser(m_other), TReportUserRenewal::Created);
    const QString userA = UserSqlUserName(DataMod->IBase);
    const QString userB = UserSqlUserName(m_other);
    const QRegularExpression made(u"^HESTOVA_RPT_[0-9A-F]{12}$"_s);
    EXPECT_TRUE(made.match(userA).hasMatch()) << userA.toStdString();
    EXPECT_TRUE(made.match(userB).hasMatch()) << userB.toStdString();
    EXPECT_NE(userA, userB);
    const QString passwordA = ReportUserPassword(DataMod->IBase);
    const QString passwordB = ReportUserPassword(m_other);
    EXPECT_NE(passwordA, passwordB);

    // The first database's stations start again, and so do the other's.
    EXPECT_EQ(RenewReportUser(DataMod->IBase), TReportUserRenewal::Ready);
    EXPECT_EQ(RenewReportUser(m_other), TReportUserRenewal::Ready);
    EXPECT_EQ(RenewReportUser(DataMod->IBase), TReportUserRenewal::Ready);
    TUserSqlSession reportsA;
    TUserSqlSession reportsB(&m_other);
    EXPECT_EQ(customers(reportsA), u"Πελάτης Α 111111111 a@example.gr"_s);
    EXPECT_EQ(customers(reportsB), u"Πελάτης Β 222222222 b@example.gr"_s);
    EXPECT_EQ(roleHolders(DataMod->IBase), QStringList{userA});
    EXPECT_EQ(roleHolders(m_other), QStringList{userB});

    // Each user logs in anywhere on the server, but in the other database it
    // holds no role and reads nothing.
    EXPECT_EQ(readsAs(DataMod->IBase, userB, passwordB), u"SQLCODE -551"_s);
    EXPECT_EQ(readsAs(m_other, userA, passwordA), u"SQLCODE -551"_s);
    EXPECT_EQ(readsAs(m_other, userB, passwordA), u"log-in refused"_s);
}

// Two copies of one database of a version whose report user every database on
// a server shared: they keep the same password for it. The first to upgrade
// takes the role from it in its own database and leaves it to the copy not yet
// upgraded, whose reports go on; once both have upgraded it reads nothing of
// either, and stays for any other copy that may still use it.
TEST_F(OwnReportUserServerTest, UpgradingOneCopyLeavesTheSharedUserToTheOther)
{
    const SharedUserHold hold;
    const QString shared = RandomString(32);
    runOn(DataMod->IBase, u"CREATE OR ALTER USER "_s + SharedUser + u" PASSWORD '"_s + shared + u'\'');
    leaveAsBefore(DataMod->IBase, shared);
    leaveAsBefore(m_other, shared);
    ASSERT_EQ(readsAs(m_other, SharedUser, shared), u"Πελάτης Β 222222222"_s);

    EXPECT_EQ(RenewReportUser(DataMod->IBase), TReportUserRenewal::Created);
    const QString userA = UserSqlUserName(DataMod->IBase);
    EXPECT_EQ(roleHolders(DataMod->IBase), QStringList{userA});
    EXPECT_NE(ReportUserPassword(DataMod->IBase), shared);
    // The copy's reports, on the shared user, go on; that user reads nothing of
    // the upgraded copy any more.
    EXPECT_EQ(readsAs(m_other, SharedUser, shared), u"Πελάτης Β 222222222"_s);
    EXPECT_EQ(readsAs(DataMod->IBase, SharedUser, shared), u"SQLCODE -551"_s);
    // Its next start changes nothing of that.
    EXPECT_EQ(RenewReportUser(DataMod->IBase), TReportUserRenewal::Ready);
    EXPECT_EQ(readsAs(m_other, SharedUser, shared), u"Πελάτης Β 222222222"_s);

    EXPECT_EQ(RenewReportUser(m_other), TReportUserRenewal::Created);
    const QString userB = UserSqlUserName(m_other);
    EXPECT_NE(userB, userA);
    EXPECT_EQ(roleHolders(m_other), QStringList{userB});
    EXPECT_EQ(readsAs(m_other, SharedUser, shared), u"SQLCODE -551"_s);
    TUserSqlSession reportsA;
    TUserSqlSession reportsB(&m_other);
    EXPECT_EQ(customers(reportsA), u"Πελάτης Α 111111111 a@example.gr"_s);
    EXPECT_EQ(customers(reportsB), u"Πελάτης Β 222222222 b@example.gr"_s);
    dropUser(DataMod->IBase, SharedUser);
}

// The shared user of the earliest versions, still with the password they
// published: the first start of a station of any database of the server drops
// it, whatever database made it, so that the published password logs in to no
// database of the server again.
TEST_F(OwnReportUserServerTest, ThePublishedPasswordOfTheSharedUserNeverLogsInAfterAStart)
{
    const SharedUserHold hold;
    runOn(DataMod->IBase, u"CREATE OR ALTER USER "_s + SharedUser + u" PASSWORD 'rpt-read'"_s);
    runOn(m_other, u"GRANT "_s + UserSqlRole + u" TO "_s + SharedUser);
    ASSERT_TRUE(logsIn(m_other, SharedUser, u"rpt-read"_s));

    EXPECT_EQ(RenewReportUser(DataMod->IBase), TReportUserRenewal::Created);
    EXPECT_FALSE(logsIn(DataMod->IBase, SharedUser, u"rpt-read"_s));
    EXPECT_FALSE(logsIn(m_other, SharedUser, u"rpt-read"_s));
    EXPECT_FALSE(serverKnows(SharedUser));
    dropUser(DataMod->IBase, SharedUser);
}

// Copies of a database, each started once, then deleted: the next start of a
// database of the server drops the report users no database names any more
// (those of the deleted copies), and keeps those of the databases that live.
TEST_F(OwnReportUserServerTest, TheUsersOfDeletedCopiesAreDroppedAtTheNextStart)
{
    EXPECT_EQ(RenewReportUser(DataMod->IBase), TReportUserRenewal::Created);
    const QString original = UserSqlUserName(DataMod->IBase);
    EXPECT_EQ(RenewReportUser(m_other), TReportUserRenewal::Created);
    const QString living = UserSqlUserName(m_other);
    constexpr int Copies = 6;
    QStringList copyUsers;
    QStringList copyPaths;
    {
        std::vector<std::unique_ptr<TestDatabase>> copies;
        for (int i = 0; i < Copies; ++i) {
            copies.push_back(std::make_unique<TestDatabase>());
            fb::Connection copy;
            copy.setDatabaseName(serverPath(*copies.back()));
            copy.setParams(DataMod->IBase.params());
            copy.open();
            // A copy: the original's settings rows and grants.
            copyReportRows(DataMod->IBase, copy);
            runOn(copy, u"GRANT "_s + UserSqlRole + u" TO "_s + original);
            EXPECT_EQ(RenewReportUser(copy), TReportUserRenewal::Created);
            copyUsers << UserSqlUserName(copy);
            copyPaths << copy.databaseName();
            copy.close();
        }
        for (const QString &user : std::as_const(copyUsers))
            EXPECT_TRUE(serverKnows(user)) << user.toStdString();
    }
    // The files are gone; the server lets a database go once its last attachment has
    // gone, and the starts of the suite's other processes over this server look at every
    // database a made user names, these copies among them.
    for (const QString &path : std::as_const(copyPaths))
        ASSERT_TRUE(serverLetsGo(path)) << path.toStdString() << " is still open on the server";
    // The copies are deleted; a station of the original starts.
    const int before = madeUsersOnServer();
    EXPECT_EQ(RenewReportUser(DataMod->IBase), TReportUserRenewal::Ready);
    const int after = madeUsersOnServer();
    std::printf("[ figures  ] %d copies started once and deleted: made report users on the server %d before the "
                "next start, %d after it\n",
                Copies, before, after);
    for (const QString &user : std::as_const(copyUsers))
        EXPECT_FALSE(serverKnows(user)) << user.toStdString() << " outlived its database";
    EXPECT_TRUE(serverKnows(original));
    EXPECT_TRUE(serverKnows(living));
    TUserSqlSession reportsB(&m_other);
    EXPECT_EQ(customers(reportsB), u"Πελάτης Β 222222222 b@example.gr"_s);
    for (const QString &user : std::as_const(copyUsers))
        dropUser(DataMod->IBase, user);
}

// A database reached by two names (a hard link), now by one and now by the
// other, as stations started with either: it keeps one report user, made once.
TEST_F(OwnReportUserServerTest, ADatabaseReachedByTwoNamesKeepsOneReportUser)
{
    const QString linkFile = m_otherFile.folder() + u"/linked.fdb"_s;
    ASSERT_EQ(::link(QFile::encodeName(m_otherFile.path()).constData(), QFile::encodeName(linkFile).constData()), 0);
    m_other.close();
    const auto startBy = [&](const QString &file) {
        fb::Connection station;
        station.setDatabaseName(TestDatabase::serverPrefix() + u':' + file);
        station.setParams(DataMod->IBase.params());
        station.open();
        const TReportUserRenewal renewal = RenewReportUser(station);
        const QString user = UserSqlUserName(station);
        station.close();
        return std::make_pair(renewal, user);
    };
    const auto [first, user] = startBy(m_otherFile.path());
    EXPECT_EQ(first, TReportUserRenewal::Created);
    QStringList users {user};
    QList<TReportUserRenewal> renewals;
    for (const QString &file : {linkFile, m_otherFile.path(), linkFile, m_otherFile.path()}) {
        const auto [renewal, named] = startBy(file);
        renewals << renewal;
        if (!users.contains(named))
            users << named;
    }
    std::printf("[ figures  ] a database started by two names in turn, five times: %lld report user(s)\n",
                static_cast<long long>(users.size()));
    EXPECT_EQ(users, QStringList{user});
    EXPECT_EQ(renewals, QList<TReportUserRenewal>(4, TReportUserRenewal::Ready));
    for (const QString &made : std::as_const(users))
        dropUser(DataMod->IBase, made);
    m_other.open();
}

// A copy of a database on the same server (its settings rows and grants those of
// the original) makes a report user and password of its own at its first start;
// the original's user keeps reading the original and reads nothing of the copy.
TEST_F(OwnReportUserServerTest, ACopyOfADatabaseMakesAReportUserOfItsOwn)
{
    EXPECT_EQ(RenewReportUser(DataMod->IBase), TReportUserRenewal::Created);
    const QString userA = UserSqlUserName(DataMod->IBase);
    const QString passwordA = ReportUserPassword(DataMod->IBase);
    copyReportRows(DataMod->IBase, m_other);
    runOn(m_other, u"GRANT "_s + UserSqlRole + u" TO "_s + userA);
    ASSERT_EQ(readsAs(m_other, userA, passwordA), u"Πελάτης Β 222222222"_s);

    EXPECT_EQ(RenewReportUser(m_other), TReportUserRenewal::Created);
    const QString userB = UserSqlUserName(m_other);
    EXPECT_NE(userB, userA);
    EXPECT_NE(ReportUserPassword(m_other), passwordA);
    EXPECT_EQ(roleHolders(m_other), QStringList{userB});
    EXPECT_EQ(readsAs(m_other, userA, passwordA), u"SQLCODE -551"_s);
    EXPECT_EQ(readsAs(DataMod->IBase, userA, passwordA), u"Πελάτης Α 111111111"_s);
    EXPECT_EQ(RenewReportUser(DataMod->IBase), TReportUserRenewal::Ready);
}

} // namespace
