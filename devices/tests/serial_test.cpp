/*
 * Runs the serial point-of-sales driver base and its port class against a pseudo-terminal in place
 * of a real device. A test sets a HESTOVA_COM variable to the pty's slave path before opening, and
 * the port then opens that path. BenchPosDM::Command writes a frame, BenchDevice parses it on the
 * master side and replies, and the driver's timer tick parses the received bytes and hands each
 * result code to HandleReceiveCode, which sets the flags Command waits for. Those waits have to
 * keep the event loop running, or the ticks would not come. The later tests check opening, tick
 * handling and the blocking wait without the bench protocol.
 */
#include <testsupport/devices/possettings.h>
#include <testsupport/devices/ptydevice.h>

#include "devices/serial/PosSerialPort.h"
#include "devices/serial/T_AsynchPointOfSalesDM.h"

#include <core/appfolder.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;

// The bench protocol: STX, payload, ETX, then the XOR of payload and ETX.
char checkOf(const QByteArray &payload)
{
    // Starting from ETX counts the end byte in, so an empty payload has ETX itself as its check.
    // For "ST": 03 ^ 53 = 50, then 50 ^ 54 = 04, the [04] seen in the port trace test.
    char check = ETX;
    for (const char c : payload)
        check = char(check ^ c);
    return check;
}

QByteArray frameOf(const QByteArray &payload)
{
    // ETX is not escaped and both parsers stop at the first one, so a payload must not contain it.
    // A check byte equal to ETX does no harm, as it comes later.
    return STX + payload + ETX + checkOf(payload);
}

// A device speaking the bench protocol on the master side of a pty: it
// acknowledges a good frame and answers "OK:" and the payload; "MUTE" gets no
// reply, "RETRY" a NAK the first time, "GARBLE" an answer with a bad check
// first. A NAK for an answer makes it send the answer again.
class BenchDevice
{
public:
    PtyDevice pty;
    QByteArray controls; // ACK and NAK bytes received from the driver
    int frames = 0;

    BenchDevice()
    {
        // The handler captures this, so the object has to stay where it was constructed. A chunk
        // may end in the middle of a frame, hence the buffer.
        pty.OnData = [this](const QByteArray &chunk) {
            m_input += chunk;
            parse();
        };
    }

private:
    void parse()
    {
        while (!m_input.isEmpty()) {
            const char first = m_input.at(0);
            if (first == ACK || first == NAK) {
                controls += first;
                m_input.remove(0, 1);
                // The repeat carries no ACK, since the command was acknowledged before. A NAK
                // ahead of the first answer finds nothing to repeat.
                if (first == NAK && !m_lastAnswer.isEmpty())
                    pty.Send(frameOf(m_lastAnswer));
                continue;
            }
            const qsizetype etx = m_input.indexOf(ETX);
            // The check byte follows ETX, so a frame that ends at ETX is still incomplete and
            // waits for the next chunk.
            if (etx < 0 || etx + 1 >= m_input.size())
                return;
            // For STX S T ETX 04, etx is 3: the payload is the 2 bytes from index 1, and etx + 2 =
            // 5 bytes leave the buffer.
            const QByteArray payload = m_input.mid(1, etx - 1);
            const bool good = m_input.at(etx + 1) == checkOf(payload);
            m_input.remove(0, etx + 2);
            ++frames;
            answer(payload, good);
        }
    }

    void answer(const QByteArray &payload, bool good)
    {
        // A frame with a bad check sets m_retried too, so a RETRY that comes after one is answered
        // at once.
        if (!good || (payload == "RETRY" && !m_retried)) {
            m_retried = true;
            pty.Send(QByteArray(1, NAK));
            return;
        }
        if (payload == "MUTE")
            return;
        m_lastAnswer = "OK:" + payload;
        QByteArray reply = frameOf(m_lastAnswer);
        // Only this copy is spoiled; m_lastAnswer stays intact, so the NAK brings the correct
        // frame. XOR with a nonzero value is certain to change the check.
        if (payload == "GARBLE" && !m_garbled) {
            m_garbled = true;
            reply[reply.size() - 1] = char(reply.back() ^ 0x5A);
        }
        pty.Send(ACK + reply);
    }

