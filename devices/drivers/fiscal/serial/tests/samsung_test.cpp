/*
 * Runs TSamsungER420FiscalDM against a simulated register on a simulated clock. A fixture test
 * opens a model from the table, prepares the register through its Answers (fields by command
 * letter) or its Script (faults for the coming commands), calls the driver and compares the
 * commands received, the status fields and the last error. The plain tests need no line: they
 * check framing, number formats and the receive buffer on the driver alone. The device outlives a
 * single command, so tests that loop over cases clear or reset what the previous case left in it.
 */
#include "SerialFixture.h"
#include <testsupport/devices/possettings.h>

#include "devices/drivers/fiscal/serial/SamsungFiscalDM.h"
#include <testsupport/devices/samsungdevice.h>

namespace {

using SamAction = TSamsungDevice::Action;

class SamsungTest : public SerialDriverTest<TSamsungDevice>
{
protected:
    // The code must be one that FindSamsungModel knows, as the model is dereferenced straight
    // after the check. The device takes its separator and on-line state from the same model entry
    // before the driver opens; with a different separator the two sides would split fields
    // differently.
    TSamsungER420FiscalDM &openModel(qint32 code, bool communicating = true)
    {
        const TSamsungModel *model = FindSamsungModel(code);
        EXPECT_NE(model, nullptr);
        device.Separator = model->AltSeparator ? 0x0F : 0x1C;
        device.Online = model->Mode == 1;
        return open(std::make_unique<TSamsungER420FiscalDM>(*model), communicating);
    }
    // The commands received with the separator shown as '|'.
    QStringList commands() const
    {
        // The loop variable is a copy on purpose: replace() changes the string in place, and
        // device.Commands must keep the real separators.
        QStringList shown;
        for (QString command : device.Commands)
            shown << command.replace(QChar(device.Separator), u'|');
        return shown;
    }
};

QByteArray hexBytes(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// The check is the byte sum cut to eight bits, then modulo 100, written as two digits. For the
// cash payment the sum is 424; 424 - 256 = 168, which gives "68". Without the cut it would be 24,
// so this case and the MILK one (897, then 129, then "29") tell the two orders apart.
TEST(SamsungFrames, CheckDigitsWrapAtEightBitsBeforeTheModulo)
{
    struct Case
    {
        QByteArray text;
        const char *frame;
    };
    // The literals are split after a separator when the next character is a hex digit; otherwise
    // the \x escape would swallow it.
    const Case cases[] = {
        {"c\x1c", "02631c323703"},
        {"p\x1c" "1\x1c", "02701c311c313703"},
        {"b\x1c" "1\x1c" "1000\x1c", "02621c311c313030301c363803"},
        {"p\x0f" "1\x0f", "02700f310f393103"},
        {"`\x1cS\x1c" "1\x1c" "2\x1c" "150\x1cMILK\x1c", "02601c531c311c321c3135301c4d494c4b1c323903"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TSamsungER420FiscalDM::Frame(c.text), hexBytes(c.frame)) << c.frame;
        // CheckFrame takes the text with its two check digits but without the 02 and 03 around
        // them, so the first and last bytes are cut off here.
        const QByteArray data = hexBytes(c.frame).mid(1, hexBytes(c.frame).size() - 2);
        EXPECT_TRUE(TSamsungER420FiscalDM::CheckFrame(data));
        QByteArray wrong = data;
        // Whatever the last check digit is, this picks another one, so the changed data can't
        // match by chance.
        wrong[wrong.size() - 1] = wrong.at(wrong.size() - 1) == '0' ? '1' : '0';
        EXPECT_FALSE(TSamsungER420FiscalDM::CheckFrame(wrong));
    }
    // One character is too short to hold two check digits and must be refused.
    EXPECT_FALSE(TSamsungER420FiscalDM::CheckFrame("1"));
    // The number in brackets is the error code as two upper-case hex digits: 7 gives [07], 30
    // gives [1E] and 97 gives [61]. A code without a text of its own leaves only the blank and the
    // brackets.
    EXPECT_EQ(TSamsungER420FiscalDM::ErrorTextOf(7), QStringLiteral(" [07]"));
    EXPECT_EQ(TSamsungER420FiscalDM::DeviceToWindowsText(QString::fromLatin1("\x14\x19 A\x1e")), QStringLiteral("ΓΠ AΩ"));
}

TEST(SamsungFrames, NumbersOfTheCommands)
{
    TSamsungER420FiscalDM driver;
    const std::pair<double, const char *> amounts[] = {{12.34, "1234"}, {0.5, "50"}, {-3, "-300"}, {0.005, "1"}};
    for (const auto &[value, text] : amounts)
        EXPECT_EQ(driver.FormatAmount(value), QString::fromLatin1(text)) << value;
    const std::pair<double, const char *> quantities[] = {{2, "2"}, {1.5, "1.5"}, {0.0625, "0.063"}};
    for (const auto &[value, text] : quantities)
        EXPECT_EQ(driver.FormatQuantity(value), QString::fromLatin1(text)) << value;
}

TEST_F(SamsungTest, CashPaymentGoesOutAsTheWorkedFrame)
{
    openModel(127);
    ASSERT_TRUE(driver->Payment({}, 1, 0, {}, {}, true, 10.0));
    // The 15 bytes are the whole exchange seen from the host: ENQ (05), the 13-byte frame for 1000
    // cents, then ACK (06) for the register's answer.
    EXPECT_EQ(awaitSent(0, 15), hexBytes("05" "02621c311c313030301c363803" "06"));
}

TEST_F(SamsungTest, OperationsSendTheirCommands)
{
    struct Case
    {
        const char *name;
        std::function<bool(TSamsungER420FiscalDM &)> run;
        QStringList sent;
    };
    TFiscCmdRec milk;
    // 29 characters long, to show the cut to 18: the sale, refund and void rows all end in "MILK
    // AND HONEY FRO".
    milk.Description = QStringLiteral("MILK AND HONEY FROM THE HILLS");
    milk.Quantity = 2;
    milk.Price = 1.5;
    milk.Value = 3;
    milk.Department = 1;
    TFiscCmdRec cheese = milk;
    cheese.Description = QStringLiteral("CHEESE");
    // Half a unit at 9.80 is worth 4.90. At level 0 the driver sends quantity 1 with the line
    // value, "1|490"; with ExactQuantity set it sends the real quantity and the unit price,
    // "0.5|980".
    cheese.Quantity = 0.5;
    cheese.Price = 9.8;
    cheese.Value = 4.9;
    cheese.Department = 2;
    TFiscCmdRec discount;
    // The sign is dropped on the way out: -1.5 is sent as 150. The last field of the "a" command
    // is 0 for a discount on a line and 1 for one on the subtotal.
    discount.Value = -1.5;
    // Some rows show results the call does not suggest. The clerk report sends "p|5|" without the
    // clerk number 7, a feed of 2 sends nothing and still succeeds, and dates go out as day,
    // month, year, while the register's own answers carry them as year, month, day.
    const Case cases[] = {
        {"drawer", [](auto &d) { return d.OpenDrawer(); }, {"c|"}},
        {"X report", [](auto &d) { return d.PrintXReport(); }, {"p|1|"}},
        {"Z report", [](auto &d) { return d.PrintZReport(); }, {"q|1|"}},
        {"typed Z", [](auto &d) { return d.PrintZReportNo(3); }, {"q|3|"}},
        {"clerk 7", [](auto &d) { return d.PrintClerkReport(7); }, {"p|5|"}},
        {"memory by Z", [](auto &d) { return d.PrintFiscalMemoryByZ(3, 5); }, {"u|3|5|"}},
        {"memory by date",
         [](auto &d) {
             return d.PrintFiscalMemoryByDate(QDateTime(QDate(2026, 1, 2), QTime()), QDateTime(QDate(2026, 2, 3), QTime()));
         },
         {"t|020126|030226|"}},
        {"feed 0", [](auto &d) { return d.FeedPaper(0); }, {"d|"}},
        {"feed 1", [](auto &d) { return d.FeedPaper(1); }, {"g|"}},
        {"feed 2", [](auto &d) { return d.FeedPaper(2); }, {}},
        {"sale", [milk](auto &d) { return d.SendLine(FiscalLineKind::Sale, milk); }, {"`|S|1|2|150|MILK AND HONEY FRO|"}},
        {"refund", [milk](auto &d) { return d.SendLine(FiscalLineKind::Refund, milk); }, {"`|R|1|2|150|MILK AND HONEY FRO|"}},
        {"void", [milk](auto &d) { return d.SendLine(FiscalLineKind::Void, milk); }, {"`|V|1|2|150|MILK AND HONEY FRO|"}},
        {"weighed at level 0", [cheese](auto &d) { return d.SendLine(FiscalLineKind::Sale, cheese); },
         {"`|S|2|1|490|CHEESE|"}},
        {"weighed at level 1",
         [cheese](auto &d) {
             d.ExactQuantity = 1;
             return d.SendLine(FiscalLineKind::Sale, cheese);
         },
         {"`|S|2|0.5|980|CHEESE|"}},
        {"discount", [discount](auto &d) { return d.SendLine(FiscalLineKind::Discount, discount); }, {"a|150|0|2|0|"}},
        {"coupon", [discount](auto &d) { return d.SendLine(FiscalLineKind::Coupon, discount); }, {"a|150|0|2|0|"}},
        {"subtotal discount", [](auto &d) { return d.SubtotalDiscount(QStringLiteral("X"), -2); }, {"a|200|0|2|1|"}},
        {"card by default names", [](auto &d) { return d.Payment({}, 2, 0, {}, {}, true, 5); }, {"b|4|500|"}},
        {"kind 6 by default names", [](auto &d) { return d.Payment({}, 6, 0, {}, {}, true, 5); }, {"b|3|500|"}},
        {"kind 7 by name", [](auto &d) { return d.Payment(QStringLiteral("X"), 7, 0, {}, {}, false, 5); }, {"b|1|500|"}},
        {"cancel", [](auto &d) { return d.CancelReceipt(); }, {"f|"}},
    };
    TSamsungER420FiscalDM &sam = openModel(127);
    for (const Case &c : cases) {
        device.Commands.clear();
        // The level 1 row sets ExactQuantity on the shared driver, so it is put back before each
        // case; otherwise later sales would be sent in the other form.
        sam.ExactQuantity = 0;
        EXPECT_TRUE(c.run(sam)) << c.name;
        EXPECT_EQ(commands(), c.sent) << c.name;
    }
}

// Lines are filled up to the print width of 24. The comment stays at the left and header and
// footer lines are centred, with an odd blank going to the left: "THANK YOU" gets 8 before and 7
// after. The T command has six fields, three for comments and then three for the footer. The
// header is one field in which each of six line places ends with the literal letters SEP, even
// when the line is empty.
TEST_F(SamsungTest, FooterAndHeaderCarryTheirLines)
{
    TSamsungER420FiscalDM &sam = openModel(127);
    Planted(sam, &TPosDriverFields::CommentLines).SetText(QStringLiteral("NOTE"));
    sam.SetFooterLines(QStringLiteral("THANK YOU"));
    sam.SetHeaderLines(QStringLiteral("SHOP\r\nSTREET 1"));
    ASSERT_TRUE(sam.ProgramFooterLines());
    ASSERT_TRUE(sam.ProgramHeader());
    EXPECT_EQ(commands(), (QStringList{u"T|NOTE" + QString(20, u' ') + u"|||" + QString(8, u' ') + u"THANK YOU"
                                           + QString(7, u' ') + u"|||",
                                       QString(u"S|" + QString(10, u' ') + u"SHOP" + QString(10, u' ') + u"SEP"
                                               + QString(8, u' ') + u"STREET 1" + QString(8, u' ')
                                               + u"SEPSEPSEPSEPSEP")}));
}

// The driver sends ENQ three times, each with a wait of at most 12 ticks, and each miss raises its
// own timeout event. The user still sees a single error, 97, after the last try.
TEST_F(SamsungTest, NoAckToEnqBeforeStartFailsWithCode97)
{
    openModel(127, false);
    device.MuteEnqs = 3;
    EXPECT_FALSE(driver->OpenDrawer());
    EXPECT_EQ(driver->Status().LastError.Failed, 1);
    EXPECT_EQ(driver->Status().LastError.Code, 97);
    EXPECT_EQ(driver->Status().LastError.Text, QStringLiteral("Δεν επικοινωνεί [61]"));
    EXPECT_EQ(device.EnqCount, 3);
    EXPECT_LE(clock.Now, 3 * 12 * TickMilliseconds);
    EXPECT_EQ(commEvents, QStringList(3, QStringLiteral("99 TimeOut")));
    EXPECT_EQ(errorsShown, 1);
}

// The two silent cases end differently. Without an ACK the command fails with 98. Once the frame
// is acknowledged the command counts as carried out, so a missing answer still returns true and
// Failed stays 0; only code 99 and its text tell the caller.
TEST_F(SamsungTest, LinkFailuresAndTheirResults)
{
    struct Case
    {
        const char *name;
        SamAction action;
        bool result;
        quint8 failed;
        qint32 code;
        const char *text;
    };
    const Case cases[] = {
        {"frame never acknowledged", SamAction::Silent, false, 1, 98, "Δεν επικοινωνεί [62]"},
        {"answer never came", SamAction::AckOnly, true, 0, 99, "Δεν επικοινωνεί [63]"},
        {"answer refused once", SamAction::Garble, true, 0, 0, ""},
        {"noise before the answer", SamAction::Noise, true, 0, 0, ""},
    };
    openModel(127);
    for (const Case &c : cases) {
        // Three entries keep the fault going for repeated tries. Garble and Noise are cut to one
        // entry, so that the next try gets a good answer and the command can recover.
        device.Script = {{c.action, 0}, {c.action, 0}, {c.action, 0}};
        if (c.action == SamAction::Garble || c.action == SamAction::Noise)
            device.Script.resize(1);
        device.Controls.clear();
        EXPECT_EQ(driver->OpenDrawer(), c.result) << c.name;
        EXPECT_EQ(driver->Status().LastError.Failed, c.failed) << c.name;
        EXPECT_EQ(driver->Status().LastError.Code, c.code) << c.name;
        EXPECT_EQ(driver->Status().LastError.Text, QString::fromUtf8(c.text)) << c.name;
        if (c.action == SamAction::Garble) {
            // The register may receive the last control byte after OpenDrawer has returned, hence
            // the wait. The bad answer is refused with NAK (15) and the repeated one accepted with
            // ACK (06).
            settleUntil([this] { return device.Controls.size() >= 2; });
            EXPECT_EQ(device.Controls, QByteArray("\x15\x06")) << c.name;
        }
        device.Script.clear();
    }
}

TEST_F(SamsungTest, DeviceErrorsFailWithTheirTexts)
{
    openModel(127);
    const std::pair<int, const char *> cases[] = {
        {1, "Λανθασμένο ΦΠΑ [01]"}, {5, "Sequence  Error [05]"}, {7, " [07]"}, {30, " [1E]"}};
    for (const auto &[error, text] : cases) {
        device.Script = {{SamAction::Answer, error}};
        EXPECT_FALSE(driver->OpenDrawer()) << error;
        EXPECT_EQ(driver->Status().LastError.Code, error);
        EXPECT_EQ(driver->Status().LastError.Text, QString::fromUtf8(text));
    }
    // The first answer field carries the error number. Text that is no number counts as no error,
    // and the successful command also clears the text left by the failures above.
    device.Answers[u'c'] = {QStringLiteral("x")};
    EXPECT_TRUE(driver->OpenDrawer());
    EXPECT_EQ(driver->Status().LastError.Text, QString());
}

// Answers are lists of fields, and each read picks fixed places from them: firmware and fiscal
// number are field 3, the receipt number is field 8, a department's name is field 4 and its VAT
// index field 7. Seven commands go out in all, three of them (F, i, x) from ReadDateAndNumbers.
TEST_F(SamsungTest, ReadsFillTheirFields)
{
    TSamsungER420FiscalDM &sam = openModel(127);
    device.Answers[u'I'] = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("2.10")};
    device.Answers[u'H'] = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("12345678")};
    device.Answers[u'F'] = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("260214"), QStringLiteral("0935")};
    device.Answers[u'i'] = {"0", "0", "0", "0", "0", "0", "0", QStringLiteral("42")};
    // The leading zeros are missing on purpose. The date is filled up to "060214", 14 February
    // 2006, and the time "5" to "0005", five past midnight.
    device.Answers[u'x'] = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("60214"), QStringLiteral("5"),
                            QStringLiteral("17")};
    // Rates come in hundredths of a percent from field 3 on and are stored from index 1: 600
    // becomes 6 and 2400 becomes 24. The unreadable "X" gives 0 without failing the read, and
    // index 0 stays 0.
    device.Answers[u'E'] = {"0", "0", QStringLiteral("600"), QStringLiteral("1300"), QStringLiteral("X"),
                            QStringLiteral("2400")};
    device.Answers[u'A'] = {"0", "0", "0", QString::fromLatin1("\x19\x1e\x14\x1b ") + QStringLiteral("A"), "0", "0",
                            QStringLiteral("2")};
    ASSERT_TRUE(sam.ReadFirmwareVersion());
    EXPECT_EQ(sam.Status().FirmwareVersion, QStringLiteral("2.10"));
    EXPECT_EQ(sam.ProtocolLevel, 0); // "2.10" is below "2.2" as text
    ASSERT_TRUE(sam.ReadFiscalNumber());
    EXPECT_EQ(sam.Status().FiscalNumber, QStringLiteral("ΓΩ12345678"));
    ASSERT_TRUE(sam.ReadDateAndNumbers());
    EXPECT_EQ(sam.GetDeviceDateTime(), QDateTime(QDate(2026, 2, 14), QTime(9, 35)));
    EXPECT_EQ(sam.Status().ReceiptOpen, 1);
    EXPECT_EQ(sam.Status().NextReceiptNo, QStringLiteral("42"));
    // A number other than 0 in field 8 belongs to the receipt now open. With 42 open, the next
    // number is 42 and the last finished one is 41.
    EXPECT_EQ(sam.Status().LastReceiptNo, QStringLiteral("41"));
    EXPECT_EQ(sam.Status().LastZDateTime, QDateTime(QDate(2006, 2, 14), QTime(0, 5)));
    EXPECT_EQ(sam.Status().LastZNumber, 17);
    TArrVatData rates;
    ASSERT_TRUE(sam.ReadVatRates(rates));
    EXPECT_EQ(rates, (TArrVatData{0, 6, 13, 0, 24, 0}));
    EditDepartmentRecord(sam)->Number = 4;
    ASSERT_TRUE(sam.ReadDepartments());
    EXPECT_EQ(sam.GetDepartmentRecord().Name, QStringLiteral("ΠΩΓΣ A"));
    EXPECT_EQ(sam.GetDepartmentRecord().VatIndex, 2);
    EXPECT_EQ(commands().mid(3, 2), (QStringList{"i|", "x|"}));
    EXPECT_EQ(commands().last(), QStringLiteral("A|4|"));

    // A 0 means that no receipt is open. The answer then holds no number, so the 42 remembered as
    // next becomes the last one and the next is cleared.
    device.Answers[u'i'][7] = QStringLiteral("0");
    ASSERT_TRUE(sam.ReadReceiptNumbers());
    EXPECT_EQ(sam.Status().ReceiptOpen, 0);
    EXPECT_EQ(sam.Status().LastReceiptNo, QStringLiteral("42"));
    EXPECT_EQ(sam.Status().NextReceiptNo, QString());
}

