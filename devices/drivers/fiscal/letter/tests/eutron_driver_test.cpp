/*
 * Tests the Eutron family of drivers at the level of whole operations: what is registered under
 * each model code, which payloads an operation sends, and which events come back. Traffic runs
 * both ways. A sale or text line makes the register ask for an item, which the driver answers from
 * a record it holds, and keys pressed on the register arrive as frames that the driver must
 * answer. Tests that send frames themselves pump the event loop until the effect shows, and
 * handlers must be in place before the frame is sent.
 */
#include <testsupport/devices/possettings.h>

#include "EutronFixture.h"

#include "devices/drivers/fiscal/letter/EutronRegistration.h"

#include <core/ean/ean.h>
#include <core/text/codepages.h>

namespace {

// Value is quantity times price, and the department 3 turns up again as a byte of the item record
// sent to the register.
TFiscCmdRec eutronSaleLine(double quantity, double price)
{
    TFiscCmdRec line;
    line.Description = QStringLiteral("ITEM");
    line.Quantity = quantity;
    line.Price = price;
    line.Value = quantity * price;
    line.VatCode = QStringLiteral("2");
    line.Department = 3;
    return line;
}

// Drivers are made through the factory but not opened, so these are the values a model has at
// creation. Opening can change them: code 124 starts in mode 2 here and is expected in mode 1
// after opening in the next test.
TEST(EutronModels, EveryCodeIsRegisteredWithItsDefaults)
{
    TFiscalDriverFactory factory(FiscalDriverModels());
    ASSERT_TRUE(RegisterEutronDrivers(factory));
    const struct
    {
        qint32 code;
        QString name;
        quint8 mode;
    } cases[] = {
        {5, QStringLiteral("EUTRON On-Line"), 1},          {110, QStringLiteral("EUTRON Fiscal"), 2},
        {1, QStringLiteral("PROLINE 1000"), 1},            {23, QStringLiteral("SERENA C On-Line"), 1},
        {30, QStringLiteral("DITRON 258 series On-Line"), 1}, {107, QStringLiteral("PROLINE 1000 Fiscal"), 2},
        {124, QStringLiteral("SERENA C Fiscal"), 2},
    };
    for (const auto &c : cases) {
        const std::unique_ptr<T_PointOfSalesDM> made = factory.Create(c.code);
        ASSERT_TRUE(made) << c.code;
        EXPECT_EQ(made->Status().ModelName, c.name);
        EXPECT_EQ(made->Settings().Mode, c.mode) << c.code;
        EXPECT_EQ(made->Status().ParamFormKind, 5);
        EXPECT_EQ(made->Status().PrintWidth, 24);
        EXPECT_EQ(made->Status().HasPosScale, 1);
        // Compared as hex text, so a mismatch prints readably; the 32 digits are 16 bytes.
        EXPECT_EQ(made->Status().DefaultParams.toHex(), QByteArray("00060001020000000000010000000000"));
    }
}

// The parameters are the model code, the mode expected after opening and the byte expected for Ά.
class EutronModelTest : public EutronTest, public ::testing::WithParamInterface<std::tuple<qint32, int, QByteArray>>
{
};

// After OpenDevice: the driver mode, and how "Ά" reaches the register's display.
TEST_P(EutronModelTest, ModeAfterOpenAndGreekText)
{
    const auto [code, mode, alpha] = GetParam();
    open(code);
    EXPECT_EQ(driver->Settings().Mode, mode);
    ASSERT_TRUE(driver->DisplayText(1, QStringLiteral("Ά")));
    // The 03 is a length: the two 01 bytes and the one letter.
    EXPECT_EQ(device.Payloads.last(), QByteArray("A\x13\x03\x01\x01", 5) + alpha + '8');
}

// The same letter leaves in three forms: as a Latin A, as Greek Α without its accent (C1), or with
// the accent kept (A2).
INSTANTIATE_TEST_SUITE_P(Models, EutronModelTest,
                         ::testing::Values(std::tuple{1, 1, QByteArray("A")}, std::tuple{23, 1, QByteArray("A")},
                                           std::tuple{30, 1, QByteArray("\xC1")},
                                           std::tuple{107, 2, QByteArray("A")},
                                           std::tuple{124, 1, QByteArray("\xA2")}));

// A sale takes two payloads. The driver keys quantity 2 and item code 1; the register then asks
// for that item, and the F answer repeats the code in six BCD bytes and adds department 3, the
// price 1.50 and the name padded to 20 characters. The register's report of the sale is booked as
// one event with kind 0, quantity 2 and value 3.
TEST_F(EutronTest, ASaleIsAskedForByTheRegisterAndBookedOnce)
{
    open();
    ASSERT_TRUE(driver->SendLine(FiscalLineKind::Sale, eutronSaleLine(2, 1.5)));
    ASSERT_EQ(device.Payloads.size(), 2);
    EXPECT_EQ(device.Payloads[0], Bytes({'A', 0x02, 0x1B, 0x01, 0x19}));
    EXPECT_EQ(device.Payloads[1], QByteArray("F") + Bytes({0, 0, 0, 0, 0, 1, 0x04, 0x00, 3, 0x00, 0x00, 0x01, 0x50})
                                      + QByteArray("ITEM").leftJustified(20, ' '));
    EXPECT_EQ(saleLines, QStringList{QStringLiteral("0 2 3")});

    ASSERT_TRUE(driver->SendLine(FiscalLineKind::Refund, eutronSaleLine(1, 2)));
    EXPECT_EQ(device.Payloads[2], Bytes({'A', 0x01, 0x1C}));

    // With PrintMode 1 this driver refuses a sale outright, so the payload count must stay as it
    // was.
    EditSettings(*driver)->PrintMode = 1;
    const qsizetype before = device.Payloads.size();
    EXPECT_FALSE(driver->SendLine(FiscalLineKind::Sale, eutronSaleLine(1, 2)));
    EXPECT_EQ(device.Payloads.size(), before);
}

// With model 124 and the device's new variant, the sale still succeeds with two payloads, but no
// sale event is raised for it.
TEST_F(EutronTest, TheNewKindConfirmsByStatusFromCreation)
{
    open(124);
    device.NewVariant = true;
    ASSERT_TRUE(driver->SendLine(FiscalLineKind::Sale, eutronSaleLine(1, 1.05)));
    EXPECT_EQ(device.Payloads.size(), 2);
    EXPECT_TRUE(saleLines.isEmpty());
}

// Each operation must succeed and leave the expected keys as the last payload. Discounts are keyed
// with a decimal point and both decimals, so 1.5 is 01 0D 05 0A and 2 is 02 0D 0A 0A. Payments are
// keyed in hundredths without a point, so 5 is 05 0A 0A. An X report ends with the report itself,
// without the return to mode 1 that follows a Z report.
TEST_F(EutronTest, KeySequencesOfTheReceipt)
{
    open();
    TFiscCmdRec voidLine = eutronSaleLine(1, 1);
    TFiscCmdRec discount = eutronSaleLine(1, 1.5);
    EXPECT_FALSE(driver->SendLine(FiscalLineKind::Void, voidLine));
    // The cases hold this line by reference and run later, so the flag counts for the void among
    // them; the call above was refused without it.
    voidLine.VoidsLastLine = 1;
    const struct
    {
        std::function<bool()> operation;
        QByteArray payload;
    } cases[] = {
        {[&] { return driver->SendLine(FiscalLineKind::Void, voidLine); }, Bytes({'A', 0x1D})},
        {[&] { return driver->SendLine(FiscalLineKind::Discount, discount); },
         Bytes({'A', 0x01, 0x0D, 0x05, 0x0A, 0x21})},
        {[&] { return driver->Subtotal(0); }, Bytes({'A', 0x24})},
        {[&] { return driver->SubtotalDiscount({}, 2); }, Bytes({'A', 0x24, 0x02, 0x0D, 0x0A, 0x0A, 0x21})},
        {[&] { return driver->SetClerk(10); }, Bytes({'A', 0x01, 0x0A, 0x27})},
        {[&] { return driver->OpenDrawer(); }, Bytes({'A', 0x25})},
        {[&] { return driver->PrintXReport(); }, Bytes({'A', 0x02, 0x0E, 0x01, 0x93, 0x91})},
        {[&] { return driver->Payment({}, 2, 0, {}, {}, false, 5); }, Bytes({'A', 0x05, 0x0A, 0x0A, '6'})},
        {[&] { return driver->Payment({}, 3, 0, {}, {}, false, 5); }, Bytes({'A', 0x05, 0x0A, 0x0A, '2'})},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(c.operation()) << c.payload.toHex().constData();
        EXPECT_EQ(device.Payloads.last().toHex(' '), c.payload.toHex(' '));
    }
    // This driver refuses to cancel a receipt.
    EXPECT_FALSE(driver->CancelReceipt());
}

// The amount 12.30 goes out as the digits 1, 2, 3, 0 and the cash key 31. The test then expects
// one close event, with 12.3 as the amount paid.
TEST_F(EutronTest, CashPaymentClosesTheReceipt)
{
    open();
    QStringList closed;
    EditEvents(*driver)->OnCloseReceipt = [&](const QString &, const QDateTime &, double, double paid) {
        closed << QString::number(paid);
    };
    ASSERT_TRUE(driver->Payment({}, 1, 0, {}, {}, false, 12.30));
    EXPECT_EQ(device.Payloads.last(), Bytes({'A', 0x01, 0x02, 0x03, 0x0A, 0x31}));
    EXPECT_EQ(closed, QStringList{QStringLiteral("12.3")});
}

// One and two lines have a command each, F0 and F1; three lines are refused and leave no payload.
TEST_F(EutronTest, PaperFeedWaitsForNoAnswer)
{
    open();
    EXPECT_TRUE(driver->FeedPaper(1));
    EXPECT_TRUE(driver->FeedPaper(2));
    EXPECT_FALSE(driver->FeedPaper(3));
    // The outer parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(device.Payloads, (QList<QByteArray>{Bytes({'A', 0xF0}), Bytes({'A', 0xF1})}));
}

// The return to mode 1 depends on the report. After a success both payloads are sent; when the
// register refuses the report with BEL, that payload is the last one, which makes three in total.
TEST_F(EutronTest, ZReportReturnsToModeOneOnlyAfterTheReport)
{
    open();
    ASSERT_TRUE(driver->PrintZReport());
    EXPECT_EQ(device.Payloads, (QList<QByteArray>{Bytes({'A', 0x03, 0x0E, 0x01, 0x93, 0x91}), Bytes({'A', 0x01, 0x0E})}));

    device.Script = {TEutronDevice::Action::Bel};
    EXPECT_FALSE(driver->PrintZReport());
    EXPECT_EQ(device.Payloads.size(), 3);
}

// A text line is printed by way of an item: the driver keys item 1, the register asks for it, and
// the answer carries the text, ended by a zero byte, in place of a name. TextMode must be off
// again afterwards, or later item requests would still be taken for text.
TEST_F(EutronTest, ATextLineIsUploadedAsTheRequestedItem)
{
    open();
    ASSERT_TRUE(driver->PrintTextLine(QStringLiteral("HELLO"), 1));
    ASSERT_EQ(device.Payloads.size(), 2);
    EXPECT_EQ(device.Payloads[0], Bytes({'A', 0x01, 0x19}));
    EXPECT_EQ(device.Payloads[1], QByteArray("M\x01", 2) + QByteArray(11, ' ') + '0' + '\0' + "HELLO" + '\0');
    EXPECT_FALSE(driver->TextMode);
}

// One reading fills in the serial number, version, clock and counter. The later refusal to open a
// receipt comes from the state the register reports, and goes away as soon as that state does.
TEST_F(EutronTest, IdentificationAndStatus)
{
    open();
    ASSERT_TRUE(driver->ReadDateAndNumbers());
    EXPECT_EQ(driver->Status().FiscalNumber, QStringLiteral("SN00012345"));
    EXPECT_EQ(driver->Status().FirmwareVersion.trimmed(), QStringLiteral("EUTRON SIM"));
    EXPECT_EQ(driver->GetDeviceDateTime(), QDateTime(QDate(2026, 12, 24), QTime(14, 35, 10)));
    EXPECT_EQ(driver->IdentificationCounter, 0x1234);
    // The identification is asked for once.
    ASSERT_TRUE(driver->ReadDateTime());
    EXPECT_EQ(device.Payloads, (QList<QByteArray>{"T", "S"}));

    device.ReceiptOpen = true;
    EXPECT_FALSE(driver->OpenReceipt({}, {}, {}));
    EXPECT_EQ(driver->Status().LastError.Text, QStringLiteral("Υπάρχει ανοικτή απόδειξη"));
    device.ReceiptOpen = false;
    EXPECT_TRUE(driver->OpenReceipt({}, {}, {}));
}

// The two top bits of the second byte carry the meaning. With neither set the line is kind 0 and
// positive; 0x40 alone makes it kind 1 and negative; 0x80 alone gives kind 3 and negative; both
// together give kind 3 and positive.
TEST_F(EutronTest, TransactionEventsBySignAndKind)
{
    open();
    const struct
    {
        int head;
        QString line;
    } cases[] = {{0x03, QStringLiteral("0 2 3")},
                 {0x43, QStringLiteral("1 -2 -3")},
                 {0xC3, QStringLiteral("3 2 3")},
                 {0x83, QStringLiteral("3 -2 -3")}};
    for (const auto &c : cases) {
        // Cleared before sending, since the wait below would otherwise end at once on the previous
        // case's line.
        saleLines.clear();
        QByteArray payload = TEutronDevice::DepartmentSalePayload(2, 3);
        // The same payload serves all cases; just the byte with sign and kind is exchanged.
        payload[1] = char(c.head);
        device.SendFrame(payload);
        ASSERT_TRUE(PumpEventsUntil([this] { return !saleLines.isEmpty(); }));
        EXPECT_EQ(saleLines, QStringList{c.line}) << c.head;
    }
}

// The register asks with six BCD bytes. The lookup handler gets the code as text and must fill the
// driver's item record before it returns, because the answer is built from that record. The answer
// repeats the six bytes as they came, without the check digit.
TEST_F(EutronTest, TheRegisterAsksForAnItemByItsCode)
{
    open();
    QStringList codes;
    EditEvents(*driver)->OnLookupItem = [&](const QString &code) {
        codes << code;
        // Starts from an empty record, so nothing is left over from an earlier lookup.
        driver->SetItemRecord(TOnlineItemRec());
        EditItemRecord(*driver)->Found = 1;
        EditItemRecord(*driver)->Description = QStringLiteral("MILK TOTAL");
        EditItemRecord(*driver)->Price = 1.05;
        EditItemRecord(*driver)->Department = 2;
    };
    // 12 digits are completed with their EAN check digit.
    device.SendFrame(QByteArray("F") + Bytes({0x52, 0x01, 0x23, 0x45, 0x67, 0x89}));
    ASSERT_TRUE(PumpEventsUntil([&] { return !device.Payloads.isEmpty(); }));
    // The digits 520123456789 weigh 25 + 3 x 27 = 106, so the check digit is 4.
    EXPECT_EQ(codes, QStringList{QStringLiteral("520123456789") + EanCheckDigit(QStringLiteral("520123456789"))});
    EXPECT_EQ(device.Payloads.last(), QByteArray("F") + Bytes({0x52, 0x01, 0x23, 0x45, 0x67, 0x89, 0x04, 0x00, 2,
                                                               0x00, 0x00, 0x01, 0x05})
                                          + ConvertCodePage(QStringLiteral("MILK ΤΟΤΑL"), CodePageDisplayLd220)
                                                .leftJustified(20, ' '));

    // A record left empty means that the item was not found. The answer is then N with the word
    // for unknown twice, each ended by a zero byte.
    EditEvents(*driver)->OnLookupItem = [&](const QString &) { driver->SetItemRecord(TOnlineItemRec()); };
    device.SendFrame(QByteArray("F") + Bytes({0, 0, 0, 0, 0, 7}));
    ASSERT_TRUE(PumpEventsUntil([&] { return device.Payloads.size() == 2; }));
    const QByteArray unknown = ConvertCodePage(QStringLiteral("ΑΓΝΩΣΤΟ"), CodePageDisplayLd220);
    EXPECT_EQ(device.Payloads.last(), "N" + unknown + '\0' + unknown + '\0');
}

// A key frame holds B, five zero bytes, the length of the typed text, the text and the key. Each
// one must be answered: with a plain B, the register goes on with the key itself.
TEST_F(EutronTest, KeysPressedOnTheRegister)
{
    open();
    int subtotals = 0;
    int payments = 0;
    EditEvents(*driver)->OnSubtotal = [&] { ++subtotals; };
    EditEvents(*driver)->OnPayment = [&] { ++payments; };
    device.SendFrame(QByteArray("B") + QByteArray(5, '\0') + char(0) + char(0x45));
    ASSERT_TRUE(PumpEventsUntil([&] { return device.Payloads.size() == 1; }));
    EXPECT_EQ(subtotals, 1);
    EXPECT_EQ(device.Payloads.last(), QByteArray("B"));

    // The typed 1230 is in hundredths, so 12.3 is reported; key 0x32 gives payment kind 2 and its
    // default name.
    device.SendFrame(QByteArray("B") + QByteArray(5, '\0') + char(4) + "1230" + char(0x32));
    ASSERT_TRUE(PumpEventsUntil([&] { return device.Payloads.size() == 2; }));
    EXPECT_EQ(payments, 1);
    EXPECT_DOUBLE_EQ(driver->GetReportedPayment().Amount, 12.3);
    EXPECT_EQ(driver->GetReportedPayment().Kind, 2);
    EXPECT_EQ(driver->GetReportedPayment().Name, QStringLiteral("ΠΙΣΤ.ΚΑΡΤΑ"));
}

} // namespace

