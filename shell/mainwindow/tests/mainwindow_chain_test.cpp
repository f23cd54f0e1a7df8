/*
 * Runs the main window's start-up and close, and the periodic task timer, against a test database,
 * with dialogs answered by code and message boxes recorded. The start-up tests plant settings,
 * hooks and station services, call FirstActivation() and compare the order of dialogs, service
 * calls and messages. The timer tests replace the export jobs with recorders that note the dates
 * and the timer's state at the moment of each call. Hooks, station services and MainState() are
 * shared by the whole process, so what a test changes there has to be put back before the next
 * one.
 */
#include <framework/login/GUserFrm.h>
#include <framework/login/LoginSession.h>
#include <framework/login/SVisorFrm.h>
#include <framework/login/SupervisorState.h>
#include <shell/mainwindow/MainWindowHooks.h>
#include <shell/mainwindow/LogoForm.h>
#include <shell/mainwindow/ParentForm.h>
#include <shell/mainwindow/StationServices.h>
#include <shell/mainwindow/StatusPanels.h>
#include <shell/mainwindow/TaskTimer.h>

#include <connectors/erp/ErpConnectorHolder.h>
#include <connectors/erp/RdbDM.h>
#include <connectors/erp/RemoteRow.h>
#include <connectors/erp/RemoteScheduleRecord.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/forms/SystemDateForm.h>
#include <core/settings/MainState.h>
#include <core/text/environment.h>
#include <core/ui/Dlgs.h>
#include <core/ui/MessageAnswerer.h>
#include <core/usersettings.h>
#include <testsupport/login/loginfixture.h>
#include <testsupport/modaldialoganswerer.h>
#include <testsupport/scopedhook.h>
#include <testsupport/scopedusersettings.h>

#include <QLineEdit>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Start-up fixture: a form that is ready for FirstActivation(), one operator who can log in at
// this computer, and a recorder that answers message boxes. Tests that need other start-up
// settings build a new form over the prepared one.
class StartupChainTest : public LoginTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the user rows and the database path below depend on
        // it.
        LoginTest::SetUp();
        addUser(2, QStringLiteral("10"), QStringLiteral("Ταμίας Εδώ"), 1, true, QStringLiteral("pass10"));
        // Ties user 2 to this computer's name; the log-in in answerDialog() uses the same code 10
        // and password pass10.
        addUserPc(2, GetPCName());
        form = std::make_unique<TParentForm>();
        form->DbaseArgument = db.path();
        form->NoSplash = true;
    }
    void TearDown() override
    {
        // The form is destroyed while the services and the base fixture are still in place, since
        // its destructor may need them.
        form.reset();
        // The registry outlives the test, and the registered lambdas capture test locals by
        // reference, so a name left behind would call into a dead stack frame in a later test.
        for (const QString &name : {StationService::TerminalDevices, StationService::HeadOfficeConnection,
                                    StationService::CloseTerminalDevices, StationService::StoreServer,
                                    StationService::RemoteUpdate})
            StationServices().Unregister(name);
        LoginTest::TearDown();
    }

    // Answers the working date with today, the supervisor dialog with Cancel
    // and the log-in with the operator's password.
    static void answerDialog(QWidget *dialog)
    {
        // The dialog is told apart by its class; one of another class is left unanswered here.
        if (auto *date = qobject_cast<T_SystemDateForm *>(dialog)) {
            date->done(mrOk);
        } else if (auto *login = qobject_cast<TSelectUserForm *>(dialog)) {
            // The log-in goes through the form's own OK handler instead of done(), so the code and
            // password are really checked.
            login->EditCode->setText(QStringLiteral("10"));
            login->EditPassword->setText(QStringLiteral("pass10"));
            login->BtnOkClick();
        } else if (auto *supervisor = qobject_cast<TSuperVisorForm *>(dialog)) {
            supervisor->done(mrCancel);
        }
    }

    // Declared before the answerer, whose callback appends to it, so it is also destroyed after
    // it.
    QStringList messages;
    MessageAnswerer answerer{[this](const MessageRequest &request) {
        messages.append(request.text);
        // Yes to the exit question lets close() go on. Plain notices get OK and other questions
        // No, which is how the backup offer is declined.
        if (request.text == u"Τερματισμός εφαρμογής")
            return static_cast<int>(mrYes);
        return request.routine == MessageRoutine::ShowMessageKind ? static_cast<int>(mrOk) : static_cast<int>(mrNo);
    }};
    ScopedUserSettings settings;
    // Tests assign installers that capture their own locals, so the hook that was there before is
    // kept here and put back after the test.
    const TScopedHook<std::function<void(TParentForm &)>> m_menuInstaller{MainMenuInstaller()};
    std::unique_ptr<TParentForm> form;
};

