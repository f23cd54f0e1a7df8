#pragma once

#include "StoreDatabase.h"
#include "StoreDeviceQuestions.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class TStoreConnectionPool;
class TStoreHttpServer;
class T_StoreServerWindow;
struct TStoreDeviceApproval;
struct TStoreHttpAnswer;
struct TStoreHttpRequest;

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
    // The TLS handshake, the request line and the headers must arrive within
    // this much of the peer's own time in all, counted from the accept; then the
    // connection is closed.
    std::chrono::milliseconds HeadDeadline{10000};
    // The body (in the peer's own time), and the write of the answer, each within this time.
    std::chrono::milliseconds TransferDeadline{30000};
    // Sessions held at once, idle or at work, and of them from one peer
    // address; a real request past either takes the place of an idle one or is
    // answered 503 (TStoreHttpServer). The budget is cut to what the process's
    // limit of open files leaves.
    int MaxConnections = 512;
    int ConnectionsPerAddress = 16;
    // Requests whose steps (device check, database work, a wait for the
    // operator) run at once, each on a worker thread; more wait their turn
    // without holding a thread.
    int Workers = 8;
    // The largest request body taken; a larger one, or one sent without its
    // length where no bound can be kept, is refused before it is read.
    qint64 MaxBodyBytes = 1024 * 1024;
    // Database attachments kept between requests.
    int KeptAttachments = 4;
    // How long a device the operator refused is refused without asking again.
    std::chrono::milliseconds RefusedDevicePause{60000};
    // Questions about unlisted devices waiting for the operator (a quarter of
    // them from one address), the device asking longest first; a device that
    // has not asked again for a while asks no more.
    int QueuedQuestions = 16;
    std::chrono::milliseconds QuestionStaleAfter{30000};
    TStoreDatabaseSetup Database;
};

// The HTTPS endpoint of the store handhelds on the workstation named in
// STORE_PCNAME. Lives on the main thread; its connections are held by one I/O
// thread (TStoreHttpServer) and each request's steps run on a worker with a
// TStoreDatabase of its own. The log and label printing are handed to the main
// thread; an unlisted device is refused at once and the operator is asked about
// it there, one question at a time, while the requests go on.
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
    // Stops listening and closes every connection, gives the requests under way
    // their grace (their statements are cancelled after it), detaches the kept
    // database attachments and logs "Server stopped" when it was active.
    void StopServer();
    bool IsActive() const;
    // Why the last start failed (the port held by whom, the certificate); empty
    // while the server listens. The settings window shows it again, since no log
    // window is open at the program's start.
    QString StartFailure() const { return m_startFailure; }
    // The port it listens on (the one the system chose for port 0).
    int Port() const { return m_boundPort; }
    // The connections it holds at once (0 while inactive).
    int ConnectionBudget() const { return m_connectionBudget; }

    // Appends a log line to the log window; callable from any thread.
    void Log(const QString &text);

    void AttachLogWindow(T_StoreServerWindow *window);
    void AttachApprovalWindow(T_StoreServerWindow *window);
    // Detaches the window from both roles (and forgets the questions not yet asked).
    void DetachWindow(T_StoreServerWindow *window);

    quint32 RequestCount() const { return m_requestCount.load(); }

private:
    // Whether the request carries the service account; logs the outcome when it
    // has an Authorization header.
    bool checkCredentials(const TStoreHttpRequest &request);
    // The device check, the service account and the body's size, all from the
    // headers before the body is read; false with the refusal in it.
    bool admit(const TStoreHttpRequest &request, TStoreHttpAnswer &refusal);
    void dispatch(const TStoreHttpRequest &request, const std::string &body, TStoreHttpAnswer &answer);
    // Queues the question about an unlisted device whose request carries the
    // service account, while an approval window is attached (any thread).
    void queueQuestion(const QString &deviceId, const QString &address);
    // Asks the approval window about the oldest queued device and lists it when
    // approved; then goes on with the next, one question at a time (main thread).
    void askNextQuestion();
    // Runs the call on the main thread and waits for it; false when the server
    // stopped before the call ran.
    bool callOnMainThread(const std::function<void()> &call);
    bool printLabel(fb::Transaction *transaction, int priceId, int formId, int printerId, const QString &title);
    void appendLog(const QString &line);

    TStoreServerSettings m_settings;
    std::unique_ptr<TStoreConnectionPool> m_connections;
    std::unique_ptr<TStoreHttpServer> m_http;
    std::atomic<bool> m_stopping{false};
    std::atomic<quint32> m_requestCount{0};
    int m_boundPort = 0;
    int m_connectionBudget = 0;
    bool m_active = false;
    QString m_startFailure;
    // The questions about unlisted devices; whether a call of askNextQuestion is
    // on its way to the main thread.
    std::mutex m_questionsMutex;
    TStoreDeviceQuestions m_questions;
    bool m_questionPosted = false;
    std::atomic<bool> m_approvalAttached{false};
    // Main-thread state: the settings window's two roles; a question is shown.
    T_StoreServerWindow *m_logWindow = nullptr;
    T_StoreServerWindow *m_approvalWindow = nullptr;
    bool m_asking = false;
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
