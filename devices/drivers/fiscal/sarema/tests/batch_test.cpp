/*
 * Runs the batch driver against a simulated register: records are planted under a letter and a
 * number, a driver call is made, and the test compares what was written, looked up or reported.
 * Small builders lay out the item rows and binary records that the tests share. The remaining
 * tests check the registered models, the splitting of a receipt's end line and the register's
 * display.
 */
#include "SaremaFixture.h"
#include <testsupport/devices/possettings.h>

#include "devices/drivers/fiscal/sarema/SaremaModels.h"
#include "devices/drivers/fiscal/sarema/SaremaRegistration.h"

#include <core/data/field.h>
#include <core/data/memdata.h>

namespace {

// One item row as the item transfer hands it over.
std::unique_ptr<TdxMemData> itemRow(const QString &barcode, qint32 kind = 0)
{
    auto row = std::make_unique<TdxMemData>();
    row->AddField(QStringLiteral("ITT_ID"), ftInteger);
    row->AddField(QStringLiteral("it_barcode"), ftString, 25);
    row->AddField(QStringLiteral("it_desc2"), ftString, 39);
    row->AddField(QStringLiteral("VAT_CODE"), ftString, 1);
    row->AddField(QStringLiteral("ip_price"), ftFloat);
    row->AddField(QStringLiteral("DP_NO"), ftInteger);
    row->AddField(QStringLiteral("VAT_CODE1"), ftString, 1);
    row->Open();
    row->Append();
    row->FieldByName(QStringLiteral("ITT_ID")).SetAsInteger(kind);
    row->FieldByName(QStringLiteral("it_barcode")).SetAsString(barcode);
    row->FieldByName(QStringLiteral("it_desc2")).SetAsString(QStringLiteral("ΓΑΛΑ"));
    row->FieldByName(QStringLiteral("VAT_CODE")).SetAsString(QStringLiteral("2"));
    // The third decimal shows what becomes of fractions of a cent: the record must hold 123.
    row->FieldByName(QStringLiteral("ip_price")).SetAsFloat(1.234);
    // The row names no department, so the driver has to find one by the VAT code.
    row->FieldByName(QStringLiteral("DP_NO")).SetAsInteger(0);
    row->FieldByName(QStringLiteral("VAT_CODE1")).SetAsString(QStringLiteral("2"));
    row->Post();
    return row;
}

QByteArray fiscalRecord(quint8 departments, quint16 plus)
{
    // The PLU count takes bytes 4 and 5, low byte first: 300 would be 2C 01.
    return SaremaRecord(46,
        { { 3, QByteArray(1, char(departments)) }, { 4, QByteArray(1, char(plus & 0xFF)) + char(plus >> 8) },
            { 34, "AB1234567890" } });
}

QByteArray departmentRecord(quint8 vatIndex, qint32 quantity, qint32 cents, const QByteArray &name)
{
    // The VAT index sits in the top three bits of byte 1, counted from 0: index 3 gives 2 << 5, or
    // 0x40. Only 1 to 8 fit. Quantities are in thousandths, so 2000 means 2 pieces.
    return SaremaRecord(64,
        { { 1, QByteArray(1, char((vatIndex - 1) << 5)) }, { 13, SaremaLong(quantity) },
            { 17, SaremaLong(cents) }, { 49, name } });
}

QByteArray pluRecord(quint8 department, qint32 quantity, qint32 cents)
{
    // The department is stored from 0, so department 2 is byte value 1. Quantity and amount lie at
    // 6 and 10 here, not at 13 and 17 as in a department record.
    return SaremaRecord(37,
        { { 1, QByteArray(1, char(department - 1)) }, { 6, SaremaLong(quantity) }, { 10, SaremaLong(cents) },
            { 22, "PLU" } });
}

} // namespace

