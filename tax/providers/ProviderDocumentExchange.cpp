/*
 * Carries saved documents to the invoicing provider and brings the answers back into the database,
 * with a journal file in between so that an accepted document survives a failed save. A send first
 * looks for pending journal entries of the same document, then journals its intent, calls the
 * provider, journals the answer, stores it and finally closes the entry. Recovery, status refresh,
 * cancellation and PDF upload call the provider without the journal. These operations share
 * Response for the current answer, RcId and RcPos for the row it belongs to, and View for what the
 * window shows.
 */
#include "ProviderDocumentExchange.h"

#include "InvProvider.h"
#include "ProviderDocumentStore.h"
#include "ProviderFiles.h"

#include <tax/mydata/AnswerJournal.h>

#include <core/appfolder.h>
#include <core/data/AppInfo.h>
#include <core/json/jsontext.h>
#include <core/security/SLib.h>
#include <core/text/environment.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <exception>

namespace {

// All texts are looked up under this one translation context, so the Greek literals passed in are
// the lookup keys; changing one detaches it from its translation.
QString SendTr(const char *text)
{
    return QCoreApplication::translate("TProviderSendForm", text);
}

// These names are written into the journal file. Renaming one makes entries left by an earlier run
// unrecognised, or their fields unread.
const QString JournalSendOperation = QStringLiteral("send");
const QString JournalExternalIdField = QStringLiteral("ExternalSystemId");
const QString JournalRcIdField = QStringLiteral("RC_ID");
const QString JournalRcPosField = QStringLiteral("RC_POS");
const QString JournalUserIdField = QStringLiteral("USER_ID");

// The separator keeps documents apart: 1 and 23 give "1/23", while 12 and 3 give "12/3". Without
// it both would share one key and one document could take over the other's pending send.
QString JournalDocumentKey(qint32 rcId, qint32 rcPos)
{
    return QString::number(rcId) + QLatin1Char('/') + QString::number(rcPos);
}

// The results of a send as the journal keeps them.
QByteArray JournalAnswerBytes(const TResponseRec &response)
{
    // The member names must match those read in JournalAnswerResponse. RawResponse is not kept, so
    // a result restored from the journal has no raw text to display.
    QJsonObject answer;
    answer.insert(QStringLiteral("mark"), response.Mark);
    answer.insert(QStringLiteral("uid"), response.Uid);
    answer.insert(QStringLiteral("authenticationCode"), response.AuthenticationCode);
    answer.insert(QStringLiteral("qrCode"), response.QrCode);
    answer.insert(QStringLiteral("externalSystemId"), response.ExternalSystemId);
    answer.insert(QStringLiteral("processId"), response.ProcessId);
    answer.insert(QStringLiteral("pdfFileUrl"), response.PdfFileUrl);
    answer.insert(QStringLiteral("publishStatus"), response.PublishStatus);
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

// Absent members and unparsable bytes both come out as empty strings. An empty Mark makes callers
// treat the entry as not accepted, so damaged bytes lead to a new send under the same id and not
// to storing blanks.
TResponseRec JournalAnswerResponse(const QByteArray &bytes)
{
    const QJsonObject answer = QJsonDocument::fromJson(bytes).object();
    TResponseRec response;
    response.Mark = answer.value(QStringLiteral("mark")).toString();
    response.Uid = answer.value(QStringLiteral("uid")).toString();
    response.AuthenticationCode = answer.value(QStringLiteral("authenticationCode")).toString();
    response.QrCode = answer.value(QStringLiteral("qrCode")).toString();
    response.ExternalSystemId = answer.value(QStringLiteral("externalSystemId")).toString();
    response.ProcessId = answer.value(QStringLiteral("processId")).toString();
    response.PdfFileUrl = answer.value(QStringLiteral("pdfFileUrl")).toString();
    response.PublishStatus = answer.value(QStringLiteral("publishStatus")).toString();
    return response;
}

QString ProviderExceptionText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

// Built from the program folder, so the path does not change with the working directory.
QString ProviderJournalPath()
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("providerjournal.txt"));
}