    QByteArray m_input;
    QByteArray m_lastAnswer;
    bool m_retried = false;
    bool m_garbled = false;
};

// A driver of the bench protocol on the serial base: it sends a command up
// to three times, waiting for the acknowledgement and the answer.
class BenchPosDM final : public T_AsynchPointOfSalesDM
{
public:
    QByteArray answer;
    QStringList commEvents;

    BenchPosDM()
    {
        OnTrace = [this](qint32 code, const QString &text, double, double) {
            commEvents << QString::number(code) + u' ' + text;
        };
    }

    // Skips noise, then takes at most one item off the front of the buffer. Returns 0 when nothing
    // is left, 1 for an incomplete frame, 2 for a bad check, 3 for a good frame in ReceivedFrame
    // and 4 for a control byte in LastControlChar.
    quint32 ParseReceiveBuffer() override
    {
        T_AsynchPointOfSalesDM::ParseReceiveBuffer();
        // Without this loop a stray byte would be taken for a control byte by the test for STX
        // below.
        while (!ReceiveBuffer.isEmpty() && ReceiveBuffer.at(0) != STX && ReceiveBuffer.at(0) != ACK
               && ReceiveBuffer.at(0) != NAK) {
            DeleteReceived(1, 1);
            ++CommCounters[1];
        }
        if (ReceiveBuffer.isEmpty())
            return 0;
        if (ReceiveBuffer.at(0) != STX) {
            LastControlChar = quint8(ReceiveBuffer.at(0));
            DeleteReceived(1, 1);
            return 4;
        }
        const qsizetype etx = ReceiveBuffer.indexOf(ETX);
        if (etx < 0 || etx + 1 >= ReceiveBuffer.size())
            return 1;
        const QByteArray payload = ReceiveBuffer.mid(1, etx - 1);
        const bool good = ReceiveBuffer.at(etx + 1) == checkOf(payload);
        // Removed before the check is judged, so a bad frame is not parsed a second time.
        // Positions count from 1 here, unlike the QByteArray indexes above.
        DeleteReceived(1, etx + 2);
        if (!good)
            return 2;
        ReceivedFrame = payload;
        return 3;
    }

    void HandleReceiveCode(quint32 code, qint32) override
    {
        switch (code) {
        case 2:
            // The NAK makes the device repeat its answer while Command goes on waiting within the
            // same attempt, so the command itself is not sent again.
            ++CommCounters[3];
            OnTrace(99, QStringLiteral("ERR"), 0, 0);
            ComPort->WriteByte(quint8(NAK));
            break;
        case 3:
            ComPort->WriteByte(quint8(ACK));
            answer = ReceivedFrame;
            m_answered = true;
            break;
        case 4:
            m_control = char(LastControlChar);
            break;
        default:
            break;
        }
    }

    // Each of the two waits has its own limit of replyMilliseconds, so an attempt with an ACK but
    // no answer can last twice that long.
    bool Command(const QByteArray &payload, int replyMilliseconds)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            // Cleared before the write, so a reply already handled for an earlier attempt cannot
            // end this wait. Zero means no control byte yet, as it differs from both ACK and NAK.
            m_control = 0;
            m_answered = false;
            answer.clear();
            ComPort->Write(frameOf(payload));
            if (!QTest::qWaitFor([this] { return m_control != 0; }, replyMilliseconds)) {
                ++CommCounters[4];
                OnTrace(99, QStringLiteral("TimeOut"), 0, 0);
                continue;
            }
            if (m_control == NAK) {
                ++CommCounters[0];
                OnTrace(99, QStringLiteral("NACK"), 0, 0);
                continue;
            }
            // ACK and answer may both be handled before this wait begins; m_answered remembers
            // that, and the wait ends at once.
            if (QTest::qWaitFor([this] { return m_answered; }, replyMilliseconds))
                return true;
            ++CommCounters[4];
            OnTrace(99, QStringLiteral("TimeOut"), 0, 0);
        }
        LastError = TPointOfSalesError{1, -1, QStringLiteral("Η συσκευή δεν απαντά")};
        return false;
    }

private:
    char m_control = 0;
    bool m_answered = false;
};

