/*
 * Implements the Parochos e-invoicing operations on top of one REST client object. An operation
 * normally calls EnsureToken first, posts a small JSON body to the address in Token.Url1, then
 * reads the reply from the client's ResponseText and copies the wanted members into the caller's
 * records. A call can fail in transport, or be answered with a reply that names an errorCode; both
 * make the operation return false. Sending an invoice and asking for its status also poll, because
 * the result may not be ready at once. All reply members pass through GetValue, which normalises
 * nulls and error categories.
 */
#include "Parochos.h"

#include "ParochosAPI.h"
#include "ParochosInvoiceJson.h"

#include <core/appfolder.h>
#include <core/json/jsonarray.h>
#include <core/json/jsondocument.h>
#include <core/json/jsontext.h>
#include <core/numbers/EConvertError.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

const QString CommunicationError = QStringLiteral("Communication error");

QByteArray BodyOf(const TJsonDocument &document)
{
    return document.ToText().toUtf8();
}

QByteArray ExternalSystemIdBody(const QString &externalSystemId)
{
    TJsonDocument body;
    body.AddString(QStringLiteral("externalSystemId"), externalSystemId);
    return BodyOf(body);
}

// "status" of a reply as an integer; a text that is not a number leaves the operation.
int ParochosStatus(const QString &reply)
{
    // GetValue turns a null status into empty text, which toInt rejects, so a reply without a
    // usable number raises EConvertError and ends the poll loop that asked for it.
    const QString text = TParochosProvider::GetValue(reply, QStringLiteral("status"));
    bool ok = false;
    const int status = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return status;
}

// The four error members of a reply; the reply itself when withRaw is set and the
// reply carries an error code.
void ReadParochosError(const QString &reply, TErrorRec &error, bool withSeverity)
{
    // The members are overwritten even when the reply has no error, which wipes the code left by
    // an earlier failed poll. RawResponse is not touched here, so callers set or clear it
    // themselves. Without withSeverity the previous ErrorSeverity stays as it was.
    error.ErrorCode = TParochosProvider::GetValue(reply, QStringLiteral("errorCode"));
    error.ErrorCategory = TParochosProvider::GetValue(reply, QStringLiteral("errorCategory"));
    error.ErrorMessage = TParochosProvider::GetValue(reply, QStringLiteral("errorMessage"));
    if (withSeverity)
        error.ErrorSeverity = TParochosProvider::GetValue(reply, QStringLiteral("errorSeverity"));
}

// Reads the error members of a reply; false, with the reply kept in the error
// record, when the reply carries an error code.
bool ParochosReplyOk(const QString &reply, TErrorRec &error, bool withSeverity)
{
    ReadParochosError(reply, error, withSeverity);
    if (error.ErrorCode.isEmpty())
        return true;
    error.RawResponse = reply;
    return false;
}

void ReadToken(const QString &reply, TTokenRec &token, const QTimeZone &zone, bool withUrl)
{
    token.Jwt = TParochosProvider::GetValue(reply, QStringLiteral("jwt"));
    // Expiry texts are converted to local time because EnsureToken compares them with
    // Clock().Now(). An unreadable text gives an invalid QDateTime, which EnsureToken treats as
    // expired.
    token.JwtExpiration =
        TParochosProvider::ProviderDateTime(TParochosProvider::GetValue(reply, QStringLiteral("jwtExpiration")), zone);
    token.JwtRefreshToken = TParochosProvider::GetValue(reply, QStringLiteral("jwtRefreshToken"));
    token.JwtRefreshTokenExpiration = TParochosProvider::ProviderDateTime(
        TParochosProvider::GetValue(reply, QStringLiteral("jwtRefreshTokenExpiration")), zone);
    // With withUrl false, Url1 of the target record keeps its previous value.
    if (withUrl)
        token.Url1 = TParochosProvider::GetValue(reply, QStringLiteral("url1"));
    token.RawResponse = reply;
}

