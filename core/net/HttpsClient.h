#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

// Connect and read time-outs of one request, in milliseconds. The read time-out
// is how long the peer may stay silent once connected.
struct THttpTimeouts
{
    int ConnectMs = 30000;
    int ReadMs = 30000;
    // The longest a whole request may take; 0 sets no limit.
    int TotalMs = 0;
};

// The outcome of one request. Completed is false on a transport failure (no
// connection, a refused certificate, a time-out) and on an HTTP status of 400 or
// above; Error then holds the reason: the client's text for a transport failure,
// the status line ("HTTP/1.1 401 Unauthorized") for an HTTP error status.
struct THttpResult
{
    bool Completed = false;
    int HttpStatus = 0;   // 0 when no answer arrived
    QByteArray Body;
    QString Error;
    QString StatusText;   // the reason phrase of the status line ("Not Found"), when one came
    // The header lines of the answer as they came (status line first), CR LF kept.
    QByteArray RawHeaders;
};

// An HTTPS (and HTTP) client for the program's web peers. The peer's certificate
// and host name are checked against the system's CA store, plus the PEM file the
// setting "HttpsCaFile" (environment HESTOVA_HTTPS_CA_FILE) names, if any; TLS 1.2
// or newer. Headers set here go with every request and are never traced.
class THttpsClient final
{
public:
    THttpsClient();
    ~THttpsClient();
    THttpsClient(const THttpsClient &) = delete;
    THttpsClient &operator=(const THttpsClient &) = delete;

    // Sets (or replaces) a header sent with every request.
    void SetHeader(const QString &name, const QString &value);
    // Stops sending the header.
    void RemoveHeader(const QString &name);
    // The content type of request bodies ("Content-Type").
    void SetContentType(const QString &contentType) { SetHeader(QStringLiteral("Content-Type"), contentType); }
    QList<QPair<QString, QString>> Headers() const;
    // Time-outs of the calls that pass none of their own.
    void SetTimeouts(const THttpTimeouts &timeouts);
    THttpTimeouts Timeouts() const;

    THttpResult Get(const QString &url);
    THttpResult Get(const QString &url, const THttpTimeouts &timeouts);
    THttpResult Post(const QString &url, const QByteArray &body);
    THttpResult Post(const QString &url, const QByteArray &body, const THttpTimeouts &timeouts);
    THttpResult Put(const QString &url, const QByteArray &body);
    THttpResult Put(const QString &url, const QByteArray &body, const THttpTimeouts &timeouts);

    // Percent-encodes a query value (every byte of its UTF-8 but A-Z a-z 0-9 - . _ ~).
    static QString EscapeQueryValue(const QString &value);
    // The extra CA file from the settings; empty when none is set.
    static QString ExtraCaFile();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
