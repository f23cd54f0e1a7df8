/*
 * Checks the command strings TMicrelecDM sends for its operations, and what it makes of the
 * answers and reports that come back. The tests drive the real driver over the simulated serial
 * line: they plant an answer under the command that fetches it, run the operation, then compare
 * the device's list of received commands. That list grows for the whole test, so later checks look
 * at it from a known index on. MicrelecRegisterTest turns the direction round: the device sends
 * frames and the driver answers them or raises events. The last test needs no line, since it
 * plants the answer text in the driver and calls the handler directly.
 */
#include <testsupport/devices/possettings.h>

#include "MicrelecFixture.h"

#include "devices/fiscal/PosFormat.h"

#include <core/numbers/NumberFormat.h>
#include <core/text/codepages.h>

namespace {

using Action = TMicrelecDevice::Action;

// The frame of a command as it goes out: STX, the 1253 bytes, the check, ETX.
QByteArray sentFrame(const QString &command)
{
    // The text is converted before it is framed, so the comparison is made on the bytes of the
    // line and not on Unicode characters.
    return TMicrelecDevice::Frame(ConvertCodePage(command, CodePageWindowsGreek));
}

// Value is worked out here, so 2 pieces at 1.5 give 3; a test that wants another amount or sign
// must overwrite Value afterwards. The VAT code Γ resolves to the rate at index 3 of the rates set
// in openFiscal, which is why the expected sale commands carry 23.
TFiscCmdRec saleLine(const QString &description, double quantity, double price, qint32 department)
{
    TFiscCmdRec line;
    line.Description = description;
    line.Quantity = quantity;
    line.Price = price;
    line.Value = quantity * price;
    line.Department = department;
    line.VatCode = QStringLiteral("Γ");
    return line;
}

class MicrelecDriverTest : public MicrelecTest
{
protected:
    // The rates must be set before a line is sold, because the sale command carries the rate
    // itself and not the letter of the VAT code.
    TMicrelecDM &openFiscal()
    {
        TMicrelecDM &d = open();
        d.SetVatRates({0, 6.5, 13, 23, 36, 0});
        return d;
    }
};

// The fields after the S are the description, the extra text (empty here), quantity, price,
// department and VAT rate. Numbers go out without trailing zeros, so 1.5 stays 1.5.
TEST_F(MicrelecDriverTest, SaleLineFieldsAndTheirCheck)
{
    TMicrelecDM &d = openFiscal();
    ASSERT_TRUE(d.SendLine(FiscalLineKind::Sale, saleLine(QStringLiteral("MILK"), 2, 1.5, 3)));
    EXPECT_EQ(device.Commands, QStringList({QStringLiteral("3/S/MILK//2/1.5/3/23/")}));
    // The check digits follow from the bytes: they add up to 1161, which modulo 256 is 137, and
    // the last two digits are 37. The literal is split after \x02 because the 3 that follows is a
    // hexadecimal digit and would otherwise be read as part of the escape.
    EXPECT_TRUE(device.Pty.Received().contains("\x02" "3/S/MILK//2/1.5/3/23/37\x03"));
    EXPECT_GE(clock.Paused, 55); // one tick after a fiscal sale line

    // A slash separates fields, so one inside a text must become a hyphen or the device would
    // count a field too many. The description is also cut to 20 characters: "ΓΑΛΑ 1-2 ΛΙΤΡΟ ΠΛΗΡΕ"
    // is what remains of it.
    TFiscCmdRec refund = saleLine(QStringLiteral("ΓΑΛΑ 1/2 ΛΙΤΡΟ ΠΛΗΡΕΣ ΦΡΕΣΚΟ"), 1, 0.99, 1);
    refund.ExtraText = QStringLiteral("a/b");
    ASSERT_TRUE(d.SendLine(FiscalLineKind::Refund, refund));
    ASSERT_TRUE(d.SendLine(FiscalLineKind::Void, refund));
    // Index 0 holds the milk sale. Refund and void differ in their letter alone; quantity and
    // price stay positive in both.
    EXPECT_EQ(commandsSince(1), QStringList({QStringLiteral("3/R/ΓΑΛΑ 1-2 ΛΙΤΡΟ ΠΛΗΡΕ/a-b/1/0.99/1/23/"),
                                             QStringLiteral("3/V/ΓΑΛΑ 1-2 ΛΙΤΡΟ ΠΛΗΡΕ/a-b/1/0.99/1/23/")}));
    // Greek goes out in code page 1253.
    EXPECT_TRUE(device.Pty.Received().contains(sentFrame(commandsSince(1).at(0))));
}

// The whole list of commands is compared for an operation, so a missing status query or an extra
// command fails the test just as a wrong field does.
TEST_F(MicrelecDriverTest, DeviceCommandsOfTheSimpleOperations)
{
    TMicrelecDM &d = openFiscal();
    struct Case
    {
        std::function<bool()> run;
        QStringList commands;
    };
    // Some values change on the way. FeedPaper sends one more than it is given, so 0 becomes 1 and
    // 2 becomes 3, and clerk 0 goes out as clerk 1. The VAT rates leave out index 0 and are filled
    // up with zeros to five. The subtotal discount sends 1.5 for -1.5 and a fixed text in place of
    // the one passed. CutPaper and PrintTotal have an empty list: on a fiscal receipt they succeed
    // without sending anything.
    const Case cases[] = {
        {[&] { return d.FeedPaper(0); }, {QStringLiteral("w/1/1/")}},
        {[&] { return d.FeedPaper(2); }, {QStringLiteral("w/3/1/")}},
        {[&] { return d.SetClerk(0); }, {QStringLiteral("1/1/")}},
        {[&] { return d.SetClerk(7); }, {QStringLiteral("1/7/")}},
        {[&] { return d.OpenDrawer(); }, {QStringLiteral("q/")}},
        {[&] { return d.PrintXReport(); }, {QStringLiteral("x/1/"), QStringLiteral("?/")}},
        {[&] { return d.PrintZReport(); }, {QStringLiteral("x/7/"), QStringLiteral("x/2/"), QStringLiteral("?/")}},
        {[&] { return d.PrintClerkReport(4); }, {QStringLiteral("x/6/")}},
        {[&] { return d.CancelReceipt(); }, {QStringLiteral("+/"), QStringLiteral("?/")}},
        {[&] { return d.SendClerkName(QStringLiteral("Α/Β")); }, {QStringLiteral("2/Α-Β/")}},
        {[&] { return d.SetDisplayScrollMessage(QStringLiteral("ΚΑΛΩΣ/ΗΡΘΑΤΕ"), QStringLiteral("2")); },
         {QStringLiteral("o/ΚΑΛΩΣ-ΗΡΘΑΤΕ/2/")}},
        {[&] { return d.ProgramVatRates({0, 6, 13, 24}); }, {QStringLiteral("b/6/13/24/0/0/")}},
        {[&] { return d.SubtotalDiscount(QStringLiteral("x"), -1.5); },
         {QStringLiteral("4/1.5/ΣΥΝΟΛ.ΕΚΠΤΩΣΗ//0/1/1/")}},
        {[&] { return d.PrintTextLine(QStringLiteral("A  B/C"), 0); },
         {QStringLiteral("7/1/1/") + QStringLiteral("A  B-C").leftJustified(40) + u'/'}},
        {[&] { return d.CutPaper(); }, {}},
        {[&] { return d.PrintTotal(QString(), 5); }, {}},
    };
    for (const Case &c : cases) {
        // The size is taken before the run, so the comparison sees the commands of this case
        // alone. A failed case does not stop the rest, as the checks are EXPECT and not ASSERT.
        const qsizetype before = device.Commands.size();
        EXPECT_TRUE(c.run());
        EXPECT_EQ(commandsSince(before), c.commands);
    }
}

// The three kinds share one command and are told apart by the field after the two texts: 0 for a
// discount, 1 for a markup, 2 for a coupon. Both texts are cut to 16 characters, and the coupon
// puts ΚΟΥΠΟΝΙ where the others send the adjustment text.
TEST_F(MicrelecDriverTest, DiscountLines)
{
    TMicrelecDM &d = openFiscal();
    TFiscCmdRec line = saleLine(QStringLiteral("ΕΚΠΤΩΣΗ ΜΕΛΟΣ/ΚΑΡΤΑΣ ΠΕΛΑΤΗ"), 1, 0.5, 1);
    line.AdjustmentText = QStringLiteral("ΠΡΟΣΦΟΡΑ ΕΒΔΟΜΑΔΑΣ");
    ASSERT_TRUE(d.SendLine(FiscalLineKind::Discount, line));
    // The sign must not reach the device: with -0.5 the command still says 0.5, since the kind
    // field already tells which way the amount goes.
    line.Value = -0.5;
    ASSERT_TRUE(d.SendLine(FiscalLineKind::Markup, line));
    ASSERT_TRUE(d.SendLine(FiscalLineKind::Coupon, line));
    EXPECT_EQ(device.Commands,
              QStringList({QStringLiteral("4/0.5/ΕΚΠΤΩΣΗ ΜΕΛΟΣ-ΚΑ/ΠΡΟΣΦΟΡΑ ΕΒΔΟΜΑΔ/0/0/1/"),
                           QStringLiteral("4/0.5/ΕΚΠΤΩΣΗ ΜΕΛΟΣ-ΚΑ/ΠΡΟΣΦΟΡΑ ΕΒΔΟΜΑΔ/1/0/1/"),
                           QStringLiteral("4/0.5/ΕΚΠΤΩΣΗ ΜΕΛΟΣ-ΚΑ/ΚΟΥΠΟΝΙ/2/0/1/")}));
}

// With PrintMode 1 the same calls produce plain text lines (command 7) instead of commands 3 and
// 5. The refund becomes three lines: a heading, the quantity text, and the description with its
// value, 2 x 1.25 = 2.5, printed as -2.5. CutPaper, which sends nothing on a fiscal receipt, now
// sends k/.
TEST_F(MicrelecDriverTest, TextPrintoutPrintsLinesInsteadOfFiscalCommands)
{
    TMicrelecDM &d = openFiscal();
    EditSettings(d)->PrintMode = 1;
    TFiscCmdRec line = saleLine(QStringLiteral("ΨΩΜΙ"), 2, 1.25, 3);
    line.QuantityText = QStringLiteral(" 2 x 1,25");
    ASSERT_TRUE(d.SendLine(FiscalLineKind::Refund, line));
    ASSERT_TRUE(d.Payment(QString(), 1, 0, {}, {}, true, 2.5));
    ASSERT_TRUE(d.CutPaper());
    // The number of decimals comes from the program's format, so the expected text holds under
    // other currency settings too. The widths of the sale line add up to the 40 columns of the
    // paper line: 20 for the description, 14 for the amount and 6 for the rate.
    const int decimals = ProgramNumberFormat().currencyDecimals;
    EXPECT_EQ(device.Commands,
              QStringList({QStringLiteral("7/1/3/  ---- ΑΛΛΑΓΗ ----  /"),
                           QStringLiteral("7/1/1/") + QStringLiteral("ΠΟΣΟΤΗΤΑ  2 x 1,25").leftJustified(40) + u'/',
                           QStringLiteral("7/1/1/") + QStringLiteral("ΨΩΜΙ").leftJustified(20)
                               + PosFixed(-2.5, 14, decimals) + QStringLiteral(" 23,0%/"),
                           QStringLiteral("7/1/1/ΜΕΤΡΗΤΑ ") + PosFixed(2.5, 32, decimals) + u'/',
                           QStringLiteral("k/")}));
}

// A payment is one command, but on a fiscal receipt the driver follows it with reads of the
// status, the clock and the receipt number. Both answers therefore have to be planted before the
// call.
TEST_F(MicrelecDriverTest, PaymentCodesAndNames)
{
    TMicrelecDM &d = openFiscal();
    device.Answers[QStringLiteral("t/")] = QStringLiteral("130124/101530/");
    device.Answers[QStringLiteral("9/")] = QStringLiteral("0/0/0/0/0/42/0/");
    ASSERT_TRUE(d.Payment(QString(), 2, 0, QString(), QString(), true, 10));
    EXPECT_EQ(device.Commands, QStringList({QStringLiteral("5/11/10//1.00/ΚΑΡΤΑ/"), QStringLiteral("?/"),
                                            QStringLiteral("t/"), QStringLiteral("?/"), QStringLiteral("9/")}));
    // The clock answers with day, month and two-digit year, then the time: 130124 and 101530 are
    // 13 January 2024, 10:15:30. Once the receipt is closed, the sixth field of the 9/ answer is
    // the last number, 42, and the next one is 43.
    EXPECT_EQ(d.GetLastReceiptTime(), QDateTime(QDate(2024, 1, 13), QTime(10, 15, 30)));
    EXPECT_EQ(d.Status().LastReceiptNo, QStringLiteral("42"));
    EXPECT_EQ(d.Status().NextReceiptNo, QStringLiteral("43"));

    struct Case
    {
        QString name;
        qint32 kind;
        bool defaults;
        QString text1, text2;
        QString command;
    };
    // With defaults on, the kind is mapped to a device code and a standard name: 1 to 1, 2 to 11
    // (above), 4 to 21. With defaults off the kind itself is the code, as for 15 and 33, while 40
    // falls back to cash. The two texts are joined into one field with their slashes replaced, and
    // a name is cut to 8 characters, so VISA/MASTERCARD becomes VISA-MAS.
    const Case cases[] = {
        {{}, 1, true, {}, {}, QStringLiteral("5/1/10//1.00/ΜΕΤΡΗΤΑ/")},
        {{}, 4, true, QStringLiteral("ΑΡ/12"), QStringLiteral("Β"), QStringLiteral("5/21/10/ ΑΡ-12 Β/1.00/ΕΠΙΤΑΓΗ/")},
        {{}, 33, false, {}, {}, QStringLiteral("5/33/10//1.00//")},
        {{}, 40, false, {}, {}, QStringLiteral("5/1/10//1.00/ΜΕΤΡΗΤΑ/")},
        {QStringLiteral("VISA/MASTERCARD"), 15, false, {}, {}, QStringLiteral("5/15/10//1.00/VISA-MAS/")},
    };
    EditSettings(d)->Mode = 1; // no one-tick pauses, no receipt refresh answers needed
    device.Status3 = 0x04;
    for (const Case &c : cases) {
        const qsizetype before = device.Commands.size();
        EXPECT_TRUE(d.Payment(c.name, c.kind, 0, c.text1, c.text2, c.defaults, 10));
        // Just the payment itself is of interest here, not what follows it. value(0) gives an
        // empty string when nothing was sent, so that case fails without running past the end of
        // the list.
        EXPECT_EQ(commandsSince(before).value(0), c.command);
    }
}

// The close first asks for the status, and goes on to read the amount due, the seventh field of
// the 9/ answer, when a receipt is open.
TEST_F(MicrelecDriverTest, CloseReceiptCashPaysTheRestOnlyWhenSomethingIsDue)
{
    TMicrelecDM &d = openFiscal();
    // No receipt is open yet, so the status query is the only command and the close still counts
    // as a success.
    ASSERT_TRUE(d.CloseReceiptCash());
    EXPECT_EQ(device.Commands, QStringList({QStringLiteral("?/")}));

    // Open, in the payment phase, nothing due: no payment.
    device.Status3 = 0x14;
    device.Answers[QStringLiteral("9/")] = QStringLiteral("0/0/0/0/0/7/0.00/");
    ASSERT_TRUE(d.CloseReceiptCash());
    EXPECT_EQ(commandsSince(1), QStringList({QStringLiteral("?/"), QStringLiteral("9/"), QStringLiteral("?/")}));

    // Open with 3.20 due: a cash payment of it.
    device.Answers[QStringLiteral("9/")] = QStringLiteral("0/0/0/0/0/7/3.20/");
    // The second close added three commands, so this one starts at index 4. The comparison stops
    // after the payment, because the payment brings its own reads. The amount 3.20 goes out as
    // 3.2.
    ASSERT_TRUE(d.CloseReceiptCash());
    EXPECT_EQ(commandsSince(4).mid(0, 3),
              QStringList({QStringLiteral("?/"), QStringLiteral("9/"), QStringLiteral("5/1/3.2//1.00/ΜΕΤΡΗΤΑ/")}));
}

// The answers are planted together, and the checks then show which fields are used and in what
// order they are put together.
TEST_F(MicrelecDriverTest, ReadsOfTheDevice)
{
    TMicrelecDM &d = openFiscal();
    device.Answers[QStringLiteral("t/")] = QStringLiteral("291224/235958/");
    device.Answers[QStringLiteral("a/")] = QStringLiteral("00012345/x/ABC/");
    device.Answers[QStringLiteral("v/")] = QStringLiteral("V2.1/2019/");
    device.Answers[QStringLiteral("e/")] = QStringLiteral("6.00/13.00/24.00/36/0/");
    device.Answers[QStringLiteral("9/")] = QStringLiteral("0/0/0/0/0/118/0/");
    ASSERT_TRUE(d.ReadDateTime());
    EXPECT_EQ(d.GetDeviceDateTime(), QDateTime(QDate(2024, 12, 29), QTime(23, 59, 58)));
    ASSERT_TRUE(d.ReadFiscalNumber());
    // The number is built from the third field followed by the first: ABC and 00012345. The middle
    // field, x, does not appear in it.
    EXPECT_EQ(d.Status().FiscalNumber, QStringLiteral("ABC00012345"));
    ASSERT_TRUE(d.ReadFirmwareVersion());
    EXPECT_EQ(d.Status().FirmwareVersion, QStringLiteral("V2.1/2019"));
    // The array starts with other values in it to show that the read replaces them. The five rates
    // of the answer land at indices 1 to 5, and index 0 becomes 0.
    TArrVatData rates{1, 2};
    ASSERT_TRUE(d.ReadVatRates(rates));
    EXPECT_EQ(rates, TArrVatData({0, 6, 13, 24, 36, 0}));
    device.Status3 = 0x04; // a receipt open: field 6 is its number
    ASSERT_TRUE(d.ReadReceiptNumbers());
    // While the receipt is open its number counts as the next one, 118, and the last is one less,
    // 117. After a close the same field would be the last number, as in the payment test.
    EXPECT_EQ(d.Status().NextReceiptNo, QStringLiteral("118"));
    EXPECT_EQ(d.Status().LastReceiptNo, QStringLiteral("117"));

    // Four digits in place of six are no valid date or time, so the read must report failure.
    device.Answers[QStringLiteral("t/")] = QStringLiteral("2912/2359/");
    EXPECT_FALSE(d.ReadDateTime());
}

// Footer lines, comment lines and departments are each programmed with one command, whose fields
// are checked here, including the replaced slashes.
TEST_F(MicrelecDriverTest, FooterCommentsAndDepartmentsAreProgrammed)
{
    TMicrelecDM &d = openFiscal();
    d.SetFooterLines(QStringLiteral("#2ΕΥΧΑΡΙΣΤΟΥΜΕ\r\nΚΑΛΗ/ΑΝΤΑΜΩΣΗ"));
    ASSERT_TRUE(d.ProgramFooterLines());
    // The expected texts come from the driver's own footer lines, so this checks the layout of the
    // command and the replaced slash, not how a line is laid out. The line marked #2 has a 2
    // before its text, the unmarked one a 1.
    const QString first = d.GetFooterLines().GetLine(1, true, 2).Text;
    const QString second = d.GetFooterLines().GetLine(2, true, 2).Text.replace(u'/', u'-');
    EXPECT_EQ(device.Commands.last(), QStringLiteral("F/2/") + first + QStringLiteral("/1/") + second + QStringLiteral("///"));

    // The command has room for three lines. The fourth is dropped, and an empty line between
    // others goes out as a space, so ΤΡΙΤΟ keeps its place.
    Planted(d, &TPosDriverFields::CommentLines).SetText(QStringLiteral("ΣΧΟΛΙΟ 1/Α\r\n\r\nΤΡΙΤΟ\r\nΤΕΤΑΡΤΟ"));
    ASSERT_TRUE(d.SendCommentLines());
    EXPECT_EQ(device.Commands.last(), QStringLiteral("j/ΣΧΟΛΙΟ 1-Α/ /ΤΡΙΤΟ/"));
    // Lines that do not exist at the end become empty fields, unlike the blank line above.
    Planted(d, &TPosDriverFields::CommentLines).SetText(QStringLiteral("ΜΟΝΟ"));
    ASSERT_TRUE(d.SendCommentLines());
    EXPECT_EQ(device.Commands.last(), QStringLiteral("j/ΜΟΝΟ///"));

    // The department's name goes out escaped; fields 5, 3 and 4 go back as read.
    device.Answers[QStringLiteral("d/2/")] = QStringLiteral("ΠΑΛΙΟ/1/a/b/c/");
    // The number picks the record that is read first, d/2/. The new name and VAT index 2 replace
    // ΠΑΛΙΟ and 1, while c, a and b are sent back so that programming a name does not lose them.
    EditDepartmentRecord(d)->Number = 2;
    EditDepartmentRecord(d)->Name = QStringLiteral("ΦΡΟΥΤΑ/ΛΑΧΑΝΙΚΑ");
    EditDepartmentRecord(d)->VatIndex = 2;
    ASSERT_TRUE(d.ProgramDepartments());
    EXPECT_EQ(device.Commands.last(), QStringLiteral("D/2/ΦΡΟΥΤΑ-ΛΑΧΑΝΙΚΑ/2/c/a/b/"));
}

TEST_F(MicrelecDriverTest, DeviceDisplayTextIsEscapedAndNotSentDuringACommand)
{
    TMicrelecDM &d = openFiscal();
    // The text is padded to the 20 columns of the display.
    ASSERT_TRUE(d.DisplayText(2, QStringLiteral("1/2 ΚΙΛΟ")));
    EXPECT_EQ(device.Commands.last(), QStringLiteral("7/0/2/") + QStringLiteral("1-2 ΚΙΛΟ").leftJustified(20) + u'/');
    EXPECT_EQ(MicrelecLinkSettings().WaitTicks, 108);
    // While a command is in progress both calls answer true and send nothing, so a display update
    // or a connection check cannot break into the running exchange.
    d.CommandInProgress = 1;
    const qsizetype before = device.Commands.size();
    EXPECT_TRUE(d.DisplayText(1, QStringLiteral("X")));
    EXPECT_TRUE(d.IsConnected());
    EXPECT_EQ(device.Commands.size(), before);
}

// Start must put the device in its mode before it asks for the version and the fiscal number.
TEST_F(MicrelecDriverTest, StartSendsTheModeCommandAndTheHandshake)
{
    TMicrelecDM &d = openFiscal();
    device.Answers[QStringLiteral("t/")] = QStringLiteral("010124/120000/");
    ASSERT_TRUE(d.Start());
    EXPECT_EQ(d.Status().State, PosDriverState::Communicating);
    EXPECT_EQ(device.Commands.mid(0, 3),
              QStringList({QStringLiteral("n/1/"), QStringLiteral("v/"), QStringLiteral("a/")}));
    // Mode 1 sends n/2/ where the mode set by open() sent n/1/. The mode command is looked for
    // third from the end because the two reads follow it. Mode 0 cannot be started at all.
    EditSettings(d)->Mode = 1;
    ASSERT_TRUE(d.StartDevice());
    EXPECT_EQ(device.Commands.value(device.Commands.size() - 3), QStringLiteral("n/2/"));
    EditSettings(d)->Mode = 0;
    EXPECT_FALSE(d.StartDevice());
}

// Here the driver serves an on-line register: the device speaks first, and the driver acknowledges
// its frames and looks items up through the hooks.
class MicrelecRegisterTest : public MicrelecDriverTest
{
protected:
    // The hook stands in for the item file. It notes the code before searching, so misses are
    // recorded too, and for an unknown code it leaves the item record alone, which the driver has
    // to take as not found.
    TMicrelecDM &openRegister(QByteArray settings = MicrelecSettings())
    {
        TMicrelecDM &d = open(settings);
        EditSettings(d)->Mode = 1;
        EditEvents(d)->OnLookupItem = [this, &d](const QString &code) {
            lookedUp << code;
            if (items.contains(code)) {
                d.SetItemRecord(items.value(code));
                EditItemRecord(d)->Found = 1;
            }
        };
        return d;
    }
    // Sends one frame and waits until the driver has acknowledged it with ACK (0x06). The ACKs are
    // counted before sending, or a quick one would be taken for an old one. qWaitFor keeps the
    // event loop running so that the driver can read, and the last short wait lets it finish what
    // it does after the ACK.
    void sendAndWait(const QString &frame)
    {
        const qsizetype acks = device.Controls.count(char(0x06));
        device.SendFrame(frame);
        ASSERT_TRUE(QTest::qWaitFor([&] { return device.Controls.count(char(0x06)) > acks; }, 5000));
        QTest::qWait(10);
    }

