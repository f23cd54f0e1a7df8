#pragma once

#include <functional>
#include <memory>

// The job timer of a fiscal printer holder: a repeating timer whose tick runs
// OnTimer. The program's is a QTimer; tests put in one they tick by hand.
class TFiscalJobTimer
{
public:
    virtual ~TFiscalJobTimer();
    virtual void SetInterval(int milliseconds) = 0;
    virtual int Interval() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;

    std::function<void()> OnTimer;
};

// Makes the timer of each new holder; by default a QTimer. Tests replace it
// (TScopedHook) before holders are created.
using TFiscalJobTimerFactory = std::function<std::unique_ptr<TFiscalJobTimer>()>;
TFiscalJobTimerFactory &FiscalJobTimerFactory();
