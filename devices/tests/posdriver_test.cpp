/*
 * Tests the base driver: its text lists, line fitting, connection states, receipt numbers,
 * payments, coupons and trace file. Most tests plant values straight into the driver's fields,
 * call one method and read the outcome from Status(), from the getters or from the calls that a
 * recording or small derived driver has noted. The connection tests follow the state from Open
 * through Communicating to Closed, with the error states on the way. The peripheral attacher and
 * the program folder are settings of the whole process, so the tests that change them put them
 * back.
 */
#include <testsupport/devices/possettings.h>
#include <testsupport/devices/recordingposdm.h>

#include "devices/peripherals/T_CashDrawerDM.h"
#include "devices/peripherals/T_CashScaleDM.h"
#include "devices/peripherals/T_CustomerDisplayDM.h"

#include <core/appfolder.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ModalResult.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Records layouts: the fields in the order the interface gives them.
static_assert(sizeof(TFiscCmdRec{.Description = {}, .ExtraText = {}, .QuantityText = {}, .AdjustmentText = {},
                                 .Quantity = 1, .Price = 2, .Value = 2, .VatCode = {}, .Department = 1,
                                 .VoidsLastLine = 0, .DeviceDepartment = 0, .SaleTypeId = 0, .SaleTypeText1 = {},
                                 .SaleTypeText2 = {}}) > 0);
// C++ accepts designated initialisers in declaration order only, so renaming or swapping a field
// stops the build here. The comparison with 0 is true for any type; the check lies in the
// initialiser, which sizeof does not evaluate.
static_assert(sizeof(TFiscSaleRec{.DocumentKind = {}, .ReceiptNo = {}, .Cashier = {}, .DateTime = {}, .UserId = {},
                                  .CustomerTaxNumber = {}, .ReceiptValue = 0}) > 0);
static_assert(sizeof(TPointOfSalesError{.Failed = 1, .Code = -1, .Text = {}}) > 0);
static_assert(sizeof(TDepData{.VatIndex = 1, .Name = {}, .DefaultForVat = 1}) > 0);

struct GetLineCase
{
    const char16_t *stored;
    const char16_t *text;
    int style;
};

TEST(PosText, GetLineReadsTheStylePrefix)
{
    // A "#" followed by another character is a prefix and is cut off. Digits 1 to 4 give the
    // style, while "x" and 5 fall back to style 1. A lone "#" has nothing after it and stays as
    // text.
    const GetLineCase cases[] = {
        {u"#3ΣΥΝΟΛΟ", u"ΣΥΝΟΛΟ", 3}, {u"#1Α", u"Α", 1},   {u"#4", u"", 4},
        {u"#xΚΑΛΗ ΜΕΡΑ", u"ΚΑΛΗ ΜΕΡΑ", 1}, {u"#", u"#", 1}, {u"ΑΠΛΗ", u"ΑΠΛΗ", 1},
        {u"#5ΠΕΝΤΕ", u"ΠΕΝΤΕ", 1},
    };
    for (const GetLineCase &c : cases) {
        TPosText list;
        list.Add(QString::fromUtf16(c.stored));
        const TPosLine line = list.GetLine(1, false, 0);
        EXPECT_EQ(line.Text, QString::fromUtf16(c.text)) << QString::fromUtf16(c.stored).toStdString();
        EXPECT_EQ(line.Style, c.style) << QString::fromUtf16(c.stored).toStdString();
    }
    TPosText list;
    list.Add(QStringLiteral("#2Α"));
    // Line numbers start at 1, so 2 is past the end of this one-line list; the answer is an empty
    // text in style 1, not an error.
    EXPECT_EQ(list.GetLine(2, false, 0).Text, QString());
    EXPECT_EQ(list.GetLine(2, false, 0).Style, 1);
}

