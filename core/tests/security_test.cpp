/*
 * These tests fix the behaviour of the password and security file functions, often by exact
 * results, because stored data has to stay readable. A login password is joined with a salt,
 * hashed to 64 hex digits and permuted by EncodeUserKey; checking it reverses the permutation and
 * compares hashes. Passwords that must be recovered are scrambled reversibly with two keys
 * instead. The security file is one enciphered block in which a length byte precedes the text, and
 * its tests run in a temporary program folder.
 */
#include <core/appfolder.h>
#include <core/numbers/EConvertError.h>
#include <core/security/SLib.h>
#include <core/security/securityfile.h>
#include <core/text/codepages.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ModalResult.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

namespace {

TEST(PasswordCharacters, ClassifyEveryByteOfTheGreekCodePage)
{
    int symbols = 0;
    for (int code = 0; code < 256; ++code) {
        // The classifiers take Unicode characters, so bytes from 128 up are decoded first; C1, for
        // example, becomes the Greek capital alpha. Lower codes are the same in both and are used
        // directly.
        const QString decoded = ConvertCodePage(QByteArray(1, char(code)), CodePageWindowsGreek);
        const QChar c = code < 128 ? QChar(code) : decoded.at(0);
        EXPECT_EQ(IsNonAsciiChar(c), code >= 128) << code;
        EXPECT_EQ(IsDigitChar(c), code >= '0' && code <= '9') << code;
        EXPECT_EQ(IsUpperLatinLetter(c), code >= 'A' && code <= 'Z') << code;
        EXPECT_EQ(IsLowerLatinLetter(c), code >= 'a' && code <= 'z') << code;
        EXPECT_EQ(IsLatinLetter(c), IsUpperLatinLetter(c) || IsLowerLatinLetter(c)) << code;
        if (IsPasswordSymbol(c))
            ++symbols;
    }
    // Counting over all 256 codes and then naming the nine symbols rules out a tenth one that the
    // list would not reveal.
    EXPECT_EQ(symbols, 9);
    for (const QChar c : QStringLiteral("!#$()-.@_"))
        EXPECT_TRUE(IsPasswordSymbol(c)) << int(c.unicode());
    for (const QChar c : QStringLiteral("&% aZ0"))
        EXPECT_FALSE(IsPasswordSymbol(c)) << int(c.unicode());
    for (const QChar c : QStringLiteral("ΑΩαωάώϊΐ"))
        EXPECT_TRUE(IsNonAsciiChar(c));
}

TEST(HashSHA256Hex, DigestsTheGreekCodePageBytes)
{
    // An empty text gives an empty result, not the digest of zero bytes.
    EXPECT_EQ(HashSHA256Hex(QString()), QString());
    EXPECT_EQ(HashSHA256Hex(QStringLiteral("abc")),
              QStringLiteral("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"));
    // "Α" is the one byte C1 in code page 1253.
    EXPECT_EQ(HashSHA256Hex(QStringLiteral("Α")),
              QStringLiteral("D1BBD73BB09190BFB883056771E22E997541ED20079793BF33975FE1654581C3"));
}

TEST(RandomString, DrawsFromTheSaltAlphabet)
{
    // Together with the 68 different characters seen at the end, this size also shows that the
    // alphabet holds no character twice.
    EXPECT_EQ(SaltAlphabet.size(), 68);
    EXPECT_EQ(RandomString(0), QString());
    QSet<QString> salts;
    QSet<QChar> seen;
    // 200 salts of 16 make 3200 draws, about 47 for each of the 68 characters, so a missing
    // character or a repeated salt points to a broken generator rather than to chance.
    for (int i = 0; i < 200; ++i) {
        const QString salt = RandomString(16);
        ASSERT_EQ(salt.size(), 16);
        for (const QChar c : salt) {
            EXPECT_TRUE(SaltAlphabet.contains(c)) << int(c.unicode());
            seen.insert(c);
        }
        salts.insert(salt);
    }
    EXPECT_EQ(salts.size(), 200);
    EXPECT_EQ(seen.size(), 68);
}

TEST(UserKey, PermutesTheHashAndBack)
{
    // The key starts at the middle of the text and alternates left and right outwards. Ten
    // characters are taken from positions 5, 4, 6, 3, 7, 2, 8, 1, 9, 0; with seven the start is
    // position 3 and the last character stays last.
    const std::pair<const char *, const char *> cases[] = {
        {"0123456789", "5463728190"}, {"abcdef", "dcebfa"}, {"abcdefg", "dcebfag"},
        {"ab", "ba"},                 {"a", "a"},           {"", ""},
    };
    for (const auto &[text, key] : cases) {
        EXPECT_EQ(EncodeUserKey(QString::fromLatin1(text)), QString::fromLatin1(key)) << text;
        EXPECT_EQ(DecodeUserKey(QString::fromLatin1(key)), QString::fromLatin1(text)) << key;
    }
    const QString alphabet = SaltAlphabet.toString();
    // The characters of the alphabet are all different, so a single misplaced position shows at
    // any length from 0 to 68.
    for (int length = 0; length <= alphabet.size(); ++length)
        EXPECT_EQ(DecodeUserKey(EncodeUserKey(alphabet.left(length))), alphabet.left(length)) << length;
}

TEST(UserKey, StoredKeyVerifiesOnlyTheRightPassword)
{
    // The salt is random, so the expected values are computed from it and not written out.
    const QString salt = RandomString(16);
    const QString storedKey = EncodeUserKey(HashSHA256Hex(QStringLiteral("Secret#2024") + salt));
    // Permuting moves characters without adding any, so the key is as long as the SHA-256 hex
    // text.
    ASSERT_EQ(storedKey.size(), 64);
    EXPECT_NE(storedKey, HashSHA256Hex(QStringLiteral("Secret#2024") + salt));
    EXPECT_EQ(DecodeUserKey(storedKey), HashSHA256Hex(QStringLiteral("Secret#2024") + salt));
    EXPECT_NE(DecodeUserKey(storedKey), HashSHA256Hex(QStringLiteral("Secret#2025") + salt));
}

// Puts scramble or cipher keys into the environment for one test.
class ScopedEnv
{
public:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name)
    {
        qputenv(name, value);
    }
    // The variable is removed, not set back to an earlier value.
    ~ScopedEnv() { qunsetenv(m_name); }

private:
    const char *m_name;
};

