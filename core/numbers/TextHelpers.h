#pragma once

#include <QByteArray>
#include <QString>

#include <bitset>

// A set of byte values 0 to 255 (the scales and terminals chosen in the update
// windows).
using ByteSet = std::bitset<256>;

// Every blank removed wherever it stands; tabs stay.
QString RemoveSpaces(const QString &text);

// True when text is at least as long as mask and every mask character is "*" or
// equals the text character at its position; the text may go on past the mask.
bool MatchesCharMask(const QString &text, const QString &mask);

// "*" in pattern stands for any run of characters; each segment after a "*" is
// matched at its first occurrence in the rest of the text.
bool MatchesWildcard(const QString &text, const QString &pattern);

// The Latin capitals that look like Greek ones (and the small o) made Greek.
QString LatinToGreekLookalikes(const QString &text);

// The members in ascending order joined by "," (1,5,7); empty for no member.
QString ByteSetToText(const ByteSet &set);

// The n-th field (from 1) of a text whose fields each end with the record
// separator (character 30); empty when there is no such terminated field.
QString ExtractRSField(const QString &text, int n);

// Every byte of the Greek code page below 33 or above 126 written as "[0D]",
// the others copied (trace lines of keyboard input).
QString EscapeNonPrintable(const QString &text);

// Each byte as two upper-case hexadecimal digits.
QString StrToHex(const QByteArray &bytes);

// Each pair of hexadecimal digits as one byte, a lone last digit read alone;
// throws EConvertError for a pair that is not hexadecimal.
QByteArray HexToStr(const QString &hex);

// The dotted address a.b.c.d as a signed 32-bit number, a in the highest byte;
// parts that are not numbers count 0, more than four push the first ones out.
qint32 IPAddressToInt(const QString &text);
QString IntToIPAddress(qint32 address);

// A short plain address: name@domain.tld of letters, digits, "-", "." and "_",
// at most 64 characters.
bool IsValidEmail(const QString &text);
