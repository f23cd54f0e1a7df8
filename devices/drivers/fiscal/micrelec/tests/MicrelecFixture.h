#pragma once

#include "devices/drivers/fiscal/micrelec/TMicrelecDM.h"
#include <testsupport/devices/micrelecdevice.h>
#include <testsupport/devices/possettings.h>
#include <testsupport/devices/quietlineclock.h>

#include <core/text/ticktimer.h>
#include <core/ModalResult.h>
#include <testsupport/scopedhook.h>
#include <testsupport/scriptedanswers.h>

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// COM1 at 9600 baud, 8 data bits, one stop bit, no status poll.
inline QByteArray MicrelecSettings()
{
    QByteArray settings(16, '\0');
    settings[1] = 6;
    settings[3] = 1;
    settings[4] = 1;
    settings[5] = 1;
    settings[12] = 1;
    return settings;
}

// A driver of the family connected to a simulated device on COM1, the
// device already communicating (state 4).
class MicrelecTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.Pty.IsValid());
        qputenv("HESTOVA_COM1", device.Pty.SlavePath().toLocal8Bit());
        clock.Quiet = [this] {
            return driver && driver->BytesWritten == device.ReceivedCount() - receivedAtUse
                && device.SentCount - sentAtUse == driver->BytesRead;
        };
    }
    void TearDown() override
    {
        driver.reset();
        qunsetenv("HESTOVA_COM1");
    }

    template <typename Driver = TMicrelecDM>
    Driver &open(QByteArray settings = MicrelecSettings())
    {
        auto made = std::make_unique<Driver>();
        Driver &result = *made;
        use(std::move(made), settings);
        return result;
    }

    void use(std::unique_ptr<TMicrelecDM> made, QByteArray settings = MicrelecSettings())
    {
        driver = std::move(made);
        // A driver counts its own bytes from 0; the device counts every driver's.
        receivedAtUse = device.ReceivedCount();
        sentAtUse = device.SentCount;
        EditEvents(*driver)->OnTrace = [this](qint32 code, const QString &text, double, double) {
            commEvents << QString::number(code) + u' ' + text;
        };
        ASSERT_TRUE(driver->Connect(settings, {}, {}, {}, {}, {}, {}));
        Planted(*driver, &TPosDriverFields::State) = PosDriverState::Communicating;
    }

    // An on-line register (mode 1) whose reported sale lines go to values:
    // kind, quantity and value of each.
    TMicrelecDM &openRegisterRecordingSales(QList<double> &values)
    {
        TMicrelecDM &d = open();
        EditSettings(d)->Mode = 1;
        EditEvents(d)->OnSaleLine = [&values](qint32 kind, double quantity, double, double value) {
            values << kind << quantity << value;
        };
        return d;
    }

    // The commands the device received from here on.
    QStringList commandsSince(qsizetype from) const { return device.Commands.mid(from); }

    TMicrelecDevice device;
    TQuietLineClock clock;
    const TScopedHook<TTickClock> clockHook{TickClock(), clock.Clock()};
    const TScopedHook<TMicrelecLinkSettings> settingsHook{MicrelecLinkSettings()};
    std::unique_ptr<TMicrelecDM> driver;
    qint64 receivedAtUse = 0;
    qint64 sentAtUse = 0;
    QStringList commEvents;
    // The answers to the questions, in order; No once they run out.
    TScriptedAnswers answers{mrNo};
};