namespace {

// A secret of the account, stored scrambled; empty when it is not readable.
QString ProviderSecret(const QString &key)
{
    try {
        // Unscrambling may throw on a damaged value. Turning that into an empty string lets
        // ProviderMissingSettingsText report the secret as not set.
        return PasswordFromScrambledText(GetAppInfoValue(key, QString()));
    } catch (const std::exception &) {
        return QString();
    }
}

} // namespace

// Overwrites all four account members, with empty text for whatever is unset or unreadable.
// Nothing is checked here; ProviderMissingSettingsText does that.
void LoadProviderAccount(TProvider &provider)
{
    provider.SubscriptionKey = ProviderSecret(QStringLiteral("PROVIDER_KEY"));
    provider.UserName = GetAppInfoValue(QStringLiteral("PROVIDER_USERNAME"), QString());
    provider.Password = ProviderSecret(QStringLiteral("PROVIDER_PASSWORD"));
    provider.Url = GetAppInfoValue(QStringLiteral("PROVIDER_URL"), QString());
}

// An unset or non-numeric setting gives 0, which is also the value UploadDocumentFile requires
// before it uploads a PDF.
qint32 ProviderTransmissionType()
{
    return GetAppInfoValue(QStringLiteral("PROVIDER_TRANSMISSIONTYPE"), QString()).trimmed().toInt();
}

// PROVIDER_PC is a comma-separated list compared without regard to case or surrounding spaces:
// "pc1, Pc2" admits PC2. An empty list admits no computer, and the check on the computer's own
// name keeps an empty name from matching an empty list item.
bool ComputerMaySendToProvider()
{
    const QString computer = GetPCName().toUpper();
    const QStringList names = GetAppInfoData(QStringLiteral("PROVIDER_PC"), QString()).split(QLatin1Char(','));
    for (const QString &name : names) {
        if (!computer.isEmpty() && name.trimmed().toUpper() == computer)
            return true;
    }
    return false;
}

// Returns empty text when all four settings are filled. Otherwise the labels of the blank ones are
// joined into one message, so the user sees everything that is missing at once. Values of spaces
// only count as blank.
QString ProviderMissingSettingsText()
{
    const std::pair<QString, const char *> fields[] = {
        {GetAppInfoValue(QStringLiteral("PROVIDER_USERNAME"), QString()), "«Ονομα χρήστη»"},
        {ProviderSecret(QStringLiteral("PROVIDER_PASSWORD")), "«Κωδικός»"},
        {ProviderSecret(QStringLiteral("PROVIDER_KEY")), "«Subscription key»"},
        {GetAppInfoValue(QStringLiteral("PROVIDER_URL"), QString()), "«Διεύθυνση URL»"},
    };
    QStringList missing;
    for (const auto &[value, label] : fields) {
        if (value.trimmed().isEmpty())
            missing << QString::fromUtf8(label);
    }
    if (missing.isEmpty())
        return {};
    return SendTr("Το παραστατικό δεν στάλθηκε στον Πάροχο: δεν έχουν οριστεί %1. Συμπληρώστε τα στις "
                  "«Ρυθμίσεις παρόχου».")
        .arg(missing.join(QStringLiteral(", ")));
}

// Empty when the PDF is there. Both values go into a single arg call, so a "%2" inside the file
// name is not taken for a placeholder.
QString ProviderMissingPdfText(const QString &name)
{
    const QString file = name + QStringLiteral(".pdf");
    const QString path = ProviderInvoiceFile(file);
    if (!path.isEmpty() && QFileInfo::exists(path))
        return {};
    return SendTr("Το PDF του παραστατικού δεν στάλθηκε στον Πάροχο: δεν βρέθηκε το αρχείο «%1» στο φάκελο "
                  "«_Invoices». Με τύπο μετάδοσης «Αποστολή τιμολογίου PDF στον Πάροχο» το παραστατικό "
                  "τυπώνεται στον εκτυπωτή «%2»· ο τύπος μετάδοσης ορίζεται στις «Ρυθμίσεις παρόχου».")
        .arg(file, QStringLiteral("Kestrano Print to PDF"));
}

