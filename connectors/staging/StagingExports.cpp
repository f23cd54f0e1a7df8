/*
 * Reads the site's data and hands it to the staging connector record by record, one operation for
 * each kind of data. Each operation gives runExport a clear method of the connector and a lambda
 * that walks a cursor and inserts; runExport clears first, runs the lambda, then finishes the
 * export and collects the rows that failed. All but the customer export read the range Date1 to
 * Date2 through openRange. The SQL fragments at the top are shared, so their aliases (R, DK, B,
 * ITS, IT) and trailing spaces matter to every query built from them.
 */
#include "StagingExchange.h"

#include "ZeuxiDM.h"

#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/debugtrace.h>

#include <QCoreApplication>

#include <cmath>

namespace {

QString trExport(const char *text)
{
    // Qt looks translations up by context and source text, so changing either one loses the
    // existing translation.
    return QCoreApplication::translate("TRefreshItemZForm", text);
}

// The program's document code: kind, series and number.
const char OrvCode[] = "(CAST(DK.DK_ID AS VARCHAR(3))||'-'||DS.DS_CODE||'-'||R.RC_NO)";

// The retail receipts of the range, their branch found through the cash desk.
const char RetailFrom[] = "FROM RECEIPT R JOIN DOCKIND DK ON DK.DK_ID=R.RC_KIND "
                          "JOIN CASH C ON C.CA_POS=R.RC_POS JOIN BRANCH B ON B.BR_ID=C.BR_ID ";
// Used twice: in the retail queries and, through warnDesklessDocuments, in the search for receipts
// without a desk. Both therefore look at the same receipts, as long as the text names only R and
// DK and ends with a space for what is appended.
const char RetailCondition[] = "R.RC_DATE BETWEEN :DATE1 AND :DATE2 AND R.RC_KIND IN (0) AND R.RC_STATE=0 "
                               "AND DK.DK_TYPE=2 ";
const QString RetailWhere = QStringLiteral("WHERE ") + QLatin1String(RetailCondition);
// The documents of the trade and payment exports, their branch found through the cash desk as well.
const char TradeCondition[] = "R.RC_DATE BETWEEN :DATE1 AND :DATE2 AND R.RC_KIND > 20 AND R.RC_STATE=0 "
                              "AND DK.DK_TYPE IN (1,2) ";
// Unlike the trade condition, this one sets no bound on RC_KIND; the document type alone picks the
// rows.
const char PaymentCondition[] = "R.RC_DATE BETWEEN :DATE1 AND :DATE2 AND R.RC_STATE=0 AND DK.DK_TYPE=3 ";
// Receipt lines are matched on the id together with the desk number, so equal ids from two desks
// do not mix. These are inner joins: a line without its price or item row drops out of the export.
const char LineItem[] = "JOIN ITEMSALE ITS ON ITS.RC_ID=R.RC_ID AND ITS.IS_POS=R.RC_POS "
                        "JOIN ITEMPRICE IP ON IP.IP_ID=ITS.IP_ID JOIN ITEM IT ON IT.IT_ID=IP.IT_ID ";

// The four readers below turn a null column into an empty value, so a left join that found nothing
// gives an empty code, a zero or an invalid date instead of an error. Text is also trimmed of
// surrounding blanks.
QString str(const fb::Query &q, const char *name)
{
    const int i = q.columnIndex(QString::fromLatin1(name));
    return q.isNull(i) ? QString() : q.asString(i).trimmed();
}

double num(const fb::Query &q, const char *name)
{
    const int i = q.columnIndex(QString::fromLatin1(name));
    return q.isNull(i) ? 0.0 : q.asDouble(i);
}

int integer(const fb::Query &q, const char *name)
{
    const int i = q.columnIndex(QString::fromLatin1(name));
    return q.isNull(i) ? 0 : int(q.asInt64(i));
}

QDate day(const fb::Query &q, const char *name)
{
    const int i = q.columnIndex(QString::fromLatin1(name));
    return q.isNull(i) ? QDate() : q.asDate(i);
}

} // namespace

