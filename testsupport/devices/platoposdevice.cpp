/*
 * Parses the driver's bytes in a loop, one query or command frame a pass, so requests that arrive
 * together are answered in order and an unfinished one stays in m_input for the next chunk.
 */
#include "platoposdevice.h"

TPlatoPosDevice::TPlatoPosDevice()
{
    Line.OnInput = [this](const QByteArray &chunk) { take(chunk); };
}

QByteArray TPlatoPosDevice::Reply(const QByteArray &data)
{
    QByteArray reply("\x1br", 2);
    // High byte first: 300 bytes of data give 01 2C.
    reply += char(data.size() >> 8);
    reply += char(data.size() & 0xFF);
    return reply + data;
}

void TPlatoPosDevice::take(const QByteArray &chunk)
{
    m_input += chunk;
    for (;;) {
        if (m_input.startsWith("\x1b+\t")) {
            m_input.remove(0, 3);
            ++StatusQueries;
            if (!Silent)
                Line.Reply(Reply(QByteArray(1, char(StatusBits)) + char(StatusCode)));
            continue;
        }
        if (m_input.startsWith("\x1b+\n")) {
            m_input.remove(0, 3);
            if (!Silent)
                Line.Reply(Reply(State));
            continue;
        }
        if (m_input.startsWith("\x1b\xb0")) {
            const qsizetype end = m_input.indexOf("\x1b\xb3");
            if (end < 0)
                return;
            // For ESC B0 "LA" ESC B3, end is 4: the body is the 2 bytes from index 2, and 6 bytes
            // leave the buffer.
            const QByteArray body = m_input.mid(2, end - 2);
            m_input.remove(0, end + 2);
            Commands << body;
            if (Silent)
                continue;
            if (body == "LA")
                Line.Reply(Reply(FirmwareReply));
            else if (body == "LO")
                Line.Reply(Reply(FiscalReply));
            else if (NakNext) {
                // Cleared so that one command is refused; StatusCode keeps NakStatus for later
                // status queries until it is set again.
                NakNext = false;
                StatusCode = NakStatus;
                Line.Reply(QByteArray(1, '\x15'));
            } else
                Line.Reply(QByteArray(1, '\x06'));
            continue;
        }
        // Noise before a frame is dropped.
        const qsizetype next = m_input.indexOf('\x1b', 1);
        // A lone ESC, or ESC and one byte, may be the start of a request, so it waits for more.
        if (m_input.isEmpty() || (m_input.at(0) == '\x1b' && m_input.size() < 3))
            return;
        m_input.remove(0, next < 0 ? m_input.size() : next);
    }
}