// COM1, 115200 baud, no parity, eight data bits, one stop bit, the model's
// bytes 5 to 15 zero.
QByteArray settings16(quint8 port = 0)
{
    QByteArray settings(16, '\0');
    settings[0] = char(port);
    settings[1] = 10;
    settings[3] = 1;
    settings[4] = 1;
    return settings;
}

// The device is declared before the driver, so it is destroyed after it and the pty outlives the
// driver's port.
class SerialBench : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.pty.IsValid());
        qputenv("HESTOVA_COM1", device.pty.SlavePath().toLocal8Bit());
    }
    void TearDown() override { qunsetenv("HESTOVA_COM1"); }

    bool connectDriver() { return driver.Connect(settings16(), {}, {}, {}, {}, {}, {}); }

    BenchDevice device;
    BenchPosDM driver;
};

TEST_F(SerialBench, FrameOutAcknowledgementAndAnswerIn)
{
    ASSERT_TRUE(connectDriver());
    EXPECT_EQ(driver.Status().State, PosDriverState::Open);
    EXPECT_EQ(driver.ComPort->PortName(), device.pty.SlavePath());
    EXPECT_EQ(driver.ComPort->BaudRate(), 115200);
    EXPECT_EQ(driver.SerialBlock, settings16());

    ASSERT_TRUE(driver.Command("STATUS", 2000));
    EXPECT_EQ(driver.answer, QByteArray("OK:STATUS"));
    // STX, six payload bytes, ETX and the check make 9 bytes; the driver's ACK may already follow
    // them.
    EXPECT_EQ(device.pty.Received().left(9), frameOf("STATUS"));
    // Command returns once the answer is handled, which can be before the device has read the ACK.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !device.controls.isEmpty(); }, 2000));
    EXPECT_EQ(device.controls, QByteArray(1, ACK));
    EXPECT_TRUE(driver.Status().LastContact.isValid());
    EXPECT_TRUE(driver.commEvents.isEmpty());

    EXPECT_TRUE(driver.Disconnect());
    EXPECT_FALSE(driver.ComPort->IsOpen());
    EXPECT_EQ(driver.Status().State, PosDriverState::Closed);
}

TEST_F(SerialBench, NegativeAcknowledgementIsRetried)
{
    ASSERT_TRUE(connectDriver());
    ASSERT_TRUE(driver.Command("RETRY", 2000));
    EXPECT_EQ(driver.answer, QByteArray("OK:RETRY"));
    EXPECT_EQ(device.frames, 2);
    EXPECT_EQ(driver.Status().CommCounters[0], 1);
    EXPECT_EQ(driver.commEvents, QStringList({QStringLiteral("99 NACK")}));
}

TEST_F(SerialBench, SilentDeviceTimesOut)
{
    ASSERT_TRUE(connectDriver());
    // MUTE gets no ACK, so each of the three attempts ends in its first wait: about 3 x 150 = 450
    // ms in all.
    EXPECT_FALSE(driver.Command("MUTE", 150));
    EXPECT_EQ(device.frames, 3);
    EXPECT_EQ(driver.Status().CommCounters[4], 3);
    EXPECT_EQ(driver.commEvents.count(QStringLiteral("99 TimeOut")), 3);
    EXPECT_EQ(driver.Status().LastError.Failed, 1);
    EXPECT_EQ(driver.Status().LastError.Code, -1);
    EXPECT_EQ(driver.Status().LastError.Text, QStringLiteral("Η συσκευή δεν απαντά"));
}

TEST_F(SerialBench, AnswerWithABadCheckIsRefusedAndSentAgain)
{
    ASSERT_TRUE(connectDriver());
    ASSERT_TRUE(driver.Command("GARBLE", 2000));
    EXPECT_EQ(driver.answer, QByteArray("OK:GARBLE"));
    EXPECT_EQ(driver.Status().CommCounters[3], 1);
    // The NAK refuses the spoiled copy and the ACK accepts the repeat; the last of the two may
    // still be on its way when Command returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.controls.size() == 2; }, 2000));
    EXPECT_EQ(device.controls, QByteArray() + NAK + ACK);
}

