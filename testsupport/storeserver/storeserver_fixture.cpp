/*
 * Runs a TStoreServer on a loopback port and plays its clients: libcurl threads send whole
 * requests, and a raw socket with OpenSSL stands for clients that stall or stop halfway. SetUp
 * needs the database fixture first, then writes the certificate into its folder and starts the
 * server; TearDown goes the other way. While requests run on worker threads, the test's thread
 * keeps processing Qt events, because the server's main-thread calls are served there. A raw peer
 * must Connect first; its calls then share one socket, at most one TLS session and the flags
 * telling how the connection ended.
 */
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

// The ASSERT macros return from this function, so it has to stay void, and a failure here does not
// by itself stop the caller.
void WriteTestCertificate(const QString &pemFile)
{
    EVP_PKEY *key = EVP_EC_gen("P-256");
    ASSERT_NE(key, nullptr);
    X509 *cert = X509_new();
    // The version field counts from zero: 2 means X.509 v3.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Offsets are seconds from now: valid since an hour ago, until 86400 seconds (one day) ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24);
    X509_set_pubkey(cert, key);
    X509_NAME *name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("localhost"), -1, -1, 0);
    // Subject and issuer being equal makes it self-signed. The signature covers all the fields
    // above, so signing comes last.
    X509_set_issuer_name(cert, name);
    ASSERT_GT(X509_sign(cert, key, EVP_sha256()), 0);
    FILE *file = std::fopen(QFile::encodeName(pemFile).constData(), "wb");
    ASSERT_NE(file, nullptr);
    PEM_write_X509(file, cert);
    // The null cipher leaves the key unencrypted, so reading it needs no passphrase.
    PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(file);
    X509_free(cert);
    EVP_PKEY_free(key);
}

// SSL_set_fd leaves the socket with its caller, so it is closed here separately. No SSL_shutdown
// is made: the server sees the connection end without a TLS close message.
TRawTlsPeer::~TRawTlsPeer()
{
    if (m_ssl)
        SSL_free(m_ssl);
    if (m_context)
        SSL_CTX_free(m_context);
    if (m_socket >= 0)
        ::close(m_socket);
}

// Judges by errno as the failed call left it, which is why callers zero it first: otherwise an old
// ECONNRESET could be taken for this failure. The flags are never cleared again, so they tell of
// the peer's whole life.
void TRawTlsPeer::noteFailure(int result)
{
    const int error = SSL_get_error(m_ssl, result);
    if (error == SSL_ERROR_SYSCALL || error == SSL_ERROR_SSL) {
        m_reset = m_reset || errno == ECONNRESET || errno == EPIPE;
        m_timedOut = m_timedOut || errno == EAGAIN || errno == EWOULDBLOCK;
    }
    // SSL_get_error also looks at the thread's error queue; leftovers would distort the verdict on
    // the next call.
    ERR_clear_error();
}

bool TRawTlsPeer::Connect(int port, bool handshake, const char *from, std::chrono::milliseconds limit)
{
    // The peer writes to connections the server may have closed.
    static const bool pipeIgnored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)pipeIgnored;
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_socket < 0)
        return false;
    // The source port stays 0, so the system picks a free one; only the address the server sees is
    // fixed.
    sockaddr_in source {};
    source.sin_family = AF_INET;
    if (::inet_pton(AF_INET, from, &source.sin_addr) != 1
        || ::bind(m_socket, reinterpret_cast<const sockaddr *>(&source), sizeof source) != 0)
        return false;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A server that does not take the connection lets the peer go after a while.
    timeval bound { static_cast<time_t>(limit.count() / 1000), static_cast<suseconds_t>(limit.count() % 1000 * 1000) };
    ::setsockopt(m_socket, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
    ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    // TLS is made ready before the connection, so that the first bytes follow it
    // at once, as a handheld sends them; when they went out is noted.
    if (handshake)
        prepareTls();
    // The connection is made no sooner than this.
    m_connected = std::chrono::steady_clock::now();
    // On Linux SO_SNDTIMEO bounds a blocking connect too, which then fails with EINPROGRESS; hence
    // that code counts as a time-out here.
    if (::connect(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        m_reset = errno == ECONNREFUSED || errno == ECONNRESET;
        m_timedOut = errno == ETIMEDOUT || errno == EINPROGRESS || errno == EAGAIN;
        return false;
    }
    bool connected = true;
    if (handshake)
        connected = shakeHands();
    // Reads wait by poll; a write that the server does not take within the limit fails.
    const timeval none {};
    ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &none, sizeof none);
    return connected;
}

