/*
 * Builds two-way tables between the 256 byte values and UTF-16 by asking iconv about one byte at a
 * time. Each named page is built on first use and shared from then on; encode and decode only look
 * things up.
 */
#include "singlebytecodec.h"

#include <iconv.h>

#include <stdexcept>
#include <string>

SingleByteCodec::SingleByteCodec(const char *iconvName)
{
    iconv_t cd = iconv_open("UTF-16LE", iconvName);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv has no table for ") + iconvName);
    for (int byte = 0; byte < 256; ++byte) {
        char in = char(byte);
        char out[4] = {};
        char *inPtr = &in;
        char *outPtr = out;
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        // Resets the converter, so a byte that failed cannot affect the next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        // Only a result of exactly one UTF-16 unit counts. Other bytes stay out of the reverse
        // table, so encode finds nothing for U+FFFD.
        if (done == size_t(-1) || sizeof out - outLeft != 2) {
            m_toUnicode[byte] = 0xFFFD;
            continue;
        }
        const char16_t unit = char16_t(uchar(out[0]) | (uchar(out[1]) << 8));
        m_toUnicode[byte] = unit;
        if (!m_fromUnicode.contains(unit))
            m_fromUnicode.insert(unit, char(byte));
    }
    iconv_close(cd);
}

const SingleByteCodec &SingleByteCodec::cp737()
{
    static const SingleByteCodec codec("CP737");
    return codec;
}

const SingleByteCodec &SingleByteCodec::cp869()
{
    static const SingleByteCodec codec("CP869");
    return codec;
}

const SingleByteCodec &SingleByteCodec::cp1253()
{
    static const SingleByteCodec codec("CP1253");
    return codec;
}

std::optional<char> SingleByteCodec::encode(char32_t codePoint) const
{
    // Tested before the narrowing cast, which would turn 0x10041 into 0x0041, the letter A.
    if (codePoint > 0xFFFF)
        return std::nullopt;
    const auto it = m_fromUnicode.constFind(char16_t(codePoint));
    if (it == m_fromUnicode.constEnd())
        return std::nullopt;
    return *it;
}

QChar SingleByteCodec::decode(char byte) const
{
    // char may be signed; without the cast, bytes from 0x80 up could give a negative index.
    return QChar(m_toUnicode[uchar(byte)]);
}
