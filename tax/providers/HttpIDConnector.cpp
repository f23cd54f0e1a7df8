#include "HttpIDConnector.h"

#include <QEventLoop>
#include <QFile>
#include <QMetaObject>

#include <atomic>
#include <thread>

namespace {

// One request on a client of the caller's thread, its outcome written into the
// connector's records: on success the reply; on failure the HTTP status (or
// "-1" without an answer), its status line or the client's text, and
// "Communication error".
bool PerformConnectorRequest(const THttpResult &result, TErrorRec &error, QString *response)
{
    if (result.Completed) {
        if (response)
            *response = QString::fromUtf8(result.Body);
        return true;
    }
    error.ErrorCode = result.HttpStatus > 0 ? QString::number(result.HttpStatus) : QStringLiteral("-1");
    QString message = result.Error;
    message.replace(QLatin1String("\r\n"), QLatin1String(" "));
    error.ErrorMessage = message;
    error.ErrorCategory = QStringLiteral("Communication error");
    return false;
}

void ConfigureClient(THttpsClient &client, const QList<QPair<QString, QString>> &headers,
                     const THttpTimeouts &timeouts)
{
    for (const auto &[name, value] : headers)
        client.SetHeader(name, value);
    client.SetTimeouts(timeouts);
}

} // namespace

THttpConnectorClass &HttpConnectorClass()
{
    static THttpConnectorClass connectorClass;
    return connectorClass;
}

void RegisterHttpConnector()
{
    if (!HttpConnectorClass())
        HttpConnectorClass() = [] { return std::make_unique<THttpIDConnector>(); };
}

THttpIDConnector::THttpIDConnector() = default;

THttpIDConnector::~THttpIDConnector() = default;

void THttpIDConnector::AddHeader(const QString &line)
{
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return;
    m_custom.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
}

void THttpIDConnector::ClearHeaders()
{
    m_custom.clear();
}

QList<QPair<QString, QString>> THttpIDConnector::RequestHeaders() const
{
    QList<QPair<QString, QString>> headers{
        {QStringLiteral("Connection"), QStringLiteral("keep-alive")},
        {QStringLiteral("Content-Type"), QStringLiteral("application/json; charset=UTF-8")},
        {QStringLiteral("Accept"), QStringLiteral("application/json")},
        {QStringLiteral("Content-Encoding"), QStringLiteral("utf-8")},
    };
    return headers + m_custom;
}

bool THttpIDConnector::Get(const QString &url, const QString &query, TErrorRec &error, QString &response)
{
    if (m_busy) {
        error.ErrorCode = QStringLiteral("-1");
        error.ErrorMessage = QStringLiteral("A request is already running");
        error.ErrorCategory = QStringLiteral("Communication error");
        return false;
    }
    THttpsClient client;
    ConfigureClient(client, RequestHeaders(), m_timeouts);
    return PerformConnectorRequest(client.Get(url + query), error, &response);
}

bool THttpIDConnector::Post(const QString &url, const QByteArray &body, TErrorRec &error, QString &response)
{
    // The caller's thread keeps processing its events while the request runs, so a
    // click may ask this connector for a second request: it is refused.
    if (m_busy) {
        error.ErrorCode = QStringLiteral("-1");
        error.ErrorMessage = QStringLiteral("A request is already running");
        error.ErrorCategory = QStringLiteral("Communication error");
        return false;
    }
    m_busy = true;

    // Everything the worker reads is in place before it starts; it touches only its
    // own client and these values, and sets done as its very last step.
    struct TWorkerState
    {
        QString url;
        QByteArray body;
        QList<QPair<QString, QString>> headers;
        THttpTimeouts timeouts;
        THttpResult result;
        std::atomic<bool> done{false};
    } state;
    state.url = url;
    state.body = body;
    state.headers = RequestHeaders();
    state.timeouts = m_timeouts;

    QEventLoop loop;
    std::thread worker([&state, &loop] {
        THttpsClient client;
        ConfigureClient(client, state.headers, state.timeouts);
        state.result = client.Post(state.url, state.body);
        state.done.store(true, std::memory_order_release);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    while (!state.done.load(std::memory_order_acquire))
        loop.exec();
    worker.join();
    // The queued quit may still wait in the queue; the loop object is gone after this
    // function and Qt drops events of a deleted receiver.
    m_busy = false;

    QString reply = response;
    const bool result = PerformConnectorRequest(state.result, error, &reply);
    if (result)
        response = reply;
    return result;
}

bool THttpIDConnector::Put(const QString &url, const QString &fileName, TErrorRec &error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error.ErrorCode = QStringLiteral("-1");
        error.ErrorMessage = file.errorString();
        error.ErrorCategory = QStringLiteral("Communication error");
        return false;
    }
    THttpsClient client;
    ConfigureClient(client, m_custom, m_timeouts);
    return PerformConnectorRequest(client.Put(url, file.readAll()), error, nullptr);
}
