/*
 * Drives the Star driver against a simulated printer and checks both the exact bytes sent and the
 * fields filled from the answers. The fixture puts the device behind COM1, installs a clock that
 * is told when the line is quiet, and connects the driver. A test then plants answers or error
 * codes by command byte, calls the driver and compares the results. Commands() lists commands
 * without prefix and check bytes, while Received() holds the raw frames. The two StarEncoding
 * tests need no device, since the functions they call are static.
 */
#include "devices/drivers/fiscal/star/TStarSP300DM.h"
#include <testsupport/devices/possettings.h>
#include <testsupport/devices/quietlineclock.h>
#include <testsupport/devices/stardevice.h>

#include <testsupport/scopedhook.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Takes ints, so values above 127 can be listed without a narrowing error.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (const int v : values)
        result.append(char(v));
    return result;
}

QByteArray int32Le(qint32 value)
{
    return bytes({value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF, (value >> 24) & 0xFF});
}

// A Star SP300 driver on COM1, a simulated printer behind it.
class StarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.IsValid());
        // Set before Connect, so that the driver finds the simulated device when it opens the
        // port.
        qputenv("HESTOVA_COM1", device.SlavePath().toLocal8Bit());
        // Quiet means no byte is under way in either direction: the device has received all that
        // the driver wrote, and the driver has read all that the device sent. The null test covers
        // the time before the driver exists.
        clock.Quiet = [this] {
            return driver && driver->BytesWritten == device.ReceivedCount() && device.SentCount() == driver->BytesRead;
        };
        driver = std::make_unique<TStarSP300DM>();
        // VAT code "2" therefore stands for 13, and "9" lies outside the table.
        driver->SetVatRates({0, 6, 13, 24});
        ASSERT_TRUE(driver->Connect({}, {}, {}, {}, {}, {}, {}));
    }
    void TearDown() override
    {
        // The driver goes first, while the device and the clock it works with still exist.
        driver.reset();
        qunsetenv("HESTOVA_COM1");
    }

    TStarDevice device;
    TQuietLineClock clock;
    // Declared after clock, which it uses, so it is constructed later and destroyed earlier.
    const TScopedHook<TTickClock> clockHook{TickClock(), clock.Clock()};
    std::unique_ptr<TStarSP300DM> driver;
};

