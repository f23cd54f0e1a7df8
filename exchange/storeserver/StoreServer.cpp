#include "StoreServer.h"

#include "StoreConnectionPool.h"
#include "StoreServerText.h"
#include "StoreServerWindow.h"
#include <core/data/DataMod.h>
#include <core/db/fberror.h>
#include <core/net/HttpListenerStop.h>
#include <core/usersettings.h>

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QUrl>
#include <QVersionNumber>

#include <httplib.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <utility>
#include <vector>

namespace {

TStoreServer *g_runningServer = nullptr;

QString FromStd(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString OpenSslError()
{
    QString text;
    while (const unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        if (!text.isEmpty())
            text += QStringLiteral("; ");
        text += QString::fromLatin1(buffer);
    }
    return text;
}

// TLS 1.2 at least; the certificate, its key and the root of client
// certificates from one PEM file; a client certificate is asked for but not
// required, and one that is presented must verify.
bool SetupTls(SSL_CTX &context, const QByteArray &pemFile, QString &error)
{
    SSL_CTX_set_options(&context, SSL_OP_NO_COMPRESSION | SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION);
    SSL_CTX_set_min_proto_version(&context, TLS1_2_VERSION);
    if (SSL_CTX_use_certificate_chain_file(&context, pemFile.constData()) != 1
        || SSL_CTX_use_PrivateKey_file(&context, pemFile.constData(), SSL_FILETYPE_PEM) != 1
        || SSL_CTX_check_private_key(&context) != 1) {
        error = QStringLiteral("Could not load certificate %1: %2").arg(QFile::decodeName(pemFile), OpenSslError());
        return false;
    }
    SSL_CTX_load_verify_locations(&context, pemFile.constData(), nullptr);
    ERR_clear_error();
    SSL_CTX_set_verify(&context, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_verify_depth(&context, 0);
    return true;
}

// The query's "name=value" lines in the order sent, URL-decoded.
QStringList DecodeFormLines(const std::string &text)
{
    QStringList lines;
    const QByteArray bytes = QByteArray::fromStdString(text);
    for (QByteArray pair : bytes.split('&')) {
        if (pair.isEmpty())
            continue;
        pair.replace('+', ' ');
        lines.append(QUrl::fromPercentEncoding(pair));
    }
    return lines;
}

QString MethodName(const std::string &method)
{
    static const char *const known[] = {"HEAD", "GET", "POST", "DELETE", "PUT", "TRACE"};
    for (const char *name : known)
        if (method == name)
            return QLatin1String(name);
    if (method == "OPTIONS")
        return QStringLiteral("OPTION");
    return QStringLiteral("Unknown");
}

void SetDefaultAnswer(httplib::Response &response, int status, const QString &reason)
{
    response.status = status;
    response.set_content(DefaultAnswerBody(status, reason).toStdString(), "text/html; charset=utf-8");
}

// The connection threads: one is made when a connection finds none free, up to
// the maximum; beyond it connections wait in turn. A silent peer holds a thread
// only until its idle time runs out, and a few of them leave the others free.
class ConnectionThreads final : public httplib::TaskQueue
{
public:
    explicit ConnectionThreads(size_t maximum)
        : m_maximum(std::max<size_t>(maximum, 1))
    {
    }

    void enqueue(std::function<void()> task) override
    {
        const std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        if (m_tasks.size() > m_waiting && m_threads.size() < m_maximum)
            m_threads.emplace_back([this] { work(); });
        else
            m_ready.notify_one();
    }

    // Serves what was accepted, then ends every thread.
    void shutdown() override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_ready.notify_all();
        for (std::thread &thread : m_threads)
            thread.join();
    }

private:
    void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            ++m_waiting;
            m_ready.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            --m_waiting;
            if (m_tasks.empty())
                return;
            std::function<void()> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }

    const size_t m_maximum;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_threads;
    size_t m_waiting = 0;
    bool m_stopping = false;
};

// The request on this connection thread was admitted when it asked to send its
// body; the routing that follows on the same thread does not check it twice.
thread_local bool t_admittedAhead = false;

void Refuse(httplib::Response &response, int status, const QString &reason)
{
    SetDefaultAnswer(response, status, reason);
    response.set_header("Connection", "close");
}

// One call handed to the main thread while a request thread waits for it.
struct MainThreadCall
{
    std::mutex mutex;
    bool started = false;
    bool abandoned = false;
    std::promise<void> done;
};

} // namespace

