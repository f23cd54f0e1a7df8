/*
 * Drives the automatic scheduler with a clock of its own: rows go into SYNCSETSCEDULE, ArmTimer
 * reads them and sets an interval, and each simulated firing calls TimerTimer directly, so no test
 * waits for real time. The fixture replaces the clock, the busy flag and the jobs with lambdas
 * over its own members, and the tests compare the list of runs, the armed interval and the current
 * row. A scheduler test stores its rows and sets the time before it arms the timer. The last test
 * works the schedule window instead, down to the committed row.
 */
#include <exchange/branches/AutoSynchro.h>
#include <exchange/branches/AutoSynchroForm.h>
#include <exchange/branches/LiveDebugForm.h>

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/data/IBData.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ModalResult.h>

#include <framework/recordforms/MultiSelect.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/scopedhook.h>
#include <testsupport/scriptedanswers.h>

#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// A schedule on the test database; the scheduler's clock, busy flag and jobs are the test's.
class AutoSynchroTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        // The lambdas read the members when they are called, so a test changes the time or the
        // busy flag later by plain assignment.
        scheduler.Clock = [this] { return now; };
        scheduler.Busy = [this] { return busy; };
        scheduler.EventsActive = [] { return false; };
        // The code is recorded before the result is returned, so a scenario told to fail still
        // appears in runs.
        scheduler.RunScenario = [this](const QString &code) {
            runs.append(code);
            return scenarioSucceeds;
        };
        scheduler.RunRebuild = [this](const QString &job) {
            runs.append(job);
            return true;
        };
        // The prefix tells a refresh from a scenario in the shared list, so one comparison checks
        // order and task numbers together: tasks 100,101 appear as ERP:100,101.
        scheduler.RunErpRefresh = [this](const QString &tasks) {
            runs.append(QStringLiteral("ERP:") + tasks);
            return erpSucceeds;
        };
    }
    void TearDown() override
    {
        FreeLiveDebug();
        DataModTest::TearDown();
    }

    // Stores one schedule row and commits it. The argument after goes to SSS_ENTERSOFT and before
    // to SSS_ENTERSOFT2, so a call lists the later refresh first.
    static void addRow(int id, const QString &code, const QString &time, bool enabled = true,
                       const QString &after = QString(), const QString &before = QString())
    {
        // The retaining commit below leaves the transaction active, so a second call must not
        // start it again.
        if (!DataMod->IBTransaction.isActive())
            DataMod->IBTransaction.start();
        fb::Query query(&DataMod->IBTransaction,
                        QStringLiteral("INSERT INTO SYNCSETSCEDULE (SSS_ID, SS_CODE, SSS_TIME, SSS_ENABLE, SSS_ENTERSOFT, "
                                       "SSS_ENTERSOFT2) VALUES (:ID, :CODE, :T, :E, :A, :B)"));
        query.setParam(QStringLiteral("ID"), id);
        query.setParam(QStringLiteral("CODE"), code);
        query.setParam(QStringLiteral("T"), QTime::fromString(time, QStringLiteral("hh:mm")));
        query.setParam(QStringLiteral("E"), enabled ? QStringLiteral("T") : QStringLiteral("F"));
        query.setParam(QStringLiteral("A"), after.isEmpty() ? QVariant() : QVariant(after));
        query.setParam(QStringLiteral("B"), before.isEmpty() ? QVariant() : QVariant(before));
        query.execute();
        DataMod->IBTransaction.commitRetaining();
    }

    // The timer's firing at a time of day.
    void fireAt(const QTime &at)
    {
        // The clock moves first, so that the handler already sees the time of this firing.
        now = at;
        scheduler.TimerTimer();
    }

    THestovaAutoUpdateDM scheduler;
    QTime now;
    bool busy = false;
    bool scenarioSucceeds = true;
    bool erpSucceeds = true;
    QStringList runs;
};

