#include <testsupport/devices/possettings.h>

#include "MicrelecFixture.h"

#include "devices/drivers/fiscal/micrelec/MicrelecModels.h"
#include "devices/serial/PosSerialPort.h"

#include <QRegularExpression>

#include <stdexcept>

namespace {

using Action = TMicrelecDevice::Action;

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (const int v : values)
        result.append(char(v));
    return result;
}

TEST(MicrelecCheckDigits, SumOfTheBytesModulo256ThenModulo100)
{
    struct Case
    {
        QByteArray text;
        const char *digits;
    };
    const Case cases[] = {
        {"?/", "10"}, {"x/1/", "07"}, {"q/", "60"}, {"n/2/", "54"}, {"9/", "04"},
        {bytes({0x80, 0x80}), "00"}, // 256
        {bytes({0xFF, 0xFF, 0x02}), "00"}, // 512
        {"", "00"},
    };
    TMicrelecDM driver;
    for (const Case &c : cases) {
        EXPECT_EQ(driver.CheckDigits(c.text, c.text.size()), QString::fromLatin1(c.digits)) << c.text.toHex().constData();
        EXPECT_TRUE(driver.CheckFrame(c.text + c.digits));
        EXPECT_FALSE(driver.CheckFrame(c.text + (c.digits[1] == '9' ? "10" : "19")));
    }
    EXPECT_EQ(driver.CheckDigits("x/1/zzz", 4), QStringLiteral("07"));
}

TEST(MicrelecAnswerFields, ReadByPositionWithoutTheCheckDigits)
{
    TMicrelecDM driver;
    driver.AnswerText = QStringLiteral("37");
    EXPECT_EQ(driver.AnswerField(1), QString());
    driver.AnswerText = QStringLiteral("a/b/c/d/e/42");
    EXPECT_EQ(driver.AnswerField(1), QStringLiteral("a"));
    EXPECT_EQ(driver.AnswerField(5), QStringLiteral("e"));
    EXPECT_EQ(driver.AnswerField(6), QStringLiteral("e"));
    EXPECT_EQ(TMicrelecDM::SqueezeBlanks(QStringLiteral(" A  B   C "), 6), QStringLiteral("A B  C"));
    EXPECT_EQ(TMicrelecDM::SqueezeBlanks(QStringLiteral("ABCDEFG H"), 6), QStringLiteral("ABCDEFG H"));
    EXPECT_EQ(TMicrelecDM::SqueezeBlanks(QStringLiteral("AB  CD"), 10), QStringLiteral("AB  CD"));
    EXPECT_EQ(TMicrelecDM::UpToLastChar(u'/', QStringLiteral("S/1/2/37")), QStringLiteral("S/1/2/"));
    EXPECT_EQ(TMicrelecDM::UpToLastChar(u'/', QStringLiteral("37")), QString());
}

TEST(MicrelecReceiveBuffer, ControlByteFirstThenTheFrame)
{
    TMicrelecDM driver;
    driver.ReceiveBuffer = QByteArray(1, char(0x06)) + TMicrelecDevice::Frame("00/00/04/5/");
    EXPECT_EQ(driver.ParseReceiveBuffer(), 4u);
    EXPECT_EQ(driver.LastControlChar, 0x06);
    EXPECT_EQ(driver.ParseReceiveBuffer(), 3u);
    EXPECT_EQ(driver.ReceivedFrame, QByteArray("00/00/04/5/") + TMicrelecDevice::CheckOf("00/00/04/5/"));
    EXPECT_TRUE(driver.ReceiveBuffer.isEmpty());

    // Noise before a frame goes with it; a frame without its end waits.
    driver.ReceiveBuffer = QByteArray("zz\xff") + TMicrelecDevice::Frame("00/00/00/") + QByteArray("\x02" "00/0");
    EXPECT_EQ(driver.ParseReceiveBuffer(), 3u);
    EXPECT_EQ(driver.ReceiveBuffer, QByteArray("\x02" "00/0"));
    EXPECT_EQ(driver.ParseReceiveBuffer(), 1u);
    // A bad check.
    driver.ReceiveBuffer = "\x02" "00/00/00/99\x03";
    EXPECT_EQ(driver.ParseReceiveBuffer(), 2u);
}