    QStringList lookedUp;
    QMap<QString, TOnlineItemRec> items;
};

TEST_F(MicrelecRegisterTest, ItemQueriesAreAnswered)
{
    QByteArray settings = MicrelecSettings();
    settings[7] = 3; // drop a leading non-digit
    openRegister(settings);
    TOnlineItemRec milk;
    milk.Description = QStringLiteral("ΓΑΛΑ/ΦΡΕΣΚΟ");
    milk.Price = 1.2;
    milk.Value = 1.2;
    milk.Department = 2;
    items[QStringLiteral("5201")] = milk;
    TOnlineItemRec cheese = milk;
    cheese.Description = QStringLiteral("ΤΥΡΙ ΦΕΤΑ ΒΑΡΕΛΙΣΙΑ");
    // For this barcode kind the answer carries the value, 4, in the price field. Quantity and
    // price move into the text, and the description is cut to make room: 11 characters, a space
    // and "0,5x8,00" fill the 20.
    cheese.BarcodeKind = 1;
    cheese.Quantity = 0.5;
    cheese.Price = 8;
    cheese.Value = 4;
    items[QStringLiteral("2400")] = cheese;

    // The leading A is dropped before the lookup, so the code asked for is 5201. The answer is a
    // frame of its own after the ACK, hence the second wait.
    sendAndWait(QStringLiteral("00/00/00/00/?/A5201/"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.Commands.size() == 1; }, 5000));
    EXPECT_EQ(lookedUp, QStringList({QStringLiteral("5201")}));
    EXPECT_EQ(device.Commands.at(0),
              QStringLiteral("1/") + QStringLiteral("ΓΑΛΑ-ΦΡΕΣΚΟ").leftJustified(20) + QStringLiteral("/1.2/0.00/2/"));
    EXPECT_EQ(device.EnqCount, 0); // no ENQ before the answer to a query

