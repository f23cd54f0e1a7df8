/*
 * Runs a letter-protocol driver against a simulated serial device, with time supplied by a test
 * clock instead of the real one. SetUp publishes the device's path as COM1, open then builds and
 * connects a driver of the chosen type, and a test compares the bytes the device received with
 * expected ones written in hex. The device, the clock and the driver refer to one another, so the
 * order in which they are set up and destroyed matters.
 */
#pragma once

#include "devices/drivers/fiscal/letter/LetterProtocol.h"
#include <testsupport/devices/possettings.h>
#include <testsupport/devices/letterdevice.h>

#include <core/text/codepages.h>
#include <core/text/ticktimer.h>
#include <testsupport/devices/quietlineclock.h>
#include <testsupport/scopedhook.h>

#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Bytes written as hexadecimal pairs: "10 02 00".
inline QByteArray letterBytes(const char *hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

// A letter-protocol driver connected on COM1 to a simulated device, already
// communicating (state 4).
class LetterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.IsValid());
        qputenv("HESTOVA_COM1", device.SlavePath().toLocal8Bit());
        // The clock may be asked before open has made a driver, hence the null check ahead of the
        // byte counters.
        clock.Quiet = [this] { return driver && device.Quiet(driver->BytesWritten, driver->BytesRead); };
        device.SetClock([this] { return clock.Now.load(); });
    }
    void TearDown() override
    {
        // The driver goes first, while the device and clock it uses still exist.
        driver.reset();
        qunsetenv("HESTOVA_COM1");
    }

    template <typename Driver>
    Driver &open(QByteArray settings = {})
    {
        auto made = std::make_unique<Driver>();
        Driver &result = *made;
        driver = std::move(made);
        // Hooked up before Connect, so that traces of the connection itself are collected too.
        EditEvents(*driver)->OnTrace = [this](qint32 code, const QString &text, double, double) {
            commEvents << QString::number(code) + u' ' + text;
        };
        if (settings.isEmpty())
            settings = driver->Status().DefaultParams;
        EXPECT_TRUE(driver->Connect(settings, {}, {}, {}, {}, {}, {}));
        Planted(*driver, &TPosDriverFields::State) = PosDriverState::Communicating;
        return result;
    }

    // The bytes the device received from here on.
    QByteArray receivedSince(qsizetype from) const { return device.Received().mid(from); }
    // Lets the receive path between commands run until the condition holds.
    static bool waitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, 5000); }

    TLetterDevice device;
    TQuietLineClock clock;
    // Declared after the clock, so this hook is undone before the clock is destroyed.
    const TScopedHook<TTickClock> clockHook{TickClock(), clock.Clock()};
    const TScopedHook<qint32> pollHook{LetterPollMilliseconds(), 1};
    std::unique_ptr<TLetterProtocolDM> driver;
    QStringList commEvents;
};