// The members of a status reply that GetDocument and SendInvoice keep.
void ReadDocumentStatus(const QString &reply, TResponseRec &response)
{
    // Each call replaces all of these fields, so after several polls the response holds the values
    // of the last answered one, not a mixture.
    const auto value = [&reply](const char *key) { return TParochosProvider::GetValue(reply, QLatin1String(key)); };
    response.AuthenticationCode = value("authenticationCode");
    response.QrCode = value("qrCode");
    response.PdfFileUrl = value("pdfFileUrl");
    response.CancellationMark = value("cancellationMark");
    response.Uid = value("uid");
    response.Mark = value("mark");
    response.ProcessId = value("processId");
    response.ExternalSystemId = value("externalSystemId");
    response.PublishStatus = value("publishStatus");
    response.RawResponse = reply;
}

// Keeps letters, digits, blank, "-", "_" and "." of a log name (no separator, no
// leading dot), so that a document's series cannot lead the file elsewhere.
QString SafeLogName(const QString &name)
{
    // For example "../A/12" first becomes "..A12" and then "A12". Letters of any alphabet are
    // kept, so Greek series stay readable. A name with nothing left, such as "/", falls back to
    // "provider".
    QString safe;
    for (const QChar c : name)
        if (c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_' || c == u'.')
            safe += c;
    while (safe.startsWith(u'.'))
        safe.remove(0, 1);
    return safe.isEmpty() ? QStringLiteral("provider") : safe;
}

} // namespace

TParochosProvider::TParochosProvider()
    : m_api(std::make_unique<TParochosRestApi>())
{
    Name = QStringLiteral("Parochos Online");
    Code = QStringLiteral("019");
}

TParochosProvider::~TParochosProvider() = default;

QString TParochosProvider::GetValue(const QString &reply, const QString &key)
{
    // The translation looks only at the value and not at the key. A text that matches none of the
    // cases is returned unchanged.
    const QString value = JsonValue(reply, key);
    // A JSON null arrives here as the text "null". Returning an empty string lets callers test
    // errorCode with isEmpty(), so a null error code counts as no error.
    if (value == QLatin1String("null"))
        return QString();
    if (value == QLatin1String("TED"))
        return QStringLiteral("Provider Technical error");
    if (value == QLatin1String("BED"))
        return QStringLiteral("Provider Business error");
    if (value == QLatin1String("TTA"))
        return QStringLiteral("Technical error by Tax Authorities");
    if (value == QLatin1String("BTA"))
        return QStringLiteral("Business error by Tax Authorities");
    return value;
}

QDateTime TParochosProvider::ProviderDateTime(const QString &text, const QTimeZone &zone)
{
    // The parts are cut at fixed positions, so the text must look like
    // "2024-05-01T10:20:30.1234567Z". That gives the date 2024-05-01, the time 10:20:30 and, from
    // the first three digits after the dot, 123 milliseconds. Without a "T" the whole text is the
    // date and the time is midnight.
    const qsizetype t = text.indexOf(u'T');
    const QString datePart = t < 0 ? text : text.left(t);
    const QString timePart = t < 0 ? QString() : text.mid(t + 1);
    const QDate date(datePart.mid(0, 4).toInt(), datePart.mid(5, 2).toInt(), datePart.mid(8, 2).toInt());
    int milliseconds = 0;
    const qsizetype dot = timePart.indexOf(u'.');
    if (dot >= 0)
        milliseconds = timePart.mid(dot + 1, 3).toInt();
    const QTime time(timePart.mid(0, 2).toInt(), timePart.mid(3, 2).toInt(), timePart.mid(6, 2).toInt(),
                     milliseconds);
    // An impossible time falls back to midnight, while an impossible date makes the whole result
    // invalid.
    QDateTime result(date, time.isValid() ? time : QTime(0, 0));
    if (!date.isValid())
        return QDateTime();
    if (text.contains(u'Z') && zone.isValid()) {
        // The zone's offset in whole hours, daylight saving included when in force.
        const QDateTime utc(date, result.time(), Qt::UTC);
        // Adding seconds carries over into the date: 2024-05-01 22:30 with "Z" in a zone three
        // hours ahead becomes 2024-05-02 01:30. Text without "Z" is taken as local already and is
        // not shifted.
        result = result.addSecs(qint64(zone.offsetFromUtc(utc) / 3600) * 3600);
    }
    return result;
}

