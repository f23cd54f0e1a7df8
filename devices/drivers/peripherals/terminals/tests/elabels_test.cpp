/*
 * Runs TELABELSDM against a pseudo-terminal that stands in for the serial line. An environment
 * variable leads the driver's port to it, and the tests compare the bytes it sends and feed it
 * status bytes.
 */
#include <devices/drivers/peripherals/terminals/ELabelsDM.h>
#include <devices/serial/PosSerialPort.h>

#include <testsupport/devices/ptydevice.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Port data arrives through the event loop, so waiting has to keep it running. After at most about
// five seconds the condition is asked once more and that answer counts.
bool WaitFor(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Settings are 13 bytes, with zeros after those given; 12 bytes are refused by Open.
QByteArray Settings(std::initializer_list<int> first)
{
    QByteArray data(13, '\0');
    int i = 0;
    for (const int byte : first)
        data[i++] = static_cast<char>(byte);
    return data;
}

class ELabelsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.IsValid());
        // The stored port number counts from 0, so the 2 in the settings means COM3.
        qputenv("HESTOVA_COM3", pty.SlavePath().toLocal8Bit());
    }
    void TearDown() override { qunsetenv("HESTOVA_COM3"); }

    PtyDevice pty;
};

TEST_F(ELabelsTest, OpensThePortOfItsSettingsAndSwitchesTheEmitter)
{
    TELABELSDM driver;
    ASSERT_TRUE(driver.Open(Settings({2, 10, 0, 1, 1}), QString()));
    EXPECT_EQ(driver.Port().PortName(), pty.SlavePath());
    EXPECT_EQ(driver.Port().BaudRate(), 115200);
    EXPECT_EQ(driver.Port().Parity(), QSerialPort::NoParity);
    EXPECT_EQ(driver.Port().DataBits(), QSerialPort::Data8);
    EXPECT_EQ(driver.Port().StopBits(), QSerialPort::OneStop);

    EXPECT_TRUE(driver.Connect());
    // The zero byte is added separately because a C string literal would end at it.
    const QByteArray on = QByteArray(1, '\0') + "000000000\x12";
    ASSERT_TRUE(WaitFor([&] { return pty.Received() == on; })) << pty.Received().toHex().toStdString();

    // Start() succeeds only while the last status received is 1.
    EXPECT_FALSE(driver.Start());
    pty.Send("1");
    ASSERT_TRUE(WaitFor([&] { return driver.Status == 1; }));
    EXPECT_TRUE(driver.Start());
    pty.Send("0");
    ASSERT_TRUE(WaitFor([&] { return driver.Status == 0; }));
    EXPECT_FALSE(driver.Start());

    // The result is false even though the off command is sent and the port closed.
    EXPECT_FALSE(driver.Stop());
    const QByteArray off = QByteArray(1, '\0') + "000000000\x13";
    EXPECT_TRUE(WaitFor([&] { return pty.Received() == on + off; }));
    EXPECT_FALSE(driver.Port().IsOpen());
}

TEST_F(ELabelsTest, ShortSettingsOrAPortThatWillNotOpenLeaveItInactive)
{
    TELABELSDM driver;
    EXPECT_EQ(driver.DefaultParams, Settings({0, 6, 2, 1, 2}));
    std::vector<int> waits;
    driver.Wait = [&waits](int milliseconds) { waits.push_back(milliseconds); };
    EXPECT_FALSE(driver.Open(QByteArray(12, '\0'), QString()));
    EXPECT_TRUE(waits.empty());

    qputenv("HESTOVA_COM1", "/nonexistent/ttyHESTOVA");
    EXPECT_FALSE(driver.Open(Settings({0, 6, 2, 1, 2}), QString()));
    qunsetenv("HESTOVA_COM1");
    // The port that will not open costs two waits; short settings fail before any.
    EXPECT_EQ(waits, (std::vector<int>{495, 495}));
}

} // namespace
