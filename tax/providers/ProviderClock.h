#pragma once

#include <QDateTime>
#include <QTimeZone>

// The time a provider reads and the way it waits between status polls. The
// program's clock waits in a QEventLoop, so windows keep painting; a test clock
// moves its time on at once.
class TProviderClock
{
public:
    virtual ~TProviderClock() = default;
    // The current local time.
    virtual QDateTime Now() const;
    // The time zone that turns the provider's UTC times ("...Z") into local ones.
    virtual QTimeZone Zone() const;
    // Waits ms milliseconds while the caller's events are processed.
    virtual void Wait(int ms);
};