// The common course of an export. It returns true when clearing, filling or finishing failed, and
// false both on success and when the current connector is not the staging one.
bool TStagingExchange::runExport(const QString &caption, bool (TZeuxiRemoteDbaseDM::*clear)(),
                                 const std::function<void(TZeuxiRemoteDbaseDM &)> &fill)
{
    if (!caption.isEmpty())
        progress(caption);
    TZeuxiRemoteDbaseDM *connector = staging();
    if (!connector)
        return false;
    // When clearing fails, the export ends before anything is read or inserted, with the table's
    // name as the key of the error line.
    if (!(connector->*clear)()) {
        AddDebugTrace(QStringLiteral("TRefreshItemZForm"), caption + QStringLiteral(": ") + connector->LastError());
        AddError(connector->ExportTable(), connector->LastError());
        return true;
    }
    // An exception stops the filling midway, but guarded turns it into a flag, so the steps below
    // still run. The queries need an active transaction; one that is already running is used as it
    // is and is not committed here.
    const bool failed = guarded(caption, [&] {
        if (!m_transaction.isActive())
            m_transaction.start();
        fill(*connector);
    });
    const bool stored = connector->FinishExport();
    // AddError drops a key equal to the last one, so several failing rows in a row with the same
    // key show as a single line, with the first reason.
    for (const TZRowError &error : connector->RowErrors())
        AddError(error.Key, error.Text);
    // A failed finish without row errors would leave the list silent, so the table itself is
    // listed with the connector's last error.
    if (!stored && connector->RowErrors().isEmpty())
        AddError(connector->ExportTable(), connector->LastError());
    counters();
    return failed || !stored;
}

void TStagingExchange::warnDesklessDocuments(const QString &condition)
{
    // The condition must bring the DATE1 and DATE2 parameters that openRange sets, and must end
    // with a space because AND follows it directly. A desk that exists but has no branch is
    // reported too, since the inner query needs both.
    fb::Query &q = openRange(QStringLiteral("SELECT DISTINCT R.RC_POS FROM RECEIPT R JOIN DOCKIND DK ON DK.DK_ID=R.RC_KIND "
                                            "WHERE ")
                             + condition
                             + QStringLiteral("AND NOT EXISTS (SELECT 1 FROM CASH C JOIN BRANCH B ON B.BR_ID=C.BR_ID "
                                              "WHERE C.CA_POS=R.RC_POS) ORDER BY R.RC_POS"));
    // The numbers are collected and the cursor closed first, so this query is no longer open while
    // the Warning callback runs.
    QList<int> desks;
    while (q.next())
        desks.append(integer(q, "RC_POS"));
    q.close();
    for (int desk : desks) {
        // insert tells whether the number was new. A desk 5 found by the sales export is therefore
        // not reported again by the VAT or trade export of the same exchange.
        if (!m_warnedDesks.insert(desk).second)
            continue;
        const QString text =
            trExport("Δεν υπάρχει ταμείο με ESN %1 (με το υποκατάστημά του): τα παραστατικά του σταθμού %1 "
                     "στέλνονται χωρίς κωδικό καταστήματος (SiteCode) και οι λιανικές του πωλήσεις δεν εξάγονται. "
                     "Ορίστε το ταμείο στο Βοηθητικά / Παράμετροι / \"Ταμεία\".")
                .arg(desk);
        AddDebugTrace(QStringLiteral("TRefreshItemZForm"), text);
        TZeuxiRemoteDbaseDM *connector = staging();
        if (connector && connector->Warning)
            connector->Warning(text);
    }
}

// The result is the kept statement itself, already executed and standing before its first row. The
// caller walks it with next and closes it.
fb::Query &TStagingExchange::openRange(const QString &sql)
{
    fb::Query &q = query(sql);
    q.setParam(QStringLiteral("DATE1"), Date1);
    q.setParam(QStringLiteral("DATE2"), Date2);
    q.execute();
    return q;
}