// An answer that came but can't be read makes the read return false. What happens to the old value
// depends on the field: the clock and the last Z number keep theirs, while a missing VAT index is
// set to 0 although the name before it was taken.
TEST_F(SamsungTest, BadFieldsGiveDefaultsOrFalse)
{
    TSamsungER420FiscalDM &sam = openModel(127);
    device.Answers[u'F'] = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("26A214")};
    device.Answers[u'A'] = {"0", "0", "0", QStringLiteral("NAME")};
    device.Answers[u'i'] = {QStringLiteral("0")};
    device.Answers[u'x'] = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("260214"), QStringLiteral("0000"),
                            QStringLiteral("Z")};
    const QDateTime before = sam.GetDeviceDateTime();
    EXPECT_FALSE(sam.ReadDateTime());
    EXPECT_EQ(sam.GetDeviceDateTime(), before);
    EditDepartmentRecord(sam)->VatIndex = 3;
    EXPECT_FALSE(sam.ReadDepartments());
    EXPECT_EQ(sam.GetDepartmentRecord().Name, QStringLiteral("NAME"));
    EXPECT_EQ(sam.GetDepartmentRecord().VatIndex, 0);
    EXPECT_FALSE(sam.ReadReceiptNumbers());
    Planted(sam, &TPosDriverFields::LastZNumber) = 9;
    device.Answers[u'F'] = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("260214"), QStringLiteral("1200")};
    device.Answers[u'i'] = {"0", "0", "0", "0", "0", "0", "0", QStringLiteral("0")};
    EXPECT_FALSE(sam.ReadDateAndNumbers());
    EXPECT_EQ(sam.Status().LastZNumber, 9);
    // An answer whose first field is no number is no error.
    device.Answers.clear();
    device.Script = {{SamAction::Answer, 0}};
    EXPECT_TRUE(sam.OpenDrawer());
}