TEST(PosText, GetLineFitsThroughTheOwner)
{
    T_PointOfSalesDM driver;
    // The list belongs to the driver and takes the width from it when fitting is asked for.
    // ΚΑΤΑΣΤΗΜΑ has 9 letters after trimming, so centring in 10 leaves one blank, which goes to
    // the left. ΑΘΗΝΑ exactly fills the 5 columns that style 3 leaves.
    Planted(driver, &TPosDriverFields::PrintWidth) = 10;
    driver.SetHeaderLines(QStringLiteral("  ΚΑΤΑΣΤΗΜΑ  \r\n#3ΑΘΗΝΑ\r\nΑ\r\nΒ"));
    EXPECT_EQ(driver.GetHeaderLines().Count(), 4);
    EXPECT_EQ(driver.GetHeaderLines().GetLine(1, true, 2).Text, QStringLiteral(" ΚΑΤΑΣΤΗΜΑ"));
    const TPosLine wide = driver.GetHeaderLines().GetLine(2, true, 1);
    EXPECT_EQ(wide.Text, QStringLiteral("ΑΘΗΝΑ")); // style 3 halves the width
    EXPECT_EQ(wide.Style, 3);
    EXPECT_EQ(driver.GetHeaderLines().GetLine(3, true, 0).Text, QStringLiteral("Α         "));
}

TEST(PosText, SetLineAppendsAtMostOneLine)
{
    TPosText list;
    // The line break after Γ ends the third line and does not start a fourth, so Count is 3.
    list.SetText(QStringLiteral("Α\r\nΒ\r\nΓ\r\n"));
    ASSERT_EQ(list.Count(), 3);

    list.SetLine(5, TPosLine{QStringLiteral("Ε"), 1}, 0);
    EXPECT_EQ(list.Lines(), QStringList({QStringLiteral("Α"), QStringLiteral("Β"), QStringLiteral("Γ"), QString()}));

    // Style 3 is written in front of the text as "#3"; style 1 is the default and gets no prefix,
    // as ΣΤ shows.
    list.SetLine(5, TPosLine{QStringLiteral("Ε"), 3}, 0);
    EXPECT_EQ(list.Strings(4), QStringLiteral("#3Ε"));
    list.SetLine(6, TPosLine{QStringLiteral("ΣΤ"), 1}, 0);
    EXPECT_EQ(list.Strings(5), QStringLiteral("ΣΤ"));
    EXPECT_EQ(list.Text(), QStringLiteral("Α\r\nΒ\r\nΓ\r\n\r\n#3Ε\r\nΣΤ\r\n"));

    // Only the line at the end of the list can be set.
    list.SetLine(2, TPosLine{QStringLiteral("Χ"), 2}, 0);
    EXPECT_EQ(list.Strings(1), QStringLiteral("Β"));
}

struct FormatCase
{
    const char16_t *text;
    int width;
    int style;
    int alignment;
    const char16_t *expected;
};

TEST(FormatTextLine, FitsTextToThePrintWidth)
{
    // Alignment 0 pads on the right, 1 on the left and 2 on both sides, with the odd blank going
    // left: ΑΒΓ in 10 gets 4 and 3. Styles 3 and 4 halve the width and round down, so 11 becomes
    // 5. Text is trimmed before fitting, and for an unknown alignment such as 7 that is the sole
    // change.
    const FormatCase cases[] = {
        {u"0123456789", 40, 1, 2, u"               0123456789               "},
        {u"ΑΒΓ", 10, 1, 0, u"ΑΒΓ       "},
        {u"ΑΒΓ", 10, 1, 1, u"       ΑΒΓ"},
        {u"ΑΒΓ", 10, 1, 2, u"    ΑΒΓ   "},
        {u"  ΑΒΓ \t", 10, 3, 2, u" ΑΒΓ "},
        {u"ΑΒΓ", 11, 4, 1, u"  ΑΒΓ"},
        {u"0123456789ABCD", 10, 1, 0, u"0123456789"},
        {u"0123456789ABCD", 10, 1, 1, u"0123456789"},
        {u"0123456789ABCD", 10, 1, 2, u"01234567  "}, // half the spare room is taken off the left part
        {u"  ΑΒΓ  ", 10, 1, 7, u"ΑΒΓ"},
    };
    for (const FormatCase &c : cases) {
        T_PointOfSalesDM driver;
        Planted(driver, &TPosDriverFields::PrintWidth) = c.width;
        EXPECT_EQ(driver.FormatTextLine(QString::fromUtf16(c.text), quint8(c.style), c.alignment),
                  QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.text).toStdString() << " alignment " << c.alignment;
    }
    T_PointOfSalesDM driver;
    Planted(driver, &TPosDriverFields::PrintWidth) = 5;
    EXPECT_EQ(driver.GetUnderline(), QStringLiteral("_____"));
}

