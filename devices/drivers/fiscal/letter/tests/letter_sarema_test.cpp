/*
 * Checks what the Sarema drivers key into the register and how they react to its requests and key
 * events. A command goes out as 41 followed by key codes; for a sale or a text line the register
 * then asks for the details, and the driver answers from what it stored before keying. In the
 * other direction the register reports keys pressed on it and the driver answers or passes them on
 * as events. Settings, receipt state and scripted steps have to be in place before the call under
 * test.
 */
#include <testsupport/devices/possettings.h>

#include "LetterFixture.h"

#include "devices/drivers/fiscal/letter/SaremaEJournalDM.h"

namespace {

using Action = TLetterDevice::Action;

TFiscCmdRec line(double quantity, double price, double value = 0)
{
    TFiscCmdRec result;
    result.Description = QStringLiteral("ΚΑΦΕΣ");
    result.Quantity = quantity;
    result.Price = price;
    // A value of 0 means quantity times price, so line(1, 12.34) is worth 12.34. The discount case
    // passes -1.5 to test the sign.
    result.Value = value != 0 ? value : quantity * price;
    result.VatCode = QStringLiteral("Β");
    result.Department = 2;
    return result;
}

// A sale makes the register ask for item 1 inside the command's wait; the
// answer goes from the pre-loaded record, the register confirms with the
// journal record of the sale, and the sale is booked once.
TEST_F(LetterTest, SaremaSaleAnsweredInsideTheWait)
{
    auto &d = open<TSaremaEJournalDM>();
    int booked = 0;
    QStringList looked;
    EditEvents(d)->OnSaleLine = [&](qint32, double, double, double) { ++booked; };
    EditEvents(d)->OnLookupItem = [&](const QString &code) { looked << code; };
    ASSERT_TRUE(d.SendLine(FiscalLineKind::Sale, line(1, 12.34)));
    const QList<QByteArray> commands = device.Commands();
    // One call gives two commands: the typed keys, and the item record sent in reply to the
    // register's request.
    ASSERT_EQ(commands.size(), 2);
    EXPECT_EQ(commands[0], letterBytes("41 01 19"));
    // "F", the six code bytes, 04 00, the department, the price in at least
    // three BCD bytes, the name padded to 20.
    EXPECT_EQ(commands[1].left(13).toHex(' '), letterBytes("46 00 00 00 00 00 01 04 00 02 00 12 34").toHex(' '));
    EXPECT_EQ(ConvertCodePage(commands[1].mid(13), 5), QStringLiteral("ΚΑΦΕΣ").leftJustified(20));
    // The six code bytes hold twelve digits, 000000000001, and the look-up gets them with an
    // EAN-13 check digit. The last digit weighs 3, so the check digit is 10 - 3 = 7.
    EXPECT_EQ(looked, QStringList({QStringLiteral("0000000000017")}));
    EXPECT_EQ(booked, 1);
    // Frames go without an ACK byte after them.
    EXPECT_EQ(device.Received().left(12), letterBytes("10 02 00 00 00 00 41 01 19 10 03 5A"));
}

struct SequenceCase
{
    const char *name;
    std::function<bool(TSaremaEJournalDM &)> run;
    bool result;
    // An empty array also asserts that the refused call left the line untouched.
    QByteArray command; // the first command; empty when nothing goes out
};

class SaremaKeySequences : public LetterTest, public ::testing::WithParamInterface<SequenceCase>
{
};

TEST_P(SaremaKeySequences, SentAsTheRegisterKeys)
{
    const SequenceCase &c = GetParam();
    auto &d = open<TSaremaEJournalDM>();
    // Each case starts with the receipt marked as open, so a refusal below, such as that of the
    // cancellation, does not come from a closed receipt.
    PlantReceiptOpen(d, 1);
    EXPECT_EQ(c.run(d), c.result);
    const QList<QByteArray> commands = device.Commands();
    // Just the first command is compared, because a sale or text line is followed by answers to
    // the register's requests.
    if (c.command.isEmpty())
        EXPECT_TRUE(commands.isEmpty());
    else
        EXPECT_EQ(commands.value(0).toHex(' '), c.command.toHex(' '));
}

// Payments key the amount in cents without a point: 12.3 becomes 1 2 3 0, followed by 31 for cash
// or 36 for a card. Discounts do key the point and two decimals, so 1.5 becomes 01 0D 05 0A. A
// quantity other than one goes first and is closed by 1B, as in 02 0D 05 1B for 2.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaremaKeySequences,
    ::testing::Values(
        SequenceCase{"CashPayment", [](auto &d) { return d.Payment({}, 1, 0, {}, {}, false, 12.3); }, true,
                     letterBytes("41 01 02 03 0A 31")},
        SequenceCase{"CardPayment", [](auto &d) { return d.Payment({}, 2, 0, {}, {}, false, 12.3); }, true,
                     letterBytes("41 01 02 03 0A 36")},
        SequenceCase{"KindFiveSendsTheAmountAlone", [](auto &d) { return d.Payment({}, 5, 0, {}, {}, true, 12.3); },
                     true, letterBytes("41 01 02 03 0A")},
        SequenceCase{"QuantityKeyedFirst", [](auto &d) { return d.SendLine(FiscalLineKind::Sale, line(2.5, 2)); },
                     true, letterBytes("41 02 0D 05 1B 01 19")},
        SequenceCase{"Refund", [](auto &d) { return d.SendLine(FiscalLineKind::Refund, line(1, 2)); }, true,
                     letterBytes("41 01 1C")},
        SequenceCase{"SaleRefusedInATextDocument",
                     [](auto &d) {
                         // The mode is changed on the opened driver, just before the sale that it
                         // has to block.
                         EditSettings(d)->PrintMode = 1;
                         return d.SendLine(FiscalLineKind::Sale, line(1, 2));
                     },
                     false, {}},
        SequenceCase{"ItemDiscountFromTheAbsoluteValue",
                     [](auto &d) { return d.SendLine(FiscalLineKind::Discount, line(1, 1.5, -1.5)); }, true,
                     letterBytes("41 01 0D 05 0A 21")},
        SequenceCase{"SubtotalDiscount", [](auto &d) { return d.SubtotalDiscount({}, 3); }, true,
                     letterBytes("41 24 03 0D 0A 0A 21")},
        SequenceCase{"FeedZeroSendsNothing", [](auto &d) { return d.FeedPaper(0); }, false, {}},
        SequenceCase{"FeedTwo", [](auto &d) { return d.FeedPaper(2); }, true, letterBytes("41 F1")},
        SequenceCase{"CancelAlwaysRefused", [](auto &d) { return d.CancelReceipt(); }, false, {}},
        SequenceCase{"CloseInCash", [](auto &d) { return d.CloseReceiptCash(); }, true, letterBytes("41 31")},
        SequenceCase{"XReportWithoutReturn", [](auto &d) { return d.PrintXReport(); }, true,
                     letterBytes("41 02 0E 01 93 91")},
        SequenceCase{"TextLineUploadedAsHeader", [](auto &d) { return d.PrintTextLine(QStringLiteral("AB"), 1); },
                     true, letterBytes("41 01 19")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LetterTest, SaremaHeaderLineFetchedByTheRegister)
{
    auto &d = open<TSaremaEJournalDM>();
    ASSERT_TRUE(d.PrintTextLine(QStringLiteral("ΚΑΛΩΣ"), 1));
    const QList<QByteArray> commands = device.Commands();
    ASSERT_EQ(commands.size(), 2);
    // The answer is "M", the line number, eleven blanks, a "0" and the text between two zero
    // bytes. The zeros are added as single characters, since a plain string literal would end at
    // them.
    EXPECT_EQ(commands[1], QByteArray("M\x01", 2) + QByteArray(11, ' ') + '0' + '\0' + ConvertCodePage(QStringLiteral("ΚΑΛΩΣ"), 5) + '\0');
}

TEST_F(LetterTest, SaremaEnqBeforeEveryCommandWithSettingsByte12)
{
    // This driver is built just to read the default settings, so that the opened one differs from
    // them in a single byte.
    TSaremaEJournalDM probe;
    QByteArray settings = probe.Status().DefaultParams;
    // Byte 12 counted from one is index 11.
    settings[11] = 1;
    auto &d = open<TSaremaEJournalDM>(settings);
    ASSERT_TRUE(d.SendCommand("S"));
    ASSERT_TRUE(d.SendCommand("S"));
    // Two commands give two ENQ bytes: the enquiry is made again for the second command and not
    // once per connection.
    EXPECT_EQ(device.EnqCount(), 2);
    EXPECT_EQ(device.Received().left(1), letterBytes("05"));
}

TEST_F(LetterTest, GrilloDisplayTextFramedByZeroBytes)
{
    auto &d = open<TSaremaGrilloEJDM>();
    EXPECT_EQ(d.Status().ModelName, QStringLiteral("Sarema Grillo/EJ On-Line"));
    EXPECT_EQ(quint8(d.Status().DefaultParams.at(1)), 6);
    EXPECT_EQ(quint8(d.Status().DefaultParams.at(4)), 2);
    ASSERT_TRUE(d.DisplayText(1, QStringLiteral("AB")));
    // The text AB is 41 42, with a zero byte on either side of it.
    EXPECT_EQ(device.Commands().value(0).toHex(' '), letterBytes("41 13 06 01 01 00 41 42 00 38").toHex(' '));
}

struct GrilloZCase
{
    const char *name;
    QList<TLetterDevice::Step> steps;
    bool result;
    int commands;
};

class GrilloZReport : public LetterTest, public ::testing::WithParamInterface<GrilloZCase>
{
};

// The result comes from the first command alone. If it is refused, the second is not sent; once it
// is accepted, an error in the second leaves the result true.
TEST_P(GrilloZReport, FirstStepDecides)
{
    const GrilloZCase &c = GetParam();
    auto &d = open<TSaremaGrilloEJDM>();
    for (const TLetterDevice::Step &step : c.steps)
        device.Push(step);
    EXPECT_EQ(d.PrintZReport(), c.result);
    EXPECT_EQ(device.Commands().size(), c.commands);
    EXPECT_EQ(device.Commands().value(0), letterBytes("41 03 0E 01 93 91"));
}

INSTANTIATE_TEST_SUITE_P(Cases, GrilloZReport,
                         ::testing::Values(GrilloZCase{"Accepted", {}, true, 2},
                                           GrilloZCase{"FirstRefused", {{Action::Bel}}, false, 1},
                                           GrilloZCase{"ReturnFailsStillTrue", {{}, {Action::Error, 3}}, true, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(LetterTest, SaremaEJournalZReportTwoStepsUnderTheLongWait)
{
    auto &d = open<TSaremaEJournalDM>();
    // Both report steps take 3 s to be acknowledged; the return to mode 1 runs under the usual wait.
    for (int i = 0; i < 2; ++i)
        device.Push({Action::Answer, 0, 3000});
    EXPECT_TRUE(d.PrintZReport());
    // Three commands are the three steps sent once each. A repeat after a time-out would raise
    // this count.
    EXPECT_EQ(device.Commands().size(), 3);
    // Only the first send of a command waits longer in this register; the
    // repeats keep 9 ticks.
    EXPECT_EQ(d.TimeoutCount(), 0);
}

TEST_F(LetterTest, GrilloPriceKeyOnlyShowsAndTheCodeIsASale)
{
    auto &d = open<TSaremaGrilloEJDM>();
    QStringList looked;
    EditEvents(d)->OnLookupItem = [&](const QString &code) { looked << code; };
    // Key 0x1A without text: the price look-up start. Nothing goes to the register.
    device.SendFrame(letterBytes("42 00 00 00 00 00 00 1A"));
    // The control byte is the sign that the driver has taken the key event in, so the check after
    // it does not run too early.
    ASSERT_TRUE(waitFor([&] { return device.Controls().size() >= 1; }));
    EXPECT_EQ(d.PriceLookupPending, 0);
    // Then a scanned code: typed as a sale ("1" 0x19), the code kept for the item request.
    device.SendFrame(letterBytes("42 00 00 00 00 00 04 41 42 43 44 19"));
    ASSERT_TRUE(waitFor([&] { return looked.size() == 1; }));
    EXPECT_EQ(looked.value(0), QStringLiteral("ABCD"));
    // Being the first command on record, the typed sale also proves that the price key before it
    // sent nothing.
    EXPECT_EQ(device.Commands().value(0), letterBytes("41 01 19"));
}

TEST_F(LetterTest, SaremaRegisterKeyEventsReportPayments)
{
    auto &d = open<TSaremaEJournalDM>();
    QStringList payments;
    EditEvents(d)->OnPayment = [&] {
        payments << QStringLiteral("%1 %2 %3").arg(d.GetReportedPayment().Kind).arg(d.GetReportedPayment().Name).arg(d.GetReportedPayment().Amount);
    };
    // One key at a time, as the cashier presses them: the register waits for the "B" answer.
    const char *frames[] = {"42 00 00 00 00 00 04 31 32 33 30 31", "42 00 00 00 00 00 02 35 30 34",
                            "42 00 00 00 00 00 05 31"}; // the last truncated: no key byte, nothing reported
    for (qsizetype i = 0; i < 3; ++i) {
        device.SendFrame(letterBytes(frames[i]));
        // The truncated event is answered with "B" as well, so the count reaches three although
        // two payments are reported.
        ASSERT_TRUE(waitFor([&] { return device.Commands().size() == i + 1; }));
    }
    EXPECT_EQ(payments, QStringList({QStringLiteral("1 ΜΕΤΡΗΤΑ 12.3"), QStringLiteral("1 ΚΟΥΠΟΝΙΑ 0.5")}));
    EXPECT_EQ(device.Commands(), QList<QByteArray>({"B", "B", "B"}));
}

} // namespace