void TParochosProvider::SetStatus(qint32 number, const QString &text)
{
    // Stored before the callback test, so the last status can be read even when no window listens.
    LastStatus = text;
    if (!StatusControl)
        return;
    StatusControl(QString::number(number) + u':' + text);
    // Lets windows repaint between the blocking steps. It also delivers user input, so handlers
    // can run in the middle of an operation.
    QCoreApplication::processEvents();
}

void TParochosProvider::WriteDebugLog(const QString &logName, const QString &text) const
{
    // The first test asks whether a switch is installed, the second calls it. Calling an empty
    // std::function would throw std::bad_function_call. Leaving here also avoids the formatting
    // work when logging is off.
    if (!ProviderDebugLogSwitch() || !ProviderDebugLogSwitch()())
        return;
    const QString line = Clock().Now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss.zzz")) + QStringLiteral(" - ")
        + FormatJson(text) + QStringLiteral("\r\n");
    const QString folder = QDir(ProgramFolder()).filePath(QStringLiteral("_debug"));
    // mkdir also returns false when the folder exists, so its result is not used. The open below
    // decides: if the file cannot be opened the entry is dropped and the provider operation
    // carries on.
    QDir().mkdir(folder);
    QFile file(QDir(folder).filePath(SafeLogName(logName) + QStringLiteral(".txt")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line.toUtf8());
}

bool TParochosProvider::Login(TErrorRec &error)
{
    TJsonDocument body;
    body.AddString(QStringLiteral("subscriptionKey"), SubscriptionKey);
    body.AddString(QStringLiteral("Email"), UserName);
    body.AddString(QStringLiteral("password"), Password);
    if (!m_api->LoginToSubscription(BodyOf(body), error))
        return false;
    // The credentials go into LoginToken and not into Token; EnsureToken decides how they are
    // used.
    ReadToken(m_api->ResponseText, LoginToken, Clock().Zone(), true);
    return true;
}

bool TParochosProvider::Refresh(const QString &jwt, const QString &refreshToken, TErrorRec &error)
{
    TJsonDocument body;
    body.AddString(QStringLiteral("token"), jwt);
    body.AddString(QStringLiteral("refreshToken"), refreshToken);
    if (!m_api->RefreshToken(BodyOf(body), error))
        return false;
    // The refresh reply is read without an address, hence withUrl is false and Url1 is not taken
    // from it.
    ReadToken(m_api->ResponseText, RefreshedToken, Clock().Zone(), false);
    return true;
}

// Chooses the cheapest way to a usable token: log in when there is none, reuse the current one,
// refresh it, or log in again. With a token valid until 10:00 and a refresh token until 18:00, a
// call at 10:00 reuses, one at 10:01 refreshes and one at 18:00 logs in, because the first
// comparison includes the limit and the second does not. Each successful path puts a token into
// the client before returning true.
bool TParochosProvider::EnsureToken(TErrorRec &error)
{
    m_api->BaseUrl = Url;
    if (Token.Jwt.isEmpty()) {
        if (!Login(error))
            return false;
        m_api->Token = LoginToken.Jwt;
        // The whole record is copied, because later calls need its Url1 as well as the token
        // itself.
        Token = LoginToken;
        return true;
    }
    const QDateTime now = Clock().Now();
    if (Token.JwtExpiration.isValid() && now <= Token.JwtExpiration) {
        m_api->Token = Token.Jwt;
        return true;
    }
    if (Token.JwtRefreshTokenExpiration.isValid() && now < Token.JwtRefreshTokenExpiration) {
        if (!Refresh(Token.Jwt, Token.JwtRefreshToken, error))
            return false;
        m_api->Token = RefreshedToken.Jwt;
        return true;
    }
    if (!Login(error))
        return false;
    m_api->Token = LoginToken.Jwt;
    return true;
}

bool TParochosProvider::TestLogin(TErrorRec &error)
{
    // Goes to the server on each call and leaves Token, LoginToken and RefreshedToken alone, so
    // testing an account does not replace the credentials in use.
    m_api->BaseUrl = Url;
    TJsonDocument body;
    body.AddString(QStringLiteral("subscriptionKey"), SubscriptionKey);
    body.AddString(QStringLiteral("email"), UserName);
    body.AddString(QStringLiteral("password"), Password);
    if (!m_api->LoginToSubscription(BodyOf(body), error))
        return false;
    // An answer that names an error is a refused account, not a working one.
    return ParochosReplyOk(m_api->ResponseText, error, true);
}

void TParochosProvider::PaymentJson(const TProviderPaymentRec &payment, QString &json)
{
    bool ok = false;
    // The number is parsed and written back as text, which removes blanks and leading zeros: "
    // 0042 " is sent as "42". Anything that is not an integer raises EConvertError before json is
    // changed.
    const qlonglong aa = payment.InvoiceAA.trimmed().toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(payment.InvoiceAA));
    TJsonDocument body;
    body.AddString(QStringLiteral("externalSystemId"), payment.ExternalSystemId);
    body.AddString(QStringLiteral("issuerVatNumber"), payment.IssuerVatNumber);
    body.AddString(QStringLiteral("invoiceIssueDate"), payment.InvoiceIssueDate);
    body.AddString(QStringLiteral("companyBranch"), payment.CompanyBranch);
    body.AddString(QStringLiteral("invoiceType"), payment.InvoiceType);
    body.AddString(QStringLiteral("invoiceSeries"), payment.InvoiceSeries);
    body.AddString(QStringLiteral("invoiceAA"), QString::number(aa));
    body.AddFloat(QStringLiteral("netValue"), payment.NetValue);
    body.AddFloat(QStringLiteral("vatAmount"), payment.VatAmount);
    body.AddFloat(QStringLiteral("totalValue"), payment.TotalValue);
    body.AddFloat(QStringLiteral("paymentAmount"), payment.PaymentAmount);
    body.AddString(QStringLiteral("terminalId"), payment.TerminalId);
    body.AddString(QStringLiteral("nspCode"), payment.NspCode);
    json = body.ToText();
}