bool TStagingExchange::RunCustomerExport()
{
    return runExport(trExport("Ενημέρωση - Πελατών"), &TZeuxiRemoteDbaseDM::ClearCustomers, [this](TZeuxiRemoteDbaseDM &c) {
        QString sql = QStringLiteral("SELECT A.ACC_CODE, A.ACC_NAME, A.ACC_DNAME, A.ACC_AFM, A.ACC_VATFLAG, "
                                     "A.ACC_ADDR1, A.ACC_ADDR2, A.ACC_PHONE1, A.ACC_PHONE2, A.ACC_MOBILE, A.ACC_EMAIL");
        QString joins;
        // Joins the same feature table eight times under the aliases F1 to F8; for i = 2 this adds
        // F2.AF_CODE AS AF2 and a join on A.AF2_ID. Left joins keep the accounts that have some of
        // the features unset.
        for (int i = 1; i <= 8; ++i) {
            sql += QStringLiteral(", F%1.AF_CODE AS AF%1").arg(i);
            joins += QStringLiteral(" LEFT JOIN ACCOUNTFEATURE F%1 ON F%1.AF_ID=A.AF%1_ID").arg(i);
        }
        // No date range applies: every account of type 2 is sent, whenever it was entered. The
        // same 2 is written into AccountType below.
        fb::Query &q = query(sql + QStringLiteral(" FROM ACCOUNT A") + joins + QStringLiteral(" WHERE A.ACC_TYPE=2"));
        q.execute();
        while (q.next()) {
            TZAccountRec r;
            // Texts are cut to a fixed number of characters before they are handed over: a name of
            // 45 characters keeps its first 39. The code is cut as well, so two codes equal in
            // their first 15 characters arrive as the same one.
            r.Code = str(q, "ACC_CODE").left(15);
            r.Name = str(q, "ACC_NAME").left(39);
            r.AlternativeName = str(q, "ACC_DNAME").left(39);
            r.TaxRegNum = str(q, "ACC_AFM").left(15);
            r.VatFlag = integer(q, "ACC_VATFLAG");
            r.Address1 = str(q, "ACC_ADDR1").left(23);
            r.Address2 = str(q, "ACC_ADDR2").left(23);
            r.Telephone1 = str(q, "ACC_PHONE1").left(15);
            r.Telephone2 = str(q, "ACC_PHONE2").left(15);
            // From here some fields come from the numbered features: 1 to 5 fill the parts of the
            // address, 6 to 8 the group, TOCode and Proffession. The meaning lies in the position,
            // so the numbers must stay matched to the fields.
            r.City = str(q, "AF1").left(16);
            r.PostalCode = str(q, "AF2").left(16);
            r.District = str(q, "AF3").left(16);
            r.Region = str(q, "AF4").left(16);
            r.Country = str(q, "AF5").left(16);
            r.Mobile = str(q, "ACC_MOBILE").left(15);
            r.Email = str(q, "ACC_EMAIL").left(63);
            r.GroupCode = str(q, "AF6").left(16);
            r.TOCode = str(q, "AF7").left(16);
            r.Proffession = str(q, "AF8").left(16);
            r.AccountType = 2;
            c.InsertCustomer(r);
        }
        q.close();
    });
}

bool TStagingExchange::RunRetailSalesExport()
{
    return runExport(trExport("Ενημέρωση - Πωλήσεις Ειδών"), &TZeuxiRemoteDbaseDM::ClearDocumentRetail,
                     [this](TZeuxiRemoteDbaseDM &c) {
                         // The retail query reaches the branch through inner joins, so receipts of
                         // a desk without a branch would be missing without notice. The warning
                         // runs before it and closes its own cursor.
                         warnDesklessDocuments(QLatin1String(RetailCondition));
                         // One row per day, branch, item and VAT reference. QUANT adds up only the
                         // lines of kind 0, 1 and 3, while NETVALUE and the sign test for
                         // RETAILTYPE take in the lines of every kind. The VAT joins are left
                         // joins, so a line without a reference stays in, with an empty VAT code.
                         fb::Query &q = openRange(
                             QStringLiteral("SELECT R.RC_DATE, B.BR_CODE, IT.IT_CODE, VR.VR_DATA, "
                                            "SUM(IIF(ITS.IS_KIND=0,ITS.IS_QUANT,IIF(ITS.IS_KIND IN(1,3),ITS.IS_QUANT,0))) "
                                            "AS QUANT, SUM(ITS.IS_NETVALUE) AS NETVALUE, "
                                            "IIF(SUM(ITS.IS_QUANT) < 0, 1, 0) AS RETAILTYPE ")
                             + QLatin1String(RetailFrom) + QLatin1String(LineItem)
                             + QStringLiteral("LEFT JOIN VAT V ON V.VAT_CODE=ITS.VAT_CODE "
                                              "LEFT JOIN VATREF VR ON VR.VAT_ID=V.VAT_ID AND VR.RM_ID=7 ")
                             + RetailWhere
                             + QStringLiteral("GROUP BY R.RC_DATE, B.BR_CODE, IT.IT_CODE, VR.VR_DATA"));
                         // Numbers run through the whole export and do not start again at a new
                         // day or branch.
                         int line = 0;
                         while (q.next()) {
                             TZDocumentRetailRec r;
                             r.SiteCode = str(q, "BR_CODE");
                             r.RegDate = day(q, "RC_DATE");
                             r.RetailType = integer(q, "RETAILTYPE");
                             r.LineNumber = ++line;
                             r.ItemCode = str(q, "IT_CODE");
                             // The sign is dropped because RetailType already carries the
                             // direction: lines of 3 and -5 pieces of kind 0 sum to -2 and go out
                             // as quantity 2 with type 1.
                             r.Quantity = std::fabs(num(q, "QUANT"));
                             r.NetValue = std::fabs(num(q, "NETVALUE"));
                             r.VATCategoryCode = str(q, "VR_DATA");
                             c.InsertDocumentRetail(r);
                         }
                         q.close();
                     });
}

