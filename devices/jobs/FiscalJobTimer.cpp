/*
 * Provides the default job timer, a thin wrapper around a repeating QTimer, through a factory that
 * can be replaced.
 */
#include "FiscalJobTimer.h"

#include <QTimer>

namespace {

class TQtFiscalJobTimer final : public TFiscalJobTimer
{
public:
    TQtFiscalJobTimer()
    {
        // OnTimer is looked up at each tick, so it may be set or changed after construction.
        // Capturing this is sound because m_timer, the sender, is a member.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (OnTimer)
                OnTimer();
        });
    }
    void SetInterval(int milliseconds) override { m_timer.setInterval(milliseconds); }
    int Interval() const override { return m_timer.interval(); }
    void SetEnabled(bool enabled) override
    {
        if (enabled)
            m_timer.start();
        else
            m_timer.stop();
    }
    bool Enabled() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

TFiscalJobTimer::~TFiscalJobTimer() = default;

TFiscalJobTimerFactory &FiscalJobTimerFactory()
{
    // Returned by reference, so an assignment changes what later calls make.
    static TFiscalJobTimerFactory factory = [] { return std::make_unique<TQtFiscalJobTimer>(); };
    return factory;
}
