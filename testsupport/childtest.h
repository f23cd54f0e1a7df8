#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcessEnvironment>

class QProcess;

// Starts one test of this test binary (usually a DISABLED_ one that plays a
// program) in a process of its own, with the given environment less the
// sharding and filter variables of the run, so that it runs whatever shard the
// calling test runs in. Output and errors are merged. False when it did not start.
bool StartChildTest(QProcess &process, const char *testName,
                    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());

// Reads the process's output into output until a whole line holds marker, and
// returns the rest of that line (trimmed); false when the process ended or the
// deadline passed first.
bool ReadMarkedLine(QProcess &process, const QByteArray &marker, QDeadlineTimer deadline, QByteArray &output,
                    QByteArray &rest);
