/*
 * Converts between QString and the journal's length-prefixed texts in code page 1253, and between
 * a VAT letter and its single byte. Reading takes at most N characters whatever the length byte
 * says, and writing stops at N, so a long text loses its tail instead of running into the next
 * packed field.
 */
#include "RetailRecords.h"

#include "core/text/singlebytecodec.h"

#include <algorithm>

template <int N>
QString ShortString<N>::text() const
{
    const SingleByteCodec &codec = SingleByteCodec::cp1253();
    const int count = std::min<int>(length, N);
    QString result;
    result.reserve(count);
    for (int i = 0; i < count; ++i)
        result.append(codec.decode(chars[i]));
    return result;
}

template <int N>
void ShortString<N>::setText(const QString &value)
{
    const SingleByteCodec &codec = SingleByteCodec::cp1253();
    std::memset(chars, 0, N);
    int count = 0;
    for (const QChar c : value) {
        if (count == N)
            break;
        // A character the code page lacks becomes '?', which keeps the length equal to the
        // characters taken.
        chars[count++] = codec.encode(c.unicode()).value_or('?');
    }
    length = quint8(count);
}

// The member bodies are in this source file, so a size whose text() or setText() is used elsewhere
// needs its instantiation here, or the program does not link.
template struct ShortString<5>;
template struct ShortString<7>;
template struct ShortString<9>;
template struct ShortString<10>;
template struct ShortString<15>;
template struct ShortString<16>;
template struct ShortString<17>;
template struct ShortString<19>;
template struct ShortString<20>;
template struct ShortString<23>;
template struct ShortString<25>;
template struct ShortString<29>;
template struct ShortString<39>;
template struct ShortString<50>;
template struct ShortString<64>;
template struct ShortString<100>;
template struct ShortString<150>;

QString VatCodeText(char code)
{
    return QString(code == 0 ? QChar(0) : SingleByteCodec::cp1253().decode(code));
}

char VatCodeByte(QChar letter)
{
    // A letter outside the code page gives 0, the same byte as no VAT letter.
    return letter.isNull() ? char(0) : SingleByteCodec::cp1253().encode(letter.unicode()).value_or(char(0));
}
