#pragma once

#include "InvProviderTypes.h"
#include "ProviderClock.h"

#include <QList>

#include <functional>
#include <memory>

struct TProviderInvoiceData;

// A member the invoice JSON requires that was written as null: its object
// ("issuer", "invoiceHeader", "invoiceDetails" ...), its name and, for a line or a
// payment, its 1-based position (0 otherwise).
struct TMissingJsonMember
{
    QString Object;
    QString Member;
    int Row = 0;
};

// An e-invoicing provider: its account, its token and the operations every
// provider offers. Each window creates its own through TProviderManager and owns
// it; nothing is shared between two provider objects.
class TProvider
{
public:
    virtual ~TProvider();

    QString Password;        // clear text in memory only
    QString UserName;
    QString SubscriptionKey;
    QString Url;             // base address of the log-in and refresh calls (PROVIDER_URL)
    QString Name;
    QString Code;            // three-digit provider code
    QString DelayedProcessCode; // set by the JSON builder for late documents
    qint32 TransmissionType = 0; // 0, 1 or 5: with 1 a send completes only with its PDF uploaded
    bool SmsMessages = false;
    bool EmailMessages = false;
    // Progress texts ("0:Αρχικοποίηση"); set by windows that show them.
    std::function<void(const QString &)> StatusControl;
    // The warning about a document built with required members missing (one text
    // per document, made by the document's data); windows show it in a message
    // box, unattended sends write it to the debug trace.
    std::function<void(const QString &)> OnWarning;
    // The required members the last BuildInvoiceJson wrote as null, in order.
    QList<TMissingJsonMember> MissingMembers;
    TTokenRec Token;

    virtual bool TestLogin(TErrorRec &error);
    virtual void PaymentJson(const TProviderPaymentRec &payment, QString &json);
    virtual bool SendInvoice(const QString &externalSystemId, const QByteArray &json, TErrorRec &error,
                             TResponseRec &response);
    // Builds the invoice JSON (compact) from the data sets; raises EProviderError
    // for a missing required row.
    virtual void BuildInvoiceJson(const QString &externalSystemId, const QString &identifier,
                                  const QString &printProfileCode, qint32 transmissionType, quint8 publishType,
                                  const TProviderInvoiceData &data, QString &json);
    virtual bool RequestPayment(const QByteArray &json, TErrorRec &error, TResponseRec &response);
    virtual bool GetFiles(const QString &externalSystemId, TErrorRec &error, TResponseRec &response);
    virtual bool GetPublishStatus(const QString &externalSystemId, TErrorRec &error, TResponseRec &response);
    virtual bool GetDocument(const QString &externalSystemId, TErrorRec &error, TResponseRec &response);
    virtual bool UploadFileRequest(const TFileRec &file, TErrorRec &error, TResponseRec &response);
    virtual bool Finalize(const QString &externalSystemId, TErrorRec &error, TResponseRec &response);
    virtual bool CreditsUsage(TErrorRec &error, TResponseRec &response);
    virtual bool Cancel(const QString &externalSystemId, const QString &mark, TErrorRec &error,
                        TResponseRec &response);

    // Writes "number" + text to StatusControl when one is set.
    void ShowProgress(qint32 number, const QString &text);

    // The clock of the poll waits and token times; the program's clock by default.
    void SetClock(std::shared_ptr<TProviderClock> clock);
    TProviderClock &Clock() const { return *m_clock; }

protected:
    TProvider();
    TProvider(const TProvider &) = delete;
    TProvider &operator=(const TProvider &) = delete;

private:
    std::shared_ptr<TProviderClock> m_clock;
};

// Makes a provider object of one registered class.
using TProviderClass = std::function<std::unique_ptr<TProvider>()>;

// One registry entry.
struct TProvidersRec
{
    qint32 Id = 0;
    QString Key;
    TProviderClass ProviderClass;
};

// Appends an entry to the registry of providers.
void RegisterInvProvider(qint32 id, const QString &key, TProviderClass providerClass);
// Registers the providers of this library (1, "parochos") and the HTTP connector;
// called once at start-up, again without effect.
void RegisterInvProviders();

// Turns the site's provider id (PROVIDER_ID) into a provider object.
class TProviderManager final
{
public:
    // A new provider of the first registered class with the id; raises
    // EProviderError "Unkown provider id  : " + id when none is registered.
    std::unique_ptr<TProvider> GetInvProvider(qint32 id) const;
};

// Whether the provider writes its debug log under "_debug" (the program's /DEBUG
// or /PROVIDER switch, handed down at start-up); off by default.
std::function<bool()> &ProviderDebugLogSwitch();
