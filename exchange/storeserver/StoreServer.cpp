/*
 * Runs the store server's life and decides what happens to each request. The HTTP layer calls
 * admit with the headers, which checks the device, the credentials and the body size, and then
 * dispatch, which gives the request to a new TStoreDatabase and turns its result or exception into
 * an answer. Both may run on request threads, so logging, label printing and the question about an
 * unknown device are passed to the thread this object lives in. Stopping follows a fixed order:
 * waiting calls give up, the HTTP layer ends, and only then does the connection pool go.
 */
#include "StoreServer.h"

#include "StoreConnectionPool.h"
#include "StoreHandheldSessions.h"
#include "StoreHttpServer.h"
#include "StorePortClaim.h"
#include "StoreServerText.h"
#include "StoreServerWindow.h"
#include <core/data/DataMod.h>
#include <core/db/fberror.h>
#include <core/usersettings.h>

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QUrl>
#include <QVersionNumber>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// The first server constructed, whether or not it has started. A second one does not replace it,
// and the destructor clears it only for the server it points to.
TStoreServer *g_runningServer = nullptr;

QString FromStd(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Empties this thread's OpenSSL error queue while reading it, so an old error does not turn up in
// a later message. Several errors are joined with "; ".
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
    // Clears what the call before may have left in this thread's queue, which OpenSSL looks at
    // when it classifies the result of later calls.
    ERR_clear_error();
    SSL_CTX_set_verify(&context, SSL_VERIFY_PEER, nullptr);
    // Depth 0 leaves no room for intermediate certificates: a client certificate has to be issued
    // directly by a trusted one.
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

// Used for the log line only; dispatch compares the method as it was sent.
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

// A positive whole number of the settings, else the default.
int ConfiguredCount(const char *envName, const QString &key, int defaultValue)
{
    bool ok = false;
    const int value = ConfiguredValue(envName, key, QString::number(defaultValue)).trimmed().toInt(&ok);
    return ok && value > 0 ? value : defaultValue;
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

TStoreServer::TStoreServer(TStoreServerSettings settings, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_questions(static_cast<std::size_t>(std::max(m_settings.QueuedQuestions, 1)), m_settings.RefusedDevicePause,
                  m_settings.QuestionStaleAfter)
{
    m_settings.Database.Log = [this](const QString &text) { Log(text); };
    // Kept in the setup and not in the TStoreDatabase made for each request, so the log-ins
    // outlast a request, and also a stop and a new start.
    if (!m_settings.Database.Sessions)
        m_settings.Database.Sessions = std::make_shared<TStoreHandheldSessions>();
    // The original function is copied first and captured by value, because the member is about to
    // be replaced by the wrapper that calls it. The request thread waits during the print, so the
    // transaction is not used from two threads at once. A call given up at shutdown counts as not
    // printed.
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
            // The result is not looked at: when the call is given up, site keeps its false.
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
    settings.HeadDeadline = std::chrono::seconds(
        ConfiguredCount("HESTOVA_STORE_HEAD_SECONDS", QStringLiteral("StoreServerHeadSeconds"), 10));
    settings.TransferDeadline = std::chrono::seconds(
        ConfiguredCount("HESTOVA_STORE_TRANSFER_SECONDS", QStringLiteral("StoreServerTransferSeconds"), 30));
    settings.MaxConnections = ConfiguredCount("HESTOVA_STORE_CONNECTIONS", QStringLiteral("StoreServerConnections"), 512);
    settings.ConnectionsPerAddress = ConfiguredCount(
        "HESTOVA_STORE_CONNECTIONS_PER_ADDRESS", QStringLiteral("StoreServerConnectionsPerAddress"), 16);
    settings.Workers = ConfiguredCount("HESTOVA_STORE_WORKERS", QStringLiteral("StoreServerWorkers"), 8);
    // Multiplied as a 64-bit number, since 2097152 kilobytes would already exceed an int. The
    // default of 1024 gives 1048576 bytes.
    settings.MaxBodyBytes = qint64(1024)
        * ConfiguredCount("HESTOVA_STORE_MAX_BODY_KB", QStringLiteral("StoreServerMaxBodyKilobytes"), 1024);
    settings.RefusedDevicePause = std::chrono::seconds(ConfiguredCount(
        "HESTOVA_STORE_REFUSED_DEVICE_SECONDS", QStringLiteral("StoreServerRefusedDeviceSeconds"), 60));
    if (DataMod) {
        settings.Database.DatabasePath = DataMod->IBase.databaseName();
        settings.Database.ConnectionParams = DataMod->IBase.params();
    }
    settings.Database.OkMarketsSite = StoreServerOkMarketsSite();
    // Brings the version to exactly three parts: "5.2" becomes "5.2.0", and a fourth part is
    // dropped.
    const QVersionNumber version = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    settings.Database.ProgramVersion =
        QStringLiteral("%1.%2.%3").arg(version.majorVersion()).arg(version.minorVersion()).arg(version.microVersion());
    return settings;
}

// Does nothing while the server is active. After a failure the HTTP object is gone, the reason
// stays in m_startFailure and the method can be called again.
void TStoreServer::StartServer()
{
    if (m_active)
        return;
    m_requestCount = 0;
    TStoreHttpLimits limits;
    limits.HeadDeadline = m_settings.HeadDeadline;
    limits.TransferDeadline = m_settings.TransferDeadline;
    limits.MaxConnections = m_settings.MaxConnections;
    limits.ConnectionsPerAddress = m_settings.ConnectionsPerAddress;
    limits.Workers = m_settings.Workers;
    limits.MaxBodyBytes = static_cast<size_t>(std::max<qint64>(m_settings.MaxBodyBytes, 0));
    m_http = std::make_unique<TStoreHttpServer>(
        limits, [this](const TStoreHttpRequest &request, TStoreHttpAnswer &refusal) { return admit(request, refusal); },
        [this](const TStoreHttpRequest &request, const std::string &body) {
            TStoreHttpAnswer answer;
            dispatch(request, body, answer);
            return answer;
        },
        [this](const TStoreHttpRequest &request) { Log(FromStd(request.RemoteAddress) + QStringLiteral(" disconnected")); });

    const QByteArray pemFile = QFile::encodeName(m_settings.CertificateFile);
    QString tlsError;
    std::string bindError;
    // Reset before the start, because a request could otherwise find the flag of an earlier stop
    // and give up its calls to the main thread.
    m_stopping = false;
    if (!m_http->Start(m_settings.Host.toStdString(), m_settings.Port,
                       [&](SSL_CTX &context) { return SetupTls(context, pemFile, tlsError); }, bindError,
                       ThisProgramText() + ", database " + m_settings.Database.DatabasePath.toStdString())) {
        m_http.reset();
        // A text in tlsError means that the certificate setup failed; otherwise the reason comes
        // from the HTTP server's own start.
        m_startFailure = !tlsError.isEmpty()
            ? tlsError
            : QStringLiteral("Could not bind socket on port %1: %2").arg(m_settings.Port).arg(FromStd(bindError));
        Log(m_startFailure);
        return;
    }
    m_startFailure.clear();
    m_boundPort = m_http->Port();
    m_connectionBudget = m_http->ConnectionBudget();
    m_connections = std::make_unique<TStoreConnectionPool>(
        m_settings.Database.DatabasePath, m_settings.Database.ConnectionParams, m_settings.KeptAttachments);
    m_settings.Database.Connections = m_connections.get();
    m_active = true;
    Log(QStringLiteral("Server started"));
}

// Tests m_http and not m_active, so a second call, such as the destructor's after an explicit
// stop, returns at once. m_stopping stays true until the next start, which keeps a question still
// on the screen from adding a device afterwards.
void TStoreServer::StopServer()
{
    if (!m_http)
        return;
    // Set first: a request waiting for the main thread gives up its call.
    m_stopping = true;
    // The callback reaches into the pool while Stop runs, so the pool may be closed and released
    // only after the HTTP server has gone.
    m_http->Stop([this] {
        if (m_connections)
            m_connections->CancelRunning();
    });
    m_http.reset();
    m_connectionBudget = 0;
    // Every request has ended and given its attachment back.
    m_settings.Database.Connections = nullptr;
    if (m_connections)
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
    // The time is taken on the calling thread, so a line shows when the event happened and not
    // when the window got it. An empty text stays an empty line, which admit uses to separate
    // requests.
    const QString line = text.isEmpty() ? QString() : StoreLogLine(QDateTime::currentDateTime(), text);
    // The window is touched only on this object's thread; lines from other threads go through its
    // event loop.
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
    // A flag of its own for queueQuestion, which runs on request threads and must not touch the
    // window pointer.
    m_approvalAttached = window != nullptr;
}

void TStoreServer::DetachWindow(T_StoreServerWindow *window)
{
    if (m_logWindow == window)
        m_logWindow = nullptr;
    if (m_approvalWindow == window) {
        m_approvalWindow = nullptr;
        m_approvalAttached = false;
        const std::lock_guard lock(m_questionsMutex);
        // With the window gone nobody can answer, so the waiting questions are dropped.
        m_questions.Clear();
    }
}

// Returns true once the call has finished, and false when it was given up and will not run.
// Callers may therefore let the call refer to their local variables.
bool TStoreServer::callOnMainThread(const std::function<void()> &call)
{
    // On the object's own thread the call runs directly; queueing it and waiting here would block
    // the loop that has to run it.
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
    // Wakes every 20 ms to look at m_stopping, because nothing signals the future when the server
    // stops. A call that has already started is waited for even then, since it uses the caller's
    // variables.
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

bool TStoreServer::checkCredentials(const TStoreHttpRequest &request)
{
    // A request without the header fails without a log line; the result of a real attempt is
    // logged either way.
    if (!request.HasHeader("Authorization"))
        return false;
    QString user;
    QString password;
    const bool authenticated = ParseAuthorization(QByteArray::fromStdString(request.Header("Authorization")), user, password)
        && SameSecret(user, m_settings.ServiceUser) && SameSecret(password, m_settings.ServicePassword);
    Log(authenticated ? QStringLiteral("User authenticated") : QStringLiteral("User not authenticated"));
    return authenticated;
}

void TStoreServer::queueQuestion(const QString &deviceId, const QString &address)
{
    if (!m_approvalAttached)
        return;
    {
        const std::lock_guard lock(m_questionsMutex);
        // Offer comes first in the condition, so the question is queued even when a call to
        // askNextQuestion is already on its way. m_questionPosted keeps it to one such call at a
        // time.
        if (!m_questions.Offer(deviceId, address, std::chrono::steady_clock::now()) || m_questionPosted)
            return;
        m_questionPosted = true;
    }
    QMetaObject::invokeMethod(this, [this] { askNextQuestion(); }, Qt::QueuedConnection);
}

// Shows one question at a time, always on the main thread. The mutex is held only around the queue
// and not while the operator decides, so request threads can go on adding questions meanwhile.
void TStoreServer::askNextQuestion()
{
    std::optional<TStoreDeviceQuestion> question;
    {
        const std::lock_guard lock(m_questionsMutex);
        m_questionPosted = false;
        // The question on the screen goes on with the queue once it is answered.
        if (m_asking)
            return;
        if (!m_approvalWindow || m_stopping) {
            m_questions.Clear();
            return;
        }
        question = m_questions.Next(std::chrono::steady_clock::now());
    }
    if (!question)
        return;
    // The window may run an event loop while it waits for the operator, and a posted call can
    // arrive in it. The flag makes that call return at once.
    m_asking = true;
    const TStoreDeviceApproval approval = m_approvalWindow->ApproveDevice(question->DeviceId, question->Address);
    m_asking = false;
    bool added = false;
    // Checked again because the server may have been stopped while the question was on the screen.
    if (approval.Approved && m_active && !m_stopping) {
        try {
            TStoreDatabase database(m_settings.Database);
            database.AddDevice(question->DeviceId, approval.DeviceName, approval.DeviceType);
            added = true;
        } catch (const fb::DatabaseError &e) {
            Log(QStringLiteral("*** Server Exception: ") + e.message());
        } catch (const std::exception &e) {
            Log(QStringLiteral("*** Server Exception: ") + QString::fromUtf8(e.what()));
        }
    }
    bool more = false;
    {
        const std::lock_guard lock(m_questionsMutex);
        // A device that could not be listed is asked about again at its next request.
        m_questions.Answered(question->DeviceId, !approval.Approved, std::chrono::steady_clock::now());
        // A call that arrived during the question has reset m_questionPosted and returned without
        // asking, so whatever is still queued needs a new call. The flag is set under the same
        // lock, before the call is posted.
        more = m_questions.Size() > 0 && !m_questionPosted;
        m_questionPosted = m_questionPosted || more;
    }
    if (added) {
        // Tested again, since the window may have been detached while the operator was deciding.
        if (m_approvalWindow)
            m_approvalWindow->DeviceAdded();
        Log(QStringLiteral("Device added"));
    }
    // Through the event loop, so that one question ends before the next is shown.
    if (more)
        QMetaObject::invokeMethod(this, [this] { askNextQuestion(); }, Qt::QueuedConnection);
}

// Decides from the headers alone. True lets the request go on to dispatch; false means that
// refusal holds the answer. A device id that is not well formed gives 400, an unlisted device 403,
// wrong credentials 401, and a failing device lookup 500.
bool TStoreServer::admit(const TStoreHttpRequest &request, TStoreHttpAnswer &refusal)
{
    Log(QString());
    Log(QStringLiteral("Encrypted connection ") + FromStd(request.RemoteAddress));
    // A request without a device id, or with one no device sends, names no
    // device to look up or to ask about.
    const QString device = FromStd(request.Header("deviceid"));
    if (!IsWellFormedDeviceId(device)) {
        Log(QStringLiteral("Device rejected"));
        refusal = DefaultHttpAnswer(400, "Bad Request");
        return false;
    }
    // The device check comes first: an unlisted device is refused (403) at once
    // whatever its credentials. Only a request with the service account has the
    // operator asked about its device (later, on the main thread: the request
    // does not wait for the answer); a stranger's never reaches the window.
    bool authenticated = false;
    try {
        QStringList ids;
        {
            // The inner block ends this database object before the credentials are checked or a
            // question is queued; only the list is needed from here on.
            TStoreDatabase database(m_settings.Database);
            ids = database.GetDeviceIds();
        }
        if (!ids.contains(device, Qt::CaseInsensitive)) {
            if (checkCredentials(request))
                queueQuestion(device, FromStd(request.RemoteAddress));
            Log(QStringLiteral("Device rejected"));
            refusal = DefaultHttpAnswer(403, "Forbidden");
            return false;
        }
        Log(QStringLiteral("Device authenticated"));
        authenticated = checkCredentials(request);
    } catch (const fb::DatabaseError &e) {
        Log(QStringLiteral("*** Server Exception: ") + e.message());
        refusal = DefaultHttpAnswer(500, "Internal Server Error");
        return false;
    } catch (const std::exception &e) {
        Log(QStringLiteral("*** Server Exception: ") + QString::fromUtf8(e.what()));
        refusal = DefaultHttpAnswer(500, "Internal Server Error");
        return false;
    }
    if (!authenticated) {
        refusal = DefaultHttpAnswer(401, "Unauthorized");
        return false;
    }
    // A negative setting counts as zero, the same way StartServer passes it to the HTTP layer, so
    // both apply the same limit.
    const auto limit = static_cast<quint64>(std::max<qint64>(m_settings.MaxBodyBytes, 0));
    if (request.HasHeader("Content-Length")) {
        bool ok = false;
        // Read as an unsigned 64-bit number; text that is no number or does not fit gives 400.
        // With the default limit 1048576 bytes pass and 1048577 give 413.
        const quint64 length = QByteArray::fromStdString(request.Header("Content-Length")).trimmed().toULongLong(&ok);
        if (!ok) {
            refusal = DefaultHttpAnswer(400, "Bad Request");
            return false;
        }
        if (length > limit) {
            refusal = DefaultHttpAnswer(413, "Payload Too Large");
            return false;
        }
    } else if (request.HasHeader("Transfer-Encoding")) {
        // Only the methods whose body is read can keep the limit on a body of unknown length.
        static const char *const bounded[] = { "POST", "PUT", "DELETE", "PATCH" };
        if (std::none_of(
                std::begin(bounded), std::end(bounded), [&](const char *m) { return request.Method == m; })) {
            refusal = DefaultHttpAnswer(413, "Payload Too Large");
            return false;
        }
    }
    return true;
}

// Parameters come from the query first and then from a form body. GET, PUT and DELETE hand them
// on, while POST passes only the raw body to its handler.
void TStoreServer::dispatch(const TStoreHttpRequest &request, const std::string &requestBody, TStoreHttpAnswer &response)
{
    const quint32 number = ++m_requestCount;
    Log(QStringLiteral("ReqNo: %1").arg(number));

    const QString contentType = FromStd(request.Header("Content-Type"));
    const qsizetype semicolon = contentType.indexOf(u';');
    const QString mediaType = (semicolon < 0 ? contentType : contentType.left(semicolon)).trimmed();
    QString charset;
    // Found by name anywhere in the header, and the 8 skips "charset=" itself. From "text/plain;
    // charset=UTF-8" the media type is text/plain and the charset UTF-8; the charset is only
    // logged and does not change how the body is read.
    const qsizetype charsetAt = contentType.indexOf(QStringLiteral("charset="), 0, Qt::CaseInsensitive);
    if (charsetAt >= 0)
        charset = contentType.mid(charsetAt + 8).section(u';', 0, 0).trimmed();

    QStringList params;
    const std::string::size_type question = request.Target.find('?');
    if (question != std::string::npos)
        params = DecodeFormLines(request.Target.substr(question + 1));
    if (mediaType.compare(QLatin1String("application/x-www-form-urlencoded"), Qt::CaseInsensitive) == 0)
        params += DecodeFormLines(requestBody);

    const QString path = QUrl::fromPercentEncoding(QByteArray::fromStdString(request.Path));
    // All values go into one arg call, which fills the places in a single pass, so a "%1" inside a
    // header sent by the peer stays plain text.
    Log(QStringLiteral("[%1] [%2] [%3] [%4] [%5]")
            .arg(FromStd(request.Version), FromStd(request.Header("Accept-Encoding")),
                 FromStd(request.Header("User-Agent")), mediaType, charset));
    Log(QStringLiteral("[%1] \"%2\" Parameters: %3")
            .arg(MethodName(request.Method), path, MaskPasswordParams(JoinParamLines(params))));

    const QString resource = StripBasePath(path);
    const QByteArray body = QByteArray::fromStdString(requestBody);
    // An empty text means that nothing was found and gives 404. A query without rows is not that
    // case: DataSetToJson still writes its brackets, so it is answered with 200.
    const auto answerJson = [&](const QString &answer) {
        if (answer.isEmpty()) {
            response = DefaultHttpAnswer(404, "Not Found.....");
            return;
        }
        response.Status = 200;
        response.ContentType = "application/json; charset=utf-8";
        response.Body = answer.toUtf8().toStdString();
    };
    QString failure;
    // The request's user is the one its handheld logged in as.
    const auto database = [&] {
        auto made = std::make_unique<TStoreDatabase>(m_settings.Database);
        made->SetPeer(FromStd(request.Header("deviceid")), FromStd(request.RemoteAddress));
        return made;
    };
    // The first matching handler wins, so the two with a status of their own stand before the
    // general ones. Those only collect the text in failure, for the log line and the 500 below.
    try {
        if (request.Method == "GET") {
            answerJson(database()->HandleGet(resource, params));
        } else if (request.Method == "POST") {
            answerJson(database()->HandlePost(resource, body));
        } else if (request.Method == "PUT") {
            database()->HandlePut(resource, params, body);
            response = DefaultHttpAnswer(200, "OK");
        } else if (request.Method == "DELETE") {
            database()->HandleDelete(resource, params);
            response = DefaultHttpAnswer(200, "OK");
        } else {
            response = DefaultHttpAnswer(200, "OK");
        }
        return;
    } catch (const TStoreRefused &e) {
        // What the handheld's operator may not do, or a log-in before its wait is
        // over: answered with the reason, as an unlisted device is.
        Log(QStringLiteral("*** Refused: ") + QString::fromUtf8(e.what()));
        response = DefaultHttpAnswer(e.Status, e.what());
        response.RetryAfterSeconds = e.RetryAfterSeconds;
        return;
    } catch (const TStoreUnknownResource &e) {
        Log(QStringLiteral("*** Command Exception: ") + QString::fromUtf8(e.what()));
        response = DefaultHttpAnswer(404, "Not Found.....");
        return;
    } catch (const fb::DatabaseError &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // A failed request is no success: 500. The message goes to the log only,
    // so that the engine's text never reaches the peer.
    Log(QStringLiteral("*** Command Exception: ") + failure);
    response = DefaultHttpAnswer(500, "Internal Server Error");
}

// ProgramSettings reads this hook when it is called, so it has to be set before the server is
// created.
std::function<bool()> &StoreServerOkMarketsSite()
{
    static std::function<bool()> hook;
    return hook;
}

// Null when no server exists. A server that failed to start or was stopped is still returned, so
// ask IsActive before relying on it.
TStoreServer *RunningStoreServer()
{
    return g_runningServer;
}

// Call it on the main thread: callOnMainThread uses the thread the server is created on. The owner
// deletes the server as its child, also when the start failed and false is returned.
bool StartStoreServer(QObject *owner, const decltype(TStoreDatabaseSetup::PrintLabel) &printLabel)
{
    TStoreServerSettings settings = TStoreServer::ProgramSettings();
    settings.Database.PrintLabel = printLabel;
    auto *server = new TStoreServer(std::move(settings), owner);
    server->StartServer();
    return server->IsActive();
}
