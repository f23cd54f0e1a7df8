/*
 * Feeds frames as a Sarema register would send them into the driver and checks which host events
 * fire and which state changes. Several tests hand a built frame straight to DispatchEvent, so the
 * result is there when the call returns; the item request tests let the simulated register type
 * keys and wait with runUntil for its side of the exchange. Hooks planted through EditEvents play
 * the host: they record what is reported and fill the driver's item record on lookups. Frame order
 * matters within a test, since receipt totals, end time and price inquiry state build up from one
 * frame to the next.
 */
#include "SaremaFixture.h"
#include <testsupport/devices/possettings.h>

namespace {

// A transaction frame: type, its byte (or PLU word), quantity, amount in cents, flags.
QByteArray transaction(char type, QByteArray number, qint32 quantity, qint32 cents, quint8 flags)
{
    // A literal such as "\x07\x00" arrives here as one byte, since the conversion from a C string
    // stops at the NUL; the padding restores the second. PLU 7 thus becomes 07 00, low byte first.
    // The truncation keeps the field at two bytes, so quantity and cents stay at their offsets.
    return TSaremaXTDevice::Frame(QByteArray("&") + type + number.leftJustified(2, '\0', true)
        + SaremaLong(quantity) + SaremaLong(cents) + char(flags));
}

} // namespace

struct TransactionCase
{
    const char *name;
    QByteArray frame;
    // Kind as OnSaleLine passes it: 0 for a sale, 1 for a void, 2 for a discount or markup, 3 for
    // a refund.
    qint32 kind;
    double quantity;
    // Stays positive for voids and refunds, whose sign goes into quantity and value. A discount is
    // the reverse, with quantity 1 and price -0.5.
    double price;
    double value;
};

class SaremaTransactionTest : public SaremaTest, public ::testing::WithParamInterface<TransactionCase>
{
};

TEST_P(SaremaTransactionTest, LineIsReportedWithItsKindAndSign)
{
    TSaremaOnLineDM &d = open();
    QList<double> reported;
    // Both lookups answer that the item exists, so the reported line depends on the frame alone.
    EditEvents(d)->OnLookupDepartment = [&d](qint32) { EditItemRecord(d)->Found = 1; };
    EditEvents(d)->OnLookupItem = [&d](const QString &) { EditItemRecord(d)->Found = 1; };
    EditEvents(d)->OnSaleLine = [&reported](qint32 kind, double quantity, double price, double value) {
        // One flat list also catches a repeated call: a second line would add four more numbers
        // and break the comparison below.
        reported << kind << quantity << price << value;
    };
    d.DispatchEvent(GetParam().frame);
    const TransactionCase &c = GetParam();
    // The doubles are compared exactly, which works because the cases use amounts that binary
    // holds without rounding, such as 1.25 and 3.75.
    EXPECT_EQ(reported, (QList<double> { double(c.kind), c.quantity, c.price, c.value }));
    EXPECT_EQ(d.TransactionSeen, 1);
}

// Amounts arrive in cents: 3 at 125 gives price 1.25 and value 3.75. Flag 0x04 marks a void and
// 0x08 a refund, each turning the sign, so 0x0C ends up positive and is reported as kind 3. With
// 0x01 and a zero PLU number, quantity 1500 means 1.5, worth 3 at 2.00. For type M the number
// picks the direction: 3 lowers by 0.50, 5 raises by it.
INSTANTIATE_TEST_SUITE_P(Lines, SaremaTransactionTest,
    ::testing::Values(
        // Bits 2 and 3 together: a refund whose two sign flips cancel out.
        TransactionCase { "DepartmentRefundBothBits", transaction('R', "\x03", 2, 150, 0x0C), 3, 2, 1.5, 3 },
        TransactionCase { "DepartmentVoid", transaction('R', "\x03", 1, 150, 0x04), 1, -1, 1.5, -1.5 },
        TransactionCase { "PluByNumber", transaction('P', "\x07\x00", 3, 125, 0), 0, 3, 1.25, 3.75 },
        TransactionCase { "PluRefund", transaction('P', "\x07\x00", 1, 125, 0x08), 3, -1, 1.25, -1.25 },
        TransactionCase { "ItemWithoutNumberInThousandths",
            transaction('P', QByteArray(2, '\0'), 1500, 200, 0x01), 0, 1.5, 2, 3 },
        TransactionCase { "Discount", transaction('M', "\x03", 1, 50, 0), 2, 1, -0.5, -0.5 },
        TransactionCase { "MarkupKindFive", transaction('M', "\x05", 1, 50, 0), 2, 1, 0.5, 0.5 }),
    [](const ::testing::TestParamInfo<TransactionCase> &info) { return std::string(info.param.name); });

