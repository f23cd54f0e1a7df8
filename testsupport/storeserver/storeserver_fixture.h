#pragma once

#include <exchange/storeserver/StoreHandheldSessions.h>
#include <exchange/storeserver/StoreServer.h>
#include <exchange/storeserver/StoreServerWindow.h>

#include <testsupport/datamodfixture.h>

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Writes a fresh self-signed certificate for "localhost" with its private key
// into one PEM file, as the server reads it.
void WriteTestCertificate(const QString &pemFile);

// One HTTPS request of the handheld's kind, made with libcurl.
struct TClientRequest
{
    std::string Method = "GET";
    std::string Path;
    std::string Body;
    std::string ContentType = "application/json";
    // Absent when empty.
    std::string DeviceId;
    bool SendDeviceId = true;
    // Basic credentials; none when User is empty.
    std::string User;
    std::string Password;
    // Offer TLS 1.0 and 1.1 only.
    bool OldTlsOnly = false;
    // The loopback address the request comes from; the system's choice when empty.
    std::string From;
};

struct TClientAnswer
{
    bool Connected = false;
    long Status = 0;
    std::string Headers;
    std::string Body;
};

struct ssl_ctx_st;
struct ssl_st;

// A peer of the store server that writes exactly what the test gives it over a
// socket of its own: a silent, slow or lying client. The server's certificate is
// not checked.
class TRawTlsPeer final
{
public:
    TRawTlsPeer() = default;
    ~TRawTlsPeer();
    TRawTlsPeer(const TRawTlsPeer &) = delete;
    TRawTlsPeer &operator=(const TRawTlsPeer &) = delete;

    // Connects to the loopback port from the given loopback address (any of
    // 127.0.0.0/8); with handshake false the peer stays silent before TLS.
    // False when the connection or the handshake failed or took longer than
    // limit, which also bounds each write later.
    bool Connect(int port, bool handshake = true, const char *from = "127.0.0.1",
                 std::chrono::milliseconds limit = std::chrono::seconds(3));
    // The TLS handshake of a peer connected without it; false as for Connect.
    bool Handshake(std::chrono::milliseconds limit = std::chrono::seconds(3));
    bool Send(const std::string &bytes);
    // What the server sends until it closes the connection or the limit passes.
    std::string ReadUntilClosed(std::chrono::milliseconds limit);
    // True while the server keeps the connection open and has sent no data
    // (what it sent is kept for ReadUntilClosed).
    bool IsOpen();
    // The server reset the connection (seen by a write or a read), or the
    // handshake or a write ran out of time.
    bool WasReset() const { return m_reset; }
    bool TimedOut() const { return m_timedOut; }
    // How long after it began to connect its first bytes went out (a busy
    // machine may hold a client back); zero when none did.
    std::chrono::milliseconds SilentAfterConnect() const
    {
        return m_firstSent < m_connected ? std::chrono::milliseconds(0)
                                         : std::chrono::duration_cast<std::chrono::milliseconds>(m_firstSent - m_connected);
    }

private:
    // Notes what ended a failed read or write of the TLS session.
    void noteFailure(int result);
    void prepareTls();
    bool shakeHands();

    int m_socket = -1;
    ssl_ctx_st *m_context = nullptr;
    ssl_st *m_ssl = nullptr;
    // The server ended the connection (or the TLS session) as seen by a read.
    bool m_ended = false;
    bool m_reset = false;
    bool m_timedOut = false;
    std::chrono::steady_clock::time_point m_connected;
    std::chrono::steady_clock::time_point m_firstSent;
    // What IsOpen read of the server's data.
    std::string m_received;
};

// The settings window as a test plays it: answers by device id, records the
// questions and the log.
class TTestStoreWindow final : public T_StoreServerWindow
{
public:
    TStoreDeviceApproval ApproveDevice(const QString &deviceId, const QString &address) override;
    void DeviceAdded() override { ++AddedCount; }
    void AppendLogLine(const QString &line) override;

    // The name each device id is approved with; other ids are refused.
    std::map<QString, QString> Names;
    // Runs while the question is open, before it is answered.
    std::function<void(const QString &deviceId)> WhileAsking;
    // The device ids asked about and the addresses the questions named, in order.
    QStringList Asked;
    QStringList AskedFrom;
    // Questions open at once now, and at most so far.
    int OpenQuestions = 0;
    int MostOpenQuestions = 0;
    QStringList Lines;
    int AddedCount = 0;
};

// A store server on a loopback port of its own over a private database copy,
// with the test's certificate and the program's service account.
class StoreServerTest : public DataModTest
{
protected:
    static constexpr const char *ServiceUser = "restuser";
    static constexpr const char *ServicePassword = "Qp8#Lw2&57vbnK6Rzs";

    void SetUp() override;
    void TearDown() override;

    // (Re)starts the server with the program's settings on a loopback port of its
    // own with the test's certificate, after adjust has had its say.
    void startServer(const std::function<void(TStoreServerSettings &)> &adjust = {});

    // Runs the requests from eight client threads at once while this thread
    // serves the server's main-thread calls; the answers in the same order.
    std::vector<TClientAnswer> fetchAll(const std::vector<TClientRequest> &requests);
    TClientAnswer fetch(const TClientRequest &request) { return fetchAll({ request }).front(); }
    // A request of a listed device with the service account.
    TClientRequest authorised(const std::string &method, const std::string &resource);
    // Lists the device; unless loggedInAs is 0 it is logged in as that operator
    // (by default the supervisor of the template, user 1), as after its GET login.
    void listDevice(const QString &deviceId, int loggedInAs = 1);
    // Lets the queued log lines reach the window.
    void drainEvents();

    // The handhelds' log-ins the servers this fixture starts keep.
    std::shared_ptr<TStoreHandheldSessions> sessions = std::make_shared<TStoreHandheldSessions>();
    std::unique_ptr<TStoreServer> server;
    TTestStoreWindow window;
    // Requests of fetchAll answered so far (counted from the client threads).
    std::atomic<int> Answered { 0 };
    QString pemFile;
};