// Follows one whole session: the start-up in order, the state it leaves, a close that is refused
// and a close that succeeds.
TEST_F(StartupChainTest, ReachesTheMainWindowAfterDateAndLogIn)
{
    // With the password state Set the supervisor dialog does not appear, so just the date and
    // log-in dialogs are expected.
    SetSupervisorPasswordState(TSupervisorState::Set);
    // A database whose sale lines were stored before they carried their VAT data.
    SetAppInfoValue(QStringLiteral("VATDATASTOREDONITEMSALE"), QStringLiteral("F"));
    // Names another computer as the store's, which is why "store server" is registered below yet
    // missing from the expected order.
    SetAppInfoValue(QStringLiteral("STORE_PCNAME"), QStringLiteral("ANOTHER-PC"));
    QStringList order;
    // The installer notes the session's user name, which proves that the menus are built after the
    // log-in and not before it.
    MainMenuInstaller() = [&order](TParentForm &main) {
        order.append(QStringLiteral("menus for ") + CurrentLoginSession().UserName);
        main.MenuHooks.ApplyRights = [&order] { order.append(QStringLiteral("rights")); };
        main.MenuHooks.LoadShortcuts = [&order] { order.append(QStringLiteral("shortcuts")); };
    };
    StationServices().Register(StationService::HeadOfficeConnection, [&order](TParentForm &) {
        order.append(QStringLiteral("head office"));
        return true;
    });
    StationServices().Register(StationService::TerminalDevices, [&order](TParentForm &) {
        order.append(QStringLiteral("devices"));
        return true;
    });
    StationServices().Register(StationService::StoreServer, [&order](TParentForm &) {
        order.append(QStringLiteral("store server"));
        return true;
    });

    ModalDialogAnswerer dialogs(&StartupChainTest::answerDialog);
    ASSERT_TRUE(form->FirstActivation());
    EXPECT_EQ(dialogs.Answered, (QStringList{QStringLiteral("T_SystemDateForm"), QStringLiteral("TSelectUserForm")}));
    // Rights are applied before the services start, and the shortcuts are loaded last, after the
    // devices.
    EXPECT_EQ(order, (QStringList{QStringLiteral("menus for Ταμίας Εδώ"), QStringLiteral("rights"),
                                  QStringLiteral("head office"), QStringLiteral("devices"), QStringLiteral("shortcuts")}));
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(CurrentLoginSession().UserId, 2);
    EXPECT_EQ(CurrentLoginSession().UserGroupId, 1);
    EXPECT_EQ(form->Status().Text(1), QStringLiteral("S/N: 0"));
    EXPECT_EQ(form->Status().Text(2), QStringLiteral("Ταμίας Εδώ"));
    EXPECT_EQ(form->StationSlot, 1);
    // The stored US1 goes with StationSlot 1: it reads 1 while the program runs and 0 after
    // closing. The default of 0 makes a missing value fail.
    EXPECT_EQ(GetAppInfoInt(QStringLiteral("US1"), 0), 1);
    EXPECT_EQ(GetAppInfoInt(QStringLiteral("MYDATA_ENABLED"), 0), 1);
    EXPECT_TRUE(form->TaskTimer->Armed());
    // The warnings of a new database do not stop the start-up.
    EXPECT_TRUE(messages.contains(QStringLiteral("Προσοχή: Δεν έχει δημιουργηθεί χρήση για την ημερομηνία εισόδου")));
    // The VAT update command is not in this version: the warning says so instead of naming a menu path.
    EXPECT_TRUE(messages.contains(
        QStringLiteral("Δεν έχει εκτελεστεί η εργασία ενημέρωσης ΦΠΑ\r\n"
                       "Η εργασία «Επανενημέρωση ΦΠΑ κινήσεων» δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση.")));

    // Closing: a refused device close keeps the program open with the slot already freed.
    messages.clear();
    StationServices().Register(StationService::CloseTerminalDevices, [](TParentForm &) { return false; });
    EXPECT_FALSE(form->close());
    // The backup question is not among the messages: a refused device close ends the closing
    // before that point.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Τερματισμός εφαρμογής")});
    // Here the default is 1, so a missing value fails and just a stored 0 passes.
    EXPECT_EQ(GetAppInfoInt(QStringLiteral("US1"), 1), 0);
    // The path of the open database is already in the user settings, even though this close was
    // refused.
    EXPECT_EQ(UserSettings()->value(QStringLiteral("dbase/FileName")).toString(), DataMod->DatabasePath);

    // A local database offers the backup; No closes without it.
    StationServices().Unregister(StationService::CloseTerminalDevices);
    // Cleared so that the next comparison sees the questions of the second close alone.
    messages.clear();
    EXPECT_TRUE(form->close());
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Τερματισμός εφαρμογής"),
                                     QStringLiteral("Να δημιουργηθεί αντίγραφο ασφαλείας;")}));
}

