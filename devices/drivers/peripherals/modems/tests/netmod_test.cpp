/*
 * Tests two drivers for the NetMod modem. Some tests feed text straight to the parsers; the others
 * run the drivers against a pseudo-terminal that stands in for COM1, with the test playing the
 * modem. There the test sends bytes or answers commands and processes events until the driver has
 * reacted. The cases cover line states and caller numbers, opening and testing the line, flow
 * control, both read timers, the identification questions and the record of calls.
 */
#include "devices/drivers/peripherals/modems/IntrNetModDm.h"
#include "devices/drivers/peripherals/modems/NetModTerminalDM.h"

#include <testsupport/devices/ptydevice.h>
#include <testsupport/scopedhook.h>

#include <devices/serial/PosSerialPort.h>

#include <core/text/ticktimer.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Processes events until the condition holds or two seconds have passed.
bool WaitFor(const std::function<bool()> &condition)
{
    // The condition is evaluated many times and once more for the result, so it must have no side
    // effects. A condition that becomes true just at the deadline still counts.
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition() && elapsed.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// The five serial bytes of COM1 at 115200 baud, no parity, eight bits, one stop bit.
QByteArray Com1Settings(int length)
{
    // The length must be at least 5, as index 4 is written; whatever is not set below stays zero.
    // Tests vary it because the drivers need different amounts: TNetModTerminalDM opens with 5,
    // TIntrNetModDm with 13 but not with 12.
    QByteArray settings(length, '\0');
    settings[1] = char(10);
    settings[3] = char(1);
    settings[4] = char(1);
    return settings;
}

// A modem on COM1 of a pty.
class ModemPeer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.IsValid());
        // The serial port finds COM1 through this variable, so it must be set before a driver
        // opens the port. TearDown removes it, or a later test could be led to a terminal that is
        // gone.
        qputenv("HESTOVA_COM1", pty.SlavePath().toLocal8Bit());
    }
    void TearDown() override { qunsetenv("HESTOVA_COM1"); }

    PtyDevice pty;
};

// One text put into the driver, with the state and caller number expected after it.
struct TLineCase
{
    const char *text;
    quint8 state;
    const char *caller; // the caller afterwards
};

class NetModLineState : public ::testing::TestWithParam<TLineCase>
{
};

TEST_P(NetModLineState, TextGivesStateAndCaller)
{
    TNetModTerminalDM modem;
    // A recognisable number, so that "left alone" can be told from "set to a blank".
    modem.CallerNumber = QStringLiteral("before");
    modem.ReceivedText = QString::fromLatin1(GetParam().text);
    modem.ProcessText();
    EXPECT_EQ(modem.CallState, GetParam().state);
    EXPECT_EQ(modem.CallerNumber, QString::fromLatin1(GetParam().caller));
    EXPECT_TRUE(modem.ReceivedText.isEmpty());
}

// Without a ";" a RING keeps the former number; with nothing after it the number becomes a blank.
// The text holding both OK and NO CARRIER ends in 4 because that check comes last. The garbled
// line has separators, but a number is taken only while ringing.
INSTANTIATE_TEST_SUITE_P(
    Texts, NetModLineState,
    ::testing::Values(TLineCase{"\r\nRING;2101234567\r\n", 1, "2101234567 "},
                      TLineCase{"RING;\r\n", 1, " "},
                      TLineCase{"RING\r\n", 1, "before"},
                      TLineCase{"\r\nOK\r\n\r\nNO CARRIER\r\n", 4, "before"},
                      TLineCase{"ERROR", 3, "before"},
                      TLineCase{"OK", 2, "before"},
                      // A garbled line changes nothing but the state.
                      TLineCase{"\x01\xff;;garbage", 0, "before"}));

TEST(NetModTerminal, NoCarrierHandsTheCallerToTheSalesEngine)
{
    TNetModTerminalDM modem;
    QString handed;
    modem.OnIncomingCall = [&handed](const QString &caller, qint32) { handed = caller; };
    modem.ReceivedText = QStringLiteral("RING;6944000111\r\n");
    modem.ProcessText();
    EXPECT_EQ(modem.LastCallerNumber, QStringLiteral("6944000111 "));
    EXPECT_TRUE(handed.isEmpty());
    // This text carries no number, so the one handed over must be the one kept from the RING
    // before.
    modem.ReceivedText = QStringLiteral("NO CARRIER\r\n");
    modem.ProcessText();
    EXPECT_EQ(handed, QStringLiteral("6944000111 "));
}

TEST(NetModTerminal, ShortDescriptorDoesNotOpen)
{
    TNetModTerminalDM modem;
    // One byte fewer than the five the driver asks for.
    EXPECT_FALSE(modem.Connect(nullptr, QByteArray(4, '\0')));
    EXPECT_EQ(modem.State, 2);
}

