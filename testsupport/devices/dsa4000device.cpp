/*
 * Plays a register that starts the exchange: a test builds a request with Data and Request and
 * sends it, and take gathers what the host returns. Input is cut up in m_input, so a frame may
 * arrive in pieces. Outside a frame only ACKs are counted and other bytes are dropped.
 */
#include "dsa4000device.h"

namespace dsa4000device {
constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char ACK = 0x06;
} // namespace dsa4000device

TDsa4000Device::TDsa4000Device()
{
    Line.OnInput = [this](const QByteArray &chunk) { take(chunk); };
}

QByteArray TDsa4000Device::CheckOf(const QByteArray &bytes)
{
    // The two digits are the byte sum modulo 100: "AB" gives 65 + 66 = 131, so "31".
    quint32 sum = 0;
    for (const char c : bytes)
        sum += quint8(c);
    return QByteArray::number(sum % 100).rightJustified(2, '0');
}

QByteArray TDsa4000Device::Request(int sequence, int code, const QByteArray &data)
{
    const QByteArray body = QByteArray::number(sequence % 100).rightJustified(2, '0') + "01"
        + QByteArray::number(code).rightJustified(3, '0') + "  " + data;
    return dsa4000device::STX + body + CheckOf(body) + dsa4000device::ETX;
}

QByteArray TDsa4000Device::Data(std::initializer_list<std::pair<int, QByteArray>> fields)
{
    QByteArray data;
    for (const auto &[position, text] : fields) {
        // STX is position 1 and the nine characters before the data fill 2 to 10, so position 11
        // is index 0; a lower position would give a negative index.
        const qsizetype at = position - 11;
        if (data.size() < at + text.size())
            data = data.leftJustified(at + text.size(), ' ');
        data.replace(at, text.size(), text);
    }
    return data;
}

void TDsa4000Device::take(const QByteArray &chunk)
{
    m_input += chunk;
    for (;;) {
        while (!m_input.isEmpty() && m_input.at(0) != dsa4000device::STX) {
            if (m_input.at(0) == dsa4000device::ACK)
                ++Acks;
            m_input.remove(0, 1);
        }
        const qsizetype etx = m_input.indexOf(dsa4000device::ETX);
        if (m_input.isEmpty() || etx < 0)
            return;
        const QByteArray frame = m_input.left(etx + 1);
        m_input.remove(0, etx + 1);
        AnswerFrames << frame;
        if (MuteAnswers > 0)
            --MuteAnswers;
        else
            Line.Reply(QByteArray(1, dsa4000device::ACK));
    }
}