TEST_F(SerialBench, NoiseBeforeAFrameIsSkipped)
{
    ASSERT_TRUE(connectDriver());
    // The explicit length keeps the zero byte, at which a C string would end. These four bytes
    // before STX are the ones CommCounters[1] counts.
    device.pty.Send(QByteArray("\xFF\x00zz", 4) + frameOf("UNASKED"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.answer == "UNASKED"; }, 2000));
    EXPECT_EQ(driver.Status().CommCounters[1], 4);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !driver.ProcessTimer.isActive(); }, 2000));
}

TEST_F(SerialBench, PortTraceIsWrittenAtClose)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SetProgramFolder(folder.path());
    EditSettings(driver)->PortTrace = 1;
    // Padded to four digits, 12 gives the file name FISC0012.TRC.
    EditSettings(driver)->DeviceNumber = 12;
    ASSERT_TRUE(connectDriver());
    ASSERT_TRUE(driver.Command("ST", 2000));
    driver.Disconnect();
    SetProgramFolder(QString());

    QFile trace(folder.filePath(QStringLiteral("FISC0012.TRC")));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    // Control bytes appear as two digits in brackets. The check of "OK:ST" works out to 3A, a
    // printable colon, so it ends the Receive line without brackets.
    EXPECT_EQ(trace.readAll(), QByteArray("Transmit: [02]ST[03][04]\r\n"
                                          "Receive:  [06][02]OK:ST[03]:\r\n"
                                          "Transmit: [06]\r\n"));
}

TEST_F(SerialBench, ReopenedPortStillDeliversTheBytes)
{
    ASSERT_TRUE(connectDriver());
    ASSERT_TRUE(driver.RecreatePort());
    EXPECT_TRUE(driver.ComPort->IsOpen());
    // No command was sent, so answer can only be filled if the recreated port feeds the driver's
    // receive buffer.
    device.pty.Send(frameOf("AFTER"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.answer == "AFTER"; }, 2000));
}

TEST(SerialOpening, PortBytesSetThePort)
{
    struct Case
    {
        quint8 baud, parity, data, stop;
        qint32 baudRate;
        QSerialPort::Parity parityValue;
        QSerialPort::DataBits dataBits;
        QSerialPort::StopBits stopBits;
    };
    const Case cases[] = {
        {0, 1, 0, 2, 150, QSerialPort::OddParity, QSerialPort::Data7, QSerialPort::TwoStop},
        {6, 2, 1, 1, 9600, QSerialPort::EvenParity, QSerialPort::Data8, QSerialPort::OneStop},
        {10, 0, 1, 0, 115200, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop},
        {11, 3, 5, 7, 9600, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop}, // kept as they were
    };
    // Each row gets a new driver. With a shared one the last row, whose codes change nothing,
    // would show the 115200 of the row before instead of 9600.
    for (const Case &c : cases) {
        PtyDevice pty;
        ASSERT_TRUE(pty.IsValid());
        qputenv("HESTOVA_COM3", pty.SlavePath().toLocal8Bit());
        T_AsynchPointOfSalesDM driver;
        QByteArray settings = settings16(2);
        settings[1] = char(c.baud);
        settings[2] = char(c.parity);
        settings[3] = char(c.data);
        settings[4] = char(c.stop);
        EditSettings(driver)->Params = settings;
        ASSERT_TRUE(driver.OpenDevice());
        EXPECT_EQ(driver.ComPort->ComNumber(), 3);
        EXPECT_EQ(driver.ComPort->BaudRate(), c.baudRate);
        EXPECT_EQ(driver.ComPort->Parity(), c.parityValue);
        EXPECT_EQ(driver.ComPort->DataBits(), c.dataBits);
        EXPECT_EQ(driver.ComPort->StopBits(), c.stopBits);
        // CloseDevice ends in ClosedByDevice, whereas Disconnect ends in Closed.
        EXPECT_TRUE(driver.CloseDevice());
        EXPECT_EQ(driver.Status().State, PosDriverState::ClosedByDevice);
        EXPECT_FALSE(driver.ComPort->IsOpen());
    }
    qunsetenv("HESTOVA_COM3");
}