// The counterpart to unreadable fields: when no answer comes at all, the reads return true and
// leave the values alone. A caller can't tell from the result that nothing was read; only the last
// error shows it.
TEST_F(SamsungTest, AnAnswerThatNeverCameLeavesWhatTheReadsFill)
{
    TSamsungER420FiscalDM &sam = openModel(127);
    Planted(sam, &TPosDriverFields::FiscalNumber) = QStringLiteral("KEPT");
    Planted(sam, &TPosDriverFields::FirmwareVersion) = QStringLiteral("3.0");
    sam.ProtocolLevel = 1;
    sam.SetHeaderLines(QStringLiteral("SHOP"));
    EditDepartmentRecord(sam)->Name = QStringLiteral("DAIRY");
    TArrVatData rates{0, 6, 13, 24};
    device.Script.assign(6, {SamAction::AckOnly, 0});
    EXPECT_TRUE(sam.ReadFiscalNumber());
    EXPECT_TRUE(sam.ReadFirmwareVersion());
    EXPECT_TRUE(sam.FetchHeaderLines());
    EXPECT_TRUE(sam.ReadDepartments());
    EXPECT_TRUE(sam.ReadVatRates(rates));
    EXPECT_TRUE(sam.ReadReceiptNumbers());
    EXPECT_EQ(sam.Status().FiscalNumber, QStringLiteral("KEPT"));
    EXPECT_EQ(sam.Status().FirmwareVersion, QStringLiteral("3.0"));
    EXPECT_EQ(sam.ProtocolLevel, 1);
    EXPECT_EQ(sam.GetHeaderLines().Text(), QStringLiteral("SHOP\r\n"));
    EXPECT_EQ(sam.GetDepartmentRecord().Name, QStringLiteral("DAIRY"));
    EXPECT_EQ(rates, (TArrVatData{0, 6, 13, 24}));
    EXPECT_EQ(sam.Status().LastError.Text, QStringLiteral("Δεν επικοινωνεί [63]"));
}

