/*
 * Plays a register that answers framed commands: pty bytes pass through m_line into m_input, parse
 * sorts them into control bytes and frames, and handleFrame picks the answer and the way it is
 * delivered. Replies go back through m_line to Send, while frames the test sends itself go to Send
 * directly. Three answers are remembered: the one a NAK brings back, the one of the command
 * before, and one held until the host acknowledges what went ahead of it.
 */
#include "micrelecdevice.h"

#include <core/text/codepages.h>

#include <optional>
#include <utility>

namespace {
constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char ENQ = 0x05;
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;
constexpr char CAN = 0x18;
} // namespace

TMicrelecDevice::TMicrelecDevice()
    : m_line(
        [this](const QByteArray &bytes) {
            m_input += bytes;
            parse();
        },
        [this](const QByteArray &bytes) { Send(bytes); })
{
    Pty.OnData = [this](const QByteArray &chunk) { m_line.Incoming(chunk, BaudRate); };
}

QByteArray TMicrelecDevice::CheckOf(const QByteArray &text)
{
    // The order of the two remainders matters: a sum of 461 gives 205 and then "05", not "61".
    unsigned sum = 0;
    for (const char c : text)
        sum += quint8(c);
    return QByteArray::number((sum % 256) % 100).rightJustified(2, '0');
}

QByteArray TMicrelecDevice::Frame(const QByteArray &text)
{
    return STX + text + CheckOf(text) + ETX;
}

void TMicrelecDevice::SendFrame(const QString &text)
{
    // Converted first, since the check adds up the encoded bytes.
    Send(Frame(ConvertCodePage(text, CodePageWindowsGreek)));
}

void TMicrelecDevice::SetEftOutcome(const QString &code, const QString &message)
{
    Answers[QStringLiteral("5/99/ //0///")] = QStringLiteral("99/") + code + u'/' + message + u'/';
}

void TMicrelecDevice::Send(const QByteArray &bytes)
{
    SentCount += bytes.size();
    Pty.Send(bytes);
}

void TMicrelecDevice::reply(const QByteArray &bytes)
{
    m_line.Outgoing(bytes, BaudRate);
}

void TMicrelecDevice::parse()
{
    while (!m_input.isEmpty()) {
        const char first = m_input.at(0);
        if (first != STX) {
            m_input.remove(0, 1);
            // For an ENQ, NakAll comes before MuteUnits, so a refused ENQ uses up no unit. For
            // frames below it is the other way round.
            if (first == ENQ && NakAll) {
                ++EnqCount;
                reply(QByteArray(1, NAK));
            } else if (first == ENQ) {
                ++EnqCount;
                // One unit swallows one ENQ or one whole frame.
                if (MuteUnits > 0) {
                    --MuteUnits;
                    continue;
                }
                // Works once: the answer of the command before goes out ahead of the ACK.
                if (std::exchange(RepeatAtEnq, false))
                    reply(m_earlierAnswer);
                reply(QByteArray(1, ACK));
            } else if (first == ACK || first == NAK || first == CAN) {
                Controls += first;
                if (first == NAK && !m_lastAnswer.isEmpty())
                    reply(m_lastAnswer);
                if (first == ACK) {
                    // The held answer becomes the one to repeat. With none held, m_lastAnswer ends
                    // up empty and a later NAK gets no reply.
                    m_lastAnswer = std::exchange(m_heldAnswer, QByteArray());
                    const QByteArray ack
                        = std::exchange(m_heldAck, false) ? QByteArray(1, ACK) : QByteArray();
                    if (!m_lastAnswer.isEmpty())
                        reply(ack + m_lastAnswer);
                }
            }
            continue;
        }
        // An unfinished frame stays in m_input until its ETX comes.
        const qsizetype etx = m_input.indexOf(ETX);
        if (etx < 0)
            return;
        const QByteArray data = m_input.mid(1, etx - 1);
        m_input.remove(0, etx + 1);
        if (MuteUnits > 0) {
            --MuteUnits;
            continue;
        }
        if (NakAll) {
            reply(QByteArray(1, NAK));
            continue;
        }
        // Data shorter than two bytes has no room for the check digits and is refused as well.
        if (data.size() < 2 || data.right(2) != CheckOf(data.left(data.size() - 2))) {
            reply(QByteArray(1, NAK));
            continue;
        }
        handleFrame(data.left(data.size() - 2));
    }
}