TEST(StarEncoding, AmountsRoundToEvenCents)
{
    // 0.125 and 0.375 are exact in binary and scale to the true ties 12.5 and 37.5. Rounding
    // halves up would give 13 for the first, so the pair pins down ties to even.
    const struct
    {
        double value;
        qint32 cents;
    } cases[] = {{0.125, 12}, {0.375, 38}, {-1.5, -150}, {12.3, 1230}, {0, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(TStarSP300DM::AmountBytes(c.value), int32Le(c.cents)) << c.value;
}

TEST(StarEncoding, PaymentCodes)
{
    // Kind 4 appears with and without mapping to show that the flag, not the kind, selects the
    // table.
    const struct
    {
        qint32 kind;
        bool mapped;
        int code;
    } cases[] = {{1, false, 1}, {4, false, 4}, {1, true, 0}, {2, true, 3}, {3, true, 8},
                 {4, true, 0x0A}, {5, true, 0x0A}, {6, true, 0x09}, {7, true, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(TStarSP300DM::PaymentCode(c.kind, c.mapped), c.code) << c.kind << ' ' << c.mapped;
}

TEST_F(StarTest, CommandsGoOutWithPrefixXorAndSum)
{
    // The command is the single byte 67, which is also its own XOR and sum.
    ASSERT_TRUE(driver->Subtotal(0));
    EXPECT_EQ(device.Received(), bytes({0xE5, 0xF1, 0xFE, 0x67, 0x67, 0x67}));

    // Received() keeps growing, so the earlier frame is skipped. Here 90 XOR 01 and 90 + 01 both
    // make 91.
    const qsizetype before = device.Received().size();
    ASSERT_TRUE(driver->PrintXReport());
    EXPECT_EQ(device.Received().mid(before), bytes({0xE5, 0xF1, 0xFE, 0x90, 0x01, 0x91, 0x91}));
}

TEST_F(StarTest, ErrorCodesBecomeTheErrorText)
{
    const struct
    {
        quint8 code;
        QString text;
    } cases[] = {{0x23, QStringLiteral("Υπάρχει ανοικτή απόδειξη [35]")},
                 {60, QStringLiteral("Δεν συμφωνεί το ΦΠΑ% τμήματος [60]")},
                 {1, QStringLiteral("CheckSum Error [1]")},
                 {77, QStringLiteral(" [77]")}};
    for (const auto &c : cases) {
        // The planted code applies to the drawer command '+'; the next round overwrites it.
        device.Errors['+'] = c.code;
        EXPECT_FALSE(driver->OpenDrawer());
        EXPECT_EQ(driver->Status().LastError.Failed, 1);
        EXPECT_EQ(driver->Status().LastError.Code, c.code);
        EXPECT_EQ(driver->Status().LastError.Text, c.text);
    }
    // A good answer has to clear the error left by the last round.
    device.Errors['+'] = 0;
    EXPECT_TRUE(driver->OpenDrawer());
    EXPECT_EQ(driver->Status().LastError.Failed, 0);
}

TEST_F(StarTest, SaleRefundAndVoidLines)
{
    TFiscCmdRec line;
    line.Description = QStringLiteral("ΓΑΛΑ");
    line.Quantity = 2;
    line.Price = 1.5;
    // No expected command contains this value: item lines carry quantity and unit price, and Value
    // is used for discounts.
    line.Value = 3;
    line.VatCode = QStringLiteral("2");
    line.Department = 3;
    ASSERT_TRUE(driver->SendLine(FiscalLineKind::Sale, line));
    ASSERT_TRUE(driver->SendLine(FiscalLineKind::Refund, line));
    ASSERT_TRUE(driver->SendLine(FiscalLineKind::Void, line));
    line.VatCode = QStringLiteral("9");
    ASSERT_TRUE(driver->SendLine(FiscalLineKind::Sale, line));

    // The four letters take one byte each in DOS Greek, and blanks fill the field to 25.
    const QByteArray description = QByteArray("\x82\x80\x8A\x80", 4).leftJustified(25, ' ');
    const QList<QByteArray> commands = device.Commands();
    ASSERT_EQ(commands.size(), 4);
    // The three bytes after the description are the VAT rate 13, department 3 and the refund flag.
    EXPECT_EQ(commands[0], "d" + int32Le(200) + description + bytes({13, 3, 0}) + int32Le(150));
    EXPECT_EQ(commands[1], "d" + int32Le(200) + description + bytes({13, 3, 1}) + int32Le(-150));
    EXPECT_EQ(commands[2], "d" + int32Le(200) + description + bytes({13, 3, 0}) + int32Le(-150));
    // Offset 30 is 1 command byte + 4 of quantity + 25 of description.
    EXPECT_EQ(commands[3].mid(30, 1), bytes({0xFF})); // a VAT letter outside the table
}

TEST_F(StarTest, ATextLineFollowsItsSaleAndDoubleWidthKeepsSixteenCharacters)
{
    TFiscCmdRec line;
    line.Description = QStringLiteral("ITEM");
    line.ExtraText = QStringLiteral("γάλα");
    line.Quantity = 1;
    line.Price = 1;
    line.VatCode = QStringLiteral("1");
    line.Department = 1;
    ASSERT_TRUE(driver->SendLine(FiscalLineKind::Sale, line));
    ASSERT_TRUE(driver->PrintTextLine(QStringLiteral("ABCDEFGHIJKLMNOPQRST"), 2));

    const QList<QByteArray> commands = device.Commands();
    // Three commands from two calls, because the sale sends its extra text as a separate line.
    ASSERT_EQ(commands.size(), 3);
    // Greek capitals keeping the accents, in the printer's DOS Greek.
    EXPECT_EQ(commands[1], QByteArray("q\x82\xEA\x8A\x80").leftJustified(33, ' '));
    // Twenty letters go in, but 16 pairs fill the 32 bytes, so the text ends at P.
    EXPECT_EQ(commands[2], QByteArray("qwAwBwCwDwEwFwGwHwIwJwKwLwMwNwOwP"));
}

TEST_F(StarTest, ClerkOutsideOneToTenOpensAsClerkOne)
{
    // 0 and 11 lie just outside the accepted range and fall back to 1, while 7 passes unchanged.
    for (const int clerk : {0, 11, 7}) {
        ASSERT_TRUE(driver->SetClerk(clerk));
        ASSERT_TRUE(driver->OpenReceipt({}, {}, {}));
        EXPECT_EQ(device.Commands().last(), bytes({0x60, clerk == 7 ? 7 : 1, 0x01})) << clerk;
    }
    EditSettings(*driver)->PrintMode = 1;
    // An unchanged count proves that the refusal happens before anything is sent.
    const qsizetype before = device.Commands().size();
    EXPECT_FALSE(driver->OpenReceipt({}, {}, {}));
    EXPECT_EQ(device.Commands().size(), before);
}

TEST_F(StarTest, CloseInCashPaysTheAmountDue)
{
    QByteArray sums(44, '\0');
    // The amount due occupies the last four of the 44 bytes; the five paid amounts before it stay
    // zero.
    sums.replace(40, 4, int32Le(1230));
    // A nonzero third byte makes the driver go on and ask for the sums.
    device.Answers['0'] = bytes({0, 0, 1});
    device.Answers['1'] = sums;
    ASSERT_TRUE(driver->CloseReceiptCash());
    QList<QByteArray> commands = device.Commands();
    // The status query, the sums query and the payment.
    ASSERT_EQ(commands.size(), 3);
    // The trailing 0 is cash, kind 1 after mapping.
    EXPECT_EQ(commands[2], "o" + int32Le(1230) + bytes({0}));

    // Already paid: the first answer closes it.
    device.Answers['0'] = bytes({0, 0, 0});
    ASSERT_TRUE(driver->CloseReceiptCash());
    // One command more than before: neither the sums query nor a payment follows.
    EXPECT_EQ(device.Commands().size(), 4);

    // Paid in part with nothing due: not closed.
    device.Answers['0'] = bytes({0, 0, 1});
    // Offset 4 is the first of the five paid amounts.
    sums.replace(4, 4, int32Le(500));
    sums.replace(40, 4, int32Le(0));
    device.Answers['1'] = sums;
    EXPECT_FALSE(driver->CloseReceiptCash());
}

TEST_F(StarTest, AnswersReadBackIntoTheDriver)
{
    device.Answers['#'] = bytes({14, 35, 10, 24, 12, 26});
    // 0x42 is the letter B, the eleventh byte, which comes back below in the command "EB".
    device.Answers[' '] = QByteArray("AB12345678") + char(0x42);
    device.Answers[';'] = bytes({0x31});
    device.Answers['6'] = int32Le(41);
    // One answer serves two reads: bytes 0 to 4 give day number 7 + 256 = 263 and the date, bytes
    // 11 to 15 the five VAT rates.
    QByteArray day = bytes({7, 1, 24, 12, 26, 0, 0, 0, 0, 0, 0, 6, 13, 24, 0, 0});
    device.Answers[','] = day;

    ASSERT_TRUE(driver->ReadDateTime());
    EXPECT_EQ(driver->GetDeviceDateTime(), QDateTime(QDate(2026, 12, 24), QTime(14, 35, 10)));
    ASSERT_TRUE(driver->ReadFiscalNumber());
    EXPECT_EQ(driver->Status().FiscalNumber, QStringLiteral("AB12345678"));
    ASSERT_TRUE(driver->SendStatusByte());
    EXPECT_EQ(device.Commands().last(), QByteArray("EB"));
    ASSERT_TRUE(driver->ReadFirmwareVersion());
    EXPECT_EQ(driver->Status().FirmwareVersion, QStringLiteral("v3.00"));
    ASSERT_TRUE(driver->ReadDateAndNumbers());
    EXPECT_EQ(driver->Status().LastReceiptNo, QStringLiteral("41"));
    EXPECT_EQ(driver->Status().NextReceiptNo, QStringLiteral("42"));
    EXPECT_EQ(driver->DayNumber, 263);
    EXPECT_EQ(driver->CurrentDay, QDate(2026, 12, 24));
    TArrVatData rates;
    ASSERT_TRUE(driver->ReadVatRates(rates));
    EXPECT_EQ(rates, (TArrVatData{0, 6, 13, 24, 0, 0}));
}

TEST_F(StarTest, ShortOrInvalidAnswersFailTheRead)
{
    // Five bytes leave out the year, one short of the six needed.
    device.Answers['#'] = bytes({14, 35, 10, 24, 12});
    EXPECT_FALSE(driver->ReadDateTime());
    // Long enough this time, but hour 25 is not a valid time.
    device.Answers['#'] = bytes({25, 35, 10, 24, 12, 26});
    EXPECT_FALSE(driver->ReadDateTime());
    // Three bytes cannot hold an amount due at offset 40, so no payment is made.
    device.Answers['1'] = bytes({0, 0, 0});
    EXPECT_FALSE(driver->CloseReceiptCash());
    EXPECT_TRUE(driver->OpenDrawer());
}

TEST_F(StarTest, AMissedCommandIsSentOnceMore)
{
    // The first frame goes unanswered and the second succeeds, which leaves one timeout on the
    // counter.
    device.Silent = 1;
    EXPECT_TRUE(driver->OpenDrawer());
    EXPECT_EQ(driver->Status().CommCounters[4], 1);

    device.Silent = 2;
    // Emptied by hand, so the check below shows that a timeout leaves LastError alone.
    Planted(*driver, &TPosDriverFields::LastError) = TPointOfSalesError();
    EXPECT_FALSE(driver->OpenDrawer());
    // Both attempts fail this time, adding 2 to the 1 from before.
    EXPECT_EQ(driver->Status().CommCounters[4], 3);
    EXPECT_EQ(driver->Status().LastError.Failed, 0);
    EXPECT_TRUE(driver->OpenDrawer());
}

} // namespace
