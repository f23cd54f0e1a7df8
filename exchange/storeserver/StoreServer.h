#pragma once

#include "StoreDatabase.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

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
    // Connection threads; requests beyond them wait for a free one.
    int Threads = 8;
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
    // account from the settings ("restuser" and its password by default).
    static TStoreServerSettings ProgramSettings();

    // Listens on the port; a failure is logged and leaves the server inactive.
    void StartServer();
    // Stops listening and logs "Server stopped" when it was active.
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
    void dispatch(const httplib::Request &request, httplib::Response &response);
    TStoreDeviceApproval askApproval(const QString &deviceId);
    // Runs the call on the main thread and waits for it; false when the server
    // stopped before the call ran.
    bool callOnMainThread(const std::function<void()> &call);
    bool printLabel(fb::Transaction *transaction, int priceId, int formId, int printerId, const QString &title);
    void appendLog(const QString &line);

    TStoreServerSettings m_settings;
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

// The store server of this workstation, null when none runs here.
TStoreServer *RunningStoreServer();

// The station service: creates this workstation's store server, owned by owner,
// with the program's settings and the label printer, and starts it. False when
// it could not listen.
bool StartStoreServer(QObject *owner, const decltype(TStoreDatabaseSetup::PrintLabel) &printLabel);
