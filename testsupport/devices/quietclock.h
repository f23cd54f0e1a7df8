#pragma once

#include <core/text/ticktimer.h>

#include <QElapsedTimer>

#include <functional>

// A tick clock for driver tests that runs only while nothing is on its way
// between the driver and its simulated device (Quiet answers that): a wait
// then ends only by its time-out, never because an answer was slower than the
// test's clock. Pauses pass at once.
class TQuietTickClock
{
public:
    std::function<bool()> Quiet;
    qint64 Now = 0;
    qint64 Paused = 0; // milliseconds of pauses so far

    TTickClock Clock()
    {
        return TTickClock{[this] {
                              if (Quiet && Quiet()) {
                                  Now += TickMilliseconds;
                                  m_stuck.invalidate();
                              } else if (!m_stuck.isValid()) {
                                  m_stuck.start();
                              } else if (m_stuck.elapsed() > 3000) {
                                  // Something stays on its way: let time run rather than hang.
                                  Now += TickMilliseconds;
                              }
                              return Now;
                          },
                          [this](qint64 milliseconds) {
                              Now += milliseconds;
                              Paused += milliseconds;
                          }};
    }

private:
    QElapsedTimer m_stuck;
};