TEST_F(MicrelecTest, FrameGoesOutWithItsCheckDigits)
{
    TMicrelecDM &d = open();
    d.SendEnqFirst = 0;
    ASSERT_TRUE(d.PosWrite(QStringLiteral("?/")));
    EXPECT_EQ(device.Pty.Received().left(6), bytes({0x02, 0x3F, 0x2F, 0x31, 0x30, 0x03}));
    // The answer acknowledged.
    EXPECT_TRUE(QTest::qWaitFor([&] { return device.Controls == QByteArray(1, char(0x06)); }, 5000));
    EXPECT_EQ(d.BytesWritten, 7);
}

TEST_F(MicrelecTest, EnqIsAcknowledgedBeforeEveryCommand)
{
    TMicrelecDM &d = open();
    ASSERT_TRUE(d.QueryStatus());
    EXPECT_EQ(device.Pty.Received().left(1), bytes({0x05}));
    EXPECT_EQ(device.EnqCount, 1);
    EXPECT_EQ(device.Commands, QStringList({QStringLiteral("?/")}));
}

struct StatusCase
{
    int status;
    int status2;
    qint32 code;
    const char16_t *text;
};

class MicrelecStatusDecode : public MicrelecTest, public ::testing::WithParamInterface<StatusCase>
{
};

