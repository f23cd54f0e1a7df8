/*
 * Input from the line gathers in one buffer, which take cuts into single control bytes and
 * STX...ETX frames. A frame whose check holds uses the next scripted step, and handleFrame replies
 * according to it. The last answer built is kept so that a NAK can fetch it again. Script, Answers
 * and the other settings are read as input is handled, so they must be set before the host sends.
 */
#include "samsungdevice.h"

#include <core/text/codepages.h>

namespace samsungdevice {
constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char ENQ = 0x05;
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;
} // namespace samsungdevice


TSamsungDevice::TSamsungDevice()
{
    Line.OnInput = [this](const QByteArray &chunk) { take(chunk); };
}

QByteArray TSamsungDevice::CheckOf(const QByteArray &text)
{
    // The sum wraps at 256 before the remainder by 100 is taken: bytes adding up to 261 give 5,
    // sent as "05".
    quint8 sum = 0;
    for (const char c : text)
        sum = quint8(sum + quint8(c));
    return QByteArray::number(sum % 100).rightJustified(2, '0');
}

QByteArray TSamsungDevice::Frame(const QByteArray &text)
{
    return samsungdevice::STX + text + CheckOf(text) + samsungdevice::ETX;
}

void TSamsungDevice::take(const QByteArray &chunk)
{
    m_input += chunk;
    while (!m_input.isEmpty()) {
        const char first = m_input.at(0);
        if (first != samsungdevice::STX) {
            m_input.remove(0, 1);
            if (first == samsungdevice::ENQ) {
                ++EnqCount;
                if (MuteEnqs > 0)
                    --MuteEnqs;
                else
                    Line.Reply(QByteArray(1, samsungdevice::ACK));
            } else if (first == samsungdevice::ACK || first == samsungdevice::NAK) {
                Controls += first;
                if (first == samsungdevice::NAK)
                    Line.Reply(m_lastAnswer);
            }
            continue;
        }
        const qsizetype etx = m_input.indexOf(samsungdevice::ETX);
        // An incomplete frame stays in the buffer until a later chunk brings its ETX.
        if (etx < 0)
            return;
        const QByteArray data = m_input.mid(1, etx - 1);
        m_input.remove(0, etx + 1);
        if (data.size() < 2 || data.right(2) != CheckOf(data.left(data.size() - 2))) {
            Line.Reply(QByteArray(1, samsungdevice::NAK));
            continue;
        }
        handleFrame(data.left(data.size() - 2));
    }
}

void TSamsungDevice::handleFrame(const QByteArray &text)
{
    // Each frame with a good check uses up one step, even when Online then suppresses the answer.
    const Step step = Script.empty() ? Step{} : Script.front();
    if (!Script.empty())
        Script.pop_front();
    if (step.action == Action::Silent)
        return;
    const QString command = ConvertCodePage(text, CodePageWindowsGreek);
    Commands << command;
    if (Online || step.action == Action::AckOnly) {
        Line.Reply(QByteArray(1, samsungdevice::ACK));
        return;
    }
    QByteArray fields = QByteArray::number(step.error) + char(Separator);
    for (const QString &field : Answers.value(command.isEmpty() ? QChar() : command.at(0)))
        fields += ConvertCodePage(field, CodePageWindowsGreek) + char(Separator);
    m_lastAnswer = Frame(fields);
    QByteArray reply(1, samsungdevice::ACK);
    if (step.action == Action::Noise)
        reply += QByteArrayLiteral("\x7f junk \x11");
    if (step.action == Action::Garble) {
        // Only the copy is spoiled, in its last check digit just before ETX; m_lastAnswer stays
        // good for the repeat after a NAK.
        QByteArray garbled = m_lastAnswer;
        garbled[garbled.size() - 2] = garbled.at(garbled.size() - 2) == '9' ? '0' : '9';
        reply += garbled;
    } else {
        reply += m_lastAnswer;
    }
    Line.Reply(reply);
}
