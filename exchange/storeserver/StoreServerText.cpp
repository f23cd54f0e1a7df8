/*
 * Builds and takes apart the short texts of a store request: its log line, resource name,
 * credentials, device id and the page sent when an answer has no content. The functions keep no
 * state and call nothing of the server, so each can be used alone.
 */
#include "StoreServerText.h"

#include <QCryptographicHash>

#include <openssl/crypto.h>

#include <algorithm>

namespace {

const QString BasePath = QStringLiteral("/api.kestrano/v1/store/");
const QString PasswordKey = QStringLiteral("password=");

} // namespace

QString StoreLogLine(const QDateTime &when, const QString &text)
{
    const QString stamp = when.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss.zzz"));
    // An invalid time formats as an empty text and becomes 23 blanks, so the " : " keeps its
    // column.
    return stamp.leftJustified(23, u' ', true) + QStringLiteral(" : ") + text;
}

QString JoinParamLines(const QStringList &lines)
{
    QStringList trimmed;
    trimmed.reserve(lines.size());
    for (const QString &line : lines)
        trimmed.append(line.trimmed());
    return trimmed.join(QStringLiteral(", "));
}

QString MaskPasswordParams(const QString &params)
{
    const qsizetype at = params.indexOf(PasswordKey);
    if (at < 0)
        return params;
    // Parameters after the password are dropped too: "a=1, password=x, b=2" is logged as "a=1,
    // password=*********".
    return params.left(at) + PasswordKey + QStringLiteral("*********");
}

QString StripBasePath(const QString &path)
{
    QString resource = path;
    const qsizetype at = resource.indexOf(BasePath);
    if (at >= 0)
        resource.remove(at, BasePath.size());
    return resource.toLower();
}

bool ParseAuthorization(const QByteArray &header, QString &user, QString &password)
{
    const QByteArray trimmed = header.trimmed();
    const qsizetype blank = trimmed.indexOf(' ');
    // Without a blank the whole header is taken as the Base64 text.
    const QByteArray encoded = blank < 0 ? trimmed : trimmed.mid(blank + 1).trimmed();
    const QString text = QString::fromUtf8(QByteArray::fromBase64(encoded));
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return false;
    // Only the first colon splits: "Basic dTpwOnE=" decodes to "u:p:q", giving user "u" and
    // password "p:q".
    user = text.left(colon);
    password = text.mid(colon + 1);
    return true;
}

bool SameSecret(const QString &a, const QString &b)
{
    // Digests of equal length, compared in constant time: neither the length nor
    // the first differing character shows in the time taken.
    const QByteArray da = QCryptographicHash::hash(a.toUtf8(), QCryptographicHash::Sha256);
    const QByteArray db = QCryptographicHash::hash(b.toUtf8(), QCryptographicHash::Sha256);
    return CRYPTO_memcmp(da.constData(), db.constData(), static_cast<size_t>(da.size())) == 0;
}

QByteArray DefaultAnswerBody(int status, const QString &reason)
{
    QString flat = reason;
    flat.replace(u'\r', u' ').replace(u'\n', u' ');
    return QByteArrayLiteral("<HTML><BODY><B>") + QByteArray::number(status) + ' ' + flat.toHtmlEscaped().toUtf8()
        + QByteArrayLiteral("</B></BODY></HTML>");
}

bool IsWellFormedDeviceId(const QString &deviceId)
{
    // The empty check is needed because all_of is true for an empty text.
    return !deviceId.isEmpty() && deviceId.size() <= 50
        && std::all_of(deviceId.begin(), deviceId.end(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F; });
}
