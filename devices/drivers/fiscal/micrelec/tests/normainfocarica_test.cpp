/*
 * Checks the Norma and InfoCarica drivers on the same scripted device as the other models: start,
 * clock, Z report, payments, silent calls and error texts. Each test scripts the device's answers,
 * calls the driver and compares the commands sent since a remembered count. Pauses are measured on
 * a test clock whose Paused total keeps growing, so tests that make several calls compare
 * differences. The expected pauses fit 18 ticks to 1000 units of that clock: 6 ticks give 333, 15
 * give 833 and 16 give 889.
 */
#include <testsupport/devices/possettings.h>

#include "MicrelecFixture.h"

#include "devices/drivers/fiscal/micrelec/MicrelecModels.h"
#include "devices/drivers/fiscal/micrelec/NormaInfoCarica.h"

#include <functional>

namespace {

using Action = TMicrelecDevice::Action;

TEST_F(MicrelecTest, NormaAndInfoCaricaStartWithTheTwoReadsOnly)
{
    device.Answers[QStringLiteral("a/")] = QStringLiteral("123/x/ABC/ NORMA /  1.10 /");
    for (const qint32 code : { 156, 163 }) {
        SCOPED_TRACE(code);
        use(FindMicrelecModel(code)->Make());
        qsizetype before = device.Commands.size();
        ASSERT_TRUE(driver->StartDevice());
        EXPECT_EQ(commandsSince(before), QStringList({ QStringLiteral("a/"), QStringLiteral("a/") }));
        // The fiscal number is the third field of the answer followed by the first: "ABC" and
        // "123".
        EXPECT_EQ(driver->Status().FiscalNumber, QStringLiteral("ABC123"));
        EXPECT_EQ(driver->Status().FirmwareVersion, QStringLiteral("NORMA/1.10"));

        // A failing fiscal number read fails the start without the firmware read.
        before = device.Commands.size();
        device.Script.push_back({ Action::Status, 6 });
        EXPECT_FALSE(driver->StartDevice());
        EXPECT_EQ(commandsSince(before), QStringList({ QStringLiteral("a/") }));
        // A failing firmware read fails it too.
        before = device.Commands.size();
        // The first entry lets the fiscal number read through with its normal answer, so that
        // status 6 hits the second read.
        device.Script.push_back({ Action::Answer, 0 });
        device.Script.push_back({ Action::Status, 6 });
        EXPECT_FALSE(driver->StartDevice());
        EXPECT_EQ(commandsSince(before).size(), 2);

        // No EFT-POS check goes to the device.
        before = device.Commands.size();
        EXPECT_TRUE(driver->CheckEftTerminal());
        // Waits for bytes still under way, so that an unchanged count proves nothing was sent.
        QTest::qWait(5);
        EXPECT_EQ(device.Commands.size(), before);
        driver.reset();
    }
}

// The order is that of the Nova's Z report, but each "x" command ends in "/0/0" without a closing
// slash.
TEST_F(MicrelecTest, InfoCaricaZReportCommandsCarryTwoMoreFields)
{
    TInfoCaricaNetFiscalDM &d = open<TInfoCaricaNetFiscalDM>();
    // The journal transfer is no error during the Z report, as on the Nova.
    device.Script.push_back({ Action::Status, 79 });
    ASSERT_TRUE(d.PrintZReport());
    EXPECT_EQ(device.Commands,
        QStringList({ QStringLiteral("x/7/0/0"), QStringLiteral("x/2/0/0"), QStringLiteral("?/"),
            QStringLiteral("?/"), QStringLiteral("x/10/0/0") }));
    EXPECT_EQ(d.ZReportRunning, 0);

    // A failed first command still asks the status and ends with "x/10/0/0".
    const qsizetype before = device.Commands.size();
    device.Script.push_back({ Action::Status, 16 });
    EXPECT_FALSE(d.PrintZReport());
    EXPECT_EQ(commandsSince(before),
        QStringList({ QStringLiteral("x/7/0/0"), QStringLiteral("?/"), QStringLiteral("x/10/0/0") }));
}

TEST_F(MicrelecTest, InfoCaricaReadsItsClockUpToEightTimes)
{
    int clockReads = 0;
    int goodFrom = 3;
    // Answers are unreadable until read number goodFrom: the date has a letter in it and the time
    // has four digits in place of six.
    device.AnswerOf = [&](const QString &command) {
        if (command == u"t/")
            return ++clockReads < goodFrom ? QStringLiteral("3x0324/0830/")
                                           : QStringLiteral("150324/083005/");
        return QString();
    };
    TInfoCaricaNetFiscalDM &d = open<TInfoCaricaNetFiscalDM>();
    ASSERT_TRUE(d.ReadDateTime());
    EXPECT_EQ(clockReads, 3);
    EXPECT_EQ(d.GetDeviceDateTime(), QDateTime(QDate(2024, 3, 15), QTime(8, 30, 5)));
    // Three reads make two pauses, so the driver waits between attempts and not after the good
    // one.
    EXPECT_EQ(clock.Paused, 2 * 333); // 6 ticks each

    // Failed commands count as attempts.
    clockReads = 0;
    // Out of reach of the eight attempts, so no answer can be read. The two refused commands are
    // part of the eight.
    goodFrom = 100;
    device.Script.push_back({ Action::Status, 6 });
    device.Script.push_back({ Action::Status, 6 });
    EXPECT_FALSE(d.ReadDateTime());
    EXPECT_EQ(clockReads, 8);
}

// Kind, default-names flag, name, texts, command sent.
struct NormaPaymentCase
{
    qint32 kind;
    bool defaults;
    const char16_t *name;
    const char16_t *text1;
    const char16_t *command;
};

// With default names, kind 2 becomes code 11 and kind 4 becomes 21; without them, kind 2 stays 2.
// Kind 40 falls back to 1, while 31 and 32 pass unchanged. An empty name is filled in by the
// driver, except for 32. A given name is cut to eight characters with its slash turned into a
// dash: VISA/MASTERCARD becomes VISA-MAS.
TEST_F(MicrelecTest, NormaPaymentCodesAndNames)
{
    const NormaPaymentCase cases[] = {
        { 2, true, u"", u"", u"5/11/12.5//1.00/ΚΑΡΤΑ/" },
        { 2, false, u"", u"", u"5/2/12.5//1.00/ΜΕΤΡΗΤΑ/" },
        { 1, true, u"", u"", u"5/1/12.5//1.00/ΜΕΤΡΗΤΑ/" },
        { 4, true, u"", u"", u"5/21/12.5//1.00/ΕΠΙΤΑΓΗ/" },
        { 40, false, u"", u"", u"5/1/12.5//1.00/ΜΕΤΡΗΤΑ/" },
        { 31, false, u"", u"", u"5/31/12.5//1.00/ΜΕΤΡΗΤΑ/" },
        { 32, false, u"", u"", u"5/32/12.5//1.00//" },
        { 15, false, u"VISA/MASTERCARD", u"ΑΡ/123", u"5/15/12.5/ ΑΡ-123/1.00/VISA-MAS/" },
    };
    TNormaEJFiscalDM &d = open<TNormaEJFiscalDM>();
    device.Status3 = 0x04; // the receipt stays open
    for (const NormaPaymentCase &c : cases) {
        SCOPED_TRACE(c.kind);
        const qsizetype before = device.Commands.size();
        const qint64 paused = clock.Paused;
        EXPECT_TRUE(d.Payment(
            QString::fromUtf16(c.name), c.kind, 2, QString::fromUtf16(c.text1), {}, c.defaults, 12.5));
        // The whole list is compared: with the receipt still open, nothing follows the status
        // query.
        EXPECT_EQ(
            commandsSince(before), QStringList({ QString::fromUtf16(c.command), QStringLiteral("?/") }));
        EXPECT_EQ(clock.Paused - paused, 889); // 16 ticks
    }
}

// The status query after a payment gives the payment's result, whatever
// the payment command itself got: the pause follows only an accepted one.
struct NormaPaymentStatusCase
{
    const char *name;
    int paymentStatus;
    int queryStatus;
    bool result;
    qint64 paused;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of the struct. It
// makes a failure show the case's name instead of raw bytes.
void PrintTo(const NormaPaymentStatusCase &c, std::ostream *os)
{
    *os << c.name;
}

// MicrelecTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class NormaPaymentStatus : public MicrelecTest, public ::testing::WithParamInterface<NormaPaymentStatusCase>
{
};

TEST_P(NormaPaymentStatus, StatusQueryGivesTheResult)
{
    const NormaPaymentStatusCase &c = GetParam();
    TNormaEJFiscalDM &d = open<TNormaEJFiscalDM>();
    device.Status3 = 0x04;
    // The two entries are used in order: the first for the payment, the second for the status
    // query after it.
    device.Script.push_back({ Action::Status, c.paymentStatus });
    device.Script.push_back({ Action::Status, c.queryStatus });
    EXPECT_EQ(d.Payment(QString(), 1, 0, {}, {}, false, 5), c.result);
    EXPECT_EQ(device.Commands, QStringList({ QStringLiteral("5/1/5//1.00/ΜΕΤΡΗΤΑ/"), QStringLiteral("?/") }));
    EXPECT_EQ(clock.Paused, c.paused);
    // The recorded error is that of the query too: a payment refused with 12 and followed by
    // status 0 leaves code 0.
    EXPECT_EQ(d.Status().LastError.Code, c.queryStatus);
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, NormaPaymentStatus,
    ::testing::Values(NormaPaymentStatusCase { "Accepted", 0, 0, true, 889 },
        NormaPaymentStatusCase { "RefusedThenStatusPasses", 12, 0, true, 0 },
        NormaPaymentStatusCase { "AcceptedThenStatusFails", 0, 20, false, 889 },
        NormaPaymentStatusCase { "RefusedThenStatusFails", 12, 20, false, 0 }),
    [](const ::testing::TestParamInfo<NormaPaymentStatusCase> &info) {
        return std::string(info.param.name);
    });

TEST_F(MicrelecTest, NormaPaymentThatClosedTheReceiptReadsItsTimeAndNumbers)
{
    TNormaEJFiscalDM &d = open<TNormaEJFiscalDM>();

    // The payment that closed the receipt reads the receipt time and numbers.
    device.Status3 = 0;
    device.Answers[QStringLiteral("t/")] = QStringLiteral("150324/083005/");
    // The sixth field is the number of the last receipt, 41, so the next one is 42.
    device.Answers[QStringLiteral("9/")] = QStringLiteral("0/0/0/0/0/41/");
    const qsizetype before = device.Commands.size();
    ASSERT_TRUE(d.Payment(QString(), 1, 0, {}, {}, false, 5));
    EXPECT_EQ(commandsSince(before),
        QStringList({ QStringLiteral("5/1/5//1.00/ΜΕΤΡΗΤΑ/"), QStringLiteral("?/"), QStringLiteral("t/"),
            QStringLiteral("?/"), QStringLiteral("9/") }));
    EXPECT_EQ(d.GetLastReceiptTime(), QDateTime(QDate(2024, 3, 15), QTime(8, 30, 5)));
    EXPECT_EQ(d.Status().NextReceiptNo, QStringLiteral("42"));
}

// All eight calls succeed without sending anything while a non-fiscal printout is on. In fiscal
// mode, the text line, the cut, the footer and the two collection calls stay silent as well.
TEST_F(MicrelecTest, NormaDropsPlainTextAndSkipsWhatItCannotDo)
{
    TNormaEJFiscalDM &d = open<TNormaEJFiscalDM>();
    TFiscCmdRec sale;
    sale.Description = QStringLiteral("ΓΑΛΑ");
    sale.Quantity = 1;
    sale.Price = 1.2;
    sale.Value = 1.2;
    sale.Department = 1;
    const std::function<bool()> silent[] = {
        [&] { return d.PrintTextLine(QStringLiteral("ΣΧΟΛΙΟ"), 1); },
        [&] { return d.SendLine(FiscalLineKind::Sale, sale); },
        [&] { return d.SendLine(FiscalLineKind::Discount, sale); },
        [&] { return d.Payment(QString(), 1, 0, {}, {}, false, 1.2); },
        [&] { return d.CutPaper(); },
        [&] { return d.ProgramFooterLines(); },
        [&] { return d.RegisterCollection(QStringLiteral("ΤΔΑ/1"), QStringLiteral("Π-ΤΔΑ/1"), 5); },
        [&] { return d.CloseCollection(); },
    };
    EditSettings(d)->PrintMode = 1; // a non-fiscal printout
    for (const auto &run : silent)
        EXPECT_TRUE(run());
    EditSettings(d)->PrintMode = 0;
    // Entries 1 to 3, the sale, the discount and the payment, are left out because they do send
    // commands in fiscal mode. The numbers follow the order of the list above, so a new entry
    // belongs at its end.
    for (const auto &run : { silent[0], silent[4], silent[5], silent[6], silent[7] })
        EXPECT_TRUE(run());
    QTest::qWait(5);
    EXPECT_TRUE(device.Commands.isEmpty());
    // Received holds the raw bytes, so this also catches data that never became a full command.
    EXPECT_TRUE(device.Pty.Received().isEmpty());
}

// The cut differs by kind of line: a discount's text keeps 16 characters and a coupon's 15. The
// coupon's value of -2 is sent as 2, and slashes in names become dashes.
TEST_F(MicrelecTest, NormaCommands)
{
    TNormaEJFiscalDM &d = open<TNormaEJFiscalDM>();
    TFiscCmdRec discount;
    discount.Description = QStringLiteral("ΕΚΠΤΩΣΗ/ΜΕΛΟΥΣ ΚΑΡΤΑΣ");
    discount.Value = 1.5;
    TFiscCmdRec coupon;
    coupon.Description = QStringLiteral("ΚΟΥΠΟΝΙ ΠΡΟΣΦΟΡΑΣ ΕΒΔΟΜΑΔΑΣ");
    coupon.Value = -2;
    struct Case
    {
        std::function<bool()> run;
        QStringList commands;
    };
    const Case cases[] = {
        { [&] { return d.PrintZReport(); }, { QStringLiteral("x/7/1/1/") } },
        { [&] { return d.SendLine(FiscalLineKind::Discount, discount); },
            { QStringLiteral("4/1.5/ΕΚΠΤΩΣΗ-ΜΕΛΟΥΣ Κ/Εκπτωση/0/0/1/") } },
        { [&] { return d.SendLine(FiscalLineKind::Coupon, coupon); },
            { QStringLiteral("4/2/ΚΟΥΠΟΝΙ ΠΡΟΣΦΟΡ/ΚΟΥΠΟΝΙ/2/0/1/") } },
        { [&] { return d.SendClerkName(QStringLiteral("ΜΑΡΙΑ/Κ")); }, { QStringLiteral("2/ΜΑΡΙΑ-Κ/") } },
    };
    for (const Case &c : cases) {
        const qsizetype before = device.Commands.size();
        EXPECT_TRUE(c.run());
        // Comparing the full list shows that the Z report is a single command here, with no status
        // query after it.
        EXPECT_EQ(commandsSince(before), c.commands);
    }
    // Cancelling pauses 15 ticks and asks no status.
    const qsizetype before = device.Commands.size();
    const qint64 paused = clock.Paused;
    EXPECT_TRUE(d.CancelReceipt());
    EXPECT_EQ(commandsSince(before), QStringList({ QStringLiteral("+/") }));
    EXPECT_EQ(clock.Paused - paused, 833);

    // The one Z command's result is the report's.
    device.Script.push_back({ Action::Status, 16 });
    // No later query can replace this result, unlike a payment, where the status query decides.
    EXPECT_FALSE(d.PrintZReport());
    device.Script.push_back({ Action::Status, 20 });
    EXPECT_FALSE(d.CancelReceipt());

    // The payment names are kept as the device gives them.
    device.Answers[QStringLiteral("y/3/")] = QStringLiteral(" ΚΑΡΤΑ ΠΙΣΤΩΤΙΚΗ ΜΕΓΑΛΗ /");
    EditPaymentRecord(d)->Number = 3;
    ASSERT_TRUE(d.ReadPaymentNames());
    // The leading blank stays and counts towards the 19 characters kept.
    EXPECT_EQ(d.GetPaymentRecord().Name, QStringLiteral(" ΚΑΡΤΑ ΠΙΣΤΩΤΙΚΗ ΜΕ"));
}

// The drawer call serves as a plain command that passes the device's status on. Code 140 has no
// text, so its message is just a blank and the brackets; 146 fills the three places, while 7 gets
// two blanks in front.
TEST_F(MicrelecTest, NormaErrorTextsDifferFromTheNovaInTwoCodes)
{
    struct Case
    {
        int status;
        const char16_t *text;
    };
    const Case cases[] = {
        { 16, u"Ανοιχτή ημέρα\r\nΠροχωρήστε σε έκδοση Z [ 16 10H]" },
        { 146, u"Τέλος Χαρτιού [146 92H]" },
        { 140, u" [140 8CH]" },
        { 7, u"The PLU code doesn’t exist [  7 07H]" },
        { 79, u"EJ Transfer [ 79 4FH]" },
    };
    TNormaEJFiscalDM &d = open<TNormaEJFiscalDM>();
    for (const Case &c : cases) {
        device.Script.push_back({ Action::Status, c.status });
        EXPECT_FALSE(d.OpenDrawer());
        EXPECT_EQ(d.Status().LastError.Text, QString::fromUtf16(c.text));
    }
}

} // namespace
