// The program block's start and end: the limit of open files is raised at
// start; SIGTERM, SIGINT and SIGHUP end the program with status 0 at every stage of
// the start-up (the working date, the log-in) and in the main window, each in
// a process of its own.
#include <shell/mainwindow/ParentForm.h>
#include <shell/mainwindow/ProgramStart.h>

#include <framework/login/GUserFrm.h>
#include <framework/login/SupervisorState.h>

#include <core/ModalResult.h>
#include <core/forms/SystemDateForm.h>
#include <core/text/environment.h>
#include <core/ui/MessageAnswerer.h>
#include <testsupport/childtest.h>
#include <testsupport/login/loginfixture.h>
#include <testsupport/modaldialoganswerer.h>
#include <testsupport/scopedusersettings.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>

namespace {

// The parent test puts the stage's name into the child's environment under this name, and
// RunsUntilASignal reads it back there.
const char *const StageVariable = "HESTOVA_SIGNAL_STAGE";
// What the program prints once it has reached the stage.
const QByteArray StageReached = QByteArrayLiteral("STAGE-REACHED:");

} // namespace

TEST(ProgramStart, TheSoftLimitOfOpenFilesIsRaisedToTheHardLimit)
{
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // The test lowers the soft limit to 1024, which is only below the hard limit when that is
    // larger; with 1024 or less there would be no rise to see.
    if (saved.rlim_max <= 1024)
        GTEST_SKIP() << "the hard limit leaves nothing to raise";
    // A desktop session's soft limit.
    rlimit desktop = saved;
    // Only the soft limit is changed. A process without privileges that lowers its hard limit
    // cannot raise it again, so rlim_max stays as it was read.
    desktop.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &desktop), 0);
    // The new limit is read and the saved one put back before anything is checked, so the process
    // leaves the test with the limits it came with.
    const quint64 raised = RaiseOpenFilesLimit();
    rlimit now {};
    ::getrlimit(RLIMIT_NOFILE, &now);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(now.rlim_cur, saved.rlim_max);
    EXPECT_EQ(raised, quint64(saved.rlim_max));
}

// The program of SignalAtEachStage, and only it: the main window's start-up
// on a site with one operator, under the program's message loop, stopping at
// the stage the variable names ("date", "login" or "main") until a signal.
class SignalledStartUp : public LoginTest
{
protected:
    // The operator's code and password must stay the same as those the log-in answer types in
    // RunsUntilASignal, or the "main" stage is never reached.
    void SetUp() override
    {
        LoginTest::SetUp();
        addUser(2, QStringLiteral("10"), QStringLiteral("Ταμίας"), 1, true, QStringLiteral("pass10"));
        addUserPc(2, GetPCName());
        SetSupervisorPasswordState(TSupervisorState::Set);
    }

    ScopedUserSettings settings;
    // The start-up's warnings of a new database are answered.
    MessageAnswerer answerer { [](const MessageRequest &request) {
        // A ShowMessageKind message gets OK and every other routine gets No, so none of them waits
        // for a user.
        return request.routine == MessageRoutine::ShowMessageKind ? static_cast<int>(mrOk) : static_cast<int>(mrNo);
    } };
};

