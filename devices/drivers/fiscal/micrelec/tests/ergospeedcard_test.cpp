/*
 * Drives the fiscal printers with a card terminal against a simulated device and compares the
 * exact command texts they send, along with results and error texts. A test usually makes a driver
 * from its model code, notes how many commands the device has logged, calls one driver method and
 * compares what was added since. Faults are planted beforehand, as scripted statuses, status bytes
 * or terminal outcomes, so they must be in place before the call they are meant for. Tables of
 * cases run the same call over several models, which is where the differences between the
 * ErgoSpeed line and the ErgoPlus line show.
 */
#include <testsupport/devices/possettings.h>

#include "MicrelecFixture.h"

#include "devices/drivers/fiscal/micrelec/ErgoSpeed4.h"
#include "devices/drivers/fiscal/micrelec/MicrelecModels.h"

#include <core/numbers/EConvertError.h>

#include <functional>

namespace {

using Action = TMicrelecDevice::Action;

// The card-terminal printers: ErgoSpeed 4, Citizen II, ErgoPlus, Hydra, Citizen III.
constexpr qint32 CardModels[] = { 164, 166, 167, 168, 169 };

// The cast is unchecked: call this only after the fixture's driver was made from a model whose
// class derives from TErgoSpeedCardLineDM, otherwise the behaviour is undefined. The reference
// dies with the driver, so it must not be used after driver.reset().
TErgoSpeedCardLineDM &card(std::unique_ptr<TMicrelecDM> &driver)
{
    return static_cast<TErgoSpeedCardLineDM &>(*driver);
}

// SendClerkName replaces the second field of the stored DeviceSettingsRecord and sends the whole
// record back behind "S/". A '/' inside the name becomes '-', since it would otherwise split the
// name into two fields and shift those behind it.
TEST_F(MicrelecTest, ClerkNameGoesEscapedIntoItsFieldOfTheSettingsRecord)
{
    struct Case
    {
        const char16_t *record;
        const char16_t *name;
        const char16_t *sent; // nullptr: nothing sent
    };
    // Only text closed by a '/' counts as a field. "A/B/C" therefore loses its unclosed "C" and
    // goes as "S/A/MARIA/", while "ABC" has no field to replace and goes unchanged. An empty
    // record sends nothing at all.
    const Case cases[] = {
        { u"A/B/C/", u"MARIA", u"S/A/MARIA/C/" },
        { u"A/B/C", u"MARIA", u"S/A/MARIA/" },
        { u"A/B/C/", u"ΜΑΡΙΑ/Κ", u"S/A/ΜΑΡΙΑ-Κ/C/" },
        { u"ABC", u"MARIA", u"S/ABC" },
        { u"", u"MARIA", nullptr },
    };
    device.Journal = true;
    for (const qint32 code : { 164, 166 }) {
        SCOPED_TRACE(code);
        use(FindMicrelecModel(code)->Make());
        TErgoSpeedCardLineDM &d = card(driver);
        for (const Case &c : cases) {
            d.DeviceSettingsRecord = QString::fromUtf16(c.record);
            const qsizetype before = device.Commands.size();
            // The result is true even for the empty record, so a caller cannot tell from it
            // whether a command went out.
            EXPECT_TRUE(d.SendClerkName(QString::fromUtf16(c.name)));
            EXPECT_EQ(
                commandsSince(before), c.sent ? QStringList { QString::fromUtf16(c.sent) } : QStringList());
        }
        // A refused record changes nothing of the result.
        d.DeviceSettingsRecord = QStringLiteral("A/B/");
        // The next command is answered with status 5. SendClerkName still returns true, so a clerk
        // name the printer rejects does not stop the caller.
        device.Script.push_back({ Action::Status, 5 });
        EXPECT_TRUE(d.SendClerkName(QStringLiteral("MARIA")));
        driver.reset();
    }
}

// StartDevice sends the same three reads for all five models. Only 164 and 166 then send the two
// option commands and ask for the settings record with "s/", so DeviceSettingsRecord stays empty
// on 167 to 169 even though the device has a record to give.
TEST_F(MicrelecTest, CardPrintersStartAndReadTheirSettingsRecord)
{
    device.Journal = true;
    device.SettingsRecord = QStringLiteral("1/ΓΙΩΡΓΟΣ/3/");
    struct Case
    {
        qint32 code;
        QStringList commands;
        const char16_t *record;
    };
    const QStringList reads = { QStringLiteral("v/"), QStringLiteral("a/"), QStringLiteral("9/") };
    const QStringList options = { QStringLiteral(":/1/0/0/0/"), QStringLiteral(":/0//0/0/") };
    const Case cases[] = {
        { 164, reads + options + QStringList { QStringLiteral("s/") }, u"1/ΓΙΩΡΓΟΣ/3/" },
        { 166, reads + options + QStringList { QStringLiteral("s/") }, u"1/ΓΙΩΡΓΟΣ/3/" },
        { 167, reads, u"" },
        { 168, reads, u"" },
        { 169, reads, u"" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // Set again for each model, so that the name sent at the end of one pass cannot influence
        // the record the next driver reads.
        device.SettingsRecord = QStringLiteral("1/ΓΙΩΡΓΟΣ/3/");
        use(FindMicrelecModel(c.code)->Make());
        const qsizetype before = device.Commands.size();
        // An assertion rather than an expectation, because the clerk checks below build on the
        // record that this start has read.
        ASSERT_TRUE(driver->StartDevice());
        EXPECT_EQ(commandsSince(before), c.commands);
        // The answer text as it came, its check digits after the last '/'.
        EXPECT_EQ(
            TMicrelecDM::UpToLastChar(u'/', card(driver).DeviceSettingsRecord), QString::fromUtf16(c.record));
        // Clerk selection goes to the device; the ErgoPlus line sends no clerk name.
        const qsizetype clerkBefore = device.Commands.size();
        // Clerk numbers count from 0 in the program and from 1 on the device, so clerk 0 goes out
        // as "1/1/".
        ASSERT_TRUE(driver->SetClerk(0));
        ASSERT_TRUE(driver->SendClerkName(QStringLiteral("ΝΙΚΟΣ")));
        QStringList clerk = { QStringLiteral("1/1/") };
        // The name replaces the second field of the record read at the start: "1/ΓΙΩΡΓΟΣ/3/"
        // becomes "S/1/ΝΙΚΟΣ/3/". From 167 on the call returns true without sending anything.
        if (c.code < 167)
            clerk << QStringLiteral("S/1/ΝΙΚΟΣ/3/");
        EXPECT_EQ(commandsSince(clerkBefore), clerk);
        driver.reset();
    }

    // The "s/" goes even when the start failed.
    use(FindMicrelecModel(164)->Make());
    const qsizetype before = device.Commands.size();
    // Status 1 answers the first read, "v/". The remaining reads and both option commands are then
    // skipped, which leaves "v/" and "s/" as the whole exchange, and StartDevice returns false.
    device.Script.push_back({ Action::Status, 1 });
    EXPECT_FALSE(driver->StartDevice());
    EXPECT_EQ(commandsSince(before), QStringList({ QStringLiteral("v/"), QStringLiteral("s/") }));
}

// PrintBarcode takes its numbers as text, converts and limits them, and only then sends one "C/"
// command holding height, position, the fourth argument unchanged, type, count and data.
TEST_F(MicrelecTest, BarcodeCommandOfTheCardPrinters)
{
    struct Case
    {
        QString data;
        const char16_t *height;
        const char16_t *position;
        const char16_t *type;
        QString sent;
    };
    const QString longData(200, u'7');
    // Heights are held between 10 and 200: 300 goes as 200 and 5 as 10. Positions 1 and 2 go one
    // higher, 0 and 4 as they are. Types 1 to 6 go 64 higher, so 5 becomes 69, but type 7 goes as
    // 73. With type 5 the count is the data length held between 2 and 127, yet the 200 digits are
    // sent whole. Type 0 leaves both type and count empty.
    const Case cases[] = {
        { QStringLiteral("12345"), u"300", u"1", u"5", QStringLiteral("C/200/2/3/69/5/12345/") },
        { QStringLiteral("12345"), u"5", u"2", u"1", QStringLiteral("C/10/3/3/65/11/12345/") },
        { QStringLiteral("1"), u"50", u"0", u"5", QStringLiteral("C/50/0/3/69/2/1/") },
        { longData, u"50", u"4", u"5", QStringLiteral("C/50/4/3/69/127/") + longData + u'/' },
        { QStringLiteral("12"), u"50", u"1", u"7", QStringLiteral("C/50/2/3/73/3/12/") },
        { QStringLiteral("ABCD"), u"50", u"1", u"7", QStringLiteral("C/50/2/3/73/4/ABCD/") },
        { QStringLiteral("123"), u"50", u"1", u"2", QStringLiteral("C/50/2/3/66/2/123/") },
        { QStringLiteral("123"), u"50", u"1", u"3", QStringLiteral("C/50/2/3/67/12/123/") },
        { QStringLiteral("123"), u"50", u"1", u"4", QStringLiteral("C/50/2/3/68/7/123/") },
        { QStringLiteral("123"), u"50", u"1", u"6", QStringLiteral("C/50/2/3/70/5/123/") },
        { QStringLiteral("123"), u"50", u"1", u"0", QStringLiteral("C/50/2/3///123/") },
    };
    for (const qint32 code : { 164, 166 }) {
        SCOPED_TRACE(code);
        use(FindMicrelecModel(code)->Make());
        for (const Case &c : cases) {
            const qsizetype before = device.Commands.size();
            EXPECT_TRUE(driver->PrintBarcode(c.data, QString::fromUtf16(c.height),
                QString::fromUtf16(c.position), QStringLiteral("3"), QString::fromUtf16(c.type)));
            EXPECT_EQ(commandsSince(before), QStringList { c.sent });
        }
        // Not whole numbers: a conversion error for the caller, nothing sent.
        const qsizetype before = device.Commands.size();
        // Conversion comes before sending, so a bad height or size throws with no half-finished
        // command on the line. The size "1,5" fails because a whole number is required. Callers
        // have to catch EConvertError, as these methods do not turn it into a false result.
        EXPECT_THROW(driver->PrintBarcode(QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("1"),
                         QStringLiteral("3"), QStringLiteral("5")),
            EConvertError);
        EXPECT_THROW(driver->PrintQrCode(QStringLiteral("1"), QStringLiteral("1,5")), EConvertError);
        EXPECT_EQ(device.Commands.size(), before);
        driver.reset();
    }
}

// PrintQrCode turns the size into a module figure and limits only the count field. The text behind
// it is never shortened, so the count may be smaller than the number of characters that follow.
TEST_F(MicrelecTest, QrCodeCountIsBoundedWhileTheWholeTextGoes)
{
    struct Case
    {
        QString text;
        const char16_t *size;
        QString sent;
    };
    // The only '/' is the last of 300 characters. Finding it as '~' in the command proves both
    // that the tail was not cut off and that the replacement reaches the end. Here the separator
    // becomes '~', not the '-' used for names.
    const QString text300 = QString(299, u'Q') + u'/';
    const QString sent300 = QString(299, u'Q') + u'~';
    const QString text150(150, u'A');
    // Sizes 1 to 4 go as 16, 24, 32 and 40. The count stops at 100, 200 and 250 for sizes 1 to 3,
    // so 300 characters at size 2 are announced as 200, while 150 characters at size 4 stay 150.
    // Empty text is announced as 1. Size 5 leaves both the size and the count empty, but the text
    // still goes.
    const Case cases[] = {
        { text300, u"1", QStringLiteral("C/16/0/0/99/100/") + sent300 + u'/' },
        { text150, u"1", QStringLiteral("C/16/0/0/99/100/") + text150 + u'/' },
        { text300, u"2", QStringLiteral("C/24/0/0/99/200/") + sent300 + u'/' },
        { text300, u"3", QStringLiteral("C/32/0/0/99/250/") + sent300 + u'/' },
        { text150, u"4", QStringLiteral("C/40/0/0/99/150/") + text150 + u'/' },
        { QString(), u"1", QStringLiteral("C/16/0/0/99/1//") },
        { QStringLiteral("https://a/b"), u"5", QStringLiteral("C//0/0/99//https:~~a~b/") },
    };
    open<TProlineErgoSpeed4DM>();
    for (const Case &c : cases) {
        const qsizetype before = device.Commands.size();
        EXPECT_TRUE(driver->PrintQrCode(c.text, QString::fromUtf16(c.size)));
        EXPECT_EQ(commandsSince(before), QStringList { c.sent });
    }
}

// A card payment: its command, then the status and the terminal's outcome.
struct CardPaymentCase
{
    qint32 code;
    qint32 kind;
    qint32 terminal;
    const char16_t *outcomeCode; // nullptr: no outcome query expected
    const char16_t *payment;
    // The result expected of AddPayment. The error text and code below are compared only when it
    // is false.
    bool paid;
    const char16_t *errorText;
    qint32 errorCode;
};

// With a terminal number the payment takes three commands: the payment itself, "?/" for the
// status, and "5/99/ //0///" for the terminal's outcome. The outcome code then decides the result,
// and the models differ in how they read an empty one.
TEST_F(MicrelecTest, CardPaymentsThroughThePrintersTerminal)
{
    // Reading "5/2/ΚΑΡΤΑ//12.5/2/1/": kind 2 with its default name, amount 12.5, terminal 2,
    // transaction type 1. An empty outcomeCode is not the same as nullptr: the terminal is asked
    // and answers without a code. The ErgoSpeed 4 and Hydra take that as paid, the other three
    // refuse.
    const CardPaymentCase cases[] = {
        // ErgoSpeed 4: kind 4 alone goes without the transaction type; a refusal carries the terminal's code.
        { 164, 1, 2, u"0", u"5/1/ΜΕΤΡΗΤΑ//12.5/2/1/", true, u"", 0 },
        { 164, 4, 2, u"0", u"5/4///12.5/2/", true, u"", 0 },
        { 164, 2, 2, u"51", u"5/2/ΚΑΡΤΑ//12.5/2/1/", false, u"eftPOS : ΑΠΟΡΡΙΦΘΗΚΕ", 51 },
        { 164, 2, 2, u"", u"5/2/ΚΑΡΤΑ//12.5/2/1/", true, u"", 0 },
        { 164, 2, 2, u"X1", u"5/2/ΚΑΡΤΑ//12.5/2/1/", false, u"None",
            0 }, // no code: the query's error block stays
        { 164, 1, 0, nullptr, u"5/1/ΜΕΤΡΗΤΑ//12.5/", true, u"", 0 },
        // Citizen II: an empty code refuses too; the text alone, the code as the command left it.
        { 166, 4, 1, u"0", u"5/4///12.5/1/", true, u"", 0 },
        { 166, 2, 1, u"51", u"5/2/ΚΑΡΤΑ//12.5/1/1/", false, u"ΑΠΟΡΡΙΦΘΗΚΕ", 0 },
        { 166, 2, 1, u"", u"5/2/ΚΑΡΤΑ//12.5/1/1/", false, u"ΑΠΟΡΡΙΦΘΗΚΕ", 0 },
        // The ErgoPlus line: kind 3 without the transaction type; Hydra takes an empty code as approval.
        { 167, 3, 1, u"0", u"5/3/ΕΠΙΤΑΓΗ//12.5/1/", true, u"", 0 },
        { 167, 4, 1, u"0", u"5/4///12.5/1/1/", true, u"", 0 },
        { 167, 2, 1, u"", u"5/2/ΚΑΡΤΑ//12.5/1/1/", false, u"ΑΠΟΡΡΙΦΘΗΚΕ", 0 },
        { 169, 2, 1, u"", u"5/2/ΚΑΡΤΑ//12.5/1/1/", false, u"ΑΠΟΡΡΙΦΘΗΚΕ", 0 },
        { 168, 2, 1, u"", u"5/2/ΚΑΡΤΑ//12.5/1/1/", true, u"", 0 },
        { 168, 2, 1, u"7", u"5/2/ΚΑΡΤΑ//12.5/1/1/", false, u"ΑΠΟΡΡΙΦΘΗΚΕ", 0 },
    };
    device.Status3 = 0x04;
    for (const CardPaymentCase &c : cases) {
        SCOPED_TRACE(QString(QString::number(c.code) + u' ' + QString::number(c.kind) + u' '
            + QString::fromUtf16(c.outcomeCode ? c.outcomeCode : u"-"))
                         .toStdString());
        use(FindMicrelecModel(c.code)->Make());
        // The outcome text is the same for every case, approvals included, so a paid case shows
        // that the code alone decides and not the presence of a text.
        device.SetEftOutcome(
            QString::fromUtf16(c.outcomeCode ? c.outcomeCode : u""), QStringLiteral("ΑΠΟΡΡΙΦΘΗΚΕ"));
        const qsizetype before = device.Commands.size();
        // The empty first argument makes the driver use its own name for the kind: ΜΕΤΡΗΤΑ for 1,
        // ΚΑΡΤΑ for 2, ΕΠΙΤΑΓΗ for 3. Kind 4 goes with an empty name.
        EXPECT_EQ(driver->AddPayment(QString(), c.kind, c.terminal, {}, {}, true, 12.5), c.paid);
        QStringList expected = { QString::fromUtf16(c.payment) };
        // Without a terminal, number 0, the payment stands alone and nothing is asked afterwards.
        if (c.outcomeCode)
            expected << QStringLiteral("?/") << QStringLiteral("5/99/ //0///");
        EXPECT_EQ(commandsSince(before), expected);
        if (!c.paid) {
            EXPECT_EQ(driver->Status().LastError.Text, QString::fromUtf16(c.errorText));
            EXPECT_EQ(driver->Status().LastError.Code, c.errorCode);
        }
        driver.reset();
    }
}

// In print mode 1 the payment becomes a line of text. The count of exactly one command shows that
// the terminal is not asked either, although terminal 2 is given.
TEST_F(MicrelecTest, CardPaymentInATextPrintoutPrintsOneLine)
{
    TProlineErgoSpeed4DM &d = open<TProlineErgoSpeed4DM>();
    EditSettings(d)->PrintMode = 1;
    ASSERT_TRUE(d.AddPayment(QString(), 2, 2, {}, {}, true, 12.5));
    ASSERT_EQ(device.Commands.size(), 1);
    EXPECT_TRUE(device.Commands.at(0).startsWith(QStringLiteral("7/1/1/ΚΑΡΤΑ")));
}

// These calls go through the base class T_PointOfSalesDM, as the program would make them, so the
// model alone decides which commands result.
TEST_F(MicrelecTest, EftCheckBatchCloseAndCollections)
{
    struct Case
    {
        qint32 code;
        std::function<bool(T_PointOfSalesDM &)> run;
        QStringList sent;
    };
    // Builds the call for one terminal number. The inner lambda must capture it by value, because
    // it runs long after this outer call has returned.
    const auto batch = [](qint32 terminal) {
        return [terminal](T_PointOfSalesDM &d) { return d.EftBatchClose(terminal); };
    };
    const auto check = [](T_PointOfSalesDM &d) { return d.CheckEftTerminal(); };
    const auto collection = [](T_PointOfSalesDM &d) {
        return d.RegisterCollection(QStringLiteral("ΤΔΑ/000123"), QStringLiteral("Π-ΤΔΑ/000123"), 50);
    };
    const QString check1 = QStringLiteral("E/2/1////////");
    // Closing the batch of terminal 0 sends nothing and still succeeds. The ErgoPlus adds a second
    // command, "E/6/", to the close. The terminal check asks terminals 1 and 2 on the Citizen II
    // but only terminal 1 on 164 and 169. A collection sends its second text ahead of the first,
    // with '/' replaced by '-' in both.
    const Case cases[] = {
        { 164, batch(2), { QStringLiteral("E/5/2////////") } },
        { 164, batch(0), {} },
        { 166, batch(3), { QStringLiteral("E/5/3////////") } },
        { 167, batch(2), { QStringLiteral("E/5/2////////"), QStringLiteral("E/6/2/////////////////") } },
        { 167, batch(0), {} },
        { 164, check, { check1 } },
        { 166, check, { check1, QStringLiteral("E/2/2////////") } },
        { 169, check, { check1 } },
        { 164, collection, { QStringLiteral("6/0/50/Π-ΤΔΑ-000123/1/ΤΔΑ-000123/") } },
        { 166, [](T_PointOfSalesDM &d) { return d.CloseCollection(); }, { QStringLiteral("O/1/") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        use(FindMicrelecModel(c.code)->Make());
        const qsizetype before = device.Commands.size();
        EXPECT_TRUE(c.run(*driver));
        EXPECT_EQ(commandsSince(before), c.sent);
        driver.reset();
    }
}

// An error can come from the status code or, with status 0, from a bit of the second status byte.
// The driver maps such a bit to a code of its own, and the text ends with that code in decimal and
// hexadecimal: 25 gives "[ 25 19H]".
TEST_F(MicrelecTest, StatusDecodeAndErrorTablesOfTheCardPrinters)
{
    struct Case
    {
        qint32 code;
        int status;
        int status2;
        const char16_t *text; // nullptr: no error (the table's "None")
    };
    // The same bit can mean a different code by model: 0x04 becomes 25 on 164 but 251 with a blank
    // text on 166. Bit 0x40 is no error on either. A code past the end of the model's table still
    // fails, with just the space and the bracketed number.
    const Case cases[] = {
        { 164, 0, 0x04, u"Τέλος χαρτιού [ 25 19H]" },
        { 164, 0, 0x20, u"\r\nΑπαιτείται επέμβαση εξουσιοδοτημένου τεχνικού [252 FCH]" },
        { 164, 0, 0x40, nullptr },
        { 164, 1, 0, u"Check the command''s fieldcount [  1 01H]" },
        { 164, 166, 0,
            u"Send sales CMD again, but select among choices 0=Product, 1=Merchandise, 2=Services [166 "
            u"A6H]" },
        { 164, 167, 0, u" [167 A7H]" },
        { 168, 156, 0, u"EFTPOS Payment Failed. [156 9CH]" },
        { 166, 0, 0x04, u" [251 FBH]" },
        { 166, 0, 0x40, nullptr },
        { 166, 7, 0, u"The requested fiscal record number is wrong [  7 07H]" },
        { 166, 1, 0, u"Check the command''s fieldcount [  1 01H]" },
        { 166, 53, 0,
            u"CITIZEN CT-S601 must first be told about the reading of the CARD before the CARD’s reading "
            u"begins [ 53 35H]" },
        { 166, 140, 0, u"Waiting to delete Daily files [140 8CH]" },
        { 166, 148, 0,
            u"Power off and power on the printer. If the error persists then you must call the technician. "
            u"[148 94H]" },
        { 166, 167, 0, u"Requested EFTPOS Transaction type is inactive [167 A7H]" },
        { 166, 168, 0, u" [168 A8H]" },
    };
    for (const Case &c : cases) {
        // Model and status in one number: status 53 on model 166 shows as 166053.
        SCOPED_TRACE(c.code * 1000 + c.status);
        use(FindMicrelecModel(c.code)->Make());
        device.Status2 = c.status2;
        device.Script.push_back({ Action::Status, c.status });
        EXPECT_EQ(driver->OpenDrawer(), c.text == nullptr);
        EXPECT_EQ(driver->Status().LastError.Text, QString::fromUtf16(c.text ? c.text : u"None"));
        driver.reset();
    }
    // The tables are indexed by status code from 0, so 167 entries end at code 166 and 168 entries
    // at 167. That is why 167 has a text on the Citizen II and a blank one on the ErgoSpeed 4.
    EXPECT_EQ(ErgoSpeed4StatusTexts().size(), 167u);
    EXPECT_EQ(CitizenIIStatusTexts().size(), 168u);
    // The journal's busy code: 158 and 14 are asked again, not reported.
    TProlineErgoSpeed4DM &d = open<TProlineErgoSpeed4DM>();
    device.Status2 = 0;
    // The 14 is scripted once, so the repeated command gets a good answer. Failed must be 0
    // afterwards: the busy answer leaves no trace in the error record.
    device.Script.push_back({ Action::Status, 14 });
    EXPECT_TRUE(d.OpenDrawer());
    EXPECT_EQ(d.Status().LastError.Failed, 0);
}

// ReadSaleTypes fills the list from names held in the driver and sends nothing. It rewrites code
// and name at each position but keeps the SaleTypeId already there, because that id links the
// entry to the program's own sale types.
TEST_F(MicrelecTest, SaleTypesKeepTheProgramsIds)
{
    struct Case
    {
        qint32 code;
        qsizetype before;
        QStringList names;
    };
    const QStringList three
        = { QStringLiteral("Product"), QStringLiteral("Merchandise"), QStringLiteral("Services") };
    // On 166 five old entries shrink to three. On 168 two old entries grow to eight: the first two
    // keep ids 10 and 11, the six new ones get 0.
    const Case cases[] = {
        { 164, 0, three },
        { 166, 5, three },
        { 168, 2,
            three
                + QStringList { QStringLiteral("Fixed Asset"), QStringLiteral("Other Income"),
                    QStringLiteral("Third Party"), QStringLiteral("Fee"), QStringLiteral("Other Tax") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        use(FindMicrelecModel(c.code)->Make());
        // The code 99 and the name "old" must be gone after the read, while the ids 10, 11 and so
        // on must survive at their positions.
        for (qsizetype i = 0; i < c.before; ++i)
            EditSaleTypes(*driver)->append(TSaleTypeData { 99, QStringLiteral("old"), qint32(10 + i) });
        const qsizetype before = device.Commands.size();
        ASSERT_TRUE(driver->ReadSaleTypes());
        EXPECT_EQ(device.Commands.size(), before);
        ASSERT_EQ(driver->GetSaleTypes().size(), c.names.size());
        for (qsizetype i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(driver->GetSaleTypes().at(i).DeviceCode, i);
            EXPECT_EQ(driver->GetSaleTypes().at(i).Name, c.names.at(i));
            EXPECT_EQ(driver->GetSaleTypes().at(i).SaleTypeId, i < c.before ? 10 + i : 0);
        }
        // No sale type of the program until the set-up assigns the ids.
        EXPECT_EQ(
            driver->GetSaleTypeCode(c.before > 1 ? 11 : 1), c.before > 1 ? QStringLiteral("1") : QString());
        driver.reset();
    }
}

// One file with a single line takes three "Q//" queries until the transfer is over, and the line
// reaches the handler once, without any framing.
TEST_F(MicrelecTest, ErgoPlusLineTransfersItsFilesWithItsOwnQuery)
{
    device.Journal = true;
    device.QueueJournalFiles(
        { { QStringLiteral("Z0001.TXT"), { QStringLiteral("ΓΡΑΜΜΗ 1") } } }, QStringLiteral("Q//"));
    TICSCitizen3FiscalDM &d = open<TICSCitizen3FiscalDM>();
    QStringList lines;
    // The handler returns true to accept a line. It holds a reference to the local list, so no
    // transfer may run with it once this test body has ended.
    EditEvents(d)->OnEJournalLine = [&](const QString &line, const QString &) {
        lines << line;
        return true;
    };
    ASSERT_TRUE(d.TransferFiles());
    EXPECT_EQ(device.Commands,
        QStringList({ QStringLiteral("Q//"), QStringLiteral("Q//"), QStringLiteral("Q//") }));
    EXPECT_EQ(lines, QStringList({ QStringLiteral("ΓΡΑΜΜΗ 1") }));
}

// Counts how many frames a driver sends when each of them is refused, by looking for STX in the
// raw bytes the device received.
TEST_F(MicrelecTest, NakToEveryFrameByModel)
{
    struct Case
    {
        qint32 code;
        qint32 frames;
        bool recreated;
    };
    // ErgoPlus waits each NAK out, so every attempt times out and the port is
    // re-created after 370 of them; Citizen III ends each attempt on the NAK.
    const Case cases[] = { { 167, 370, true }, { 169, 3, false } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        use(FindMicrelecModel(c.code)->Make());
        TMicrelecDM &d = *driver;
        // Without a leading ENQ the received bytes reflect the frames alone.
        d.SendEnqFirst = 0;
        EditSettings(d)->DebugMode = 1;
        bool replaced = false;
        const QObject scope;
        // The port object's destroyed signal reveals its replacement. The scope object is declared
        // after the flag, so it goes first and ends the connection before the flag disappears.
        QObject::connect(d.ComPort.get(), &QObject::destroyed, &scope, [&replaced] { replaced = true; });
        const qsizetype mark = device.Pty.Received().size();
        device.NakAll = true;
        EXPECT_FALSE(d.PosWrite(QStringLiteral("q/")));
        EXPECT_EQ(device.Pty.Received().mid(mark).count(char(TMicrelecDM::STX)), c.frames);
        EXPECT_EQ(d.TimeoutCount(), c.recreated ? 370 : 0);
        // Must be checked before driver.reset(), which destroys the port as well and would set the
        // flag for either model.
        EXPECT_EQ(replaced, c.recreated);
        device.NakAll = false;
        // After the refusals the same driver must work again, on the new port for 167 and on the
        // old one for 169.
        EXPECT_TRUE(d.QueryStatus());
        driver.reset();
    }
}

// Two answers of 25 and then a good one make three commands: the Hydra sends the complete command
// again instead of only asking for the answer.
TEST_F(MicrelecTest, HydraRepeatsAWholeCommandWhileThePaperIsOut)
{
    // Bounds how long the driver keeps repeating. It is set before the driver opens, so it holds
    // from the first command on.
    MicrelecLinkSettings().BusyLimitTicks = 40;
    TRBSHydraFiscalDM &d = open<TRBSHydraFiscalDM>();
    d.SendEnqFirst = 0;
    device.Script.push_back({ Action::Status, 25 });
    device.Script.push_back({ Action::Status, 25 });
    ASSERT_TRUE(d.OpenDrawer());
    EXPECT_EQ(device.Commands.size(), 3);

    // Out of paper for good: the paper end, once the busy bound has passed.
    for (int i = 0; i < 50; ++i)
        device.Script.push_back({ Action::Status, 25 });
    EXPECT_FALSE(d.OpenDrawer());
    EXPECT_EQ(d.Status().LastError.Code, 25);
    EXPECT_EQ(d.Status().LastError.Text, QStringLiteral("Τέλος χαρτιού [ 25 19H]"));
    // The 50 scripted answers are more than the bound lets through: at most seven further commands
    // may go before the driver gives up and reports code 25.
    EXPECT_LE(device.Commands.size(), 3 + 7);

    // Citizen III reports it at once.
    use(std::make_unique<TICSCitizen3FiscalDM>());
    driver->SendEnqFirst = 0;
    const qsizetype before = device.Commands.size();
    // At least 43 answers of 25 are left over from the Hydra and would answer the next driver's
    // commands, so they are dropped before the single one is scripted.
    device.Script.clear();
    device.Script.push_back({ Action::Status, 25 });
    EXPECT_FALSE(driver->OpenDrawer());
    EXPECT_EQ(commandsSince(before).size(), 1);
}

} // namespace