// Replaces only the characters of the first externalSystemId value, leaving the layout and member
// order of the built JSON as they were. With id B2, {"externalSystemId": "A1"} becomes
// {"externalSystemId": "B2"}. JSON without that member is returned unchanged. The id is inserted
// as is, so it must not contain characters that JSON needs escaped.
QByteArray WithExternalSystemId(const QByteArray &json, const QString &id)
{
    QString text = QString::fromUtf8(json);
    static const QRegularExpression member(QStringLiteral("(\"externalSystemId\"\\s*:\\s*\")([^\"]*)(\")"));
    const QRegularExpressionMatch match = member.match(text);
    if (!match.hasMatch())
        return json;
    text.replace(match.capturedStart(2), match.capturedLength(2), id);
    return text.toUtf8();
}

// The permission is decided once, here. The refusal line is added now because SendDocument later
// returns false without a message.
TProviderDocumentExchange::TProviderDocumentExchange(std::unique_ptr<TProvider> provider, fb::Connection &connection,
                                                     const QString &journalPath)
    : m_provider(std::move(provider))
    , m_store(std::make_unique<TProviderDocumentStore>(connection))
    , m_journal(std::make_unique<TAnswerJournal>(journalPath))
{
    Allowed = ComputerMaySendToProvider();
    if (!Allowed)
        View.ErrorLines.append(SendTr("Δεν υπάρχουν δικαιώματα αποστολής γι αυτόν τον υπολογιστή."));
}

// Defaulted here, where the includes make the store and journal types complete, as unique_ptr
// needs in order to delete them.
TProviderDocumentExchange::~TProviderDocumentExchange() = default;

// Status and memo are replaced, but the error line is appended, so lines of earlier failures stay
// visible.
void TProviderDocumentExchange::DisplayError(const QString &status, const QString &details, const QString &line)
{
    View.Status = status;
    View.StatusFailed = true;
    View.Memo = details;
    View.ErrorLines.append(line);
}

// The line reads like "[category] - 00010011 : message", and the raw answer goes to the memo.
void TProviderDocumentExchange::DisplayProviderError(const TErrorRec &error)
{
    DisplayError(SendTr("Σφάλμα"), FormatJson(error.RawResponse),
                 QLatin1Char('[') + error.ErrorCategory + QStringLiteral("] - ") + error.ErrorCode
                     + QStringLiteral(" : ") + error.ErrorMessage);
}

// Unlike DisplayError it leaves the memo alone, so the provider's answer stays on screen when only
// the database save failed.
void TProviderDocumentExchange::ReportStoreFailure(const QString &reason)
{
    View.Status = SendTr("Σφάλμα");
    View.StatusFailed = true;
    View.ErrorLines.append(SendTr("Το αποτέλεσμα του Παρόχου δεν αποθηκεύτηκε στη βάση: ") + reason);
}

// Expects Response to be filled already. The status is left to the caller.
void TProviderDocumentExchange::CopyResults()
{
    ResultMark = Response.Mark;
    ResultQrCode = Response.QrCode;
    ResultAuthenticationCode = Response.AuthenticationCode;
    ResultUid = Response.Uid;
    View.Memo = FormatJson(Response.RawResponse);
    View.Uid = Response.Uid;
    View.Mark = Response.Mark;
}

// The journal entry is closed only after the row is saved; in the other order a failed save would
// lose the result. A failure to close still returns true, which means SaveResults can run again
// later for the same document and answer.
bool TProviderDocumentExchange::StoreResults(const QString &entryId)
{
    try {
        m_store->SaveResults(Response, RcId, RcPos, UserId);
    } catch (const std::exception &error) {
        ReportStoreFailure(ProviderExceptionText(error));
        return false;
    }
    try {
        if (!entryId.isEmpty())
            m_journal->Finish(entryId);
    } catch (const std::exception &) {
        // The row is stored; a left-over entry is settled by the next look at the journal.
    }
    return true;
}