namespace {

// The driver decides by the typed code whether to correct it, leave it to the register or look it
// up itself.
TEST_F(EutronTest, ThePluKeyWithATypedCode)
{
    open();
    QStringList looked;
    EditEvents(*driver)->OnLookupItem = [&](const QString &code) { looked << code; };
    const QString body = QStringLiteral("520123456789");
    const QChar check = EanCheckDigit(body);
    // The next digit, wrapping from 9 to 0, is sure to be wrong; for this body the right digit is
    // 4 and the wrong one 5.
    const QChar wrong = QChar(u'0' + (check.digitValue() + 1) % 10);
    const auto keyFrame = [](const QString &text) -> QByteArray {
        return QByteArray("B") + QByteArray(5, '\0') + char(text.size()) + text.toLatin1() + char(0x19);
    };

    // A wrong check digit is put right and the code keyed on the register.
    device.SendFrame(keyFrame(body + wrong));
    ASSERT_TRUE(PumpEventsUntil([&] { return !device.Payloads.isEmpty(); }));
    EXPECT_EQ(device.Payloads.last(), "A" + TEutronCRDM::NumberKeys(body + check) + char(0x19));

    // A right one is left to the register.
    device.SendFrame(keyFrame(body + check));
    ASSERT_TRUE(PumpEventsUntil([&] { return device.Payloads.size() == 2; }));
    EXPECT_EQ(device.Payloads.last(), QByteArray("B"));

    // Any other text is kept for the register's item request.
    device.SendFrame(keyFrame(QStringLiteral("X12")));
    // The driver keys item 1 in place of the text, and when the register asks for that item the
    // lookup gets X12. Using the stored code also clears it, so it cannot answer a later request.
    ASSERT_TRUE(PumpEventsUntil([&] { return looked.contains(QStringLiteral("X12")); }));
    EXPECT_EQ(device.Payloads.at(2), Bytes({'A', 0x01, 0x19}));
    EXPECT_TRUE(driver->StoredCode.isEmpty());
}

// The order counts: the state is read first, then the keyboard is cleared, then the identification
// is asked for. The zero byte needs the explicit length.
TEST_F(EutronTest, StartClearsTheKeyboardAndReadsTheIdentification)
{
    open();
    ASSERT_TRUE(driver->StartDevice());
    EXPECT_EQ(device.Payloads, (QList<QByteArray>{"S", QByteArray("A\x00", 2), "T"}));
    EXPECT_EQ(driver->Status().FiscalNumber, QStringLiteral("SN00012345"));
}

} // namespace
