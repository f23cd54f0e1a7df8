#pragma once

#include <tax/providers/InvProviderTypes.h>

#include <QString>
#include <QStringList>

#include <functional>

class QUrl;

// The provider's entry points that other subsystems call: after a document is
// saved and during a card payment at the till.

// The four result texts of a send.
struct TProviderSendResult
{
    QString AuthenticationCode;
    QString Uid;
    QString QrCode;
    QString Mark;
};

// Sends a saved document by its series' send mode (1 ask with Yes as default, 2
// ask with No, 3 without asking, anything else nothing): builds its JSON, sends it
// and returns the results; an accepted document has a mark. A document that
// cannot be built is reported with "Παρουσιάστηκε σφάλμα στη δημιουργία του
// ψηφιακού παραστατικού " and nothing is sent. A failure is shown as the failure
// dialog when showOnFailure.
TProviderSendResult SendDocumentToProvider(const QString &externalSystemId, qint32 rcId, qint32 rcPos,
                                           bool showOnFailure, qint32 sendMode, qint32 userId);
// The send after a save. A computer that is not in PROVIDER_PC does not use the
// provider: no JSON is built, nothing asked or shown. A computer that is, but whose
// stored account lacks what a send needs, is told so once (when showOnFailure) and
// no JSON is built. Otherwise SendDocumentToProvider.
TProviderSendResult SendSavedDocumentToProvider(const QString &externalSystemId, qint32 rcId, qint32 rcPos,
                                                bool showOnFailure, qint32 sendMode, qint32 userId);
// Uploads the program's own PDF "_Invoices/<name>.pdf" of an accepted document when
// the transmission type is 0; a failure says "Σφάλμα στο ανέβασμα του αρχείου στον
// Πάροχο". The document is printed before the upload is asked for, so a PDF that is
// not there is not waited for: the user is told once what the upload needs.
void ProviderUploadDocumentFile(const QString &name, qint32 rcId, qint32 rcPos);
// The card-payment request of the till; never raises, an empty response means
// the payment was not granted.
void ProviderRequestPayment(const TProviderPaymentRec &payment, TResponseRec &response);

// The till's payment request (receipt number, "yyyy-mm-ddThh:nn:ssZ", series
// code, provider key, net total, payment amount, amount due, VAT total, the card
// terminal's id and NSP code, the transaction type's invoice type) through
// ProviderRequestPayment: true with the signature and its clear text when the
// provider granted it (signature and uid both given).
bool ProviderRequestTillPayment(const QStringList &request, QString &signature, QString &clearText);

// Opens an http(s) address with the desktop; false for any other text.
bool OpenProviderLink(const QString &url);
// Opens a PDF of "_Invoices" with the desktop when it is a plain name of an
// existing file; false otherwise.
bool OpenProviderPdf(const QString &fileName);
// How the desktop opens a link or file (QDesktopServices::openUrl; tests replace it).
std::function<bool(const QUrl &url)> &ProviderDesktopOpener();

// Runs a command of a provider window; what it raises (a document whose JSON
// cannot be built, a provider id that is not registered) is shown in an error
// box instead of leaving the event loop.
void RunShowingErrors(const std::function<void()> &command);
