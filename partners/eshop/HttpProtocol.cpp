/*
 * Sends one synchronous request to the shop and reports whether it was accepted. Get, Post and Put
 * all end in Send, which creates a new client for the call, applies the headers and time-outs
 * once, and then repeats the request until StatusOk agrees or the sends are used up. The caller's
 * THttpStatusRec is overwritten on each pass, so it describes the last attempt alone.
 */
#include "HttpProtocol.h"

#include <core/net/HttpsClient.h>

namespace {

const QString ContentLengthHeader = QStringLiteral("ContentLength");

} // namespace

bool THttpProtocol::StatusOk(int code)
{
    return code == 200 || code == 201 || code == 202;
}

THttpTimeouts THttpProtocol::Timeouts()
{
    // With a total of 60 seconds for each send and three sends, a GET or PUT can hold its caller
    // for up to about three minutes.
    THttpTimeouts timeouts;
    timeouts.ConnectMs = 10000;
    timeouts.ReadMs = 30000;
    timeouts.TotalMs = 60000;
    return timeouts;
}

QList<QPair<QString, QString>> THttpProtocol::RequestHeaders(bool withBody, qsizetype bodyLength) const
{
    QList<QPair<QString, QString>> headers{
        {QStringLiteral("Authorization"), Authorization},
        {QStringLiteral("Content-Type"), withBody ? QStringLiteral("text/xml") : QStringLiteral("application/xml")},
        {QStringLiteral("Connection"), QStringLiteral("keep-alive")},
    };
    if (!withBody)
        headers.append({ContentLengthHeader, QStringLiteral("0")});
    headers.append({QStringLiteral("AcceptEncoding"), QStringLiteral("gzip, deflate")});
    headers.append({QStringLiteral("Accept"),
                    QStringLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8")});
    headers.append({QStringLiteral("AcceptLanguage"), QStringLiteral("el-GR,el;q=0.8,en-US;q=0.5,en;q=0.3")});
    headers.append({QStringLiteral("UserAgent"),
                    QStringLiteral("Mozilla/5.0 (Windows NT 5.1; rv:50.0) Gecko/20100101 Firefox/50.0")});
    if (withBody)
        headers.append({ContentLengthHeader, QString::number(bodyLength)});
    return headers;
}

bool THttpProtocol::Get(const QString &url, THttpStatusRec &status) const
{
    return Send("GET", url, nullptr, status);
}

bool THttpProtocol::Post(const QString &url, const QString &body, THttpStatusRec &status) const
{
    status = THttpStatusRec();
    return Send("POST", url, &body, status);
}

bool THttpProtocol::Put(const QString &url, const QString &body, THttpStatusRec &status) const
{
    status = THttpStatusRec();
    return Send("PUT", url, &body, status);
}

bool THttpProtocol::Send(const char *method, const QString &url, const QString *body, THttpStatusRec &status) const
{
    THttpsClient client;
    const auto headers = RequestHeaders(body != nullptr, body ? body->size() : 0);
    for (const auto &[name, value] : headers)
        client.SetHeader(name, value);
    client.SetTimeouts(Timeouts());
    const QByteArray bytes = body ? body->toUtf8() : QByteArray();
    // The method decides the number of passes. A GET answered with 500, 500 and 200 returns true
    // on the third; a POST answered with 500 returns false at once. Any status that is not
    // accepted is repeated, a 404 included, and there is no pause between sends.
    const int sends = qstrcmp(method, "POST") == 0 ? 1 : MaxSends;
    for (int send = 0; send < sends; ++send) {
        THttpResult result;
        if (qstrcmp(method, "GET") == 0)
            result = client.Get(url);
        else if (qstrcmp(method, "POST") == 0)
            result = client.Post(url, bytes);
        else
            result = client.Put(url, bytes);
        status.Status = result.HttpStatus;
        status.StatusText = result.StatusText;
        status.ResponseText = QString::fromUtf8(result.Body);
        // An HTTP status, even a refusing one, means that an answer came, so Error stays empty and
        // the reason is in StatusText and ResponseText.
        status.Error = result.HttpStatus == 0 ? result.Error : QString();
        if (StatusOk(result.HttpStatus))
            return true;
    }
    return false;
}