TEST(PrintHeaderLines, PrintsAtMostSixCentredLines)
{
    RecordingPosDM driver;
    Planted(driver, &TPosDriverFields::PrintWidth) = 6;
    // No header lines is a success with nothing printed, not a failure.
    EXPECT_TRUE(driver.PrintHeaderLines());
    EXPECT_TRUE(driver.printed.isEmpty());

    // Eight lines are stored and six must be printed. The second has style 3, so it is centred in
    // 3 columns instead of 6: " Α2" against "  Γ1  ".
    for (int i = 1; i <= 8; ++i)
        Planted(driver, &TPosDriverFields::HeaderLines).Add(i == 2 ? QStringLiteral("#3Α2") : QStringLiteral("Γ") + QString::number(i));
    EXPECT_TRUE(driver.PrintHeaderLines());
    EXPECT_EQ(driver.printed, QStringList({QStringLiteral("  Γ1  "), QStringLiteral(" Α2"), QStringLiteral("  Γ3  "),
                                           QStringLiteral("  Γ4  "), QStringLiteral("  Γ5  "), QStringLiteral("  Γ6  ")}));
    EXPECT_EQ(driver.printedStyles.at(1), 3);

    driver.printed.clear();
    driver.SetFooterLines(QStringLiteral("Ε1\r\nΕ2\r\nΕ3\r\nΕ4"));
    // The second of four lines fails, so printing stops there and the result is false. The size of
    // 2 includes the failed line, because the recording driver notes it as well.
    driver.failPrintAtLine = 2;
    EXPECT_FALSE(driver.PrintFooterLines());
    EXPECT_EQ(driver.printed.size(), 2);
}

class DriverLifecycle : public ::testing::Test
{
protected:
    // The attacher set in a test holds that test's locals by reference and would outlive them in
    // the static setting, so it is cleared after each test.
    void TearDown() override { T_PointOfSalesDM::SetPeripheralAttacher({}); }
};

TEST_F(DriverLifecycle, ConnectUsesTheDefaultSettingsAndAttachesPeripherals)
{
    RecordingPosDM driver;
    // The length is given explicitly because the literal starts with a zero byte and would
    // otherwise be taken as empty.
    Planted(driver, &TPosDriverFields::DefaultParams) = QByteArray("\x00\x0A\x00\x01\x01\x01", 6);
    int attached = 0;
    // The attacher must find the driver already in state Open, since it attaches peripherals to a
    // device that is ready.
    T_PointOfSalesDM::SetPeripheralAttacher([&](T_PointOfSalesDM &d) {
        EXPECT_EQ(&d, &driver);
        EXPECT_EQ(d.Status().State, PosDriverState::Open);
        ++attached;
    });
    EXPECT_TRUE(driver.Connect({}, QStringLiteral("p2"), QStringLiteral("1"), QStringLiteral("eft"),
                               QStringLiteral("adv"), QStringLiteral("cash"), QStringLiteral("eft2")));
    // An empty configuration is replaced by the driver's default, while a given one, "x" below, is
    // kept even when the open fails.
    EXPECT_EQ(driver.Settings().Params, driver.Status().DefaultParams);
    EXPECT_EQ(driver.Settings().Params2, QStringLiteral("p2"));
    EXPECT_EQ(driver.Settings().Eft2Params, QStringLiteral("eft2"));
    EXPECT_EQ(driver.Status().State, PosDriverState::Open);
    EXPECT_EQ(attached, 1);
    EXPECT_TRUE(driver.Status().OpenedAt.isValid());

    driver.openResult = false;
    EXPECT_FALSE(driver.Connect(QByteArray("x"), {}, {}, {}, {}, {}, {}));
    EXPECT_EQ(driver.Status().State, PosDriverState::PortError);
    EXPECT_EQ(attached, 1);
    EXPECT_EQ(driver.Settings().Params, QByteArray("x"));

    // A failed open normally ends in PortError. If the driver has already set a more exact state
    // during the attempt, such as DriverError, that one must survive.
    driver.stateAfterFailedOpen = PosDriverState::DriverError;
    EXPECT_FALSE(driver.Connect(QByteArray("x"), {}, {}, {}, {}, {}, {}));
    EXPECT_EQ(driver.Status().State, PosDriverState::DriverError);
}