// A new database stores the VAT data of its sales from the first one: its
// start-up asks for no VAT update.
TEST_F(StartupChainTest, ANewDatabaseAsksForNoVatUpdate)
{
    SetSupervisorPasswordState(TSupervisorState::Set);
    ModalDialogAnswerer dialogs(&StartupChainTest::answerDialog);
    ASSERT_TRUE(form->FirstActivation());
    // The start of the text is enough to recognise the warning, whose second sentence follows
    // after a line break.
    for (const QString &message : std::as_const(messages))
        EXPECT_FALSE(message.startsWith(QStringLiteral("Δεν έχει εκτελεστεί η εργασία ενημέρωσης ΦΠΑ")))
            << message.toStdString();
}

// The schedule record of REMOTE row -1 gives the connector kind; the scheduled
// update starts only on the computer it names, with a mode above 0.
TEST_F(StartupChainTest, TheScheduleRecordPicksTheConnectorAndTheComputerOfTheUpdate)
{
    SetSupervisorPasswordState(TSupervisorState::Set);
    // The ERP connectors and the stored schedule, as the program wires them.
    const TScopedHook erpLink(MainWindowErpLink(),
        TMainWindowErpLink {
            [](TParentForm &window) -> std::shared_ptr<void> {
                // The returned handle belongs to the window, so the callback may keep a reference
                // to it; the end of each round checks that the connectors go away with the form.
                return AttachErpConnectors(
                    [](const QString &text) { ShowMessageKind(text, QString(), MessageIcon::Warning); },
                    [&window] { return window.CreateErpConnector(window.ConnectorKind); });
            },
            &CreateRegisteredErpConnector,
            []() -> std::optional<TErpSchedule> {
                // Without a stored row -1 there is no schedule at all, which differs from a
                // schedule with mode 0.
                const auto stored = ReadRemoteData(DataMod->IBTransaction, -1);
                if (!stored)
                    return std::nullopt;
                const auto record = TRemoteScheduleRecord::FromBytes(*stored);
                return TErpSchedule { record.BackOfficeKind, record.UpdateMode, record.PcName };
            } });
    struct Case
    {
        QString pcName;
        int mode;
        bool started;
    };
    // The first case fails on the computer name alone and the second on the mode alone; the third
    // meets both conditions and starts the update once.
    for (const Case &c : {Case{QStringLiteral("ANOTHER-PC"), 1, false}, Case{GetPCName(), 0, false},
                          Case{GetPCName(), 2, true}}) {
        SCOPED_TRACE(c.pcName.toStdString() + " mode " + std::to_string(c.mode));
        TRemoteScheduleRecord record;
        record.BackOfficeKind = 7;
        record.UpdateMode = c.mode;
        record.PcName = c.pcName;
        // The record is written and committed before the form of this round starts, because the
        // start-up takes the connector kind and the update from it.
        WriteRemoteData(DataMod->IBTransaction, -1, record.ToBytes());
        DataMod->IBTransaction.commitRetaining();
        int started = 0;
        // Registered anew in each round, since the lambda refers to that round's own counter.
        StationServices().Register(StationService::RemoteUpdate, [&started](TParentForm &) {
            ++started;
            return true;
        });
        std::map<int, TErpConnectorMaker> factory;
        // Kind 7 is mapped to the plain base class, so a connector exists but its connection
        // fails, as the warning checked below expects.
        factory[7] = [](int kind) { return std::make_unique<TRemoteDbaseDM>(kind); };
        const TScopedHook connectors(ErpConnectorFactory(), factory);
        // The new form is constructed first and the assignment then destroys the old one, so in
        // the first round two forms exist for a moment.
        form = std::make_unique<TParentForm>();
        form->DbaseArgument = db.path();
        form->NoSplash = true;
        messages.clear();
        ModalDialogAnswerer dialogs(&StartupChainTest::answerDialog);
        ASSERT_TRUE(form->FirstActivation());
        EXPECT_EQ(form->ConnectorKind, 7);
        EXPECT_EQ(started, c.started ? 1 : 0);
        // The base connector cannot connect: the connector stays and the user is warned.
        ASSERT_NE(ErpConnectors(), nullptr);
        ASSERT_NE(ErpConnectors()->Current(), nullptr);
        EXPECT_EQ(ErpConnectors()->Current()->BackOfficeKind(), 7);
        EXPECT_TRUE(messages.contains(QStringLiteral("Ανεπιτυχής σύνδεση με την εμπορική εφαρμογή")));
        StationServices().Unregister(StationService::CloseTerminalDevices);
        // Destroying the form releases the connector handle, after which ErpConnectors() must be
        // null again.
        form.reset();
        EXPECT_EQ(ErpConnectors(), nullptr);
    }
}

