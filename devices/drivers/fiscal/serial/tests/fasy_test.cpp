/*
 * Runs the Fasy fiscal driver against a simulated printer, from single frames up to whole
 * operations. Driver calls pass through a cycle of status requests around the framed command; the
 * device counts the requests apart and lists just the other commands, which the tests compare as
 * text. Status holds the fields of the printer's status answer, Answers and Follows the replies to
 * given commands, and Script the link faults, one per command. The last test needs no port: it
 * fills the receive buffer by hand and checks how it is parsed.
 */
#include "SerialFixture.h"

#include "devices/drivers/fiscal/serial/FasyFPUDM.h"
#include <testsupport/devices/fasydevice.h>
#include <testsupport/devices/possettings.h>

namespace {

using FasyAction = TFasyDevice::Action;

class FasyTest : public SerialDriverTest<TFasyDevice>
{
protected:
    // The cast is unchecked and holds because SetUp opens exactly this class.
    TFasyFPUDM &fasy() { return static_cast<TFasyFPUDM &>(*driver); }
    void SetUp() override
    {
        SerialDriverTest<TFasyDevice>::SetUp();
        open(std::make_unique<TFasyFPUDM>());
    }
};

TEST(FasyFrames, WorkedFramesAndFields)
{
    struct Case
    {
        QByteArray text;
        const char *frame;
    };
    // A framed text carries the sequence byte 0x21 in third place and ends with 02, a check byte
    // and 03. The single control byte 0x11 goes out bare, without sequence or check.
    const Case cases[] = {
        {"0;", "0431212030" "3b0265" "03"},
        {"%S&", "04322120255326028d03"},
        {QByteArray(1, 0x11), "11"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TFasyFPUDM::Frame(c.text, 0x21), QByteArray::fromHex(c.frame)) << c.frame;
    // Fields are counted from 1 and separated by colons. An empty field and one past the end both
    // give an empty string, so callers cannot tell them apart.
    const std::pair<int, const char *> fields[] = {{1, "A01"}, {2, ""}, {3, "x"}, {4, ""}};
    for (const auto &[n, text] : fields)
        EXPECT_EQ(TFasyFPUDM::AnswerField(QStringLiteral("A01::x"), n), QString::fromLatin1(text)) << n;
    EXPECT_EQ(TFasyFPUDM::AnswerField(QStringLiteral("A01:5:"), 2), QStringLiteral("5"));
    // The amount has a decimal comma and no needless zeros: 2.5 gives "2,5" and 10 gives "10".
    EXPECT_EQ(TFasyFPUDM::CommaAmount(2.5), QStringLiteral("2,5"));
    EXPECT_EQ(TFasyFPUDM::CommaAmount(10), QStringLiteral("10"));
    // A dollar sign delimits texts within a command, so each one in a text becomes a blank and the
    // length stays the same.
    EXPECT_EQ(TFasyFPUDM::DollarFree(QStringLiteral("A$B$")), QStringLiteral("A B "));
}

TEST_F(FasyTest, EveryCommandGoesInAStatusCycle)
{
    ASSERT_TRUE(fasy().OpenDrawer());
    // DC1, "0;", the command, DC1, "0;": two status requests and the command framed between.
    EXPECT_EQ(device.StatusRequests, 2);
    EXPECT_EQ(device.Commands, QStringList{QStringLiteral("%S&")});
    // Every frame carries back the sequence byte of the answer before it.
    EXPECT_EQ(device.Sequences, QByteArray("\x21\x22\x23"));
    // Three frames went out with 0x21 to 0x23; the answer to the last brought 0x24, which the next
    // frame would carry.
    EXPECT_EQ(fasy().SequenceByte, 0x24);
}

TEST_F(FasyTest, OperationsSendTheirCommands)
{
    struct Case
    {
        const char *name;
        std::function<bool(TFasyFPUDM &)> run;
        QStringList sent;
    };
    TFiscCmdRec milk;
    milk.Description = QStringLiteral("MILK");
    milk.Quantity = 2;
    milk.Price = 1.5;
    milk.Value = 3;
    milk.Department = 1;
    TFiscCmdRec odd = milk;
    // The text holds what looks like a payment and the end of a sale line. With its dollars turned
    // to blanks it stays plain text inside the command. Capitals keep their accents here.
    odd.Description = QStringLiteral("γάλα $5 9CK$1R");
    TFiscCmdRec discount;
    // Discounts are given as negative values and sent without the sign: -1.5 becomes "1,5".
    discount.Value = -1.5;
    // An empty list in the last column means the operation reports success without sending
    // anything, as with feed 2 or opening a receipt. Quantities have three decimals and prices
    // two. Payment type 2 without a name goes out as "4C", but with a name as "2C"; a named type 9
    // falls back to "1C".
    const Case cases[] = {
        {"sale", [milk](auto &d) { return d.SendLine(FiscalLineKind::Sale, milk); }, {"%S2,000X1,50@$MILK$1R"}},
        {"refund", [milk](auto &d) { return d.SendLine(FiscalLineKind::Refund, milk); }, {"%SB2,000X1,50@$MILK$1R"}},
        {"void", [milk](auto &d) { return d.SendLine(FiscalLineKind::Void, milk); }, {"%SS2,000X1,50@$MILK$1R"}},
        {"dollars in the description", [odd](auto &d) { return d.SendLine(FiscalLineKind::Sale, odd); },
         {"%S2,000X1,50@$ΓΆΛΑ  5 9CK 1R$1R"}},
        {"discount", [discount](auto &d) { return d.SendLine(FiscalLineKind::Discount, discount); }, {"%S1,5@3M"}},
        {"coupon", [discount](auto &d) { return d.SendLine(FiscalLineKind::Coupon, discount); }, {"%S1,5@5M"}},
        {"subtotal discount", [](auto &d) { return d.SubtotalDiscount(QStringLiteral("X"), -2); }, {"%S2@4M"}},
        {"cash by default names", [](auto &d) { return d.Payment({}, 1, 0, {}, {}, true, 10); }, {"%S10@1C"}},
        {"card by default names", [](auto &d) { return d.Payment({}, 2, 0, {}, {}, true, 2.5); }, {"%S2,5@4C"}},
        {"named", [](auto &d) { return d.Payment(QStringLiteral("CARD"), 2, 0, {}, {}, false, 5); }, {"%S5@$CARD$2C"}},
        {"named with a dollar", [](auto &d) { return d.Payment(QStringLiteral("US$"), 9, 0, {}, {}, false, 5); },
         {"%S5@$US $1C"}},
        {"X report", [](auto &d) { return d.PrintXReport(); }, {"*2;+2;#S049:048:101;+1;*3;"}},
        {"Z report", [](auto &d) { return d.PrintZReport(); }, {"*2;+3;#Z;+1;*3"}},
        {"feed 0", [](auto &d) { return d.FeedPaper(0); }, {"%S1H"}},
        {"feed 1", [](auto &d) { return d.FeedPaper(1); }, {"%S1J"}},
        {"feed 2", [](auto &d) { return d.FeedPaper(2); }, {}},
        {"cancel", [](auto &d) { return d.CancelReceipt(); }, {"%SK"}},
        {"text in a fiscal receipt", [](auto &d) { return d.PrintTextLine(QStringLiteral("HELLO"), 1); }, {}},
        {"text in a printout",
         [](auto &d) {
             // Text lines are sent only in this mode. The blank second line succeeds without a
             // command, so one command is expected for two calls.
             EditSettings(d)->PrintMode = 1;
             const bool done = d.PrintTextLine(QStringLiteral("1$ OFF"), 1) && d.PrintTextLine(QStringLiteral("  "), 1);
             // The cases share one driver, so the mode must be put back for those that follow.
             EditSettings(d)->PrintMode = 0;
             return done;
         },
         {"%S$1  OFF$g"}},
        {"open receipt", [](auto &d) { return d.OpenReceipt({}, {}, {}); }, {}},
        {"display", [](auto &d) { return d.DisplayText(1, QStringLiteral("X")); }, {}},
    };
    for (const Case &c : cases) {
        // Keeps each comparison to the commands of its own case.
        device.Commands.clear();
        EXPECT_TRUE(c.run(fasy())) << c.name;
        EXPECT_EQ(device.Commands, c.sent) << c.name;
    }
}

TEST_F(FasyTest, StatusWordsGiveTheDeviceErrors)
{
    struct Case
    {
        const char *field3;
        const char *field4;
        qint32 code;
        const char *text;
    };
    // The text ends with the code in hexadecimal: 1001 is 3E9. Field 3 as "41" gives 1001 while
    // "40" gives 1007, so one error is reported even where a word could hold several. Unreadable
    // or empty fields count as zero, that is, no error.
    const Case cases[] = {
        {"41", "0", 1001, "MAX. NUMBER OF RE-TRANSMISSIONS ATTAINED [3E9]"},
        {"40", "0", 1007, "OPERATING ERROR [3EF]"},
        {"20", "0", 1006, "RECEIVED COMMAND NON INCLUDED IN ACCEPTABLE COMMANDS [3EE]"},
        {"0", "11", 1010, "FISCAL MEMORY FULL [3F2]"},
        {"0", "4", 1009, "FISCAL MEMORY ERROR [3F1]"},
        {"0", "0", 0, ""},
        {"XY", "", 0, ""},
    };
    for (const Case &c : cases) {
        // Status counts from 0, so entries 2 and 3 are fields 3 and 4 of the answer.
        device.Status[2] = QString::fromLatin1(c.field3);
        device.Status[3] = QString::fromLatin1(c.field4);
        const int shown = errorsShown;
        EXPECT_EQ(fasy().OpenDrawer(), c.code == 0) << c.field3;
        EXPECT_EQ(fasy().Status().LastError.Code, c.code) << c.field3;
        EXPECT_EQ(fasy().Status().LastError.Text, QString::fromLatin1(c.text)) << c.field3;
        // A failure is shown exactly once, although the status is asked for more than once in a
        // cycle.
        EXPECT_EQ(errorsShown - shown, c.code == 0 ? 0 : 1);
    }
}

TEST_F(FasyTest, StatusAnswerFillsTheDeviceData)
{
    ASSERT_TRUE(fasy().ReadFiscalNumber());
    EXPECT_EQ(fasy().Status().FiscalNumber, QStringLiteral("ΔHΓFP123456"));
    EXPECT_EQ(fasy().Status().FiscalNumber.at(1), QChar(u'H'));
    ASSERT_TRUE(fasy().ReadFirmwareVersion());
    EXPECT_EQ(fasy().Status().FirmwareVersion, QStringLiteral("1.07"));
    ASSERT_TRUE(fasy().ReadDateTime());
    EXPECT_EQ(fasy().GetDeviceDateTime(), QDateTime(QDate(2026, 2, 14), QTime(10, 30)));
    EXPECT_EQ(fasy().StatusFormat, 1);
    // All three reads are served by the status answer alone; no other command was needed.
    EXPECT_EQ(device.Commands, QStringList());

    // The format is fixed by the first status answer: a later 9-field answer is read as format 1.
    device.Status = QStringList{"A01", "1", "0", "0", "4", "150326080000", "0", "2.00", "SN9"};
    ASSERT_TRUE(fasy().ReadFiscalNumber());
    EXPECT_EQ(fasy().StatusFormat, 1);
    EXPECT_EQ(fasy().StatusSerial, QStringLiteral("2.00"));

    // A new driver has no format yet, so nine fields select format 2, where field 8 is the version
    // and field 9 the serial number.
    TFasyFPUDM second;
    second.ProcessAnswer(QStringLiteral("A01:1:2:3:4:150326080000:0:2.00:SN9:"));
    EXPECT_EQ(second.StatusFormat, 2);
    EXPECT_EQ(second.StatusWord, (std::array<qint32, 4>{1, 2, 3, 4}));
    EXPECT_EQ(second.StatusVersion, QStringLiteral("2.00"));
    EXPECT_EQ(second.StatusSerial, QStringLiteral("SN9"));
    // Only answers that begin with "A01" are status answers; a "D01" answer leaves the status data
    // as it was.
    second.ProcessAnswer(QStringLiteral("D01:9:9:"));
    EXPECT_EQ(second.StatusSerial, QStringLiteral("SN9"));
    // A short or unreadable status answer sets the words to zero instead of keeping the old ones.
    second.ProcessAnswer(QStringLiteral("A01:x:y"));
    EXPECT_EQ(second.StatusWord, (std::array<qint32, 4>{}));
}

TEST_F(FasyTest, ReadsTakeTheirAnswers)
{
    // Field 7 is the receipt state and field 8 the next number: "0042" gives next 42 and last 41.
    device.Answers[QStringLiteral("%S%")] = QStringLiteral("D01:0:0:0:0:0:1:0042:");
    ASSERT_TRUE(fasy().ReadReceiptNumbers());
    EXPECT_EQ(fasy().Status().ReceiptOpen, 1);
    EXPECT_EQ(fasy().Status().DocumentOpen, 1);
    EXPECT_EQ(fasy().Status().LastReceiptNo, QStringLiteral("41"));
    EXPECT_EQ(fasy().Status().NextReceiptNo, QStringLiteral("42"));
    // A number that cannot be read counts as none: last 0, next 1. The read itself still succeeds,
    // as it does below when the fields are absent.
    device.Answers[QStringLiteral("%S%")] = QStringLiteral("D01:0:0:0:0:0:0:4A:");
    ASSERT_TRUE(fasy().ReadReceiptNumbers());
    EXPECT_EQ(fasy().Status().ReceiptOpen, 0);
    EXPECT_EQ(fasy().Status().LastReceiptNo, QStringLiteral("0"));
    EXPECT_EQ(fasy().Status().NextReceiptNo, QStringLiteral("1"));
    device.Answers[QStringLiteral("%S%")] = QStringLiteral("D01:");
    ASSERT_TRUE(fasy().ReadReceiptNumbers());
    EXPECT_EQ(fasy().Status().ReceiptOpen, 0);

    // The name is field 5, cut to 19 characters. Field 10 counts VAT groups from 0 and the record
    // from 1, so "2" becomes 3; a field that is no number fails the read and leaves 0.
    device.Follows[QStringLiteral("+4;&L7:7")] = QStringLiteral("D01:0:0:0:ΓΑΛΑΚΤΟΚΟΜΙΚΑ ΠΡΟΪΟΝΤΑ:0:0:0:0:2:");
    EditDepartmentRecord(fasy())->Number = 7;
    ASSERT_TRUE(fasy().ReadDepartments());
    EXPECT_EQ(fasy().GetDepartmentRecord().Name, QStringLiteral("ΓΑΛΑΚΤΟΚΟΜΙΚΑ ΠΡΟΪΟ"));
    EXPECT_EQ(fasy().GetDepartmentRecord().VatIndex, 3);
    device.Follows[QStringLiteral("+4;&L7:7")] = QStringLiteral("D01:0:0:0:X:0:0:0:0:-:");
    EXPECT_FALSE(fasy().ReadDepartments());
    EXPECT_EQ(fasy().GetDepartmentRecord().VatIndex, 0);

    // Fields 4 to 7 are the rates in hundredths of a percent: 600 gives 6. The unreadable "ZZ"
    // becomes 0 without failing the read.
    device.Follows[QStringLiteral("+4;&W")] = QStringLiteral("D01:0:0:600:1300:ZZ:2400:");
    TArrVatData rates;
    ASSERT_TRUE(fasy().ReadVatRates(rates));
    EXPECT_EQ(rates, (TArrVatData{0, 6, 13, 0, 24, 0}));
}

TEST_F(FasyTest, EndReceiptClosesByTheReceiptState)
{
    // The receipt state decides the closing command: 1 is closed with a cash payment, 2 with
    // "%S(", and 0 needs nothing more. An unreadable state fails, and no closing command is
    // guessed.
    const std::tuple<const char *, bool, QStringList> cases[] = {
        {"1", true, {"%S%", "%S1C"}},
        {"2", true, {"%S%", "%S("}},
        {"0", true, {"%S%"}},
        {"X", false, {"%S%"}},
    };
    for (const auto &[state, result, sent] : cases) {
        device.Commands.clear();
        device.Answers[QStringLiteral("%S%")] = QStringLiteral("D01:0:0:0:0:0:") + QString::fromLatin1(state) + u':';
        EXPECT_EQ(fasy().FinishReceiptInCash(), result) << state;
        EXPECT_EQ(device.Commands, sent) << state;
    }
}

TEST_F(FasyTest, LinkIncidents)
{
    // A busy answer is followed by "0;"; a NAK and a garbled answer (refused, then not
    // sent again) cost an attempt.
    device.Script = {FasyAction::Busy, FasyAction::Nak, FasyAction::Garble};
    EXPECT_TRUE(fasy().OpenDrawer());
    EXPECT_TRUE(fasy().OpenDrawer());
    EXPECT_TRUE(fasy().OpenDrawer());
    // The busy case needs one command, the NAK and the garbled answer two each: 1 + 2 + 2 = 5.
    EXPECT_EQ(device.Commands, QStringList(5, QStringLiteral("%S&")));
    EXPECT_EQ(fasy().NakCount(), 2);
    EXPECT_EQ(commEvents, (QStringList{"99 NACK", "99 NACK", "99 TimeOut"}));

    // Silence: three attempts of 48 ticks, then the cycle fails without an error text.
    commEvents.clear();
    device.Script = {FasyAction::Silent, FasyAction::Silent, FasyAction::Silent};
    EXPECT_FALSE(fasy().OpenDrawer());
    // A silent printer gives no error code or text, so callers have only the false result to go
    // by.
    EXPECT_EQ(fasy().Status().LastError.Failed, 0);
    EXPECT_EQ(fasy().Status().LastError.Text, QString());
    EXPECT_EQ(commEvents, QStringList(3, QStringLiteral("99 TimeOut")));
}

TEST_F(FasyTest, ACancelEndsTheCommandWithoutRetries)
{
    device.Script = {FasyAction::Can};
    EXPECT_FALSE(fasy().OpenDrawer());
    // After the cancel the driver sends "4*" and does not repeat the drawer command.
    EXPECT_EQ(device.Commands, (QStringList{"%S&", "4*"}));
    EXPECT_EQ(fasy().CancelCount(), 1);
    EXPECT_TRUE(commEvents.contains(QStringLiteral("99 CANCEL")));
}

TEST_F(FasyTest, SynsKeepTheWaitGoing)
{
    device.Script = {FasyAction::Syn};
    int synsLeft = 3;
    qint64 lastAt = -1;
    const auto quiet = clock.Quiet;
    // Wraps the fixture's hook and acts only when that one reports quiet. From the first quiet
    // moment after the command arrives, it sends a byte every 40 ticks: three SYNs, then the ACK
    // that ends the wait.
    clock.Quiet = [&, quiet] {
        if (!quiet())
            return false;
        if (device.Commands.isEmpty() || synsLeft < 0)
            return true;
        if (lastAt < 0)
            lastAt = clock.Now;
        if (clock.Now - lastAt < 40 * TickMilliseconds)
            return true;
        lastAt = clock.Now;
        // The counter is lowered after the comparison: 3, 2 and 1 send a SYN, 0 sends the ACK, and
        // the resulting -1 stops further bytes.
        device.Line.Send(QByteArray(1, synsLeft-- > 0 ? TFasyFPUDM::SYN : TFasyFPUDM::ACK));
        return false;
    };
    const qint64 start = clock.Now;
    EXPECT_TRUE(fasy().OpenDrawer());
    // The four gaps of 40 ticks exceed the 48 ticks of one attempt, so the single command and the
    // absence of events show that each SYN starts the wait anew.
    EXPECT_GT(clock.Now - start, 4 * 40 * TickMilliseconds);
    EXPECT_EQ(device.Commands, QStringList{QStringLiteral("%S&")});
    EXPECT_TRUE(commEvents.isEmpty());
}

TEST_F(FasyTest, TheDisplayOfThePrinterComesWithTheOpening)
{
    ASSERT_NE(fasy().GetDisplay(0), nullptr);
    auto *display = dynamic_cast<TFasyDisplayDM *>(fasy().GetDisplay(0));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->Driver, &fasy());
    EXPECT_EQ(display->Width, 20);
    QString text = QStringLiteral("ΣΥΝΟΛΟ");
    EXPECT_TRUE(display->WriteLine(1, text, 0));
    // The six letters are filled with 14 blanks to the display's width of 20.
    EXPECT_EQ(display->LineText(1), QStringLiteral("ΣΥΝΟΛΟ") + QString(14, u' '));
    // The line is kept in the display object; neither the opening nor the writing sent a byte to
    // the printer.
    EXPECT_EQ(device.Line.ReceivedCount(), 0);
}

TEST_F(FasyTest, StartSendsItsCommandThenTheHandshake)
{
    ASSERT_TRUE(fasy().StartDevice());
    EXPECT_EQ(device.Commands, QStringList{QStringLiteral("*4;+1")});
    // The number and version come from the status answers of the handshake, which are not listed
    // among the commands.
    EXPECT_EQ(fasy().Status().FiscalNumber, QStringLiteral("ΔHΓFP123456"));
    EXPECT_EQ(fasy().Status().FirmwareVersion, QStringLiteral("1.07"));
}

TEST(FasyReceiveBuffer, FramesControlBytesAndNoise)
{
    TFasyFPUDM driver;
    const QByteArray frame = TFasyDevice::Frame("A01:0:", 0x30);
    // Noise before a frame does not hide it: the parser reports code 3, and handling that code
    // empties the buffer, noise included.
    driver.ReceiveBuffer = QByteArray("zz") + frame;
    ASSERT_EQ(driver.ParseReceiveBuffer(), 3u);
    driver.HandleReceiveCode(3, 1);
    EXPECT_EQ(driver.LastAnswer, QStringLiteral("A01:0:"));
    EXPECT_EQ(driver.SequenceByte, 0x30);
    EXPECT_TRUE(driver.ReceiveBuffer.isEmpty());

    // Of several control bytes ahead of a frame the last one counts, here the ACK after a SYN. The
    // frame stays in the buffer for the next pass.
    driver.ReceiveBuffer = QByteArray("\x16z\x06") + frame;
    EXPECT_EQ(driver.ParseReceiveBuffer(), 4u);
    EXPECT_EQ(driver.LastControlChar, TFasyFPUDM::ACK);
    EXPECT_EQ(driver.ReceiveBuffer, frame);

    // Code 1 means the frame is still incomplete and more bytes are awaited.
    driver.ReceiveBuffer = frame.left(6);
    EXPECT_EQ(driver.ParseReceiveBuffer(), 1u);
    QByteArray bad = frame;
    // Flips one bit of the check byte, the last but one in the frame, which gives code 2.
    bad[bad.size() - 2] = char(bad.at(bad.size() - 2) ^ 1);
    driver.ReceiveBuffer = bad;
    EXPECT_EQ(driver.ParseReceiveBuffer(), 2u);
    // An ETX without the STX two places before it is text, not the frame's end.
    driver.ReceiveBuffer = TFasyDevice::Frame(QByteArray("A\x03" "B"), 0x30);
    EXPECT_EQ(driver.ParseReceiveBuffer(), 3u);
}

} // namespace
