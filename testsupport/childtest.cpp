/*
 * Runs a single test of the current binary in a child process and picks marked lines out of its
 * output.
 */
#include "childtest.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <algorithm>

bool StartChildTest(QProcess &process, const char *testName, QProcessEnvironment environment)
{
    for (const char *name : { "GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE", "GTEST_FILTER" })
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QCoreApplication::applicationFilePath(),
                  { QStringLiteral("--gtest_filter=") + QString::fromLatin1(testName),
                    QStringLiteral("--gtest_also_run_disabled_tests") });
    return process.waitForStarted();
}

bool ReadMarkedLine(QProcess &process, const QByteArray &marker, QDeadlineTimer deadline, QByteArray &output,
                    QByteArray &rest)
{
    for (;;) {
        // The search starts at the beginning and output is never cut, so repeating a marker with
        // the same buffer finds the same line again.
        const qsizetype at = output.indexOf(marker);
        // Without its newline a line may be only half read, so the loop goes on reading.
        const qsizetype end = at < 0 ? -1 : output.indexOf('\n', at);
        if (end > at) {
            rest = output.mid(at + marker.size(), end - at - marker.size()).trimmed();
            return true;
        }
        if (process.state() == QProcess::NotRunning || deadline.hasExpired())
            return false;
        // Waits at most a second at a time, so the process state and the deadline are checked
        // again regularly.
        process.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)));
        output += process.readAll();
    }
}