TEST_F(DriverLifecycle, StartAsksForConfirmation)
{
    T_PointOfSalesDM driver;
    // The planted version and header line stand for data from an earlier session. Start must clear
    // both, so that old values are not shown as the device's own.
    Planted(driver, &TPosDriverFields::FirmwareVersion) = QStringLiteral("old");
    Planted(driver, &TPosDriverFields::HeaderLines).Add(QStringLiteral("ΑΠΟ ΤΟΝ ΚΑΤΟΧΟ"));
    int asked = 0;
    EditEvents(driver)->OnConfirmStart = [&] {
        ++asked;
        return true;
    };
    EXPECT_TRUE(driver.Start());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(driver.Status().State, PosDriverState::Communicating);
    EXPECT_EQ(driver.Status().TillOpen, 1);
    EXPECT_EQ(driver.GetHeaderLines().Count(), 0);
    EXPECT_TRUE(driver.Status().FirmwareVersion.isEmpty());
    EXPECT_TRUE(driver.Status().LastContact.isValid());

    Planted(driver, &TPosDriverFields::State) = PosDriverState::Open;
    // A refusal leaves the state at Open: the user's "no" is not a communication error and must
    // not be recorded as one.
    EditEvents(driver)->OnConfirmStart = [] { return false; };
    EXPECT_FALSE(driver.Start());
    EXPECT_EQ(driver.Status().State, PosDriverState::Open);
}

// Fails at reading the fiscal number, a step that both Start and CheckConnection depend on, so one
// override covers the two.
class UnreachableDevice final : public T_PointOfSalesDM
{
public:
    bool ReadFiscalNumber() override { return false; }
};

TEST_F(DriverLifecycle, FailedStartAndCheckMarkTheDeviceSilent)
{
    UnreachableDevice driver;
    EXPECT_FALSE(driver.Start());
    EXPECT_EQ(driver.Status().State, PosDriverState::NotCommunicating);
    // Planted so that the check has something to change; after the failed Start the state is
    // already NotCommunicating and the second expectation would prove nothing.
    Planted(driver, &TPosDriverFields::State) = PosDriverState::Communicating;
    EXPECT_FALSE(driver.CheckConnection());
    EXPECT_EQ(driver.Status().State, PosDriverState::NotCommunicating);
}

TEST_F(DriverLifecycle, CheckAfterAPortErrorDoesNotTalkToTheDevice)
{
    RecordingPosDM driver;
    driver.openResult = false;
    EXPECT_FALSE(driver.Connect(QByteArray("x"), {}, {}, {}, {}, {}, {}));
    EXPECT_FALSE(driver.CheckConnection());
    // In state PortError the check answers false at once, without a question to the device. From
    // Open it asks once, and a good answer raises the state to Communicating.
    EXPECT_EQ(driver.isConnectedCalls, 0);

    Planted(driver, &TPosDriverFields::State) = PosDriverState::Open;
    EXPECT_TRUE(driver.CheckConnection());
    EXPECT_EQ(driver.isConnectedCalls, 1);
    EXPECT_EQ(driver.Status().State, PosDriverState::Communicating);
}

class CountingScale final : public T_CashScaleDM
{
public:
    int &closed;
    explicit CountingScale(int &counter) : closed(counter) {}
    bool CloseScale() override
    {
        ++closed;
        return true;
    }
};

// Notes both text lines at the moment of closing, which shows that the closed-till message was put
// on the display before it was shut.
class ClosingDisplay final : public T_CustomerDisplayDM
{
public:
    QStringList &log;
    explicit ClosingDisplay(QStringList &l) : log(l) {}
    bool CloseDisplay() override
    {
        log << QStringLiteral("close ") + LineText(1).trimmed() + u'|' + LineText(2).trimmed();
        return true;
    }
};

