#pragma once

#include "devices/drivers/fiscal/letter/LetterProtocol.h"
#include <testsupport/devices/letterdevice.h>

#include <core/text/codepages.h>
#include <core/text/ticktimer.h>
#include <testsupport/scopedhook.h>

#include <QElapsedTimer>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

// Bytes written as hexadecimal pairs: "10 02 00".
inline QByteArray letterBytes(const char *hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

// A clock that runs only while nothing is on its way between the driver and
// the device: a wait then ends only by its time-out. Pauses pass at once.
class TLetterQuietClock
{
public:
    std::function<bool()> Quiet;
    std::atomic<qint64> Now{0};
    qint64 Paused = 0;

    TTickClock Clock()
    {
        return TTickClock{[this] {
                              if (Quiet && Quiet()) {
                                  Now += TickMilliseconds;
                                  m_stuck.invalidate();
                              } else if (!m_stuck.isValid()) {
                                  m_stuck.start();
                              } else if (m_stuck.elapsed() > 3000) {
                                  Now += TickMilliseconds; // something stays on its way: let time run
                              }
                              return Now.load();
                          },
                          [this](qint64 milliseconds) {
                              Now += milliseconds;
                              Paused += milliseconds;
                          }};
    }

private:
    QElapsedTimer m_stuck;
};

// A letter-protocol driver connected on COM1 to a simulated device, already
// communicating (state 4).
class LetterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.IsValid());
        qputenv("HESTOVA_COM1", device.SlavePath().toLocal8Bit());
        clock.Quiet = [this] { return driver && device.Quiet(driver->BytesWritten, driver->BytesRead); };
        device.SetClock([this] { return clock.Now.load(); });
    }
    void TearDown() override
    {
        driver.reset();
        qunsetenv("HESTOVA_COM1");
    }

    template <typename Driver>
    Driver &open(QByteArray settings = {})
    {
        auto made = std::make_unique<Driver>();
        Driver &result = *made;
        driver = std::move(made);
        driver->OnTrace = [this](qint32 code, const QString &text, double, double) {
            commEvents << QString::number(code) + u' ' + text;
        };
        if (settings.isEmpty())
            settings = driver->DefaultParams;
        EXPECT_TRUE(driver->Connect(settings, {}, {}, {}, {}, {}, {}));
        driver->State = PosDriverState::Communicating;
        return result;
    }

    // The bytes the device received from here on.
    QByteArray receivedSince(qsizetype from) const { return device.Received().mid(from); }
    // Lets the receive path between commands run until the condition holds.
    static bool waitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, 5000); }

    TLetterDevice device;
    TLetterQuietClock clock;
    const TScopedHook<TTickClock> clockHook{TickClock(), clock.Clock()};
    const TScopedHook<qint32> pollHook{LetterPollMilliseconds(), 1};
    std::unique_ptr<TLetterProtocolDM> driver;
    QStringList commEvents;
};
