/*
 * Classifies password characters, hashes and salts operator keys, and converts other passwords to
 * and from their stored text. The hash and the scramble both work on code page bytes, so the same
 * text must always pass through the same code page. Scrambling is an XOR, a chaining pass over
 * neighbouring bytes and a second XOR; unscrambling undoes these in reverse order with the same
 * two key bytes.
 */
#include "SLib.h"

#include <core/numbers/TextHelpers.h>
#include <core/text/codepages.h>
#include <core/usersettings.h>

#include <QRandomGenerator>

#include <openssl/evp.h>

#include <stdexcept>

namespace {

// The two key bytes of the scramble (settings, with built-in defaults).
struct ScrambleKeys
{
    quint8 first;
    quint8 second;
};

quint8 configuredByte(const char *envName, const QString &settingsKey, quint8 defaultValue)
{
    bool ok = false;
    // Base 0 accepts decimal as well as prefixed forms such as 0x5A. Text that is no number, or a
    // value such as 256, falls back to the default.
    const int value = ConfiguredValue(envName, settingsKey, QString::number(defaultValue)).trimmed().toInt(&ok, 0);
    return ok && value >= 0 && value <= 255 ? quint8(value) : defaultValue;
}

// Read again at every call. Text scrambled under one pair of keys comes back wrong under another,
// so changing either setting affects passwords already stored.
ScrambleKeys scrambleKeys()
{
    return {configuredByte("HESTOVA_SCRAMBLE_KEY1", QStringLiteral("PasswordScrambleKey1"), 0x5A),
            configuredByte("HESTOVA_SCRAMBLE_KEY2", QStringLiteral("PasswordScrambleKey2"), 0xC3)};
}

// Applying the same key twice restores the bytes, which is why both directions share this helper.
QByteArray xorEvery(QByteArray bytes, quint8 key)
{
    for (char &b : bytes)
        b = char(quint8(b) ^ key);
    return bytes;
}

} // namespace

bool IsNonAsciiChar(QChar c)
{
    return c.unicode() >= 128;
}

bool IsLatinLetter(QChar c)
{
    // Tests ranges rather than Unicode categories, so Greek letters do not count.
    return IsLowerLatinLetter(c) || IsUpperLatinLetter(c);
}

bool IsLowerLatinLetter(QChar c)
{
    return c >= u'a' && c <= u'z';
}

bool IsUpperLatinLetter(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

bool IsDigitChar(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool IsPasswordSymbol(QChar c)
{
    return QStringView(u"!#$()-.@_").contains(c);
}

QString HashSHA256Hex(const QString &text)
{
    if (text.isEmpty())
        return QString();
    const QByteArray bytes = ConvertCodePage(text, CodePageWindowsGreek);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    // EVP_Digest returns 1 on success; any other result throws, so no partial digest is returned.
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &digestLength, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 digest failed");
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(digest), int(digestLength)).toHex().toUpper());
}

QString RandomString(int count)
{
    QString result;
    result.reserve(qMax(count, 0));
    QRandomGenerator *random = QRandomGenerator::system();
    // The upper bound is exclusive, so the index stays within the alphabet. A zero or negative
    // count gives an empty text.
    for (int i = 0; i < count; ++i)
        result += SaltAlphabet.at(random->bounded(int(SaltAlphabet.size())));
    return result;
}

QString EncodeUserKey(const QString &text)
{
    QString result = text;
    const qsizetype half = text.size() / 2;
    // Pairs are taken from the middle outwards. With an odd length the last character keeps its
    // place: "ABCDE" becomes "CBDAE".
    for (qsizetype k = 0; k < half; ++k) {
        result[2 * k] = text.at(half + k);
        result[2 * k + 1] = text.at(half - 1 - k);
    }
    return result;
}

QString DecodeUserKey(const QString &text)
{
    QString result = text;
    const qsizetype half = text.size() / 2;
    for (qsizetype k = 0; k < half; ++k) {
        result[half + k] = text.at(2 * k);
        result[half - 1 - k] = text.at(2 * k + 1);
    }
    return result;
}

QByteArray ScramblePassword(const QByteArray &bytes)
{
    const ScrambleKeys keys = scrambleKeys();
    QByteArray result = xorEvery(bytes, keys.first);
    // Each byte takes the next one's value from the first pass, so walk forwards.
    for (qsizetype i = 0; i + 1 < result.size(); ++i)
        result[i] = char(result.at(i) ^ result.at(i + 1));
    return xorEvery(result, keys.second);
}

QByteArray UnscramblePassword(const QByteArray &bytes)
{
    const ScrambleKeys keys = scrambleKeys();
    QByteArray result = xorEvery(bytes, keys.second);
    // Each byte needs the next one already restored, so walk backwards.
    for (qsizetype i = result.size() - 2; i >= 0; --i)
        result[i] = char(result.at(i) ^ result.at(i + 1));
    return xorEvery(result, keys.first);
}

QString ScrambledPasswordText(const QString &password)
{
    return StrToHex(ScramblePassword(ConvertCodePage(password, CodePageWindowsGreek)));
}

QString PasswordFromScrambledText(const QString &stored)
{
    return ConvertCodePage(UnscramblePassword(HexToStr(stored)), CodePageWindowsGreek);
}