TStoreServer::TStoreServer(TStoreServerSettings settings, QObject *parent) : QObject(parent), m_settings(std::move(settings))
{
    m_settings.Database.Log = [this](const QString &text) { Log(text); };
    if (const auto print = m_settings.Database.PrintLabel) {
        // The print-form engine keeps process-wide state: labels print on the
        // main thread, one at a time with all other printing.
        m_settings.Database.PrintLabel = [this, print](fb::Transaction *transaction, int priceId, int formId,
                                                       int printerId, const QString &title) {
            bool printed = false;
            if (!callOnMainThread([&] { printed = print(transaction, priceId, formId, printerId, title); }))
                return false;
            return printed;
        };
    }
    if (const auto okMarkets = m_settings.Database.OkMarketsSite) {
        // The flag is read through the program's main connection.
        m_settings.Database.OkMarketsSite = [this, okMarkets] {
            bool site = false;
            callOnMainThread([&] { site = okMarkets(); });
            return site;
        };
    }
    if (!g_runningServer)
        g_runningServer = this;
}

TStoreServer::~TStoreServer()
{
    StopServer();
    if (g_runningServer == this)
        g_runningServer = nullptr;
}

TStoreServerSettings TStoreServer::ProgramSettings()
{
    TStoreServerSettings settings;
    settings.ServiceUser = ConfiguredValue("HESTOVA_STORE_USER", QStringLiteral("StoreServerUser"), QStringLiteral("restuser"));
    settings.ServicePassword =
        ConfiguredValue("HESTOVA_STORE_PASSWORD", QStringLiteral("StoreServerPassword"), QStringLiteral("Qp8#Lw2&57vbnK6Rzs"));
    if (DataMod) {
        settings.Database.DatabasePath = DataMod->IBase.databaseName();
        settings.Database.ConnectionParams = DataMod->IBase.params();
    }
    settings.Database.OkMarketsSite = StoreServerOkMarketsSite();
    const QVersionNumber version = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    settings.Database.ProgramVersion =
        QStringLiteral("%1.%2.%3").arg(version.majorVersion()).arg(version.minorVersion()).arg(version.microVersion());
    return settings;
}

