/*
 * Reloads a terminal whose driver holds an exclusive serial port, with a pseudo-terminal playing
 * the port. The first test proves that a second open fails while the first lasts. The second test
 * relies on it: the reload can succeed only if the old driver's StopDevice runs before the new
 * driver's InitDevice.
 */
#include "RegistryFixture.h"

#include <testsupport/devices/ptydevice.h>

#include <core/text/environment.h>

#include <QSerialPort>

#include <gtest/gtest.h>

namespace {

constexpr qint32 NetModModelCode = 1011;

// A network modem terminal on a serial port named by its settings text. Like a
// real driver it owns an operating-system port that only StopDevice gives back:
// the port lives with the station's hardware, not with the driver object.
class PortDriver final : public T_DeviceDM
{
public:
    PortDriver(QObject &hardware, int &stops) : m_hardware(hardware), m_stops(stops) { ModelName = QStringLiteral("Pty"); }

    bool InitDevice() override
    {
        // The port's parent is the fixture's object, so deleting the driver does not close it.
        m_port = new QSerialPort(QString::fromUtf8(CurrentParams), &m_hardware);
        if (!m_port->open(QIODevice::ReadWrite)) {
            State = 2;
            LastError = {true, -1, m_port->errorString()};
            return false;
        }
        State = 1;
        return true;
    }
    bool ConnectDevice() override { return m_port && m_port->isOpen(); }
    bool StopDevice() override
    {
        ++m_stops;
        if (m_port)
            m_port->close();
        State = 0;
        return true;
    }

private:
    QObject &m_hardware;
    int &m_stops;
    QSerialPort *m_port = nullptr;
};

class PtyReloadTest : public RegistryTest
{
protected:
    QObject hardware;
    int stops = 0;
    PtyDevice pty;
    // Declared last and so destroyed first: drivers still in the registry refer to hardware and
    // stops.
    TTerminalDevicesDM registry;
};

TEST_F(PtyReloadTest, ASecondOpenOfTheSamePortFailsWhileTheFirstHoldsIt)
{
    ASSERT_TRUE(pty.IsValid());
    QSerialPort first(pty.SlavePath());
    ASSERT_TRUE(first.open(QIODevice::ReadWrite));
    QSerialPort second(pty.SlavePath());
    EXPECT_FALSE(second.open(QIODevice::ReadWrite)) << "the test below relies on the port being exclusive";
}

TEST_F(PtyReloadTest, AReloadedTerminalOpensThePortItsOldHolderHeld)
{
    ASSERT_TRUE(pty.IsValid());
    TerminalDriverFactory().Register(NetModModelCode, [this] { return std::make_unique<PortDriver>(hardware, stops); });
    AddTerminalRow(5, NetModModelCode, GetPCName(), true, pty.SlavePath().toUtf8());
    // Number -1 loads every row of kind 5; the 0 below reloads only the first.
    ASSERT_TRUE(registry.LoadTerminals(5, -1));
    ASSERT_EQ(registry.GetTerminal(0)->GetStatus(), 3);

    EXPECT_TRUE(registry.LoadTerminals(5, 0)) << "the new holder opens the same port";
    // One stop is the old driver's; the new one is still running.
    EXPECT_EQ(stops, 1);
    ASSERT_NE(registry.GetTerminal(0), nullptr);
    EXPECT_EQ(registry.GetTerminal(0)->GetStatus(), 3);
    EXPECT_TRUE(registry.GetTerminal(0)->LastError.isEmpty()) << registry.GetTerminal(0)->LastError.toStdString();
}

} // namespace
