#pragma once

#include <QList>
#include <QPair>
#include <QString>

struct THttpTimeouts;

// The outcome of the last send of one request.
struct THttpStatusRec
{
    int Status = 0;       // the HTTP status code, 0 when no answer came
    QString StatusText;   // the reason phrase of that answer
    QString ResponseText; // its body
    QString Error;        // why no answer came (a connection refused, a time-out); empty otherwise
};

// The e-shop's small HTTP client: synchronous requests with the link's fixed
// headers, each sent up to three times until the shop accepts it.
class THttpProtocol final
{
public:
    // The value of the "Authorization" header (ES_AUTH), sent as it stands.
    QString Authorization;

    bool Get(const QString &url, THttpStatusRec &status) const;
    bool Post(const QString &url, const QString &body, THttpStatusRec &status) const;
    bool Put(const QString &url, const QString &body, THttpStatusRec &status) const;

    // The statuses that count as accepted: 200, 201 and 202.
    static bool StatusOk(int code);
    // The headers of a request in the order they are sent; a request with a body
    // sends "text/xml" and its "ContentLength" last.
    QList<QPair<QString, QString>> RequestHeaders(bool withBody, qsizetype bodyLength) const;
    // Connect and total time-outs of every send.
    static THttpTimeouts Timeouts();
    // How many times one request is sent at most. A POST (it creates a product) is
    // sent once: a second send of one the shop took but did not answer in time
    // would create the product twice.
    static constexpr int MaxSends = 3;

private:
    bool Send(const char *method, const QString &url, const QString *body, THttpStatusRec &status) const;
};
