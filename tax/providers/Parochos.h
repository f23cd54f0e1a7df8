#pragma once

#include "InvProvider.h"

#include <memory>

class TParochosRestApi;

// The provider "Parochos Online" (code "019", registry key "parochos", id 1).
class TParochosProvider final : public TProvider
{
public:
    TParochosProvider();
    ~TParochosProvider() override;

    TParochosRestApi &Api() const { return *m_api; }
    TTokenRec LoginToken;
    TTokenRec RefreshedToken;
    QString LastStatus;

    bool TestLogin(TErrorRec &error) override;
    void PaymentJson(const TProviderPaymentRec &payment, QString &json) override;
    bool SendInvoice(const QString &externalSystemId, const QByteArray &json, TErrorRec &error,
                     TResponseRec &response) override;
    void BuildInvoiceJson(const QString &externalSystemId, const QString &identifier,
                          const QString &printProfileCode, qint32 transmissionType, quint8 publishType,
                          const TProviderInvoiceData &data, QString &json) override;
    bool RequestPayment(const QByteArray &json, TErrorRec &error, TResponseRec &response) override;
    bool GetFiles(const QString &externalSystemId, TErrorRec &error, TResponseRec &response) override;
    bool GetPublishStatus(const QString &externalSystemId, TErrorRec &error, TResponseRec &response) override;
    bool GetDocument(const QString &externalSystemId, TErrorRec &error, TResponseRec &response) override;
    bool UploadFileRequest(const TFileRec &file, TErrorRec &error, TResponseRec &response) override;
    bool Finalize(const QString &externalSystemId, TErrorRec &error, TResponseRec &response) override;
    bool CreditsUsage(TErrorRec &error, TResponseRec &response) override;
    bool Cancel(const QString &externalSystemId, const QString &mark, TErrorRec &error,
                TResponseRec &response) override;

    // The value of the first "key": in a reply, read as text; "null" reads empty and
    // the error categories "TED", "BED", "TTA", "BTA" read as their English names.
    static QString GetValue(const QString &reply, const QString &key);
    // A provider date-time ("2026-07-01T10:00:00.123Z") as local time; a "Z" adds
    // the zone's offset from UTC in whole hours.
    static QDateTime ProviderDateTime(const QString &text, const QTimeZone &zone);

    bool Login(TErrorRec &error);
    bool Refresh(const QString &jwt, const QString &refreshToken, TErrorRec &error);
    bool EnsureToken(TErrorRec &error);
    void SetStatus(qint32 number, const QString &text);
    // Appends a line to "_debug"/<logName>.txt under the program folder while the
    // provider debug switch is on; logName keeps only characters safe in a file name.
    void WriteDebugLog(const QString &logName, const QString &text) const;

private:
    std::unique_ptr<TParochosRestApi> m_api;
};