// Three commands in a fixed order: read the receipt state, pay the open balance from field 9 (250
// cents) in cash, then send the footer. The waiting comment "ONCE" is dropped unprinted, which
// shows in the T command's six empty fields and the emptied comment list.
TEST_F(SamsungTest, EndReceiptPaysTheBalanceAndSendsTheFooterWithoutComments)
{
    TSamsungER420FiscalDM &sam = openModel(127);
    Planted(sam, &TPosDriverFields::CommentLines).SetText(QStringLiteral("ONCE"));
    device.Answers[u'i'] = {"0", "0", "0", "0", "0", "0", "0", QStringLiteral("57"), QStringLiteral("250")};
    ASSERT_TRUE(sam.FinishReceiptInCash());
    EXPECT_EQ(commands(), (QStringList{"i|", "b|1|250|", "T|||||||"}));
    EXPECT_EQ(sam.Status().LastReceiptNo, QStringLiteral("57"));
    EXPECT_EQ(sam.GetCommentLines().Count(), 0);
}

// Level 1 starts at "2.2" for code 127, compared character by character: "2.10" and "10.1" both
// rank below it because '1' sorts before '2'. Codes 135, 145 and 155 reach level 1 even with lower
// versions. Reading the version sets ExactQuantity along with the level.
TEST_F(SamsungTest, FirmwareVersionsCompareAsText)
{
    struct Case
    {
        qint32 code;
        const char *version;
        qint32 level;
    };
    const Case cases[] = {
        {127, "2.2", 1}, {127, "2.10", 0}, {127, "10.1", 0}, {127, "3.0", 1}, {135, "1.0", 1}, {145, "1.0", 1},
        {155, "0.9", 1},
    };
    for (const Case &c : cases) {
        TSamsungER420FiscalDM &sam = openModel(c.code);
        device.Answers[u'I'] = {QStringLiteral("0"), QStringLiteral("0"), QString::fromLatin1(c.version)};
        ASSERT_TRUE(sam.ReadFirmwareVersion()) << c.code << c.version;
        EXPECT_EQ(sam.ProtocolLevel, c.level) << c.code << c.version;
        EXPECT_EQ(sam.ExactQuantity, c.level) << c.code << c.version;
        // The old driver is destroyed before the next openModel call changes the separator and
        // mode of the shared device.
        driver.reset();
    }
}

