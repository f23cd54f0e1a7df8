#pragma once

#include "VJsonData.h"

#include <QDate>

namespace fb {
class Transaction;
}
class TProvider;
struct TMissingJsonMember;

// The kind of a document for the provider, decided from its series.
enum class TProviderDocumentKind {
    Retail,       // retail receipt (B2C): the series' DK_ID is 0, empty or 46
    Invoice,      // invoice (B2B)
    PublicSector, // public-sector invoice (B2G): DS_B2G = 'T'
};

// The eleven data sets of one saved document (RECEIPT row RC_ID, RC_POS) that feed
// the provider's invoice JSON, read once and prepared in memory. The header row
// also carries the values only the windows read, under their column names:
// DS_TRANS_TYPE, PR_EXTERNAL_SYSTEMID, PR_AUTHENTICATION_CODE, PR_MARK,
// PR_PDFFILEURL, PR_QRCODE, PR_FILENAME, DS_B2G, DS_PRINTCODE, DK_ID, RC_DOC,
// H_DSNAME, H_DOCTYPE, H_INVOICENAME, H_VATEXEMPTIONCODE, H_VATEXEMPTIONUBL,
// H_ISSUEDATE, H_ISSUETIME.
class TProviderDocumentData final
{
public:
    // Reads the document on the transaction (the main database module's when none
    // is given). A document that does not exist leaves the header without a row.
    void Open(qint32 rcId, qint32 rcPos, fb::Transaction *transaction = nullptr);

    qint32 RcId() const { return m_rcId; }
    qint32 RcPos() const { return m_rcPos; }
    const TJsonDataSet &Issuer() const { return m_issuer; }
    const TJsonDataSet &Counterpart() const { return m_counterpart; }
    const TJsonDataSet &Delivery() const { return m_delivery; }
    const TJsonDataSet &Header() const { return m_header; }
    const TJsonDataSet &Lines() const { return m_lines; }
    const TJsonDataSet &Payments() const { return m_payments; }
    const TJsonDataSet &Summary() const { return m_summary; }
    const TJsonDataSet &PublishDetails() const { return m_publishDetails; }
    const TJsonDataSet &Messages() const { return m_messages; }
    const TJsonDataSet &LoadingAddress() const { return m_loading; }
    const TJsonDataSet &CompletionAddress() const { return m_completion; }

    // A value of the header row; null when the document was not found.
    QVariant HeaderValue(const QString &name) const;
    TProviderDocumentKind Kind() const;
    // The header's DS_TRANS_TYPE as an integer (0 when it is not a number).
    qint32 TransmissionType() const;

    // Prepares the data sets as the window shows them (today decides the delayed
    // process code) and builds the invoice JSON with identifier "Parochos": compact
    // text, also kept laid out for display. Sets provider.DelayedProcessCode.
    // Required members left null are told once, in one text through
    // provider.OnWarning (ProviderMissingValuesText). Raises EProviderError for a
    // document the JSON cannot be built from.
    QString BuildDocumentJson(TProvider &provider, const QString &externalSystemId,
                              const QDate &today = QDate::currentDate());
    // The last JSON built, laid out.
    QString FormattedJson() const { return m_formattedJson; }

private:
    void Prepare();

    qint32 m_rcId = 0;
    qint32 m_rcPos = 0;
    TJsonDataSet m_issuer, m_counterpart, m_delivery, m_header, m_lines, m_payments, m_summary, m_publishDetails,
        m_messages, m_loading, m_completion;
    QString m_formattedJson;
};

// The one warning about the required members a document's JSON lacks: the
// document, each member (with the lines it is missing on) and where its value is
// set. The issuer's tax number is left out: the company-identity warning of the
// send tells it. Empty when nothing but that is missing.
QString ProviderMissingValuesText(const QString &document, const QString &invoiceType,
                                  const QList<TMissingJsonMember> &missing);

// Opens the document's data sets and builds its invoice JSON: the widget-free
// core of the details window's BuildDocumentJson. json receives the compact text.
void BuildProviderDocumentJson(TProvider &provider, const QString &externalSystemId, qint32 rcId, qint32 rcPos,
                               QString &json, QString *formattedJson = nullptr);
