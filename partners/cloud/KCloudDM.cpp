/*
 * Formats a receipt record as a web form and posts it with Basic authentication. SendReceipt
 * builds the body through CloudReceiptForm, which relies on the text helpers for dates, times and
 * amounts; the CSV export uses the same helpers, so both outputs agree in format. The outcome is a
 * plain yes or no, with the answer's headers passed to an optional callback when debugging.
 */
#include "KCloudDM.h"

#include <core/net/HttpsClient.h>
#include <core/numbers/NumberText.h>
#include <core/text/debugtrace.h>
#include <core/text/greektext.h>

#include <exception>

QString CloudAmountText(double value)
{
    // The point is fixed here, so the text does not follow the regional decimal separator.
    return FloatToStrWithSeparator(value, QLatin1Char('.'));
}

QString CloudDateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString CloudTimeText(const QTime &time)
{
    // An invalid time, such as one from a null column, counts as midnight and gives "1899-12-30
    // 00:00:00.00"; formatted directly it would give empty text and -1 milliseconds.
    const QTime t = time.isValid() ? time : QTime(0, 0);
    return QStringLiteral("1899-12-30 ") + t.toString(QStringLiteral("HH:mm:ss")) + u'.'
           + QString::number(t.msec()).rightJustified(2, u'0');
}

QByteArray CloudReceiptForm(const TCloudReceiptRecord &r)
{
    QList<QPair<QString, QString>> fields = {
        {QStringLiteral("rcdate"), CloudDateText(r.RcDate)},
        {QStringLiteral("rctime"), CloudTimeText(r.RcTime)},
        {QStringLiteral("rcid"), QString::number(r.RcId)},
        {QStringLiteral("rcpos"), QString::number(r.SiteNumber)},
        {QStringLiteral("capos"), QString::number(r.CaPos)},
        {QStringLiteral("rcno"), r.RcNo},
        {QStringLiteral("rckind"), QString::number(r.Kind)},
        {QStringLiteral("totalvalue"), CloudAmountText(r.TotalValue)},
    };
    // VAT goes before net here, with names numbered from 1: Vat[0] is sent as rcvat1.
    for (int n = 0; n < 5; ++n)
        fields.append({QStringLiteral("rcvat%1").arg(n + 1), CloudAmountText(r.Vat[n])});
    for (int n = 0; n < 5; ++n)
        fields.append({QStringLiteral("rcnet%1").arg(n + 1), CloudAmountText(r.Net[n])});
    fields.append({QStringLiteral("paymentcashvalue"), CloudAmountText(r.CashValue)});
    fields.append({QStringLiteral("paymentcardvalue"), CloudAmountText(r.CardValue)});
    fields.append({QStringLiteral("paymentcouponvalue"), CloudAmountText(r.CouponValue)});
    // The card fields are sent even when the record was built without a card, then as empty text
    // and zeros.
    fields.append({QStringLiteral("cardno"), r.CardNo});
    fields.append({QStringLiteral("cardcredit"), QString::number(r.PointsCredited)});
    fields.append({QStringLiteral("carddebit"), QString::number(r.PointsDebited)});
    QByteArray body;
    for (const auto &[name, value] : std::as_const(fields)) {
        // An empty body marks the first pair, so no "&" leads the text.
        if (!body.isEmpty())
            body += '&';
        body += name.toUtf8() + '=' + value.toUtf8();
    }
    return body;
}

bool TKestranoCloudDM::SendReceipt(const TCloudReceiptRecord &record)
{
    THttpResult result;
    try {
        // The client is created inside the try, so a standard exception during its set-up counts
        // as a failed post too.
        THttpsClient client;
        client.SetContentType(QStringLiteral("application/x-www-form-urlencoded"));
        client.SetHeader(QStringLiteral("Accept"), QStringLiteral("*/*"));
        // The credentials live only in this request's header, which is never traced.
        client.SetHeader(QStringLiteral("Authorization"),
                         QStringLiteral("Basic ")
                             + QString::fromLatin1(QByteArray(User.toUtf8() + ':' + Password.toUtf8()).toBase64()));
        result = client.Post(Url, CloudReceiptForm(record), THttpTimeouts{ConnectMs, ReadMs});
    } catch (const std::exception &) {
        return false;
    }
    // Only 200 counts; another success status such as 201 is reported as not accepted.
    const bool accepted = result.HttpStatus == 200;
    // The callback is tested first because calling an empty std::function throws. It runs outside
    // the try, so an exception from it reaches the caller.
    if (DebugSwitch() && CloudDebugAnswer())
        CloudDebugAnswer()(accepted, UrlDecodeGreek(QString::fromLatin1(result.RawHeaders)));
    return accepted;
}

std::function<void(bool accepted, const QString &headers)> &CloudDebugAnswer()
{
    static std::function<void(bool, const QString &)> answer;
    return answer;
}