// The prefix of the fiscal number depends on model and level: code 128 puts ΧΩ in front at level 0
// and nothing at level 1, while 127 and 137 use ΓΩ at level 0. The level is set by hand, so no
// version has to be read first.
TEST_F(SamsungTest, ModelsDifferAsTheTableSays)
{
    struct Case
    {
        qint32 code;
        qint32 level;
        const char *fiscalNumber;
    };
    const Case cases[] = {{128, 0, "ΧΩ77"}, {128, 1, "77"}, {127, 0, "ΓΩ77"}, {137, 0, "ΓΩ77"}};
    for (const Case &c : cases) {
        TSamsungER420FiscalDM &sam = openModel(c.code);
        sam.ProtocolLevel = c.level;
        device.Answers[u'H'] = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("77")};
        ASSERT_TRUE(sam.ReadFiscalNumber());
        EXPECT_EQ(sam.Status().FiscalNumber, QString::fromUtf8(c.fiscalNumber)) << c.code;
        driver.reset();
    }
    EXPECT_EQ(SamsungModels().size(), 8u);
    TSamsungER420FiscalDM ej(*FindSamsungModel(155));
    EXPECT_EQ(ej.FieldSeparator, 0x0F);
    EXPECT_EQ(ej.Status().PrintWidth, 32);
    EXPECT_EQ(ej.Status().DepartmentCount, 30);
    EXPECT_EQ(ej.Status().ModelName, QStringLiteral("SAM4S ER-230 EJ Fiscal"));
}

