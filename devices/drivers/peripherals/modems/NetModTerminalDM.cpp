/*
 * Turns the characters a modem sends over a serial port into a line state and a caller number. The
 * port's data callback gathers them in ReceivedText and starts two single-shot timers; the first
 * to fire runs ProcessText, which sets the state, takes the caller from a ringing text and empties
 * the buffer. TestLine goes round that path: it reads the port itself and hands the answer to the
 * same ProcessText.
 */
#include "NetModTerminalDM.h"

#include "ModemSerial.h"

#include <devices/serial/PosSerialPort.h>

#include <core/text/ticktimer.h>

namespace NetModTerminal {

const QByteArray SetupCommand = QByteArrayLiteral("ATS82=76\r");
constexpr int SerialBytes = 5;
constexpr qint64 TestTicks = 20;
constexpr int TestCharacters = 5;
constexpr int CallerLength = 10;
constexpr int BufferMs = 5000;

} // namespace NetModTerminal

TNetModTerminalDM::TNetModTerminalDM(QObject *parent) : T_ModemDM(parent), m_port(std::make_unique<PosSerialPort>())
{
    ProcessTimer.setSingleShot(true);
    ProcessTimer.setInterval(1);
    connect(&ProcessTimer, &QTimer::timeout, this, &TNetModTerminalDM::ProcessText);
    BufferTimer.setSingleShot(true);
    BufferTimer.setInterval(NetModTerminal::BufferMs);
    connect(&BufferTimer, &QTimer::timeout, this, &TNetModTerminalDM::ProcessText);
    // XON/XOFF both ways, as the modem expects.
    m_port->SetFlowControl(QSerialPort::SoftwareControl);
    m_port->SetDataAvailable([this](qint64) { receive(); });
}

TNetModTerminalDM::~TNetModTerminalDM()
{
    m_port->SetDataAvailable(nullptr);
    m_port->Close();
}

void TNetModTerminalDM::receive()
{
    quint8 byte = 0;
    while (m_port->ReadByte(byte))
        ReceivedText += QChar::fromLatin1(char(byte));
    // Starting a running timer begins its interval again, so this one waits for a pause.
    // BufferTimer must not be restarted too, or a steady stream would put it off forever.
    ProcessTimer.start();
    if (!BufferTimer.isActive())
        BufferTimer.start();
}

bool TNetModTerminalDM::OpenModem()
{
    if (Params.size() < NetModTerminal::SerialBytes)
        return false;
    m_port->Close();
    ApplyModemSerialSettings(*m_port, Params);
    if (!m_port->Open())
        return false;
    m_port->Write(NetModTerminal::SetupCommand);
    m_port->SetDtr(false);
    m_port->SetDtr(true);
    return m_port->IsOpen();
}

bool TNetModTerminalDM::TestLine()
{
    if (!m_port->IsOpen())
        return false;
    const PosSerialPort::DataAvailableHandler handler = m_port->DataAvailable();
    // Without the handler, receive() cannot take the answer's bytes or restart the timers while
    // the loop below reads.
    m_port->SetDataAvailable(nullptr);
    ProcessTimer.stop();
    BufferTimer.stop();
    ReceivedText.clear();
    m_port->Write(NetModTerminal::SetupCommand);
    TTickTimer wait;
    NewTimer(wait, NetModTerminal::TestTicks);
    quint8 byte = 0;
    // Five characters are enough: of "\r\nOK\r\n" they are "\r\nOK\r", which already contains OK.
    while (ReceivedText.size() < NetModTerminal::TestCharacters && !TimerExpired(wait)) {
        m_port->ProcessEvents();
        while (m_port->ReadByte(byte))
            ReceivedText += QChar::fromLatin1(char(byte));
    }
    ProcessText();
    ReceivedText.clear();
    m_port->SetDataAvailable(handler);
    return CallState == 2;
}

bool TNetModTerminalDM::CloseModem()
{
    ProcessTimer.stop();
    BufferTimer.stop();
    m_port->Close();
    return true;
}

void TNetModTerminalDM::ProcessText()
{
    ProcessTimer.stop();
    BufferTimer.stop();
    // The checks are not exclusive and the last match wins: a text with both OK and NO CARRIER
    // passes through state 2 and ends in 4.
    SetCallState(0);
    if (ReceivedText.contains(u"RING"))
        SetCallState(1);
    if (ReceivedText.contains(u"OK"))
        SetCallState(2);
    if (ReceivedText.contains(u"ERROR"))
        SetCallState(3);
    if (ReceivedText.contains(u"NO CARRIER"))
        SetCallState(4);
    if (CallState == 1)
        TakeCallerNumber();
    ReceivedText.clear();
}

void TNetModTerminalDM::TakeCallerNumber()
{
    const qsizetype separator = ReceivedText.indexOf(u';');
    // "RING;\r\n" leaves "\r\n" plus the blank, which the next check reduces to one blank. Without
    // a ";" the former number stays.
    if (separator >= 0)
        CallerNumber = ReceivedText.mid(separator + 1, NetModTerminal::CallerLength) + u' ';
    if (CallerNumber == QStringLiteral("\r\n "))
        CallerNumber = QStringLiteral(" ");
    if (LastCallerNumber != CallerNumber)
        LastCallerNumber = CallerNumber;
}
