/*
 * Runs the driver's operations against a simulated register and checks both sides: the keys and
 * records that reach the register, and the state and events the driver ends up with. A sale is
 * typed as keys for a fixed PLU number; the register then asks for that item, and the driver
 * answers with a record built from the line. Reading tests plant raw bytes in device.Records and
 * compare the decoded fields; the programming test goes the other way round. Exchanges need
 * device.Start first, and payments also depend on the open receipt the register reports.
 */
#include "SaremaFixture.h"
#include <testsupport/devices/possettings.h>

#include <functional>

namespace {

TFiscCmdRec saleLine(double quantity, double price)
{
    TFiscCmdRec line;
    line.Description = QStringLiteral("ΓΑΛΑ");
    line.Quantity = quantity;
    line.Price = price;
    // Price is per unit and Value the line total: 2 at 1.5 gives 3.
    line.Value = quantity * price;
    line.Department = 3;
    return line;
}

} // namespace

struct KeyCase
{
    const char *name;
    // Wrapped in std::function so that calls to different methods with different arguments fit one
    // parameter type.
    std::function<bool(TSaremaOnLineDM &)> operation;
    QList<QByteArray> commands;
};

class SaremaKeySequenceTest : public SaremaTest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(SaremaKeySequenceTest, OperationTypesItsKeys)
{
    open();
    device.Start();
    EXPECT_TRUE(GetParam().operation(*driver));
    // An item record (0x11) is told by its first two bytes; it is checked whole below.
    QList<QByteArray> commands = device.Commands;
    for (QByteArray &command : commands) {
        if (command.startsWith('\x11'))
            command.truncate(2);
    }
    EXPECT_EQ(commands, GetParam().commands);
}