bool TParochosProvider::SendInvoice(const QString &externalSystemId, const QByteArray &json, TErrorRec &error,
                                    TResponseRec &response)
{
    // Emptied first, so that an early return cannot leave results of a previous document in the
    // record.
    response = {};
    const QString text = QString::fromUtf8(json);
    // Series and number name the log, so the steps of one document collect in one file: "A" and
    // "12" give A12.txt.
    const QString logName = GetValue(text, QStringLiteral("series")) + GetValue(text, QStringLiteral("aa"));
    bool done = false;
    // The steps run inside a lambda so that each early return still reaches the closing separator
    // line of the log. done stays false unless a poll sets it. An exception, such as the one from
    // ParochosStatus, skips both the separator and the return value.
    [&] {
        SetStatus(0, QStringLiteral("Αρχικοποίηση"));
        WriteDebugLog(logName, QStringLiteral("Token-Request"));
        if (!EnsureToken(error)) {
            WriteDebugLog(logName, QStringLiteral("Init-Response-Error"));
            // A failure with neither code nor message is reported as a time-out. The "TimeOut"
            // marker in AuthenticationCode lets the caller tell it from an error named by the
            // provider.
            if (error.ErrorCode.isEmpty() && error.ErrorMessage.isEmpty()) {
                error.ErrorCode = QStringLiteral("999");
                error.ErrorMessage = QStringLiteral("Init Timeout");
                error.ErrorCategory = CommunicationError;
                response.AuthenticationCode = QStringLiteral("TimeOut");
            }
            WriteDebugLog(logName, error.ErrorCode + QStringLiteral(" : ") + error.ErrorMessage);
            return;
        }
        SetStatus(0, QStringLiteral("Αποστολή Παραστατικού"));
        WriteDebugLog(logName, QStringLiteral("Token-Response"));
        WriteDebugLog(logName, QStringLiteral("Invoice-Request"));
        WriteDebugLog(logName, text);
        if (!m_api->Send(Token.Url1, json, error)) {
            WriteDebugLog(logName, QStringLiteral("Invoice-Response-Error"));
            WriteDebugLog(logName, error.ErrorCode + QStringLiteral(" : ") + error.ErrorMessage);
            return;
        }
        const QString sendReply = m_api->ResponseText;
        ReadParochosError(sendReply, error, true);
        // Kept here even for an accepted invoice; the first answered poll clears it again.
        error.RawResponse = sendReply;
        WriteDebugLog(logName, QStringLiteral("Invoice-Response"));
        WriteDebugLog(logName, sendReply);
        // A rejected invoice is not polled, since the error members already hold the outcome.
        if (!error.ErrorCode.isEmpty())
            return;

        const QByteArray pollBody = ExternalSystemIdBody(externalSystemId);
        int n = 0;
        // At most six polls. Each is preceded by 500 ms and, when not finished, followed by 1500
        // ms times the polls made so far: 1.5 s, 3 s and so on up to 9 s. Six unfinished polls
        // therefore wait 3 s plus 31.5 s, or 34.5 s in all, besides the time of the requests.
        do {
            SetStatus(0, QStringLiteral("Λήψη δεδομένων - ") + QString::number(n));
            Clock().Wait(500);
            WriteDebugLog(logName, QStringLiteral("Status-Request-") + QString::number(n));
            WriteDebugLog(logName, QString::fromUtf8(pollBody));
            if (m_api->GetStatus(Token.Url1, pollBody, error)) {
                const QString reply = m_api->ResponseText;
                ReadDocumentStatus(reply, response);
                ReadParochosError(reply, error, true);
                error.RawResponse.clear();
                WriteDebugLog(logName, QStringLiteral("Status-Response-") + QString::number(n));
                WriteDebugLog(logName, reply);
                // An answer naming an error carries no status to read.
                if (!error.ErrorCode.isEmpty()) {
                    error.RawResponse = reply;
                    return;
                }
                const bool pdfUploaded =
                    GetValue(reply, QStringLiteral("pdfUploaded")).toUpper() == QLatin1String("TRUE");
                // Status 1 alone is enough except for transmission type 1. There a reply with
                // status 1 and pdfUploaded "false" counts as unfinished and is polled again.
                done = ParochosStatus(reply) == 1 && (TransmissionType != 1 || pdfUploaded);
            } else {
                WriteDebugLog(logName, QStringLiteral("Status-Response-Error"));
                WriteDebugLog(logName, error.ErrorCode + QStringLiteral(" : ") + error.ErrorMessage);
                // Code 400 ends the polling at once. Other failed requests use up one of the six
                // attempts and are tried again, and a later clean answer clears their error code.
                if (error.ErrorCode == QLatin1String("400"))
                    return;
            }
            ++n;
            if (!done)
                Clock().Wait(n * 1500);
        } while (!done && n < 6);
        // Written only when no error code remains, so when the last poll failed in transport its
        // own error is reported rather than the time-out. The marker must be set after the loop,
        // because each answered poll overwrites AuthenticationCode.
        if (!done && n == 6 && error.ErrorCode.isEmpty()) {
            error.ErrorCode = QStringLiteral("999");
            error.ErrorCategory = CommunicationError;
            error.ErrorMessage = QStringLiteral("Time Out");
            error.ErrorSeverity.clear();
            response.AuthenticationCode = QStringLiteral("TimeOut");
            WriteDebugLog(logName, QStringLiteral("Time Out"));
        }
    }();
    WriteDebugLog(logName, QString(95, u'='));
    return done;
}

