#pragma once

#include "InvProviderTypes.h"

#include <QStringList>

#include <functional>
#include <memory>

class TAnswerJournal;
class TProvider;
class TProviderDocumentStore;

namespace fb {
class Connection;
}

// What the send window shows of the last exchange.
struct TProviderExchangeView
{
    QString Status;
    bool StatusFailed = false; // the status is shown in red
    QString Memo;              // the reply, laid out
    QString Uid;
    QString Mark;
    QStringList ErrorLines;    // the error panel is shown when not empty
};

// The journal file of the provider's sends under the program folder.
QString ProviderJournalPath();
// Fills the provider's account from PROVIDER_KEY, PROVIDER_USERNAME,
// PROVIDER_PASSWORD (stored scrambled) and PROVIDER_URL.
void LoadProviderAccount(TProvider &provider);
// PROVIDER_TRANSMISSIONTYPE as a number; 0 when it is not set.
qint32 ProviderTransmissionType();
// Whether this computer is one of the names in PROVIDER_PC (compared in upper case).
bool ComputerMaySendToProvider();
// What a send to the provider needs of the stored account (PROVIDER_URL,
// PROVIDER_USERNAME, PROVIDER_PASSWORD, PROVIDER_KEY) and does not find, said in one
// text that names the settings window; empty when nothing is missing.
QString ProviderMissingSettingsText();
// What the upload of the program's own PDF needs and does not find: the file
// "_Invoices/<name>.pdf" the document's print makes; empty when it is there.
QString ProviderMissingPdfText(const QString &name);
// The JSON with its "externalSystemId" value replaced by id.
QByteArray WithExternalSystemId(const QByteArray &json, const QString &id);

// Every exchange with the provider about one document, and the storing of its
// results in PROVIDER. A send is written to the answer journal before it goes out
// and its answer after it; the entry is closed once the result is stored. A send
// whose result was not stored goes again with the same external id, and an
// acceptance kept only in the journal is stored from there, never sent again.
class TProviderDocumentExchange final
{
public:
    // provider: the site's provider with its account loaded; journalPath: the
    // answer journal (ProviderJournalPath() in the program).
    TProviderDocumentExchange(std::unique_ptr<TProvider> provider, fb::Connection &connection,
                              const QString &journalPath);
    ~TProviderDocumentExchange();

    TProvider *Provider() const { return m_provider.get(); }
    TProviderDocumentStore &Store() const { return *m_store; }

    // This computer may send (PROVIDER_PC); when not, the view lists why.
    bool Allowed = false;
    // Asked, No as default, whether a document the provider reports as known
    // ("00010011", "00010022") is recovered instead; empty answers No.
    std::function<bool(const QString &question)> AskRecover;

    qint32 RcId = 0;
    qint32 RcPos = 0;
    qint32 UserId = 0;
    TResponseRec Response;
    QString ExternalSystemId;
    QString ResultMark;
    QString ResultQrCode;
    QString ResultAuthenticationCode;
    QString ResultUid;
    bool PdfAutoOpen = false;
    QString FileName;
    TProviderExchangeView View;

    bool SendDocument(const QString &externalSystemId, const QByteArray &json, qint32 userId, qint32 rcPos,
                      qint32 rcId, qint32 transmissionType);
    bool RecoverDocument(const QString &externalSystemId, qint32 rcId, qint32 rcPos);
    bool RefreshPublishStatus(const QString &externalSystemId, qint32 rcId, qint32 rcPos);
    bool CancelDocument(const QString &externalSystemId, const QString &mark, qint32 rcPos, qint32 rcId);
    // The upload of the program's own PDF "_Invoices/<name>.pdf" (transmission type
    // 0 only); waits up to fileWaitMs for the file.
    bool UploadDocumentFile(const QString &name, qint32 rcId, qint32 rcPos, int fileWaitMs = 10000);

    // The failure display: status in red, details in the memo, the line listed.
    void DisplayError(const QString &status, const QString &details, const QString &line);
    // DisplayError of a failed provider operation.
    void DisplayProviderError(const TErrorRec &error);
    // Re-reads the document's series and row (PdfAutoOpen, FileName, ExternalSystemId).
    void ReadDocumentInfo();

    // Stores the acceptances the journal kept and PROVIDER did not (a row that was
    // locked, a write that failed); true when nothing is left to store.
    static bool StoreJournalResults(TProviderDocumentStore &store, TAnswerJournal &journal);

private:
    // One provider operation on Response; a failure is displayed.
    template<typename Operation>
    bool Call(Operation &&operation);
    // One PROVIDER write; a failure is reported.
    template<typename Work>
    bool Stored(Work &&work);
    void CopyResults();
    bool StoreResults(const QString &entryId);
    void ReportStoreFailure(const QString &reason);
    void DownloadProviderFile();

    std::unique_ptr<TProvider> m_provider;
    std::unique_ptr<TProviderDocumentStore> m_store;
    std::unique_ptr<TAnswerJournal> m_journal;
};
