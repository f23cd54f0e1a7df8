/*
 * Turns each call of the service into one HTTP request over a THttpConnector created from the
 * configured connector class. The endpoint methods only add their path; AuthorizedPost and
 * AuthorizedGet wrap the request in headers, and the reply body lands in ResponseText. BaseUrl and
 * Token are plain shared fields, so the caller has to fill them before the calls that read them.
 * Replies share one field too, so a reply has to be read before the next request is made.
 */
#include "ParochosAPI.h"

#include "EProviderError.h"

TParochosRestApi::TParochosRestApi()
{
    // HttpConnectorClass() yields the factory and the second pair of parentheses below calls it,
    // so an unset factory has to be caught first.
    if (!HttpConnectorClass())
        throw EProviderError(QStringLiteral("HttpConnectorClass not initialized"));
    m_connector = HttpConnectorClass()();
}

TParochosRestApi::~TParochosRestApi() = default;

bool TParochosRestApi::LoginToSubscription(const QByteArray &body, TErrorRec &error)
{
    return Post(BaseUrl + QStringLiteral("api/account/loginToSubscription"), body, error);
}

bool TParochosRestApi::RefreshToken(const QByteArray &body, TErrorRec &error)
{
    return Post(BaseUrl + QStringLiteral("api/token/refresh"), body, error);
}

bool TParochosRestApi::Post(const QString &url, const QByteArray &body, TErrorRec &error)
{
    // Sends whatever headers the connector holds at that moment, which is why the authorized calls
    // clean up after themselves.
    return m_connector->Post(url, body, error, ResponseText);
}

bool TParochosRestApi::AuthorizedPost(const QString &path, const QString &base, const QByteArray &body,
                                      TErrorRec &error)
{
    // Clearing first keeps leftovers of another request out; clearing again afterwards keeps the
    // bearer token off a later log-in or refresh, which goes through Post directly.
    m_connector->ClearHeaders();
    m_connector->AddHeader(QStringLiteral("Authorization: Bearer ") + Token);
    m_connector->AddHeader(QStringLiteral("X-Version: 3.0"));
    const bool result = Post(base + path, body, error);
    m_connector->ClearHeaders();
    return result;
}

bool TParochosRestApi::AuthorizedGet(const QString &path, const QString &base, const QString &query,
                                     TErrorRec &error)
{
    m_connector->ClearHeaders();
    m_connector->AddHeader(QStringLiteral("Authorization: Bearer ") + Token);
    m_connector->AddHeader(QStringLiteral("X-Version: 3.0"));
    const bool result = m_connector->Get(base + path, query, error, ResponseText);
    m_connector->ClearHeaders();
    return result;
}

bool TParochosRestApi::Send(const QString &base, const QByteArray &body, TErrorRec &error)
{
    return AuthorizedPost(QStringLiteral("api/send"), base, body, error);
}

bool TParochosRestApi::GetStatus(const QString &base, const QByteArray &body, TErrorRec &error)
{
    return AuthorizedPost(QStringLiteral("api/get"), base, body, error);
}

bool TParochosRestApi::GetFiles(const QString &base, const QByteArray &body, TErrorRec &error)
{
    return AuthorizedPost(QStringLiteral("api/getFiles"), base, body, error);
}

bool TParochosRestApi::RequestPayment(const QString &base, const QByteArray &body, TErrorRec &error)
{
    return AuthorizedPost(QStringLiteral("api/requestPayment"), base, body, error);
}

bool TParochosRestApi::UploadFileRequest(const QString &base, const QByteArray &body, TErrorRec &error)
{
    return AuthorizedPost(QStringLiteral("api/uploadFileRequest"), base, body, error);
}

bool TParochosRestApi::Finalize(const QString &base, const QByteArray &body, TErrorRec &error)
{
    return AuthorizedPost(QStringLiteral("api/Finalize"), base, body, error);
}

bool TParochosRestApi::Cancel(const QString &base, const QByteArray &body, TErrorRec &error)
{
    return AuthorizedPost(QStringLiteral("api/Cancel"), base, body, error);
}

bool TParochosRestApi::CreditsUsageInfo(const QString &base, const QString &query, TErrorRec &error)
{
    Q_UNUSED(error);
    TErrorRec transport;
    return AuthorizedGet(QStringLiteral("api/Credits/UsageInfo"), base, query, transport);
}

bool TParochosRestApi::PutBlob(const QString &url, const QString &fileName, TErrorRec &error)
{
    // The address is used as given, without a base address or the bearer token, and ResponseText
    // keeps the reply of the call before.
    m_connector->ClearHeaders();
    m_connector->AddHeader(QStringLiteral("x-ms-blob-type: BlockBlob"));
    const bool result = m_connector->Put(url, fileName, error);
    m_connector->ClearHeaders();
    return result;
}