bool TStagingExchange::RunRetailVatExport()
{
    return runExport(trExport("Ενημέρωση - Ανάλυση ΦΠΑ"), &TZeuxiRemoteDbaseDM::ClearDocumentRetailZ,
                     [this](TZeuxiRemoteDbaseDM &c) {
                         warnDesklessDocuments(QLatin1String(RetailCondition));
                         // The VAT amount is the total value less the net value: 12.40 and 10.00
                         // give 2.40. The VAT joins are inner here, so lines without a reference
                         // for RM_ID 7 are left out, while the sales export keeps them.
                         fb::Query &q = openRange(
                             QStringLiteral("SELECT R.RC_DATE, B.BR_CODE, VR.VR_DATA, "
                                            "(SUM(ITS.IS_VALUE)-SUM(ITS.IS_NETVALUE)) AS VATVALUE, "
                                            "SUM(ITS.IS_NETVALUE) AS NETVALUE ")
                             + QLatin1String(RetailFrom)
                             + QStringLiteral("JOIN ITEMSALE ITS ON ITS.RC_ID=R.RC_ID AND ITS.IS_POS=R.RC_POS "
                                              "JOIN VAT V ON V.VAT_CODE=ITS.VAT_CODE "
                                              "JOIN VATREF VR ON VR.VAT_ID=V.VAT_ID AND VR.RM_ID=7 ")
                             + RetailWhere + QStringLiteral("GROUP BY R.RC_DATE, B.BR_CODE, VR.VR_DATA"));
                         while (q.next()) {
                             TZDocumentRetailZRec r;
                             r.SiteCode = str(q, "BR_CODE");
                             r.RegDate = day(q, "RC_DATE");
                             r.VatCode = str(q, "VR_DATA");
                             // Both sums keep their sign, unlike in the sales export; this record
                             // has no type field filled here that could show a negative total.
                             r.VATValue = num(q, "VATVALUE");
                             r.NetValue = num(q, "NETVALUE");
                             c.InsertDocumentRetailZ(r);
                         }
                         q.close();
                     });
}

bool TStagingExchange::RunRetailCollectionsExport()
{
    // With an empty caption runExport leaves the step name shown before in place.
    return runExport(QString(), &TZeuxiRemoteDbaseDM::ClearDocumentRetailC, [this](TZeuxiRemoteDbaseDM &c) {
        warnDesklessDocuments(QLatin1String(RetailCondition));
        // Payments are matched on receipt id and desk number and summed per day, branch and
        // payment method. A receipt without payment rows adds nothing.
        fb::Query &q = openRange(QStringLiteral("SELECT R.RC_DATE, B.BR_CODE, P.PM_ID, SUM(P.PT_VALUE) AS PVALUE ")
                             + QLatin1String(RetailFrom)
                             + QStringLiteral("JOIN PAYMENT P ON P.RC_ID=R.RC_ID AND P.PT_POS=R.RC_POS ")
                             + RetailWhere + QStringLiteral("GROUP BY R.RC_DATE, B.BR_CODE, P.PM_ID"));
        while (q.next()) {
            TZDocumentRetailCRec r;
            r.SiteCode = str(q, "BR_CODE");
            r.RegDate = day(q, "RC_DATE");
            r.Value = num(q, "PVALUE");
            // The grouping is by PM_ID, before the translation, so two methods with the same
            // reference code go out as two records.
            r.PaymentMethodCode = c.PayModeReference(integer(q, "PM_ID"));
            c.InsertDocumentRetailC(r);
        }
        q.close();
    });
}

