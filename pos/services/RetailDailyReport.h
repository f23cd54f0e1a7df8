#pragma once

#include "RetRep.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class QWidget;

namespace fb {
class Transaction;
}

// The station settings of the daily cash report's output.
struct TDailyReportStation
{
    TDailyReportSettings Report;
    // PS_PRINTERCOMMAND
    QString PrinterCommand;
    // 1 text file, 2 raw text to the printer, 3 graphic pages (PS_DAILYPRINT, PS_GRAPHMODE).
    int DailyPrintMode = 0;
    // PS_DAILY = "T": print at once without the preview.
    bool DailyReport = false;
    // PS_DAILYPRINTER
    int DailyPrinterId = 0;
};

// The sales window's daily cash report of kindText: built, then previewed in
// TRetailReportForm or output at once. 1 for kinds 1 to 10, 255 (nothing output)
// otherwise.
int PrintDailyCashReport(fb::Transaction &transaction, const TDailyReportStation &station, const QString &kindText,
                         QWidget *parent = nullptr);

// What the receipt coupon's placeholders "@1" to "@6" stand for.
struct TCouponData
{
    QString SeriesCode;
    QString ReceiptNo;
    QDateTime ReceiptTime;
    QString OperatorName;
    int PosNo = 0;
    QString SellerName;
    double AmountDue = 0;
};

// The template with "@1" to "@6" replaced (letter case ignored).
QString FillCouponTemplate(const QString &templateText, const TCouponData &data);

// Prints the receipt coupon of this station's set-up: to a file when couponPrint
// (PS_COUPONPRINT 1), else a graphic page when couponGraphic, else raw. 1 when the
// output succeeded, 0 otherwise (also without a set-up row).
int PrintReceiptCoupon(fb::Transaction &transaction, const TCouponData &data, bool couponPrint, bool couponGraphic);

// The payment summary printed after a device's X and Z reports: "ΑΝΑΛΥΣΗ TAMEIOY"
// and a line per pay mode of the day; empty when there is no payment.
QStringList DayReportLines(fb::Transaction &transaction, const QDate &workingDate, int posNo);
