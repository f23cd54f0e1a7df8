/*
 * Each chunk from the driver is added to a buffer and handed to Respond, which removes what it has
 * understood and returns the bytes to send back, at once or after the time the line would need.
 * The Respond methods of the scale structs fit that hook: they loop over the buffer, leave
 * incomplete input for the next call and record what they accept. Flags such as Silent or Reject
 * choose a failure to play. Without a Respond the bytes are gathered unanswered.
 */
#include "scalesimulator.h"

#include <devices/scales/ScaleControl.h>
#include <devices/scales/ScaleFormat.h>

#include <QTimer>

#include <algorithm>

namespace {
using namespace ScaleControl;
} // namespace

TScaleSimulator::TScaleSimulator(int bytesPerSecond) : m_rate(bytesPerSecond)
{
    m_clock.start();
    Pty.OnData = [this](const QByteArray &chunk) { arrived(chunk); };
}

void TScaleSimulator::arrived(const QByteArray &chunk)
{
    m_buffer += chunk;
    const QByteArray answer = Respond ? Respond(m_buffer) : QByteArray();
    if (m_rate <= 0) {
        if (!answer.isEmpty()) {
            BytesSent += answer.size();
            Pty.Send(answer);
        }
        return;
    }
    const qint64 now = m_clock.nsecsElapsed() / 1000;
    // m_lineFree is the moment the line has carried everything counted so far. At 1000 bytes a
    // second on a free line, 10 bytes in and 5 out add 10000 and 5000 microseconds, a delay of 15
    // ms.
    m_lineFree = std::max(m_lineFree, now) + chunk.size() * 1000000LL / m_rate;
    if (answer.isEmpty())
        return;
    m_lineFree += answer.size() * 1000000LL / m_rate;
    const int delay = int(std::max<qint64>(0, (m_lineFree - now) / 1000));
    BytesSent += answer.size();
    // With Pty as context, a pending answer is dropped when the simulator is destroyed, so this is
    // not used afterwards.
    QTimer::singleShot(delay, Qt::PreciseTimer, &Pty, [this, answer] { Pty.Send(answer); });
}

TScaleRow SerialScaleRow(int model, int port, const QByteArray &block)
{
    TScaleRow row;
    row.SC_ID = 1;
    row.SCT_ID = model;
    row.SC_DESC = QStringLiteral("Ζυγός");
    row.SC_ENABLE = QStringLiteral("T");
    row.SC_PORTNO = port;
    row.SC_BAUD = 6;
    row.SC_STOPBIT = 1;
    row.SC_PARITY = 0;
    row.SC_DATA = 1;
    row.SC_TABLE = block;
    return row;
}

TScaleItem ScaleItem(qint32 memory, const QString &code, const QString &description, double price,
                     const QString &prefix)
{
    TScaleItem item;
    item.VALID = true;
    item.IT_WGTM = memory;
    item.CODE = code;
    item.PREFIX = prefix;
    item.IT_CODE = QStringLiteral("IT") + code;
    item.IT_DESC = description;
    item.IT_DESC2 = description;
    item.IP_PRICE = price;
    item.IT_SCALEDAYS = 5;
    // "21" and "00123" give "2100123000000", 13 characters.
    item.IT_BARCODE = prefix + code + QStringLiteral("000000");
    return item;
}

QByteArray TAthenaScale::StatusFrame(char address, char status)
{
    const QByteArray body = QByteArray(1, STX) + address + status;
    return body + AthenaChecksum(body) + ETX;
}

QByteArray TAthenaScale::Respond(QByteArray &buffer)
{
    QByteArray answer;
    for (;;) {
        const qsizetype start = buffer.indexOf(STX);
        // ETX is looked for after STX, so a stray one before the frame does not end it; the
        // removal below drops such leftovers.
        const qsizetype end = buffer.indexOf(ETX, std::max<qsizetype>(start, 0));
        if (start < 0 || end < 0)
            return answer;
        const QByteArray frame = buffer.mid(start, end - start + 1);
        buffer.remove(0, end + 1);
        if (frame.size() < 6)
            continue;
        const char address = frame.at(1);
        const char command = frame.at(2);
        if (command == 'P') {
            // Four leading and three trailing bytes are not part of the block: a 10-byte frame
            // holds 3.
            Blocks << frame.mid(4, frame.size() - 4 - 3);
        } else if (command == '?') {
            ++Queries;
            if (Silent)
                continue;
            QByteArray status = StatusFrame(address, Reject ? NAK : ACK);
            // Byte 3 follows the status and begins the check; flipping its lowest bit makes it
            // wrong.
            if (BadCheck)
                status[3] = char(status.at(3) ^ 1);
            answer += status;
        }
    }
}

