#pragma once

#include "devices/drivers/fiscal/sarema/TSaremaOnLineDM.h"
#include <testsupport/devices/possettings.h>
#include <testsupport/devices/saremaxtdevice.h>

#include <core/text/ticktimer.h>
#include <testsupport/scopedhook.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// COM1 at 9600 baud, 8 data bits, one stop bit.
inline QByteArray SaremaSettings()
{
    QByteArray settings(16, '\0');
    settings[1] = 6;
    settings[3] = 1;
    settings[4] = 1;
    return settings;
}

// A driver of the XT protocol on a register simulated on COM1, under a
// clock that moves on a tick only while nothing is on its way between
// them; each tick is a tick of the register's wait too (its status frame
// again). Pauses pass at once.
class SaremaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.Pty.IsValid());
        qputenv("HESTOVA_COM1", device.Pty.SlavePath().toLocal8Bit());
    }
    void TearDown() override
    {
        driver.reset();
        qunsetenv("HESTOVA_COM1");
    }

    template<typename Driver = TSaremaOnLineDM> Driver &open()
    {
        auto made = std::make_unique<Driver>();
        Driver &result = *made;
        driver = std::move(made);
        EditEvents(*driver)->OnTrace = [this](qint32 code, const QString &text, double, double) {
            commEvents << QString::number(code) + u' ' + text;
        };
        EXPECT_TRUE(driver->Connect(SaremaSettings(), {}, {}, {}, {}, {}, {}));
        Planted(*driver, &TPosDriverFields::State) = PosDriverState::Communicating;
        return result;
    }

    bool quiet() const
    {
        return driver && device.Idle() && driver->BytesWritten == device.ReceivedCount()
            && device.SentCount == driver->BytesRead;
    }

    // Lets the event loop run until the condition holds (at most two seconds of real time).
    template<typename Condition> bool runUntil(Condition condition)
    {
        QElapsedTimer limit;
        limit.start();
        while (!condition() && limit.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return condition();
    }

    // The payloads the register received from the index on.
    QList<QByteArray> commandsSince(qsizetype from) const { return device.Commands.mid(from); }

    TTickClock quietClock()
    {
        return TTickClock { [this] {
                               if (quiet()) {
                                   now += TickMilliseconds;
                                   stuck.invalidate();
                                   device.IdleTick();
                               } else if (!stuck.isValid()) {
                                   stuck.start();
                               } else if (stuck.elapsed() > 3000) {
                                   // Something stays on its way: let time run rather than hang.
                                   now += TickMilliseconds;
                               }
                               return now;
                           },
            [this](qint64 milliseconds) { now += milliseconds; } };
    }

    TSaremaXTDevice device;
    qint64 now = 0;
    QElapsedTimer stuck;
    const TScopedHook<TTickClock> clockHook { TickClock(), quietClock() };
    std::unique_ptr<TSaremaOnLineDM> driver;
    QStringList commEvents;
};

// A record of the register: the bytes given, zero-filled to size.
inline QByteArray SaremaRecord(qsizetype size, std::initializer_list<std::pair<qsizetype, QByteArray>> parts)
{
    QByteArray record(size, '\0');
    for (const auto &[at, bytes] : parts)
        record.replace(at, bytes.size(), bytes);
    return record;
}

// A 32-bit number low byte first.
inline QByteArray SaremaLong(qint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((quint32(value) >> (8 * i)) & 0xFF);
    return bytes;
}