TEST_P(MicrelecStatusDecode, ErrorCodeAndText)
{
    const StatusCase c = GetParam();
    TMicrelecDM &d = open();
    int shown = 0;
    EditEvents(d)->OnErrorShown = [&shown] { ++shown; };
    device.Status2 = c.status2;
    device.Script.push_back({Action::Status, c.status});
    EXPECT_FALSE(d.PosWrite(QStringLiteral("3/S/X//1/1/1/0/")));
    EXPECT_EQ(d.Status().LastError.Failed, 1);
    EXPECT_EQ(d.Status().LastError.Code, c.code);
    EXPECT_EQ(d.Status().LastError.Text, QString::fromUtf16(c.text));
    EXPECT_EQ(shown, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MicrelecStatusDecode,
    ::testing::Values(
        StatusCase{0x6C, 0, 108, u"Δεν υπάρχει ανοικτή απόδειξη [108 6CH]"},
        StatusCase{252, 0, 252,
                   u"Πληρότητα φορολογικής μνήμης\r\nΑπαιτείται επέμβαση εξουσιοδοτημένου τεχνικού [252 FCH]"},
        StatusCase{10, 0, 10, u"Δεν έχει ορισθεί κωδiκός χειριστή POS  [ 10 0AH]"},
        StatusCase{23, 0, 23, u"Δεν συμφωνεί το ΦΠΑ(%) με αυτό του τμήματος [ 23 17H]"},
        StatusCase{0, 0x04, 251, u"Τέλος χαρτιού [251 FBH]"},                  // paper end
        StatusCase{0, 0x40, 253,
                   u"Σφάλμα επικοινωνίας με τη φορολογική μνήμη (FISCAL OFFLINE)\r\nΑπαιτείται επέμβαση "
                   u"εξουσιοδοτημένου τεχνικού [253 FDH]"},
        StatusCase{0, 0x0C, 251, u"Τέλος χαρτιού [251 FBH]"}, // paper end before printer time-out
        StatusCase{99, 0, 99, u" [ 99 63H]"}));

TEST_F(MicrelecTest, BusyDeviceIsAskedAgainAfterHalfASecond)
{
    TMicrelecDM &d = open();
    device.Script.push_back({Action::Status, 0x1A});
    ASSERT_TRUE(d.PosWrite(QStringLiteral("x/1/")));
    EXPECT_EQ(device.Commands, QStringList({QStringLiteral("x/1/"), QStringLiteral("x/1/")}));
    EXPECT_EQ(d.Status().LastError.Failed, 0);
    EXPECT_GE(clock.Paused, 500);
}

TEST_F(MicrelecTest, StatusQueryAnsweredWith6SucceedsAnd158IsRepeated)
{
    TMicrelecDM &d = open();
    device.Script.push_back({Action::Status, 6});
    EXPECT_TRUE(d.QueryStatus());
    EXPECT_EQ(d.Status().LastError.Code, 6);

    device.Script.push_back({Action::Status, 158});
    device.Script.push_back({Action::Status, 158});
    const qsizetype before = device.Commands.size();
    EXPECT_TRUE(d.QueryStatus());
    EXPECT_EQ(commandsSince(before).size(), 3);
    EXPECT_EQ(d.Status().LastError.Failed, 0);

    // Another command answered with 6 fails.
    device.Script.push_back({Action::Status, 6});
    EXPECT_FALSE(d.PosWrite(QStringLiteral("q/")));
}

TEST_F(MicrelecTest, DeviceThatStaysBusyFailsOnceTheLimitHasPassed)
{
    MicrelecLinkSettings().BusyLimitTicks = 40;
    TMicrelecDM &d = open();
    device.AnswerOf = [](const QString &) { return QString(); };
    for (int i = 0; i < 50; ++i)
        device.Script.push_back({Action::Status, 0x1A});
    int shown = 0;
    EditEvents(d)->OnErrorShown = [&shown] { ++shown; };
    EXPECT_FALSE(d.PosWrite(QStringLiteral("x/1/")));
    EXPECT_EQ(d.Status().LastError.Failed, 1);
    EXPECT_EQ(d.Status().LastError.Code, -1);
    EXPECT_EQ(d.Status().LastError.Text, MicrelecBusyText());
    EXPECT_EQ(shown, 1);
    // Half a second apart within 40 ticks of 55 ms: a few repeats, not fifty.
    EXPECT_GE(device.Commands.size(), 3);
    EXPECT_LE(device.Commands.size(), 6);
    EXPECT_EQ(d.CommandInProgress, 0);
}

TEST_F(MicrelecTest, ThreeTimeOutsRecreateThePort)
{
    TMicrelecDM &d = open();
    EditSettings(d)->DebugMode = 1;
    d.SendEnqFirst = 0;
    bool replaced = false;
    const QObject scope; // ends the connection with the test, before the fixture frees the port
    QObject::connect(d.ComPort.get(), &QObject::destroyed, &scope, [&replaced] { replaced = true; });
    device.MuteUnits = 5; // the frame, then ENQ and the frame twice
    EXPECT_FALSE(d.PosWrite(QStringLiteral("?/")));
    EXPECT_TRUE(replaced);
    EXPECT_TRUE(d.ComPort->IsOpen());
    EXPECT_EQ(d.TimeoutCount(), 3);
    EXPECT_EQ(commEvents.count(QStringLiteral("99 TimeOut")), 3);
    EXPECT_EQ(d.Status().LastError.Failed, 0);
    EXPECT_TRUE(d.Status().TraceBuffer.contains(QStringLiteral("*** ERROR - ReInit COMPort")));
    EXPECT_EQ(d.CommandInProgress, 0);

    // The new port works and its receive path is back.
    EXPECT_TRUE(d.QueryStatus());
    EXPECT_TRUE(d.ComPort->DataAvailable() != nullptr);
}

TEST_F(MicrelecTest, TwoTimeOutsThenAnAcknowledgementSucceed)
{
    TMicrelecDM &d = open();
    d.SendEnqFirst = 0;
    bool replaced = false;
    const QObject scope; // ends the connection with the test, before the fixture frees the port
    QObject::connect(d.ComPort.get(), &QObject::destroyed, &scope, [&replaced] { replaced = true; });
    device.MuteUnits = 4; // frame, ENQ, frame, ENQ: the third frame is answered
    EXPECT_TRUE(d.PosWrite(QStringLiteral("?/")));
    EXPECT_FALSE(replaced);
    EXPECT_EQ(d.TimeoutCount(), 2);
    EXPECT_EQ(device.EnqCount, 2);
}

TEST_F(MicrelecTest, NakIsRetriedAndCanStops)
{
    TMicrelecDM &d = open();
    d.SendEnqFirst = 0;
    device.Script.push_back({Action::Nak, 0});
    EXPECT_TRUE(d.PosWrite(QStringLiteral("q/")));
    EXPECT_EQ(device.Commands.size(), 2);
    EXPECT_EQ(d.NakCount(), 1);
    EXPECT_EQ(commEvents, QStringList({QStringLiteral("99 NACK")}));

    device.Script.push_back({Action::Can, 0});
    EXPECT_FALSE(d.PosWrite(QStringLiteral("q/")));
    EXPECT_EQ(device.Commands.size(), 3);
    EXPECT_EQ(d.CancelCount(), 1);
    EXPECT_EQ(d.TimeoutCount(), 0);
}

TEST_F(MicrelecTest, AnswerWithAWrongCheckIsRefusedAndTakenAgain)
{
    TMicrelecDM &d = open();
    device.Answers[QStringLiteral("v/")] = QStringLiteral("1.02/A7/");
    device.Script.push_back({Action::Garble, 0});
    ASSERT_TRUE(d.ReadFirmwareVersion());
    EXPECT_EQ(d.Status().FirmwareVersion, QStringLiteral("1.02/A7"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return device.Controls == QByteArray() + char(0x15) + char(0x06); }, 5000));
    EXPECT_EQ(d.NakCount(), 1);
}