// With the answer held back, the elapsed simulated time shows the wait in use. The report must
// wait at least 540 ticks and then put ResponseWaitTicks back to 216; otherwise each later command
// without an answer would block as long, which the drawer call checks.
TEST_F(SamsungTest, TheEr5240WaitsLongerForItsReportsOnly)
{
    TSamsungER420FiscalDM &sam = openModel(128);
    device.Script = {{SamAction::AckOnly, 0}, {SamAction::AckOnly, 0}};
    const qint64 start = clock.Now;
    EXPECT_TRUE(sam.PrintZReport());
    const qint64 zWait = clock.Now - start;
    EXPECT_GE(zWait, 540 * TickMilliseconds);
    EXPECT_EQ(sam.ResponseWaitTicks, 216);
    const qint64 drawerStart = clock.Now;
    EXPECT_TRUE(sam.OpenDrawer());
    EXPECT_LT(clock.Now - drawerStart, 300 * TickMilliseconds);
}

// This model gets the description in capitals with the accents kept, cut to 12 characters instead
// of 18. "SHOP" keeps the 10 blanks that centre it in 24 places, but the line ends after 16, and
// only one line place is sent instead of six.
TEST_F(SamsungTest, TheEr380NewSendsCapitalsAndAShortHeader)
{
    TSamsungER420FiscalDM &sam = openModel(145);
    sam.ExactQuantity = 1;
    TFiscCmdRec line;
    line.Description = QStringLiteral("γάλα φρέσκο πλήρες");
    line.Quantity = 1;
    line.Price = 1.2;
    line.Department = 3;
    ASSERT_TRUE(sam.SendLine(FiscalLineKind::Sale, line));
    sam.SetHeaderLines(QStringLiteral("SHOP"));
    ASSERT_TRUE(sam.ProgramHeader());
    EXPECT_EQ(commands(), (QStringList{QStringLiteral("`|S|3|1|120|ΓΆΛΑ ΦΡΈΣΚΟ |"),
                                       u"S|" + QString(10, u' ') + u"SHOP" + QString(2, u' ') + u"SEP"}));
}

