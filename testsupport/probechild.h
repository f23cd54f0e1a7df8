#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <functional>

// Trials run by hand (disabled tests, "--gtest_also_run_disabled_tests") that
// put an import through what a site does to it: two stations started at one
// moment, or a station killed at a random moment of its run. Each run of the
// import is a disabled test of the binary in a process of its own
// (StartChildTest), driven through its standard input and output.

// The child's side: says "PROBE-READY", waits for a line "GO", runs, and says
// "PROBE-DONE " and what run answered (one line).
void RunProbeChild(const std::function<QString()> &run);

// The trial's side: one child, started and ready.
class TProbeChild final
{
public:
    TProbeChild(const char *testName, const QProcessEnvironment &environment);
    ~TProbeChild();
    bool Started() const { return m_started; }
    // Lets the run go.
    void Go();
    // The run's answer; false when the process ended without one (killed).
    bool Wait(QString &answer);
    // Ends the process at once (SIGKILL) and waits for its end.
    void Kill();

private:
    QProcess m_process;
    QByteArray m_output;
    bool m_started = false;
};

// A run to its end: started, let go and waited for; its answer (empty when it died).
QString RunProbeToEnd(const char *testName, const QProcessEnvironment &environment);
// A run killed at a random moment within ms milliseconds (at least 50) of being let go.
void KillProbeAtRandom(const char *testName, const QProcessEnvironment &environment, qint64 ms);
// The number of trials: HESTOVA_PROBE_TRIALS, 20 when unset.
int ProbeTrials();
// The environment of a run on the database at path with the program folder.
QProcessEnvironment ProbeEnvironment(const QString &database, const QString &folder);
