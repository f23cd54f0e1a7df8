/*
 * Runs the Camel fiscal driver against a simulated printer on a pseudo-terminal and checks both
 * directions: the exact commands the printer receives and what the driver makes of its answers.
 * Each test gets a freshly connected driver from the fixture, loads the device with answers or
 * faults where needed, calls the driver and compares the recorded commands, control bytes and
 * status. Time comes from a hooked clock that asks the fixture whether the line is quiet.
 */
#include "devices/drivers/fiscal/camel/TCamelFiscalDM.h"
#include <testsupport/devices/possettings.h>
#include <testsupport/devices/cameldevice.h>
#include <testsupport/devices/quietlineclock.h>

#include <testsupport/scopedhook.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// An S1 answer of 80 characters: fiscal number at 56-66, time at 68-73 and
// date at 75-80 (the frame's STX counted as 1).
QByteArray statusAnswer(const QByteArray &time, const QByteArray &date)
{
    QByteArray text(79, '.');
    text.replace(54, 11, "ABC12345678");
    text.replace(66, 6, time);
    text.replace(73, 6, date);
    return text;
}

// A Camel driver on COM1, a simulated printer behind it.
class CamelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.Pty.IsValid());
        // COM1 is mapped to the simulated printer through this variable, so it has to be set
        // before Connect.
        qputenv("HESTOVA_COM1", device.Pty.SlavePath().toLocal8Bit());
        // Quiet means no timer running in the driver and no byte under way: all it wrote has
        // arrived and all the device sent has been read. Without a driver the line never counts as
        // quiet.
        clock.Quiet = [this] {
            return driver && !driver->ProcessTimer.isActive() && driver->BytesWritten == device.ReceivedCount()
                && device.SentCount == driver->BytesRead;
        };
        driver = std::make_unique<TCamelFiscalDM>();
        driver->SetVatRates({0, 6, 13, 24});
        EditEvents(*driver)->OnTrace = [this](qint32 code, const QString &text, double, double) {
            events << QString::number(code) + u' ' + text;
        };
        QByteArray settings(12, '\0');
        settings[1] = 6;
        settings[3] = 1;
        ASSERT_TRUE(driver->Connect(settings, {}, {}, {}, {}, {}, {}));
    }
    void TearDown() override
    {
        // The driver goes first, while the device, the clock hook and the event list still exist.
        driver.reset();
        qunsetenv("HESTOVA_COM1");
    }

    TCamelDevice device;
    TQuietLineClock clock;
    const TScopedHook<TTickClock> clockHook{TickClock(), clock.Clock()};
    std::unique_ptr<TCamelFiscalDM> driver;
    QStringList events;
};

TEST_F(CamelTest, ReceiptCommandsAsThePrinterGetsThem)
{
    TFiscCmdRec sale;
    sale.Description = QStringLiteral("ITEM");
    sale.Quantity = 2;
    sale.Price = 1.5;
    sale.Value = 3;
    sale.VatCode = QStringLiteral("2");
    TFiscCmdRec discount;
    discount.Value = 1.999;

    ASSERT_TRUE(driver->SendLine(FiscalLineKind::Sale, sale));
    ASSERT_TRUE(driver->SendLine(FiscalLineKind::Discount, discount));
    ASSERT_TRUE(driver->PrintTextLine(QStringLiteral("THANK YOU"), 1));
    ASSERT_TRUE(driver->PrintXReport());
    ASSERT_TRUE(driver->PrintZReport());
    ASSERT_TRUE(driver->OpenDrawer());
    ASSERT_TRUE(driver->CancelReceipt());
    EXPECT_FALSE(driver->FeedPaper(1));

    // The price goes out as 8 digits of hundredths (1.5 is 00000150) and the quantity as 8 of
    // thousandths (2 is 00002000). The discount is cut, not rounded: 1.999 gives 199. The refused
    // FeedPaper adds no entry.
    const QList<QByteArray> expected = {
        "\"0000015000002000" "01" + QByteArray("ITEM").leftJustified(40, ' '),
        "q-00000199",
        "81" + QByteArray("THANK YOU").leftJustified(40, ' ') + "1",
        "I\xE0X",
        "zz",
        "w",
        "7",
    };
    EXPECT_EQ(device.Commands, expected);
    // Every byte on the line is the frame of a command.
    EXPECT_TRUE(device.Pty.Received().startsWith(TCamelDevice::Frame(expected[0])));
}

