/*
 * Runs a test in a child process and steers it over its standard streams: the child prints
 * PROBE-READY, waits for a GO line, works, then prints PROBE-DONE with its answer. The parent's
 * constructor reads up to the ready line, Go releases the child, and then either Wait collects the
 * answer or Kill ends it midway. The markers are read with no deadline.
 */
#include "probechild.h"

#include "childtest.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QThread>

#include <iostream>
#include <string>

void RunProbeChild(const std::function<QString()> &run)
{
    // std::endl flushes; a marker left in the buffer would keep the parent waiting.
    std::cout << "PROBE-READY" << std::endl;
    std::string line;
    if (!std::getline(std::cin, line) || line != "GO")
        return;
    const QString answer = run();
    // simplified() folds line breaks into spaces, so the answer fits on the marker's line.
    std::cout << "PROBE-DONE " << answer.simplified().toStdString() << std::endl;
}

TProbeChild::TProbeChild(const char *testName, const QProcessEnvironment &environment)
{
    QByteArray rest;
    m_started = StartChildTest(m_process, testName, environment)
        && ReadMarkedLine(m_process, "PROBE-READY", QDeadlineTimer(QDeadlineTimer::Forever), m_output, rest);
}

TProbeChild::~TProbeChild()
{
    if (m_process.state() != QProcess::NotRunning)
        Kill();
}

void TProbeChild::Go()
{
    m_process.write("GO\n");
    m_process.waitForBytesWritten();
}

bool TProbeChild::Wait(QString &answer)
{
    QByteArray rest;
    const bool done =
        ReadMarkedLine(m_process, "PROBE-DONE ", QDeadlineTimer(QDeadlineTimer::Forever), m_output, rest);
    answer = QString::fromUtf8(rest);
    // End of input releases a child still waiting for GO, before the unlimited wait below.
    m_process.closeWriteChannel();
    m_process.waitForFinished(-1);
    return done;
}

void TProbeChild::Kill()
{
    m_process.kill();
    m_process.waitForFinished(-1);
}

QString RunProbeToEnd(const char *testName, const QProcessEnvironment &environment)
{
    TProbeChild child(testName, environment);
    QString answer;
    child.Go();
    child.Wait(answer);
    return answer;
}

void KillProbeAtRandom(const char *testName, const QProcessEnvironment &environment, qint64 ms)
{
    TProbeChild victim(testName, environment);
    victim.Go();
    // The bound is at least 50 and exclusive: ms = 0 gives a pause of 0 to 49 ms.
    QThread::msleep(QRandomGenerator::global()->bounded(quint32(std::max<qint64>(ms, 50))));
    victim.Kill();
}

int ProbeTrials()
{
    return qEnvironmentVariableIsSet("HESTOVA_PROBE_TRIALS") ? qEnvironmentVariableIntValue("HESTOVA_PROBE_TRIALS") : 20;
}

QProcessEnvironment ProbeEnvironment(const QString &database, const QString &folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HESTOVA_PROBE_DB"), database);
    environment.insert(QStringLiteral("HESTOVA_PROBE_FOLDER"), folder);
    return environment;
}
