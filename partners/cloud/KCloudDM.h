#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>

#include <functional>

// One receipt as the cloud service receives it, in the order of the post. A
// null amount of the database is 0 here.
struct TCloudReceiptRecord
{
    QDate RcDate;
    QTime RcTime;
    qint32 RcId = 0;
    qint32 SiteNumber = 0;
    qint32 CaPos = 0;
    QString RcNo;
    int Kind = 0;  // 0 sale, 1 return
    double TotalValue = 0;
    double Net[5] = {};
    double Vat[5] = {};
    double CashValue = 0;
    double CardValue = 0;
    double CouponValue = 0;
    QString CardNo;
    qint32 PointsDebited = 0;
    qint32 PointsCredited = 0;
};

// An amount as the service and "CloudSales.csv" take it: the shortest decimal
// text with a point (12.5, -3.75, 10).
QString CloudAmountText(double value);
// "yyyy-mm-dd".
QString CloudDateText(const QDate &date);
// A time of day on day zero of the date system: "1899-12-30 hh:nn:ss.zz", the
// milliseconds with at least two digits.
QString CloudTimeText(const QTime &time);
// The form body of the post: name=value pairs joined by "&", values as written
// (the service's form is sent without percent-encoding).
QByteArray CloudReceiptForm(const TCloudReceiptRecord &record);

// The HTTP client of the cloud upload: posts one receipt to the address with
// Basic authentication. The caller sets the address, user and password.
class TKestranoCloudDM final
{
public:
    static constexpr int ConnectTimeoutMs = 6000;
    static constexpr int ReadTimeoutMs = 10000;

    // Posts the receipt; true on status 200. Every failure of the post (network,
    // TLS, authentication, protocol) is false.
    bool SendReceipt(const TCloudReceiptRecord &record);

    QString Url;
    QString User;
    QString Password;
    int ConnectMs = ConnectTimeoutMs;
    int ReadMs = ReadTimeoutMs;
};

// Shown the raw header lines of every answer when the program runs with
// "/DEBUG" (accepted: status 200); empty until the windows fill it.
std::function<void(bool accepted, const QString &headers)> &CloudDebugAnswer();