// Reads the row named by RcId and RcPos, so both must be set first. A negative RowId means no row
// was found, and then FileName and ExternalSystemId keep their values.
void TProviderDocumentExchange::ReadDocumentInfo()
{
    const TProviderDocumentInfo info = m_store->DocumentInfo(RcId, RcPos);
    PdfAutoOpen = info.PdfAutoOpen;
    if (info.RowId >= 0) {
        FileName = info.FileName;
        ExternalSystemId = info.ExternalSystemId;
    }
}

// Note the argument order: rcPos comes before rcId here and in CancelDocument, but after it in
// RecoverDocument and UploadDocumentFile. Both are qint32, so a swap compiles silently and
// addresses another row.
bool TProviderDocumentExchange::SendDocument(const QString &externalSystemId, const QByteArray &json, qint32 userId,
                                             qint32 rcPos, qint32 rcId, qint32 transmissionType)
{
    View.Status.clear();
    View.StatusFailed = false;
    ResultMark.clear();
    RcId = rcId;
    RcPos = rcPos;
    UserId = userId;
    if (!Allowed || !m_provider)
        return false;

    const QString key = JournalDocumentKey(rcId, rcPos);
    QString sendId = externalSystemId;
    QByteArray body = json;
    QStringList earlier;
    // A pending entry with a mark ends the call without contacting the provider, which prevents a
    // second submission. One without a mark may have reached the provider, so its id is taken
    // over; with several such entries the last one wins.
    for (const TAnswerJournal::TEntry &entry : m_journal->PendingFor(key)) {
        if (entry.Operation != JournalSendOperation)
            continue;
        const TResponseRec kept = entry.Answered ? JournalAnswerResponse(entry.Answer) : TResponseRec();
        if (!kept.Mark.isEmpty()) {
            // The provider accepted this document already; only its storing is missing.
            Response = kept;
            CopyResults();
            View.Status = SendTr("Success");
            if (!StoreResults(entry.Id))
                return false;
            ReadDocumentInfo();
            return true;
        }
        sendId = entry.Fields.value(JournalExternalIdField, sendId);
        earlier.append(entry.Id);
    }
    // The id inside the JSON must agree with the one passed to SendInvoice.
    if (sendId != externalSystemId)
        body = WithExternalSystemId(body, sendId);

    m_provider->TransmissionType = transmissionType;
    Response = TResponseRec();
    QString entryId;
    try {
        // The new entry is written before the earlier ones are closed, so an interruption between
        // the two steps still leaves the id on record. If journaling fails, nothing is sent.
        entryId = m_journal->Begin(JournalSendOperation, key,
                                   {{JournalExternalIdField, sendId},
                                    {JournalRcIdField, QString::number(rcId)},
                                    {JournalRcPosField, QString::number(rcPos)},
                                    {JournalUserIdField, QString::number(userId)}});
        for (const QString &id : earlier)
            m_journal->Finish(id);
    } catch (const std::exception &error) {
        DisplayError(SendTr("Σφάλμα"), QString(), SendTr("Η αποστολή δεν έγινε: ") + ProviderExceptionText(error));
        return false;
    }

    TErrorRec error;
    const bool ok = m_provider->SendInvoice(sendId, body, error, Response);
    // An answer may lack the id, yet the stored row and the later GetFiles call both use it.
    if (Response.ExternalSystemId.isEmpty())
        Response.ExternalSystemId = sendId;
    if (!ok) {
        // Set before the answer is journaled and stored, so both copies carry this text as the
        // authentication code.
        if (error.ErrorCode == QLatin1String("-1"))
            Response.AuthenticationCode = TransmissionFailureText();
    }
    try {
        // Journaled before the database is touched, so a mark received now can still be stored if
        // SaveResults fails.
        m_journal->RecordAnswer(entryId, JournalAnswerBytes(Response));
    } catch (const std::exception &) {
        // Without the answer the entry stays open: a later send keeps the same id.
    }

    bool sent = false;
    if (ok) {
        CopyResults();
        View.Status = SendTr("Success");
        sent = StoreResults(entryId);
    } else {
        View.Memo = FormatJson(Response.RawResponse);
        View.Uid = Response.Uid;
        View.Mark = Response.Mark;
        bool retrieved = false;
        // For these two codes the user may fetch the document already held under the same id.
        // Without an AskRecover callback the question counts as declined.
        if (error.ErrorCode == QLatin1String("00010011") || error.ErrorCode == QLatin1String("00010022")) {
            const QString question = SendTr("Σφάλμα : ") + error.ErrorCode + QStringLiteral("\r\n") + error.ErrorMessage
                                     + SendTr(" Να γίνει ανάκτηση των δεδομένων του;");
            if (AskRecover && AskRecover(question)) {
                TErrorRec recoverError;
                TResponseRec recovered;
                if (m_provider->GetDocument(sendId, recoverError, recovered)) {
                    Response = recovered;
                    CopyResults();
                    View.Status = SendTr("Success");
                    retrieved = true;
                }
            }
        }
        // A recovered answer replaced Response as a whole, so the id is set again. The outcome is
        // stored even when the send failed.
        Response.ExternalSystemId = sendId;
        StoreResults(entryId);
        if (!retrieved)
            DisplayProviderError(error);
    }

    // A failed download is shown in View but does not change the result, since the document itself
    // was sent and stored.
    if (transmissionType == 1 && sent)
        DownloadProviderFile();
    return sent;
}

