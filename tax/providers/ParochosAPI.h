#pragma once

#include "HttpConnector.h"

// The REST endpoints of the Parochos service over a THttpConnector. Log-in and
// refresh go to BaseUrl without custom headers; every other call goes to the
// base address it is given with "Authorization: Bearer <Token>" and "X-Version: 3.0".
class TParochosRestApi final
{
public:
    // Raises EProviderError "HttpConnectorClass not initialized" when no connector
    // class is set.
    TParochosRestApi();
    ~TParochosRestApi();

    THttpConnector &Connector() const { return *m_connector; }
    QString BaseUrl;
    QString ResponseText; // the body of the last reply received without a transport error
    QString Token;        // the bearer token of the authorized calls

    bool LoginToSubscription(const QByteArray &body, TErrorRec &error);
    bool RefreshToken(const QByteArray &body, TErrorRec &error);
    bool Post(const QString &url, const QByteArray &body, TErrorRec &error);
    bool AuthorizedPost(const QString &path, const QString &base, const QByteArray &body, TErrorRec &error);
    bool AuthorizedGet(const QString &path, const QString &base, const QString &query, TErrorRec &error);

    bool Send(const QString &base, const QByteArray &body, TErrorRec &error);
    bool GetStatus(const QString &base, const QByteArray &body, TErrorRec &error);
    bool GetFiles(const QString &base, const QByteArray &body, TErrorRec &error);
    bool RequestPayment(const QString &base, const QByteArray &body, TErrorRec &error);
    bool UploadFileRequest(const QString &base, const QByteArray &body, TErrorRec &error);
    bool Finalize(const QString &base, const QByteArray &body, TErrorRec &error);
    bool Cancel(const QString &base, const QByteArray &body, TErrorRec &error);
    // A transport error is not handed back: the caller only sees false.
    bool CreditsUsageInfo(const QString &base, const QString &query, TErrorRec &error);
    // PUT of a file to a storage address with "x-ms-blob-type: BlockBlob".
    bool PutBlob(const QString &url, const QString &fileName, TErrorRec &error);

private:
    std::unique_ptr<THttpConnector> m_connector;
};