// The register's tender numbers 2 and 3 are swapped against the host's kinds: tender 2 is reported
// as kind 3 and tender 3 as kind 2. Tender 4 raises no payment event and its 9.99 stays out of the
// total, which is 5 + 2.50 + 1.25 = 8.75.
TEST_F(SaremaTest, TenderFramesReportPaymentsWithTheRegistersNumbers)
{
    TSaremaOnLineDM &d = open();
    QStringList payments;
    EditEvents(d)->OnPayment = [&d, &payments] {
        payments << QString::number(d.GetReportedPayment().Kind) + u' ' + d.GetReportedPayment().Name + u' '
                + QString::number(d.GetReportedPayment().Amount);
    };
    d.DispatchEvent(transaction('T', "\x01", 1, 500, 0));
    d.DispatchEvent(transaction('T', "\x02", 1, 250, 0));
    d.DispatchEvent(transaction('T', "\x03", 1, 125, 0));
    d.DispatchEvent(transaction('T', "\x04", 1, 999, 0));
    EXPECT_EQ(payments,
        (QStringList { QStringLiteral("1 ΜΕΤΡΗΤΑ 5"), QStringLiteral("3 ΕΠΙΤΑΓΗ 2.5"),
            QStringLiteral("2 ΚΑΡΤΑ 1.25") }));
    EXPECT_EQ(d.ReceiptPaidTotal, 8.75);
}

// A receipt ends with two '/' frames: the first carries the time, kept in ReceiptEndTime, the
// second the date and number. The close event comes with the second and joins both into one
// timestamp. Its totals come from the frames before: 2 at 1.50 makes 3 sold, and 5 is paid.
TEST_F(SaremaTest, ReceiptEndPairReportsNumberDateAndTotals)
{
    TSaremaOnLineDM &d = open();
    QStringList closed;
    EditEvents(d)->OnCloseReceipt = [&closed](const QString &number, const QDateTime &time, double total, double paid) {
        closed << number << time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) << QString::number(total)
               << QString::number(paid);
    };
    EditEvents(d)->OnLookupItem = [&d](const QString &) { EditItemRecord(d)->Found = 1; };
    d.DispatchEvent(transaction('P', "\x07\x00", 2, 150, 0));
    d.DispatchEvent(transaction('T', "\x01", 1, 500, 0));
    d.DispatchEvent(TSaremaXTDevice::Frame("/RECEIPT 09:05          "));
    EXPECT_EQ(d.ReceiptEndTime, QStringLiteral("09:05"));
    // The number field 0A12 is reported as 0012, so the letter in it does not reach the host.
    d.DispatchEvent(TSaremaXTDevice::Frame("/03/01/25            0A12    "));
    EXPECT_EQ(closed,
        (QStringList { QStringLiteral("0012"), QStringLiteral("2025-01-03 09:05:00"), QStringLiteral("3"),
            QStringLiteral("5") }));
    EXPECT_EQ(d.Status().LastReceiptNo, QStringLiteral("0012"));
    // Totals and end time must be cleared on closing, or the next receipt would start with this
    // one's 3 and 5.
    EXPECT_EQ(d.ReceiptSalesTotal, 0);
    EXPECT_EQ(d.ReceiptPaidTotal, 0);
    EXPECT_TRUE(d.ReceiptEndTime.isEmpty());
}