// Sends nothing yet: it ties a new session to the socket, which need not be connected at this
// point.
void TRawTlsPeer::prepareTls()
{
    m_context = SSL_CTX_new(TLS_client_method());
    m_ssl = SSL_new(m_context);
    SSL_set_fd(m_ssl, m_socket);
    SSL_set_msg_callback_arg(m_ssl, this);
    // OpenSSL calls this for messages in both directions. A default time_point means "nothing sent
    // yet", so the first outgoing message sets the time and later ones leave it.
    SSL_set_msg_callback(m_ssl, [](int writing, int, int, const void *, size_t, SSL *, void *peer) {
        auto *self = static_cast<TRawTlsPeer *>(peer);
        if (writing && self->m_firstSent == std::chrono::steady_clock::time_point())
            self->m_firstSent = std::chrono::steady_clock::now();
    });
}

bool TRawTlsPeer::shakeHands()
{
    errno = 0;
    const int result = SSL_connect(m_ssl);
    if (result != 1)
        noteFailure(result);
    ERR_clear_error();
    return result == 1;
}

// Completes a peer that Connect left silent; without a socket, or with a session already made, it
// refuses. The write limit set by Connect stays in force.
bool TRawTlsPeer::Handshake(std::chrono::milliseconds limit)
{
    if (m_socket < 0 || m_ssl)
        return false;
    // A limit of 1500 ms becomes 1 s and 500000 µs, as tv_usec must stay below a million.
    timeval bound { static_cast<time_t>(limit.count() / 1000), static_cast<suseconds_t>(limit.count() % 1000 * 1000) };
    ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    prepareTls();
    const bool shaken = shakeHands();
    // A zero timeval means no limit; later reads are bounded by poll instead.
    const timeval none {};
    ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &none, sizeof none);
    return shaken;
}