// The rows are stored out of time order, yet at 09:59:30 S10 is current: it lies 30 seconds ahead
// and half of that is 15000 ms. At 09:59:45 half the rest would be 7.5 seconds, but 10000 is
// armed, the shortest wait. After S10 has run, S14 is almost four hours away and the wait is held
// at 300000, the longest.
TEST_F(AutoSynchroTest, TheTimerHalvesTheWaitAndRunsTheRowOnceItIsDue)
{
    addRow(1, QStringLiteral("S14"), QStringLiteral("14:00"));
    addRow(2, QStringLiteral("S10"), QStringLiteral("10:00"));
    addRow(3, QStringLiteral("OFF"), QStringLiteral("09:59"), false);
    now = QTime(9, 59, 30);
    scheduler.ArmTimer(true);
    // The disabled row is not loaded. The size is asserted because the next line indexes the list.
    ASSERT_EQ(scheduler.Schedule.size(), 2);
    EXPECT_EQ(scheduler.Schedule[scheduler.Current].Code, QStringLiteral("S10"));
    EXPECT_EQ(scheduler.Timer.interval(), 15000);
    EXPECT_TRUE(scheduler.Timer.isActive());

    struct Firing
    {
        QTime At;
        int Interval;
        // The whole list expected so far, not only what this firing adds.
        QStringList Runs;
    };
    const QList<Firing> firings = {
        {QTime(9, 59, 45), 10000, {}},
        {QTime(9, 59, 55), 10000, {}},
        // 5 seconds late, within the 10 second interval: due.
        {QTime(10, 0, 5), 300000, {QStringLiteral("S10")}},
    };
    for (const Firing &firing : firings) {
        fireAt(firing.At);
        EXPECT_EQ(runs, firing.Runs) << firing.At.toString().toStdString();
        EXPECT_EQ(scheduler.Timer.interval(), firing.Interval) << firing.At.toString().toStdString();
        EXPECT_TRUE(scheduler.Timer.isActive());
    }
    EXPECT_EQ(scheduler.Schedule[scheduler.Current].Code, QStringLiteral("S14"));
}

// The line gives the distance to S14 without a sign: 15:00 and 13:00 both yield 01:00:00, so only
// the colour tells a time that has passed from one still ahead.
TEST_F(AutoSynchroTest, AfterTheLastRowOfTheDayItPollsEveryFiveMinutesWithARedLine)
{
    // The window is started before arming, since arming writes the line that is read below.
    StartLiveDebug();
    addRow(1, QStringLiteral("S10"), QStringLiteral("10:00"));
    addRow(2, QStringLiteral("S14"), QStringLiteral("14:00"));
    now = QTime(15, 0);
    scheduler.ArmTimer(true);
    EXPECT_EQ(scheduler.Timer.interval(), 300000);
    const QString text = LiveDebugForm()->Memo->toPlainText();
    EXPECT_EQ(text, QStringLiteral("Χρόνος για σενάριο S14: 01:00:00"));
    EXPECT_EQ(LiveDebugForm()->Memo->textCursor().charFormat().foreground().color(), QColor(Qt::red));
    // A row ahead is green.
    now = QTime(13, 0);
    scheduler.ArmTimer(false);
    EXPECT_TRUE(LiveDebugForm()->Memo->toPlainText().endsWith(QStringLiteral("Χρόνος για σενάριο S14: 01:00:00")));
    // The wording equals the line from 15:00, so the colour is what proves that a new line was
    // written.
    EXPECT_EQ(LiveDebugForm()->Memo->textCursor().charFormat().foreground().color(), QColor(Qt::green));
    // The window hides and forgets its lines when its timer runs out.
    LiveDebugForm()->HideTimerTimer();
    EXPECT_TRUE(LiveDebugForm()->Memo->toPlainText().isEmpty());
    EXPECT_FALSE(LiveDebugForm()->isVisible());
}

// A and B share 10:00: A runs, the schedule moves on to C and B is passed over. The wait is then
// 300 seconds, and the firing at 11:10 comes 600 seconds after C's time, so C is not due either.
TEST_F(AutoSynchroTest, RowsOfTheSameTimeOrPassedOverAreNotCaughtUp)
{
    addRow(1, QStringLiteral("A"), QStringLiteral("10:00"));
    addRow(2, QStringLiteral("B"), QStringLiteral("10:00"));
    addRow(3, QStringLiteral("C"), QStringLiteral("11:00"));
    now = QTime(9, 59, 50);
    scheduler.ArmTimer(true);
    fireAt(QTime(10, 0, 5));
    EXPECT_EQ(runs, QStringList{QStringLiteral("A")});
    EXPECT_EQ(scheduler.Schedule[scheduler.Current].Code, QStringLiteral("C"));
    // A firing later after a row's time than the armed interval finds it not due.
    fireAt(QTime(11, 10));
    EXPECT_EQ(runs, QStringList{QStringLiteral("A")});
}

