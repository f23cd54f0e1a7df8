/*
 * Plays the printer's side of a serial dialogue for tests. Bytes from the pty collect in m_input,
 * where take cuts off control bytes and complete frames one by one; a chunk may therefore hold
 * half a frame or several. A good frame is looked up in Answers and the reply goes back through
 * answer and Send. The last answer frame is kept so that a NAK can bring it out again.
 */
#include "cameldevice.h"

namespace cameldevice {
constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char ENQ = 0x05;
constexpr char ACK = 0x06;
constexpr char DC1 = 0x11;
constexpr char NAK = 0x15;

char checkOf(const QByteArray &bytes)
{
    char check = 0;
    for (const char c : bytes)
        check ^= c;
    return check;
}
} // namespace cameldevice

TCamelDevice::TCamelDevice()
{
    Pty.OnData = [this](const QByteArray &chunk) { take(chunk); };
}

QByteArray TCamelDevice::Frame(const QByteArray &text)
{
    const QByteArray body = text + cameldevice::ETX;
    // The check covers the text and ETX but not STX: for the text "A" it is 0x41 ^ 0x03 = 0x42.
    return cameldevice::STX + body + cameldevice::checkOf(body);
}

void TCamelDevice::Send(const QByteArray &bytes)
{
    SentCount += bytes.size();
    Pty.Send(bytes);
}

void TCamelDevice::answer(const QByteArray &bytes)
{
    if (SendEnq) {
        SendEnq = false;
        Send(QByteArray(1, cameldevice::ENQ) + bytes);
        return;
    }
    Send(bytes);
}

void TCamelDevice::take(const QByteArray &chunk)
{
    m_input += chunk;
    while (!m_input.isEmpty()) {
        const char first = m_input.at(0);
        if (first != cameldevice::STX) {
            m_input.remove(0, 1);
            if (first == cameldevice::NAK && !m_lastAnswer.isEmpty()) {
                Controls.append(first);
                Send(m_lastAnswer);
            } else if (first == cameldevice::DC1) {
                // A DC1 is recorded even while Silent holds back the reply; a silenced frame is
                // not.
                Commands.append(QByteArray(1, first));
                if (Silent > 0)
                    --Silent;
                else if (AckDc1)
                    answer(QByteArray(1, cameldevice::ACK));
            } else {
                Controls.append(first);
            }
            continue;
        }
        const qsizetype etx = m_input.indexOf(cameldevice::ETX);
        // The check byte comes after ETX, so an ETX at the very end of the input still has to wait
        // for it.
        if (etx < 0 || etx + 1 >= m_input.size())
            return;
        const QByteArray frame = m_input.left(etx + 2);
        m_input.remove(0, etx + 2);
        if (frame.back() != cameldevice::checkOf(frame.mid(1, frame.size() - 2))) {
            Send(QByteArray(1, cameldevice::NAK));
            continue;
        }
        const QByteArray text = frame.mid(1, frame.size() - 3);
        if (Silent > 0) {
            --Silent;
            continue;
        }
        Commands.append(text);
        const auto found = Answers.constFind(text);
        if (found == Answers.constEnd()) {
            answer(QByteArray(1, cameldevice::ACK));
            continue;
        }
        m_lastAnswer = Frame(*found);
        if (GarbleNextAnswer) {
            GarbleNextAnswer = false;
            // Only a copy is spoiled; m_lastAnswer stays good for the repeat.
            QByteArray garbled = m_lastAnswer;
            garbled[garbled.size() - 1] = char(garbled.back() ^ 0x55);
            answer(garbled);
        } else {
            answer(m_lastAnswer);
        }
    }
}
