/*
 * Collects the driver's bytes in m_input until a whole command is there, checks it and appends it
 * to Commands; no reply is sent from here. Frame builds the opposite direction with the same
 * 16-byte header, big-endian numbers and the same sum8 and Crc.
 */
#include "ipalmdevice.h"

namespace ipalmdevice {
quint16 read16(const QByteArray &bytes, qsizetype at)
{
    return quint16((quint8(bytes.at(at)) << 8) | quint8(bytes.at(at + 1)));
}

quint8 sum8(const QByteArray &bytes)
{
    quint8 sum = 0;
    for (const char c : bytes)
        sum = quint8(sum + quint8(c));
    return sum;
}
} // namespace ipalmdevice

TIPalmDevice::TIPalmDevice()
{
    Line.OnInput = [this](const QByteArray &chunk) { take(chunk); };
}

quint16 TIPalmDevice::Crc(const QByteArray &data)
{
    quint16 crc = 0;
    for (const char c : data) {
        crc ^= quint16(quint8(c)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) != 0 ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

QByteArray TIPalmDevice::Frame(quint16 code, quint32 sequence, const QByteArray &data)
{
    QByteArray frame("\xAA\x03", 2);
    frame += char(code >> 8);
    frame += char(code & 0xFF);
    for (int shift = 24; shift >= 0; shift -= 8)
        frame += char((sequence >> shift) & 0xFF);
    frame += QByteArray(4, '\0');
    // 512 bytes give the length 02 00, while 513 give 00 00, with the data and its CRC still
    // following.
    const quint16 length = data.size() > 512 ? 0 : quint16(data.size());
    frame += char(length >> 8);
    frame += char(length & 0xFF);
    frame += '\0';
    frame += char(ipalmdevice::sum8(frame));
    if (!data.isEmpty()) {
        const quint16 crc = Crc(data);
        frame += data;
        frame += char(crc >> 8);
        frame += char(crc & 0xFF);
    }
    return frame;
}

void TIPalmDevice::take(const QByteArray &chunk)
{
    m_input += chunk;
    while (m_input.size() >= 16) {
        // The length field settles where the command ends: 5 data bytes make 16 + 5 + 2 = 23, none
        // make 16, as no CRC follows then.
        const quint16 length = ipalmdevice::read16(m_input, 12);
        const qsizetype size = 16 + (length > 0 ? length + 2 : 0);
        if (m_input.size() < size)
            return;
        Command command;
        command.Code = ipalmdevice::read16(m_input, 2);
        command.Sequence = (quint32(ipalmdevice::read16(m_input, 4)) << 16) | ipalmdevice::read16(m_input, 6);
        command.Data = m_input.mid(16, length);
        // The sixteenth header byte is the sum of the fifteen before it. A command failing either
        // check is still kept, with Good false.
        command.Good = quint8(m_input.at(15)) == ipalmdevice::sum8(m_input.left(15))
            && (length == 0 || ipalmdevice::read16(m_input, size - 2) == Crc(command.Data));
        Commands << command;
        m_input.remove(0, size);
    }
}