TEST_F(DriverLifecycle, DisconnectShutsDisplaysAndFreesPeripherals)
{
    // The fakes refer to log and scaleClosed, which are destroyed before the driver because they
    // are declared after it. Disconnect must therefore free the peripherals within the test.
    RecordingPosDM driver;
    QStringList log;
    int scaleClosed = 0;
    for (int place : {0, 1, 2}) {
        Planted(driver, &TPosDriverFields::Displays)[place] = std::make_unique<ClosingDisplay>(log);
        driver.GetDisplay(place)->SetIdleMessage(QStringLiteral("ΚΑΛΩΣ ΗΡΘΑΤΕ"));
        driver.GetDisplay(place)->Connect(&driver, {});
    }
    // Of the three displays, place 2 is skipped for its port error and place 0 because the device
    // is not communicating. One log entry is left, from place 1, yet the places are emptied in the
    // end, including those that were not shut.
    driver.GetDisplay(2)->State = 2; // port error: not shut
    Planted(driver, &TPosDriverFields::Scale) = std::make_unique<CountingScale>(scaleClosed);
    Planted(driver, &TPosDriverFields::State) = PosDriverState::Open; // not communicating: the device's own display (place 0) stays as it is

    EXPECT_TRUE(driver.Disconnect());
    EXPECT_EQ(log, QStringList({QStringLiteral("close ΤΑΜΕΙΟ ΚΛΕΙΣΤΟ|ΤΑΜΕΙΟ ΚΛΕΙΣΤΟ")}));
    EXPECT_EQ(scaleClosed, 1);
    for (int place = 0; place < T_PointOfSalesDM::DisplayPlaces; ++place)
        EXPECT_EQ(driver.GetDisplay(place), nullptr);
    EXPECT_EQ(driver.GetScale(), nullptr);
    EXPECT_EQ(driver.Status().State, PosDriverState::Closed);
    EXPECT_FALSE(driver.Status().OpenedAt.isValid());
    // The device itself is closed last among the recorded calls.
    EXPECT_EQ(driver.calls.last(), QStringLiteral("CloseDevice"));
}

struct ReceiptNoCase
{
    const char16_t *last;
    const char16_t *next;
    const char16_t *expectedNext;
    const char16_t *expectedLast;
};

TEST(ReceiptNumbers, DeriveTheMissingNumber)
{
    // The missing number comes from the other by adding or subtracting 1 in its trailing digits.
    // Leading zeros are kept, so A0099 gives A0100 and B1000 goes back to B0999, and the number
    // grows when needed, A99 to A100. Text without digits counts as 0: ΑΒ is followed by ΑΒ1 and
    // preceded by ΑΒ0. Two empty values stay empty, and two given ones, 7 and 12, are not adjusted
    // to each other.
    const ReceiptNoCase cases[] = {
        {u"A0099", u"", u"A0100", u"A0099"}, {u"A99", u"", u"A100", u"A99"},
        {u"", u"B0100", u"B0100", u"B0099"}, {u"", u"B1000", u"B1000", u"B0999"},
        {u"ΑΒ", u"", u"ΑΒ1", u"ΑΒ"},         {u"", u"ΑΒ", u"ΑΒ", u"ΑΒ0"},
        {u"0009", u"", u"0010", u"0009"},    {u"", u"", u"", u""},
        {u"7", u"12", u"12", u"7"},
    };
    for (const ReceiptNoCase &c : cases) {
        T_PointOfSalesDM driver;
        Planted(driver, &TPosDriverFields::LastReceiptNo) = QString::fromUtf16(c.last);
        Planted(driver, &TPosDriverFields::NextReceiptNo) = QString::fromUtf16(c.next);
        EXPECT_EQ(driver.GetNextReceiptNo(false), QString::fromUtf16(c.expectedNext));
        EXPECT_EQ(driver.GetLastReceiptNo(false), QString::fromUtf16(c.expectedLast));
    }
    T_PointOfSalesDM driver;
    Planted(driver, &TPosDriverFields::LastZNumber) = 41;
    EXPECT_EQ(driver.GetNextZNumber(), 42);
    EXPECT_FALSE(driver.HasLastReceiptTime());
}

TEST(Payments, DefaultNamesForTheFirstThreeKinds)
{
    struct Case
    {
        const char16_t *name;
        int kind;
        bool defaults;
        const char16_t *sent;
        int defaultUsed;
    };
    const Case cases[] = {{u"", 1, true, u"ΜΕΤΡΗΤΑ", 1}, {u"", 2, true, u"ΚΑΡΤΑ", 1}, {u"", 3, true, u"ΕΠΙΤΑΓΗ", 1},
                          {u"", 4, true, u"", 0},        {u"", 1, false, u"", 0},     {u"VISA", 2, true, u"VISA", 0}};
    for (const Case &c : cases) {
        RecordingPosDM driver;
        // Planted as 1, so the cases that expect 0 prove that the flag is reset on each payment
        // and not merely left alone.
        Planted(driver, &TPosDriverFields::DefaultNameUsed) = 1;
        // A default name needs three things: an empty name, kind 1 to 3, and the defaults argument
        // set. VISA is therefore sent as it is, and kind 4 goes out without a name.
        EXPECT_TRUE(driver.AddPayment(QString::fromUtf16(c.name), c.kind, 0, {}, {}, c.defaults, 10));
        EXPECT_EQ(driver.calls.last(),
                  QStringLiteral("Payment ") + QString::fromUtf16(c.sent) + u' ' + QString::number(c.kind));
        EXPECT_EQ(driver.Status().DefaultNameUsed, c.defaultUsed);
    }
}