// Each "Q/" command takes one reply from the front. Lines a and b with the closing c give "0/a/",
// "0/b/" and "3/c/".
void TMicrelecDevice::QueueJournalLines(const QStringList &lines, const QString &closing)
{
    std::deque<Reply> &queue = Queued[QStringLiteral("Q/")];
    for (const QString &line : lines)
        queue.push_back(Reply{0, -1, -1, QStringLiteral("0/") + line + u'/'});
    queue.push_back(Reply{0, -1, -1, QStringLiteral("3/") + closing + u'/'});
}

void TMicrelecDevice::QueueJournalFiles(const QList<File> &files, const QString &query)
{
    std::deque<Reply> &queue = Queued[query];
    for (qsizetype i = 0; i < files.size(); ++i) {
        queue.push_back(Reply{0, -1, -1, QStringLiteral("0//") + files.at(i).Name + u'/'});
        for (const QString &line : files.at(i).Lines)
            queue.push_back(Reply{0, -1, -1, QStringLiteral("1/") + line + u'/'});
        // Every file but the last ends with "2//", the last with "3//"; an empty list queues
        // nothing.
        queue.push_back(Reply{0, -1, -1, i + 1 < files.size() ? QStringLiteral("2//") : QStringLiteral("3//")});
    }
}

// Line numbers run on across files: 0, 1, 2, 0, 1, 3 gives "0//F1/", "1/L1/", "2//", "0//F2/",
// "1/L2/" and "3//".
void TMicrelecDevice::QueuePhases(std::initializer_list<int> phases, const QString &query)
{
    std::deque<Reply> &queue = Queued[query];
    int file = 0;
    int line = 0;
    for (const int phase : phases) {
        QString fields = QString::number(phase) + QStringLiteral("//");
        if (phase == 0)
            fields += QStringLiteral("F%1/").arg(++file);
        else if (phase == 1)
            fields = QStringLiteral("1/L%1/").arg(++line);
        queue.push_back(Reply{0, -1, -1, fields});
    }
}

// Returns whether the command is one it handles, which holds for a missing record too: status is
// then set to 21, over any scripted one, and fields stay empty.
bool TMicrelecDevice::journalFields(const QString &command, int &status, QString &fields)
{
    const QStringList parts = command.split(u'/');
    const auto numbered = [&](const QMap<int, QString> &table, const QString &number) {
        bool ok = false;
        const int n = number.toInt(&ok);
        if (ok && table.contains(n))
            fields = table.value(n);
        else
            status = 21;
        return true;
    };
    if (parts.size() >= 3 && parts.at(0) == u"R")
        return numbered(ZRecords, parts.at(1));
    if (parts.size() >= 4 && parts.at(0) == u"r" && parts.at(1) == u"4")
        return numbered(ZTotals, parts.at(2));
    if (command == u"s/") {
        fields = SettingsRecord;
        return true;
    }
    // "S/AB/" stores "AB/", which "s/" then reads back; the ":/0/" and ":/1/0/0/0/" pair works
    // alike on Options. The storing commands leave fields empty.
    if (command.startsWith(QStringLiteral("S/"))) {
        SettingsRecord = command.mid(2);
        return true;
    }
    if (command == u":/1/0/0/0/") {
        fields = Options;
        return true;
    }
    if (command.startsWith(QStringLiteral(":/0/"))) {
        Options = command.mid(4);
        return true;
    }
    return false;
}

