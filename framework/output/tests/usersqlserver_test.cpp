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
#include <QSettings>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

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

// Reports over a database behind the test server, as a report user of the test's
// own (the server's users are shared by every test that runs against it), dropped
// again at the end.
class ReportUserServerTest : public DataModTest
{
protected:
    void SetUp() override
    {
        if (TestDatabase::serverPrefix().isEmpty())
            GTEST_SKIP() << "HESTOVA_FB_SERVER is not set";
        static int serial = 0;
        m_user = u"HR_TEST_%1_%2"_s.arg(QCoreApplication::applicationPid()).arg(++serial);
        setting(u"ReportUser"_s, m_user);
        DataModTest::SetUp();
    }

    void TearDown() override
    {
        if (DataMod) {
            try {
                DataMod->ExecSQL(u"DROP USER "_s + m_user, true);
            } catch (const fb::DatabaseError &) {
                // Never made.
            }
        }
        DataModTest::TearDown();
    }

    QString databasePath() const override { return TestDatabase::serverPrefix() + u':' + db.path(); }

    static void setting(const QString &key, const QString &value)
    {
        UserSettings()->setValue(u"Settings/"_s + key, value);
    }

    // Whether the server lets the report user in with password (its refusal is a
    // false, any other failure throws).
    bool logsIn(const QString &password) const
    {
        fb::Connection connection;
        connection.setDatabaseName(DataMod->IBase.databaseName());
        connection.setParams({u"user_name="_s + m_user, u"password="_s + password, u"sql_role_name="_s + UserSqlRole});
        try {
            connection.open();
        } catch (const fb::DatabaseError &error) {
            if (IsLoginRefused(error))
                return false;
            throw;
        }
        return true;
    }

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

    ScopedUserSettings m_settings;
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

} // namespace
