/*
 * Checks the timed back-office update, the parameter loading of the connector base and the holder
 * that makes connectors by kind. The schedule tests write a schedule row to the test database, put
 * their own jobs into ErpUpdateRuns() and call TimerTimer() directly, so no test waits for the
 * real timer. Time comes from a clock that reads the fixture's "now", which stands still unless a
 * test moves it. The results are read back from the recorded calls, the notices and the stored
 * row.
 */
#include <connectors/erp/ErpConnectorHolder.h>
#include <connectors/erp/ErpUpdateRuns.h>
#include <connectors/erp/RdbDM.h>
#include <connectors/erp/RemUpdDM.h>
#include <connectors/erp/RemoteRow.h>

#include <core/data/DataMod.h>
#include <core/data/field.h>
#include <core/data/fibdataset.h>
#include <core/data/params.h>
#include <core/db/fbquery.h>
#include <core/settings/MainState.h>
#include <testsupport/datamodfixture.h>
#include <testsupport/scopedhook.h>

#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
// A Sunday noon; the schedule runs every day, periodic every 30 minutes.
const QDateTime Noon(QDate(2026, 12, 13), QTime(12, 0));
} // namespace

class RemoteUpdateTest : public DataModTest
{
protected:
    // Writes a schedule that is due at Noon when lastRun lies more than 30 minutes back; lastRun
    // is a day number as DateTimeToDays gives it, and 0 stands for no earlier run. Calling it
    // again changes the schedule under a live TRemoteUpdateDM.
    void storeSchedule(double lastRun, int mode = TRemoteScheduleRecord::Periodic)
    {
        TRemoteScheduleRecord record;
        record.BackOfficeKind = 7;
        record.UpdateMode = mode;
        record.PcName = QStringLiteral("POS1");
        record.Weekdays = 0x7f;
        record.WindowFrom = 0;
        record.WindowTo = 0.99;
        record.PeriodMinutes = 30;
        record.LastRun = lastRun;
        WriteRemoteData(DataMod->IBTransaction, -1, record.ToBytes());
        DataMod->IBTransaction.commitRetaining();
    }

    // Dereferences the row without a check, so storeSchedule has to run first in the test.
    TRemoteScheduleRecord stored() const
    {
        return TRemoteScheduleRecord::FromBytes(*ReadRemoteData(DataMod->IBTransaction, -1));
    }

    QDateTime now = Noon;
    // Captures the fixture rather than a time, so a later change of "now" is seen at the next
    // call.
    TRemoteUpdateDM::Clock clock = [this] { return now; };
};

TEST_F(RemoteUpdateTest, ADueTickRefreshesExportsAndStoresTheLastRun)
{
    // 3600 seconds are 60 minutes, twice the period, so the first tick is due.
    storeSchedule(DateTimeToDays(Noon.addSecs(-3600)));
    QStringList calls;
    TErpExportRun exported;
    TErpUpdateRuns runs;
    runs.RefreshItems = [&] { calls << QStringLiteral("refresh"); };
    runs.ExportPeriod = [&](const TErpExportRun &run) {
        calls << QStringLiteral("export");
        exported = run;
        // Moves the clock during the export so that the start and the end of the run can be told
        // apart: DateTo must be Noon, the stored LastRun Noon plus 5 seconds.
        now = now.addSecs(5);
    };
    const TScopedHook hook(ErpUpdateRuns(), runs);
    TRemoteUpdateDM update(nullptr, clock);
    QStringList status;
    update.StatusText = [&](const QString &text) { status << text; };
    EXPECT_TRUE(update.Timer->isActive());
    EXPECT_EQ(update.Timer->interval(), 10000);

    update.TimerTimer();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("refresh"), QStringLiteral("export")}));
    // The third, empty text clears the status once both steps are through.
    EXPECT_EQ(status, (QStringList{QStringLiteral("Updating Back Office / Ενημέρωση Αποθήκης "),
                                   QStringLiteral("Updating Back Office / Ενημέρωση Εμπορικού "), QString()}));
    EXPECT_FALSE(exported.DateFrom.isValid());
    EXPECT_EQ(exported.DateTo, Noon);
    EXPECT_FALSE(exported.UpdateStockInclRetail);
    EXPECT_TRUE(exported.UpdateSalesInclRetail && exported.UpdateSalesInclDoc && exported.UpdateDocPurchase);
    EXPECT_TRUE(exported.Unattended);
    EXPECT_EQ(DaysToDateTime(stored().LastRun), Noon.addSecs(5));
    EXPECT_EQ(stored().PcName, QStringLiteral("POS1"));
    EXPECT_TRUE(update.Timer->isActive());

    // The clock has not moved since LastRun was stored, so 0 of the 30 minutes have passed and
    // neither job may run again.
    update.TimerTimer();
    EXPECT_EQ(calls.size(), 2) << "the period has not passed since the run";
}

TEST_F(RemoteUpdateTest, AFailedRunKeepsTheLastRunSoTheNextTickTriesAgain)
{
    const double lastRun = DateTimeToDays(Noon.addSecs(-3600));
    storeSchedule(lastRun);
    int refreshes = 0;
    TErpUpdateRuns runs;
    runs.RefreshItems = [&] { ++refreshes; };
    // Throws after the refresh step, so the refresh counter shows how many runs were started.
    runs.ExportPeriod = [](const TErpExportRun &) { throw std::runtime_error("export failed"); };
    const TScopedHook hook(ErpUpdateRuns(), runs);
    TRemoteUpdateDM update(nullptr, clock);
    QStringList notices;
    update.Notice = [&](const QString &text) { notices << text; };

    update.TimerTimer();
    // The clock stays at Noon; this tick is due only because the failed run left LastRun an hour
    // back.
    update.TimerTimer();
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(notices, (QStringList{QStringLiteral("export failed"), QStringLiteral("export failed")}));
    EXPECT_EQ(stored().LastRun, lastRun);
    EXPECT_TRUE(update.Timer->isActive());
}