// A queued reply comes first, then AnswerOf, then an entry in Answers, then the journal. An entry
// in Answers thus keeps journalFields from running and from storing anything. A command none of
// them knows gets the statuses alone.
QString TMicrelecDevice::answerText(const QString &command, int status, const Reply *reply)
{
    QString fields;
    int status2 = Status2;
    int status3 = Status3;
    if (reply) {
        // A scripted status other than 0 outranks the queued one.
        if (status == 0)
            status = reply->status;
        fields = reply->fields;
        // A negative value, as in the replies queued above, keeps the device's own Status2; the
        // same goes for Status3.
        if (reply->status2 >= 0)
            status2 = reply->status2;
        if (reply->status3 >= 0)
            status3 = reply->status3;
    } else if (AnswerOf) {
        fields = AnswerOf(command);
    } else if (Answers.contains(command) || !Journal || !journalFields(command, status, fields)) {
        fields = Answers.value(command);
    }
    // The statuses are in hex, so 21 goes out as "15/".
    return QString::asprintf("%02X/%02X/%02X/", unsigned(status), unsigned(status2), unsigned(status3)) + fields;
}

void TMicrelecDevice::handleFrame(const QByteArray &text)
{
    const QString command = ConvertCodePage(text, CodePageWindowsGreek);
    const Step step = Script.empty() ? Step {} : Script.front();
    if (!Script.empty())
        Script.pop_front();
    // The command is neither recorded nor allowed to take a queued reply, so both are left for the
    // host's next try.
    if (step.action == Action::EarlierInstead) {
        reply(m_earlierAnswer);
        return;
    }
    Commands << command;
    std::optional<Reply> queued;
    if (auto found = Queued.find(command); found != Queued.end() && !found->empty()) {
        queued = found->front();
        found->pop_front();
    }
    // Built whatever the action is: a command answered with NAK or CAN also uses up its queued
    // reply, stores its settings and leaves its answer as the earlier one.
    const QByteArray answer = Frame(
        ConvertCodePage(answerText(command, step.status, queued ? &*queued : nullptr), CodePageWindowsGreek));
    const QByteArray earlier = std::exchange(m_earlierAnswer, answer);
    switch (step.action) {
    case Action::Answer:
    case Action::Status:
        m_lastAnswer = answer;
        reply(ACK + answer);
        break;
    case Action::Nak:
        reply(QByteArray(1, NAK));
        break;
    case Action::Can:
        reply(QByteArray(1, CAN));
        break;
    case Action::Garble: {
        m_lastAnswer = answer;
        QByteArray garbled = answer;
        // Changes the second check digit, just before the ETX, to a different digit. m_lastAnswer
        // has the good frame for the host's NAK.
        garbled[garbled.size() - 2] = garbled.at(garbled.size() - 2) == '9' ? '0' : '9';
        reply(ACK + garbled);
        break;
    }
    case Action::AckOnly:
        reply(QByteArray(1, ACK));
        break;
    case Action::AnswerNoAck:
        m_lastAnswer = answer;
        reply(answer);
        break;
    case Action::RepeatEarlier:
        // The answer goes once the host has acknowledged the repeat.
        m_lastAnswer = earlier;
        m_heldAnswer = answer;
        reply(ACK + earlier);
        break;
    case Action::RepeatBeforeAck:
        // The command is taken and acknowledged once the host has
        // acknowledged the repeat.
        m_lastAnswer = earlier;
        m_heldAnswer = answer;
        m_heldAck = true;
        reply(earlier);
        break;
    case Action::OwnBeforeAck:
        // The command is taken and acknowledged once the host has
        // acknowledged the register's own frame.
        m_lastAnswer = Frame(ConvertCodePage(OwnFrame, CodePageWindowsGreek));
        m_heldAnswer = answer;
        m_heldAck = true;
        reply(m_lastAnswer);
        break;
    case Action::OwnAheadOfAck:
        // The register's own frame is not kept here, so a NAK brings back the answer.
        m_lastAnswer = answer;
        reply(Frame(ConvertCodePage(OwnFrame, CodePageWindowsGreek)) + ACK + answer);
        break;
    case Action::EarlierInstead:
        break;
    }
}