// Day comes first, and a two-digit year can land in either century: 25 is 2025, 99 is 1999. Slash
// and dash both separate. A date the calendar lacks, such as 31 February, or text without numbers
// gives an invalid QDateTime.
TEST(SaremaEvents, DeviceDateTimeReadsUpToSixNumbers)
{
    EXPECT_EQ(TSaremaOnLineDM::ParseDeviceDateTime(QStringLiteral("03/01/25 09:05:00")),
        QDateTime(QDate(2025, 1, 3), QTime(9, 5)));
    EXPECT_EQ(TSaremaOnLineDM::ParseDeviceDateTime(QStringLiteral("03-01-99 23:59:07")),
        QDateTime(QDate(1999, 1, 3), QTime(23, 59, 7)));
    EXPECT_FALSE(TSaremaOnLineDM::ParseDeviceDateTime(QStringLiteral("31/02/25 10:00:00")).isValid());
    EXPECT_FALSE(TSaremaOnLineDM::ParseDeviceDateTime(QStringLiteral("no date")).isValid());
}

TEST_F(SaremaTest, StatusTillModeAndErrorFramesSetTheDriversState)
{
    TSaremaOnLineDM &d = open();
    QList<quint8> modes;
    EditEvents(d)->OnModeChanged = [&modes](quint8 mode) { modes << mode; };
    d.DispatchEvent(TSaremaXTDevice::Frame("\""));
    EXPECT_EQ(d.Status().ReceiptOpen, 1);
    d.DispatchEvent(TSaremaXTDevice::Frame(":"));
    EXPECT_EQ(d.Status().ReceiptOpen, 0);
    d.DispatchEvent(TSaremaXTDevice::Frame("c"));
    EXPECT_EQ(d.Status().TillOpen, 1);
    d.DispatchEvent(TSaremaXTDevice::Frame("Y"));
    EXPECT_EQ(d.Status().TillOpen, 0);
    d.DispatchEvent(TSaremaXTDevice::Frame("z"));
    // The four status and till frames before z raise no mode event, so the list holds one entry.
    EXPECT_EQ(modes, QList<quint8> { quint8('z') });
    // An error frame counts when a number follows the mark: !abc leaves Failed at 0 and adds
    // nothing to ErrorCount, while !23 sets code 23.
    d.DispatchEvent(TSaremaXTDevice::Frame("!abc"));
    EXPECT_EQ(d.Status().LastError.Failed, 0);
    d.DispatchEvent(TSaremaXTDevice::Frame("!23"));
    EXPECT_EQ(d.Status().LastError.Failed, 1);
    EXPECT_EQ(d.Status().LastError.Code, 23);
    EXPECT_EQ(d.ErrorCount(), 1);
    EXPECT_EQ(d.LastEvent, quint8('!'));
}

TEST_F(SaremaTest, ItemRequestIsAnsweredWithTheItemRecord)
{
    TSaremaOnLineDM &d = open();
    QStringList asked;
    EditEvents(d)->OnLookupItem = [&d, &asked](const QString &code) {
        asked << code;
        EditItemRecord(d)->Found = 1;
        EditItemRecord(d)->Price = 2.5;
        EditItemRecord(d)->Value = 2.5;
        EditItemRecord(d)->Department = 3;
        EditItemRecord(d)->Description = QStringLiteral("Γαλα");
    };
    device.Start();
    device.Type("?5201P");
    ASSERT_TRUE(runUntil([this] { return !device.LastItemRecord.isEmpty(); }));
    // The answer has 37 bytes: two leading bytes, the price as a 32-bit count of cents with the
    // low byte first (250 is fa 00 00 00), 16 zero bytes, then the name in the register's
    // character set, padded to 15.
    const QByteArray expected = QByteArray::fromHex("1102fa000000") + QByteArray(16, '\0')
        + QByteArray::fromHex("71417241") + QByteArray(11, ' ');
    EXPECT_EQ(device.LastItemRecord.toHex(' '), expected.toHex(' '));
    EXPECT_EQ(asked.first(), QStringLiteral("5201"));
}

