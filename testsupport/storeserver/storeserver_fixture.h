#pragma once

#include <exchange/storeserver/StoreHandheldSessions.h>
#include <exchange/storeserver/StoreServer.h>
#include <exchange/storeserver/StoreServerWindow.h>

#include <testsupport/storeserver/storeserver_rawpeer.h>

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