bool TStagingExchange::RunTradeDocumentsExport()
{
    return runExport(trExport("Ενημέρωση - Παραστατικών"), &TZeuxiRemoteDbaseDM::ClearDocumentTrade,
                     [this](TZeuxiRemoteDbaseDM &c) {
        // Here the branch comes through left joins: the documents of such a desk are still sent,
        // with an empty SiteCode.
        warnDesklessDocuments(QLatin1String(TradeCondition));
        const QString orv = QLatin1String(OrvCode);
        // The same code as OrvCode, built for the linked document R2. Without a linked document
        // its parts are null, and so is the whole code.
        const QString orv2 = QStringLiteral("(CAST(DK2.DK_ID AS VARCHAR(3))||'-'||DS2.DS_CODE||'-'||R2.RC_NO)");
        // The linked document fills TRANS_CODE, or the three CAN_ columns when DK_CANC_F is -1.
        // DISTINCT in the payment subquery keeps two payments by one method from doubling the
        // lines. The 3 in ORDER BY is the position of ORV_CODE, so a column put before it would
        // change the sort, and the line numbering below needs the rows of a document together.
        fb::Query &q = openRange(
            QStringLiteral("SELECT R.RC_DATE, R.DS_ID, ") + orv + QStringLiteral(" AS ORV_CODE, A.ACC_CODE, B.BR_CODE, "
            "PT.PM_ID, ITS.IS_ID, IT.IT_CODE, ITS.IS_QUANT, ITS.IS_PRICE, ITS.IS_DISCP, ITS.IS_NETVALUE, "
            "IIF(DK.DK_CANC_F <> -1, ") + orv2 + QStringLiteral(", NULL) AS TRANS_CODE, "
            "IIF(DK.DK_CANC_F = -1, ") + orv2 + QStringLiteral(", NULL) AS CAN_DOC, "
            "IIF(DK.DK_CANC_F = -1, R2.RC_NO, NULL) AS CAN_NO, IIF(DK.DK_CANC_F = -1, R2.RC_DATE, NULL) AS CAN_DATE "
            "FROM RECEIPT R JOIN DOCKIND DK ON DK.DK_ID=R.RC_KIND JOIN DOCSERIES DS ON DS.DS_ID=R.DS_ID ")
            + QLatin1String(LineItem)
            + QStringLiteral("LEFT JOIN ACCOUNT A ON A.ACC_ID=R.ACC_ID "
            "LEFT JOIN CASH C ON C.CA_POS=R.RC_POS LEFT JOIN BRANCH B ON B.BR_ID=C.BR_ID "
            "LEFT JOIN RECEIPT R2 ON R2.RC_ID=R.RC2_ID AND R2.RC_POS=R.RC2_POS "
            "LEFT JOIN DOCSERIES DS2 ON DS2.DS_ID=R2.DS_ID LEFT JOIN DOCKIND DK2 ON DK2.DK_ID=R2.RC_KIND "
            "LEFT JOIN (SELECT DISTINCT PM_ID, RC_ID, PT_POS FROM PAYMENT) PT ON PT.RC_ID=R.RC_ID AND PT.PT_POS=R.RC_POS "
            "WHERE ") + QLatin1String(TradeCondition) + QStringLiteral("ORDER BY R.RC_DATE, 3, ITS.IS_ID"));
        QString lastCode;
        int line = 0;
        while (q.next()) {
            const QString code = str(q, "ORV_CODE");
            // Lines are numbered within a document: three rows of one code get 1, 2, 3 and the
            // next code starts at 1. The code is remembered before the series check, so skipped
            // documents count as a change too.
            if (code != lastCode)
                line = 0;
            lastCode = code;
            // A reference of "-" keeps a series out of the export. The second argument differs by
            // export: 0 here, 1 for the transfers, 2 for the adjustments.
            const QString type = c.SeriesReference(integer(q, "DS_ID"), 0);
            if (type == QStringLiteral("-"))
                continue;
            TZDocumentTradeRec r;
            r.SiteCode = str(q, "BR_CODE");
            r.EntersoftDocType = type;
            r.OrvantaDocCode = code;
            r.RegDate = day(q, "RC_DATE");
            r.CustomerCode = str(q, "ACC_CODE");
            r.PaymentMethodCode = c.PayModeReference(integer(q, "PM_ID"));
            // The cancellation fields are set only when the column has a value; otherwise the
            // record keeps its initial ones.
            if (!q.isNull(q.columnIndex(QStringLiteral("CAN_DOC"))))
                r.CancelDocCode = str(q, "CAN_DOC");
            if (!q.isNull(q.columnIndex(QStringLiteral("CAN_NO"))))
                r.CancelDocNumber = str(q, "CAN_NO");
            if (!q.isNull(q.columnIndex(QStringLiteral("CAN_DATE"))))
                r.CancelDocRegDate = day(q, "CAN_DATE");
            r.LineNumber = ++line;
            r.ItemCode = str(q, "IT_CODE");
            r.Quantity = num(q, "IS_QUANT");
            r.Price = num(q, "IS_PRICE");
            r.DiscountPerc1 = num(q, "IS_DISCP");
            r.NetValue = num(q, "IS_NETVALUE");
            r.OrvantaTransDocCode = str(q, "TRANS_CODE");
            c.InsertDocumentTrade(r);
        }
        q.close();

        // Lines of kind 8 on documents of kind 0 follow into the same table, grouped by day,
        // branch and item. CNT counts lines, not pieces: three lines of two pieces give 3. The
        // branch is found by BR_SN here, not through the cash desk.
        fb::Query &gifts = openRange(QStringLiteral(
            "SELECT ITS.IS_DATE, B.BR_CODE, IT.IT_CODE, ITS.IS_KIND, COUNT(ITS.IS_KIND) AS CNT "
            "FROM RECEIPT R JOIN DOCSERIES DS ON DS.DS_ID=R.DS_ID JOIN DOCKIND DK ON DK.DK_ID=DS.DK_ID ")
            + QLatin1String(LineItem)
            + QStringLiteral("JOIN BRANCH B ON B.BR_SN=ITS.IS_POS "
            "WHERE ITS.IS_DATE BETWEEN :DATE1 AND :DATE2 AND ITS.IS_KIND=8 AND DK.DK_ID=0 "
            "GROUP BY ITS.IS_DATE, B.BR_CODE, IT.IT_CODE, ITS.IS_KIND ORDER BY ITS.IS_DATE, B.BR_CODE, ITS.IS_KIND"));
        QString lastBranch;
        QDate lastDate;
        int document = 0;
        line = 0;
        bool first = true;
        while (gifts.next()) {
            const QString branch = str(gifts, "BR_CODE");
            const QDate date = day(gifts, "IS_DATE");
            // A new day or branch opens a new document; the query's order keeps each group
            // together. Branches A and B on one day and A on the next give OV001, OV002 and OV003.
            if (first || branch != lastBranch || date != lastDate) {
                ++document;
                line = 0;
            }
            first = false;
            lastBranch = branch;
            lastDate = date;
            TZDocumentTradeRec r;
            r.SiteCode = branch;
            r.EntersoftDocType = QStringLiteral("ΑΥΤ");
            // Padded to three digits, so 7 becomes OV007 and 1000 becomes OV1000. The count starts
            // at 1 in each run, so the same code can stand for another day or branch when the
            // range changes.
            r.OrvantaDocCode = QStringLiteral("OV%1").arg(document, 3, 10, QLatin1Char('0'));
            r.RegDate = date;
            r.CustomerCode = QStringLiteral("21-001");
            r.LineNumber = ++line;
            r.ItemCode = str(gifts, "IT_CODE");
            r.Quantity = num(gifts, "CNT");
            c.InsertDocumentTrade(r);
        }
        gifts.close();
    });
}