// Works from Response.ExternalSystemId and receives the file details in a separate record, so the
// results of the send stay in Response.
void TProviderDocumentExchange::DownloadProviderFile()
{
    TErrorRec error;
    TResponseRec files;
    if (!m_provider->GetFiles(Response.ExternalSystemId, error, files)) {
        DisplayProviderError(error);
        return;
    }
    const QString name = files.FileName;
    bool downloaded = false;
    try {
        downloaded = DownloadFileHttps(files.DownloadUrl, QStringLiteral("_Invoices"), name);
        if (downloaded) {
            // The name is stored only after the file has arrived, and reading the row again
            // refreshes FileName.
            m_store->StoreFileName(name, RcId, RcPos);
            ReadDocumentInfo();
        }
    } catch (const std::exception &) {
        downloaded = false;
    }
    if (!downloaded)
        DisplayError(SendTr("Σφάλμα"), QString(), SendTr("Σφάλμα κάτα την λήψη του αρχείου : ") + name);
}

// Clears Response before the operation, so values of a previous document cannot pass for this
// one's. A provider error is displayed here; a caller only has to return on false.
template<typename Operation>
bool TProviderDocumentExchange::Call(Operation &&operation)
{
    if (!m_provider)
        return false;
    TErrorRec error;
    Response = TResponseRec();
    if (operation(error))
        return true;
    DisplayProviderError(error);
    return false;
}

// Runs one database write and turns an exception into a displayed failure and false. It does not
// involve the journal, unlike StoreResults.
template<typename Work>
bool TProviderDocumentExchange::Stored(Work &&work)
{
    try {
        work();
        return true;
    } catch (const std::exception &failure) {
        ReportStoreFailure(ProviderExceptionText(failure));
        return false;
    }
}

// True means the provider answered and any mark was stored. An answer without a mark is also true
// but stores nothing and sets StatusFailed, so callers need both. The row is saved with the UserId
// already held, as none is passed in.
bool TProviderDocumentExchange::RecoverDocument(const QString &externalSystemId, qint32 rcId, qint32 rcPos)
{
    if (!Call([&](TErrorRec &error) { return m_provider->GetDocument(externalSystemId, error, Response); }))
        return false;
    RcId = rcId;
    RcPos = rcPos;
    View.Memo = FormatJson(Response.RawResponse);
    View.Uid = Response.Uid;
    View.Mark = Response.Mark;
    View.Status = Response.Mark.isEmpty() ? SendTr("Απώλεια") : SendTr("Success");
    View.StatusFailed = Response.Mark.isEmpty();
    if (!Response.Mark.isEmpty()) {
        if (Response.ExternalSystemId.isEmpty())
            Response.ExternalSystemId = externalSystemId;
        return Stored([&] { m_store->SaveResults(Response, rcId, rcPos, UserId); });
    }
    return true;
}