TEST_F(MicrelecTest, AcknowledgedCommandWithoutAnswerFails)
{
    TMicrelecDM &d = open();
    device.Script.push_back({Action::AckOnly, 0});
    EXPECT_FALSE(d.PosWrite(QStringLiteral("q/")));
    EXPECT_EQ(commEvents, QStringList({QStringLiteral("99 SKIP")}));
    EXPECT_EQ(d.TimeoutCount(), 1);
}

TEST_F(MicrelecTest, ErrorAnswerInsteadOfTheAcknowledgementFailsAtOnce)
{
    TMicrelecDM &d = open();
    d.SendEnqFirst = 0;
    device.Script.push_back({Action::AnswerNoAck, 0x73});
    EXPECT_FALSE(d.PosWrite(QStringLiteral("q/")));
    EXPECT_EQ(device.Commands.size(), 1);
    EXPECT_EQ(d.Status().LastError.Code, 115);
    EXPECT_EQ(d.Status().LastError.Text, QStringLiteral("Υπάρχει ανοικτή απόδειξη [115 73H]"));
}

// Faults of the line around a second read of the fiscal number: the host
// must take the answer of that read, and the device must run it once.
struct LineFaultCase
{
    const char *name;
    int firstStatus;     // the status of the first read's answer
    bool repeatAtEnq;    // the device sends the first answer again at the second ENQ
    TMicrelecDevice::Step second;
    bool sameAnswer;     // the second answer is byte for byte the first
    bool succeeds;
    qint32 errorCode;
    const char *fiscalNumber;
};

void PrintTo(const LineFaultCase &c, std::ostream *os)
{
    *os << c.name;
}

// Each fault on a fiscal printer (mode 2), an on-line register (mode 1) and
// a driver in neither mode (0): the link's rules are the same in all three.
class MicrelecLineFault : public MicrelecTest,
                          public ::testing::WithParamInterface<std::tuple<LineFaultCase, quint8>>
{
};