TEST(ScramblePassword, RoundTripsEveryLengthAndByte)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // Zero bytes and 255 are included because the scrambled form is raw bytes: nothing may treat a
    // zero as the end or lose the sign of a char.
    const QByteArray cases[] = {QByteArray(), QByteArray(1, '\0'), QByteArray(1, char(255)), QByteArray("ab"),
                                all.left(63), all.right(63), all};
    for (const QByteArray &bytes : cases) {
        const QByteArray scrambled = ScramblePassword(bytes);
        EXPECT_EQ(scrambled.size(), bytes.size());
        EXPECT_EQ(UnscramblePassword(scrambled), bytes) << bytes.toHex().constData();
        if (!bytes.isEmpty()) {
            EXPECT_NE(scrambled, bytes);
        }
    }
}

TEST(ScramblePassword, StoredTextUsesTheConfiguredKeys)
{
    // The built-in keys 5A and C3: stored passwords depend on them.
    EXPECT_EQ(ScrambledPasswordText(QStringLiteral("AB")), QStringLiteral("C0DB"));
    EXPECT_EQ(PasswordFromScrambledText(QStringLiteral("C0DB")), QStringLiteral("AB"));
    EXPECT_EQ(ScrambledPasswordText(QString()), QString());
    EXPECT_EQ(PasswordFromScrambledText(QString()), QString());
    const QString greek = QStringLiteral("Κωδικός-1");
    EXPECT_EQ(PasswordFromScrambledText(ScrambledPasswordText(greek)), greek);
    // C0 alone is valid hex, so this shows that one bad pair rejects the whole text instead of
    // giving a partial password.
    EXPECT_THROW(PasswordFromScrambledText(QStringLiteral("C0ZZ")), EConvertError);

    // The keys are looked up again on later calls, so the built-in results above must be checked
    // before these are set. Both the plain and the 0x notation are accepted. With zero keys the
    // bytes 41 42 still become 03 42, 03 being 41 xor 42, so neighbouring bytes are mixed as well.
    const ScopedEnv first("HESTOVA_SCRAMBLE_KEY1", "0");
    const ScopedEnv second("HESTOVA_SCRAMBLE_KEY2", "0x00");
    EXPECT_EQ(ScrambledPasswordText(QStringLiteral("AB")), QStringLiteral("0342"));
    EXPECT_EQ(PasswordFromScrambledText(QStringLiteral("0342")), QStringLiteral("AB"));
}