    sendAndWait(QStringLiteral("00/00/00/00/?/2400/"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.Commands.size() == 2; }, 5000));
    EXPECT_EQ(device.Commands.at(1), QStringLiteral("1/ΤΥΡΙ ΦΕΤΑ Β 0,5x8,00/4/0.00/2/"));

    sendAndWait(QStringLiteral("00/00/00/00/?/999/"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.Commands.size() == 3; }, 5000));
    EXPECT_EQ(device.Commands.at(2), QStringLiteral("0/"));
    // The flag is back at 1 after the answers; left off, it would change how the driver's next
    // ordinary command begins.
    EXPECT_EQ(driver->SendEnqFirst, 1);
}

// Feeds the driver one frame of each report and gathers the events as text, so their order is
// checked together with their values.
TEST_F(MicrelecRegisterTest, SalesPaymentsAndClosuresAreReported)
{
    TMicrelecDM &d = openRegister();
    QStringList events;
    EditEvents(d)->OnSaleLine = [&](qint32 kind, double quantity, double price, double value) {
        events << QStringLiteral("sale %1 %2 %3 %4").arg(kind).arg(quantity).arg(price).arg(value);
    };
    EditEvents(d)->OnPayment = [&] {
        events << QStringLiteral("pay %1 %2 %3").arg(d.GetReportedPayment().Kind).arg(d.GetReportedPayment().Name).arg(d.GetReportedPayment().Amount);
    };
    EditEvents(d)->OnCloseReceipt = [&](const QString &number, const QDateTime &time, double total, double paid) {
        events << QStringLiteral("close %1 %2 %3 %4").arg(number, time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))).arg(total).arg(paid);
    };
    EditEvents(d)->OnCancelReceipt = [&](const QString &number, const QDateTime &) { events << QStringLiteral("z ") + number; };
    // Department 3 is found and 9 is not. The sale on 9 is looked up but raises no sale event.
    EditEvents(d)->OnLookupDepartment = [&](qint32 department) {
        events << QStringLiteral("department %1").arg(department);
        EditItemRecord(d)->Found = department == 3 ? 1 : 0;
    };

    // A return is reported with its quantity and value negated: 3 and 3.00 become -3 and -3.
    sendAndWait(QStringLiteral("00/00/00/00/R/P/1/5/x/3/1.00/3.00/"));
    sendAndWait(QStringLiteral("00/00/00/00/S/D/1/3/x/1/2.00/2.00/"));
    sendAndWait(QStringLiteral("00/00/00/00/S/D/1/9/x/1/2.00/2.00/"));
    // A discount of 0.40 arrives as a sale event of kind 2 with quantity 1 and the amount -0.4.
    // The M and C frames further down are acknowledged but raise no event in this test.
    sendAndWait(QStringLiteral("00/00/00/00/D/1/1/0.40/"));
    sendAndWait(QStringLiteral("00/00/00/00/M/1/1/0.40/"));
    sendAndWait(QStringLiteral("00/00/00/00/P/12/VISA/5.60/"));
    sendAndWait(QStringLiteral("00/00/00/00/C/12/VISA/5.60/"));
    // The closing frame has the date and time in six fields, then the number. The total is the sum
    // of the amounts after it: 3.00 + 2.00 + 0 + 0 + 0.60 = 5.6.
    sendAndWait(QStringLiteral("00/00/00/00/0/13/01/2024/10/15/30/0042/00/3.00/2.00/0/0/0.60/"));
    sendAndWait(QStringLiteral("00/00/00/00/2/13/01/2024/23/00/00/0007/"));
    EXPECT_EQ(events, QStringList({QStringLiteral("sale 3 -3 0 -3"), QStringLiteral("department 3"),
                                   QStringLiteral("sale 0 1 0 2"), QStringLiteral("department 9"),
                                   QStringLiteral("sale 2 1 -0.4 -0.4"), QStringLiteral("pay 2 VISA 5.6"),
                                   QStringLiteral("close 0042 2024-01-13 10:15:30 5.6 0"), QStringLiteral("z 0007")}));
    // Reports are acknowledged but not answered with a command, in contrast to the item queries.
    EXPECT_EQ(device.Commands, QStringList());
}

