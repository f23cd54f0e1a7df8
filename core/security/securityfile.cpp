/*
 * Hides a short text in a block of random bytes and stores that block enciphered with a small
 * modular-power key. Writing places a length byte and the text at a fixed offset, then enciphers
 * and saves the whole block; reading deciphers it and hands back the whole block, leaving the
 * caller to pick out the text. Both directions take the key from the settings at the time of the
 * call, so those must hold matching values for both.
 */
#include "securityfile.h"

#include <core/appfolder.h>
#include <core/text/codepages.h>
#include <core/ui/Dlgs.h>
#include <core/usersettings.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace {

// The RSA-style key of the recovery file: a modulus below 65,536 (251 x 257)
// and two exponents that undo each other for every value below it.
struct SecurityKey
{
    // 7 x 9143 = 64,001, one more than 250 x 256 = 64,000. That relation makes the exponents undo
    // each other, so the three numbers can only change together.
    quint32 modulus = 64507;
    quint32 writeExponent = 7;
    quint32 readExponent = 9143;
};

quint32 configuredNumber(const char *envName, const QString &settingsKey, quint32 defaultValue)
{
    bool ok = false;
    const uint value = ConfiguredValue(envName, settingsKey, QString::number(defaultValue)).trimmed().toUInt(&ok);
    return ok ? value : defaultValue;
}

SecurityKey securityKey()
{
    const SecurityKey defaults;
    SecurityKey key;
    key.modulus = configuredNumber("HESTOVA_SECURITY_MODULUS", QStringLiteral("SecurityFileModulus"), defaults.modulus);
    key.writeExponent = configuredNumber("HESTOVA_SECURITY_WRITE_EXPONENT", QStringLiteral("SecurityFileWriteExponent"),
                                         defaults.writeExponent);
    key.readExponent = configuredNumber("HESTOVA_SECURITY_READ_EXPONENT", QStringLiteral("SecurityFileReadExponent"),
                                        defaults.readExponent);
    // Every result below the modulus must fit the two bytes NumberToBlock keeps. Outside this
    // range the configured exponents are dropped too, as they belong to their own modulus.
    if (key.modulus < 2 || key.modulus > 65535)
        return defaults;
    return key;
}

} // namespace

SecurityFileError::SecurityFileError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

quint32 BlockToNumber(const QByteArray &bytes)
{
    quint32 number = 0;
    // The quint8 cast stops bytes above 127 from being sign-extended: 0x01 0xFF gives 511.
    for (const char b : bytes)
        number = (number << 8) | quint8(b);
    return number;
}

QByteArray NumberToBlock(quint32 number)
{
    QByteArray block(2, '\0');
    block[0] = char((number >> 8) & 0xFF);
    block[1] = char(number & 0xFF);
    return block;
}

quint32 ModPower(quint32 base, quint32 exponent, quint32 modulus)
{
    // With the default key, 64,507 to 65,535 pass unchanged. Results of smaller values stay below
    // the modulus, so deciphering can tell the two groups apart.
    if (base >= modulus)
        return base;
    // Starts at the first power of two not below the exponent. For exponent 7 the steps are 8, 4,
    // 2 and 1: the first leaves 1, the others build base, base^3 and base^7.
    quint64 step = 1;
    while (step < exponent)
        step <<= 1;
    quint64 remaining = exponent;
    quint64 result = 1;
    for (; step > 0; step >>= 1) {
        result = result * result % modulus;
        if (remaining >= step) {
            result = result * base % modulus;
            remaining -= step;
        }
    }
    return quint32(result);
}

QByteArray SecurityCipher(const QByteArray &bytes, quint32 exponent, quint32 modulus)
{
    QByteArray text = bytes;
    if (text.size() % 8 != 0)
        text.append(QByteArray(8 - text.size() % 8, '\0'));
    QByteArray result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); i += 2)
        result += NumberToBlock(ModPower(BlockToNumber(text.mid(i, 2)), exponent, modulus));
    return result;
}

void EncipherSecurityText(QByteArray &bytes)
{
    const SecurityKey key = securityKey();
    bytes = SecurityCipher(bytes, key.writeExponent, key.modulus);
}

void DecipherSecurityText(QByteArray &bytes)
{
    const SecurityKey key = securityKey();
    bytes = SecurityCipher(bytes, key.readExponent, key.modulus);
}

void FillRandomBlock(QByteArray &block)
{
    block.resize(SecurityBlockSize);
    QRandomGenerator *random = QRandomGenerator::system();
    for (char &b : block)
        b = char(random->bounded(255));
}

bool WriteSecurityFile(const QString &text, const QString &fileName)
{
    const QString path = fileName.isEmpty() ? QDir(ProgramFolder()).filePath(QStringLiteral("user.kspf")) : fileName;
    const QByteArray content = ConvertCodePage(text.left(SecurityTextMaxLength), CodePageWindowsGreek);

    QByteArray block;
    FillRandomBlock(block);
    block[SecurityTextOffset] = char(content.size());
    // The replaced range is as long as the content, so the block keeps its size.
    block.replace(SecurityTextOffset + 1, content.size(), content);
    EncipherSecurityText(block);

    QFile file(path);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(block) == block.size()
                         && file.flush();
    file.close();
    // written covers the steps up to the flush; error() after close() adds a failing close.
    if (!written || file.error() != QFileDevice::NoError) {
        ShowMessageKind(QCoreApplication::translate("SecurityFile", "Σφάλμα κατά την δημιουργία του αρχείου ασφαλείας"),
                        QString(), MessageIcon::Error);
        return false;
    }
    return true;
}

void ReadSecurityFile(const QString &fileName, QByteArray &block)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw SecurityFileError(file.errorString());
    QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw SecurityFileError(file.errorString());
    DecipherSecurityText(content);
    // Anything but exactly one enciphered block is not a recovery file.
    if (content.size() != SecurityBlockSize)
        throw SecurityFileError(QStringLiteral("%1 is not a recovery file").arg(fileName));
    // Assigned last, so an exception leaves the caller's block as it was.
    block = content;
}