TEST(SecurityCipher, ModPowerAndBlocks)
{
    // A base above the modulus comes back unchanged, whatever the exponent: 9 under modulus 7
    // stays 9. This lets a two-byte value too large for a modulus such as 64507 survive the
    // cipher. The last case squares 64506 to 4161024036, which is beyond a signed 32-bit number.
    const std::tuple<quint32, quint32, quint32, quint32> powers[] = {
        {2, 10, 1000, 24}, {4, 13, 497, 445}, {3, 1, 7, 3}, {5, 0, 7, 1}, {9, 0, 7, 9}, {9, 5, 7, 9}, {0, 5, 7, 0},
        {64506, 2, 64507, 1},
    };
    for (const auto &[base, exponent, modulus, result] : powers)
        EXPECT_EQ(ModPower(base, exponent, modulus), result) << base << "^" << exponent << " mod " << modulus;

    // The high byte comes first. FF is tried in both places because a signed char would spread its
    // sign bits into the other byte.
    EXPECT_EQ(BlockToNumber(QByteArray("\x12\x34", 2)), 0x1234u);
    EXPECT_EQ(BlockToNumber(QByteArray("\xFF\x01", 2)), 0xFF01u);
    EXPECT_EQ(NumberToBlock(0x1234), QByteArray("\x12\x34", 2));
    EXPECT_EQ(NumberToBlock(0xFF01), QByteArray("\xFF\x01", 2));

    // Length grows to a multiple of eight, so 3 bytes become 8 while 1024 already fits.
    EXPECT_EQ(SecurityCipher(QByteArray(1024, 'x'), 7, 64507).size(), 1024);
    EXPECT_EQ(SecurityCipher(QByteArray("abc"), 7, 64507).size(), 8);
}

TEST(SecurityCipher, TheBuiltInKeyPairRestoresEveryValue)
{
    // All 65536 two-byte values make 131072 bytes, a multiple of eight, so no padding is added and
    // the deciphered block can be compared whole.
    QByteArray every;
    for (quint32 value = 0; value < 65536; ++value)
        every += NumberToBlock(value);
    QByteArray block = every;
    EncipherSecurityText(block);
    EXPECT_NE(block, every);
    DecipherSecurityText(block);
    EXPECT_EQ(block, every);

    QByteArray text("supervisor");
    EncipherSecurityText(text);
    EXPECT_EQ(text.size(), 16);
    EXPECT_FALSE(text.contains("supervisor"));
}

TEST(SecurityCipher, RandomBlocksNeverHoldByte255)
{
    QSet<char> seen;
    // The blocks are pooled, since a single one could miss some of the values 0 to 254 by chance.
    for (int round = 0; round < 20; ++round) {
        QByteArray block;
        FillRandomBlock(block);
        ASSERT_EQ(block.size(), SecurityBlockSize);
        for (const char b : block)
            seen.insert(b);
    }
    EXPECT_EQ(seen.size(), 255);
    EXPECT_FALSE(seen.contains(char(255)));
}

