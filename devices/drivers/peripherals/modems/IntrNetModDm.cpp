/*
 * Reads text lines from a modem on a serial port, collects its identification answers and logs
 * incoming calls. The port's callback feeds ProcessLine(), which gathers bytes into a line and
 * hands it to InterpretLine(). A RING line goes to RecordCall(), while an OK or ERROR line is
 * stored as an answer and triggers the next question. ConnectDevice() sends the first question, so
 * the port must have been opened by InitDevice() before the exchange can start.
 */
#include "IntrNetModDm.h"

#include "ModemSerial.h"

#include <devices/serial/PosSerialPort.h>

namespace IntrNetMod {

constexpr int FieldLength = 11;
constexpr int CallerStart = 12; // characters 13 to 23
constexpr int LastQuestion = 5;

QByteArray DefaultSettings()
{
    // Read by ApplyModemSerialSettings(), these bytes mean COM 1, baud index 10, no parity, eight
    // data bits and stop-bit value 1.
    QByteArray settings(TIntrNetModDm::SettingsLength, '\0');
    settings[1] = char(10);
    settings[3] = char(1);
    settings[4] = char(1);
    return settings;
}

} // namespace IntrNetMod

TIntrNetModDm::TIntrNetModDm(QObject *parent) : T_DeviceDM(parent), m_port(std::make_unique<PosSerialPort>())
{
    ModelName = QStringLiteral("Intracom NetMod");
    Kind = 4;
    DefaultParams = IntrNetMod::DefaultSettings();
    HiddenNumberText = tr("Απόκρυψη αριθμού");
    m_port->SetDataAvailable([this](qint64) {
        QByteArray received;
        quint8 byte = 0;
        // Empties the port on each notification, so a line may arrive in several pieces or in one.
        while (m_port->ReadByte(byte))
            received += char(byte);
        ProcessLine(received);
    });
}

TIntrNetModDm::~TIntrNetModDm()
{
    // The callback captures this object, so it is removed before the port closes and the members
    // go away.
    m_port->SetDataAvailable(nullptr);
    m_port->Close();
}

bool TIntrNetModDm::InitDevice()
{
    const QByteArray settings = CurrentParams.isEmpty() ? DefaultParams : CurrentParams;
    if (settings.size() < SettingsLength)
        return false;
    m_port->Close();
    ApplyModemSerialSettings(*m_port, settings);
    QString error;
    if (!m_port->Open(&error)) {
        LastError = {true, 2, error};
        return false;
    }
    State = 1;
    return true;
}

bool TIntrNetModDm::ConnectDevice()
{
    if (m_port->IsOpen())
        m_port->Write(QByteArrayLiteral("ATI0\r"));
    // Tests the answers stored so far; nothing here waits for the reply to the question just
    // written.
    for (const int index : {0, 1, 3, 4}) {
        const QString &answer = Answers[size_t(index)];
        if (answer.isEmpty() || answer == QStringLiteral("ERROR"))
            return false;
    }
    return true;
}

bool TIntrNetModDm::StartDevice()
{
    return true;
}

bool TIntrNetModDm::StopDevice()
{
    m_port->Close();
    State = 0;
    return true;
}

QString TIntrNetModDm::GetAnswer(int index) const
{
    return index >= 0 && index < AnswerCount ? Answers[size_t(index)] : QString();
}

void TIntrNetModDm::store(qint32 index, const QString &text)
{
    // The counters keep growing for the driver's whole life, so an index of 14 or more is dropped
    // here.
    if (index >= 0 && index < AnswerCount)
        Answers[size_t(index)] = text;
}

void TIntrNetModDm::ProcessLine(const QByteArray &received)
{
    m_buffer += received;
    // Only the end of the buffer is tested. Text and a closing "OK" that arrive together therefore
    // form one line, with the inner line breaks removed below.
    if (!m_buffer.endsWith("\r\n"))
        return;
    QString text = QString::fromLatin1(m_buffer);
    m_buffer.clear();
    text.remove(QStringLiteral("\r\n"));
    store(LineCounter, text);
    LastLine = text;
    InterpretLine(text);
    ++LineCounter;
}

void TIntrNetModDm::InterpretLine(QString text)
{
    const bool answer = text.contains(u"OK");
    // OK is looked for first, so a line holding both words counts as an answer and not as a call.
    if (!answer && text.contains(u"RING")) {
        text.remove(text.indexOf(u"RING"), 4);
        RecordCall(text);
        return;
    }
    if (!answer && !text.contains(u"ERROR"))
        return;
    // A bare "OK" is kept, because an empty answer would look to ConnectDevice() like one that
    // never came.
    if (answer && text.size() > 2)
        text.remove(text.indexOf(u"OK"), 2);
    store(AnswerCounter, text);
    // Answer 0 leads to "ati1" and answer 4 to "ati5"; answer 5 completes the identification. An
    // ERROR moves the sequence on in the same way.
    if (AnswerCounter < IntrNetMod::LastQuestion) {
        if (m_port->IsOpen())
            m_port->Write("ati" + QByteArray::number(AnswerCounter + 1) + '\r');
    } else {
        IdentificationComplete = true;
    }
    ++AnswerCounter;
}

void TIntrNetModDm::RecordCall(const QString &text)
{
    ++IncomingCalls;
    // The count is raised first, so call 1 goes to slot 1, call 100 to slot 0, and call 101
    // overwrites slot 1.
    TNetModCall &call = Calls[size_t(IncomingCalls % CallCount)];
    call.Sequence = IncomingCalls;
    call.Received = Now();
    call.Text = text.left(IntrNetMod::FieldLength).trimmed();
    // A line too short to reach this field gives an empty string, which the next test treats like
    // a blank one.
    call.Caller = text.mid(IntrNetMod::CallerStart, IntrNetMod::FieldLength).trimmed();
    if (call.Caller.isEmpty())
        call.Caller = HiddenNumberText;
}
