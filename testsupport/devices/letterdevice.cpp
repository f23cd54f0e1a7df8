/*
 * Runs a poll loop on its own thread over the pty master and a wake pipe: incoming bytes go
 * through takeIncoming to parse, whole frames on to handleFrame, and whatever is answered leaves
 * through reply. Paced or delayed bytes of both directions wait in one queue, m_pending, which
 * releaseDue empties in order. Calls from the test's thread share this state with the loop under
 * one recursive mutex. A frame awaiting the host's ACK blocks the device's own frames, which parse
 * lets go one per ACK.
 */
#include "letterdevice.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace letterdevicesim {

constexpr char DLE = 0x10;
constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char ENQ = 0x05;
constexpr char ACK = 0x06;
constexpr char BEL = 0x07;
constexpr char NAK = 0x15;
constexpr char CAN = 0x18;

// At 9600 baud a byte takes 1041666 ns. The rate must not be zero; callers check it first.
qint64 byteNanoseconds(qint32 baud)
{
    return qint64(10) * 1000000000 / baud;
}

// The master does not block, so a full pty gives EAGAIN; this then waits up to 10 ms for room and
// tries again until all is out. Any other error but EINTR drops the rest.
void writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            return;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd out{fd, POLLOUT, 0};
            ::poll(&out, 1, 10);
        }
    }
}

// The index of the ETX closing the frame that starts at start; -1 when not yet in.
qsizetype frameEnd(const QByteArray &bytes, qsizetype start)
{
    qsizetype i = start + 2;
    while (i + 1 < bytes.size()) {
        if (bytes.at(i) == DLE) {
            // A doubled DLE is stepped over as a pair. In 10 10 03 the 03 is therefore data, where
            // a bytewise search would take the second DLE and the 03 for the end.
            if (bytes.at(i + 1) == DLE) {
                i += 2;
                continue;
            }
            if (bytes.at(i + 1) == ETX)
                return i + 1;
        }
        ++i;
    }
    return -1;
}

// Undoubles only what lies between the opening pair and the last three bytes, as the check byte
// can be a DLE itself. 10 02 41 10 10 10 03 52 becomes 10 02 41 10 10 03 52.
QByteArray unescape(const QByteArray &frame)
{
    QByteArray plain = frame.left(2);
    const qsizetype end = frame.size() - 3; // the DLE of DLE ETX
    for (qsizetype i = 2; i < end; ++i) {
        plain.append(frame.at(i));
        if (frame.at(i) == DLE && i + 1 < end && frame.at(i + 1) == DLE)
            ++i;
    }
    return plain + frame.right(3);
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (const int v : values)
        result.append(char(v));
    return result;
}

} // namespace letterdevicesim

using namespace letterdevicesim;

TLetterDevice::TLetterDevice()
{
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        // No thread is started then, and IsValid stays false.
        m_master = m_slave = -1;
        return;
    }
    // Without raw mode the terminal layer would echo bytes and act on control characters such as
    // 0x03. The slave stays open here too, so that the master sees no hangup while the driver has
    // its port closed.
    termios raw{};
    tcgetattr(m_slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(m_slave, TCSANOW, &raw);
    // The read loop in run ends when a read finds nothing, which needs a master that does not
    // block.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    if (::pipe2(m_wake, O_NONBLOCK) != 0)
        m_wake[0] = m_wake[1] = -1;
    m_slavePath = QString::fromLocal8Bit(name);
    m_epochNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now().time_since_epoch())
                    .count();
    // Started last, since the loop uses the descriptors and the epoch set above.
    m_thread = std::thread([this] { run(); });
}

