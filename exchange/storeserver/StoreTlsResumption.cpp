/*
 * Links TLS sessions to devices, so that a connection's first bytes can show whether a known
 * device is coming back. Install prepares the server context, and Watch gives a connection a list
 * in which ticketKey notes the name of each ticket it issues. Know then files those names, and the
 * session id below TLS 1.3, under the device. For a new connection, Offered extracts the same
 * kinds of token from the greeting and Known looks them up. Nothing here takes a lock, so calls of
 * Know and Known on one object must not overlap.
 */
#include "StoreTlsResumption.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>

namespace {

// A ticket's name: its first bytes, which the server chose when it issued it.
constexpr std::size_t TicketName = 16;
// The TLS extensions that carry tickets: TLS 1.2's session ticket, TLS 1.3's pre-shared keys.
constexpr unsigned SessionTicketExtension = 35;
constexpr unsigned PreSharedKeyExtension = 41;

// The index is reserved once per process, on first use, and is shared by all objects of this
// class.
int ContextIndex()
{
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

int ConnectionIndex()
{
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// The leading kind, 't' for a ticket name or 's' for a session id, keeps the two apart in the one
// owner map. The bytes may contain zeros, hence the explicit size.
std::string Token(char kind, const unsigned char *bytes, std::size_t size)
{
    std::string token(1, kind);
    token.append(reinterpret_cast<const char *>(bytes), size);
    return token;
}

// Ids that differ only in case, such as "AB-1" and "ab-1", are one device.
std::string DeviceKey(const std::string &deviceId)
{
    std::string key = deviceId;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return key;
}

// Reads what a ClientHello offers to resume by, then stops the handshake: no
// key is exchanged, nothing is answered.
int ReadOffer(SSL *ssl, int *alert, void *)
{
    auto *offered = static_cast<TStoreTlsResumption::Tokens *>(SSL_get_app_data(ssl));
    const unsigned char *data = nullptr;
    std::size_t size = 0;
    // A client without a ticket may send this extension empty just to announce support; the size
    // check passes over it.
    if (SSL_client_hello_get0_ext(ssl, SessionTicketExtension, &data, &size) == 1 && size >= TicketName)
        offered->push_back(Token('t', data, TicketName));
    if (SSL_client_hello_get0_ext(ssl, PreSharedKeyExtension, &data, &size) == 1 && size >= 2) {
        // identities<7..2^16-1>: each a length, its bytes and a 32-bit age.
        const std::size_t end = std::min<std::size_t>(size, 2 + ((std::size_t(data[0]) << 8) | data[1]));
        // One 32-byte identity: the list length is 38, so end is 40; length is read at 2, the
        // bytes start at 4, and 4 + 32 + 4 = 40 just fits. The binders that follow the list lie
        // beyond end and are not read.
        for (std::size_t at = 2; at + 2 <= end;) {
            const std::size_t length = (std::size_t(data[at]) << 8) | data[at + 1];
            at += 2;
            // An identity that runs past the list ends the walk before its bytes are touched;
            // tokens found earlier stay.
            if (at + length + 4 > end)
                break;
            if (length >= TicketName)
                offered->push_back(Token('t', data + at, TicketName));
            at += length + 4;
        }
    }
    const std::size_t idSize = SSL_client_hello_get0_session_id(ssl, &data);
    if (idSize > 0)
        offered->push_back(Token('s', data, idSize));
    *alert = SSL_AD_INTERNAL_ERROR;
    return SSL_CLIENT_HELLO_ERROR;
}

} // namespace

TStoreTlsResumption::TStoreTlsResumption()
{
    m_probe = SSL_CTX_new(TLS_server_method());
    if (m_probe)
        SSL_CTX_set_client_hello_cb(m_probe, ReadOffer, nullptr);
}

TStoreTlsResumption::~TStoreTlsResumption()
{
    // A plain memset before destruction could be optimised away; this call is not.
    OPENSSL_cleanse(m_cipherKey, sizeof m_cipherKey);
    OPENSSL_cleanse(m_macKey, sizeof m_macKey);
    if (m_probe)
        SSL_CTX_free(m_probe);
}

// OpenSSL calls this both to issue a ticket (encrypt is 1) and to open one a client sent. A
// negative result reports an error, 1 accepts, and 2 accepts and has a new ticket issued.
int TStoreTlsResumption::ticketKey(SSL *ssl, unsigned char *name, unsigned char *iv, EVP_CIPHER_CTX *cipher,
                                   EVP_MAC_CTX *mac, int encrypt)
{
    const auto *self = static_cast<const TStoreTlsResumption *>(
        SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), ContextIndex()));
    if (!self)
        return -1;
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_octet_string(OSSL_MAC_PARAM_KEY, const_cast<unsigned char *>(self->m_macKey),
                                          sizeof self->m_macKey),
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char *>("SHA256"), 0),
        OSSL_PARAM_construct_end(),
    };
    if (encrypt == 1) {
        // The name is drawn afresh for each ticket instead of identifying a key, as there is only
        // one key set. The client sends it back unencrypted at the front of the ticket, which is
        // what lets ReadOffer recognise it.
        if (RAND_bytes(name, TicketName) != 1 || RAND_bytes(iv, EVP_CIPHER_get_iv_length(EVP_aes_256_cbc())) != 1
            || EVP_EncryptInit_ex(cipher, EVP_aes_256_cbc(), nullptr, self->m_cipherKey, iv) != 1
            || EVP_MAC_CTX_set_params(mac, params) != 1)
            return -1;
        // A connection that was not passed to Watch still gets its ticket, but the name is not
        // recorded.
        if (auto *given = static_cast<Tokens *>(SSL_get_ex_data(ssl, ConnectionIndex())))
            given->push_back(Token('t', name, TicketName));
        return 1;
    }
    // Any name: the ticket's MAC under this run's key shows whether it is ours.
    if (EVP_MAC_CTX_set_params(mac, params) != 1
        || EVP_DecryptInit_ex(cipher, EVP_aes_256_cbc(), nullptr, self->m_cipherKey, iv) != 1)
        return -1;
    // Renewed: each connection resumes by a ticket of its own, and the device
    // is known by the one it was given last.
    return 2;
}

