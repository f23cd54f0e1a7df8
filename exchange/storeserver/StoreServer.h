#pragma once

#include "StoreDatabase.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class TStoreConnectionPool;
class T_StoreServerWindow;
struct TStoreDeviceApproval;

namespace httplib {
class SSLServer;
struct Request;
struct Response;
} // namespace httplib

// How the store server listens and whom it lets in.
struct TStoreServerSettings
{
    // All local addresses by default.
    QString Host = QStringLiteral("0.0.0.0");
    int Port = 7783;
    // Certificate, private key and the root certificate of client certificates,
    // in one PEM file named relative to the current folder.
    QString CertificateFile = QStringLiteral("kscert.pem");
    // The one service account of the handhelds.
    QString ServiceUser;
    QString ServicePassword;
    // Connections served at once: their threads are made as they are needed, up
    // to this number; connections beyond it wait for a free one.
    int Threads = 64;
    // How long a connection may stay silent (TLS handshake, waiting for its
    // request, each read of it) before it is closed.
    int IdleSeconds = 5;
    // The largest request body taken; a larger one, or one sent without its
    // length where no bound can be kept, is refused before it is read.
    qint64 MaxBodyBytes = 1024 * 1024;
    // Database attachments kept between requests.
    int KeptAttachments = 4;
    TStoreDatabaseSetup Database;
};

// The HTTPS endpoint of the store handhelds on the workstation named in
// STORE_PCNAME. Lives on the main thread; each connection is served on a thread
// of the HTTP server with a TStoreDatabase of its own. Device approval, the log
// and label printing are handed to the main thread.
class TStoreServer final : public QObject
{
    Q_OBJECT
public:
    explicit TStoreServer(TStoreServerSettings settings, QObject *parent = nullptr);
    ~TStoreServer() override;

    // The settings of this program: the main connection of DataMod, the service
    // account from the settings ("restuser" and its password by default), the
    // OK Markets flag of StoreServerOkMarketsSite().
    static TStoreServerSettings ProgramSettings();

    // Listens on the port; a failure is logged and leaves the server inactive.
    void StartServer();
    // Stops listening, waits for the requests under way, detaches the kept
    // database attachments and logs "Server stopped" when it was active.
    void StopServer();
    bool IsActive() const;
    // The port it listens on (the one the system chose for port 0).
    int Port() const { return m_boundPort; }

    // Appends a log line to the log window; callable from any thread.
    void Log(const QString &text);

    void AttachLogWindow(T_StoreServerWindow *window);
    void AttachApprovalWindow(T_StoreServerWindow *window);
    // Detaches the window from both roles (and forgets any pending approval).
    void DetachWindow(T_StoreServerWindow *window);

    quint32 RequestCount() const { return m_requestCount.load(); }

private:
    // The device check before the body is read; false refuses the request.
    bool checkDevice(const httplib::Request &request);
    // The device check, the service account and the body's size, all from the
    // headers before the body is read; false when the response is the refusal.
    bool admit(const httplib::Request &request, httplib::Response &response);
    void dispatch(const httplib::Request &request, const std::string &body, httplib::Response &response);
    TStoreDeviceApproval askApproval(const QString &deviceId);
    // Runs the call on the main thread and waits for it; false when the server
    // stopped before the call ran.
    bool callOnMainThread(const std::function<void()> &call);
    bool printLabel(fb::Transaction *transaction, int priceId, int formId, int printerId, const QString &title);
    void appendLog(const QString &line);

    TStoreServerSettings m_settings;
    std::unique_ptr<TStoreConnectionPool> m_connections;
    std::unique_ptr<httplib::SSLServer> m_http;
    std::thread m_listener;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_listenerEnded{false};
    std::atomic<quint32> m_requestCount{0};
    int m_boundPort = 0;
    bool m_active = false;
    // Main-thread state: the settings window's two roles.
    T_StoreServerWindow *m_logWindow = nullptr;
    T_StoreServerWindow *m_approvalWindow = nullptr;
};

// Whether this site works with the OK Markets bridge, as the program's store
// server answers it; filled by the program, asked on the main thread. Empty:
// the site does not.
std::function<bool()> &StoreServerOkMarketsSite();

// The store server of this workstation, null when none runs here.
TStoreServer *RunningStoreServer();

// The station service: creates this workstation's store server, owned by owner,
// with the program's settings and the label printer, and starts it. False when
// it could not listen.
bool StartStoreServer(QObject *owner, const decltype(TStoreDatabaseSetup::PrintLabel) &printLabel);
