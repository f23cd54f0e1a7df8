/*
 * Checks the PlatoPos driver against a simulated printer and the creation of the three registered
 * models. Fixture tests set the simulator's replies, call the connected driver and then compare
 * the commands received, or the Status() fields the driver filled from the replies. The recorded
 * commands are bodies only, without the ESC B0 and ESC B3 around them. The plain tests use static
 * functions, the factory or an unconnected driver and need no simulator.
 */
#include "OwnPortFixture.h"

#include "devices/drivers/fiscal/platopos/PlatoPos210DM.h"
#include "devices/drivers/fiscal/platopos/PlatoPosRegistration.h"
#include <testsupport/devices/platoposdevice.h>
#include <testsupport/devices/possettings.h>

namespace {

const QByteArray sep1("\x1b\xb1", 2);
const QByteArray sep2("\x1b\xb2", 2);

// The quantity is fixed at 1, so price and value agree. A refund is passed with a negative value.
TFiscCmdRec itemLine(const QString &description, double value, const QString &vat = QStringLiteral("A"))
{
    TFiscCmdRec line;
    line.Description = description;
    line.Quantity = 1;
    line.Price = value;
    line.Value = value;
    line.VatCode = vat;
    return line;
}

// A state reply: status byte and one more, then the time (seconds units, tens, minutes,
// hours), the date (ddMMyy) and the receipt number.
QByteArray stateData(quint8 status, const QByteArray &receiptNo)
{
    // The seconds come units first, so 5, 4, 30, 12 means 12:30:45. A six-character receipt number
    // makes 20 bytes in all. The zero byte is added as a counted array because a plain string
    // literal would end at it.
    return QByteArray(1, char(status)) + QByteArray(1, '\0') + "5" "4" "30" "12"
        + "140326" + receiptNo;
}

class PlatoPosTest : public OwnPortDriverTest<TPlatoPos210DM, TPlatoPosDevice>
{
};

TEST(PlatoPosText, LettersVatCodesAndAmounts)
{
    EXPECT_EQ(TPlatoPos210DM::ToDevice(QStringLiteral("ΆΡΤΟΣ")), QByteArray::fromHex("8090928E91"));
    EXPECT_EQ(TPlatoPos210DM::ToDevice(QStringLiteral("ως ϊ 1.5")), QByteArray::fromHex("E0AA20A0") + " 1.5");
    // The way back cannot restore the accent: Ά and Α share the byte 80, so the text returns as
    // ΑΡΤΟΣ.
    EXPECT_EQ(TPlatoPos210DM::FromDevice(QByteArray::fromHex("8090928E91")), QStringLiteral("ΑΡΤΟΣ"));
    // Latin and Greek letters count in either case, so "e" gives E and "β" gives B. The digit 5
    // gives E, the fifth code. The empty text, Ζ and F have no code of their own and fall to C.
    const struct
    {
        const char16_t *letter;
        char code;
    } vats[] = {{u"", 'C'}, {u"A", 'A'}, {u"e", 'E'}, {u"3", 'C'}, {u"5", 'E'}, {u"Ζ", 'C'},
                {u"β", 'B'}, {u"Δ", 'D'}, {u"F", 'C'}};
    for (const auto &v : vats)
        EXPECT_EQ(TPlatoPos210DM::VatCode(QString::fromUtf16(v.letter)), v.code) << QString::fromUtf16(v.letter).toStdString();
    EXPECT_EQ(TPlatoPos210DM::FormatAmount(3.5), QByteArray("3.50"));
}

TEST_F(PlatoPosTest, ReceiptPaysTheRestInCash)
{
    ASSERT_TRUE(driver->OpenReceipt({}, {}, {}));
    ASSERT_TRUE(driver->SendLine(FiscalLineKind::Sale, itemLine(QStringLiteral("ΆΡΤΟΣ"), 10.0)));
    ASSERT_TRUE(driver->SendLine(FiscalLineKind::Sale, itemLine(QStringLiteral("MILK"), 5.5, QStringLiteral("β"))));
    // The refund is sent as "d" with the amount 2.00 without its sign, but it lowers SalesTotal by
    // 2.
    ASSERT_TRUE(driver->SendLine(FiscalLineKind::Refund, itemLine(QStringLiteral("MILK"), -2.0)));
    ASSERT_TRUE(driver->Payment(QStringLiteral("CARD"), 1, 0, {}, {}, false, 10.0));
    // Closing sends two commands, the cash payment and "E". The cash is what the driver's own
    // totals leave open: 10.00 + 5.50 - 2.00 = 13.50 in sales, less 10.00 by card, gives 3.50.
    ASSERT_TRUE(driver->CloseReceiptCash());
    const QList<QByteArray> expected = {
        "C",
        "D" + QByteArray::fromHex("8090928E91") + '\0' + sep1 + "a10.00" + sep2 + 'A',
        "D" "MILK" + QByteArray(1, '\0') + sep1 + "a5.50" + sep2 + 'B',
        "d" "MILK" + QByteArray(1, '\0') + 'a' + sep1 + "R2.00" + sep2 + 'A',
        "R" "CARD" + sep1 + "a10.00",
        "R" + TPlatoPos210DM::ToDevice(QStringLiteral("ΜΕΤΡΗΤΑ")) + sep1 + "a3.50",
        "E",
    };
    EXPECT_EQ(device.Commands, expected);
    // Each command goes after a status check.
    EXPECT_EQ(device.StatusQueries, expected.size());
    // The sales total still stands after the receipt is closed.
    EXPECT_DOUBLE_EQ(driver->SalesTotal, 13.5);
}

TEST_F(PlatoPosTest, TextLinesCarryTheirStyleByte)
{
    // Fifty characters exceed the width of every style used here, so each line shows where its
    // style cuts the text: 40 for style 1, 16 for style 3 and 33 for style 2. The rest is dropped,
    // not sent as a further line. The style byte is one less than the style number.
    const QString text(50, u'x');
    ASSERT_TRUE(driver->PrintTextLine(text, 1));
    ASSERT_TRUE(driver->PrintTextLine(text, 3));
    ASSERT_TRUE(driver->PrintTextLine(text, 2));
    ASSERT_TRUE(driver->DisplayText(1, QStringLiteral("ABC")));
    const QList<QByteArray> expected = {"S" + QByteArray(1, '\0') + QByteArray(40, 'x'),
                                        "S" + QByteArray(1, '\x02') + QByteArray(16, 'x'),
                                        "S" + QByteArray(1, '\x01') + QByteArray(33, 'x'),
                                        "G" + sep1 + "0ABC" + QByteArray(17, ' ')};
    EXPECT_EQ(device.Commands, expected);
}

TEST_F(PlatoPosTest, RefusalsAndTimeOutsBecomeTheDriversError)
{
    // The brackets in the text hold the error code in hexadecimal: 115 is 73, 25 is 19, and -2
    // appears as the unsigned 32-bit FFFFFFFE. Code 200 has no message, so only its number is
    // left. In the second case the error comes from the status bits alone, as the code is 0.
    const struct
    {
        bool nak;
        bool silent;
        quint8 statusBits;
        quint8 code;
        qint32 errorCode;
        QString text;
    } cases[] = {
        {true, false, 0, 115, 115, QStringLiteral("Δεν συμφωνεί το ΦΠΑ(%) με αυτό του τμήματος [73]")},
        {false, false, 0x18, 0, 25,
         QStringLiteral("Ο εκτυπωτής δεν ανταποκρίνεται (PRINTER OFFLINE). Ελέγξτε το χαρτί. [19]")},
        {false, true, 0, 0, -2, QStringLiteral("Πρόβλημα στην επικοινωνία με τo POS [FFFFFFFE]")},
        {false, false, 0, 200, 200, QStringLiteral(" [C8]")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.errorCode);
        device.Silent = c.silent;
        device.StatusBits = c.statusBits;
        // For the NAK case the first status must be free of errors, or the driver would stop
        // before sending the command. The code is therefore given only as NakStatus, for the
        // status read after the refusal.
        device.StatusCode = c.nak ? 0 : c.code;
        device.NakNext = c.nak;
        device.NakStatus = c.code;
        EXPECT_FALSE(driver->PrintXReport());
        EXPECT_EQ(driver->Status().LastError.Code, c.errorCode);
        EXPECT_EQ(driver->Status().LastError.Text, c.text);
        EXPECT_EQ(driver->Status().LastError.Failed, 1);
    }
    // A status reply of another length than 6 bytes is a refusal.
    device.Silent = false;
    // With the error state taken back, the next successful command must also clear Failed, which
    // the loop left at 1.
    device.StatusBits = 0;
    device.StatusCode = 0;
    EXPECT_TRUE(driver->OpenDrawer());
    EXPECT_EQ(driver->Status().LastError.Failed, 0);
}

TEST_F(PlatoPosTest, StateReplies)
{
    // Status 0x08 reports an open receipt, and the next number then equals the one in the reply,
    // 123. With status 0x00 no receipt is open and the next number is one higher, 124. Leading
    // zeros are dropped in both.
    device.State = stateData(0x08, "000123");
    ASSERT_TRUE(driver->ReadDateAndNumbers());
    EXPECT_EQ(driver->Status().ReceiptOpen, 1);
    EXPECT_EQ(driver->Status().LastReceiptNo, QStringLiteral("123"));
    EXPECT_EQ(driver->Status().NextReceiptNo, QStringLiteral("123"));
    EXPECT_EQ(driver->GetDeviceDateTime(), QDateTime(QDate(2026, 3, 14), QTime(12, 30, 45)));
    device.State = stateData(0x00, "000123");
    ASSERT_TRUE(driver->ReadReceiptNumbers());
    EXPECT_EQ(driver->Status().NextReceiptNo, QStringLiteral("124"));
    // A receipt number that is not a number, or a short reply, fails the read.
    for (const QByteArray &bad : {stateData(0, "00A12 "), stateData(0, "12")}) {
        device.State = bad;
        EXPECT_FALSE(driver->ReadState());
    }
    // The failed reads must leave the last good number in place.
    EXPECT_EQ(driver->Status().LastReceiptNo, QStringLiteral("123"));
    device.FirmwareReply = QByteArray::fromHex("0000040005");
    ASSERT_TRUE(driver->ReadFirmwareVersion());
    EXPECT_EQ(driver->Status().FirmwareVersion, QStringLiteral("4.5"));
    // The reply is made of printer bytes, so the expected Greek ΑΒ proves that the driver turns
    // them back into letters.
    device.FiscalReply = TPlatoPos210DM::ToDevice(QStringLiteral("ΑΒ12345678"));
    ASSERT_TRUE(driver->ReadFiscalNumber());
    EXPECT_EQ(driver->Status().FiscalNumber, QStringLiteral("ΑΒ12345678"));
}

TEST_F(PlatoPosTest, NoiseBeforeAReplyIsDropped)
{
    // These bytes are sent before the drawer command, so they are ahead of the reply to its status
    // query. Taken as that reply, they would make the command fail.
    device.Line.Send(QByteArray("\x01\x02garbage", 9));
    device.StatusCode = 0;
    EXPECT_TRUE(driver->OpenDrawer());
    // value(0) gives an empty array when no command was recorded, so the test fails with a message
    // instead of reading past the list.
    EXPECT_EQ(device.Commands.value(0), QByteArray("X00"));
}

TEST(PlatoPosRegistration, CodesMakeTheirModels)
{
    const TScopedHook factoryHook{FiscalDriverFactory()};
    EXPECT_TRUE(RegisterPlatoPosDrivers(FiscalDriverFactory()));
    const struct
    {
        // The defaults follow the order of the settings bytes: both PlatoPos models have baud
        // index 6 and parity 0, the Micro POS baud index 4 and parity 2.
        qint32 code;
        const char *model;
        qint32 width;
        const char *defaults;
    } cases[] = {{101, "PLATO FP950G POS", 30, "0006000101"},
                 {109, "PLATO POS 210", 30, "0006000101"},
                 {115, "MICRO POS", 0, "0004020101"}};
    for (const auto &c : cases) {
        const auto made = FiscalDriverFactory().Create(c.code);
        ASSERT_TRUE(made) << c.code;
        EXPECT_EQ(made->Status().ModelName, QString::fromLatin1(c.model));
        EXPECT_EQ(made->Settings().Mode, 2);
        EXPECT_EQ(made->Status().PrintWidth, c.width);
        EXPECT_EQ(made->Status().DefaultParams, QByteArray::fromHex(c.defaults));
    }
}

TEST(PlatoPosOpening, FiveSettingsBytesCannotOpenThePort)
{
    TPlatoPos210DM driver;
    // The defaults are exactly five bytes. The fixture appends a sixth to the same kind of
    // settings, and there Connect succeeds.
    EditSettings(driver)->Params = driver.Status().DefaultParams;
    EXPECT_FALSE(driver.OpenDevice());
    EXPECT_FALSE(driver.ComPort->IsOpen());
    EXPECT_EQ(driver.Settings().Mode, 2);
}

} // namespace
