#pragma once

#include <testsupport/devices/quietlineclock.h>
#include <testsupport/devices/possettings.h>

#include <core/text/ticktimer.h>
#include <testsupport/scopedhook.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>

// A driver of this folder with its own port on COM1, connected to a simulated
// device (Device has a TPacedPty named Line). The clock runs only while
// nothing is on its way, so a time-out passes at once and never early.
template <typename Driver, typename Device>
class OwnPortDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.Line.Pty.IsValid());
        qputenv("HESTOVA_COM1", device.Line.Pty.SlavePath().toLocal8Bit());
        clock.Quiet = [this] {
            if (!driver)
                return false;
            // The PlatoPos link counts the bytes of the drivers that use it.
            if constexpr (requires { driver->Link; })
                return driver->Link.BytesWritten == device.Line.ReceivedCount()
                    && device.Line.SentCount == driver->Link.BytesRead;
            else
                return driver->BytesWritten == device.Line.ReceivedCount()
                    && device.Line.SentCount == driver->BytesRead;
        };
        driver = std::make_unique<Driver>();
        EditEvents(*driver)->OnErrorShown = [this] { ++errorsShown; };
        // COM1 at the baud index, no parity, 8 data bits, one stop bit, one byte more.
        ASSERT_TRUE(driver->Connect(QByteArray::fromHex("00") + char(baudIndex) + QByteArray::fromHex("00010100"), {},
                                    {}, {}, {}, {}, {}));
    }
    void TearDown() override
    {
        driver.reset();
        qunsetenv("HESTOVA_COM1");
    }

    int baudIndex = 6;
    Device device;
    TQuietLineClock clock;
    const TScopedHook<TTickClock> clockHook{TickClock(), clock.Clock()};
    std::unique_ptr<Driver> driver;
    int errorsShown = 0;
};