TEST_P(MicrelecLineFault, AnswerCountsOnlyForItsCommandWhichRunsOnce)
{
    const auto &[c, mode] = GetParam();
    TMicrelecDM &d = open();
    EditSettings(d)->Mode = mode;
    device.Answers[QStringLiteral("a/")] = QStringLiteral("111/x/AAA/");
    device.Script.push_back({Action::Status, c.firstStatus});
    EXPECT_EQ(d.ReadFiscalNumber(), c.firstStatus == 0);

    if (!c.sameAnswer)
        device.Answers[QStringLiteral("a/")] = QStringLiteral("222/x/BBB/");
    device.RepeatAtEnq = c.repeatAtEnq;
    device.Script.push_back(c.second);
    EXPECT_EQ(d.ReadFiscalNumber(), c.succeeds);
    EXPECT_EQ(d.Status().LastError.Code, c.errorCode);
    if (c.succeeds) {
        EXPECT_EQ(d.Status().FiscalNumber, QString::fromLatin1(c.fiscalNumber));
    }
    EXPECT_EQ(device.Commands, QStringList({QStringLiteral("a/"), QStringLiteral("a/")}));
    EXPECT_EQ(d.TimeoutCount(), 0);

    // Every answer was acknowledged: the device has nothing left to send again.
    device.Answers[QStringLiteral("a/")] = QStringLiteral("333/x/CCC/");
    ASSERT_TRUE(d.ReadFiscalNumber());
    EXPECT_EQ(d.Status().FiscalNumber, QStringLiteral("CCC333"));
    EXPECT_EQ(device.Commands.size(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MicrelecLineFault,
    ::testing::Combine(::testing::Values(
        LineFaultCase{"LostAck", 0, false, {Action::AnswerNoAck, 0}, false, true, 0, "BBB222"},
        LineFaultCase{"LostAckOfTheSameAnswer", 0, false, {Action::AnswerNoAck, 0}, true, true, 0, "AAA111"},
        LineFaultCase{"RepeatInPlaceOfTheAck", 0, false, {Action::RepeatBeforeAck, 0}, false, true, 0, "BBB222"},
        LineFaultCase{"RepeatInPlaceOfTheAckOfTheSameAnswer", 0, false, {Action::RepeatBeforeAck, 0}, true, true, 0,
                      "AAA111"},
        // Once the device has acknowledged a new command, a frame equal to
        // the last answer is that command's answer, unless the device has
        // already shown in this exchange that it missed our ACK: here by
        // sending the answer again at the ENQ.
        LineFaultCase{"RepeatAfterTheAck", 0, true, {Action::RepeatEarlier, 0}, false, true, 0, "BBB222"},
        LineFaultCase{"RepeatAfterTheAckThenAnError", 0, true, {Action::RepeatEarlier, 0x6C}, false, false, 108,
                      ""},
        LineFaultCase{"RepeatAtTheEnq", 0, true, {Action::Answer, 0}, false, true, 0, "BBB222"},
        LineFaultCase{"RepeatOfAnErrorAtTheEnq", 0x6C, true, {Action::Answer, 0}, false, true, 0, "BBB222"}),
                       ::testing::Values(quint8(2), quint8(1), quint8(0))),
    [](const ::testing::TestParamInfo<std::tuple<LineFaultCase, quint8>> &info) {
        return std::string(std::get<0>(info.param).name) + "Mode" + std::to_string(std::get<1>(info.param));
    });

// Every model of the family, on-line registers and fiscal printers alike: a
// command whose ACK is lost on the line, its answer coming alone, runs once.
TEST_F(MicrelecTest, EveryModelRunsACommandOnceWhenItsAckIsLost)
{
    for (const TMicrelecModel &model : MicrelecModels()) {
        SCOPED_TRACE(model.Code);
        use(model.Make());
        const qsizetype from = device.Commands.size();
        device.Script.push_back({Action::AnswerNoAck, 0});
        EXPECT_TRUE(driver->PosWrite(QStringLiteral("x/1/")));
        EXPECT_EQ(commandsSince(from), QStringList({QStringLiteral("x/1/")}));
        EXPECT_EQ(driver->TimeoutCount(), 0);
    }
}

// An on-line register's own frame that crosses a command, in place of or
// ahead of its ACK: reported once and acknowledged, while the command runs
// once and takes its own answer.
class MicrelecCrossingFrame : public MicrelecTest, public ::testing::WithParamInterface<Action>
{
};

TEST_P(MicrelecCrossingFrame, RegisterFrameIsReportedAndTheCommandRunsOnce)
{
    QList<double> values;
    TMicrelecDM &d = openRegisterRecordingSales(values);
    device.Answers[QStringLiteral("a/")] = QStringLiteral("111/x/AAA/");
    device.OwnFrame = QStringLiteral("00/00/00/00/S/P/1/5/x/2/1.20/2.40/");
    device.Script.push_back({GetParam(), 0});
    ASSERT_TRUE(d.ReadFiscalNumber());
    EXPECT_EQ(d.Status().FiscalNumber, QStringLiteral("AAA111"));
    EXPECT_EQ(values, QList<double>({0, 2, 2.4}));
    EXPECT_EQ(d.TimeoutCount(), 0);

    // The ACK of the next command is lost: its answer alone still counts.
    device.Answers[QStringLiteral("a/")] = QStringLiteral("222/x/BBB/");
    device.Script.push_back({Action::AnswerNoAck, 0});
    ASSERT_TRUE(d.ReadFiscalNumber());
    EXPECT_EQ(d.Status().FiscalNumber, QStringLiteral("BBB222"));
    EXPECT_EQ(device.Commands, QStringList({QStringLiteral("a/"), QStringLiteral("a/")}));
    EXPECT_EQ(values.size(), 3);
    EXPECT_EQ(d.TimeoutCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, MicrelecCrossingFrame, ::testing::Values(Action::OwnBeforeAck, Action::OwnAheadOfAck),
                         [](const ::testing::TestParamInfo<Action> &info) {
                             return std::string(info.param == Action::OwnBeforeAck ? "InPlaceOfTheAck"
                                                                                   : "AheadOfTheAck");
                         });

// Every sale line of a receipt gets the same answer as the line before. With
// no sign that the device missed an ACK, each counts as soon as it comes: the
// clock here runs only in the driver's pauses, so a wait of the link that had
// to run out would show as time beyond them.
TEST_F(MicrelecTest, EqualAnswersOfAReceiptCountAtOnce)
{
    TMicrelecDM &d = open();
    d.SetVatRates({0, 6, 13, 24});
    clock.Quiet = [] { return false; };
    constexpr int lines = 5;
    const qsizetype from = device.Commands.size();
    ASSERT_TRUE(d.BeginReceipt({}, {}, {}));
    for (int i = 0; i < lines; ++i) {
        TFiscCmdRec line;
        line.Description = QStringLiteral("ΕΙΔΟΣ %1").arg(i);
        line.Quantity = 2;
        line.Price = 1.25;
        line.Value = 2.5;
        line.VatCode = QStringLiteral("3");
        line.Department = 3;
        ASSERT_TRUE(d.SendLine(FiscalLineKind::Sale, line)) << i;
    }
    ASSERT_TRUE(d.AddPayment({}, 1, 0, {}, {}, true, lines * 2.5));
    ASSERT_TRUE(d.FinishReceiptInCash());

    const QStringList sent = commandsSince(from);
    EXPECT_EQ(sent.filter(QRegularExpression(QStringLiteral("^3/S/"))).size(), lines)
        << sent.join(u'|').toStdString();
    EXPECT_GT(clock.Paused, 0);
    EXPECT_EQ(clock.Now, clock.Paused);
    EXPECT_EQ(d.TimeoutCount(), 0);
}

TEST_F(MicrelecTest, StatusPollBeforeEachCommandOfAFiscalPrinter)
{
    QByteArray settings = MicrelecSettings();
    settings[12] = 0;
    TMicrelecDM &d = open(settings);
    EXPECT_EQ(d.PollStatusFirst, 1);
    ASSERT_TRUE(d.OpenDrawer());
    // The poll is the frame of "?/" with its check digits "10".
    EXPECT_EQ(device.Commands, QStringList({QStringLiteral("?/"), QStringLiteral("q/")}));
    // A busy poll is repeated before the command goes.
    device.Script.push_back({Action::Status, 26});
    ASSERT_TRUE(d.OpenDrawer());
    EXPECT_EQ(commandsSince(2), QStringList({QStringLiteral("?/"), QStringLiteral("?/"), QStringLiteral("q/")}));
}

TEST_F(MicrelecTest, BadInputLeavesTheDriverWorking)
{
    TMicrelecDM &d = open();
    device.Answers[QStringLiteral("a/")] = QStringLiteral("123/x/ABC/");
    // Noise, and a frame without its end, before the next command.
    device.Send(QByteArray("\x7f\x11zz"));
    device.Send(QByteArray("\x02" "00/00/00/S/"));
    QTest::qWait(20);
    ASSERT_TRUE(d.ReadFiscalNumber());
    EXPECT_EQ(d.Status().FiscalNumber, QStringLiteral("ABC123"));

    // A field that is no number: a warning, the value 0, and on.
    device.Answers[QStringLiteral("d/4/")] = QStringLiteral("ΓΑΛΑΚΤΟΚΟΜΙΚΑ/x1/");
    EditDepartmentRecord(d)->Number = 4;
    ASSERT_TRUE(d.ReadDepartments());
    EXPECT_EQ(d.GetDepartmentRecord().Name, QStringLiteral("ΓΑΛΑΚΤΟΚΟΜΙΚΑ"));
    EXPECT_EQ(d.GetDepartmentRecord().VatIndex, 0);
    ASSERT_EQ(answers.Asked.size(), 1);
    EXPECT_EQ(answers.Asked.at(0).routine, MessageRoutine::ShowTransientMessage);
    EXPECT_TRUE(answers.Asked.at(0).text.startsWith(QStringLiteral("Σφάλμα στη μετατροπή του αριθμού : (")));
    EXPECT_TRUE(d.QueryStatus());

    // A status field that is no number counts as 0.
    device.AnswerOf = [](const QString &) { return QString(); };
    d.ReceivedFrame = "zz/00/04/1/";
    d.ParseAnswer();
    EXPECT_EQ(d.StatusCode, 0);
    EXPECT_EQ(d.Status().ReceiptOpen, 1);
}

TEST_F(MicrelecTest, RegisterFramesAreAcknowledgedAndARepeatIsNotReportedAgain)
{
    QList<double> values;
    openRegisterRecordingSales(values);
    const QString sale = QStringLiteral("00/00/00/00/S/P/1/5/x/2/1.20/2.40/");
    device.SendFrame(sale);
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.Controls.size() == 1; }, 5000));
    device.SendFrame(QStringLiteral("00/00/00/01/S/P/1/5/x/2/1.20/2.40/"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.Controls.size() == 2; }, 5000));
    EXPECT_EQ(values, QList<double>({0, 2, 2.4}));
    EXPECT_EQ(device.Controls, QByteArray(2, char(0x06)));

    // A void reported as a new frame counts, negated.
    device.SendFrame(QStringLiteral("00/00/00/00/V/P/1/5/x/2/1.20/2.40/"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.Controls.size() == 3; }, 5000));
    EXPECT_EQ(values.mid(3), QList<double>({1, -2, -2.4}));
}