TEST_F(ModemPeer, NetModOpensSetsUpAndAnswersTheTest)
{
    pty.OnData = [this](const QByteArray &chunk) {
        // The command is sent on opening and again by the test, and each time it is answered.
        if (chunk.contains("ATS82=76\r"))
            pty.Send("\r\nOK\r\n");
    };
    TNetModTerminalDM modem;
    ASSERT_TRUE(modem.Connect(nullptr, Com1Settings(6)));
    EXPECT_EQ(modem.Port().BaudRate(), 115200);
    ASSERT_TRUE(WaitFor([this] { return pty.Received().contains("ATS82=76\r"); }));
    EXPECT_TRUE(modem.Test());
    EXPECT_EQ(modem.State, 3);
    EXPECT_EQ(modem.CallState, 2);
    // A call afterwards comes through the receive path.
    pty.Send("\r\nRING;2310555666\r\n");
    // Succeeds only if TestLine has put the data handler back; without it nothing would read this
    // text.
    ASSERT_TRUE(WaitFor([&modem] { return modem.CallState == 1; }));
    EXPECT_EQ(modem.CallerNumber, QStringLiteral("2310555666 "));
    EXPECT_TRUE(modem.Disconnect());
}

// The line as the modem's side of the pty sees it.
tcflag_t InputFlags(const QString &slavePath)
{
    // The settings belong to the terminal, not to a descriptor, so a second opening sees what the
    // driver set. O_NOCTTY keeps it from becoming the controlling terminal of the test process.
    const int fd = ::open(slavePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios settings{};
    const bool read = fd >= 0 && ::tcgetattr(fd, &settings) == 0;
    if (fd >= 0)
        ::close(fd);
    // Zero on failure makes both flag checks fail instead of passing by chance.
    return read ? settings.c_iflag : tcflag_t(0);
}

TEST_F(ModemPeer, NetModUsesSoftwareFlowControlBothWays)
{
    TNetModTerminalDM modem;
    ASSERT_TRUE(modem.Connect(nullptr, Com1Settings(6)));
    const tcflag_t flags = InputFlags(pty.SlavePath());
    EXPECT_TRUE(flags & IXON) << "the modem's XOFF holds what the driver sends";
    EXPECT_TRUE(flags & IXOFF) << "the driver's side sends XOFF when its buffer fills";

    // XON and XOFF from the modem are flow control, not text: they never reach the caller number.
    pty.Send(QByteArray("\r\nRING;\x11" "2101234567\x11\r\n"));
    ASSERT_TRUE(WaitFor([&modem] { return modem.CallState == 1; }));
    EXPECT_EQ(modem.CallerNumber, QStringLiteral("2101234567 "));
    EXPECT_TRUE(modem.Disconnect());
}

TEST_F(ModemPeer, NetModBufferTimerReadsTextThatNeverPauses)
{
    TNetModTerminalDM modem;
    EXPECT_EQ(modem.BufferTimer.interval(), 5000);
    EXPECT_FALSE(modem.BufferTimer.isActive());
    ASSERT_TRUE(modem.Connect(nullptr, Com1Settings(5)));
    // A modem whose characters never leave a pause: the short timer never fires.
    modem.ProcessTimer.setInterval(60 * 60 * 1000);
    modem.BufferTimer.setInterval(50);
    pty.Send("\r\nRING;6944000111\r\n");
    ASSERT_TRUE(WaitFor([&modem] { return modem.CallState == 1; }));
    EXPECT_EQ(modem.CallerNumber, QStringLiteral("6944000111 "));
    EXPECT_TRUE(modem.ReceivedText.isEmpty());
    EXPECT_FALSE(modem.BufferTimer.isActive()) << "reading the text stops both timers";
    EXPECT_FALSE(modem.ProcessTimer.isActive());
    EXPECT_TRUE(modem.Disconnect());
}

TEST_F(ModemPeer, NetModTestFailsWhenTheModemIsSilent)
{
    qint64 now = 0;
    // Each look at the clock moves it on by 55 ms, so the wait in TestLine runs out after a number
    // of turns rather than in real time.
    const TScopedHook clock(TickClock(), TTickClock{[&now] { return now += 55; }, [](qint64) {}});
    TNetModTerminalDM modem;
    ASSERT_TRUE(modem.Connect(nullptr, Com1Settings(5)));
    EXPECT_FALSE(modem.Test());
    EXPECT_EQ(modem.State, 2);
}

// A NetMod modem answering the identification questions: "ATI0" with its
// name, "atiN" with the text of N, each followed by OK in the same write.
class NetModIdentification : public ModemPeer
{
protected:
    void SetUp() override
    {
        ModemPeer::SetUp();
        pty.OnData = [this](const QByteArray &chunk) {
            // "ATI0\r" becomes "ati0", and what follows the third character goes into the reply:
            // "answer 0".
            const QByteArray question = chunk.trimmed().toLower();
            if (question.startsWith("ati"))
                pty.Send("\r\nanswer " + question.mid(3) + "\r\n\r\nOK\r\n");
        };
    }
};

TEST_F(NetModIdentification, IdentificationFillsTheAnswersWithoutTheirOk)
{
    TIntrNetModDm terminal;
    ASSERT_TRUE(terminal.Open(Com1Settings(13), QString()));
    EXPECT_FALSE(terminal.Connect()); // the answers arrive later
    ASSERT_TRUE(WaitFor([&terminal] { return terminal.IdentificationComplete; }));
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(terminal.Answers[size_t(i)], QStringLiteral("answer %1").arg(i));
    EXPECT_EQ(terminal.GetAnswer(3), QStringLiteral("answer 3"));
    // Six questions in all: "ATI0" and "ati1" to "ati5", nothing after the sixth OK.
    EXPECT_EQ(pty.Received(), QByteArray("ATI0\rati1\rati2\rati3\rati4\rati5\r"));
    // Once the answers are in, the same call reports success.
    EXPECT_TRUE(terminal.Connect());
    EXPECT_TRUE(terminal.Stop());
}

TEST(NetModTerminalSettings, ShortSettingsLeaveThePortClosed)
{
    TIntrNetModDm terminal;
    EXPECT_FALSE(terminal.Open(QByteArray(12, '\0'), QString()));
    EXPECT_FALSE(terminal.Port().IsOpen());
    EXPECT_EQ(terminal.DefaultParams, Com1Settings(13));
    EXPECT_EQ(terminal.Kind, 4);
    EXPECT_EQ(terminal.ModelName, QStringLiteral("Intracom NetMod"));
}

TEST(NetModTerminalSettings, AnErrorAnswerFailsTheLinkTest)
{
    TIntrNetModDm terminal;
    terminal.ProcessLine("\r\nNetMod\r\n\r\nOK\r\n");
    // Slots count from 0, so this second text is read back as answer 1.
    terminal.ProcessLine("\r\nERROR\r\n");
    terminal.ProcessLine("\r\nv2\r\nOK\r\n");
    terminal.ProcessLine("\r\nx\r\nOK\r\n");
    terminal.ProcessLine("\r\ny\r\nOK\r\n");
    EXPECT_EQ(terminal.GetAnswer(1), QStringLiteral("ERROR"));
    EXPECT_FALSE(terminal.ConnectDevice());
}

TEST(NetModTerminalCalls, RingLinesAreRecordedInTheRing)
{
    TIntrNetModDm terminal;
    const QDateTime when(QDate(2026, 3, 1), QTime(10, 15));
    terminal.Now = [when] { return when; };
    // "RING" is taken out; characters 1-11 and 13-23 of the rest.
    terminal.ProcessLine("RING 01/03 10:1 2101234567 \r\n");
    // Too short to have a character 13, so the caller is given as withheld.
    terminal.ProcessLine("RING 01/03 10:2\r\n");
    // A garbled line without CR LF waits, and is not a call.
    terminal.ProcessLine("\x02\x7f");
    ASSERT_EQ(terminal.IncomingCalls, 2);
    // The first call is stored at index 1, not 0.
    EXPECT_EQ(terminal.Calls[1].Sequence, 1);
    EXPECT_EQ(terminal.Calls[1].Text, QStringLiteral("01/03 10:1"));
    EXPECT_EQ(terminal.Calls[1].Caller, QStringLiteral("2101234567"));
    EXPECT_EQ(terminal.Calls[1].Received, when);
    EXPECT_EQ(terminal.Calls[2].Caller, QStringLiteral("Απόκρυψη αριθμού"));
    EXPECT_EQ(terminal.LastLine, QStringLiteral("RING 01/03 10:2"));
}

TEST(NetModTerminalCalls, OnlyTheFirstFourteenLinesAreKept)
{
    TIntrNetModDm terminal;
    for (int i = 0; i < 16; ++i)
        terminal.ProcessLine("line " + QByteArray::number(i) + "\r\n");
    // Index 13 holds the fourteenth line, the last one kept; LastLine and the counter go on to the
    // sixteenth.
    EXPECT_EQ(terminal.Answers[13], QStringLiteral("line 13"));
    EXPECT_EQ(terminal.LastLine, QStringLiteral("line 15"));
    EXPECT_EQ(terminal.LineCounter, 16);
}

} // namespace