TEST_F(StartupChainTest, ARefusedSupervisorPasswordEndsTheStartUp)
{
    // NeverSet brings up the supervisor dialog, which answerDialog() cancels.
    SetSupervisorPasswordState(TSupervisorState::NeverSet);
    bool menus = false;
    MainMenuInstaller() = [&menus](TParentForm &) { menus = true; };
    ModalDialogAnswerer dialogs(&StartupChainTest::answerDialog);
    EXPECT_FALSE(form->FirstActivation());
    // The log-in dialog is missing from the list: the refusal stops the chain before it, so no
    // menus are built, the form stays disabled and the timer is not armed.
    EXPECT_EQ(dialogs.Answered, (QStringList{QStringLiteral("T_SystemDateForm"), QStringLiteral("TSuperVisorForm")}));
    EXPECT_FALSE(menus);
    EXPECT_FALSE(form->isEnabled());
    EXPECT_FALSE(form->TaskTimer->Armed());
}

// The splash is shown from the start; no start-up dialog (the working date, the
// supervisor password, the log-in) opens under it.
TEST_F(StartupChainTest, NoStartUpDialogOpensUnderTheSplash)
{
    // One state alone cannot show all three dialogs: Set leads from the date to the log-in,
    // NeverSet from the date to the supervisor password.
    for (const TSupervisorState state : {TSupervisorState::Set, TSupervisorState::NeverSet}) {
        SetSupervisorPasswordState(state);
        // Replaces the fixture's form, because that one has NoSplash set and this test needs the
        // splash.
        form = std::make_unique<TParentForm>();
        form->DbaseArgument = db.path();
        QStringList seen;
        ModalDialogAnswerer dialogs([&](QWidget *dialog) {
            const TLogoForm *splash = form->Splash;
            // A good entry is the bare class name. A missing or visible splash adds a suffix, as
            // in "T_SystemDateForm: under the splash", so the comparison fails and names the
            // dialog.
            seen.append(QString::fromLatin1(dialog->metaObject()->className())
                        + (!splash ? QStringLiteral(": no splash")
                                   : splash->isVisible() ? QStringLiteral(": under the splash") : QString()));
            // Answered after the note is taken, because the answer closes the dialog and lets the
            // start-up move on.
            answerDialog(dialog);
        });
        const bool started = form->FirstActivation();
        EXPECT_EQ(started, state == TSupervisorState::Set);
        const QStringList expected{QStringLiteral("T_SystemDateForm"), state == TSupervisorState::Set
                                                                            ? QStringLiteral("TSelectUserForm")
                                                                            : QStringLiteral("TSuperVisorForm")};
        EXPECT_EQ(seen.join(u'|').toStdString(), expected.join(u'|').toStdString());
    }
}

