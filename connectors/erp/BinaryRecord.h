#pragma once

#include <QByteArray>
#include <QString>

// A fixed-size record stored byte for byte in a blob: little-endian integers and
// doubles, and short texts as one length byte followed by their capacity in code
// page 1253. Setting a text writes the length and the text's bytes and leaves the
// bytes after it as they were.
class TBinaryRecord final
{
public:
    // The record of size filled with zeros.
    explicit TBinaryRecord(int size);

    int Size() const { return static_cast<int>(m_bytes.size()); }
    const QByteArray &Bytes() const { return m_bytes; }

    // Lays min(stored size, record size) bytes of the stored value over the
    // start; the rest keeps what it held (the defaults).
    void Overlay(const QByteArray &stored);

    int Int16At(int offset) const;
    void SetInt16(int offset, int value);
    int Int32At(int offset) const;
    void SetInt32(int offset, int value);
    double DoubleAt(int offset) const;
    void SetDouble(int offset, double value);
    // The text of the short text at offset; a length above capacity is cut to it.
    QString TextAt(int offset, int capacity) const;
    // Stores the text cut to capacity bytes.
    void SetText(int offset, int capacity, const QString &text);

private:
    QByteArray m_bytes;
};
