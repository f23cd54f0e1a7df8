#pragma once

#include <testsupport/storeserver/storeserver_fixture.h>
#include <testsupport/storeserver/storeserver_peers.h>

#include <QByteArray>
#include <QProcessEnvironment>

#include <utility>

class QProcess;

// What the store server's crowd tests print once the server of a child process
// listens (DISABLED_ServesWithADesktopLimitOfOpenFiles): its port and budget.
inline const QByteArray DesktopServerReady = QByteArrayLiteral("DESKTOP-SERVER:");
// Starts the named test of this binary in a child process, which prints ready
// and two numbers once its server listens; those numbers, or zeros when it did
// not start.
std::pair<int, int> StartChildServer(QProcess &program, const char *test, const QByteArray &ready, QByteArray &output,
                                     QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());
// The server as a desktop session runs it (1,024 open files at most) in a child
// process: its port and budget, or zeros when it did not start.
std::pair<int, int> StartDesktopServer(QProcess &program, QByteArray &output,
                                       QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());
