/*
 * Gathers the bytes arriving on Line in m_input and handles them in a loop, so several requests in
 * one chunk are each dealt with in turn. An incomplete request stays in m_input until the next
 * chunk.
 */
#include "sureonedevice.h"

#include "platoposdevice.h"

TSureOneDevice::TSureOneDevice()
{
    Line.OnInput = [this](const QByteArray &chunk) { take(chunk); };
}

void TSureOneDevice::take(const QByteArray &chunk)
{
    m_input += chunk;
    for (;;) {
        if (m_input.startsWith("\x1b+A") || m_input.startsWith("\x1b+E")) {
            const bool status = m_input.at(2) == 'A';
            m_input.remove(0, 3);
            // The query is removed from the input even when no answer goes out.
            if (!Silent)
                Line.Reply(TPlatoPosDevice::Reply(status ? Status : Error));
            continue;
        }
        if (m_input.startsWith("\x1b\xb0")) {
            const qsizetype end = m_input.indexOf('\xb1');
            if (end < 0)
                return;
            const QByteArray body = m_input.mid(2, end - 2);
            m_input.remove(0, end + 1);
            Commands << body;
            if (Silent)
                continue;
            // The key is the text after "U\n" without its last byte: "U\nL\n36865\n" looks up
            // "L\n36865". These frames leave NakNext untouched.
            if (body.startsWith("U\n"))
                Line.Reply(TPlatoPosDevice::Reply(Queries.value(body.mid(2).chopped(1))));
            else if (NakNext) {
                NakNext = false;
                Line.Reply(QByteArray(1, '\x15'));
            } else
                Line.Reply(QByteArray(1, '\x06'));
            continue;
        }
        if (m_input.isEmpty() || (m_input.at(0) == '\x1b' && m_input.size() < 3))
            return;
        // Unrecognised bytes are dropped up to the next ESC. Searching from 1 guarantees progress
        // when the first byte is itself an ESC.
        const qsizetype next = m_input.indexOf('\x1b', 1);
        m_input.remove(0, next < 0 ? m_input.size() : next);
    }
}