TEST_F(StartupChainTest, ARefusedWorkingDateEndsTheStartUpButNotFromTheMenu)
{
    // Cancels whatever dialog opens, first in the start-up and then in the menu command.
    ModalDialogAnswerer dialogs([](QWidget *dialog) { static_cast<QDialog *>(dialog)->done(mrCancel); });
    EXPECT_FALSE(form->FirstActivation());
    EXPECT_EQ(messages.last(), QStringLiteral("Η εφαρμογή διακόπτεται"));
    messages.clear();
    // A value other than 0 shows that a cancelled change keeps the earlier offset; from the menu
    // the refusal gives no message either.
    MainState().DateOffset = 2;
    form->ChangeWorkingDate();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(MainState().DateOffset, 2);
    // MainState() is shared, so the offset is set back for the tests that follow.
    MainState().DateOffset = 0;
}

// Timer fixture: keeps the real jobs aside and lets each test choose the date and the OK Markets
// mode while the timer itself stays real.
class TaskTimerTest : public DataModTest
{
protected:
    const TScopedHook<TTaskJobs> m_jobs { TaskJobs() };
    // A member store of the OK Markets chain unless a test says otherwise.
    bool okMarkets = true;

    void SetUp() override
    {
        DataModTest::SetUp();
        // Reads the member at each call, so a test can change okMarkets after SetUp().
        TaskJobs().OkMarketsMode = [this] { return okMarkets; };
    }

    // One recorded job call. The interval and the active flag are read inside the job, so they
    // show how the timer stood while the job ran.
    struct Run
    {
        QString job;
        QDate from;
        QDate to;
        int interval;
        bool active;
    };
    QList<Run> runs;
    QDate today = QDate(2026, 3, 10);

    void recordJobs(TTaskTimer &timer)
    {
        // A fixed date makes the export ranges exact. The jobs also refer to the timer, so they
        // must not be called after it is gone.
        timer.Today = [this] { return today; };
        TaskJobs().OkMarketsSales = [this, &timer](const QDate &from, const QDate &to) {
            runs.append({QStringLiteral("sales"), from, to, timer.Timer()->interval(), timer.Timer()->isActive()});
            return true;
        };
        TaskJobs().OkMarketsAccounting = [this, &timer](const QDate &from, const QDate &to) {
            runs.append({QStringLiteral("accounting"), from, to, timer.Timer()->interval(), timer.Timer()->isActive()});
            // Stands for an export that fails. The return after it is not reached, but it gives
            // the lambda its bool result.
            throw std::runtime_error("no connection");
            return true;
        };
        // This job takes a single day, stored as both ends of the range.
        TaskJobs().ZuvItems = [this, &timer](const QDate &day) {
            runs.append({QStringLiteral("zuv items"), day, day, timer.Timer()->interval(), timer.Timer()->isActive()});
        };
    }
};