void TStoreServer::StartServer()
{
    if (m_active)
        return;
    m_requestCount = 0;
    const QByteArray pemFile = QFile::encodeName(m_settings.CertificateFile);
    QString error;
    m_http = std::make_unique<httplib::SSLServer>([&](SSL_CTX &context) { return SetupTls(context, pemFile, error); });
    if (!m_http->is_valid()) {
        m_http.reset();
        Log(error);
        return;
    }
    const auto threads = static_cast<size_t>(std::max(m_settings.Threads, 1));
    m_http->new_task_queue = [threads] { return new ConnectionThreads(threads); };
    m_http->set_keep_alive_max_count(1);
    const time_t idle = std::max(m_settings.IdleSeconds, 1);
    m_http->set_read_timeout(idle, 0);
    m_http->set_keep_alive_timeout(idle);
    m_http->set_payload_max_length(static_cast<size_t>(std::max<qint64>(m_settings.MaxBodyBytes, 0)));
    // A client that asks before it sends its body is answered from the headers:
    // only an admitted request is told to go on.
    m_http->set_expect_100_continue_handler(
        [this](const httplib::Request &request, httplib::Response &response) {
            if (!admit(request, response))
                return response.status;
            t_admittedAhead = true;
            return 100;
        });
    m_http->set_pre_routing_handler([this](const httplib::Request &request, httplib::Response &response) {
        if (!std::exchange(t_admittedAhead, false) && !admit(request, response))
            return httplib::Server::HandlerResponse::Handled;
        // Methods the HTTP component routes nowhere (TRACE) are answered here.
        static const char *const routed[] = {"GET", "HEAD", "POST", "PUT", "DELETE", "OPTIONS", "PATCH"};
        for (const char *method : routed)
            if (request.method == method)
                return httplib::Server::HandlerResponse::Unhandled;
        dispatch(request, request.body, response);
        return httplib::Server::HandlerResponse::Handled;
    });
    const auto handler = [this](const httplib::Request &request, httplib::Response &response) {
        dispatch(request, request.body, response);
    };
    // Bodies are read here, within the limit, whatever the transfer coding.
    const auto bodyHandler = [this](const httplib::Request &request, httplib::Response &response,
                                 const httplib::ContentReader &reader) {
        const auto limit = static_cast<size_t>(std::max<qint64>(m_settings.MaxBodyBytes, 0));
        std::string body;
        bool tooLarge = false;
        const bool read = reader([&](const char *data, size_t length) {
            if (body.size() + length > limit) {
                tooLarge = true;
                return false;
            }
            body.append(data, length);
            return true;
        });
        if (tooLarge) {
            Refuse(response, 413, QStringLiteral("Payload Too Large"));
            return;
        }
        if (!read) {
            Refuse(response, 400, QStringLiteral("Bad Request"));
            return;
        }
        dispatch(request, body, response);
    };
    const std::string any = ".*";
    m_http->Get(any, handler).Post(any, handler).Put(any, handler).Delete(any, handler).Options(any, handler).Patch(any, handler);
    m_http->Post(any, bodyHandler).Put(any, bodyHandler).Delete(any, bodyHandler).Patch(any, bodyHandler);
    m_http->set_logger([this](const httplib::Request &request, const httplib::Response &) {
        Log(FromStd(request.remote_addr) + QStringLiteral(" disconnected"));
    });

    const std::string host = m_settings.Host.toStdString();
    int port = m_settings.Port;
    if (port == 0)
        port = m_http->bind_to_any_port(host);
    else if (!m_http->bind_to_port(host, port))
        port = -1;
    if (port <= 0) {
        m_http.reset();
        Log(QStringLiteral("Could not bind socket on port %1").arg(m_settings.Port));
        return;
    }
    m_boundPort = port;
    m_connections = std::make_unique<TStoreConnectionPool>(
        m_settings.Database.DatabasePath, m_settings.Database.ConnectionParams, m_settings.KeptAttachments);
    m_settings.Database.Connections = m_connections.get();
    m_stopping = false;
    m_active = true;
    httplib::SSLServer *http = m_http.get();
    m_listenerEnded = false;
    m_listener = std::thread([this, http] {
        if (!http->listen_after_bind() && !m_stopping)
            Log(QStringLiteral("*** ServerListen Exception: the listener stopped"));
        m_listenerEnded = true;
    });
    Log(QStringLiteral("Server started"));
}

void TStoreServer::StopServer()
{
    if (!m_http)
        return;
    m_stopping = true;
    StopHttpListener(*m_http, m_listener, &m_listenerEnded);
    m_http.reset();
    // Every request has ended and given its attachment back.
    m_settings.Database.Connections = nullptr;
    m_connections->Close();
    m_connections.reset();
    m_active = false;
    Log(QStringLiteral("Server stopped"));
}

bool TStoreServer::IsActive() const
{
    return m_active;
}

void TStoreServer::Log(const QString &text)
{
    const QString line = text.isEmpty() ? QString() : StoreLogLine(QDateTime::currentDateTime(), text);
    if (QThread::currentThread() == thread())
        appendLog(line);
    else
        QMetaObject::invokeMethod(this, [this, line] { appendLog(line); }, Qt::QueuedConnection);
}

void TStoreServer::appendLog(const QString &line)
{
    if (m_logWindow)
        m_logWindow->AppendLogLine(line);
}

void TStoreServer::AttachLogWindow(T_StoreServerWindow *window)
{
    m_logWindow = window;
}

void TStoreServer::AttachApprovalWindow(T_StoreServerWindow *window)
{
    m_approvalWindow = window;
}

void TStoreServer::DetachWindow(T_StoreServerWindow *window)
{
    if (m_logWindow == window)
        m_logWindow = nullptr;
    if (m_approvalWindow == window)
        m_approvalWindow = nullptr;
}

