#pragma once

#include "HttpConnector.h"

#include <core/net/HttpsClient.h>

#include <QList>
#include <QPair>

// The connector over the program's HTTPS client (curl): peer checked, TLS 1.2 or
// newer, JSON requests, 30 s connect and read time-outs. A POST runs on a worker
// thread with a client of its own while the caller waits in a QEventLoop; one
// request at a time per connector.
class THttpIDConnector final : public THttpConnector
{
public:
    THttpIDConnector();
    ~THttpIDConnector() override;

    void AddHeader(const QString &line) override;
    void ClearHeaders() override;
    bool Get(const QString &url, const QString &query, TErrorRec &error, QString &response) override;
    bool Post(const QString &url, const QByteArray &body, TErrorRec &error, QString &response) override;
    bool Put(const QString &url, const QString &fileName, TErrorRec &error) override;

    // Time-outs of later requests (tests shorten them).
    void SetTimeouts(const THttpTimeouts &timeouts) { m_timeouts = timeouts; }
    // The fixed and custom headers of the next request, in order.
    QList<QPair<QString, QString>> RequestHeaders() const;

private:
    QList<QPair<QString, QString>> m_custom;
    THttpTimeouts m_timeouts;
    bool m_busy = false;
};

// Sets HttpConnectorClass() to THttpIDConnector unless it is set already.
void RegisterHttpConnector();
