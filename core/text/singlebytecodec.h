#pragma once

#include <QChar>
#include <QHash>

#include <array>
#include <optional>

// One single-byte code page as the system's iconv tables define it: the DOS
// Greek pages 737 and 869 and the Windows Greek page 1253.
class SingleByteCodec final
{
public:
    static const SingleByteCodec &cp737();
    static const SingleByteCodec &cp869();
    static const SingleByteCodec &cp1253();

    // The byte that stands for the character, nothing when the page lacks it.
    std::optional<char> encode(char32_t codePoint) const;
    // The character of a byte; U+FFFD for a byte the page leaves unassigned.
    QChar decode(char byte) const;

private:
    explicit SingleByteCodec(const char *iconvName);

    std::array<char16_t, 256> m_toUnicode{};
    QHash<char16_t, char> m_fromUnicode;
};
