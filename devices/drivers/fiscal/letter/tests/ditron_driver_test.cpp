/*
 * Checks the exact bytes that the Ditron and Sarema drivers send for sales, payments, reports and
 * text lines, and what they make of the device's answers. Most tests open a driver, plant a
 * receipt state or queue an answer in the simulated device, run one operation and compare the
 * device's list of commands. The journal test goes the other way: the device sends frames on its
 * own and the driver's events are collected. Answers must be queued before the operation that is
 * to meet them.
 */
#include <testsupport/devices/possettings.h>

#include "LetterFixture.h"

#include "devices/drivers/fiscal/letter/LetterPrinterDM.h"

#include <core/numbers/NumberFormat.h>

namespace {

using Action = TLetterDevice::Action;

// Value is quantity times price, so the line agrees with itself: 2 at 1.5 gives 3.
TFiscCmdRec saleLine(const QString &name, double quantity, double price, qint32 department)
{
    TFiscCmdRec line;
    line.Description = name;
    line.Quantity = quantity;
    line.Price = price;
    line.Value = quantity * price;
    line.VatCode = QStringLiteral("Γ");
    line.Department = department;
    return line;
}

// Traces one complete frame. After 10 02 come the sequence 01 and three zero bytes, then the
// payload from 41 to 18, then 10 03 and the check. The check is the XOR of the sequence, the
// payload and the closing 03, here FA. In the payload 04 is the length of the name, 02 1B the
// quantity, 01 0D 05 1A the price 1.5 with 0D as decimal point, and 03 18 the department. The last
// 06 is the driver's acknowledgement of the answer.
TEST_F(LetterTest, DitronSaleLineFrame)
{
    auto &d = open<TDitron258FiscalDM>();
    // The sequence is part of the frame and of its check, so it is fixed to make the expected
    // bytes repeatable.
    d.SequenceValue = 1;
    ASSERT_TRUE(d.SendLine(FiscalLineKind::Sale, saleLine(QStringLiteral("ΨΩΜΙ"), 2, 1.5, 3)));
    EXPECT_EQ(device.Received().left(27).toHex(' '),
              letterBytes("10 02 01 00 00 00 41 2A 13 04 D8 D9 CC C9 91 02 1B 01 0D 05 1A 03 18 10 03 FA 06")
                  .toHex(' '));
    // The item record is pre-loaded for the register's request.
    EXPECT_EQ(d.GetItemRecord().Found, 1);
    EXPECT_EQ(d.GetItemRecord().Price, 1.5);
    EXPECT_EQ(d.GetItemRecord().Department, 3);
}

// One driver operation with the result it must return and the full list of commands it must cause;
// an empty list means that nothing may be sent.
struct KeyCase
{
    const char *name;
    std::function<bool(TDitron258FiscalDM &)> run;
    bool result;
    QList<QByteArray> commands;
};

class DitronKeySequences : public LetterTest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(DitronKeySequences, SentAsTheRegisterKeys)
{
    const KeyCase &c = GetParam();
    auto &d = open<TDitron258FiscalDM>();
    // The receipt is planted as open, so the cases need no opening exchange of their own in the
    // expected commands.
    PlantReceiptOpen(d, 1);
    EXPECT_EQ(c.run(d), c.result);
    EXPECT_EQ(device.Commands(), c.commands);
}

// Numbers go out as digit keys, with 0A for the digit 0 and 0D for the decimal point: 10 is 01 0A
// and 2.5 is 02 0D 05. A quantity of 1 is left out. A refund sends its name as a command of its
// own and puts 1C ahead of the figures. The subtotal discount of -2.5 is keyed without its sign
// after 24. On the display, 04 counts the two 01 bytes and the two letters, and Ά loses its accent
// to become C1.
INSTANTIATE_TEST_SUITE_P(
    Cases, DitronKeySequences,
    ::testing::Values(
        KeyCase{"QuantityOneSendsNoQuantityKeys",
                [](auto &d) { return d.SendLine(FiscalLineKind::Sale, saleLine(QStringLiteral("AB"), 1, 10, 1)); },
                true, {letterBytes("41 2A 13 02 41 42 91 01 0A 1A 01 18")}},
        KeyCase{"Refund",
                [](auto &d) { return d.SendLine(FiscalLineKind::Refund, saleLine(QStringLiteral("AB"), 2.5, 2, 2)); },
                true, {letterBytes("41 2A 13 02 41 42 91"), letterBytes("41 1C 02 0D 05 1B 02 1A 02 18")}},
        KeyCase{"VoidWithoutFlagSendsNothing",
                [](auto &d) { return d.SendLine(FiscalLineKind::Void, saleLine(QStringLiteral("AB"), 1, 2, 1)); },
                false, {}},
        KeyCase{"VoidOfTheLastLine",
                [](auto &d) {
                    TFiscCmdRec line = saleLine(QStringLiteral("AB"), 1, 2, 1);
                    // Without this flag the same line is refused, as the case above shows; with it
                    // a single key is enough, because neither name nor amount is sent.
                    line.VoidsLastLine = 1;
                    return d.SendLine(FiscalLineKind::Void, line);
                },
                true, {letterBytes("41 1D")}},
        KeyCase{"Discount",
                [](auto &d) {
                    TFiscCmdRec line;
                    // The amount alone decides the keys: 1.5 becomes 01 0D 05, followed by 21.
                    line.Value = 1.5;
                    return d.SendLine(FiscalLineKind::Discount, line);
                },
                true, {letterBytes("41 01 0D 05 21")}},
        KeyCase{"Markup",
                [](auto &d) {
                    TFiscCmdRec line;
                    // A markup differs from a discount in its last key, 22 instead of 21; the
                    // whole amount 2 needs no decimal point.
                    line.Value = 2;
                    return d.SendLine(FiscalLineKind::Markup, line);
                },
                true, {letterBytes("41 02 22")}},
        KeyCase{"CashPayment", [](auto &d) { return d.Payment({}, 1, 0, {}, {}, true, 12.3); }, true,
                {letterBytes("41 01 02 0D 03 31")}},
        KeyCase{"KindFiveWithDefaultNamesSendsTheAmountAlone",
                [](auto &d) { return d.Payment({}, 5, 0, {}, {}, true, 10); }, true, {letterBytes("41 01 0A")}},
        KeyCase{"SubtotalDiscount", [](auto &d) { return d.SubtotalDiscount({}, -2.5); }, true,
                {letterBytes("41 24 02 0D 05 21")}},
        KeyCase{"FeedTwoLinesSendsNothing", [](auto &d) { return d.FeedPaper(2); }, false, {}},
        KeyCase{"FeedOneLineReadsTheStateFirst", [](auto &d) { return d.FeedPaper(1); }, true,
                {"S", "T", letterBytes("41 F1")}},
        KeyCase{"Clerk", [](auto &d) { return d.SetClerk(12); }, true, {letterBytes("41 01 02 27")}},
        KeyCase{"Drawer", [](auto &d) { return d.OpenDrawer(); }, true, {"A%"}},
        KeyCase{"Cancel", [](auto &d) { return d.CancelReceipt(); }, true, {letterBytes("41 3A 91")}},
        KeyCase{"XReportNumbered", [](auto &d) { return d.PrintXReportNo(4); }, true,
                {letterBytes("41 02 0E 09 93 91 04 91"), letterBytes("41 01 0E")}},
        KeyCase{"DisplayLineOne", [](auto &d) { return d.DisplayText(1, QStringLiteral("ΆΒ")); }, true,
                {letterBytes("41 13 04 01 01 C1 C2 38")}},
        KeyCase{"DisplayLineTwoRefused", [](auto &d) { return d.DisplayText(2, QStringLiteral("AB")); }, false,
                {}}),
    [](const auto &info) { return std::string(info.param.name); });

// The flag chooses between two key tables. With default names, kinds 2 and 4 become keys 6 and 2,
// while without them they keep their own numbers. A 0 stands for no key, which is why the kind 5
// payment above sends its amount alone.
TEST(DitronPaymentKeys, ByKindAndDefaultNames)
{
    struct Case
    {
        qint32 kind;
        quint8 withDefaults;
        quint8 without;
    };
    const Case cases[] = {{1, '1', '1'}, {2, '6', '2'}, {3, '3', '3'}, {4, '2', '4'}, {5, 0, '6'},
                          {6, 0, '5'},   {10, 0, '5'},  {11, 0, '1'},  {0, 0, '1'}};
    for (const Case &c : cases) {
        EXPECT_EQ(TLetterPrinterDM::PaymentKey(c.kind, true), c.withDefaults) << c.kind;
        EXPECT_EQ(TLetterPrinterDM::PaymentKey(c.kind, false), c.without) << c.kind;
    }
}

struct ReportCase
{
    const char *name;
    // How the device meets the first report step; the return to mode 1 that follows gets the
    // device's normal answer.
    TLetterDevice::Step first;
    bool result;
};

class DitronReports : public LetterTest, public ::testing::WithParamInterface<ReportCase>
{
};

// A step the device refuses is reported although the return to mode 1 is
// still sent; a step left unconfirmed (a slow print) is not judged.
TEST_P(DitronReports, EveryStepSentRefusalReported)
{
    const ReportCase &c = GetParam();
    auto &d = open<TDitron258FiscalDM>();
    // Queued after open, so that the step is spent on the report and not on the connection.
    device.Push(c.first);
    EXPECT_EQ(d.PrintXReport(), c.result);
    EXPECT_EQ(device.Commands(), QList<QByteArray>({letterBytes("41 02 0E 01 93 91"), letterBytes("41 01 0E")}));
}

INSTANTIATE_TEST_SUITE_P(Cases, DitronReports,
                         ::testing::Values(ReportCase{"Accepted", {Action::Answer}, true},
                                           ReportCase{"Bel", {Action::Bel}, false},
                                           ReportCase{"ErrorAnswer", {Action::Error, 7}, false},
                                           ReportCase{"Unconfirmed", {Action::AckOnly}, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Opening a receipt depends on the state the device reports. With 0x01 in the third status value
// the driver refuses and shows one error; once that value is 0 the same call succeeds and the
// driver holds the device's serial number and clock.
TEST_F(LetterTest, DitronReceiptAlreadyOpenIsAnError)
{
    auto &d = open<TDitron258FiscalDM>();
    int shown = 0;
    EditEvents(d)->OnErrorShown = [&] { ++shown; };
    device.SetStatus(0, 0, 0x01, 1);
    EXPECT_FALSE(d.OpenReceipt({}, {}, {}));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(d.Status().LastError.Text, QStringLiteral("Υπάρχει ανοικτή απόδειξη"));
    device.SetStatus(0, 0, 0, 1);
    EXPECT_TRUE(d.OpenReceipt({}, {}, {}));
    EXPECT_EQ(d.Status().FiscalNumber, QStringLiteral("0123456789"));
    EXPECT_EQ(d.GetDeviceDateTime(), QDateTime(QDate(2026, 12, 14), QTime(9, 30, 5)));
}

// After an error answer the driver sends a clearing command by itself. That command is accepted,
// yet the call must still return false and error 4 must stay readable for the caller.
TEST_F(LetterTest, DitronErrorClearsTheKeyboardButKeepsTheError)
{
    auto &d = open<TDitron258FiscalDM>();
    device.Push({Action::Error, 4}); // bit 2: the keyboard is locked
    EXPECT_FALSE(d.OpenDrawer());
    EXPECT_EQ(d.Status().LastError.Code, 4);
    // The explicit length 2 keeps the zero byte, at which a plain C string would end.
    EXPECT_EQ(device.Commands(), QList<QByteArray>({"A%", QByteArray("A\0", 2)}));
    EXPECT_TRUE(device.Controls().contains(QByteArray(5, char(0x1F))));
}

// With PrintMode 1 a sale is printed as text instead of being keyed. A name of up to 14 characters
// shares its line with the amount and VAT rate; a longer one takes a line to itself and the
// figures follow on the next, in the same columns. Two sales therefore give three commands.
TEST_F(LetterTest, DitronTextDocumentLines)
{
    // The number format is shared by the whole program, so the old one is kept and put back as the
    // last step.
    const NumberFormat saved = ProgramNumberFormat();
    NumberFormat format = saved;
    format.currencyDecimals = 2;
    SetProgramNumberFormat(format);
    auto &d = open<TDitron258FiscalDM>();
    // The expected text pairs the line's VAT code Γ with the last of these rates, 24.
    d.SetVatRates({0, 6.5, 13, 24});
    EditSettings(d)->PrintMode = 1;
    device.SetStatus(0, 0, 0x01, 1);
    PlantReceiptOpen(d, 1);
    TFiscCmdRec line = saleLine(QStringLiteral("ΨΩΜΙ ΟΛΙΚΗΣ ΑΛ"), 1, 1.5, 1); // 14 characters: one line
    ASSERT_TRUE(d.SendLine(FiscalLineKind::Sale, line));
    line.Description = QStringLiteral("ΨΩΜΙ ΟΛΙΚΗΣ ΑΛΕ"); // 15: two lines
    ASSERT_TRUE(d.SendLine(FiscalLineKind::Sale, line));
    const QList<QByteArray> commands = device.Commands();
    ASSERT_EQ(commands.size(), 3);
    // The text starts after five leading bytes and is in the Windows Greek code page.
    const auto text = [](const QByteArray &command) { return ConvertCodePage(command.mid(5), CodePageWindowsGreek); };
    EXPECT_EQ(text(commands[0]), QStringLiteral("ΨΩΜΙ ΟΛΙΚΗΣ ΑΛ       1,50 24,0%"));
    EXPECT_EQ(text(commands[1]), QStringLiteral("ΨΩΜΙ ΟΛΙΚΗΣ ΑΛΕ               "));
    EXPECT_EQ(text(commands[2]), QStringLiteral("                     1,50 24,0%"));
    SetProgramNumberFormat(saved);
}

// The delays run on the fixture's clock. Two answers 3 s late must pass without a timeout inside a
// Z report, while one such answer to an ordinary command must count at least one.
TEST_F(LetterTest, SaremaDI50ZReportWaitsLongerForEachStep)
{
    auto &d = open<TSaremaFiscalEJournalDM>();
    EXPECT_EQ(d.Status().ModelName, QStringLiteral("Sarema DI50/EJ"));
    EXPECT_EQ(quint8(d.Status().DefaultParams.at(1)), 8);
    // Both report steps take 3 s to be acknowledged; the return to mode 1 runs under the usual wait.
    for (int i = 0; i < 2; ++i)
        device.Push({Action::Answer, 0, 3000});
    EXPECT_TRUE(d.PrintZReport());
    EXPECT_EQ(d.TimeoutCount(), 0);
    EXPECT_EQ(device.Commands(), QList<QByteArray>({letterBytes("41 03 0E 01 93 91"), letterBytes("41 03 0E 31 91"),
                                                    letterBytes("41 01 0E")}));
    // Shows that the driver did wait for a slow step instead of moving on at once.
    EXPECT_GE(clock.Paused, 2500);
    // The same delay outside a Z report runs out the first wait.
    device.Push({Action::Answer, 0, 3000});
    d.SendCommand("S");
    EXPECT_GE(d.TimeoutCount(), 1);
}

// A refused first step makes the result false but stops nothing: the second step and the return to
// mode 1 still go out, three commands in all.
TEST_F(LetterTest, SaremaDI50SecondZStepSentWhenTheFirstFails)
{
    auto &d = open<TSaremaFiscalEJournalDM>();
    device.Push({Action::Bel});
    EXPECT_FALSE(d.PrintZReport());
    EXPECT_EQ(device.Commands().size(), 3);
}

// The register's own records become events. Amounts are packed BCD with two decimals and
// quantities have three: 20 00 is 2 and 03 00 is 3.00. The second byte gives sign and kind, so 43
// books kind 1 with -1 and -1.5. The close record carries number 0042, total 4.50 and the time;
// the next record's two payments, 2.00 and 2.50, add up to the 4.5 expected as paid.
TEST_F(LetterTest, DitronJournalRecordsBookTheRegisterSales)
{
    auto &d = open<TDitron258FiscalDM>();
    QStringList booked;
    EditEvents(d)->OnSaleLine = [&](qint32 kind, double quantity, double price, double value) {
        booked << QStringLiteral("%1 %2 %3 %4").arg(kind).arg(quantity).arg(price).arg(value);
    };
    EditEvents(d)->OnCloseReceipt = [&](const QString &number, const QDateTime &when, double total, double paid) {
        booked << QStringLiteral("close %1 %2 %3 %4").arg(number, when.toString(QStringLiteral("dd/MM/yy hh:mm"))).arg(total).arg(paid);
    };
    // Both sign bits: sign +1, line kind 3.
    device.SendFrame(letterBytes("59 C3 00 00 00 00 00 01 00 00 00 00 20 00 00 00 00 03 00"));
    device.SendFrame(letterBytes("59 43 00 00 00 00 00 01 00 00 00 00 10 00 00 00 00 01 50"));
    device.SendFrame(letterBytes("59 04 00 42 00 00 00 04 50 14 12 26 10 05"));
    device.SendFrame(letterBytes("59 07 01 00 00 00 02 00 02 00 00 00 02 50"));
    // A non-BCD field reads 0.
    device.SendFrame(letterBytes("59 03 00 00 00 00 00 01 00 00 00 00 1A 00 00 00 00 01 00"));
    // Frames that answer no command are taken between commands, so the test has to let the receive
    // path run before it compares.
    ASSERT_TRUE(waitFor([&] { return booked.size() == 4; }));
    EXPECT_EQ(booked, QStringList({QStringLiteral("3 2 0 3"), QStringLiteral("1 -1 0 -1.5"),
                                   QStringLiteral("close 0042 14/12/26 10:05 4.5 4.5"), QStringLiteral("0 0 0 1")}));
}

} // namespace
