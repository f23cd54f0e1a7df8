/*
 * Makes a certificate authority and a server certificate by running openssl, then serves canned
 * answers over TLS on a loopback port the system picks. One handler takes GET, POST and PUT: it
 * runs the hook, records the request, then answers from the script function if one is set, else
 * from the path's reply list, else with the fixed answer. It runs apart from the test's thread,
 * which sets the answers and reads the requests, so both go through one mutex.
 */
#include "httpsstub.h"

#include <core/net/HttpListenerStop.h>

#include <QFile>
#include <QProcess>

#include <httplib.h>

#include <algorithm>
#include <chrono>

namespace {

bool RunOpenssl(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("openssl"), arguments);
    // A program that can't be started, a run over 60 seconds, a crash and a non-zero exit code all
    // come back as false.
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

} // namespace

TTestCertificates::TTestCertificates(const QString &name)
{
    const QString folder = m_dir.path();
    QFile extensions(m_dir.filePath(QStringLiteral("server.ext")));
    if (!extensions.open(QIODevice::WriteOnly))
        return;
    // The address has to be among the certificate's alternative names, since clients that verify
    // the host compare an IP address with those and not with the CN.
    extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                     "extendedKeyUsage=serverAuth\n");
    // Closing flushes the buffered text to disk, where the openssl process reads it.
    extensions.close();
    const QStringList ec { QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes") };
    // The order matters: the last command signs server.csr with ca.pem and ca.key, which the first
    // two commands leave in the folder. The && chain stops at the first failure, so m_valid is
    // true only when all three succeed. With -nodes the keys are written without a passphrase, so
    // nothing prompts for one.
    m_valid = RunOpenssl(folder,
                  QStringList { QStringLiteral("req"), QStringLiteral("-x509") } + ec
                      + QStringList { QStringLiteral("-keyout"), QStringLiteral("ca.key"),
                          QStringLiteral("-out"), QStringLiteral("ca.pem"), QStringLiteral("-days"),
                          QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=") + name })
        && RunOpenssl(folder,
            QStringList { QStringLiteral("req") } + ec
                + QStringList { QStringLiteral("-keyout"), QStringLiteral("server.key"),
                    QStringLiteral("-out"), QStringLiteral("server.csr"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=localhost") })
        && RunOpenssl(folder,
            { QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                QStringLiteral("-out"), QStringLiteral("server.pem"), QStringLiteral("-days"),
                QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext") });
}

QString TTestCertificates::CaFile() const
{
    return m_dir.filePath(QStringLiteral("ca.pem"));
}

QString TTestCertificates::CertificateFile() const
{
    return m_dir.filePath(QStringLiteral("server.pem"));
}

QString TTestCertificates::KeyFile() const
{
    return m_dir.filePath(QStringLiteral("server.key"));
}

std::string THttpsStub::Request::Header(const std::string &name) const
{
    // Names match in any case. A repeated header gives only its first value, and a missing one
    // gives the same empty string as an empty header.
    for (const auto &[key, value] : headers)
        if (QString::fromStdString(key).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

THttpsStub::THttpsStub(const TTestCertificates &certificates)
    : m_server(
        std::make_unique<httplib::SSLServer>(QFile::encodeName(certificates.CertificateFile()).constData(),
            QFile::encodeName(certificates.KeyFile()).constData()))
{
    auto handler = [this](const httplib::Request &request, httplib::Response &response) {
        std::function<void(const std::string &)> beforeAnswer;
        {
            // The hook is copied under the lock but called without it, so it may block or call
            // Requests() while other threads still get at the stub.
            std::lock_guard lock(m_mutex);
            beforeAnswer = m_beforeAnswer;
        }
        if (beforeAnswer)
            beforeAnswer(request.path);
        std::unique_lock lock(m_mutex);
        Request kept { request.method, request.target, request.body, {} };
        for (const auto &[name, value] : request.headers)
            kept.headers.emplace(name, value);
        // Recorded after the hook returns but before any delay, so a test can already see a
        // request whose slow answer is still pending.
        m_requests.push_back(kept);
        if (m_script) {
            // The script runs with the mutex held, so it must not call Answer, Script,
            // BeforeAnswer or Requests on this stub: the mutex isn't recursive.
            const Reply reply = m_script(kept);
            if (reply.delayMs > 0) {
                // Released for the sleep so that a slow answer doesn't block other requests or the
                // test; from here on only the local reply is used.
                lock.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
            }
            if (reply.drop) {
                // A provider that fails at once closes the connection with no answer.
                response.set_content_provider(
                    1, "application/xml", [](size_t, size_t, httplib::DataSink &) { return false; });
                return;
            }
            response.status = reply.status;
            response.set_content(reply.body, "application/xml");
            return;
        }
        const auto script = m_scripts.find(request.path);
        if (script != m_scripts.end() && !script->second.first.empty()) {
            auto &[replies, next] = script->second;
            // The index stops at the last reply: with two replies, requests one to four get
            // indexes 0, 1, 1 and 1. The check for an empty list above keeps size() - 1 from
            // wrapping round.
            const auto &[status, body] = replies[std::min(next, replies.size() - 1)];
            ++next;
            response.status = status;
            response.set_content(body, "application/json");
            return;
        }
        response.status = m_status;
        response.set_content(m_body, "application/xml");
    };
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    m_server->Put(".*", handler);
    // Bound before the thread starts, so Port() and Url() are usable as soon as the constructor
    // returns.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
}

THttpsStub::~THttpsStub()
{
    StopHttpListener(*m_server, m_thread);
}

QString THttpsStub::Url(const QString &path) const
{
    return QStringLiteral("https://127.0.0.1:%1/").arg(m_port) + path;
}

void THttpsStub::Answer(int status, const std::string &body)
{
    std::lock_guard lock(m_mutex);
    m_status = status;
    m_body = body;
}

void THttpsStub::Script(std::function<Reply(const Request &request)> script)
{
    std::lock_guard lock(m_mutex);
    m_script = std::move(script);
}

void THttpsStub::Script(const std::string &path, std::vector<std::pair<int, std::string>> replies)
{
    std::lock_guard lock(m_mutex);
    // Replaces the path's earlier replies and starts again from the first.
    m_scripts[path] = { std::move(replies), 0 };
}

void THttpsStub::BeforeAnswer(std::function<void(const std::string &path)> hook)
{
    std::lock_guard lock(m_mutex);
    m_beforeAnswer = std::move(hook);
}

std::vector<THttpsStub::Request> THttpsStub::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}
