/*
 * Produces three texts of the till: the daily cash report, the receipt coupon and the payment
 * lines of a day. The report is built first and then handed with the station's settings to
 * TRetailReportForm. The coupon fills the template of the station's set-up and goes to
 * OutputReportText, while DayReportLines only returns its lines to the caller.
 */
#include "RetailDailyReport.h"

#include "RetDRep.h"
#include "RetailReportOutput.h"

#include <core/data/ReturnSign.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

int PrintDailyCashReport(fb::Transaction &transaction, const TDailyReportStation &station, const QString &kindText,
                         QWidget *parent)
{
    TDailyReport report = BuildDailyCashReport(transaction, station.Report, kindText);
    // An unknown kind leaves before the form exists, so nothing is shown or output.
    if (!report.Known())
        return 255;
    TRetailReportForm form(transaction, parent);
    form.PrinterCommand = station.PrinterCommand;
    form.ExtraWidth = station.Report.ExtraWidth;
    form.Caption = DailyReportCaption();
    form.FilePrefix = report.FilePrefix;
    form.OutputKind = station.DailyPrintMode;
    form.PrinterId = station.DailyPrinterId;
    form.Lines = std::move(report.Lines);
    // Both ways need the form's settings complete by now: exec() shows the preview, BtnOkClick()
    // runs the form's OK action directly. The result is 1 either way and does not tell whether the
    // preview was confirmed.
    if (!station.DailyReport)
        form.exec();
    else
        form.BtnOkClick();
    return 1;
}

QString FillCouponTemplate(const QString &templateText, const TCouponData &data)
{
    QString text = templateText;
    // The order gives the placeholder number: values[0] fills "@1". The amount has no fixed
    // decimals, so 12.50 appears as 12.5.
    const QString values[] = {
        data.SeriesCode + data.ReceiptNo,
        data.ReceiptTime.toString(QStringLiteral("dd/MM/yy hh:mm")),
        data.OperatorName,
        QString::number(data.PosNo),
        data.SellerName,
        QString::number(data.AmountDue, 'g', 15),
    };
    // Only one digit belongs to a placeholder: "@12" is read as "@1" followed by a 2.
    for (int n = 0; n < 6; ++n)
        text.replace(u'@' + QString::number(n + 1), values[n], Qt::CaseInsensitive);
    return text;
}

int PrintReceiptCoupon(fb::Transaction &transaction, const TCouponData &data, bool couponPrint, bool couponGraphic)
{
    fb::Query query(&transaction, QStringLiteral("SELECT PS.PS_COUPFORM, PS.PS_COUPPRID FROM POSSETUP PS, RETAILCLIENT "
                                                 "RC WHERE PS.PS_ID = RC.PS_ID "));
    query.execute();
    if (!query.next())
        return 0;
    const QString text = FillCouponTemplate(query.asString(0), data);
    TReportOutputJob job;
    // couponPrint wins when both flags are set.
    job.OutputKind = couponPrint ? 1 : couponGraphic ? 3 : 2;
    job.PrinterId = int(query.asInt64(1));
    job.FilePrefix = QStringLiteral("CReceipt");
    job.StampSeconds = true;
    job.SendPrinterCommand = false;
    job.WarnRawFailure = false;
    query.close();
    return OutputReportText(transaction, job, text, QDateTime::currentDateTime()) ? 1 : 0;
}

QStringList DayReportLines(fb::Transaction &transaction, const QDate &workingDate, int posNo)
{
    QStringList lines;
    // Cash paid back on a return counts against the takings (PaymentDirectionSql
    // over the receipt's kind and the payment's own pay kind).
    fb::Query query(&transaction,
                    QStringLiteral(" SELECT PM_CODE,PM.PM_DESC,SUM(PT.PT_VALUE * %1) AS PTVAL FROM PAYMENT PT LEFT OUTER JOIN "
                                   "RECEIPT RC ON RC.RC_ID = PT.RC_ID AND RC.RC_POS = PT.PT_POS LEFT OUTER JOIN PAYMODE PM "
                                   "ON PT.PM_ID = PM.PM_ID LEFT OUTER JOIN PAYKIND PK ON PK.PK_ID = PM.PK_ID LEFT OUTER "
                                   "JOIN DOCKIND DK ON DK.DK_ID = RC.RC_KIND LEFT OUTER JOIN PAYKIND TK ON TK.PK_ID = "
                                   "PT.PK_ID WHERE PK.PK_TYPE = 2 AND RC.RC_DATE = :DATE AND PT.PT_POS  = :POS GROUP BY "
                                   "PM.PM_CODE,PM.PM_DESC")
                        .arg(PaymentDirectionSql(QStringLiteral("DK"), QStringLiteral("TK"))));
    query.setParam(QStringLiteral("DATE"), workingDate);
    query.setParam(QStringLiteral("POS"), posNo);
    query.execute();
    while (query.next()) {
        // The heading is added with the first row, which keeps the list empty on a day without
        // payments.
        if (lines.isEmpty())
            lines.append(QStringLiteral("ΑΝΑΛΥΣΗ TAMEIOY"));
        lines.append(ReportText(query.asString(1), 26, 26, true) + ReportNumber(query.asDouble(2), 12, 2, u'.'));
    }
    return lines;
}