TEST_F(RemoteUpdateTest, WithoutTheJobsADueTickSaysSoAndStoresNoLastRun)
{
    storeSchedule(0);
    const TScopedHook hook(ErpUpdateRuns(), TErpUpdateRuns{});
    TRemoteUpdateDM update(nullptr, clock);
    QStringList notices;
    update.Notice = [&](const QString &text) { notices << text; };
    update.TimerTimer();
    // Stops the test here when there is no notice, because first() needs a list that is not empty.
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(QStringLiteral("δεν είναι ακόμη διαθέσιμη")));
    EXPECT_EQ(stored().LastRun, 0.0);
}

TEST_F(RemoteUpdateTest, ScheduleChangesTakeEffectAtTheNextTickAndManualModeStartsNoTimer)
{
    storeSchedule(0, TRemoteScheduleRecord::Manual);
    int refreshes = 0;
    TErpUpdateRuns runs;
    runs.RefreshItems = [&] { ++refreshes; };
    runs.ExportPeriod = [](const TErpExportRun &) {};
    const TScopedHook hook(ErpUpdateRuns(), runs);
    TRemoteUpdateDM update(nullptr, clock);
    EXPECT_FALSE(update.Timer->isActive());
    // Also switches the row from Manual to Periodic, the default mode of storeSchedule; the update
    // object made before has to pick this up from the row.
    storeSchedule(DateTimeToDays(Noon.addSecs(-600)));
    update.TimerTimer();
    EXPECT_EQ(refreshes, 0) << "ten minutes is within the period";
    // 1801 seconds are one second more than the 30-minute period.
    storeSchedule(DateTimeToDays(Noon.addSecs(-1801)));
    update.TimerTimer();
    EXPECT_EQ(refreshes, 1);
}

TEST_F(RemoteUpdateTest, ConnectorBaseOpensTheParameterRowsOfItsKindAndFillsSessionParameters)
{
    DataMod->ExecSQL(QStringLiteral("INSERT INTO RDBPRM1 (RDB_ID, RP1_BARCODE) VALUES (7, 'B7')"), true);
    DataMod->ExecSQL(QStringLiteral("INSERT INTO RDBPRM2 (RP2_ID, RDB_ID, RP2_ALIAS) VALUES (1, 7, 'SEVEN')"), true);
    // A row of another kind, which LoadSettings must leave out for connector 7.
    DataMod->ExecSQL(QStringLiteral("INSERT INTO RDBPRM2 (RP2_ID, RDB_ID, RP2_ALIAS) VALUES (2, 4, 'FOUR')"), true);
    TRemoteDbaseDM connector(7);
    // Starts as true so that the false expected below proves that LoadSettings wrote it.
    bool ok = true;
    connector.LoadSettings(ok);
    EXPECT_FALSE(ok);
    ASSERT_TRUE(connector.RDBData->Active());
    EXPECT_EQ(connector.RDBData->FieldByName(QStringLiteral("RP2_ALIAS")).AsString(), QStringLiteral("SEVEN"));
    EXPECT_EQ(connector.RDBData->FieldByName(QStringLiteral("RP1_BARCODE")).AsString(), QStringLiteral("B7"));

    auto *sessional = new TFIBDataSet(&connector);
    sessional->SetSelectSQL(QStringLiteral("SELECT RDB_ID FROM RDBPRM2 WHERE RDB_ID = :WS_ID"));
    auto *plain = new TFIBDataSet(&connector);
    plain->SetSelectSQL(QStringLiteral("SELECT RDB_ID FROM RDBPRM2"));
    // Differs from the connector's kind 7, so a WS_ID of 4 can have come only from the site
    // number.
    MainState().SiteNumber = 4;
    connector.DataModuleCreate();
    EXPECT_TRUE(sessional->Active());
    EXPECT_EQ(sessional->ParamByName(QStringLiteral("WS_ID")).Value().toInt(), 4);
    // Without a WS_ID parameter the dataset is left closed.
    EXPECT_FALSE(plain->Active());
    // MainState() outlives the test, so the site number is put back for the tests that follow.
    MainState().SiteNumber = 0;
}

TEST(ErpConnectorHolderTest, MakesTheConnectorOfTheKindAndNoneForAnUnregisteredKind)
{
    std::map<int, TErpConnectorMaker> factory;
    factory[7] = [](int kind) { return std::make_unique<TRemoteDbaseDM>(kind); };
    const TScopedHook hook(ErpConnectorFactory(), factory);
    TErpConnectorHolder holder;
    ASSERT_NE(holder.Create(7), nullptr);
    EXPECT_EQ(holder.Current()->BackOfficeKind(), 7);
    // A kind without a maker gives no connector, yet it still becomes the current kind, so
    // CurrentKind() alone does not tell that a connector exists.
    EXPECT_EQ(holder.Create(8), nullptr);
    EXPECT_EQ(holder.CurrentKind(), 8);
    EXPECT_EQ(holder.Smile(), nullptr);
}