// Answers every message with mrOk, so no dialog can hold up a test, and records it for the checks.
// The list is declared before the answerer that appends to it, and is therefore destroyed after
// it.
class SecurityFileTest : public testing::Test
{
protected:
    SecurityFileTest()
        : m_answerer([this](const MessageRequest &request) {
            m_messages.append(request);
            return int(mrOk);
        })
    {
        // WriteSecurityFile uses the program folder when it is given no path, so this keeps the
        // default file inside the temporary directory.
        SetProgramFolder(m_dir.path());
    }
    ~SecurityFileTest() override { SetProgramFolder(QString()); }

    QTemporaryDir m_dir;
    QList<MessageRequest> m_messages;
    MessageAnswerer m_answerer;
};

TEST_F(SecurityFileTest, WrittenFileReadsBackTheText)
{
    const QString hash = HashSHA256Hex(QStringLiteral("Supervisor1") + QStringLiteral("0123456789abcdef"));
    // No path is given, so the file must appear as user.kspf in the program folder.
    ASSERT_TRUE(WriteSecurityFile(hash, QString()));
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("user.kspf"));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray onDisk = file.readAll();
    EXPECT_EQ(onDisk.size(), SecurityBlockSize);
    // Eight leading digits of the hash are enough to show that the text is not stored readably.
    EXPECT_FALSE(onDisk.contains(hash.toLatin1().left(8)));

    QByteArray block;
    ReadSecurityFile(path, block);
    ASSERT_EQ(block.size(), SecurityBlockSize);
    // ReadSecurityFile hands back the whole deciphered block; the caller takes the length from the
    // byte at SecurityTextOffset and the text from the bytes after it.
    EXPECT_EQ(quint8(block.at(SecurityTextOffset)), 64);
    EXPECT_EQ(block.mid(SecurityTextOffset + 1, 64), hash.toLatin1());
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(SecurityFileTest, LongTextIsCutTo64Characters)
{
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("long.kspf"));
    ASSERT_TRUE(WriteSecurityFile(QString(100, u'Z'), path));
    QByteArray block;
    ReadSecurityFile(path, block);
    // The length byte holds the shortened 64 and not the 100 passed in, so a reader does not run
    // past the text.
    EXPECT_EQ(quint8(block.at(SecurityTextOffset)), 64);
    EXPECT_EQ(block.mid(SecurityTextOffset + 1, 64), QByteArray(64, 'Z'));
}

TEST_F(SecurityFileTest, UnwritableFileGivesFalseAndLeavesTheMessageToTheCaller)
{
    // Missing folders are not created. The function only returns false, and the caller decides
    // whether to show the text of SecurityFileWriteError.
    EXPECT_FALSE(WriteSecurityFile(QStringLiteral("ABC"), QDir(m_dir.path()).filePath(QStringLiteral("no/such/user.kspf"))));
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_EQ(SecurityFileWriteError(), QStringLiteral("Σφάλμα κατά την δημιουργία του αρχείου ασφαλείας"));
}

TEST_F(SecurityFileTest, MissingOrForeignFilesDoNotRead)
{
    QByteArray block;
    EXPECT_THROW(ReadSecurityFile(QDir(m_dir.path()).filePath(QStringLiteral("missing.kspf")), block), SecurityFileError);

    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("user.kspf"));
    ASSERT_TRUE(WriteSecurityFile(QStringLiteral("ABC"), path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    // Five more bytes make the file longer than one block, which is enough for it to be refused
    // although its beginning is valid. Closing it first ensures that they are on disk when it is
    // read.
    file.write("extra");
    file.close();
    EXPECT_THROW(ReadSecurityFile(path, block), SecurityFileError);
}

} // namespace