// Only a numeric status is stored: " 2 " is saved as 2, while empty or other text returns false
// and leaves the row untouched.
bool TProviderDocumentExchange::RefreshPublishStatus(const QString &externalSystemId, qint32 rcId, qint32 rcPos)
{
    if (!Call([&](TErrorRec &error) { return m_provider->GetPublishStatus(externalSystemId, error, Response); }))
        return false;
    RcId = rcId;
    RcPos = rcPos;
    bool number = false;
    const int status = Response.PublishStatus.trimmed().toInt(&number);
    return number && Stored([&] { m_store->StorePublishStatus(status, rcId, rcPos); });
}

// True only says that the provider call succeeded. A missing cancellation mark or a failed save
// shows in View.StatusFailed. View.Mark then holds the cancellation mark, not the invoice's.
bool TProviderDocumentExchange::CancelDocument(const QString &externalSystemId, const QString &mark, qint32 rcPos,
                                               qint32 rcId)
{
    if (!Call([&](TErrorRec &error) { return m_provider->Cancel(externalSystemId, mark, error, Response); }))
        return false;
    RcId = rcId;
    RcPos = rcPos;
    View.Memo = FormatJson(Response.RawResponse);
    View.Uid = Response.Uid;
    View.Mark = Response.CancellationMark;
    View.Status = Response.CancellationMark.isEmpty() ? SendTr("Σφάλμα") : SendTr("Success");
    View.StatusFailed = Response.CancellationMark.isEmpty();
    if (!Response.CancellationMark.isEmpty())
        Stored([&] { m_store->StoreCancellationMark(Response.CancellationMark, rcId, rcPos); });
    return true;
}

// Runs only for transmission type 0 and waits up to fileWaitMs for the printed PDF. The steps
// depend on each other: the row gives the id, the upload request gives the address, the file goes
// there, and Finalize closes the upload. Failures after the request are told by the return value
// alone.
bool TProviderDocumentExchange::UploadDocumentFile(const QString &name, qint32 rcId, qint32 rcPos, int fileWaitMs)
{
    if (!m_provider || ProviderTransmissionType() != 0)
        return false;
    const QString pdf = ProviderInvoiceFile(name + QStringLiteral(".pdf"));
    if (pdf.isEmpty() || !WaitForFile(pdf, fileWaitMs))
        return false;
    RcId = rcId;
    RcPos = rcPos;
    try {
        ReadDocumentInfo();
        TFileRec file;
        file.ExternalSystemId = ExternalSystemId;
        file.FileName = name + QStringLiteral(".pdf");
        file.FileSize = static_cast<qint32>(PdfFileSize(pdf));
        TErrorRec error;
        Response = TResponseRec();
        if (!m_provider->UploadFileRequest(file, error, Response)) {
            DisplayProviderError(error);
            return false;
        }
        CopyResults();
        View.Status = SendTr("Success");
        if (!UploadFileToBlob(Response.UploadUrl, pdf))
            return false;
        m_provider->Clock().Wait(5000);
        // A separate record, so Finalize does not overwrite the upload answer in Response.
        TResponseRec finalized;
        if (!m_provider->Finalize(ExternalSystemId, error, finalized))
            return false;
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

// Stores accepted results left in the journal, for all documents and without a provider call.
// Entries without an answer or mark are skipped and do not make the result false; the document's
// next SendDocument picks up their id.
bool TProviderDocumentExchange::StoreJournalResults(TProviderDocumentStore &store, TAnswerJournal &journal)
{
    bool settled = true;
    for (const TAnswerJournal::TEntry &entry : journal.Pending()) {
        if (entry.Operation != JournalSendOperation || !entry.Answered)
            continue;
        const TResponseRec kept = JournalAnswerResponse(entry.Answer);
        if (kept.Mark.isEmpty())
            continue;
        // Caught per entry, so one failing row does not hold back the rest. The failed entry stays
        // pending for another attempt.
        try {
            store.SaveResults(kept, entry.Fields.value(JournalRcIdField).toInt(), entry.Fields.value(JournalRcPosField).toInt(),
                              entry.Fields.value(JournalUserIdField).toInt());
            journal.Finish(entry.Id);
        } catch (const std::exception &) {
            settled = false;
        }
    }
    return settled;
}
