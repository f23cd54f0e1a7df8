/*
 * Asks the cloud service for the description of a CPV code and picks it out of the answer by a
 * text scan. FetchCpvDescription rebuilds the configured address with the fixed path, sends one
 * request and hands the converted body to ExtractJsonValue, which gives an empty string when the
 * key is not there.
 */
#include "CpvService.h"

#include <core/net/HttpsClient.h>
#include <core/text/greektext.h>

#include <QCoreApplication>
#include <QUrl>

QString FetchCpvDescription(const QString &code, const TCpvServiceAccess &access, QString *failure)
{
    const auto fail = [failure](const QString &why) {
        if (failure)
            *failure = why;
        return QString();
    };
    const QUrl cloud(access.CloudUrl.trimmed());
    if (access.CloudUrl.trimmed().isEmpty() || !cloud.isValid() || cloud.host().isEmpty())
        return fail(QCoreApplication::translate("FetchCpvDescription",
                                                "Δεν έχει οριστεί η διεύθυνση της υπηρεσίας cloud (CLOUD_URL)"));
    QString url = cloud.scheme() + QLatin1String("://") + cloud.host();
    // QUrl gives -1 when the address names no port, and then none is written.
    if (cloud.port() > 0)
        url += u':' + QString::number(cloud.port());
    url += QLatin1String(CpvCodePath) + THttpsClient::EscapeQueryValue(code);
    THttpsClient http;
    http.SetHeader(QStringLiteral("Authorization"),
                   QStringLiteral("Basic ") + QString::fromLatin1((access.User + u':' + access.Key).toUtf8().toBase64()));
    const THttpResult result = http.Get(url, THttpTimeouts{6000, 10000});
    if (!result.Completed)
        return fail(result.Error);
    // From here an empty failure means that the request completed, not that a description was
    // found.
    if (failure)
        failure->clear();
    return ExtractJsonValue(Utf8ToGreekLetters(result.Body), QStringLiteral("cpv_desc"));
}

QString ExtractJsonValue(const QString &json, const QString &key)
{
    QString text = json;
    // Escaped quotes go first, or the scan would end a quoted value at one of them.
    text.remove(QStringLiteral("\\\""));
    const QString marker = u'"' + key + QStringLiteral("\":");
    const qsizetype at = text.indexOf(marker);
    if (at < 0)
        return QString();
    qsizetype from = at + marker.size();
    if (from < text.size() && text.at(from) == u'"') {
        const qsizetype end = text.indexOf(u'"', from + 1);
        return text.mid(from + 1, end < 0 ? -1 : end - from - 1);
    }
    // A bare value: in "n": 12} the blank is skipped and 12 is returned.
    while (from < text.size() && (text.at(from) == u' ' || text.at(from) == u'"'))
        ++from;
    qsizetype end = from;
    while (end < text.size() && text.at(end) != u',' && text.at(end) != u'}' && text.at(end) != u'"')
        ++end;
    return text.mid(from, end - from).trimmed();
}