TEST_F(AutoSynchroTest, WhileTheBranchUpdateRunsADueRowIsSkipped)
{
    addRow(1, QStringLiteral("S10"), QStringLiteral("10:00"));
    now = QTime(9, 59, 55);
    scheduler.ArmTimer(true);
    // The flag is raised after arming, so it is the firing that meets it. At three seconds late
    // S10 would be due, yet nothing runs and the interval goes to the five-minute poll, not to a
    // quick retry.
    busy = true;
    fireAt(QTime(10, 0, 3));
    EXPECT_TRUE(runs.isEmpty());
    EXPECT_EQ(scheduler.Timer.interval(), 300000);
}

TEST_F(AutoSynchroTest, RebuildJobsNeverOpenTheBranchUpdate)
{
    addRow(1, StockRebuildJob, QStringLiteral("10:00"));
    addRow(2, AccountRebuildJob, QStringLiteral("11:00"));
    now = QTime(9, 59, 55);
    scheduler.ArmTimer(true);
    fireAt(QTime(10, 0, 2));
    // Arming five seconds ahead gives the shortest wait of ten seconds, so the firing at 11:00:02
    // falls within it and the job is due.
    now = QTime(10, 59, 55);
    scheduler.ArmTimer(false);
    fireAt(QTime(11, 0, 2));
    EXPECT_EQ(runs, (QStringList{StockRebuildJob, AccountRebuildJob}));
}

// The ERP refresh tasks frame a scenario only with the staging link (kind 3): a
// failed "before" refresh stops the scenario, a failed update the "after" refresh.
TEST_F(AutoSynchroTest, ErpRefreshFramesTheScenarioOnlyWithTheStagingLink)
{
    struct Case
    {
        int Kind;
        bool ErpOk;
        bool ScenarioOk;
        QStringList Runs;
    };
    // The before refresh comes from SSS_ENTERSOFT2 (100,101), the after refresh from SSS_ENTERSOFT
    // (0,2). In the last case the scenario is recorded but fails, so ERP:0,2 is absent.
    const QList<Case> cases = {
        {0, true, true, {QStringLiteral("S")}},
        {3, true, true, {QStringLiteral("ERP:100,101"), QStringLiteral("S"), QStringLiteral("ERP:0,2")}},
        {3, false, true, {QStringLiteral("ERP:100,101")}},
        {3, true, false, {QStringLiteral("ERP:100,101"), QStringLiteral("S")}},
    };
    addRow(1, QStringLiteral("S"), QStringLiteral("10:00"), true, QStringLiteral("0,2"), QStringLiteral("100,101"));
    for (const Case &test : cases) {
        // The hook refers to the loop's current case, so it has to end with the loop body.
        const TScopedHook kind(SiteErpLinkKind(), [&test] { return test.Kind; });
        erpSucceeds = test.ErpOk;
        scenarioSucceeds = test.ScenarioOk;
        runs.clear();
        // Each case starts again before ten o'clock, so the single row is ahead once more.
        now = QTime(9, 59, 55);
        scheduler.ArmTimer(true);
        fireAt(QTime(10, 0, 2));
        EXPECT_EQ(runs, test.Runs) << test.Kind << test.ErpOk << test.ScenarioOk;
    }
}

// The exception must stay inside TimerTimer, or the test would end at fireAt. A timer that is off
// cannot repeat the failing job; ScenarioChanged arms it again.
TEST_F(AutoSynchroTest, AJobThatThrowsLeavesTheTimerOffUntilTheScheduleChanges)
{
    addRow(1, QStringLiteral("S"), QStringLiteral("10:00"));
    now = QTime(9, 59, 55);
    scheduler.ArmTimer(true);
    scheduler.RunScenario = [](const QString &) -> bool { throw std::runtime_error("lost"); };
    fireAt(QTime(10, 0, 2));
    EXPECT_FALSE(scheduler.Timer.isActive());
    scheduler.ScenarioChanged();
    EXPECT_TRUE(scheduler.Timer.isActive());
}

