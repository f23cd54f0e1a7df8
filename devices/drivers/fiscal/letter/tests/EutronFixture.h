/*
 * Test bed that runs an Eutron driver against a simulated register over a pseudo-terminal. SetUp
 * points the COM1 variable at the simulated device, and open() then builds, hooks and connects a
 * driver. The clock's Quiet test compares byte counts on both sides to tell when the line is idle.
 * Trace events and sale lines are collected as strings for the tests to compare.
 */
#pragma once

#include "devices/drivers/fiscal/letter/EutronDM.h"
#include <testsupport/devices/possettings.h>
#include "devices/drivers/fiscal/letter/EutronModels.h"
#include <testsupport/devices/eutrondevice.h>
#include <testsupport/devices/quietlineclock.h>

#include <testsupport/scopedhook.h>

#include <gtest/gtest.h>

#include <memory>

// COM1 at 9600 baud, 8 data bits, stop-bit code 2.
inline QByteArray EutronSettings(bool enqFirst = false)
{
    QByteArray settings(16, '\0');
    settings[1] = 6;
    settings[3] = 1;
    settings[4] = 2;
    settings[10] = 1;
    // Index 11 counts from 0; counted from 1 it is settings byte 12.
    settings[11] = enqFirst ? 1 : 0;
    return settings;
}

inline QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (const int v : values)
        result.append(char(v));
    return result;
}

// An Eutron driver on COM1, a simulated register behind it.
class EutronTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.Pty.IsValid());
        qputenv("HESTOVA_COM1", device.Pty.SlavePath().toLocal8Bit());
        // Quiet means that each side has received all the other has sent, and that the receive
        // timer is not running outside a command. Without a driver the line is never quiet.
        clock.Quiet = [this] {
            // The receive timer counts only between commands: a command polls the port itself.
            return driver && (driver->Busy != 0 || !driver->ProcessTimer.isActive())
                && driver->BytesWritten == device.ReceivedCount()
                && device.SentCount == driver->BytesRead;
        };
    }
    void TearDown() override
    {
        // The driver goes first, while the variable and the simulated device still exist.
        driver.reset();
        qunsetenv("HESTOVA_COM1");
    }

    // Opens the driver of a model code (5: the on-line base driver).
    TEutronCRDM &open(qint32 code = 5, QByteArray settings = EutronSettings())
    {
        for (const TEutronModel &model : EutronModels()) {
            if (model.Code == code)
                driver = MakeEutronDriver(model);
        }
        EXPECT_TRUE(driver);
        // The handlers are set before Connect so that events raised while connecting are recorded
        // too.
        EditEvents(*driver)->OnTrace = [this](qint32 eventCode, const QString &text, double, double) {
            events << QString::number(eventCode) + u' ' + text;
        };
        EditEvents(*driver)->OnSaleLine = [this](qint32 kind, double quantity, double, double value) {
            saleLines << QStringLiteral("%1 %2 %3").arg(kind).arg(quantity).arg(value);
        };
        EXPECT_TRUE(driver->Connect(settings, {}, {}, {}, {}, {}, {}));
        return *driver;
    }

    // Members are destroyed in reverse order, so the driver, declared later, goes before the clock
    // hook, the clock and the device it depends on.
    TEutronDevice device;
    TQuietLineClock clock;
    const TScopedHook<TTickClock> clockHook{TickClock(), clock.Clock()};
    std::unique_ptr<TEutronCRDM> driver;
    QStringList events;
    QStringList saleLines;
};