bool TStoreServer::callOnMainThread(const std::function<void()> &call)
{
    if (QThread::currentThread() == thread()) {
        call();
        return true;
    }
    auto state = std::make_shared<MainThreadCall>();
    std::future<void> done = state->done.get_future();
    QMetaObject::invokeMethod(
        this,
        [state, &call] {
            {
                const std::lock_guard lock(state->mutex);
                if (state->abandoned)
                    return;
                state->started = true;
            }
            call();
            state->done.set_value();
        },
        Qt::QueuedConnection);
    using namespace std::chrono_literals;
    while (done.wait_for(20ms) != std::future_status::ready) {
        if (!m_stopping)
            continue;
        const std::lock_guard lock(state->mutex);
        if (!state->started) {
            // The server is stopping: the main thread may be waiting for this
            // request, so the call is given up instead of waited for.
            state->abandoned = true;
            return false;
        }
    }
    return true;
}

bool TStoreServer::checkDevice(const httplib::Request &request)
{
    QStringList ids;
    {
        TStoreDatabase database(m_settings.Database);
        ids = database.GetDeviceIds();
    }
    const QString device = FromStd(request.get_header_value("deviceid"));
    if (ids.contains(device, Qt::CaseInsensitive)) {
        Log(QStringLiteral("Device authenticated"));
        return true;
    }
    // Each waiting request reads the answer given for its own device id.
    TStoreDeviceApproval approval;
    callOnMainThread([&] {
        if (m_approvalWindow)
            approval = m_approvalWindow->ApproveDevice(device);
    });
    if (!approval.Approved) {
        Log(QStringLiteral("Device rejected"));
        return false;
    }
    {
        TStoreDatabase database(m_settings.Database);
        database.AddDevice(device, approval.DeviceName, approval.DeviceType);
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_approvalWindow)
                m_approvalWindow->DeviceAdded();
        },
        Qt::QueuedConnection);
    Log(QStringLiteral("Device added"));
    return true;
}

bool TStoreServer::admit(const httplib::Request &request, httplib::Response &response)
{
    Log(QString());
    Log(QStringLiteral("Encrypted connection ") + FromStd(request.remote_addr));
    try {
        if (!checkDevice(request)) {
            Refuse(response, 403, QStringLiteral("Forbidden"));
            return false;
        }
    } catch (const fb::DatabaseError &e) {
        Log(QStringLiteral("*** Server Exception: ") + e.message());
        Refuse(response, 500, QStringLiteral("Internal Server Error"));
        return false;
    } catch (const std::exception &e) {
        Log(QStringLiteral("*** Server Exception: ") + QString::fromUtf8(e.what()));
        Refuse(response, 500, QStringLiteral("Internal Server Error"));
        return false;
    }
    // The service account is checked from the headers: a stranger's body is never read.
    bool authenticated = false;
    if (request.has_header("Authorization")) {
        QString user;
        QString password;
        authenticated = ParseAuthorization(QByteArray::fromStdString(request.get_header_value("Authorization")), user, password)
            && SameSecret(user, m_settings.ServiceUser) && SameSecret(password, m_settings.ServicePassword);
        Log(authenticated ? QStringLiteral("User authenticated") : QStringLiteral("User not authenticated"));
    }
    if (!authenticated) {
        Refuse(response, 401, QStringLiteral("Unauthorized"));
        return false;
    }
    const auto limit = static_cast<quint64>(std::max<qint64>(m_settings.MaxBodyBytes, 0));
    if (request.has_header("Content-Length")) {
        bool ok = false;
        const quint64 length = QByteArray::fromStdString(request.get_header_value("Content-Length"))
                                   .trimmed()
                                   .toULongLong(&ok);
        if (!ok) {
            Refuse(response, 400, QStringLiteral("Bad Request"));
            return false;
        }
        if (length > limit) {
            Refuse(response, 413, QStringLiteral("Payload Too Large"));
            return false;
        }
    } else if (request.has_header("Transfer-Encoding")) {
        // Only the methods whose body is read here can keep the limit on a body of unknown length.
        static const char *const bounded[] = { "POST", "PUT", "DELETE", "PATCH" };
        if (std::none_of(
                std::begin(bounded), std::end(bounded), [&](const char *m) { return request.method == m; })) {
            Refuse(response, 413, QStringLiteral("Payload Too Large"));
            return false;
        }
    }
    return true;
}

