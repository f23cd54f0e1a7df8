/*
 * Reads and writes typed values at byte offsets inside one fixed buffer. Every value is converted
 * to or from little-endian, so the stored bytes are the same on any machine. The numeric methods
 * do not check offsets: the caller must keep the whole value inside the record.
 */
#include "BinaryRecord.h"

#include <core/text/codepages.h>

#include <QtEndian>

#include <algorithm>
#include <cstring>

TBinaryRecord::TBinaryRecord(int size) : m_bytes(size, '\0') {}

void TBinaryRecord::Overlay(const QByteArray &stored)
{
    // A longer stored value is cut, so the record never changes size.
    const qsizetype count = std::min(stored.size(), m_bytes.size());
    std::memcpy(m_bytes.data(), stored.constData(), static_cast<size_t>(count));
}

int TBinaryRecord::Int16At(int offset) const
{
    return qFromLittleEndian<qint16>(m_bytes.constData() + offset);
}

void TBinaryRecord::SetInt16(int offset, int value)
{
    qToLittleEndian<qint16>(static_cast<qint16>(value), m_bytes.data() + offset);
}

int TBinaryRecord::Int32At(int offset) const
{
    return qFromLittleEndian<qint32>(m_bytes.constData() + offset);
}

void TBinaryRecord::SetInt32(int offset, int value)
{
    qToLittleEndian<qint32>(value, m_bytes.data() + offset);
}

double TBinaryRecord::DoubleAt(int offset) const
{
    const quint64 bits = qFromLittleEndian<quint64>(m_bytes.constData() + offset);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void TBinaryRecord::SetDouble(int offset, double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian<quint64>(bits, m_bytes.data() + offset);
}

QString TBinaryRecord::TextAt(int offset, int capacity) const
{
    // The length byte is read as unsigned; as a signed char, 200 would become -56.
    const int length = std::min(static_cast<int>(static_cast<unsigned char>(m_bytes.at(offset))), capacity);
    return ConvertCodePage(m_bytes.mid(offset + 1, length), CodePageWindowsGreek);
}

void TBinaryRecord::SetText(int offset, int capacity, const QString &text)
{
    // Cut after conversion, because capacity counts bytes. The 255 limit is the largest length one
    // byte can hold.
    const QByteArray bytes = ConvertCodePage(text, CodePageWindowsGreek).left(std::min(capacity, 255));
    m_bytes[offset] = static_cast<char>(bytes.size());
    std::memcpy(m_bytes.data() + offset + 1, bytes.constData(), static_cast<size_t>(bytes.size()));
}