bool TStagingExchange::RunPaymentsExport()
{
    return runExport(trExport("Ενημέρωση - Πληρωμών"), &TZeuxiRemoteDbaseDM::ClearDocumentCashPayments,
                     [this](TZeuxiRemoteDbaseDM &c) {
        warnDesklessDocuments(QLatin1String(PaymentCondition));
        // One record per payment row, without summing: a document paid in two parts goes out twice
        // under the same code. The left join keeps a document without payments, with an amount of
        // 0.
        fb::Query &q = openRange(
            QStringLiteral("SELECT R.RC_DATE, ") + QLatin1String(OrvCode) + QStringLiteral(" AS ORV_CODE, A.ACC_CODE, "
            "B.BR_CODE, P.PT_VALUE FROM RECEIPT R JOIN DOCKIND DK ON DK.DK_ID=R.RC_KIND "
            "JOIN DOCSERIES DS ON DS.DS_ID=R.DS_ID LEFT JOIN ACCOUNT A ON A.ACC_ID=R.ACC_ID "
            "LEFT JOIN CASH C ON C.CA_POS=R.RC_POS LEFT JOIN BRANCH B ON B.BR_ID=C.BR_ID "
            "LEFT JOIN PAYMENT P ON P.RC_ID=R.RC_ID AND P.PT_POS=R.RC_POS "
            "WHERE ") + QLatin1String(PaymentCondition) + QStringLiteral("ORDER BY R.RC_DATE, R.DS_ID, R.RC_NO"));
        while (q.next()) {
            TZDocumentCashRec r;
            r.SiteCode = str(q, "BR_CODE");
            r.RegDate = day(q, "RC_DATE");
            r.OrvantaDocCode = str(q, "ORV_CODE");
            r.CustomerCode = str(q, "ACC_CODE");
            r.TotalAmount = num(q, "PT_VALUE");
            c.InsertDocumentCashPayment(r);
        }
        q.close();
    });
}

