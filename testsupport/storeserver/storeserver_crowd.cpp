#include "storeserver_crowd.h"

#include <testsupport/childtest.h>

#include <QDeadlineTimer>
#include <QProcess>

using namespace std::chrono_literals;

std::pair<int, int> StartChildServer(QProcess &program, const char *test, const QByteArray &ready, QByteArray &output,
                                     QProcessEnvironment environment)
{
    if (!StartChildTest(program, test, environment))
        return {};
    QByteArray figures;
    ReadMarkedLine(program, ready, QDeadlineTimer(std::chrono::minutes(1)), output, figures);
    return {figures.split(' ').value(0).toInt(), figures.split(' ').value(1).toInt()};
}

std::pair<int, int> StartDesktopServer(QProcess &program, QByteArray &output, QProcessEnvironment environment)
{
    return StartChildServer(program, "StoreServerCrowdTest.DISABLED_ServesWithADesktopLimitOfOpenFiles",
                            DesktopServerReady, output, std::move(environment));
}
