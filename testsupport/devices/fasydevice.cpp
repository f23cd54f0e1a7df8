/*
 * Simulates a device whose frames state their own length. take sorts the input into status
 * requests and frames, refuses damaged frames and hands the text of good ones to handleText. That
 * looks the command up in Answers and Follows, with Script deciding how the reply goes out; a
 * later "0;" collects the follow-up text. Text on the line is in the Windows Greek code page and
 * is converted on the way in and out.
 */
#include "fasydevice.h"

#include <core/text/codepages.h>

namespace fasydevice {
constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char EOT = 0x04;
constexpr char ACK = 0x06;
constexpr char DC1 = 0x11;
constexpr char NAK = 0x15;
constexpr char SYN = 0x16;
constexpr char CAN = 0x18;

char checkOf(const QByteArray &bytes)
{
    quint8 x = 0;
    for (const char c : bytes)
        x ^= quint8(c);
    return char((x & 0x7F) + 40);
}
} // namespace fasydevice


TFasyDevice::TFasyDevice()
{
    Line.OnInput = [this](const QByteArray &chunk) { take(chunk); };
}

QByteArray TFasyDevice::Frame(const QByteArray &text, quint8 sequence)
{
    QByteArray frame;
    frame += fasydevice::EOT;
    // Seven bytes surround the text: EOT, length, sequence, blank, STX, check and ETX. "0;" thus
    // gives 2 + 7 + 40 = 49. The sum must fit one byte, so a text may have at most 208 bytes.
    frame += char(text.size() + 7 + 40);
    frame += char(sequence);
    frame += ' ';
    frame += text;
    frame += fasydevice::STX;
    // The check covers everything so far, from EOT to STX, so it has to be added at this point.
    frame += fasydevice::checkOf(frame);
    frame += fasydevice::ETX;
    return frame;
}

QByteArray TFasyDevice::AnswerFrame(const QString &text)
{
    return Frame(ConvertCodePage(text, CodePageWindowsGreek), ++Sequence);
}

void TFasyDevice::take(const QByteArray &chunk)
{
    m_input += chunk;
    while (!m_input.isEmpty()) {
        if (m_input.at(0) == fasydevice::DC1) {
            m_input.remove(0, 1);
            ++StatusRequests;
            Line.Reply(AnswerFrame(Status.join(u':') + u':'));
            continue;
        }
        if (m_input.at(0) != fasydevice::EOT) {
            m_input.remove(0, 1);
            continue;
        }
        // The length byte gives the frame's size: a sequence or check byte may
        // equal ETX.
        if (m_input.size() < 2)
            return;
        const qsizetype size = quint8(m_input.at(1)) - 40;
        // Even an empty text needs 7 bytes. Only the EOT is dropped, so the search for a frame
        // goes on at the next byte.
        if (size < 7) {
            m_input.remove(0, 1);
            Line.Reply(QByteArray(1, fasydevice::NAK));
            continue;
        }
        if (m_input.size() < size)
            return;
        const QByteArray frame = m_input.left(size);
        m_input.remove(0, size);
        if (frame.at(frame.size() - 1) != fasydevice::ETX || frame.at(frame.size() - 3) != fasydevice::STX
            || frame.at(frame.size() - 2) != fasydevice::checkOf(frame.left(frame.size() - 2))
            || quint8(frame.at(1)) != frame.size() + 40) {
            Line.Reply(QByteArray(1, fasydevice::NAK));
            continue;
        }
        Sequences += frame.at(2);
        handleText(frame.mid(4, frame.size() - 7));
    }
}

void TFasyDevice::handleText(const QByteArray &text)
{
    if (text == "0;") {
        // A follow-up is handed out once; the next "0;" gets the status. This request is not
        // recorded in Commands and uses no Script step.
        const QString follow = std::exchange(m_follow, QString());
        Line.Reply(AnswerFrame(follow.isEmpty() ? Status.join(u':') + u':' : follow));
        return;
    }
    const QString command = ConvertCodePage(text, CodePageWindowsGreek);
    Commands << command;
    const Action action = Script.empty() ? Action::Answer : Script.front();
    if (!Script.empty())
        Script.pop_front();
    // Set before the action is looked at, so the follow-up is ready even when the reply is
    // silenced. Each new command replaces one that was not collected.
    m_follow = Follows.value(command);
    const QString answer = Answers.value(command);
    switch (action) {
    case Action::Answer:
        Line.Reply(answer.isEmpty() ? QByteArray(1, fasydevice::ACK) : AnswerFrame(answer));
        break;
    case Action::Silent:
        break;
    case Action::Nak:
        Line.Reply(QByteArray(1, fasydevice::NAK));
        break;
    case Action::Can:
        Line.Reply(QByteArray(1, fasydevice::CAN));
        break;
    case Action::Busy:
        Line.Reply(AnswerFrame(QStringLiteral("B01:")));
        break;
    case Action::Syn:
        Line.Reply(QByteArray(1, fasydevice::SYN));
        break;
    case Action::Garble: {
        QByteArray garbled = AnswerFrame(answer.isEmpty() ? QStringLiteral("D01:") : answer);
        // The check is the last byte but one, before ETX.
        garbled[garbled.size() - 2] = char(garbled.at(garbled.size() - 2) ^ 1);
        Line.Reply(garbled);
        break;
    }
    }
}