void TStoreTlsResumption::Install(SSL_CTX &context)
{
    // OpenSSL needs a session id context to resume sessions when client certificates are verified.
    // The terminating zero is left out of its length.
    static const unsigned char sessionContext[] = "hestova-store-server";
    SSL_CTX_set_session_id_context(&context, sessionContext, sizeof sessionContext - 1);
    SSL_CTX_set_session_cache_mode(&context, SSL_SESS_CACHE_SERVER);
    SSL_CTX_sess_set_cache_size(&context, CachedSessions);
    // Known measures the age of tokens against this copy, so a timeout set on the context later
    // has no effect there.
    m_lifetime = std::chrono::seconds(SSL_CTX_get_timeout(&context));
    if (RAND_bytes(m_cipherKey, sizeof m_cipherKey) == 1 && RAND_bytes(m_macKey, sizeof m_macKey) == 1) {
        // The context keeps a bare pointer, so this object must outlive every handshake made with
        // it.
        SSL_CTX_set_ex_data(&context, ContextIndex(), this);
        SSL_CTX_set_tlsext_ticket_key_evp_cb(&context, ticketKey);
    } else {
        // No keys of our own: no tickets; sessions resume by their ids.
        SSL_CTX_set_options(&context, SSL_OP_NO_TICKET);
    }
}

// Call this before the handshake, or tickets issued by then are missed. Only the address of the
// list is stored, so it must stay valid while the connection can still issue tickets.
void TStoreTlsResumption::Watch(SSL &ssl, Tokens &given)
{
    SSL_set_ex_data(&ssl, ConnectionIndex(), &given);
}

TStoreTlsResumption::Tokens TStoreTlsResumption::Offered(const std::string &greeting) const
{
    Tokens offered;
    if (!m_probe || greeting.empty())
        return offered;
    SSL *ssl = SSL_new(m_probe);
    BIO *in = BIO_new_mem_buf(greeting.data(), static_cast<int>(greeting.size()));
    // Takes whatever the probe would send, such as its alert, so none of it reaches the peer.
    BIO *out = BIO_new(BIO_s_mem());
    if (ssl && in && out) {
        // The SSL object now owns both BIOs; clearing the pointers keeps the BIO_free calls below
        // from freeing them twice.
        SSL_set_bio(ssl, in, out);
        in = out = nullptr;
        SSL_set_accept_state(ssl);
        SSL_set_app_data(ssl, &offered);
        // The result is ignored because ReadOffer makes every probe fail; the tokens it collected
        // are what counts. A greeting cut short never reaches the callback and yields none.
        SSL_do_handshake(ssl);
    }
    BIO_free(in);
    BIO_free(out);
    SSL_free(ssl);
    // The failed probe leaves entries in this thread's error queue, which could mislead a later
    // SSL_get_error on a real connection.
    ERR_clear_error();
    return offered;
}

void TStoreTlsResumption::forget(const std::string &token)
{
    m_owners.erase(token);
}

void TStoreTlsResumption::Know(const std::string &deviceId, SSL &ssl, const Tokens &given, Clock::time_point now)
{
    const std::string key = DeviceKey(deviceId);
    // Only a device not yet listed needs room; one already listed pushes nobody out.
    if (m_devices.size() >= Devices && m_devices.count(key) == 0) {
        // The device served longest ago is forgotten.
        const auto oldest = std::min_element(m_devices.begin(), m_devices.end(),
                                             [](const auto &a, const auto &b) { return a.second.last < b.second.last; });
        for (const std::string &token : oldest->second.tokens)
            forget(token);
        m_devices.erase(oldest);
    }
    Device &device = m_devices[key];
    device.last = now;
    Tokens tokens = given;
    // TLS 1.3 resumes by tickets only; its greetings carry no session id of ours.
    const SSL_SESSION *session = SSL_version(&ssl) < TLS1_3_VERSION ? SSL_get_session(&ssl) : nullptr;
    if (session) {
        unsigned int size = 0;
        const unsigned char *id = SSL_SESSION_get_id(session, &size);
        if (size > 0)
            tokens.push_back(Token('s', id, size));
    }
    for (const std::string &token : tokens) {
        // A token met again gets a new owner entry and time but is not queued twice, so repeated
        // calls on one TLS 1.2 connection use a single place for its session id.
        const auto [owner, fresh] = m_owners.insert_or_assign(token, Owner {key, now});
        (void)owner;
        if (fresh)
            device.tokens.push_back(token);
    }
    // The oldest tokens go first, from the queue and the owner map together; a greeting that
    // offers one of them is no longer recognised.
    while (device.tokens.size() > TokensPerDevice) {
        forget(device.tokens.front());
        device.tokens.pop_front();
    }
}

bool TStoreTlsResumption::Known(const Tokens &offered, Clock::time_point now) const
{
    return std::any_of(offered.begin(), offered.end(), [&](const std::string &token) {
        const auto owner = m_owners.find(token);
        // With a lifetime of 300 seconds a token counts at 299 and no longer at 300. One live
        // token is enough; an empty offer is unknown.
        return owner != m_owners.end() && now - owner->second.given < m_lifetime;
    });
}