void TParochosProvider::BuildInvoiceJson(const QString &externalSystemId, const QString &identifier,
                                         const QString &printProfileCode, qint32 transmissionType,
                                         quint8 publishType, const TProviderInvoiceData &data, QString &json)
{
    // Cleared before building, so the list never mixes two documents. json is assigned only after
    // the builder returns; if it throws, the caller's text is unchanged and the old list is
    // already gone.
    MissingMembers.clear();
    json = BuildParochosInvoiceJson(*this, externalSystemId, identifier, printProfileCode, transmissionType,
                                    publishType, data, &MissingMembers);
}

bool TParochosProvider::RequestPayment(const QByteArray &json, TErrorRec &error, TResponseRec &response)
{
    const QString text = QString::fromUtf8(json);
    SetStatus(0, QStringLiteral("Αιτημα πληρωμής με κάρτα"));
    // These are the member names that PaymentJson writes; they differ from the "series" and "aa"
    // that SendInvoice looks up.
    const QString logName =
        GetValue(text, QStringLiteral("invoiceSeries")) + GetValue(text, QStringLiteral("invoiceAA"));
    WriteDebugLog(logName, QStringLiteral("Token-Request"));
    // Unlike SendInvoice, a failed log-in passes the error on as it stands, with no time-out code
    // filled in.
    if (!EnsureToken(error))
        return false;
    WriteDebugLog(logName, QStringLiteral("Token-Response"));
    WriteDebugLog(logName, QStringLiteral("Payment-Request"));
    WriteDebugLog(logName, text);
    if (!m_api->RequestPayment(Token.Url1, json, error))
        return false;
    // One request and one answer, without polling. response is written only once the reply is
    // known to carry no error code, so after a failure it still holds what the caller passed in.
    const QString reply = m_api->ResponseText;
    ReadParochosError(reply, error, true);
    WriteDebugLog(logName, QStringLiteral("Payment-Response"));
    WriteDebugLog(logName, reply);
    if (!error.ErrorCode.isEmpty()) {
        error.RawResponse = reply;
        return false;
    }
    response.Signature = GetValue(reply, QStringLiteral("signature"));
    response.Uid = GetValue(reply, QStringLiteral("uid"));
    response.Timestamp = GetValue(reply, QStringLiteral("timestamp"));
    response.SignatureClearText = GetValue(reply, QStringLiteral("signatureClearText"));
    response.RawResponse = reply;
    return true;
}