QByteArray TDigiScale::Respond(QByteArray &buffer)
{
    QByteArray answer;
    for (;;) {
        // Tested before the single control bytes, since the opening begins with EOT and would be
        // taken for the end.
        if (buffer.startsWith(QByteArray("\x04" "b`" "\x05"))) {
            buffer.remove(0, 4);
            if (!Silent)
                answer += ACK;
            continue;
        }
        if (buffer.startsWith(EOT) || buffer.startsWith(ACK) || buffer.startsWith(NAK)) {
            if (buffer.at(0) == EOT)
                Ended = true;
            buffer.remove(0, 1);
            continue;
        }
        const qsizetype etb = buffer.indexOf(ETB);
        if (!buffer.startsWith(STX) || etb < 0 || buffer.size() < etb + 3)
            return answer;
        const QByteArray frame = buffer.left(etb + 3);
        buffer.remove(0, etb + 3);
        // The CRC covers the text and ETB but not STX, and follows low byte first.
        const QByteArray body = frame.mid(1, etb);
        const quint16 crc = Crc16Arc(body);
        const bool good = quint8(frame.at(etb + 1)) == (crc & 0xFF) && quint8(frame.at(etb + 2)) == (crc >> 8);
        if (Silent)
            continue;
        if (!good) {
            answer += NAK;
            continue;
        }
        // With NaksPerFrame 2 a good frame is refused twice and taken the third time; the count
        // then starts over.
        if (m_naks < NaksPerFrame) {
            ++m_naks;
            answer += NAK;
            continue;
        }
        m_naks = 0;
        Frames << frame;
        // The size is compared after the append, so the frame answered with EOT is in Frames too.
        answer += Frames.size() == EotAtFrame ? EOT : ACK;
    }
}

QByteArray TDsp500Scale::Respond(QByteArray &buffer)
{
    QByteArray answer;
    for (;;) {
        if (buffer.startsWith(ACK)) {
            buffer.remove(0, 1);
            continue;
        }
        const qsizetype start = buffer.indexOf(STX);
        const qsizetype end = buffer.indexOf(ETX, std::max<qsizetype>(start, 0));
        if (start < 0 || end < 0)
            return answer;
        Frames << buffer.mid(start, end - start + 1);
        buffer.remove(0, end + 1);
        // The parity of Frames tells an item's first frame from its second, so clearing Frames
        // between the two shifts the pairing.
        if (Frames.size() % 2 == 1)
            answer += ACK;
        else
            answer += QByteArray(1, STX) + (Error ? "ERR" : "OK") + ETX;
    }
}

QByteArray TCas15Scale::Respond(QByteArray &buffer)
{
    QByteArray answer;
    while (!buffer.isEmpty() && !Silent) {
        // What has gathered tells the step, so the host must wait for each answer before it sends
        // the next piece.
        const quint8 first = quint8(buffer.at(0));
        if (first == 0xA5) {
            buffer.remove(0, 1);
            answer += 'w';
        } else if (first == STX && buffer.size() == 1) {
            buffer.remove(0, 1);
            answer += char(0x01);
        } else if (buffer.size() == 2) {
            answer += buffer;
            buffer.clear();
        } else if (buffer.size() >= 74) {
            Records << buffer.left(74);
            buffer.remove(0, 74);
            answer += ACK;
        } else {
            break;
        }
    }
    return answer;
}

QByteArray TCas16Scale::Respond(QByteArray &buffer)
{
    QByteArray answer;
    // 226 bytes at once get two answers; of 120, the last 7 wait for the next call.
    while (buffer.size() >= 113) {
        Lines << buffer.left(113);
        buffer.remove(0, 113);
        answer += Answer;
    }
    return answer;
}