TLetterDevice::~TLetterDevice()
{
    // The flag goes up before the wake, so the loop finds it set. The descriptors are closed after
    // the join, when the thread can no longer use them.
    m_stop = true;
    wake();
    if (m_thread.joinable())
        m_thread.join();
    for (const int fd : {m_master, m_slave, m_wake[0], m_wake[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

qint64 TLetterDevice::nowNs() const
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count()
        - m_epochNs;
}

void TLetterDevice::wake()
{
    if (m_wake[1] >= 0) {
        const char c = 0;
        // A failed write to a full pipe does no harm: the bytes already in it wake the loop.
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &c, 1);
    }
}

// XORs the bytes after DLE STX, leaving out each DLE that escapes the next byte. A doubled DLE so
// counts once, and of the closing pair only the ETX counts: 41 10 10 10 03 gives 41 ^ 10 ^ 03 =
// 52.
quint8 TLetterDevice::CheckOf(const QByteArray &frameUpToEtx)
{
    quint8 check = 0;
    bool escaping = false;
    for (qsizetype i = 2; i < frameUpToEtx.size(); ++i) {
        const char byte = frameUpToEtx.at(i);
        if (byte == DLE && !escaping) {
            escaping = true;
            continue;
        }
        escaping = false;
        check ^= quint8(byte);
    }
    return check;
}

QByteArray TLetterDevice::Frame(quint8 sequence, const QByteArray &payload)
{
    const QByteArray body = char(sequence) + QByteArray(3, '\0') + payload;
    // The sequence byte is doubled as well when it is 0x10. The check comes after the ETX and is
    // never doubled.
    QByteArray frame = QByteArray(1, DLE) + STX;
    for (const char c : body) {
        frame.append(c);
        if (c == DLE)
            frame.append(c);
    }
    frame += QByteArray(1, DLE) + ETX;
    frame.append(char(CheckOf(frame)));
    return frame;
}

void TLetterDevice::Push(Step step)
{
    const std::lock_guard lock(m_mutex);
    m_script.push_back(step);
}

void TLetterDevice::SetAnswerOf(std::function<std::optional<QList<QByteArray>>(const QByteArray &)> answerOf)
{
    const std::lock_guard lock(m_mutex);
    m_answerOf = std::move(answerOf);
}

void TLetterDevice::SetStatus(quint8 errorBits, quint8 errorCode, quint8 receiptFlags, quint8 till)
{
    const std::lock_guard lock(m_mutex);
    m_status[0] = errorBits;
    m_status[1] = errorCode;
    m_status[2] = receiptFlags;
    m_status[3] = till;
}

void TLetterDevice::SetBaudRate(qint32 baud)
{
    const std::lock_guard lock(m_mutex);
    m_baud = baud;
}

void TLetterDevice::SetClock(std::function<qint64()> milliseconds)
{
    const std::lock_guard lock(m_mutex);
    m_clock = std::move(milliseconds);
}

void TLetterDevice::SendFrame(const QByteArray &payload)
{
    const std::lock_guard lock(m_mutex);
    ++m_sequence;
    sendOwn(Frame(m_sequence, payload));
    wake();
}

void TLetterDevice::SendFrameWithSequence(quint8 sequence, const QByteArray &payload)
{
    const std::lock_guard lock(m_mutex);
    sendOwn(Frame(sequence, payload));
    wake();
}

// Call with m_mutex held. A held frame keeps the sequence byte it was built with, so it can go out
// after answers with later ones.
void TLetterDevice::sendOwn(const QByteArray &frame)
{
    if (m_awaitingAck) {
        m_held.push_back(frame);
        return;
    }
    m_lastFrame = frame;
    m_awaitingAck = true;
    reply(frame);
}

void TLetterDevice::SendRaw(const QByteArray &bytes)
{
    const std::lock_guard lock(m_mutex);
    reply(bytes);
    wake();
}

QByteArray TLetterDevice::Received() const
{
    const std::lock_guard lock(m_mutex);
    return m_received;
}

QList<QByteArray> TLetterDevice::Commands() const
{
    const std::lock_guard lock(m_mutex);
    return m_commands;
}

QByteArray TLetterDevice::Controls() const
{
    const std::lock_guard lock(m_mutex);
    return m_controls;
}

int TLetterDevice::EnqCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_enqCount;
}

int TLetterDevice::NaksSent() const
{
    const std::lock_guard lock(m_mutex);
    return m_naksSent;
}

// A delayed reply whose clock time has not come leaves the line quiet, so a test can move the
// clock on to it. One that is due, or a paced chunk in either direction, does not.
bool TLetterDevice::Quiet(qint64 driverWritten, qint64 driverRead) const
{
    const std::lock_guard lock(m_mutex);
    if (m_handled.load() != driverWritten || m_sent.load() != driverRead)
        return false;
    for (const Pending &pending : m_pending) {
        if (pending.atClockMs < 0 || (m_clock && m_clock() >= pending.atClockMs))
            return false;
    }
    return true;
}

void TLetterDevice::run()
{
    while (!m_stop) {
        int timeout = 50;
        {
            const std::lock_guard lock(m_mutex);
            if (!m_pending.empty()) {
                const Pending &first = m_pending.front();
                // The driver's clock can't be turned into a poll timeout, so a delayed reply is
                // looked at every millisecond. Paced bytes wait for the time left, at most 50 ms.
                timeout = first.atClockMs >= 0 ? 1 : int(std::clamp<qint64>((first.atNs - nowNs()) / 1000000, 0, 50));
            }
        }
        pollfd fds[2] = {{m_master, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        ::poll(fds, m_wake[0] >= 0 ? 2 : 1, timeout);
        // The pipe is emptied whole; a byte left in it would make the next poll return at once.
        if (m_wake[0] >= 0 && (fds[1].revents & POLLIN) != 0) {
            char drain[64];
            while (::read(m_wake[0], drain, sizeof drain) > 0) {
            }
        }
        if ((fds[0].revents & POLLIN) != 0) {
            char buffer[512];
            for (;;) {
                const ssize_t n = ::read(m_master, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                takeIncoming(QByteArray(buffer, qsizetype(n)));
            }
        }
        releaseDue();
    }
}

void TLetterDevice::takeIncoming(const QByteArray &chunk)
{
    const std::lock_guard lock(m_mutex);
    m_received += chunk;
    if (m_baud > 0) {
        // A chunk is due when its last byte would have arrived, counted from now or from the end
        // of the traffic before it, whichever is later. Ten bytes at 9600 baud on a free line come
        // about 10.4 ms later.
        m_lineFreeNs = std::max(nowNs(), m_lineFreeNs) + chunk.size() * byteNanoseconds(m_baud);
        m_pending.push_back({m_lineFreeNs, -1, chunk, true});
        return;
    }
    m_input += chunk;
    parse();
    // Raised after parse, so that immediate replies are already in m_sent when the input counts as
    // handled.
    m_handled += chunk.size();
}

// The front entry holds back all behind it, even when they are due themselves; this keeps the byte
// order of the line.
void TLetterDevice::releaseDue()
{
    const std::lock_guard lock(m_mutex);
    while (!m_pending.empty()) {
        const Pending &first = m_pending.front();
        const bool due = first.atClockMs >= 0 ? (m_clock && m_clock() >= first.atClockMs) : first.atNs <= nowNs();
        if (!due)
            break;
        // Copied before the pop, which ends the reference; parse below may also add entries to the
        // queue.
        const Pending item = first;
        m_pending.pop_front();
        if (item.incoming) {
            m_input += item.bytes;
            parse();
            m_handled += item.bytes.size();
        } else {
            if (item.atClockMs >= 0)
                m_sent += item.bytes.size();
            writeAll(m_master, item.bytes);
        }
    }
}

// Call with m_mutex held. Bytes go straight to the pty only when nothing is queued and no rate is
// set; otherwise they join the queue's end so as not to overtake. A delay without a clock counts
// as none.
void TLetterDevice::reply(const QByteArray &bytes, qint64 delayMs)
{
    if (delayMs > 0 && m_clock) {
        // Counted once it goes: until then the line is quiet and the clock runs.
        m_pending.push_back({0, m_clock() + delayMs, bytes, false});
        return;
    }
    if (!m_pending.empty() && m_pending.back().atClockMs >= 0) {
        // Behind a delayed reply: it goes with it.
        m_pending.push_back({0, m_pending.back().atClockMs, bytes, false});
        return;
    }
    m_sent += bytes.size();
    if (m_baud > 0) {
        m_lineFreeNs = std::max(nowNs(), m_lineFreeNs) + bytes.size() * byteNanoseconds(m_baud);
        m_pending.push_back({m_lineFreeNs, -1, bytes, false});
    } else if (!m_pending.empty()) {
        // A time of 0 is already past, so this goes as soon as the entries before it are out.
        m_pending.push_back({0, -1, bytes, false});
    } else {
        writeAll(m_master, bytes);
    }
}

// Builds the frame and keeps it for a NAK, but leaves the sending to the caller. After several
// answers to one command, a NAK brings back the last alone.
QByteArray TLetterDevice::nextFrame(const QByteArray &payload)
{
    ++m_sequence;
    m_lastFrame = Frame(m_sequence, payload);
    return m_lastFrame;
}

void TLetterDevice::parse()
{
    while (!m_input.isEmpty()) {
        const char first = m_input.at(0);
        // A lone DLE may be the first half of DLE STX, so it waits for the next byte.
        if (first == DLE && m_input.size() < 2)
            return;
        if (first == DLE && m_input.at(1) == STX) {
            const qsizetype end = frameEnd(m_input, 0);
            // The check byte follows the ETX and may come in a later chunk.
            if (end < 0 || end + 1 >= m_input.size())
                return;
            const QByteArray frame = m_input.left(end + 2);
            m_input.remove(0, end + 2);
            // The check is taken over the frame as sent, with its doubled DLEs, and so before
            // unescape.
            if (CheckOf(frame.left(end + 1)) != quint8(frame.at(end + 1))) {
                ++m_naksSent;
                reply(QByteArray(1, NAK));
                continue;
            }
            handleFrame(unescape(frame));
            continue;
        }
        m_input.remove(0, 1);
        m_controls.append(first);
        if (first == ENQ) {
            ++m_enqCount;
            reply(QByteArray(1, ACK));
        } else if (first == NAK && !m_lastFrame.isEmpty()) {
            reply(m_lastFrame);
        } else if (first == ACK) {
            // Any ACK ends the wait, whichever frame it was meant for. sendOwn sets the flag
            // again, so one ACK frees one held frame.
            m_awaitingAck = false;
            if (!m_held.empty()) {
                const QByteArray next = m_held.front();
                m_held.pop_front();
                sendOwn(next);
            }
        }
    }
}

// Needs a command of at least one byte; handleFrame turns empty ones away. For 'A' the last byte
// of the command picks the answer.
QList<QByteArray> TLetterDevice::defaultAnswers(const QByteArray &command) const
{
    // The payload starts at the seventh byte of a frame, which puts the four values on bytes 8, 9,
    // 10 and 12 while no DLE is doubled.
    const QByteArray status = QByteArray(1, 'S') + char(m_status[0]) + char(m_status[1]) + char(m_status[2]) + '\0'
        + char(m_status[3]);
    switch (command.at(0)) {
    case 'T':
        return {QByteArray("T0123456789") + QByteArray("FW 2.10").leftJustified(20, ' ')
                + bytes({0x14, 0x12, 0x26, 0x09, 0x30, 0x05})};
    case 'U': {
        QByteArray counters(28, '\0');
        counters[0] = 'U';
        counters[9] = 0x01;
        counters[10] = 0x23;
        return {counters};
    }
    case 'A':
        switch (quint8(command.back())) {
        case 0x19:
            return {QByteArray(1, 'F') + bytes({0, 0, 0, 0, 0, 1})};
        case 0x21:
            return {bytes({'Y', 0x8B}) + QByteArray(10, '\0')};
        case 0x31:
            return {bytes({'Y', 0x07})};
        default:
            return {status};
        }
    case 'F':
        return {bytes({'Y', 0x03}) + QByteArray(17, '\0')};
    default:
        return {status};
    }
}

void TLetterDevice::handleFrame(const QByteArray &frame)
{
    // Six bytes lie before the command and three after it, so a 12-byte frame holds a command of
    // 3.
    const QByteArray command = frame.mid(6, frame.size() - 9);
    m_commands.append(command);
    // An empty command is recorded but gets no reply and uses up no step.
    if (command.isEmpty())
        return;
    const Step step = m_script.empty() ? Step{} : m_script.front();
    if (!m_script.empty())
        m_script.pop_front();
    switch (step.action) {
    case Action::Nak:
        reply(QByteArray(1, NAK), step.delayMs);
        return;
    case Action::Can:
        reply(QByteArray(1, CAN), step.delayMs);
        return;
    case Action::Bel:
        reply(QByteArray(1, BEL), step.delayMs);
        return;
    case Action::Silent:
        return;
    case Action::AckOnly:
        reply(QByteArray(1, ACK), step.delayMs);
        return;
    case Action::Error:
        reply(ACK + nextFrame(bytes({'E', step.code})), step.delayMs);
        m_awaitingAck = true;
        return;
    case Action::Answer:
    case Action::Garble:
    case Action::Repeat:
        break;
    }
    std::optional<QList<QByteArray>> answers;
    // Runs on the device's thread with m_mutex held; as the mutex is recursive, the function may
    // call the device's own methods.
    if (m_answerOf)
        answers = m_answerOf(command);
    if (!answers)
        answers = defaultAnswers(command);
    QByteArray out(1, ACK);
    bool first = true;
    for (const QByteArray &payload : std::as_const(*answers)) {
        const QByteArray f = nextFrame(payload);
        // The changed bit pattern always makes the check wrong. nextFrame has kept the good frame,
        // so the host's NAK gets that one.
        if (step.action == Action::Garble && first) {
            QByteArray garbled = f;
            garbled[garbled.size() - 1] = char(garbled.back() ^ 0x5A);
            out += garbled;
        } else {
            out += f;
            if (step.action == Action::Repeat)
                out += f;
        }
        first = false;
    }
    // An empty answer list leaves a bare ACK, and then there is no frame to wait for.
    m_awaitingAck = out.size() > 1;
    // The ACK and its frames go as one piece, so a delay moves them together and nothing gets in
    // between.
    reply(out, step.delayMs);
}