void TStoreServer::dispatch(
    const httplib::Request &request, const std::string &requestBody, httplib::Response &response)
{
    const quint32 number = ++m_requestCount;
    Log(QStringLiteral("ReqNo: %1").arg(number));

    const QString contentType = FromStd(request.get_header_value("Content-Type"));
    const qsizetype semicolon = contentType.indexOf(u';');
    const QString mediaType = (semicolon < 0 ? contentType : contentType.left(semicolon)).trimmed();
    QString charset;
    const qsizetype charsetAt = contentType.indexOf(QStringLiteral("charset="), 0, Qt::CaseInsensitive);
    if (charsetAt >= 0)
        charset = contentType.mid(charsetAt + 8).section(u';', 0, 0).trimmed();

    QStringList params;
    const std::string::size_type question = request.target.find('?');
    if (question != std::string::npos)
        params = DecodeFormLines(request.target.substr(question + 1));
    if (mediaType.compare(QLatin1String("application/x-www-form-urlencoded"), Qt::CaseInsensitive) == 0)
        params += DecodeFormLines(requestBody);

    Log(QStringLiteral("[%1] [%2] [%3] [%4] [%5]")
            .arg(FromStd(request.version), FromStd(request.get_header_value("Accept-Encoding")),
                 FromStd(request.get_header_value("User-Agent")), mediaType, charset));
    Log(QStringLiteral("[%1] \"%2\" Parameters: %3")
            .arg(MethodName(request.method), FromStd(request.path), MaskPasswordParams(JoinParamLines(params))));

    const QString resource = StripBasePath(FromStd(request.path));
    const QByteArray body = QByteArray::fromStdString(requestBody);
    const auto answerJson = [&](const QString &answer) {
        if (answer.isEmpty()) {
            SetDefaultAnswer(response, 404, QStringLiteral("Not Found....."));
            return;
        }
        response.status = 200;
        response.set_content(answer.toUtf8().toStdString(), "application/json; charset=utf-8");
    };
    QString failure;
    try {
        if (request.method == "GET") {
            TStoreDatabase database(m_settings.Database);
            answerJson(database.HandleGet(resource, params));
        } else if (request.method == "POST") {
            TStoreDatabase database(m_settings.Database);
            answerJson(database.HandlePost(resource, body));
        } else if (request.method == "PUT") {
            TStoreDatabase database(m_settings.Database);
            database.HandlePut(resource, params, body);
            SetDefaultAnswer(response, 200, QStringLiteral("OK"));
        } else if (request.method == "DELETE") {
            TStoreDatabase database(m_settings.Database);
            database.HandleDelete(resource, params);
            SetDefaultAnswer(response, 200, QStringLiteral("OK"));
        } else {
            SetDefaultAnswer(response, 200, QStringLiteral("OK"));
        }
        return;
    } catch (const TStoreUnknownResource &e) {
        Log(QStringLiteral("*** Command Exception: ") + QString::fromUtf8(e.what()));
        SetDefaultAnswer(response, 404, QStringLiteral("Not Found....."));
        return;
    } catch (const fb::DatabaseError &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // A failed request is no success: 500. The message goes to the log only,
    // so that the engine's text never reaches the peer.
    Log(QStringLiteral("*** Command Exception: ") + failure);
    SetDefaultAnswer(response, 500, QStringLiteral("Internal Server Error"));
}

std::function<bool()> &StoreServerOkMarketsSite()
{
    static std::function<bool()> hook;
    return hook;
}

TStoreServer *RunningStoreServer()
{
    return g_runningServer;
}

bool StartStoreServer(QObject *owner, const decltype(TStoreDatabaseSetup::PrintLabel) &printLabel)
{
    TStoreServerSettings settings = TStoreServer::ProgramSettings();
    settings.Database.PrintLabel = printLabel;
    auto *server = new TStoreServer(std::move(settings), owner);
    server->StartServer();
    return server->IsActive();
}
