// The program itself, started as a site starts it (its database given with
// "/DBASE:", settings of its own, no splash), ends with status 0 on SIGTERM,
// SIGINT or SIGHUP whenever the signal comes in its first seconds: at its first
// instruction and at delays after the dynamic loader handed over to it, while it
// initialises, loads its windows, opens its database, asks its start-up
// questions or waits at the log-in. Before that the loader maps and relocates
// its libraries (the end of which it tells on the standard error with
// LD_DEBUG=statistics), and a signal then ends it as it ends any process.
#include <testsupport/testdatabase.h>

#include <QElapsedTimer>
#include <QFile>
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
    *out << SignalName(c.Signal) << ' ' << c.DelayMs << " ms after the loader";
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
    ::testing::Values(SignalCase{SIGTERM, 0}, SignalCase{SIGINT, 0}, SignalCase{SIGHUP, 0}, SignalCase{SIGTERM, 20},
                      SignalCase{SIGINT, 50}, SignalCase{SIGHUP, 100}, SignalCase{SIGTERM, 200},
                      SignalCase{SIGINT, 350}, SignalCase{SIGHUP, 500}, SignalCase{SIGTERM, 750},
                      SignalCase{SIGINT, 1000}, SignalCase{SIGHUP, 1500}, SignalCase{SIGTERM, 2000},
                      SignalCase{SIGINT, 3000}),
    [](const ::testing::TestParamInfo<SignalCase> &info) {
        return std::string(SignalName(info.param.Signal))
            + (info.param.DelayMs == 0 ? std::string("_AtTheFirstInstruction")
                                       : "_" + std::to_string(info.param.DelayMs) + "msAfterTheLoader");
    });

} // namespace
