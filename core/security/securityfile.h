#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// The password-recovery file "user.kspf": a 1,024-byte block of random bytes
// holding, at offset 128, a length byte and up to 64 characters of text (the
// supervisor's hash), stored enciphered two bytes at a time with an RSA-style key
// pair whose values come from the settings.

constexpr int SecurityBlockSize = 1024;
constexpr int SecurityTextOffset = 128;
constexpr int SecurityTextMaxLength = 64;

// A recovery file that cannot be read or is not a recovery file at all.
class SecurityFileError final : public std::runtime_error
{
public:
    explicit SecurityFileError(const QString &message);
};

// The bytes as an unsigned number, the first the most significant.
quint32 BlockToNumber(const QByteArray &bytes);
// Two bytes: bits 15 to 8, then bits 7 to 0.
QByteArray NumberToBlock(quint32 number);
// base to the power exponent modulo modulus; a base not below the modulus is
// returned unchanged.
quint32 ModPower(quint32 base, quint32 exponent, quint32 modulus);
// The bytes padded with zero bytes to a multiple of 8, each two-byte block
// raised to the exponent modulo the modulus.
QByteArray SecurityCipher(const QByteArray &bytes, quint32 exponent, quint32 modulus);
// SecurityCipher with the writing or the reading exponent of the file's key.
void EncipherSecurityText(QByteArray &bytes);
void DecipherSecurityText(QByteArray &bytes);

// A block of SecurityBlockSize random bytes, each from 0 to 254.
void FillRandomBlock(QByteArray &block);

// Writes the recovery file holding text (cut to 64 characters) to fileName, or
// to "user.kspf" in the program folder when it is empty. A failure gives false;
// the caller shows SecurityFileWriteError() as an error.
bool WriteSecurityFile(const QString &text, const QString &fileName);
// "Σφάλμα κατά την δημιουργία του αρχείου ασφαλείας".
QString SecurityFileWriteError();
// The deciphered block of a recovery file; throws SecurityFileError when the
// file cannot be read or is not SecurityBlockSize bytes long.
void ReadSecurityFile(const QString &fileName, QByteArray &block);
