#pragma once

#include "InvProviderTypes.h"

#include <memory>

namespace fb {
class Connection;
class Transaction;
}

// The failure marker kept in PR_AUTHENTICATION_CODE when a send got no HTTP answer.
QString TransmissionFailureText();
// The kind of a stored failure marker: 3 "TimeOut", 2 "Failure_2", 1 "Failure_1",
// else 0. With 2 and 3 the provider may hold the document already: it is
// recovered, not sent again.
qint32 ProviderFailureKind(const QString &text);

// What the windows read of a document's PROVIDER row and series.
struct TProviderDocumentInfo
{
    qint32 RowId = -1; // PR_ID, -1 when the document has no row
    QString FileName;  // PR_FILENAME
    QString ExternalSystemId;
    QString Mark;
    QString AuthenticationCode;
    bool PdfAutoOpen = false; // the series' DS_PDFAUTOOPEN
};

// The PROVIDER rows of documents: one per document, created by its first stored
// result, completed by later successes. Every write runs in a short transaction
// of its own that does not wait for a locked row; a write that fails is rolled
// back and raises (the caller tells the user: the result must not be lost quietly).
class TProviderDocumentStore final
{
public:
    explicit TProviderDocumentStore(fb::Connection &connection);
    ~TProviderDocumentStore();

    // The document's PR_ID, -1 when there is none (or when an id is 0).
    qint32 FindRow(qint32 rcId, qint32 rcPos);
    // The results of a send or recovery: no row gives a new row (a failure marker
    // included); a row is updated only when a mark came back, so the first stored
    // failure marker stays until the document is accepted. PR_PUBLISH_STATUS is kept
    // only for public-sector series.
    void SaveResults(const TResponseRec &response, qint32 rcId, qint32 rcPos, qint32 userId);
    // The update of the result columns of an existing row.
    void UpdateResults(const TResponseRec &response, qint32 rcId, qint32 rcPos);
    void StoreFileName(const QString &fileName, qint32 rcId, qint32 rcPos);
    void StorePublishStatus(qint32 status, qint32 rcId, qint32 rcPos);
    void StoreCancellationMark(const QString &mark, qint32 rcId, qint32 rcPos);
    // The series' DS_PDFAUTOOPEN and the row's file, external id, mark and marker.
    TProviderDocumentInfo DocumentInfo(qint32 rcId, qint32 rcPos);
    // Whether the document's series is public-sector (DS_B2G = 'T').
    bool IsPublicSector(qint32 rcId, qint32 rcPos);

private:
    template<typename Work>
    void Write(Work &&work);

    fb::Connection &m_connection;
    std::unique_ptr<fb::Transaction> m_transaction;
};