TEST_F(SaremaTest, BatchItemsGoOutOnlyForPluCodesOfUpToFourDigits)
{
    TSaremaBatchDM &d = open<TSaremaBatchDM>();
    device.Start();
    d.SetVatRates({ 0, 6, 13, 24 });
    // The list is indexed by department number and index 0 names none, so two departments need
    // three entries.
    EditDepartments(d)->resize(3);
    EditDepartments(d)[2] = TDepData { 2, QStringLiteral("ΤΡΟΦΙΜΑ"), 1 };
    device.Records[{ 'P', 42 }] = SaremaRecord(37, { { 0, "\x05" } });

    // A skipped item still returns true; that no command went out is the sign of the skip. Here
    // the code has five digits, and below a good code comes with kind 3.
    EXPECT_TRUE(d.FillPluRecord(*itemRow(QStringLiteral("12345"))));
    EXPECT_TRUE(device.Commands.isEmpty());
    EXPECT_TRUE(d.FillPluRecord(*itemRow(QStringLiteral("0042"), 3)));
    EXPECT_TRUE(device.Commands.isEmpty());

    ASSERT_TRUE(d.FillPluRecord(*itemRow(QStringLiteral("0042"))));
    // The expected bytes are status 05, department 2 stored as 01, and 123 cents as 7b 00 00 00,
    // low byte first.
    const QByteArray record = device.Records.value({ 'P', 42 });
    // The status bits read from the register are kept; department 2 by the VAT.
    EXPECT_EQ(record.left(6).toHex(), "05017b000000");
    // The name in the register's own letters: Α is a Latin A, Γ is q and Λ is r.
    EXPECT_EQ(record.mid(22).trimmed(), "qArA");
    EXPECT_EQ(d.SendPluFile({}), 0);
}

TEST_F(SaremaTest, BatchSkipsAnItemTheRegisterCannotRead)
{
    TSaremaBatchDM &d = open<TSaremaBatchDM>();
    device.Start();
    // No record is planted for PLU 7, so there is nothing to read. The call returns true all the
    // same and must not create a record.
    EXPECT_TRUE(d.FillPluRecord(*itemRow(QStringLiteral("7"))));
    EXPECT_FALSE(device.Records.contains({ 'P', 7 }));
}

TEST_F(SaremaTest, BatchStartReadsVatRatesAndEveryDepartment)
{
    TSaremaBatchDM &d = open<TSaremaBatchDM>();
    device.Start();
    device.Records[{ '~', 1 }] = fiscalRecord(2, 0);
    // One binary byte for each rate: 0d is 13, 17 is 23 and 24 is 36. The driver puts them at
    // index 1 onwards, behind a leading 0.
    device.Records[{ '6', 1 }] = QByteArray::fromHex("060d172400");
    device.Records[{ 'R', 1 }] = departmentRecord(2, 0, 0, "TPOpIMA");
    device.Records[{ 'R', 2 }] = departmentRecord(3, 0, 0, "AqOPA");
    ASSERT_TRUE(d.StartDevice());
    EXPECT_EQ(d.GetVatRates(), (TArrVatData { 0, 6, 13, 23, 36, 0 }));
    ASSERT_EQ(d.GetDepartments().size(), 3);
    EXPECT_EQ(d.GetDepartments()[1].VatIndex, 2);
    EXPECT_EQ(d.GetDepartments()[2].VatIndex, 3);
    EXPECT_EQ(d.GetDepartments()[2].Name.trimmed(), QStringLiteral("ΑΓΟΡΑ"));
    EXPECT_EQ(d.GetDepartments()[2].DefaultForVat, 1);

    // A register that reports no departments must make the start fail.
    device.Records[{ '~', 1 }] = fiscalRecord(0, 0);
    EXPECT_FALSE(d.StartDevice());
}