TEST_F(MicrelecTest, ExchangePutsBackTheReceivePathAndTheProgressFlag)
{
    TMicrelecDM &d = open();
    d.CommandInProgress = 0;
    bool seenInProgress = false;
    EditEvents(d)->OnTrace = [&](qint32, const QString &, double, double) {
        seenInProgress = d.CommandInProgress == 1 && !d.ComPort->DataAvailable();
    };
    device.Script.push_back({Action::AckOnly, 0});
    EXPECT_FALSE(d.QueryStatus());
    EXPECT_TRUE(seenInProgress);
    EXPECT_EQ(d.CommandInProgress, 0);
    EXPECT_TRUE(d.ComPort->DataAvailable() != nullptr);
    EXPECT_EQ(d.Busy, 0);

    // Also when the exchange ends by an exception.
    EditEvents(d)->OnTrace = [](qint32, const QString &, double, double) { throw std::runtime_error("stop"); };
    device.Script.push_back({Action::AckOnly, 0});
    EXPECT_THROW(d.QueryStatus(), std::runtime_error);
    EXPECT_EQ(d.CommandInProgress, 0);
    EXPECT_TRUE(d.ComPort->DataAvailable() != nullptr);
    EXPECT_EQ(d.AwaitingAnswer, 0);
}

} // namespace