bool TParochosProvider::GetFiles(const QString &externalSystemId, TErrorRec &error, TResponseRec &response)
{
    if (!EnsureToken(error))
        return false;
    TJsonDocument body;
    body.AddString(QStringLiteral("externalSystemId"), externalSystemId);
    // Only the PDF is asked for. The reply gives an address and a file name; the file itself is
    // not fetched here.
    body.AddArray(QStringLiteral("fileIdentifiers"))->AddString(QStringLiteral("pdf"));
    if (!m_api->GetFiles(Token.Url1, BodyOf(body), error))
        return false;
    const QString reply = m_api->ResponseText;
    if (!ParochosReplyOk(reply, error, true))
        return false;
    response.DownloadUrl = GetValue(reply, QStringLiteral("downloadUrl"));
    response.FileName = GetValue(reply, QStringLiteral("fileName"));
    response.RawResponse = reply;
    return true;
}

namespace {

// The status poll of GetDocument and GetPublishStatus: at most six requests, done
// at "status" 1; full chooses the members read.
bool PollParochosStatus(TParochosProvider &provider, const QString &externalSystemId, bool full, TErrorRec &error,
                        TResponseRec &response)
{
    // Also guarantees that the short form, which sets only PublishStatus and RawResponse, leaves
    // the other fields empty.
    response = {};
    provider.SetStatus(0, QStringLiteral("Αρχικοποίηση"));
    if (!provider.EnsureToken(error))
        return false;
    const QByteArray body = ExternalSystemIdBody(externalSystemId);
    // Uses the same waits as SendInvoice: 500 ms before each request and 1.5 s to 9 s after an
    // unfinished one. n runs from 0 to 5, and the check at the top ends the loop at 6.
    for (int n = 0;; ++n) {
        // Running out of attempts adds no error text of its own, so the false result can come with
        // an empty ErrorCode. Callers must go by the return value.
        if (n > 5)
            return false;
        provider.SetStatus(0, QStringLiteral("Λήψη δεδομένων - ") + QString::number(n));
        provider.Clock().Wait(500);
        bool done = false;
        if (provider.Api().GetStatus(provider.Token.Url1, body, error)) {
            const QString reply = provider.Api().ResponseText;
            if (full) {
                ReadDocumentStatus(reply, response);
            } else {
                response.PublishStatus = TParochosProvider::GetValue(reply, QStringLiteral("publishStatus"));
                response.RawResponse = reply;
            }
            ReadParochosError(reply, error, true);
            error.RawResponse.clear();
            if (!error.ErrorCode.isEmpty()) {
                error.RawResponse = reply;
                return false;
            }
            // Only the status counts here; TransmissionType and the PDF upload play no part,
            // unlike in SendInvoice.
            done = ParochosStatus(reply) == 1;
        } else if (error.ErrorCode == QLatin1String("400")) {
            return false;
        }
        if (done)
            return true;
        provider.Clock().Wait((n + 1) * 1500);
    }
}

} // namespace