// Error 5 is accepted only while a report runs. IgnoreSequenceError must be back at 0 afterwards,
// or the drawer command would hide the same error.
TEST_F(SamsungTest, TheEr230EjToleratesSequenceErrorsInReportsOnly)
{
    TSamsungER420FiscalDM &sam = openModel(155);
    device.Script = {{SamAction::Answer, 5}, {SamAction::Answer, 5}};
    EXPECT_TRUE(sam.PrintZReport());
    EXPECT_EQ(sam.Status().LastError.Text, QString());
    EXPECT_EQ(sam.IgnoreSequenceError, 0);
    EXPECT_FALSE(sam.OpenDrawer());
    EXPECT_EQ(sam.Status().LastError.Text, QStringLiteral("Sequence  Error [05]"));
    EXPECT_EQ(commands(), (QStringList{"q|1|", "c|"}));
}

TEST_F(SamsungTest, AnOnLineRegisterIsNotWaitedFor)
{
    TSamsungER420FiscalDM &sam = openModel(26);
    const qint64 start = clock.Now;
    EXPECT_TRUE(sam.OpenDrawer());
    // The off-line models wait for an answer frame after the ACK; for the on-line model the
    // command ends without one and leaves no error.
    EXPECT_LT(clock.Now - start, 10 * TickMilliseconds);
    EXPECT_EQ(sam.Status().LastError.Code, 0);
    // A frame the register sends on its own is acknowledged, one with "3" in field 5 refused.
    sam.ReceivedFrame = QByteArray("1\x1c" "2\x1c" "3\x1c" "4\x1c" "3\x1c" "00");
    const qsizetype before = sentSoFar();
    sam.ProcessEcrFrame();
    sam.ReceivedFrame = QByteArray("1\x1c" "2\x1c" "3\x1c" "4\x1c" "5\x1c" "00");
    sam.ProcessEcrFrame();
    EXPECT_EQ(awaitSent(before, 2), QByteArray("\x15\x06"));
}

