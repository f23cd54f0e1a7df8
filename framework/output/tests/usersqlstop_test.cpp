// A report stopped while it runs, through the report's own session: embedded and
// over the test server, for every kind of statement (a server's cancel does not
// reach a sort), and a stop that comes as the statement starts: the run ends at
// the stop (not at the watchdog's) without an error, nothing of it runs on on the
// server, and the next report of the session runs. How soon is printed as figures
// and measured by bench/framework_reportstop.cpp: on a loaded machine it varies.
#include <framework/output/UserSql.h>

#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/db/fbconnection.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/longstatement.h>

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <tuple>

using namespace Qt::StringLiterals;

void PrintTo(const TLongStatement &statement, std::ostream *out)
{
    *out << statement.Kind;
}

namespace {

// The statement, over the server, the stop's time in ms after the run started
// (0: at the first turn of the event loop, as the statement starts).
using UserSqlStopCase = std::tuple<TLongStatement, bool, int>;

class ReportStopTest : public ServerOrEmbeddedTest<DataModTest>,
                       public ::testing::WithParamInterface<UserSqlStopCase>
{
protected:
    bool overServer() const override { return std::get<1>(GetParam()); }
    QStringList madeUsers() const override { return { UserSqlUserName(DataMod->IBase) }; }

    // The attachments the server holds for user, read by the administrator.
    static int attachmentsOf(const QString &user)
    {
        fb::Transaction transaction(&DataMod->IBase);
        transaction.setParams({ u"read"_s, u"read_committed"_s, u"rec_version"_s });
        transaction.start();
        const int count = fb::SelectValue(transaction,
            u"SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$USER = :USR"_s,
            { { u"USR"_s,
                user } }).toInt();
        transaction.rollback();
        return count;
    }
};

TEST_P(ReportStopTest, StopsOnTheServerQuietlyAndTheNextReportRuns)
{
    const TLongStatement &statement = std::get<0>(GetParam());
    TUserSqlSession session;
    const QString user = UserSqlUserName(DataMod->IBase);
    TFIBDataSet report;
    report.SetTransaction(&session.Transaction());
    report.SetSelectSQL(statement.Sql);
    ASSERT_EQ(attachmentsOf(user), 1);

    TStoppedRun run;
    try {
        run = RunStoppedAfter(
            std::get<2>(GetParam()), [&] { session.Cancel(); },
            [&] { return session.OpenOffThread(report, true); });
    } catch (const std::exception &error) {
        FAIL() << "the stop told the engine's error: " << error.what();
    }
    EXPECT_FALSE(run.Result);
    ASSERT_GE(run.StopAt, 0) << "nothing answered while the report ran";
    EXPECT_FALSE(run.WatchdogFired) << "the stop did not end the report";
    EXPECT_FALSE(report.Active());
    // The server holds nothing of the report any more: its attachment, with what
    // it ran, is gone (waited for as long as the watchdog would let it run).
    QElapsedTimer sinceEnd;
    sinceEnd.start();
    while (attachmentsOf(user) > 0 && sinceEnd.elapsed() < 15000)
        QThread::msleep(20);
    const qint64 serverStopped = run.EndAt - run.StopAt + sinceEnd.elapsed();
    EXPECT_EQ(attachmentsOf(user), 0);

    QElapsedTimer next;
    next.start();
    session.Rollback();
    EXPECT_EQ(fb::SelectValue(session.Transaction(), u"SELECT COUNT(*) FROM DUAL"_s).toInt(), 1);
    std::printf("[ figures  ] %s %s, stop at %d ms: run ended %lld ms after the stop, the server held "
                "nothing after %lld ms, "
                "the next report ran in %lld ms\n",
        overServer() ? "server" : "embedded", statement.Kind, std::get<2>(GetParam()),
        static_cast<long long>(run.EndAt - run.StopAt), static_cast<long long>(serverStopped),
        static_cast<long long>(next.elapsed()));
}

std::string StopCaseName(const ::testing::TestParamInfo<UserSqlStopCase> &info)
{
    return std::string(std::get<0>(info.param).Kind)
        + (std::get<1>(info.param) ? "_OverTheServer" : "_Embedded")
        + (std::get<2>(info.param) == 0 ? "_AsItStarts" : "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReportStopTest,
    ::testing::Combine(::testing::ValuesIn(LongStatementKinds()), ::testing::Bool(), ::testing::Values(800)),
    StopCaseName);
INSTANTIATE_TEST_SUITE_P(AtOnce, ReportStopTest,
    ::testing::Combine(::testing::Values(TLongStatement { "Sorted", LongSortedProductSql() }),
        ::testing::Bool(), ::testing::Values(0)),
    StopCaseName);

} // namespace