TEST_F(SaremaTest, BatchSalesReadReportsPlusThenWhatDepartmentsSoldBesides)
{
    TSaremaBatchDM &d = open<TSaremaBatchDM>();
    device.Start();
    d.SetVatRates({ 0, 6, 13, 24 });
    EditDepartments(d)->resize(3);
    EditDepartments(d)[1] = TDepData { 1, QStringLiteral("Α"), 1 };
    EditDepartments(d)[2] = TDepData { 2, QStringLiteral("Β"), 1 };
    // These counts bound the scan, so a record has to be planted for each number up to them.
    Planted(d, &TPosDriverFields::DepartmentCount) = 2;
    Planted(d, &TPosDriverFields::PluCount) = 3;
    // Department 1 sold 5.00 of which PLU 2 sold 5.00; department 2 sold 8.00, PLU 3 none.
    device.Records[{ 'R', 1 }] = departmentRecord(1, 2000, 500, "A");
    device.Records[{ 'R', 2 }] = departmentRecord(2, 4000, 800, "B");
    device.Records[{ 'P', 1 }] = pluRecord(1, 0, 0);
    device.Records[{ 'P', 2 }] = pluRecord(1, 2000, 500);
    device.Records[{ 'P', 3 }] = pluRecord(2, 0, 0);

    QStringList asked;
    // Only "002" is answered, so the driver must add zeros twice before it gets a hit, and must
    // stop there without trying "0002".
    EditEvents(d)->OnLookupItem = [&d, &asked](const QString &code) {
        asked << code;
        if (code == u"002") {
            EditItemRecord(d)->Found = 1;
            EditItemRecord(d)->Price = 2.5;
            EditItemRecord(d)->Department = 1;
            EditItemRecord(d)->VatCode = QStringLiteral("1");
            EditItemRecord(d)->DeviceVatCode = QStringLiteral("1");
        }
    };
    QList<qint32> departmentsAsked;
    EditEvents(d)->OnLookupDepartment = [&d, &departmentsAsked](qint32 department) {
        departmentsAsked << department;
        EditItemRecord(d)->Found = 1;
        // Deliberately not the price that results from the sales, so the expected line shows which
        // of the two is used.
        EditItemRecord(d)->Price = 1;
    };
    QStringList lines;
    EditEvents(d)->OnSaleLine = [&lines](qint32 kind, double quantity, double price, double value) {
        lines << QStringLiteral("%1 %2 %3 %4").arg(kind).arg(quantity).arg(price).arg(value);
    };
    int receipts = 0;
    EditEvents(d)->OnCloseReceipt = [&receipts](const QString &, const QDateTime &, double, double) { ++receipts; };
    QStringList log;

    EXPECT_EQ(d.ReadSales([&log](const QString &line) { log << line; }), 1);
    // PLU 2 is looked up as "2", then "02", then "002"; PLUs without sales are not.
    EXPECT_EQ(asked, (QStringList { QStringLiteral("2"), QStringLiteral("02"), QStringLiteral("002") }));
    // Department 1 is not asked for: its 5.00 less the 5.00 of PLU 2 leaves nothing.
    EXPECT_EQ(departmentsAsked, QList<qint32> { 2 });
    // 2000 thousandths and 500 cents make 2 pieces at 2.5. Department 2 sold 4 pieces for 8.00, so
    // its price is 2, worked out from the sales and not the looked-up 1.
    EXPECT_EQ(lines, (QStringList { QStringLiteral("0 2 2.5 5"), QStringLiteral("0 4 2 8") }));
    EXPECT_EQ(receipts, 2);
    // Departments are announced first, although the PLU line is reported ahead of the department
    // line.
    EXPECT_EQ(log,
        (QStringList {
            QStringLiteral("Πωλήσεις Τμημάτων ... "), QStringLiteral("Πωλήσεις PLU Codes ... ") }));
}

TEST_F(SaremaTest, BatchPluNotFoundIsLookedUpWithLeadingZerosUpToFourDigits)
{
    TSaremaBatchDM &d = open<TSaremaBatchDM>();
    device.Start();
    Planted(d, &TPosDriverFields::PluCount) = 7;
    // PLUs 1 to 6 can be read but sold nothing, so none of them may show up among the codes asked
    // for.
    for (int n = 1; n <= 6; ++n)
        device.Records[{ 'P', n }] = pluRecord(1, 0, 0);
    device.Records[{ 'P', 7 }] = pluRecord(1, 1000, 100);
    QStringList asked;
    // Found is never set, so the driver goes through every form of the code up to four digits.
    EditEvents(d)->OnLookupItem = [&asked](const QString &code) { asked << code; };
    int receipts = 0;
    EditEvents(d)->OnCloseReceipt = [&receipts](const QString &, const QDateTime &, double, double) { ++receipts; };
    // An item that nobody knows does not make the reading fail; it only closes no receipt.
    EXPECT_EQ(d.ReadSales({}), 1);
    EXPECT_EQ(asked,
        (QStringList {
            QStringLiteral("7"), QStringLiteral("07"), QStringLiteral("007"), QStringLiteral("0007") }));
    EXPECT_EQ(receipts, 0);
}