// Records its steps in order and lets a test fail the preparing or the printing, the two steps on
// either side of the question to the user.
class CouponDevice final : public T_PointOfSalesDM
{
public:
    bool prepareResult = true;
    bool printResult = true;
    QStringList steps;
    bool PrepareCoupon(const QString &text) override
    {
        steps << QStringLiteral("prepare ") + text;
        return prepareResult;
    }
    bool PrintCouponText(const QString &text) override
    {
        steps << QStringLiteral("print ") + text;
        return printResult;
    }
    bool FinishCoupon() override
    {
        steps << QStringLiteral("finish");
        return true;
    }
};

TEST(PrintCoupon, AsksForTheSlipBetweenPreparingAndPrinting)
{
    QStringList questions;
    int answer = mrYes;
    // Answers the message box in place of a user. The variable answer is captured by reference, so
    // each assignment below changes the reply to the next question.
    MessageAnswerer answerer([&](const MessageRequest &request) {
        questions << request.text;
        return answer;
    });

    CouponDevice device;
    // The first text is what gets prepared and printed; the second appears in the question. The
    // steps show that both printing steps received the first text and that finishing came last.
    EXPECT_EQ(device.PrintCoupon(QStringLiteral("ΚΟΥΠΟΝΙ 5€"), QStringLiteral("ΔΩΡΟ")), mrYes);
    EXPECT_EQ(questions, QStringList({QStringLiteral("Εισαγωγή κουπονιού: ΔΩΡΟ")}));
    EXPECT_EQ(device.steps, QStringList({QStringLiteral("prepare ΚΟΥΠΟΝΙ 5€"), QStringLiteral("print ΚΟΥΠΟΝΙ 5€"),
                                         QStringLiteral("finish")}));

    // Cancel and no are returned as different values, so the caller can tell them apart. A
    // printing failure after a "yes" is reported as mrNo.
    answer = mrCancel;
    EXPECT_EQ(device.PrintCoupon(QStringLiteral("Κ"), QString()), mrCancel);
    answer = mrNo;
    EXPECT_EQ(device.PrintCoupon(QStringLiteral("Κ"), QString()), mrNo);

    answer = mrYes;
    device.printResult = false;
    EXPECT_EQ(device.PrintCoupon(QStringLiteral("Κ"), QString()), mrNo);

    device.prepareResult = false;
    // Cleared because earlier calls have asked already. If preparing fails, the user must not be
    // told to insert a slip, so no question may be added.
    questions.clear();
    EXPECT_EQ(device.PrintCoupon(QStringLiteral("Κ"), QString()), mrNo);
    EXPECT_TRUE(questions.isEmpty());
}

class CountingDrawer final : public T_CashDrawerDM
{
public:
    bool OpenDrawer() override { return false; }
};

TEST(DeviceCommands, ReportsClearZInfoAndDrawersAnswerForThemselves)
{
    RecordingPosDM driver;
    // Totals of the previous Z. Running a report must reset them to 0, so that old figures are not
    // taken for the new report's.
    Planted(driver, &TPosDriverFields::ZInfo).ZNumber = 12;
    Planted(driver, &TPosDriverFields::ZInfo).Counter1 = 3;
    EXPECT_TRUE(driver.RunZReportNo(2));
    EXPECT_EQ(driver.Status().ZInfo.ZNumber, 0);
    EXPECT_EQ(driver.Status().ZInfo.Counter1, 0);
    EXPECT_EQ(driver.calls.last(), QStringLiteral("PrintZReportNo 2"));

    // Without a drawer of its own the recording driver answers, here true. Once one is attached,
    // its answer counts: it returns false, and so must the driver.
    EXPECT_TRUE(driver.OpenCashDrawer());
    Planted(driver, &TPosDriverFields::Drawer) = std::make_unique<CountingDrawer>();
    EXPECT_FALSE(driver.OpenCashDrawer());

    EXPECT_TRUE(driver.SelectClerk(4));
    EXPECT_EQ(driver.GetClerkNumber(), 4);

    // Comment lines belong to one receipt; finishing must empty them, or they would be printed on
    // the next one too.
    Planted(driver, &TPosDriverFields::CommentLines).Add(QStringLiteral("ΣΧΟΛΙΟ"));
    EXPECT_TRUE(driver.FinishReceipt());
    EXPECT_EQ(driver.GetCommentLines().Count(), 0);
    EXPECT_TRUE(driver.SetFooterText(QStringLiteral("ΕΥΧΑΡΙΣΤΟΥΜΕ\r\n#2ΠΟΛΥ")));
    EXPECT_EQ(driver.GetFooterLines().Count(), 2);

    driver.VoidReceipt();
    EXPECT_EQ(driver.deviceDisplay, QStringList({QStringLiteral("1:ΑΚΥΡΩΣΗ ΑΠΟΔΕΙΞΗΣ"), QStringLiteral("2:")}));
}