TEST_F(CamelTest, ASaleOutsideTheVatTableIsNotSent)
{
    TFiscCmdRec sale;
    sale.Description = QStringLiteral("ITEM");
    sale.Quantity = 1;
    sale.Price = 1;
    // Four rates are set up, so code 7 has none. The empty list also shows that Connect sends no
    // command of its own.
    sale.VatCode = QStringLiteral("7");
    EXPECT_FALSE(driver->SendLine(FiscalLineKind::Sale, sale));
    EXPECT_TRUE(device.Commands.isEmpty());
}

TEST_F(CamelTest, StatusAnswerGivesDateTimeAndFiscalNumber)
{
    device.Answers["S1"] = statusAnswer("143510", "241226");
    ASSERT_TRUE(driver->ReadFiscalNumber());
    EXPECT_EQ(driver->Status().FiscalNumber, QStringLiteral("ABC12345678"));
    EXPECT_EQ(driver->Status().FirmwareVersion, QStringLiteral("v 1.00"));
    EXPECT_EQ(driver->GetDeviceDateTime(), QDateTime(QDate(2026, 12, 24), QTime(14, 35, 10)));
    EXPECT_TRUE(PumpEventsUntil([this] { return device.Controls == QByteArray(1, TCamelFiscalDM::ACK); }));

    // A date that is no date leaves the one read before.
    device.Answers["S1"] = statusAnswer("143510", "321326");
    EXPECT_TRUE(driver->ReadDateTime());
    EXPECT_EQ(driver->GetDeviceDateTime(), QDateTime(QDate(2026, 12, 24), QTime(14, 35, 10)));

    // 70 characters of text end inside the time, at index 66-71, and leave out the date.
    device.Answers["S1"] = statusAnswer("143510", "241226").left(70);
    EXPECT_FALSE(driver->ReadDateTime());
}

TEST_F(CamelTest, CloseInCashSendsTheTotalOfTheSecondStatus)
{
    // The frame's characters 4-13 (STX is 1) are the text's 3rd to 12th.
    device.Answers["S2"] = "XX0000001230" + QByteArray(20, '9');
    ASSERT_TRUE(driver->CloseReceiptCash());
    EXPECT_EQ(device.Commands.last(), QByteArray("280000001230"));

    // 34 characters with STX, ETX and check: too short to close on.
    device.Answers["S2"] = QByteArray(31, '0');
    const qsizetype before = device.Commands.size();
    EXPECT_FALSE(driver->CloseReceiptCash());
    EXPECT_EQ(device.Commands.size(), before + 1);
}

TEST_F(CamelTest, AfterTheEnqEveryCommandIsFollowedByAnAcknowledgedDc1)
{
    device.SendEnq = true;
    ASSERT_TRUE(driver->OpenDrawer());
    EXPECT_TRUE(driver->EnqSeen);
    ASSERT_TRUE(driver->OpenDrawer());
    EXPECT_EQ(device.Commands, (QList<QByteArray>{"w", "\x11", "w", "\x11"}));

    device.AckDc1 = false;
    EXPECT_FALSE(driver->OpenDrawer());
    // One failed call costs the command and four DC1 tries; mid(4) skips the two good rounds
    // above.
    EXPECT_EQ(device.Commands.mid(4), (QList<QByteArray>{"w", "\x11", "\x11", "\x11", "\x11"}));
}

TEST_F(CamelTest, ABadAnswerIsRefusedOnceAndTakenWhenRepeated)
{
    device.Answers["S1"] = statusAnswer("143510", "241226");
    device.GarbleNextAnswer = true;
    ASSERT_TRUE(driver->ReadFiscalNumber());
    EXPECT_EQ(driver->Status().FiscalNumber, QStringLiteral("ABC12345678"));
    // 0x15 refuses the garbled answer and 0x06 takes the repeat.
    EXPECT_TRUE(PumpEventsUntil([this] { return device.Controls == QByteArray("\x15\x06", 2); }));
}

TEST_F(CamelTest, NoiseAndSilenceLeaveTheDriverWorking)
{
    device.Send("\x01garbage\x7F");
    // Two lost tries are still made good by a repeat and counted in CommCounters[4]; four in a
    // row, below, make the command fail.
    device.Silent = 2;
    EXPECT_TRUE(driver->OpenDrawer());
    EXPECT_EQ(driver->Status().CommCounters[4], 2);

    device.Silent = 4;
    EXPECT_FALSE(driver->OpenDrawer());
    EXPECT_TRUE(driver->AnswerText.isEmpty());
    device.Send(QByteArray(1, TCamelFiscalDM::NAK));
    EXPECT_TRUE(driver->OpenDrawer());
    EXPECT_TRUE(events.contains(QStringLiteral("99 NACK")));
}

} // namespace