TEST_F(TaskTimerTest, ArmsWithThePollingIntervalThenTheOkMarketsInterval)
{
    SetAppInfoInt(QStringLiteral("ZUV_POLLING"), 5);
    TTaskTimer timer;
    recordJobs(timer);
    timer.Arm();
    // Arm() runs the two exports at once, sales first. With today at 10 March the sales cover 9 to
    // 10 March and the accounting ends on 9 March.
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].job, QStringLiteral("sales"));
    EXPECT_EQ(runs[0].from, today.addDays(-1));
    EXPECT_EQ(runs[0].to, today);
    // A polling value of 5 means minutes: 5 * 60000 = 300000 ms while these first jobs run, then
    // 600000 ms, ten minutes, once Arm() returns.
    EXPECT_EQ(runs[0].interval, 5 * 60000);
    EXPECT_TRUE(runs[0].active);
    EXPECT_EQ(runs[1].job, QStringLiteral("accounting"));
    EXPECT_EQ(runs[1].to, today.addDays(-1));
    EXPECT_EQ(timer.Timer()->interval(), 600000);
    EXPECT_TRUE(timer.Timer()->isActive());
    // A sent export stores today; a failed one keeps its date for the next tick.
    EXPECT_EQ(GetAppInfoDate(QStringLiteral("OK_LAST_SALE_DATE"), QDateTime()).date(), today);
    EXPECT_FALSE(GetAppInfoDate(QStringLiteral("OK_LAST_GLDOCS_DATE"), QDateTime()).isValid());

    runs.clear();
    // A second Arm() repeats nothing, not even the accounting export that failed and is still due.
    timer.Arm();
    EXPECT_TRUE(runs.isEmpty());
}

TEST_F(TaskTimerTest, OutsideOkMarketsModeOnlyTheZuvJobsRunAtThePollingInterval)
{
    okMarkets = false;
    SetAppInfoInt(QStringLiteral("ZUV_POLLING"), 5);
    SetAppInfoValue(QStringLiteral("ZUV_ITEM"), QStringLiteral("T"));
    TTaskTimer timer;
    recordJobs(timer);
    timer.Arm();
    // Arm() leaves the ZUV job alone although ZUV_ITEM is on; it runs with the first Tick().
    EXPECT_TRUE(runs.isEmpty());
    EXPECT_EQ(timer.Timer()->interval(), 5 * 60000);
    EXPECT_TRUE(timer.Timer()->isActive());
    timer.Tick();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].job, QStringLiteral("zuv items"));
    // The sales export was skipped, so no date may be stored for it.
    EXPECT_FALSE(GetAppInfoDate(QStringLiteral("OK_LAST_SALE_DATE"), QDateTime()).isValid());
}

TEST_F(TaskTimerTest, TicksRunTheJobsWithTheTimerStopped)
{
    // With polling at 0 the timer is not yet running when Arm() calls the jobs, unlike with a
    // polling value of 5.
    SetAppInfoInt(QStringLiteral("ZUV_POLLING"), 0);
    SetAppInfoValue(QStringLiteral("ZUV_ITEM"), QStringLiteral("T"));
    TTaskTimer timer;
    recordJobs(timer);
    timer.Arm();
    ASSERT_EQ(runs.size(), 2);
    EXPECT_FALSE(runs[0].active);

    runs.clear();
    timer.Tick();
    // The same day the sales export has nothing to do; the accounting one tries again.
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].job, QStringLiteral("accounting"));
    EXPECT_FALSE(runs[0].active);
    EXPECT_EQ(runs[1].job, QStringLiteral("zuv items"));
    // Tick() stops the timer for the jobs and starts it again afterwards, even though the
    // accounting job threw.
    EXPECT_TRUE(timer.Timer()->isActive());

    runs.clear();
    // On 11 March the sales export is due again, from 10 to 11 March, so the tick makes three
    // calls: sales, accounting and ZUV items.
    today = today.addDays(1);
    timer.Tick();
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[0].from, today.addDays(-1));
    EXPECT_EQ(runs[0].to, today);
}

} // namespace
