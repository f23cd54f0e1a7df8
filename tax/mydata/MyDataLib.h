#pragma once

#include "ResponseXML.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class THttpsClient;
struct THttpResult;
struct THttpTimeouts;

// The platform's production API, the default of the setting MYDATA_URL.
inline constexpr char MyDataDefaultUrl[] = "https://mydatapi.aade.gr/myDATA/";

// The time-out of a request to the platform, in milliseconds.
inline constexpr int MyDataTimeoutMs = 30000;

// The client of the tax platform's REST interface. Every request carries the
// user id and the subscription key in their headers (and nowhere else); the
// outcome of the last request is kept in Response.
class TMyData final
{
public:
    TMyData(const QString &userId, const QString &subscriptionKey);
    ~TMyData();
    TMyData(const TMyData &) = delete;
    TMyData &operator=(const TMyData &) = delete;

    // Prefix of every request, ending with "/".
    QString BaseUrl = QLatin1String(MyDataDefaultUrl);
    TResponseXML Response;
    // The longest a request may take, answer included, in milliseconds: an answer
    // that comes later is not waited for (the request fails as a time-out).
    int TimeoutMs = MyDataTimeoutMs;
    // Told of every request's outcome before its answer is read: the HTTP status
    // (0 when no answer arrived) and the body (the answer journal keeps it).
    std::function<void(int httpStatus, const QByteArray &body)> AnswerArrived;

    // Each returns true when the request completed; a transport failure or an
    // HTTP error status gives false with Status 3 and one error in Response.
    // An answer that is not XML raises EMyDataError to the caller.
    bool SendInvoices(const QByteArray &xml);
    bool CancelInvoice(const QString &mark);
    bool SendExpensesClassification(const QByteArray &xml);
    // Fetches the documents after the mark; called again on the same client with
    // the same mark while Response.HasMore, it fetches the next page.
    bool RequestDocs(const QString &mark);
    // The documents this user transmitted from the mark on. A mark that is not a
    // whole number raises EConvertError and sends nothing.
    bool RequestTransmittedDocs(const QString &mark);
    bool TestConnection();

    void ClearResponse();
    bool Get(const QString &url);
    bool Post(const QString &url, const QByteArray &body);
    // Turns a failed request into Status 3 and one error: "400" to "404" with the
    // platform's texts for those HTTP statuses, else "999" with the client's text.
    void HandleError(const QString &message, int httpStatus);

    THttpsClient &Http();

private:
    QString ContinuationSuffix() const;
    THttpTimeouts Timeouts() const;
    // Status 3 for a failed request, else the answer loaded and parsed.
    bool TakeAnswer(const THttpResult &result);

    std::unique_ptr<THttpsClient> m_http;
};