TEST(DriverTrace, WritesTheDebugFileOnlyInDebugMode)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The trace file goes to the program folder, so this points it at a temporary one. The setting
    // is global and is reset at the end of the test.
    SetProgramFolder(folder.path());

    T_PointOfSalesDM driver;
    EditSettings(driver)->DeviceNumber = 12;
    // With debug mode off the line is not even buffered, so the flush has nothing to write and no
    // file appears. Device number 12 is padded to four digits in the file name.
    driver.TraceLine(QStringLiteral("Send"), QStringLiteral("ignored"), 1);
    driver.FlushTrace();
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("FISC0012.DBG"))));

    EditSettings(driver)->DebugMode = 1;
    // The last argument is the direction: 1 gives "-->", 2 gives "<--", 0 no arrow, and 5 an empty
    // line in place of the text. Bytes 02, 03 and C1 are not printable ASCII and become hex in
    // brackets.
    driver.TraceLine(QStringLiteral("Send"), T_PointOfSalesDM::EscapeForTrace(QByteArray("\x02S/1\x03\xC1", 6)), 1);
    driver.TraceLine(QStringLiteral("Recv"), QStringLiteral("ΟΚ"), 2);
    driver.TraceLine(QStringLiteral("Note"), QStringLiteral("x"), 0);
    driver.TraceLine(QStringLiteral("Blank"), QStringLiteral("x"), 5);
    const QStringList lines = driver.Status().TraceBuffer.split(QStringLiteral("\r\n"));
    // Four lines were traced and each ends in a line break, so the split gives a fifth, empty
    // piece.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("                Send: --> [02]S/1[03][C1]")));
    EXPECT_EQ(lines[0].indexOf(u' '), 8); // "hh:nn:ss zzz" fills the 12 characters
    // 12 for the time, 1 blank, 20 for the right-aligned label, 2 for the colon and blank, 4 for
    // the arrow and blank, and 15 for "[02]S/1[03][C1]", together 54.
    EXPECT_EQ(lines[0].size(), 12 + 1 + 20 + 2 + 4 + 15);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("Recv: <-- ΟΚ")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("Note: x")));
    EXPECT_TRUE(lines[3].isEmpty());

    driver.FlushTrace();
    driver.TraceText(QStringLiteral("ΤΕΛΟΣ"));
    driver.FlushTrace();
    EXPECT_TRUE(driver.Status().TraceBuffer.isEmpty());
    QFile file(folder.filePath(QStringLiteral("FISC0012.DBG")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.endsWith("\r\n\xD4\xC5\xCB\xCF\xD3")); // appended, in code page 1253
    // The four line breaks come from the traced lines; TraceText adds none, so the file ends right
    // after ΤΕΛΟΣ. Flushing twice must append, not overwrite, and must leave the buffer empty.
    EXPECT_EQ(bytes.count("\r\n"), 4);
    SetProgramFolder(QString());
}

TEST(DriverTrace, EscapesControlAndHighBytes)
{
    EXPECT_EQ(T_PointOfSalesDM::EscapeForTrace(QByteArray()), QString());
    // The blank is escaped as well, so trailing blanks stay visible in the trace. "~" (7E) is the
    // last character kept as it is, and 7F already turns into hex.
    EXPECT_EQ(T_PointOfSalesDM::EscapeForTrace(QByteArray("a b~\x7F\x1B", 6)), QStringLiteral("a[20]b~[7F][1B]"));
}

} // namespace
