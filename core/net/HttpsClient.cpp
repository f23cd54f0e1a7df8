/*
 * Sends blocking HTTP and HTTPS requests through libcurl. The Get, Post and Put calls differ only
 * in method, body and time-outs, and they all end in Private::Perform. That builds a fresh curl
 * handle, adds the stored headers, runs the transfer and frees everything again, so no connection
 * is kept for the next request. While the transfer runs, libcurl hands the answer piece by piece
 * to the callbacks here, which write into locals of Perform. Only the headers and the default
 * time-outs outlast a request.
 */
#include "HttpsClient.h"

#include <core/usersettings.h>

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>

namespace {

// libcurl calls this once per piece of the body, so it has to append. Returning anything other
// than the byte count received makes libcurl abort the transfer.
size_t AppendBody(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
    return size * count;
}

// The status line ("HTTP/1.1 200 OK") and the raw header lines of the last answer.
struct TAnswerHeaders
{
    QString StatusLine;
    QByteArray Raw;
};

// Runs once per header line, including those of answers that precede the final one, such as "100
// Continue" or a proxy's reply to CONNECT. Each status line therefore starts the collection anew,
// and only the last answer's headers remain.
size_t KeepStatusLine(char *data, size_t size, size_t count, void *target)
{
    auto *headers = static_cast<TAnswerHeaders *>(target);
    // The data is not null-terminated, so the length must be given. The trimmed copy serves the
    // status line only; Raw gets the untrimmed bytes.
    const QByteArray raw(data, qsizetype(size * count));
    const QByteArray line = raw.trimmed();
    if (line.startsWith("HTTP/")) {
        headers->StatusLine = QString::fromLatin1(line);
        headers->Raw.clear();
    }
    headers->Raw += raw;
    return size * count;
}

// Adds the certificates of the extra CA file to those of the system store.
CURLcode AddExtraCaFile(CURL *, void *sslContext, void *caFile)
{
    X509_STORE *store = SSL_CTX_get_cert_store(static_cast<SSL_CTX *>(sslContext));
    const QByteArray &file = *static_cast<const QByteArray *>(caFile);
    // An error returned here fails the TLS set-up. A configured file that cannot be loaded
    // therefore stops HTTPS requests instead of leaving them with the system store alone.
    if (!store || X509_STORE_load_file(store, file.constData()) != 1)
        return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

// Matches a header by its name, ignoring case.
auto HeaderNamed(const QString &name)
{
    // Holds name by reference, so the predicate must not outlive the caller's string. Both users
    // consume it within the same statement.
    return [&name](const QPair<QString, QString> &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; };
}

// Created through function-local statics, which C++ initializes once even when threads race. The
// constructor and EscapeQueryValue each have their own; a repeated curl_global_init only raises
// libcurl's counter.
struct CurlGlobal
{
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

} // namespace

struct THttpsClient::Private
{
    QList<QPair<QString, QString>> headers;
    THttpTimeouts timeouts;

    // A null body means a request without one. The limits come from the caller, so time-outs given
    // for one call leave the stored ones unchanged.
    THttpResult Perform(const char *method, const QString &url, const QByteArray *body, const THttpTimeouts &limits);
};

THttpsClient::THttpsClient()
    : d(std::make_unique<Private>())
{
    static CurlGlobal global;
}

// Defined here because unique_ptr can only delete Private where the type is complete, and the
// header merely declares it.
THttpsClient::~THttpsClient() = default;

void THttpsClient::SetHeader(const QString &name, const QString &value)
{
    // Replacing in place keeps one entry per name whatever its case. The first spelling stays:
    // setting "content-type" after "Content-Type" changes just the value.
    auto it = std::find_if(d->headers.begin(), d->headers.end(), HeaderNamed(name));
    if (it != d->headers.end())
        it->second = value;
    else
        d->headers.append({name, value});
}

void THttpsClient::RemoveHeader(const QString &name)
{
    d->headers.removeIf(HeaderNamed(name));
}

QList<QPair<QString, QString>> THttpsClient::Headers() const
{
    return d->headers;
}

void THttpsClient::SetTimeouts(const THttpTimeouts &timeouts)
{
    d->timeouts = timeouts;
}

THttpTimeouts THttpsClient::Timeouts() const
{
    return d->timeouts;
}

THttpResult THttpsClient::Get(const QString &url)
{
    return d->Perform("GET", url, nullptr, d->timeouts);
}

THttpResult THttpsClient::Get(const QString &url, const THttpTimeouts &timeouts)
{
    return d->Perform("GET", url, nullptr, timeouts);
}

THttpResult THttpsClient::Post(const QString &url, const QByteArray &body)
{
    return d->Perform("POST", url, &body, d->timeouts);
}

THttpResult THttpsClient::Post(const QString &url, const QByteArray &body, const THttpTimeouts &timeouts)
{
    return d->Perform("POST", url, &body, timeouts);
}

THttpResult THttpsClient::Put(const QString &url, const QByteArray &body)
{
    return d->Perform("PUT", url, &body, d->timeouts);
}

THttpResult THttpsClient::Put(const QString &url, const QByteArray &body, const THttpTimeouts &timeouts)
{
    return d->Perform("PUT", url, &body, timeouts);
}

QString THttpsClient::EscapeQueryValue(const QString &value)
{
    static CurlGlobal global;
    const QByteArray utf8 = value.toUtf8();
    // The escaping works on UTF-8 bytes, so "ά" becomes "%CE%AC". The returned string belongs to
    // libcurl and must go back through curl_free, which accepts null.
    char *escaped = curl_easy_escape(nullptr, utf8.constData(), int(utf8.size()));
    const QString result = escaped ? QString::fromLatin1(escaped) : QString();
    curl_free(escaped);
    return result;
}

QString THttpsClient::ExtraCaFile()
{
    return ConfiguredValue("HESTOVA_HTTPS_CA_FILE", QStringLiteral("HttpsCaFile"), QString());
}

THttpResult THttpsClient::Private::Perform(const char *method, const QString &url, const QByteArray *body,
                                           const THttpTimeouts &limits)
{
    THttpResult result;
    CURL *curl = curl_easy_init();
    if (!curl) {
        result.Error = QStringLiteral("The HTTP client could not be created");
        return result;
    }
    curl_slist *headerList = nullptr;
    for (const auto &[name, value] : std::as_const(headers)) {
        // "Name;" is how libcurl sends a header with an empty value.
        const QByteArray line = value.isEmpty() ? QByteArray(name.toUtf8() + ';')
                                                : QByteArray(name.toUtf8() + ": " + value.toUtf8());
        // curl_slist_append copies the text, so line may end with each pass.
        headerList = curl_slist_append(headerList, line.constData());
    }
    // libcurl would otherwise hold back a larger body until the peer answers "100 Continue".
    headerList = curl_slist_append(headerList, "Expect:");

    const QByteArray urlBytes = url.toUtf8();
    // libcurl gets bare pointers to caFile, answerHeaders, errorBuffer and the result body, so
    // these must live until the transfer is over.
    const QByteArray caFile = ExtraCaFile().toLocal8Bit();
    TAnswerHeaders answerHeaders;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    // Other schemes, such as file: or ftp:, make the transfer fail.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate names the host of the URL.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, AddExtraCaFile);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &caFile);
    }
    // At least 1, because libcurl reads 0 as its own default of 300 seconds.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(1, limits.ConnectMs)));
    // A read time-out: the transfer fails when less than one byte a second
    // arrives for that long.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // libcurl counts this in whole seconds, so the value is rounded up: 1500 ms gives 2. The
    // minimum of 1 matters because 0 would switch the check off.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(std::max(1, (limits.ReadMs + 999) / 1000)));
    if (limits.TotalMs > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(limits.TotalMs));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.Body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, KeepStatusLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answerHeaders);
    if (body) {
        // The explicit size lets a body contain zero bytes. POSTFIELDS does not copy, so the
        // caller's body must stay unchanged during the transfer. It also selects POST; for PUT
        // only the verb is then replaced.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body->size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->constData());
        if (qstrcmp(method, "POST") != 0)
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK) {
        // The buffer holds the detailed message but may stay empty, in which case the general text
        // of the code is used. A partly received body is dropped.
        result.Error = errorBuffer[0] ? QString::fromUtf8(errorBuffer) : QString::fromUtf8(curl_easy_strerror(code));
        result.Body.clear();
    } else {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        result.HttpStatus = int(status);
        result.RawHeaders = answerHeaders.Raw;
        // An HTTP/2 status line carries no reason phrase, so StatusText is then empty.
        const QString &statusLine = answerHeaders.StatusLine;
        // "HTTP/1.1 404 Not Found": the text after the protocol and the code.
        result.StatusText = statusLine.section(QLatin1Char(' '), 2);
        // The body is kept for an error status, so the caller can read the server's explanation.
        // Redirects are not followed, so a 302 counts as completed.
        if (status >= 400)
            result.Error = statusLine.isEmpty() ? QStringLiteral("HTTP %1").arg(status) : statusLine;
        else
            result.Completed = true;
    }
    // The handle only points to the header list, so it can be freed only once the transfer has
    // ended.
    curl_slist_free_all(headerList);
    curl_easy_cleanup(curl);
    return result;
}