// K clears the register's entry before new keys. A quantity of 1 is left out; others are typed
// with three decimals before the star. Refund and void first press a modifier key, |9m or |0m, in
// a command of its own. Amounts are typed in cents: 0.5 is 50 and 2 is 200. Display text is
// upper-cased and padded to 10 characters, while blank text sends K. An unknown mode such as 9
// sends the clear alone and still succeeds.
INSTANTIATE_TEST_SUITE_P(Operations, SaremaKeySequenceTest,
    ::testing::Values(KeyCase { "FeedOne", [](TSaremaOnLineDM &d) { return d.FeedPaper(1); }, { "D" } },
        KeyCase { "Drawer", [](TSaremaOnLineDM &d) { return d.OpenDrawer(); }, { "a" } },
        KeyCase { "ModeX", [](TSaremaOnLineDM &d) { return d.SetMode(2); }, { "Kx" } },
        KeyCase { "ModeUnknown", [](TSaremaOnLineDM &d) { return d.SetMode(9); }, { "K" } },
        KeyCase { "SaleOfOne",
            [](TSaremaOnLineDM &d) { return d.SendLine(FiscalLineKind::Sale, saleLine(1, 2)); },
            { "K99999P", "\x11\x02" } },
        KeyCase { "SaleOfTwo",
            [](TSaremaOnLineDM &d) { return d.SendLine(FiscalLineKind::Sale, saleLine(2, 1.5)); },
            { "K2.000*99999P", "\x11\x02" } },
        KeyCase { "Refund",
            [](TSaremaOnLineDM &d) { return d.SendLine(FiscalLineKind::Refund, saleLine(0.5, 4)); },
            { "K|9m", "0.500*99999P", "\x11\x02" } },
        KeyCase { "Void", [](TSaremaOnLineDM &d) { return d.SendLine(FiscalLineKind::Void, saleLine(1, 4)); },
            { "K|0m", "99999P", "\x11\x02" } },
        KeyCase { "ItemDiscount",
            [](TSaremaOnLineDM &d) {
                TFiscCmdRec line = saleLine(1, 0.5);
                return d.SendLine(FiscalLineKind::Discount, line);
            },
            { "50|3m" } },
        KeyCase { "SubtotalDiscount",
            [](TSaremaOnLineDM &d) { return d.SubtotalDiscount(QStringLiteral("ΕΚΠ"), 2); }, { "200|4m" } },
        KeyCase { "DisplayTotal",
            [](TSaremaOnLineDM &d) { return d.DisplayText(1, QStringLiteral("Total")); }, { "%TOTAL     " } },
        KeyCase { "DisplayEmpty", [](TSaremaOnLineDM &d) { return d.DisplayText(1, QStringLiteral("  ")); },
            { "K" } }),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

TEST_F(SaremaTest, SaleOfTwoAnswersTheRegistersRequestWithTheUnitPrice)
{
    open();
    device.Start();
    QList<double> reported;
    EditEvents(*driver)->OnSaleLine
        = [&reported](qint32, double quantity, double price, double) { reported << quantity << price; };
    ASSERT_TRUE(driver->SendLine(FiscalLineKind::Sale, saleLine(2, 1.5)));
    EXPECT_EQ(device.Commands.first(), "K2.000*99999P");
    ASSERT_EQ(device.LastItemRecord.size(), 37);
    // The record has to carry the unit price and not the line total of 300, since the quantity was
    // already typed as 2.000.
    EXPECT_EQ(device.LastItemRecord.mid(2, 4).toHex(), "96000000"); // 150 cents
    EXPECT_EQ(reported, (QList<double> { 2, 1.5 }));
    // The open state comes with a status frame, which may arrive after SendLine has returned,
    // hence the wait.
    EXPECT_TRUE(runUntil([this] { return driver->Status().ReceiptOpen == 1; }));
    EXPECT_EQ(driver->LinkBusy, 0);
}

TEST_F(SaremaTest, SaleFailsWhenTheRegisterRefusesTheItem)
{
    open();
    device.Start();
    device.ItemError = 34;
    // The error comes inside the answer to the register's request; it stays for the sale.
    EXPECT_FALSE(driver->SendLine(FiscalLineKind::Sale, saleLine(1, 2)));
    EXPECT_EQ(driver->Status().LastError.Code, 34);
}

struct PaymentCase
{
    qint32 kind;
    // With the default names, kinds 2 and 3 swap to tenders 3 and 2, mirroring the swap made when
    // tender frames are reported. Without them the kind is typed as it is.
    bool defaultNames;
    QByteArray command;
};

class SaremaPaymentTest : public SaremaTest, public ::testing::WithParamInterface<PaymentCase>
{
};

TEST_P(SaremaPaymentTest, TenderNumberFollowsTheDefaultNames)
{
    open();
    // Payment is refused without an open receipt, so the register has to report one from the
    // start.
    device.ReceiptOpen = true;
    device.Start();
    QStringList closed;
    EditEvents(*driver)->OnCloseReceipt = [&closed](const QString &number, const QDateTime &time, double, double) {
        closed << number + u' ' + time.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    };
    // 12.30 is typed as 1230 cents before the tender key. The call returns after the register has
    // ended the receipt, so the close event can be checked without waiting.
    ASSERT_TRUE(driver->Payment({}, GetParam().kind, 0, {}, {}, GetParam().defaultNames, 12.30));
    EXPECT_EQ(device.Commands, QList<QByteArray> { GetParam().command });
    EXPECT_EQ(closed, QStringList { QStringLiteral("0001 2026-12-14 12:34") });
    EXPECT_EQ(driver->Status().ReceiptOpen, 0);
}

INSTANTIATE_TEST_SUITE_P(Tenders, SaremaPaymentTest,
    ::testing::Values(PaymentCase { 2, true, "K1230|3t" }, PaymentCase { 3, true, "K1230|2t" },
        PaymentCase { 2, false, "K1230|2t" }, PaymentCase { 1, true, "K1230|1t" }));

TEST_F(SaremaTest, PaymentWithoutOpenReceiptFailsWithoutSending)
{
    open();
    device.Start();
    EXPECT_FALSE(driver->Payment({}, 1, 0, {}, {}, true, 5));
    EXPECT_TRUE(device.Commands.isEmpty());
}

TEST_F(SaremaTest, CloseReceiptCashPaysTheRestOnlyWhenAReceiptIsOpen)
{
    open();
    device.Start();
    // With no receipt open there is nothing to pay: the call succeeds and sends nothing, unlike
    // Payment, which fails.
    EXPECT_TRUE(driver->CloseReceiptCash());
    EXPECT_TRUE(device.Commands.isEmpty());
    ASSERT_TRUE(driver->SendLine(FiscalLineKind::Sale, saleLine(1, 2)));
    ASSERT_TRUE(driver->CloseReceiptCash());
    // No amount stands before the tender key, so the register takes the whole rest in cash.
    EXPECT_EQ(device.Commands.last(), "K|1t");
    EXPECT_EQ(driver->Status().ReceiptOpen, 0);
}

TEST_F(SaremaTest, DisplayTextOnOtherLinesFailsWithoutExchange)
{
    open();
    device.Start();
    EXPECT_FALSE(driver->DisplayText(2, QStringLiteral("Total")));
    EXPECT_TRUE(device.Pty.Received().isEmpty());
}

TEST_F(SaremaTest, FiscalRecordGivesNumberCountsAndRecordFormat)
{
    open();
    device.Start();
    // Offsets in the 46-byte record: departments at 3, PLU count at 4 with the low byte first (2C
    // 01 is 300), the fiscal number at 34. Its spaces are dropped and its Latin letters come back
    // Greek.
    device.Records[{ '~', 1 }]
        = SaremaRecord(46, { { 3, "\x08" }, { 4, "\x2C\x01" }, { 16, "\x02" }, { 34, "HZ 12345678 " } });
    ASSERT_TRUE(driver->ReadFiscalNumber());
    EXPECT_EQ(driver->Status().FiscalNumber, QStringLiteral("ΗΖ12345678"));
    EXPECT_EQ(driver->Status().DepartmentCount, 8);
    EXPECT_EQ(driver->Status().PluCount, 300);
    EXPECT_EQ(driver->RecordFormat, 1);

    // This record lacks the 2 at byte 16 and has another number. The format must go from 1 back to
    // 0, so a new read replaces what the earlier record set.
    device.Records[{ '~', 1 }] = SaremaRecord(46, { { 3, "\x08" }, { 34, "AB12345678  " } });
    ASSERT_TRUE(driver->ReadFiscalNumber());
    EXPECT_EQ(driver->RecordFormat, 0);
}

TEST_F(SaremaTest, LinkCheckAnswersAtOnceWhileAnExchangeRuns)
{
    open();
    // LinkBusy stands for a running exchange. A query to the register would cut into it, so
    // IsConnected answers true without sending.
    driver->LinkBusy = 1;
    EXPECT_TRUE(driver->IsConnected());
    EXPECT_TRUE(device.Pty.Received().isEmpty());
    driver->LinkBusy = 0;
}

TEST_F(SaremaTest, ProgramPluInFormatOnePacksDepartmentAndVatIndex)
{
    open();
    device.Start();
    driver->RecordFormat = 1;
    EditDepartments(*driver)->resize(4);
    // The VAT index is taken from the department list, which is indexed by department number;
    // hence four entries for department 3.
    EditDepartments(*driver)[3].VatIndex = 2;
    EditItemRecord(*driver)->PluNumber = 12;
    EditItemRecord(*driver)->Department = 3;
    EditItemRecord(*driver)->PluFlags = 0;
    EditItemRecord(*driver)->Price = 2.5;
    EditItemRecord(*driver)->Description = QStringLiteral("Γαλα");
    ASSERT_TRUE(driver->ProgramPlu());
    const QByteArray record = device.Records.value({ 'P', 12 });
    ASSERT_EQ(record.size(), 37);
    // The first word is 0x0042, low byte first: department 3 less one gives 2, and VAT index 2
    // less one gives 1 in bit 6, or 0x40. The price follows as 250 cents (FA).
    EXPECT_EQ(record.left(6).toHex(), "4200fa000000");
    EXPECT_EQ(record.mid(22), QByteArray("qArA") + QByteArray(11, ' '));
}

TEST_F(SaremaTest, PluRecordIsReadInBothFormats)
{
    open();
    device.Start();
    // Four counters in the order quantity, amount, second amount, second quantity. Quantities are
    // in thousandths (1500 is 1.5), amounts in cents (375 is 3.75).
    const QByteArray counters = SaremaLong(1500) + SaremaLong(375) + SaremaLong(120) + SaremaLong(2000);
    // In format 0 the flags and the department have a byte each, the department stored less one:
    // 03 02 gives flags 3 and department 3.
    device.Records[{ 'P', 5 }]
        = SaremaRecord(37, { { 0, "\x03\x02" }, { 2, SaremaLong(250) }, { 6, counters }, { 22, "qArA" } });
    EditItemRecord(*driver)->PluNumber = 5;
    ASSERT_TRUE(driver->ReadPluTable());
    EXPECT_EQ(driver->GetItemRecord().Department, 3);
    EXPECT_EQ(driver->GetItemRecord().PluFlags, 3);
    EXPECT_EQ(driver->GetItemRecord().Price, 2.5);
    EXPECT_EQ(driver->GetItemRecord().Description.trimmed(), QStringLiteral("ΓΑΛΑ"));
    EXPECT_EQ(driver->GetItemRecord().SoldQuantity, 1.5);
    EXPECT_EQ(driver->GetItemRecord().SoldAmount, 3.75);
    EXPECT_EQ(driver->GetItemRecord().SoldAmount2, 1.2);
    EXPECT_EQ(driver->GetItemRecord().SoldQuantity2, 2.0);

    // Format 1: department 3 and status bit 0 in bits 0-5, status bits 3-7 in bits 11-15.
    driver->RecordFormat = 1;
    // Bytes 22 48 form the word 0x4822. Its low five bits hold 2, so department 3; bit 5 is status
    // bit 0; the top five bits hold 9, which moved to bits 3-7 gives 0x48. Together the flags are
    // 0x49.
    device.Records[{ 'P', 5 }] = SaremaRecord(37, { { 0, QByteArray::fromHex("2248") } });
    ASSERT_TRUE(driver->ReadPluTable());
    EXPECT_EQ(driver->GetItemRecord().Department, 3);
    EXPECT_EQ(driver->GetItemRecord().PluFlags, 0x49);
}

TEST_F(SaremaTest, VatRecordGivesTheFiveRates)
{
    open();
    device.Start();
    device.Records[{ '6', 1 }] = QByteArray::fromHex("060d172400");
    // The 99 proves that slot 0 is overwritten with 0. The record's five bytes go to slots 1 to 5,
    // one rate each: hex 17 is 23 percent.
    TArrVatData rates { 99 };
    ASSERT_TRUE(driver->ReadVatRates(rates));
    EXPECT_EQ(rates, (TArrVatData { 0, 6, 13, 23, 36, 0 }));
    // Before reading, the driver announces the step on the register's display, where V is written
    // as U.
    EXPECT_EQ(device.Commands.first(), "%UAT 1-5   ");
}

TEST_F(SaremaTest, DepartmentRecordFillsTheDepartmentFigures)
{
    open();
    device.Start();
    // Layout of the 64 bytes: VAT index in the first word, two 16-bit counts from 9, the first
    // figures at 13 and 17, the second at 33 and 37, the name at 49. Quantities are in thousandths
    // and amounts in cents, so 3000 is 3 and 1234 is 12.34.
    device.Records[{ 'R', 2 }] = SaremaRecord(64,
        { { 0, QByteArray::fromHex("0040") }, { 9, QByteArray::fromHex("05000700") },
            { 13, SaremaLong(3000) }, { 17, SaremaLong(1234) }, { 33, SaremaLong(500) },
            { 37, SaremaLong(99) }, { 49, "tOPA" } });
    EditDepartmentRecord(*driver)->Number = 2;
    ASSERT_TRUE(driver->ReadDepartments());
    EXPECT_EQ(driver->GetDepartmentRecord().VatIndex, 3);
    EXPECT_EQ(driver->GetDepartmentRecord().Figures1.Count, 5);
    EXPECT_EQ(driver->GetDepartmentRecord().Figures2.Count, 7);
    EXPECT_EQ(driver->GetDepartmentRecord().Figures1.Quantity, 3.0);
    EXPECT_EQ(driver->GetDepartmentRecord().Figures1.Amount1, 12.34);
    EXPECT_EQ(driver->GetDepartmentRecord().Figures2.Quantity, 0.5);
    EXPECT_EQ(driver->GetDepartmentRecord().Figures2.Amount1, 0.99);
    EXPECT_EQ(driver->GetDepartmentRecord().Name.trimmed(), QStringLiteral("ΘΟΡΑ"));
}

TEST_F(SaremaTest, DeviceTotalsAreReadByNumber)
{
    open();
    device.Start();
    // The explicit length 2 keeps the NUL, which would otherwise end the literal. The count of 10
    // is followed by 12345 cents.
    device.Records[{ '1', 4 }] = QByteArray("\x0A\x00", 2) + SaremaLong(12345);
    // TotalNumber selects the record to read, so it has to be set before the call.
    Planted(*driver, &TPosDriverFields::TotalNumber) = 4;
    ASSERT_TRUE(driver->ReadDeviceTotals());
    EXPECT_EQ(driver->Status().TotalCount, 10);
    EXPECT_EQ(driver->Status().TotalAmount, 123.45);
}

TEST_F(SaremaTest, ZReportCapturesCounterNumbersAndDate)
{
    open();
    device.Start();
    // Positions after the code byte: the Z counter at 20-24; the two numbers
    // at 5-7 and 21-24 with the time at 9-13; the date at 1-8.
    device.ReportLines = { QByteArray("$APIt MHoENIuMgN    00042"), QByteArray("/XEIP012 12:34       0077"),
        QByteArray("/14-12-26 APIt") };
    int closures = 0;
    // The report's '/' lines resemble the pair that ends a receipt, so the driver has to keep them
    // from this hook while the report prints.
    EditEvents(*driver)->OnCloseReceipt = [&closures](const QString &, const QDateTime &, double, double) { ++closures; };
    ASSERT_TRUE(driver->PrintZReport());
    EXPECT_EQ(driver->Status().ZInfo.ZNumber, 42);
    EXPECT_EQ(driver->Status().ZInfo.Counter1, 12);
    EXPECT_EQ(driver->Status().ZInfo.Counter2, 77);
    // Time and date come from different lines and are joined: 12:34 from the second, 14-12-26 from
    // the third.
    EXPECT_EQ(driver->Status().ZInfo.ZDateTime, QDateTime(QDate(2026, 12, 14), QTime(12, 34)));
    EXPECT_EQ(device.Commands, (QList<QByteArray> { "z", "1F" }));
    // The report's lines do not end receipts at the host, and the hook is back.
    EXPECT_EQ(closures, 0);
    EXPECT_TRUE(driver->Events().OnCloseReceipt);
}
