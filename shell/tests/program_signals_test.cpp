// The program itself, started as a site starts it (its database given with
// "/DBASE:", settings of its own, no splash), ends with status 0 on SIGTERM,
// SIGINT or SIGHUP whenever the signal comes in its first seconds: at its first
// instruction and at delays after the dynamic loader handed over to it, while it
// initialises, loads its windows, opens its database, asks its start-up
// questions or waits at the log-in; and from its launcher's first instruction,
// while the dynamic loader maps and relocates the program's libraries (the end
// of which it tells on the standard error with LD_DEBUG=statistics), the
// launcher keeping the signal blocked for the program's handler. Before the
// launcher's first instruction a signal ends the process as it ends any.
#include <testsupport/testdatabase.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

namespace {

struct SignalCase
{
    int Signal;
    int DelayMs; // after the loader handed over; 0: as soon as the program catches SIGTERM
    // The delay counts from the launcher's first instruction instead (the
    // dynamic loader at work).
    bool FromStart = false;
};

// What the dynamic loader writes once it has loaded the program, before the
// program's first instruction.
const QByteArray LoaderDone = QByteArrayLiteral("total startup time in dynamic loader");

const char *SignalName(int number)
{
    return number == SIGTERM ? "SIGTERM" : number == SIGINT ? "SIGINT" : "SIGHUP";
}

void PrintTo(const SignalCase &c, std::ostream *out)
{
    *out << SignalName(c.Signal) << ' ' << c.DelayMs << (c.FromStart ? " ms after the launcher" : " ms after the loader");
}

// Whether the process has a handler of its own for SIGTERM (the SigCgt mask of
// its status).
bool CatchesTermination(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    return false;
}

// The launcher has blocked the signals and executed the program: the process
// runs hestova.bin (the dynamic loader loading it, or the program itself).
bool LauncherRan(qint64 pid)
{
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget().endsWith(QStringLiteral("/hestova.bin"));
}

class ProgramSignalTest : public ::testing::TestWithParam<SignalCase>
{
};

TEST_P(ProgramSignalTest, EndsTheProgramWithStatusZero)
{
    const SignalCase &c = GetParam();
    TestDatabase database;
    QTemporaryDir settings;
    ASSERT_TRUE(settings.isValid());
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), settings.path());
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("statistics"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    program.start(QStringLiteral(HESTOVA_PROGRAM),
                  {QStringLiteral("/DBASE:") + database.path(), QStringLiteral("/NOLOGO")});
    ASSERT_TRUE(program.waitForStarted(10000)) << program.errorString().toStdString();
    const qint64 pid = program.processId();
    QByteArray output;
    if (c.FromStart) {
        // Once the launcher has run (before its first instruction a signal ends
        // any process: the system has no handler of the program's to call), while
        // the dynamic loader loads the program or soon after.
        while (!LauncherRan(pid) && program.state() == QProcess::Running && clock.elapsed() < 10000)
            QThread::usleep(50);
        ASSERT_TRUE(LauncherRan(pid)) << "the process never kept the signals blocked for the program";
        const qint64 launched = clock.elapsed();
        QThread::msleep(static_cast<unsigned long>(c.DelayMs));
        const bool handlerSet = CatchesTermination(pid);
        const qint64 signalledAt = clock.elapsed();
        ::kill(static_cast<pid_t>(pid), c.Signal);
        const bool ended = program.waitForFinished(20000);
        output += program.readAll();
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        ASSERT_TRUE(ended) << "the program runs on after the signal:\n" << output.toStdString();
        std::printf("[ figures  ] %s %lld ms after the start, the launcher seen at %lld ms (%s): %s %d\n",
                    SignalName(c.Signal), static_cast<long long>(signalledAt), static_cast<long long>(launched),
                    handlerSet ? "the program's handler set" : "the loader at work",
                    program.exitStatus() == QProcess::NormalExit ? "status" : "killed by signal", program.exitCode());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
        return;
    }
    while (!output.contains(LoaderDone) && program.state() == QProcess::Running && clock.elapsed() < 10000) {
        program.waitForReadyRead(5);
        output += program.readAll();
    }
    const qint64 handedOver = clock.elapsed();
    ASSERT_TRUE(output.contains(LoaderDone)) << output.toStdString();
    if (c.DelayMs == 0) {
        while (!CatchesTermination(pid) && clock.elapsed() < 10000)
            QThread::usleep(100);
    } else {
        QThread::msleep(c.DelayMs);
    }
    const qint64 signalledAt = clock.elapsed();
    ::kill(static_cast<pid_t>(pid), c.Signal);
    const bool ended = program.waitForFinished(20000);
    const qint64 took = clock.elapsed() - signalledAt;
    output += program.readAll();
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    ASSERT_TRUE(ended) << "the program runs on after the signal:\n" << output.toStdString();
    std::printf("[ figures  ] %s %lld ms after the start (the loader handed over at %lld ms): %s %d after %lld ms\n",
                SignalName(c.Signal), static_cast<long long>(signalledAt), static_cast<long long>(handedOver),
                program.exitStatus() == QProcess::NormalExit ? "status" : "killed by signal", program.exitCode(),
                static_cast<long long>(took));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Delays, ProgramSignalTest,
    ::testing::Values(SignalCase{SIGTERM, 0, true}, SignalCase{SIGINT, 2, true}, SignalCase{SIGHUP, 5, true},
                      SignalCase{SIGTERM, 10, true}, SignalCase{SIGINT, 25, true}, SignalCase{SIGTERM, 50, true},
                      SignalCase{SIGHUP, 100, true}, SignalCase{SIGTERM, 200, true},
                      SignalCase{SIGTERM, 0}, SignalCase{SIGINT, 0}, SignalCase{SIGHUP, 0}, SignalCase{SIGTERM, 20},
                      SignalCase{SIGINT, 50}, SignalCase{SIGHUP, 100}, SignalCase{SIGTERM, 200},
                      SignalCase{SIGINT, 350}, SignalCase{SIGHUP, 500}, SignalCase{SIGTERM, 750},
                      SignalCase{SIGINT, 1000}, SignalCase{SIGHUP, 1500}, SignalCase{SIGTERM, 2000},
                      SignalCase{SIGINT, 3000}),
    [](const ::testing::TestParamInfo<SignalCase> &info) {
        if (info.param.FromStart)
            return std::string(SignalName(info.param.Signal)) + "_" + std::to_string(info.param.DelayMs)
                + "msAfterTheLauncher";
        return std::string(SignalName(info.param.Signal))
            + (info.param.DelayMs == 0 ? std::string("_AtTheFirstInstruction")
                                       : "_" + std::to_string(info.param.DelayMs) + "msAfterTheLoader");
    });

} // namespace