TEST(SaremaModels, EveryCodeIsRegisteredWithItsNameModeAndWidth)
{
    TFiscalDriverFactory factory(FiscalDriverModels());
    ASSERT_TRUE(RegisterSaremaDrivers(factory));
    struct Expected
    {
        qint32 code;
        const char *name;
        quint8 mode;
        qint32 width;
    };
    // Names are compared exactly, so the blank at the end of code 24 counts. Among the DPS models,
    // 19 and 121 print 22 characters and 20 prints 24.
    const Expected models[] = {
        { 3, "SAREMA XT 232 Fiscal", 2, 24 },
        { 17, "SAREMA XT 232 On-Line", 1, 24 },
        { 18, "SAREMA XT 232 Batch", 0, 24 },
        { 19, "DPS S-1000 On-Line", 1, 22 },
        { 20, "DPS S-1000 Batch", 0, 24 },
        { 24, "NATIONAL OPALE IF On-line ", 1, 24 },
        { 25, "NATIONAL OPALE IF Batch", 0, 24 },
        { 121, "DPS S-1000 Fiscal", 2, 22 },
        { 126, "NATIONAL Opale IF", 2, 24 },
        { 153, "Sarema XS", 2, 32 },
        { 162, "Sarema First", 2, 32 },
    };
    for (const Expected &m : models) {
        // Adds the code to a failure message; otherwise the loop would not tell which model
        // failed.
        SCOPED_TRACE(m.code);
        const std::unique_ptr<T_PointOfSalesDM> driver = factory.Create(m.code);
        ASSERT_TRUE(driver);
        EXPECT_EQ(driver->Status().ModelName, QString::fromLatin1(m.name));
        EXPECT_EQ(driver->Settings().Mode, m.mode);
        EXPECT_EQ(driver->Status().PrintWidth, m.width);
    }
    // Name and mode do not prove the class, so it is checked by a cast, which gives null for a
    // wrong type.
    EXPECT_TRUE(dynamic_cast<TSaremaBatchDM *>(factory.Create(20).get()));
    EXPECT_TRUE(dynamic_cast<TDPSS1000OnLineDM *>(factory.Create(121).get()));
}

TEST(SaremaModels, DpsReceiptEndTakesTheLongerDate)
{
    TDPSS1000OnLineDM dps;
    QString date;
    QString number;
    // The year has four digits, so a split made for a two-digit year would cut the date short. The
    // number stays text and keeps its zeros.
    dps.SplitReceiptEndLine(TSaremaXTDevice::Frame("/03/01/2025        0077"), date, number);
    EXPECT_EQ(date, QStringLiteral("03/01/2025"));
    EXPECT_EQ(number, QStringLiteral("0077"));
}

TEST_F(SaremaTest, RegisterDisplaySendsOnlyWritesOfKindMinusOne)
{
    TSaremaOnLineDM &d = open();
    device.Start();
    ASSERT_TRUE(d.GetDisplay(0));
    QString text = QStringLiteral("Total");
    // A write of another kind reports success but sends nothing.
    EXPECT_TRUE(d.GetDisplay(0)->WriteLine(1, text, 1));
    EXPECT_TRUE(device.Commands.isEmpty());
    EXPECT_TRUE(d.GetDisplay(0)->WriteLine(1, text, -1));
    // After the % the text goes out in capitals, filled with blanks to ten characters.
    EXPECT_EQ(device.Commands, QList<QByteArray> { "%TOTAL     " });
}