bool TParochosProvider::GetPublishStatus(const QString &externalSystemId, TErrorRec &error, TResponseRec &response)
{
    return PollParochosStatus(*this, externalSystemId, false, error, response);
}

bool TParochosProvider::GetDocument(const QString &externalSystemId, TErrorRec &error, TResponseRec &response)
{
    return PollParochosStatus(*this, externalSystemId, true, error, response);
}

bool TParochosProvider::UploadFileRequest(const TFileRec &file, TErrorRec &error, TResponseRec &response)
{
    if (!EnsureToken(error))
        return false;
    TJsonDocument body;
    body.AddString(QStringLiteral("externalSystemId"), file.ExternalSystemId);
    body.AddString(QStringLiteral("fileName"), file.FileName);
    body.AddFloat(QStringLiteral("fileSize"), file.FileSize);
    if (!m_api->UploadFileRequest(Token.Url1, BodyOf(body), error))
        return false;
    const QString reply = m_api->ResponseText;
    if (!ParochosReplyOk(reply, error, false))
        return false;
    // This call only announces the name and size. The caller receives the upload address and the
    // file's bytes are not sent here.
    response.UploadUrl = GetValue(reply, QStringLiteral("uploadUrl"));
    response.Status = GetValue(reply, QStringLiteral("status"));
    response.RawResponse = reply;
    return true;
}

bool TParochosProvider::Finalize(const QString &externalSystemId, TErrorRec &error, TResponseRec &response)
{
    if (!EnsureToken(error))
        return false;
    if (!m_api->Finalize(Token.Url1, ExternalSystemIdBody(externalSystemId), error))
        return false;
    const QString reply = m_api->ResponseText;
    if (!ParochosReplyOk(reply, error, false))
        return false;
    // The status is handed on as text and not checked, so true means that the reply named no
    // error, not that the status has a certain value.
    response.Status = GetValue(reply, QStringLiteral("status"));
    response.RawResponse = reply;
    return true;
}

bool TParochosProvider::CreditsUsage(TErrorRec &error, TResponseRec &response)
{
    if (!EnsureToken(error))
        return false;
    if (!m_api->CreditsUsageInfo(Token.Url1, QString(), error))
        return false;
    const QString reply = m_api->ResponseText;
    if (!ParochosReplyOk(reply, error, false))
        return false;
    // The figures stay as the provider's texts; nothing is converted, so an odd format cannot
    // raise an error here.
    response.Balance = GetValue(reply, QStringLiteral("balance"));
    response.Description = GetValue(reply, QStringLiteral("description"));
    response.EndDate = GetValue(reply, QStringLiteral("endDate"));
    response.Total = GetValue(reply, QStringLiteral("total"));
    response.RawResponse = reply;
    return true;
}

bool TParochosProvider::Cancel(const QString &externalSystemId, const QString &mark, TErrorRec &error,
                               TResponseRec &response)
{
    if (!EnsureToken(error))
        return false;
    TJsonDocument body;
    body.AddString(QStringLiteral("externalSystemId"), externalSystemId);
    body.AddString(QStringLiteral("mark"), mark);
    if (!m_api->Cancel(Token.Url1, BodyOf(body), error))
        return false;
    const QString reply = m_api->ResponseText;
    if (!ParochosReplyOk(reply, error, false))
        return false;
    response.Status = GetValue(reply, QStringLiteral("status"));
    // The cancellation has its own mark, returned beside the status; the mark of the original
    // document is only sent and is not copied to response.Mark.
    response.CancellationMark = GetValue(reply, QStringLiteral("cancellationMark"));
    response.RawResponse = reply;
    return true;
}