// While a command is under way, IsConnected must not put a second one on the line, so it answers
// true without asking. When idle it asks for the fiscal number (H) and leaves the busy flag at 0.
TEST_F(SamsungTest, IsConnectedAnswersAtOnceDuringACommand)
{
    TSamsungER420FiscalDM &sam = openModel(127);
    sam.CommandBusy = 1;
    EXPECT_TRUE(sam.IsConnected());
    EXPECT_TRUE(device.Commands.isEmpty());
    sam.CommandBusy = 0;
    EXPECT_TRUE(sam.IsConnected());
    EXPECT_EQ(commands(), QStringList{"H|"});
    EXPECT_EQ(sam.CommandBusy, 0);
}

// ParseReceiveBuffer returns 0 for nothing usable, 1 for an incomplete frame, 2 for a bad check, 3
// for a good frame and 4 for a control byte. One call takes all complete frames and keeps the
// last, so field 2 is "B".
TEST(SamsungReceiveBuffer, FramesAndControlBytes)
{
    TSamsungER420FiscalDM driver;
    const QByteArray first = TSamsungDevice::Frame("0\x1c" "A\x1c");
    const QByteArray second = TSamsungDevice::Frame("0\x1c" "B\x1c");
    driver.ReceiveBuffer = first + second;
    EXPECT_EQ(driver.ParseReceiveBuffer(), 3u);
    EXPECT_EQ(driver.AnswerField(2), QStringLiteral("B"));
    EXPECT_TRUE(driver.ReceiveBuffer.isEmpty());

    driver.ReceiveBuffer = QByteArray("zz") + first;
    EXPECT_EQ(driver.ParseReceiveBuffer(), 3u);
    EXPECT_TRUE(driver.ReceiveBuffer.isEmpty());

    // Noise ahead of a frame is thrown away with it, but noise alone stays in the buffer.
    driver.ReceiveBuffer = QByteArray("zz");
    EXPECT_EQ(driver.ParseReceiveBuffer(), 0u);
    EXPECT_EQ(driver.ReceiveBuffer, QByteArray("zz"));

    // A control byte ahead of a frame is reported by itself. The noise after it goes, and the
    // frame waits whole for the next call.
    driver.ReceiveBuffer = QByteArray("\x06z") + first;
    EXPECT_EQ(driver.ParseReceiveBuffer(), 4u);
    EXPECT_EQ(driver.LastControlChar, 0x06);
    EXPECT_EQ(driver.ReceiveBuffer, first);

    driver.ReceiveBuffer = first.left(5);
    EXPECT_EQ(driver.ParseReceiveBuffer(), 1u);

    QByteArray bad = first;
    // The last byte closes the frame, so the second check digit is the one before it.
    bad[bad.size() - 2] = bad.at(bad.size() - 2) == '9' ? '0' : '9';
    driver.ReceiveBuffer = bad;
    EXPECT_EQ(driver.ParseReceiveBuffer(), 2u);
    EXPECT_EQ(driver.AnswerField(7), QString());
}

} // namespace
