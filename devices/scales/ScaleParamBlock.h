#pragma once

#include <QByteArray>
#include <QString>

// The parameter block a scale keeps in SC_TABLE: fixed size per model, 32-bit
// integers little-endian, short strings as a length byte and the characters in
// code page 1253. A stored blob is copied into a zero-filled block of the
// model's size, so a missing or short blob reads as zeros and empty strings.
class TScaleParamBlock
{
public:
    explicit TScaleParamBlock(int size, const QByteArray &stored = {});

    int Size() const { return int(m_bytes.size()); }
    const QByteArray &Bytes() const { return m_bytes; }

    qint32 Int32At(int offset) const;
    void SetInt32At(int offset, qint32 value);
    quint8 ByteAt(int offset) const;
    void SetByteAt(int offset, quint8 value);
    // A short string of maxLength characters at offset (length byte first); a
    // length byte above maxLength reads as maxLength.
    QString StringAt(int offset, int maxLength) const;
    // Writes the text cut to maxLength, the unused bytes zero.
    void SetStringAt(int offset, int maxLength, const QString &text);

private:
    QByteArray m_bytes;
};

// Block sizes of the models that keep one.
namespace ScaleBlockSize {
constexpr int Athena = 24;
constexpr int LoaderFile = 129;
constexpr int DigiSM = 258;
constexpr int Dsp500 = 11;
constexpr int Epelsa = 131;
constexpr int Ils = 164;
constexpr int Ishida = 128;
} // namespace ScaleBlockSize

// The folder part of a path up to and including its last delimiter ('\' or
// '/'); empty when it has none.
QString ScaleFolderOf(const QString &path);
// The file-name part of a path, after its last delimiter.
QString ScaleFileNameOf(const QString &path);
