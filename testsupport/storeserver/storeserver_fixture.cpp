#include "storeserver_fixture.h"

#include <core/data/DataMod.h>

#include <core/db/fbquery.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>

#include <curl/curl.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <thread>

void WriteTestCertificate(const QString &pemFile)
{
    EVP_PKEY *key = EVP_EC_gen("P-256");
    ASSERT_NE(key, nullptr);
    X509 *cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24);
    X509_set_pubkey(cert, key);
    X509_NAME *name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("localhost"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    ASSERT_GT(X509_sign(cert, key, EVP_sha256()), 0);
    FILE *file = std::fopen(QFile::encodeName(pemFile).constData(), "wb");
    ASSERT_NE(file, nullptr);
    PEM_write_X509(file, cert);
    PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(file);
    X509_free(cert);
    EVP_PKEY_free(key);
}

TStoreDeviceApproval TTestStoreWindow::ApproveDevice(const QString &deviceId, const QString &address)
{
    Asked.append(deviceId);
    AskedFrom.append(address);
    MostOpenQuestions = std::max(MostOpenQuestions, ++OpenQuestions);
    if (WhileAsking)
        WhileAsking(deviceId);
    --OpenQuestions;
    TStoreDeviceApproval answer;
    const auto it = Names.find(deviceId);
    if (it != Names.end()) {
        answer.Approved = true;
        answer.DeviceName = it->second;
    }
    return answer;
}

void TTestStoreWindow::AppendLogLine(const QString &line)
{
    Lines.append(line);
}

namespace {

size_t Collect(char *data, size_t size, size_t count, void *target)
{
    static_cast<std::string *>(target)->append(data, size * count);
    return size * count;
}

TClientAnswer Perform(int port, const TClientRequest &request)
{
    TClientAnswer answer;
    CURL *curl = curl_easy_init();
    const std::string url = "https://127.0.0.1:" + std::to_string(port) + request.Path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.Method.c_str());
    if (request.Method == "HEAD")
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const std::string from = "host!" + request.From;
    if (!request.From.empty())
        curl_easy_setopt(curl, CURLOPT_INTERFACE, from.c_str());
    if (request.OldTlsOnly) {
        // The client's own floor is lowered too, so that only the server can refuse.
        curl_easy_setopt(curl, CURLOPT_SSLVERSION,
            static_cast<long>(CURL_SSLVERSION_TLSv1_0) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_1));
        curl_easy_setopt(curl, CURLOPT_SSL_CIPHER_LIST, "DEFAULT:@SECLEVEL=0");
    }
    curl_slist *headers = nullptr;
    if (request.SendDeviceId)
        headers = curl_slist_append(headers, ("deviceid: " + request.DeviceId).c_str());
    if (!request.Body.empty() || request.Method == "POST" || request.Method == "PUT") {
        headers = curl_slist_append(headers, ("Content-Type: " + request.ContentType).c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.Body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.Body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (!request.User.empty()) {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(curl, CURLOPT_USERNAME, request.User.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, request.Password.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.Body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer.Headers);
    answer.Connected = curl_easy_perform(curl) == CURLE_OK;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.Status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return answer;
}

} // namespace

void StoreServerTest::SetUp()
{
    DataModTest::SetUp();
    pemFile = db.folder() + QStringLiteral("/kscert.pem");
    WriteTestCertificate(pemFile);
    startServer();
}

void StoreServerTest::startServer(const std::function<void(TStoreServerSettings &)> &adjust)
{
    server.reset();
    TStoreServerSettings settings = TStoreServer::ProgramSettings();
    settings.Host = QStringLiteral("127.0.0.1");
    settings.Port = 0;
    settings.CertificateFile = pemFile;
    settings.Database.Sessions = sessions;
    if (adjust)
        adjust(settings);
    server = std::make_unique<TStoreServer>(settings);
    server->StartServer();
    ASSERT_TRUE(server->IsActive());
}

void StoreServerTest::TearDown()
{
    server.reset();
    DataModTest::TearDown();
}

std::vector<TClientAnswer> StoreServerTest::fetchAll(const std::vector<TClientRequest> &requests)
{
    std::vector<TClientAnswer> answers(requests.size());
    std::atomic<size_t> next { 0 };
    std::atomic<size_t> done { 0 };
    std::vector<std::thread> clients;
    const int port = server->Port();
    // A handful of handhelds at once, each asking again as soon as it is answered.
    const size_t clientCount = std::min<size_t>(requests.size(), 8);
    for (size_t c = 0; c < clientCount; ++c)
        clients.emplace_back([&] {
            for (size_t i = next++; i < requests.size(); i = next++) {
                answers[i] = Perform(port, requests[i]);
                ++done;
                ++Answered;
                // Wakes the waiting loop below.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
            }
        });
    while (done < requests.size())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (std::thread &client : clients)
        client.join();
    drainEvents();
    return answers;
}

void StoreServerTest::drainEvents()
{
    QCoreApplication::processEvents();
}

TClientRequest StoreServerTest::authorised(const std::string &method, const std::string &resource)
{
    listDevice(QStringLiteral("HH-1"));
    TClientRequest request;
    request.Method = method;
    request.Path = "/api.kestrano/v1/store/" + resource;
    request.DeviceId = "HH-1";
    request.User = ServiceUser;
    request.Password = ServicePassword;
    return request;
}

void StoreServerTest::listDevice(const QString &deviceId, int loggedInAs)
{
    if (loggedInAs > 0)
        sessions->LogIn(deviceId, loggedInAs);
    const QVariant listed = fb::SelectValue(DataMod->IBTransaction,
        QStringLiteral("SELECT COUNT(*) FROM STORE_TERMINALS WHERE ST_GUID = :G"),
        { { QStringLiteral("G"), deviceId } });
    if (listed.toInt() > 0)
        return;
    DataMod->ExecSQL(QStringLiteral("INSERT INTO STORE_TERMINALS (ST_ID, ST_NAME, ST_GUID, ST_TYPE) VALUES "
                                    "(GEN_ID(STORE_TERMINALS_SEQ, 1), 'Test', '%1', 0)")
                         .arg(deviceId),
        true);
    if (!DataMod->IBTransaction.isActive())
        DataMod->IBTransaction.start();
}
