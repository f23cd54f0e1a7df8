/*
 * Sends requests to the tax platform over one HTTPS client and turns each outcome into the state
 * of Response. The public calls build a URL from BaseUrl and hand it to Get or Post, which clear
 * the previous answer, run the request under a total time limit and pass the result to TakeAnswer.
 * There a completed answer is loaded and then parsed, while a failed one becomes a technical
 * error. Paging keys left in Response by one fetch shape the URL of the next, so calls on one
 * object depend on their order.
 */
#include "MyDataLib.h"

#include <core/net/HttpsClient.h>
#include <core/numbers/EConvertError.h>

#include <algorithm>
#include <limits>

namespace {

// The mark is escaped, so characters such as & in it cannot start another query parameter.
QString MarkQuery(const QString &mark)
{
    return QStringLiteral("?mark=") + THttpsClient::EscapeQueryValue(mark);
}

} // namespace

TMyData::TMyData(const QString &userId, const QString &subscriptionKey)
    : m_http(std::make_unique<THttpsClient>())
{
    m_http->SetContentType(QStringLiteral("text/xml"));
    m_http->SetHeader(QStringLiteral("aade-user-id"), userId);
    m_http->SetHeader(QStringLiteral("Ocp-Apim-Subscription-Key"), subscriptionKey);
}

// Defined here because the header only forward-declares THttpsClient, and unique_ptr needs the
// complete type to delete it.
TMyData::~TMyData() = default;

THttpsClient &TMyData::Http()
{
    return *m_http;
}

bool TMyData::SendInvoices(const QByteArray &xml)
{
    return Post(BaseUrl + QLatin1String("SendInvoices"), xml);
}

bool TMyData::CancelInvoice(const QString &mark)
{
    return Post(BaseUrl + QLatin1String("CancelInvoice") + MarkQuery(mark), QByteArray());
}

bool TMyData::SendExpensesClassification(const QByteArray &xml)
{
    return Post(BaseUrl + QLatin1String("SendExpensesClassification"), xml);
}

QString TMyData::ContinuationSuffix() const
{
    // No partition key means a first page. The keys are read while the URL is built, before Get
    // clears the response.
    if (Response.NextPartitionKey.isEmpty())
        return {};
    return QLatin1String("&nextPartitionKey=") + THttpsClient::EscapeQueryValue(Response.NextPartitionKey)
        + QLatin1String("&nextRowKey=") + THttpsClient::EscapeQueryValue(Response.NextRowKey);
}

bool TMyData::RequestDocs(const QString &mark)
{
    return Get(BaseUrl + QLatin1String("RequestDocs") + MarkQuery(mark) + ContinuationSuffix());
}

bool TMyData::RequestTransmittedDocs(const QString &mark)
{
    // The platform answers with the documents after the mark given.
    bool ok = false;
    const qint64 value = mark.trimmed().toLongLong(&ok);
    // The lowest qint64 is refused because the subtraction below would overflow.
    if (!ok || value == std::numeric_limits<qint64>::min())
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(mark));
    // One less than the given mark makes the list include it: 1000 asks for what follows 999.
    return Get(BaseUrl + QLatin1String("RequestTransmittedDocs") + MarkQuery(QString::number(value - 1))
               + ContinuationSuffix());
}

bool TMyData::TestConnection()
{
    return Get(BaseUrl + QLatin1String("RequestDocs") + MarkQuery(QStringLiteral("a")));
}

void TMyData::ClearResponse()
{
    Response.ClearDocument();
    Response.Errors.clear();
    Response.InvoiceUid.clear();
    Response.InvoiceMark.clear();
    Response.Index.clear();
    Response.StatusText.clear();
    Response.QrUrl.clear();
    Response.CancellationMark.clear();
    Response.ClassificationMark.clear();
}

THttpTimeouts TMyData::Timeouts() const
{
    // The whole request is bounded, not only the connect and each silence: a peer
    // that keeps trickling bytes would otherwise hold the window without end.
    THttpTimeouts timeouts = m_http->Timeouts();
    // A TimeoutMs of zero or below becomes 1 ms, keeping the limit positive.
    timeouts.TotalMs = std::max(1, TimeoutMs);
    return timeouts;
}

bool TMyData::Get(const QString &url)
{
    ClearResponse();
    return TakeAnswer(m_http->Get(url, Timeouts()));
}

bool TMyData::Post(const QString &url, const QByteArray &body)
{
    ClearResponse();
    return TakeAnswer(m_http->Post(url, body, Timeouts()));
}

bool TMyData::TakeAnswer(const THttpResult &result)
{
    // Called before LoadXml, which may throw, so the listener has the body even when it cannot be
    // read.
    if (AnswerArrived)
        AnswerArrived(result.HttpStatus, result.Body);
    if (!result.Completed) {
        HandleError(result.Error, result.HttpStatus);
        return false;
    }
    Response.LoadXml(result.Body);
    Response.ParseResponse();
    return true;
}

void TMyData::HandleError(const QString &message, int httpStatus)
{
    static const char *const texts[] = {
        "Bad Request",
        "Aade-user-id header is missing",
        "Access Key does not correspond to given User Id",
        "Please pass mark in the request parameters or body",
        "General Exception Error",
    };
    TError error;
    // The status minus 400 indexes the table, so 401 takes the second text; the range must match
    // the table's five entries.
    if (httpStatus >= 400 && httpStatus <= 404) {
        error.Code = QString::number(httpStatus);
        error.Message = QLatin1String(texts[httpStatus - 400]);
    } else {
        error.Code = QStringLiteral("999");
        error.Message = message;
    }
    Response.Status = MyDataTechnicalError;
    Response.StatusText = QStringLiteral("Technical Error");
    Response.Errors = {error};
}
