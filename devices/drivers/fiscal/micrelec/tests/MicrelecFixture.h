#pragma once

#include "devices/drivers/fiscal/micrelec/TMicrelecDM.h"
#include <testsupport/devices/micrelecdevice.h>
#include <testsupport/devices/quietclock.h>

#include <core/text/ticktimer.h>
#include <core/ui/ModalResult.h>
#include <testsupport/scopedhook.h>
#include <testsupport/scriptedanswers.h>

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// The quiet clock of the serial driver tests.
using TQuietClock = TQuietTickClock;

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
            return driver && driver->BytesWritten == device.ReceivedCount() && device.SentCount == driver->BytesRead;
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
        driver->OnTrace = [this](qint32 code, const QString &text, double, double) {
            commEvents << QString::number(code) + u' ' + text;
        };
        ASSERT_TRUE(driver->Connect(settings, {}, {}, {}, {}, {}, {}));
        driver->State = PosDriverState::Communicating;
    }

    // The commands the device received from here on.
    QStringList commandsSince(qsizetype from) const { return device.Commands.mid(from); }

    TMicrelecDevice device;
    TQuietClock clock;
    const TScopedHook<TTickClock> clockHook{TickClock(), clock.Clock()};
    const TScopedHook<TMicrelecLinkSettings> settingsHook{MicrelecLinkSettings()};
    std::unique_ptr<TMicrelecDM> driver;
    QStringList commEvents;
    // The answers to the questions, in order; No once they run out.
    TScriptedAnswers answers{mrNo};
};
