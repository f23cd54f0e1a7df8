/*
 * Collects the driver's bytes, cuts them at each CR into lines, records every line and answers it
 * through Line unless Silent; a line split over several chunks waits in m_input.
 */
#include "microposdevice.h"

TMicroPosDevice::TMicroPosDevice()
{
    Line.OnInput = [this](const QByteArray &chunk) { take(chunk); };
}

void TMicroPosDevice::take(const QByteArray &chunk)
{
    m_input += chunk;
    for (qsizetype cr = m_input.indexOf('\r'); cr >= 0; cr = m_input.indexOf('\r')) {
        const QByteArray line = m_input.left(cr + 1);
        m_input.remove(0, cr + 1);
        Lines << line;
        if (Silent)
            continue;
        if (!ErrorFor.isEmpty() && line == ErrorFor)
            Line.Reply("DE" + QByteArray::number(ErrorNumber) + "\r\x04\r");
        else
            Line.Reply("\x04\r");
    }
}
