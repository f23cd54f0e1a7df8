#pragma once

#include "devices/drivers/fiscal/serial/SerialFiscalDM.h"
#include <testsupport/devices/possettings.h>
#include <testsupport/devices/quietlineclock.h>

#include <core/text/codepages.h>
#include <core/text/ticktimer.h>
#include <testsupport/scopedhook.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A driver of this folder connected on COM1 to a simulated device (Device
// has a TPacedPty named Line), the device already communicating (state 4)
// unless a test says otherwise. The clock runs only while nothing is on its way.
template <typename Device>
class SerialDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.Line.Pty.IsValid());
        qputenv("HESTOVA_COM1", device.Line.Pty.SlavePath().toLocal8Bit());
        clock.Quiet = [this] {
            return driver && driver->BytesWritten == device.Line.ReceivedCount()
                && device.Line.SentCount == driver->BytesRead;
        };
    }
    void TearDown() override
    {
        driver.reset();
        qunsetenv("HESTOVA_COM1");
    }

    template <typename Driver>
    Driver &open(std::unique_ptr<Driver> made, bool communicating = true, const QByteArray &settings = QByteArray())
    {
        Driver &result = *made;
        driver = std::move(made);
        EditEvents(*driver)->OnTrace = [this](qint32 code, const QString &text, double, double) {
            commEvents << QString::number(code) + u' ' + text;
        };
        EditEvents(*driver)->OnErrorShown = [this] { ++errorsShown; };
        EXPECT_TRUE(driver->Connect(settings, {}, {}, {}, {}, {}, {}));
        if (communicating)
            Planted(*driver, &TPosDriverFields::State) = PosDriverState::Communicating;
        return result;
    }

    // What the driver sent from the given count of bytes on.
    QByteArray sentSince(qsizetype from) const { return device.Line.Pty.Received().mid(from); }
    qsizetype sentSoFar() const { return device.Line.Pty.Received().size(); }
    // Lets the device take what is on its way until the condition holds (at most 2 s).
    static void settleUntil(const std::function<bool()> &done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // What the driver sent from the given count on, once count bytes have come.
    QByteArray awaitSent(qsizetype from, qsizetype count)
    {
        settleUntil([&] { return sentSince(from).size() >= count; });
        return sentSince(from);
    }

    Device device;
    TQuietLineClock clock;
    const TScopedHook<TTickClock> clockHook{TickClock(), clock.Clock()};
    std::unique_ptr<TSerialFiscalDM> driver;
    QStringList commEvents;
    int errorsShown = 0;
};