TEST_F(AutoSynchroTest, DisablingEveryRowEmptiesTheSchedule)
{
    addRow(1, QStringLiteral("S"), QStringLiteral("10:00"));
    now = QTime(9, 0);
    scheduler.ArmTimer(true);
    ASSERT_EQ(scheduler.Schedule.size(), 1);
    // Plain SQL tells the scheduler nothing, so the old row stays loaded until ScenarioChanged
    // reads the schedule anew. An empty schedule is still polled every five minutes, and a firing
    // then has no row to run.
    DataMod->ExecSQL(QStringLiteral("UPDATE SYNCSETSCEDULE SET SSS_ENABLE = 'F'"), true);
    scheduler.ScenarioChanged();
    EXPECT_TRUE(scheduler.Schedule.isEmpty());
    EXPECT_EQ(scheduler.Timer.interval(), 300000);
    fireAt(QTime(10, 0, 1));
    EXPECT_TRUE(runs.isEmpty());
}

// The schedule window: a new row is on and takes its key from the generator; the ERP
// columns come only with the staging link, and their chooser writes task numbers.
TEST_F(AutoSynchroTest, TheScheduleWindowStoresRowsAndChoosesErpTasks)
{
    const TScopedHook kind(SiteErpLinkKind(), [] { return 3; });
    TScriptedAnswers answers{mrYes};
    TAutoSynchroForm form;
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral(" Χρονοπρογραμματισμός Αυτόματων Ενημέρωσεων"));
    form.DataTable->Append();
    form.DataTable->FieldByName(QStringLiteral("SS_CODE")).SetAsString(StockRebuildJob);
    form.DataTable->FieldByName(QStringLiteral("SSS_TIME")).SetValue(QTime(22, 30));
    EXPECT_EQ(form.DataTable->FieldByName(QStringLiteral("SSS_ENABLE")).AsString(), QStringLiteral("T"));
    EXPECT_EQ(form.DataTable->FieldByName(QStringLiteral("SSS_ENABLE_TEXT")).AsString(), QStringLiteral("Ναι"));
    // Only the code was set; the description follows from it.
    EXPECT_EQ(form.DataTable->FieldByName(QStringLiteral("SS_DESCR")).AsString(), QStringLiteral("Επανενημέρωση Αποθήκης"));
    // Stands in for the user's choice. Selections count from 1 and these tasks from 100, so 1,3 is
    // stored as 100,102.
    form.RunSelector = [](TMultiSelector &selector) {
        EXPECT_EQ(selector.Items.size(), 4);
        selector.Selection = QStringLiteral("1,3");
        return true;
    };
    form.ErpColumnDblClick(QStringLiteral("SSS_ENTERSOFT2"));
    EXPECT_EQ(form.DataTable->FieldByName(QStringLiteral("SSS_ENTERSOFT2")).AsString(), QStringLiteral("100,102"));
    // This column is still empty, so nothing is selected beforehand. Its nine tasks count from 0,
    // so choice 9 is stored as 8.
    form.RunSelector = [](TMultiSelector &selector) {
        EXPECT_EQ(selector.Selection, QString());
        EXPECT_EQ(selector.Items.size(), 9);
        selector.Selection = QStringLiteral("9");
        return true;
    };
    form.ErpColumnDblClick(QStringLiteral("SSS_ENTERSOFT"));
    form.grab().save(ProgramFolder() + QStringLiteral("/h69d-autosynchro.png"));
    ASSERT_TRUE(form.SaveRecord());
    // In Firebird a NULL in any part makes the whole text NULL, so a match also proves that each
    // of the five columns is filled.
    EXPECT_EQ(committed(QStringLiteral("SELECT SS_CODE || ' ' || SSS_ENABLE || ' ' || SSS_ENTERSOFT || ' ' || "
                                       "SSS_ENTERSOFT2 || ' ' || SSS_TIME FROM SYNCSETSCEDULE"))
                  .toString(),
              QStringLiteral("JOB-01 T 8 100,102 22:30:00.0000"));
}

} // namespace
