// TLS session resumption at the store server, over in-memory connections with
// the server's own TLS settings (client certificates asked for): clients of TLS
// 1.2 and 1.3, with tickets or session ids, resume their sessions; a greeting
// shows what it resumes by, and a listed device is known by it once one of its
// requests was admitted, never before and never by another device's.
#include <exchange/storeserver/StoreTlsResumption.h>

#include <gtest/gtest.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <string>

namespace {

using Clock = TStoreTlsResumption::Clock;
using namespace std::chrono_literals;

// A server context as the store server sets one up: TLS 1.2 at least, a client
// certificate asked for but not required.
SSL_CTX *TlsServerContext()
{
    SSL_CTX *context = SSL_CTX_new(TLS_server_method());
    EVP_PKEY *key = EVP_EC_gen("P-256");
    X509 *certificate = X509_new();
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
    X509_set_pubkey(certificate, key);
    X509_sign(certificate, key, EVP_sha256());
    SSL_CTX_use_certificate(context, certificate);
    SSL_CTX_use_PrivateKey(context, key);
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    X509_free(certificate);
    EVP_PKEY_free(key);
    return context;
}

// A client of the given TLS version that resumes by tickets, or by session ids only.
struct TlsClient
{
    TlsClient(int version, bool tickets)
    {
        context = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_max_proto_version(context, version);
        if (!tickets)
            SSL_CTX_set_options(context, SSL_OP_NO_TICKET);
    }
    ~TlsClient()
    {
        if (session)
            SSL_SESSION_free(session);
        SSL_CTX_free(context);
    }
    SSL_CTX *context = nullptr;
    SSL_SESSION *session = nullptr;
};

// One connection in memory: the client's greeting, whether the handshake went
// through and resumed, and what the server's side was given to resume by.
struct TlsConnection
{
    std::string greeting;
    bool shaken = false;
    bool resumed = false;
    TStoreTlsResumption::Tokens given;
};

TlsConnection ConnectInMemory(SSL_CTX *serverContext, TlsClient &client, TStoreTlsResumption *resumption,
                   TStoreTlsResumption::Tokens &given, SSL **server = nullptr)
{
    TlsConnection result;
    SSL *c = SSL_new(client.context);
    SSL *s = SSL_new(serverContext);
    BIO *clientSide = nullptr;
    BIO *serverSide = nullptr;
    BIO_new_bio_pair(&clientSide, 0, &serverSide, 0);
    SSL_set_bio(c, clientSide, clientSide);
    SSL_set_bio(s, serverSide, serverSide);
    SSL_set_connect_state(c);
    SSL_set_accept_state(s);
    if (client.session)
        SSL_set_session(c, client.session);
    if (resumption)
        TStoreTlsResumption::Watch(*s, given);
    SSL_do_handshake(c);
    result.greeting.resize(BIO_ctrl_pending(serverSide));
    BIO_read(serverSide, result.greeting.data(), static_cast<int>(result.greeting.size()));
    // The greeting goes on to the server as it came.
    BIO_write(clientSide, result.greeting.data(), static_cast<int>(result.greeting.size()));
    for (int turn = 0; turn < 10 && !(SSL_is_init_finished(c) && SSL_is_init_finished(s)); ++turn) {
        SSL_do_handshake(s);
        SSL_do_handshake(c);
    }
    // The server writes; the client reads what came after the handshake (tickets).
    char byte = 'x';
    SSL_write(s, &byte, 1);
    SSL_read(c, &byte, 1);
    result.shaken = SSL_is_init_finished(c) && SSL_is_init_finished(s);
    result.resumed = SSL_session_reused(c) == 1;
    if (result.shaken) {
        SSL_shutdown(c);
        if (client.session)
            SSL_SESSION_free(client.session);
        client.session = SSL_get1_session(c);
    }
    result.given = given;
    ERR_clear_error();
    SSL_free(c);
    if (server)
        *server = s;
    else
        SSL_free(s);
    return result;
}

struct TlsVersionCase
{
    const char *name;
    int version;
    bool tickets;
};

class StoreTlsResumptionTest : public ::testing::TestWithParam<TlsVersionCase>
{
};

// Without the session id context OpenSSL would end the second handshake with
// an alert, as client certificates are asked for.
TEST_P(StoreTlsResumptionTest, AClientResumesItsSessionAndIsKnownByItOnceAdmitted)
{
    const TlsVersionCase &c = GetParam();
    SSL_CTX *serverContext = TlsServerContext();
    TStoreTlsResumption resumption;
    resumption.Install(*serverContext);
    TlsClient client(c.version, c.tickets);
    const Clock::time_point now = Clock::now();

    TStoreTlsResumption::Tokens given;
    SSL *server = nullptr;
    const TlsConnection first = ConnectInMemory(serverContext, client, &resumption, given, &server);
    ASSERT_TRUE(first.shaken);
    EXPECT_FALSE(first.resumed);
    // A first greeting offers nothing of this server's.
    EXPECT_FALSE(resumption.Known(resumption.Offered(first.greeting), now));

    // The next connection offers what the first was given, and resumes.
    TStoreTlsResumption::Tokens nextGiven;
    SSL *nextServer = nullptr;
    const TlsConnection second = ConnectInMemory(serverContext, client, &resumption, nextGiven, &nextServer);
    ASSERT_TRUE(second.shaken);
    EXPECT_TRUE(second.resumed);
    const TStoreTlsResumption::Tokens offered = resumption.Offered(second.greeting);
    ASSERT_FALSE(offered.empty());
    // Not known while no request of a listed device was admitted on the first.
    EXPECT_FALSE(resumption.Known(offered, now));
    resumption.Know("HH-1", *server, first.given, now);
    EXPECT_TRUE(resumption.Known(offered, now));
    // Known as long as a session lives.
    EXPECT_FALSE(resumption.Known(offered, now + std::chrono::seconds(SSL_CTX_get_timeout(serverContext))));

    // Each connection is given a ticket of its own (renewed at resumption):
    // the third one offers what the second was given.
    if (c.tickets) {
        ASSERT_FALSE(nextGiven.empty());
        EXPECT_NE(nextGiven, first.given);
        TStoreTlsResumption::Tokens thirdGiven;
        const TlsConnection third = ConnectInMemory(serverContext, client, &resumption, thirdGiven);
        EXPECT_TRUE(third.resumed);
        EXPECT_FALSE(resumption.Known(resumption.Offered(third.greeting), now));
        resumption.Know("hh-1", *nextServer, nextGiven, now);
        EXPECT_TRUE(resumption.Known(resumption.Offered(third.greeting), now));
    }
    SSL_free(server);
    SSL_free(nextServer);
    SSL_CTX_free(serverContext);
}

INSTANTIATE_TEST_SUITE_P(Clients, StoreTlsResumptionTest,
                         ::testing::Values(TlsVersionCase {"Tls13", TLS1_3_VERSION, true},
                                           TlsVersionCase {"Tls12Tickets", TLS1_2_VERSION, true},
                                           TlsVersionCase {"Tls12SessionIds", TLS1_2_VERSION, false}),
                         [](const ::testing::TestParamInfo<TlsVersionCase> &info) { return std::string(info.param.name); });

// A device keeps the last few of what it was given; another device's requests
// take nothing of it; anything but a ClientHello offers nothing.
TEST(StoreTlsResumption, ADeviceKeepsItsLastTicketsAndAGreetingOnlyShowsWhatItOffers)
{
    SSL_CTX *serverContext = TlsServerContext();
    TStoreTlsResumption resumption;
    resumption.Install(*serverContext);
    const Clock::time_point now = Clock::now();
    TlsClient handheld(TLS1_3_VERSION, true);
    TStoreTlsResumption::Tokens given;
    SSL *server = nullptr;
    ConnectInMemory(serverContext, handheld, &resumption, given, &server);
    resumption.Know("HH-1", *server, given, now);
    TStoreTlsResumption::Tokens nextGiven;
    const TlsConnection next = ConnectInMemory(serverContext, handheld, &resumption, nextGiven);
    const TStoreTlsResumption::Tokens offered = resumption.Offered(next.greeting);
    EXPECT_TRUE(resumption.Known(offered, now));

    // Another device's admitted requests leave it known.
    TlsClient other(TLS1_3_VERSION, true);
    for (int i = 0; i < int(TStoreTlsResumption::TokensPerDevice) + 2; ++i) {
        TStoreTlsResumption::Tokens otherGiven;
        SSL *otherServer = nullptr;
        ConnectInMemory(serverContext, other, &resumption, otherGiven, &otherServer);
        resumption.Know("HH-2", *otherServer, otherGiven, now);
        SSL_free(otherServer);
    }
    EXPECT_TRUE(resumption.Known(offered, now));
    // Its own later requests leave only the last few of its tickets known.
    for (int i = 0; i < int(TStoreTlsResumption::TokensPerDevice); ++i) {
        TStoreTlsResumption::Tokens laterGiven;
        SSL *laterServer = nullptr;
        TlsClient later(TLS1_3_VERSION, true);
        ConnectInMemory(serverContext, later, &resumption, laterGiven, &laterServer);
        resumption.Know("HH-1", *laterServer, laterGiven, now);
        SSL_free(laterServer);
    }
    EXPECT_FALSE(resumption.Known(offered, now));

    // Not a ClientHello, a part of one, nothing.
    const std::string whole = next.greeting;
    EXPECT_TRUE(resumption.Offered("GET / HTTP/1.1\r\n\r\n").empty());
    EXPECT_TRUE(resumption.Offered(whole.substr(0, whole.size() / 2)).empty());
    EXPECT_TRUE(resumption.Offered(std::string()).empty());
    std::string garbled = whole;
    garbled[9] = char(0xff);
    EXPECT_FALSE(resumption.Known(resumption.Offered(garbled), now));
    SSL_free(server);
    SSL_CTX_free(serverContext);
}

} // namespace