namespace {

TEST_F(MicrelecTest, ExchangeIsTracedWithItsCaptions)
{
    TMicrelecDM &d = open();
    EditSettings(d)->DebugMode = 1;
    Planted(d, &TPosDriverFields::TraceBuffer).clear();
    ASSERT_TRUE(d.QueryStatus());
    const QString trace = d.Status().TraceBuffer;
    for (const char *caption : {"PosWrite(+)", "SendOK(+)", "ECR_Response(+)", "RBufProc(3*)", "PosWrite(-)"})
        EXPECT_TRUE(trace.contains(QString::fromLatin1(caption) + u':')) << caption;
    EXPECT_TRUE(trace.contains(QStringLiteral("SendOK(*): --> [05]")));
    EXPECT_TRUE(trace.contains(QStringLiteral("SendOK(*): --> [02]?/10[03]")));
    EXPECT_TRUE(trace.contains(QStringLiteral("CBufProc(*): <-- [06]")));
    EXPECT_TRUE(trace.contains(QStringLiteral("CBufProc(*): <-- 00/00/00/")));
    EXPECT_TRUE(trace.contains(QStringLiteral("ECR_Response(-): ok")));
    EXPECT_TRUE(trace.indexOf(QStringLiteral("PosWrite(+)")) < trace.indexOf(QStringLiteral("PosWrite(-)")));
}

} // namespace