TEST(MicrelecPaymentKinds, RegisterCodesByStyle)
{
    struct Case
    {
        qint32 style;
        int code;
        qint32 kind;
    };
    // With style 0 the codes go by tens: up to 10 is kind 1, 11 to 20 kind 2, 21 to 30 kind 3, and
    // 33 is kind 1 again. With style 1, codes 2, 3 and 4 give kinds 1, 2 and 3, and 7 gives 1.
    const Case cases[] = {{0, 0, 1},  {0, 10, 1}, {0, 11, 2}, {0, 20, 2}, {0, 21, 3},
                          {0, 30, 3}, {0, 33, 1}, {0, 40, 9}, {1, 2, 1},  {1, 3, 2},
                          {1, 4, 3},  {1, 7, 1}};
    for (const Case &c : cases) {
        TMicrelecDM driver;
        driver.PaymentCodeStyle = c.style;
        // The kind starts at 9, which no mapping here produces. A code the driver does not map,
        // such as 40, therefore shows up as an unchanged 9.
        EditReportedPayment(driver)->Kind = 9;
        driver.AnswerText = QStringLiteral("P/%1/X/1.00/").arg(c.code);
        driver.ECR_Payment();
        EXPECT_EQ(driver.GetReportedPayment().Kind, c.kind) << c.style << ' ' << c.code;
    }
}

} // namespace