// Needs a TLS session, so a silent peer gets false. False may also come after part of the bytes
// has gone out; empty input succeeds without a write.
bool TRawTlsPeer::Send(const std::string &bytes)
{
    if (!m_ssl)
        return false;
    size_t sent = 0;
    while (sent < bytes.size()) {
        errno = 0;
        // Pieces of at most 65536 bytes keep the length within int: 150000 bytes go as 65536,
        // 65536 and 18928.
        const int n = SSL_write(
            m_ssl, bytes.data() + sent, static_cast<int>(std::min<size_t>(bytes.size() - sent, 1 << 16)));
        if (n <= 0) {
            noteFailure(n);
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Starts with the byte IsOpen may have taken, so no part of an answer is lost. The result looks
// the same for a close and for a passed limit; m_ended is set just for the former.
std::string TRawTlsPeer::ReadUntilClosed(std::chrono::milliseconds limit)
{
    std::string received = std::move(m_received);
    m_received.clear();
    const auto until = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    for (;;) {
        // Bytes already decrypted wait inside the SSL object, where poll cannot see them; polling
        // then could sit out the whole limit with data at hand.
        if (!m_ssl || SSL_pending(m_ssl) == 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd wanted { m_socket, POLLIN, 0 };
            if (::poll(&wanted, 1, static_cast<int>(left.count())) <= 0)
                break;
        }
        errno = 0;
        // Before TLS the socket is read plainly.
        const int n = m_ssl ? SSL_read(m_ssl, buffer, sizeof buffer)
                            : static_cast<int>(::recv(m_socket, buffer, sizeof buffer, 0));
        if (n <= 0) {
            m_ended = true;
            if (m_ssl)
                noteFailure(n);
            else
                m_reset = m_reset || (n < 0 && errno == ECONNRESET);
            break;
        }
        received.append(buffer, static_cast<size_t>(n));
    }
    ERR_clear_error();
    return received;
}

// Looks without waiting. A peer without TLS counts anything readable as the end.
bool TRawTlsPeer::IsOpen()
{
    if (m_socket < 0 || m_ended)
        return false;
    pollfd wanted { m_socket, POLLIN | POLLRDHUP, 0 };
    if (::poll(&wanted, 1, 0) == 0)
        return true;
    if (!m_ssl || (wanted.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0)
        return false;
    // Records a TLS server sends on its own after the handshake (session
    // tickets) are taken here; only application data or the end count.
    const int flags = ::fcntl(m_socket, F_GETFL);
    ::fcntl(m_socket, F_SETFL, flags | O_NONBLOCK);
    char byte;
    // On the non-blocking socket a read that finds just such records returns SSL_ERROR_WANT_READ
    // instead of waiting for data.
    const int n = SSL_read(m_ssl, &byte, 1);
    const int error = SSL_get_error(m_ssl, n);
    ::fcntl(m_socket, F_SETFL, flags);
    ERR_clear_error();
    // The server's answer begins: kept for ReadUntilClosed.
    if (n > 0)
        m_received.push_back(byte);
    // Data counts as an end too, and m_ended keeps later calls false although the byte is already
    // gone from the session.
    m_ended = !(n <= 0 && error == SSL_ERROR_WANT_READ);
    return !m_ended;
}

TStoreDeviceApproval TTestStoreWindow::ApproveDevice(const QString &deviceId, const QString &address)
{
    Asked.append(deviceId);
    AskedFrom.append(address);
    // Counted before WhileAsking and released after it, so a second question arriving during the
    // callback makes the maximum 2.
    MostOpenQuestions = std::max(MostOpenQuestions, ++OpenQuestions);
    if (WhileAsking)
        WhileAsking(deviceId);
    --OpenQuestions;
    TStoreDeviceApproval answer;
    // Looked up after WhileAsking, so the callback can still change the answer.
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

// Serves both body and headers. libcurl aborts the transfer if the returned count differs from the
// one it gave.
size_t Collect(char *data, size_t size, size_t count, void *target)
{
    static_cast<std::string *>(target)->append(data, size * count);
    return size * count;
}

// Blocks its thread until the answer is complete. A handle of its own per call means no connection
// is reused between requests.
TClientAnswer Perform(int port, const TClientRequest &request)
{
    TClientAnswer answer;
    CURL *curl = curl_easy_init();
    const std::string url = "https://127.0.0.1:" + std::to_string(port) + request.Path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.Method.c_str());
    // CUSTOMREQUEST changes just the method's word; without NOBODY libcurl would wait for a body
    // that a HEAD answer never has.
    if (request.Method == "HEAD")
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    // Keeps libcurl from using signals for time-outs, which does not go with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The "host!" prefix makes libcurl take the rest as an address, not an interface name.
    const std::string from = "host!" + request.From;
    if (!request.From.empty())
        curl_easy_setopt(curl, CURLOPT_INTERFACE, from.c_str());
    if (request.OldTlsOnly) {
        // The client's own floor is lowered too, so that only the server can refuse.
        curl_easy_setopt(curl, CURLOPT_SSLVERSION,
            static_cast<long>(CURL_SSLVERSION_TLSv1_0) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_1));
        // Current OpenSSL refuses TLS 1.0 and 1.1 at its default security level.
        curl_easy_setopt(curl, CURLOPT_SSL_CIPHER_LIST, "DEFAULT:@SECLEVEL=0");
    }
    curl_slist *headers = nullptr;
    // libcurl leaves out a header with nothing after the colon, so an empty DeviceId sends none.
    if (request.SendDeviceId)
        headers = curl_slist_append(headers, ("deviceid: " + request.DeviceId).c_str());
    if (!request.Body.empty() || request.Method == "POST" || request.Method == "PUT") {
        headers = curl_slist_append(headers, ("Content-Type: " + request.ContentType).c_str());
        // libcurl does not copy POSTFIELDS: the body must outlive the transfer. The explicit size
        // lets it contain zero bytes.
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
    // True for any complete HTTP exchange, a 401 included; Status stays 0 when no response came.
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
    // The old server is gone before the new one is made. The shared sessions object outlives it,
    // so log-ins survive a restart.
    server.reset();
    TStoreServerSettings settings = TStoreServer::ProgramSettings();
    settings.Host = QStringLiteral("127.0.0.1");
    // Port 0 lets the system choose a free port; fetchAll asks the server for it.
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

// Must run on the thread of the Qt application. An empty list starts no thread and returns at
// once.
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
            // The counter gives each index to one thread, so answers needs no lock. Of 10
            // requests, eight clients take 0 to 7, and whoever finishes first takes 8 and 9.
            for (size_t i = next++; i < requests.size(); i = next++) {
                answers[i] = Perform(port, requests[i]);
                ++done;
                ++Answered;
                // Wakes the waiting loop below.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
            }
        });
    // The count is raised before the wake-up is posted; the other way round the last wake-up could
    // come too early and this loop would sleep on.
    while (done < requests.size())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The last answer may be counted before its thread has ended, and the threads use this
    // function's locals.
    for (std::thread &client : clients)
        client.join();
    drainEvents();
    return answers;
}

void StoreServerTest::drainEvents()
{
    QCoreApplication::processEvents();
}

// Takes the resource without a leading slash: "orders" gives /api.kestrano/v1/store/orders.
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
    // Done before the look-up, so a device already listed is logged in as well.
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
    // Leaves the transaction active for the caller even if ExecSQL ended it.
    if (!DataMod->IBTransaction.isActive())
        DataMod->IBTransaction.start();
}
