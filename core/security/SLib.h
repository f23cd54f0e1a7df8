#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>

// The routines behind the passwords the program keeps: character classes for the
// password rules, the salted operator key of USERS and the reversible scramble of
// every other stored password. Texts are hashed and scrambled as their bytes in
// code page 1253.

// A character of code 128 or more (Greek and every other non-ASCII letter).
bool IsNonAsciiChar(QChar c);
bool IsLatinLetter(QChar c);
bool IsLowerLatinLetter(QChar c);
bool IsUpperLatinLetter(QChar c);
bool IsDigitChar(QChar c);
// Exactly ! # $ ( ) - . @ _
bool IsPasswordSymbol(QChar c);

// The 68 characters salts are drawn from, in this order.
inline constexpr QStringView SaltAlphabet =
    u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz()!@.-";

// The SHA-256 digest of the text's bytes as 64 upper-case hexadecimal digits;
// an empty text gives an empty text.
QString HashSHA256Hex(const QString &text);

// count characters of SaltAlphabet drawn uniformly from the system's
// cryptographic random source.
QString RandomString(int count);

// The permutation that turns the hash of a password and its salt into the
// stored USER_KEY ("0123456789" gives "5463728190"), and its inverse.
QString EncodeUserKey(const QString &text);
QString DecodeUserKey(const QString &text);

// The reversible scramble of a password's bytes (same length out as in), and
// its inverse. The two key bytes come from the settings.
QByteArray ScramblePassword(const QByteArray &bytes);
QByteArray UnscramblePassword(const QByteArray &bytes);

// A password as it is stored: the hexadecimal digits of its scrambled bytes,
// two per byte; empty for an empty password.
QString ScrambledPasswordText(const QString &password);
// The password a stored text stands for; throws EConvertError for a text that
// is not hexadecimal.
QString PasswordFromScrambledText(const QString &stored);