TEST_F(SaremaTest, UnknownItemOrNegativePriceGetsABareAck)
{
    TSaremaOnLineDM &d = open();
    double price = 0;
    bool found = false;
    // found and price are captured by reference, so the test can change the host's answer between
    // requests.
    EditEvents(d)->OnLookupItem = [&](const QString &) {
        EditItemRecord(d)->Found = found ? 1 : 0;
        EditItemRecord(d)->Price = price;
    };
    device.Start();
    device.Type("?77P");
    ASSERT_TRUE(runUntil([this] { return device.Controls.contains(char(0x06)); }));
    found = true;
    price = -1;
    device.Type("?78P");
    // Price -1 is refused although the item is found: the ACK count rises to 2, but no record
    // follows.
    ASSERT_TRUE(runUntil([this] { return device.Controls.count(char(0x06)) == 2; }));
    EXPECT_TRUE(device.LastItemRecord.isEmpty());
    // A request letter other than P, R, p, r gets no answer at all.
    device.Type("?79X");
    ASSERT_TRUE(runUntil([this] { return quiet(); }));
    EXPECT_EQ(device.Controls.count(char(0x06)), 2);
}

TEST_F(SaremaTest, ItemRequestDuringSynchroWriteIsAnsweredAndTheCommandStillGoesOut)
{
    TSaremaOnLineDM &d = open();
    int lookups = 0;
    EditEvents(d)->OnLookupItem = [&d, &lookups](const QString &) {
        ++lookups;
        EditItemRecord(d)->Found = 1;
        EditItemRecord(d)->Price = 1;
        EditItemRecord(d)->Value = 1;
        EditItemRecord(d)->Department = 1;
    };
    // The status frame and a request right behind it: the request comes while
    // the drawer command waits to claim the line.
    device.Start();
    device.Type("?5P");
    ASSERT_TRUE(d.OpenDrawer());
    // The request is served first: its item record goes out before the drawer command, which is
    // neither lost nor sent twice.
    EXPECT_EQ(device.Commands.size(), 2);
    EXPECT_TRUE(device.Commands.at(0).startsWith('\x11'));
    EXPECT_EQ(device.Commands.at(1), "a");
    EXPECT_EQ(lookups, 2); // the request and the registered line
    EXPECT_EQ(d.LinkBusy, 0);
    EXPECT_EQ(d.Busy, 0);
    EXPECT_TRUE(d.ComPort->DataAvailable());
    EXPECT_TRUE(d.Events().OnLookupItem);
}

// Two flags track the inquiry. O raises both; the first PLU key clears PriceInquiry and shows the
// price; the second clears PriceInquiryPending and sells. The state in between, 0 and 1, sets the
// second 45P apart from the first.
TEST_F(SaremaTest, PriceInquiryShowsThePriceAndSellsOnTheSecondPlu)
{
    TSaremaOnLineDM &d = open();
    EditEvents(d)->OnLookupItem = [&d](const QString &) {
        EditItemRecord(d)->Found = 1;
        EditItemRecord(d)->Price = 1.2;
        EditItemRecord(d)->Value = 1.2;
        EditItemRecord(d)->Description = QStringLiteral("ΨΩΜΙ");
    };
    // The register must be running although the frames are dispatched by hand, because the inquiry
    // writes to its display.
    device.Start();
    // "12O" is a number before the key: not an inquiry.
    d.DispatchEvent(TSaremaXTDevice::Frame("12O"));
    EXPECT_EQ(d.PriceInquiry, 0);
    d.DispatchEvent(TSaremaXTDevice::Frame("O"));
    EXPECT_EQ(d.PriceInquiry, 1);
    EXPECT_EQ(d.PriceInquiryPending, 1);
    d.DispatchEvent(TSaremaXTDevice::Frame("45P"));
    EXPECT_EQ(d.PriceInquiry, 0);
    EXPECT_EQ(d.PriceInquiryPending, 1);
    d.DispatchEvent(TSaremaXTDevice::Frame("45P"));
    EXPECT_EQ(d.PriceInquiryPending, 0);
    // The register's display showed the question and then the price; the
    // second PLU key typed the item for sale.
    EXPECT_TRUE(device.Commands.contains("%[PRICE ?] "));
    EXPECT_TRUE(device.Commands.contains("%PR  1.20  "));
    EXPECT_EQ(device.Commands.last(), "45P");
}
