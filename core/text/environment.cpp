/*
 * Answers questions about the application and its computer, and offers two ways to wait:
 * DelayTicks pauses on the tick clock, WaitSeconds runs a nested event loop.
 */
#include "environment.h"

#include "ticktimer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSysInfo>
#include <QTimer>

#include <chrono>
#include <cmath>

QString GetVersionInfoString(const QString &itemName)
{
    if (itemName == u"FileVersion" || itemName == u"ProductVersion")
        return QCoreApplication::applicationVersion();
    if (itemName == u"ProductName" || itemName == u"InternalName")
        return QCoreApplication::applicationName();
    if (itemName == u"CompanyName")
        return QCoreApplication::organizationName();
    return {};
}

QString GetPCName()
{
    const QString host = QSysInfo::machineHostName();
    // Without a dot indexOf gives -1, and left(-1) returns the whole name.
    return host.left(host.indexOf(u'.')).left(15);
}

void DelayTicks(double count)
{
    // 18 ticks make 1000 ms, so a count of 9 waits 500 ms.
    const double milliseconds = count * 1000.0 / 18.0;
    if (milliseconds <= 0)
        return;
    TickClock().Pause(std::llround(milliseconds));
}

void WaitSeconds(int seconds)
{
    if (seconds <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(std::chrono::seconds(seconds), &loop, &QEventLoop::quit);
    // Slots and timers run during this loop, so the caller can be entered again before it returns.
    loop.exec();
}