bool TStagingExchange::RunStockTransfersExport()
{
    // No desk warning is needed here, because the site codes come from the two warehouses of the
    // document and not from its cash desk.
    return runExport(trExport("Ενημέρωση - Παραλαβών"), &TZeuxiRemoteDbaseDM::ClearDocumentStock,
                     [this](TZeuxiRemoteDbaseDM &c) {
        // The second warehouse must be set, which leaves out documents of the same type that name
        // only one. Sorting by column 3, the document code, keeps the lines of a document together
        // for the numbering.
        fb::Query &q = openRange(
            QStringLiteral("SELECT R.RC_DATE, R.DS_ID, ") + QLatin1String(OrvCode) + QStringLiteral(" AS ORV_CODE, "
            "W1.WH_CODE AS BR_CODE1, W2.WH_CODE AS BR_CODE2, R.RC_REFDOC AS ENT_CODE, IT.IT_CODE, ITS.IS_QUANT, "
            "ITS.IS_ID FROM RECEIPT R JOIN DOCKIND DK ON DK.DK_ID=R.RC_KIND JOIN DOCSERIES DS ON DS.DS_ID=R.DS_ID ")
            + QLatin1String(LineItem)
            + QStringLiteral("LEFT JOIN WHOUSE W1 ON W1.WH_ID=R.WH_ID LEFT JOIN WHOUSE W2 ON W2.WH_ID=R.WH_ID2 "
            "WHERE R.RC_DATE BETWEEN :DATE1 AND :DATE2 AND DK.DK_TYPE=1 AND R.RC_STATE=0 AND R.WH_ID2 IS NOT NULL "
            "ORDER BY R.RC_DATE, 3, ITS.IS_ID"));
        QString lastCode;
        int line = 0;
        while (q.next()) {
            const QString type = c.SeriesReference(integer(q, "DS_ID"), 1);
            if (type == QStringLiteral("-"))
                continue;
            const QString code = str(q, "ORV_CODE");
            if (code != lastCode)
                line = 0;
            lastCode = code;
            TZDocumentStockRec r;
            r.EntersoftDocCode = str(q, "ENT_CODE");
            r.OrvantaDocCode = code;
            r.EntersoftDocType = type;
            r.RegDate = day(q, "RC_DATE");
            // A reference in RC_REFDOC turns the direction around. With warehouse A in WH_ID and B
            // in WH_ID2, the goods go from B to A when it is filled and from A to B when it is
            // empty.
            const bool fromErp = !r.EntersoftDocCode.isEmpty();
            r.FromSiteCode = str(q, fromErp ? "BR_CODE2" : "BR_CODE1");
            r.ToSiteCode = str(q, fromErp ? "BR_CODE1" : "BR_CODE2");
            r.LineNumber = ++line;
            r.ItemCode = str(q, "IT_CODE");
            r.Quantity = num(q, "IS_QUANT");
            c.InsertDocumentStock(r);
        }
        q.close();
    });
}

