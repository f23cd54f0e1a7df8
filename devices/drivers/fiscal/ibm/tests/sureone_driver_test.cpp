/*
 * Checks the SureOne driver against a simulated printer by comparing the exact bytes of its
 * commands and the state it keeps afterwards. The device object is scripted first: Status, Queries
 * and Error hold its replies, NakNext and Silent make it refuse or stay quiet, and Commands
 * records what reached it. A driver call follows, then its result, the recorded commands and
 * Status() are compared. Two frames are sent on opening, so tests that compare commands pump
 * events until both are in. The last test has no device and makes the driver through the factory.
 */
#include "devices/drivers/fiscal/ibm/SureOneDM.h"
#include "devices/drivers/fiscal/ibm/SureOneRegistration.h"
#include "devices/drivers/fiscal/platopos/tests/OwnPortFixture.h"
#include <testsupport/devices/possettings.h>
#include <testsupport/devices/sureonedevice.h>

#include <core/text/codepages.h>

namespace {

// commands() is meaningful only after both opening frames have arrived; a test that clears
// device.Commands has to compare the whole list instead.
class SureOneTest : public OwnPortDriverTest<TIBMSureOneDM, TSureOneDevice>
{
protected:
    // What the driver sent after the two opening frames.
    QList<QByteArray> commands() const { return device.Commands.mid(2); }
};

// A status reply: "A", the status bits at byte 7, the receipt bits at byte 12.
QByteArray statusData(quint8 bits, quint8 receipt)
{
    // Indexes count from the "A" at 0: the status bits go to index 2 and the receipt bits to index
    // 7. The explicit length keeps the zero bytes, at which the literal would otherwise end.
    QByteArray data("A\0\0\0\0\0\0\0\0\0", 10);
    data[2] = char(bits);
    data[7] = char(receipt);
    return data;
}

// Quantity is fixed at 1 and the amount goes into Value; a multiple such as "2 x 1.50" reaches the
// driver only as text.
TFiscCmdRec itemLine(const QString &description, double value, const QString &quantityText = QString())
{
    TFiscCmdRec line;
    line.Description = description;
    line.QuantityText = quantityText;
    line.Quantity = 1;
    line.Value = value;
    line.VatCode = QStringLiteral("A");
    return line;
}

TEST_F(SureOneTest, OpeningAndReceiptFrames)
{
    ASSERT_GE(device.Commands.size(), 0);
    PumpEventsUntil([this] { return device.Commands.size() >= 2; });
    ASSERT_EQ(device.Commands.size(), 2);
    EXPECT_EQ(device.Commands.at(0), QByteArray("G\n"));
    // The length 16 is needed because the frame holds zero bytes.
    EXPECT_EQ(device.Commands.at(1), QByteArray("G\n6\x01\n14\x01\n7\0\n12\0\n", 16));
    ASSERT_TRUE(driver->GetDisplay(0));
    // Category 1 of the rates is letter A in the printer's lettering.
    driver->SetVatRates({0.0, 24.0, 13.0});
    ASSERT_TRUE(driver->OpenReceipt({}, {}, {}));
    ASSERT_TRUE(driver->SendLine(FiscalLineKind::Sale, itemLine(QStringLiteral("ΨΩΜΙ"), 2.0)));
    // A line with a quantity text takes two frames: the description under "3", then the sale frame
    // with "2 x 1.50 =" in the place of the name.
    ASSERT_TRUE(driver->SendLine(FiscalLineKind::Sale, itemLine(QStringLiteral("MILK"), 3.0, QStringLiteral("2 x 1.50"))));
    // The refund's -3.0 is expected as 3.00, since the "R" in the frame carries the direction; a
    // discount has "S" there.
    ASSERT_TRUE(driver->SendLine(FiscalLineKind::Refund, itemLine(QStringLiteral("MILK"), -3.0)));
    ASSERT_TRUE(driver->SendLine(FiscalLineKind::Discount, itemLine(QStringLiteral("OFF"), 0.5)));
    ASSERT_TRUE(driver->Payment(QStringLiteral("ΜΕΤΡΗΤΑ"), 0, 0, {}, {}, false, 5.0));
    ASSERT_TRUE(driver->CancelReceipt());
    ASSERT_TRUE(driver->PrintXReport());
    // The list is compared as a whole and in order, so an extra frame from any of the calls above
    // fails the test too.
    const QList<QByteArray> expected = {
        "0\n",
        "1\n1\n" + ConvertCodePage(QStringLiteral("ΨΩΜΙ"), CodePageDosGreek2) + "\n2.00\nA\n",
        "3\nMILK\n",
        "1\n1\n" "2 x 1.50 =              " "\n3.00\nA\n",
        "2\n1\nR\nY\nMILK\n3.00\nA\n",
        "2\n1\nS\nN\nOFF\n0.50\nA\n",
        "8\n" + ConvertCodePage(QStringLiteral("ΜΕΤΡΗΤΑ"), CodePageDosGreek2) + "\n5.00\n",
        "A\n",
        "B\x1b",
    };
    EXPECT_EQ(commands(), expected);
}

TEST_F(SureOneTest, StatusBitsAndErrorCodes)
{
    // Bits 0x03, 0x05 and 0x01 give codes 241, 242 and 240, shown in hex as F1, F2 and F0. With
    // the bits clear the code comes from the error reply: its third byte 0x54 is 84. A bare "E"
    // has no such byte and gives -1, shown as FFFFFFFF.
    const struct
    {
        quint8 bits;
        QByteArray error;
        qint32 code;
        QString text;
    } cases[] = {
        {0x03, {}, 241, QStringLiteral("Τέλος χαρτιού [F1]")},
        {0x05, {}, 242, QStringLiteral("Το κάλυμμα του εκτυπωτή είναι ανοιχτό [F2]")},
        {0x01, {}, 240, QStringLiteral("Τέλος χαρτιού [F0]")},
        {0x00, QByteArray("E\0\x54", 3), 84,
         QStringLiteral("Πρόβλημα στο κλείσιμο της απόδειξης. Κάντε ακύρωση ή κλείσιμο ανοιχτής απόδειξης [54]")},
        {0x00, QByteArray("E"), -1, QStringLiteral("Πρόβλημα στην επικοινωνία με τo POS [FFFFFFFF]")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        device.Status = statusData(c.bits, 0);
        device.Error = c.error;
        device.NakNext = true;
        EXPECT_FALSE(driver->OpenReceipt({}, {}, {}));
        EXPECT_EQ(driver->Status().LastError.Code, c.code);
        EXPECT_EQ(driver->Status().LastError.Text, c.text);
    }
}

TEST_F(SureOneTest, CloseReceiptCashFollowsTheReceiptBits)
{
    // An opening frame that arrived after the clear() below would end up in the list of a case.
    PumpEventsUntil([this] { return device.Commands.size() >= 2; });
    // The replies mix "10.50" and "3,50" so that both decimal signs are read. The difference,
    // 10.50 - 3.50 = 7.00, is the cash payment expected in the "totalled and paid" case. The
    // fields a to e of query 36 return in the "4" frame without the leading 0.
    device.Queries["L\n1"] = "120;10.50;";
    device.Queries["L\n14"] = "7;3,50;";
    device.Queries["L\n36"] = "0;a;b;c;d;e;";
    const struct
    {
        const char *name;
        quint8 receipt;
        bool silent;
        bool result;
        QList<QByteArray> sent;
    } cases[] = {
        {"no receipt", 0x00, false, true, {}},
        {"not yet totalled", 0x03, false, true, {"A\n"}},
        {"totalled and paid", 0x07 | 0x40, false, true,
         {"U\nL\n1\n", "U\nL\n36\n", "4\n10.50\na\nb\nc\nd\ne\n", "U\nL\n1\n", "U\nL\n14\n",
          "8\n" + ConvertCodePage(QStringLiteral("ΜΕΤΡΗΤΑ"), CodePageDosGreek2) + "\n7.00\n", "9\n\n\n\n"}},
        {"total printed", 0x07 | 0x20, false, true, {"9\n\n\n\n"}},
        {"no reply", 0x07, true, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        device.Status = QByteArray("A") + QByteArray(6, '\0') + char(c.receipt) + QByteArray(2, '\0');
        device.Silent = c.silent;
        device.Commands.clear();
        EXPECT_EQ(driver->CloseReceiptCash(), c.result);
        EXPECT_EQ(device.Commands, c.sent);
        // Silence gives -2, shown as FFFFFFFE, and so stays distinct from the -1 of a bare "E"
        // reply.
        if (c.silent) {
            EXPECT_EQ(driver->Status().LastError.Text, QStringLiteral("Πρόβλημα στην επικοινωνία με τo POS [FFFFFFFE]"));
        }
    }
    // A short status reply leaves the receipt as it is.
    device.Silent = false;
    device.Status = "A";
    EXPECT_TRUE(driver->CloseReceiptCash());
}

TEST_F(SureOneTest, QueriesAndTheirReplies)
{
    // With the receipt open, 345 is expected as the next number and 344 as the last.
    device.Queries["L\n36865"] = "12;345;";
    device.Queries["T"] = "2026/03/14 12:30:45";
    // Only the field before the first semicolon is expected in the result, here and for the
    // firmware version.
    device.Queries["D"] = ConvertCodePage(QStringLiteral("ΑΒ123"), CodePageDosGreek2) + ";x";
    device.Queries["M"] = "1.07;rest";
    device.Status = QByteArray("A") + QByteArray(6, '\0') + char(0x04) + QByteArray(6, '\0');
    ASSERT_TRUE(driver->ReadDateAndNumbers());
    EXPECT_EQ(driver->GetDeviceDateTime(), QDateTime(QDate(2026, 3, 14), QTime(12, 30, 45)));
    EXPECT_EQ(driver->Status().ReceiptOpen, 1);
    ASSERT_TRUE(driver->ReadReceiptNumbers());
    EXPECT_EQ(driver->Status().LastReceiptNo, QStringLiteral("344"));
    EXPECT_EQ(driver->Status().NextReceiptNo, QStringLiteral("345"));
    ASSERT_TRUE(driver->ReadFiscalNumber());
    EXPECT_EQ(driver->Status().FiscalNumber, QStringLiteral("ΑΒ123"));
    ASSERT_TRUE(driver->ReadFirmwareVersion());
    EXPECT_EQ(driver->Status().FirmwareVersion, QStringLiteral("1.07"));
    // A receipt number that is not one counts as 0; a query without reply fails.
    device.Queries["L\n36865"] = "12;x;";
    PlantReceiptOpen(*driver, 0);
    ASSERT_TRUE(driver->ReadReceiptNumbers());
    EXPECT_EQ(driver->Status().NextReceiptNo, QStringLiteral("1"));
    device.Silent = true;
    // The failed read must also clear the number read earlier, so that no stale one remains.
    EXPECT_FALSE(driver->ReadFiscalNumber());
    EXPECT_TRUE(driver->Status().FiscalNumber.isEmpty());
    EXPECT_EQ(TIBMSureOneDM::ParseAmount(QStringLiteral("3,50")), 3.5);
    EXPECT_EQ(TIBMSureOneDM::ParseAmount(QStringLiteral("x")), 0.0);
}

TEST_F(SureOneTest, EndReceiptWaitsLonger)
{
    // A silent device makes each call run to its timeout on the fixture's clock: just over 30000
    // for EndReceipt, just over 2000 for CancelReceipt. The 200 on top leaves room for the steps
    // of the wait.
    device.Silent = true;
    qint64 before = clock.Now;
    EXPECT_FALSE(driver->EndReceipt());
    EXPECT_GT(clock.Now - before, 30000);
    EXPECT_LT(clock.Now - before, 30200);
    before = clock.Now;
    EXPECT_FALSE(driver->CancelReceipt());
    EXPECT_GT(clock.Now - before, 2000);
    EXPECT_LT(clock.Now - before, 2200);
}

TEST(SureOneRegistration, CodeMakesTheDriver)
{
    const TScopedHook factoryHook{FiscalDriverFactory()};
    EXPECT_TRUE(RegisterSureOneDriver(FiscalDriverFactory()));
    const auto made = FiscalDriverFactory().Create(102);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Status().ModelName, QStringLiteral("IBM SureOne POS"));
    EXPECT_EQ(made->Status().DefaultParams, QByteArray::fromHex("0006000101"));
    // This instance has no simulated port behind it, so opening it must fail even with its own
    // default parameters.
    EditSettings(*made)->Params = made->Status().DefaultParams;
    EXPECT_FALSE(made->OpenDevice());
}

} // namespace
