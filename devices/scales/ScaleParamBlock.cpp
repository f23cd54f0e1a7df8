/*
 * Reads and writes a scale's parameters at fixed byte offsets in a zero-filled buffer, and splits
 * paths into folder and name. Accesses are checked against the buffer's size: a read that starts
 * outside it gives 0 or an empty string, and a write that does not fit does nothing.
 */
#include "ScaleParamBlock.h"

#include "ScaleFormat.h"

#include <QtEndian>

#include <algorithm>

TScaleParamBlock::TScaleParamBlock(int size, const QByteArray &stored) : m_bytes(size, '\0')
{
    const int count = std::min<int>(int(stored.size()), size);
    std::copy_n(stored.constData(), count, m_bytes.data());
}

qint32 TScaleParamBlock::Int32At(int offset) const
{
    if (offset < 0 || offset + 4 > Size())
        return 0;
    return qFromLittleEndian<qint32>(m_bytes.constData() + offset);
}

void TScaleParamBlock::SetInt32At(int offset, qint32 value)
{
    if (offset >= 0 && offset + 4 <= Size())
        qToLittleEndian<qint32>(value, m_bytes.data() + offset);
}

quint8 TScaleParamBlock::ByteAt(int offset) const
{
    return offset >= 0 && offset < Size() ? quint8(m_bytes.at(offset)) : 0;
}

void TScaleParamBlock::SetByteAt(int offset, quint8 value)
{
    if (offset >= 0 && offset < Size())
        m_bytes[offset] = char(value);
}

QString TScaleParamBlock::StringAt(int offset, int maxLength) const
{
    if (offset < 0 || offset >= Size())
        return {};
    // The length byte takes one place itself: in a block of 11 bytes, a string at offset 3 has at
    // most 11 - 3 - 1 = 7 characters.
    const int length = std::min<int>({ int(ByteAt(offset)), maxLength, Size() - offset - 1 });
    return Decode1253(m_bytes.mid(offset + 1, length));
}

void TScaleParamBlock::SetStringAt(int offset, int maxLength, const QString &text)
{
    if (offset < 0 || offset + maxLength + 1 > Size())
        return;
    // Cut after the encoding, so that maxLength counts stored bytes.
    const QByteArray bytes = Encode1253(text).left(maxLength);
    std::fill_n(m_bytes.data() + offset, maxLength + 1, '\0');
    m_bytes[offset] = char(bytes.size());
    std::copy_n(bytes.constData(), bytes.size(), m_bytes.data() + offset + 1);
}

namespace {
qsizetype lastDelimiter(const QString &path)
{
    // Without a delimiter this is -1, which the + 1 of both callers turns into 0: an empty folder,
    // and the whole text as the name.
    return std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
}
} // namespace

QString ScaleFolderOf(const QString &path)
{
    return path.left(lastDelimiter(path) + 1);
}

QString ScaleFileNameOf(const QString &path)
{
    return path.mid(lastDelimiter(path) + 1);
}