// The DISABLED_ prefix keeps this test out of an ordinary run, where nobody would send the signal
// it waits for; SignalAtEachStage starts it by its full name.
TEST_F(SignalledStartUp, DISABLED_RunsUntilASignal)
{
    const QString stage = qEnvironmentVariable(StageVariable);
    ASSERT_FALSE(stage.isEmpty());
    TParentForm form;
    form.DbaseArgument = db.path();
    form.NoSplash = true;
    bool reached = false;
    // The dialog handler and the repeating timer may both come here more than once; the flag keeps
    // it to one marker line. std::endl flushes, so the waiting parent sees the line at once.
    const auto reach = [&] {
        if (reached)
            return;
        reached = true;
        std::cout << StageReached.constData() << stage.toStdString() << std::endl;
    };
    // The dialog of the wanted stage is left open, so the signal arrives while it is up, and the
    // earlier ones are answered. For "login" the date is accepted and the log-in stays; for "main"
    // both are answered.
    ModalDialogAnswerer dialogs([&](QWidget *dialog) {
        if (auto *date = qobject_cast<T_SystemDateForm *>(dialog)) {
            if (stage == u"date")
                reach();
            else
                date->done(mrOk);
        } else if (auto *login = qobject_cast<TSelectUserForm *>(dialog)) {
            if (stage == u"login") {
                reach();
            } else {
                login->EditCode->setText(QStringLiteral("10"));
                login->EditPassword->setText(QStringLiteral("pass10"));
                login->BtnOkClick();
            }
        }
    });
    // The main window is no dialog for the handler above to catch, so a poll every 50 ms looks for
    // the moment it is activated and enabled.
    QTimer mainWindow;
    QObject::connect(&mainWindow, &QTimer::timeout, &form, [&] {
        if (stage == u"main" && form.Activated && form.isEnabled())
            reach();
    });
    mainWindow.start(50);
    form.show();
    // The zero timer only queues the activation, so it runs from an event loop and not before
    // RunProgramLoop is called.
    QTimer::singleShot(0, &form, &T_MainForm::ActivateOnce);
    const int code = RunProgramLoop(form);
    // A loop that ends before the stage is reached fails here, even when its status is 0.
    EXPECT_TRUE(reached);
    EXPECT_EQ(code, 0);
}

struct StageCase
{
    const char *stage;
    int signalNumber;
};

const char *SignalName(int number)
{
    return number == SIGTERM ? "SIGTERM" : number == SIGINT ? "SIGINT" : "SIGHUP";
}

// GoogleTest finds this by the argument's type and prints a failing case as, say, "date SIGTERM"
// and not as raw bytes.
void PrintTo(const StageCase &c, std::ostream *out)
{
    *out << c.stage << ' ' << SignalName(c.signalNumber);
}

class SignalAtEachStage : public ::testing::TestWithParam<StageCase>
{
};

TEST_P(SignalAtEachStage, EndsTheProgramWithStatusZero)
{
    const StageCase &c = GetParam();
    // Declared before the process, so the folder is removed only after the QProcess is gone.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(StageVariable), QString::fromLatin1(c.stage));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.path());
    ASSERT_TRUE(StartChildTest(program, "SignalledStartUp.DISABLED_RunsUntilASignal", environment))
        << program.errorString().toStdString();
    QByteArray output;
    QByteArray stage;
    // The signal must wait for the marker; sent earlier, it would test some stage before the one
    // named.
    ASSERT_TRUE(ReadMarkedLine(program, StageReached, QDeadlineTimer(std::chrono::minutes(1)), output, stage))
        << "the program did not reach the stage:\n" << output.toStdString();

    const auto signalled = std::chrono::steady_clock::now();
    ::kill(static_cast<pid_t>(program.processId()), c.signalNumber);
    // The wait is longer than the five seconds allowed below, so an end after 7 s is reported as
    // slow, with its time, and not as a program that runs on.
    const bool ended = program.waitForFinished(15000);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
    output += program.readAll();
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    ASSERT_TRUE(ended) << "the program runs on after the signal:\n" << output.toStdString();
    std::printf("[ figures  ] %s at the %s stage: ended after %lld ms with status %d\n", SignalName(c.signalNumber),
                c.stage, static_cast<long long>(took.count()),
                program.exitCode());
    // A process that dies of the signal's default action counts as CrashExit, so this asks that
    // the program handled the signal and left by itself.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
    EXPECT_LT(took, std::chrono::seconds(5));
}

INSTANTIATE_TEST_SUITE_P(Stages, SignalAtEachStage,
                         ::testing::Values(StageCase { "date", SIGTERM }, StageCase { "date", SIGINT },
                                           StageCase { "login", SIGTERM }, StageCase { "login", SIGINT },
                                           StageCase { "login", SIGHUP }, StageCase { "main", SIGTERM },
                                           StageCase { "main", SIGINT }),
                         [](const ::testing::TestParamInfo<StageCase> &info) {
                             return std::string(info.param.stage) + '_' + SignalName(info.param.signalNumber);
                         });