bool TStagingExchange::RunAdjustmentsExport()
{
    return runExport(trExport("Ενημέρωση - Adjustment"), &TZeuxiRemoteDbaseDM::ClearDocumentAdjustment,
                     [this](TZeuxiRemoteDbaseDM &c) {
        // Both queries of this export begin with these columns, so ORV_CODE stays third and the 3
        // in their ORDER BY holds for each.
        const QString head = QStringLiteral("SELECT R.RC_DATE, R.DS_ID, ") + QLatin1String(OrvCode)
                             + QStringLiteral(" AS ORV_CODE, ");
        const QString from = QStringLiteral(
            "FROM RECEIPT R JOIN DOCKIND DK ON DK.DK_ID=R.RC_KIND JOIN DOCSERIES DS ON DS.DS_ID=R.DS_ID ")
            + QLatin1String(LineItem) + QStringLiteral("LEFT JOIN BRANCH B ON B.BR_SN=R.RC_POS ");
        // Kind 27 takes its site from the warehouse and its quantity from IS_QUANT; kind 211 takes
        // the branch and IS_STQUANT.
        fb::Query &counts = openRange(
            head + QStringLiteral("IIF(DK.DK_ID=27, W.WH_CODE, B.BR_CODE) AS SITE_CODE, IT.IT_CODE, "
            "IIF(DK.DK_ID=27, ITS.IS_QUANT, ITS.IS_STQUANT) AS QUANT ") + from
            + QStringLiteral("LEFT JOIN WHOUSE W ON W.WH_ID=R.WH_ID WHERE R.RC_DATE BETWEEN :DATE1 AND :DATE2 "
            "AND DK.DK_ID IN (211,27) ORDER BY R.RC_DATE, B.BR_CODE, 3"));
        while (counts.next()) {
            const QString type = c.SeriesReference(integer(counts, "DS_ID"), 2);
            if (type == QStringLiteral("-"))
                continue;
            TZDocumentAdjustRec r;
            // These records carry one item in ItemCode; ItemCodeTo is filled only for the
            // transformations further down.
            r.SiteCode = str(counts, "SITE_CODE");
            r.OrvantaDocCode = str(counts, "ORV_CODE");
            r.EntersoftDocType = type;
            r.RegDate = day(counts, "RC_DATE");
            r.ItemCode = str(counts, "IT_CODE");
            r.Quantity = num(counts, "QUANT");
            c.InsertDocumentAdjustment(r);
        }
        counts.close();

        // Item transformations: the lines in pairs, the produced item (positive
        // quantity) and the consumed one; the last line serves as its own pair.
        fb::Query &pairs = openRange(head + QStringLiteral("B.BR_CODE, IT.IT_CODE, ITS.IS_QUANT ") + from
                                 + QStringLiteral("WHERE R.RC_DATE BETWEEN :DATE1 AND :DATE2 AND DK.DK_ID IN (111) "
                                                  "ORDER BY R.RC_DATE, 3, R.RC_NO, ITS.IS_ID"));
        struct Line
        {
            QDate date;
            int seriesId;
            QString code, branch, item;
            double quantity;
        };
        // All lines are read before pairing, since each step needs the line after it. Pairs are
        // formed by position, 0 with 1 and 2 with 3, without comparing document codes, so the
        // pairing relies on an even number of lines in each document.
        QList<Line> lines;
        while (pairs.next())
            lines << Line{day(pairs, "RC_DATE"), integer(pairs, "DS_ID"), str(pairs, "ORV_CODE"),
                          str(pairs, "BR_CODE"), str(pairs, "IT_CODE"), num(pairs, "IS_QUANT")};
        pairs.close();
        for (qsizetype i = 0; i < lines.size(); i += 2) {
            const Line &first = lines.at(i);
            // With five lines the last step has i = 4, and the index is held at 4 instead of
            // running past the end.
            const Line &second = lines.at(std::min(i + 1, lines.size() - 1));
            // The series of the first line decides for the pair; a "-" skips both lines.
            const QString type = c.SeriesReference(first.seriesId, 2);
            if (type == QStringLiteral("-"))
                continue;
            TZDocumentAdjustRec r;
            r.SiteCode = first.branch;
            r.OrvantaDocCode = first.code;
            r.EntersoftDocType = type;
            r.RegDate = first.date;
            // The quantity sent is the produced item's in either order. X +2 followed by Y -3
            // gives ItemCodeTo X, ItemCode Y and quantity 2; Y -3 followed by X +2 gives the same
            // record through the other branch.
            if (first.quantity > 0) {
                r.ItemCodeTo = first.item;
                r.Quantity = std::fabs(first.quantity);
                if (i + 1 < lines.size() && second.quantity < 0)
                    r.ItemCode = second.item;
            } else {
                r.ItemCode = first.item;
                r.ItemCodeTo = second.item;
                r.Quantity = std::fabs(second.quantity);
            }
            c.InsertDocumentAdjustment(r);
        }
    });
}

bool TStagingExchange::RunRetailStatsExport()
{
    return runExport(trExport("Ενημέρωση - Στατιστικών λιανικής"), &TZeuxiRemoteDbaseDM::ClearRetailItemStats,
                     [this](TZeuxiRemoteDbaseDM &c) {
        // One row per day, branch, item and line kind. Lines of kind 8 counted here also go out as
        // documents in RunTradeDocumentsExport.
        fb::Query &q = openRange(QStringLiteral(
            "SELECT ITS.IS_DATE, B.BR_CODE, IT.IT_CODE, ITS.IS_KIND, SUM(ITS.IS_NETVALUE) AS NETVALUE, "
            "COUNT(ITS.IS_KIND) AS CNT FROM RECEIPT R JOIN DOCSERIES DS ON DS.DS_ID=R.DS_ID "
            "JOIN DOCKIND DK ON DK.DK_ID=DS.DK_ID ")
            + QLatin1String(LineItem)
            + QStringLiteral("JOIN BRANCH B ON B.BR_SN=ITS.IS_POS WHERE ITS.IS_DATE BETWEEN :DATE1 AND :DATE2 "
            "AND ITS.IS_KIND IN (1,2,3,5,7,8) AND DK.DK_ID=0 GROUP BY ITS.IS_DATE, B.BR_CODE, IT.IT_CODE, ITS.IS_KIND "
            "ORDER BY ITS.IS_DATE, B.BR_CODE, ITS.IS_KIND"));
        while (q.next()) {
            TZDocumentRetailStatRec r;
            r.SiteCode = str(q, "BR_CODE");
            r.RegDate = day(q, "IS_DATE");
            // Holds the line kind itself, not the 0 or 1 that the sales export puts in its field
            // of the same name.
            r.RetailType = integer(q, "IS_KIND");
            r.ItemCode = str(q, "IT_CODE");
            // The number of lines, not of pieces; the net value beside it is the sum over those
            // lines, without its sign.
            r.Quantity = num(q, "CNT");
            r.NetValue = std::fabs(num(q, "NETVALUE"));
            c.InsertRetailItemStat(r);
        }
        q.close();
    });
}