TEST(SerialOpening, ShortSettingsOrAMissingPortFailTheConnection)
{
    T_AsynchPointOfSalesDM driver;
    // One byte short of 16, the block is refused, and neither a port name nor SerialBlock is set.
    EXPECT_FALSE(driver.Connect(settings16().left(15), {}, {}, {}, {}, {}, {}));
    EXPECT_EQ(driver.Status().State, PosDriverState::PortError);
    EXPECT_TRUE(driver.ComPort->PortName().isEmpty());
    EXPECT_TRUE(driver.SerialBlock.isEmpty());

    qputenv("HESTOVA_COM1", "/nonexistent/ttyHESTOVA");
    EXPECT_FALSE(driver.Connect(settings16(), {}, {}, {}, {}, {}, {}));
    EXPECT_EQ(driver.Status().State, PosDriverState::PortError);
    EXPECT_FALSE(driver.CheckConnection());
    qunsetenv("HESTOVA_COM1");

    EXPECT_EQ(PosSerialPort::PortPath(4), QStringLiteral("/dev/ttyS3"));
}

// A parser that answers from a script, leaving the buffer as it is.
class ScriptedPosDM final : public T_AsynchPointOfSalesDM
{
public:
    QList<quint32> script;
    QList<quint32> handled;
    // An exhausted script returns 1, the code that ends the parsing of a tick.
    quint32 ParseReceiveBuffer() override { return script.isEmpty() ? 1 : script.takeFirst(); }
    void HandleReceiveCode(quint32 code, qint32 caller) override
    {
        EXPECT_EQ(caller, 0);
        handled << code;
    }
};

TEST(SerialReceiving, OneTickParsesUntilNoCompleteFrameIsLeft)
{
    ScriptedPosDM driver;
    // The 1 ends the first tick, so the last 3 is left for the second, which handles 3 and then
    // the default 1. The third tick adds another 1, giving 3, 3, 1, 3, 1, 1.
    driver.script = {3, 3, 1, 3};
    for (const char c : QByteArray("\x02PART"))
        driver.AppendReceived(quint8(c));
    driver.ProcessTimerTimer();
    EXPECT_EQ(driver.handled, QList<quint32>({3, 3, 1}));
    EXPECT_EQ(driver.ReceiveBuffer, QByteArray("\x02PART"));
    EXPECT_EQ(driver.Busy, 0);

    // The bytes of the incomplete frame keep the timer going.
    driver.ProcessTimer.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.handled.size() >= 6; }, 2000));
    EXPECT_TRUE(driver.ProcessTimer.isActive());
    EXPECT_EQ(driver.handled.mid(3, 3), QList<quint32>({3, 1, 1}));

    driver.Busy = 1; // a handler is waiting inside the loop: nothing is parsed
    const qsizetype handledBefore = driver.handled.size();
    driver.ProcessTimerTimer();
    QTest::qWait(10);
    EXPECT_EQ(driver.handled.size(), handledBefore);

    driver.Busy = 0;
    // Counting from 1, three bytes from position 2 are P, A and R, so STX and T remain.
    driver.DeleteReceived(2, 3);
    EXPECT_EQ(driver.ReceiveBuffer, QByteArray("\x02T"));
    driver.ClearReceived();
    driver.ProcessTimerTimer();
    EXPECT_FALSE(driver.ProcessTimer.isActive());
}

} // namespace

TEST(SerialWaiting, WaitForInputProcessesNoOtherEvent)
{
    PtyDevice pty;
    ASSERT_TRUE(pty.IsValid());
    qputenv("HESTOVA_COM4", pty.SlavePath().toLocal8Bit());
    PosSerialPort port;
    port.SetComNumber(4);
    ASSERT_TRUE(port.Open());
    bool timerRan = false;
    // Due at once, this timer would fire if WaitForInput entered the event loop. For the same
    // reason the test must not use qWaitFor.
    QTimer::singleShot(0, [&] { timerRan = true; });

    EXPECT_FALSE(port.WaitForInput(60));
    pty.Send("A");
    ASSERT_TRUE(port.WaitForInput(2000));
    quint8 byte = 0;
    ASSERT_TRUE(port.ReadByte(byte));
    EXPECT_EQ(byte, 'A');
    EXPECT_FALSE(timerRan);

    port.Close();
    EXPECT_FALSE(port.WaitForInput(10));
    qunsetenv("HESTOVA_COM4");
}
