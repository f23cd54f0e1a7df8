/*
 * Builds the SQL of the ledger export's sales, payment and party queries, runs it over a date
 * range and feeds the rows to a TGlArticleBuilder. Sales and payments are unions of sub-selects,
 * one for each way of grouping receipts; their columns must agree in number and order, because the
 * union matches them and the sort names them by position. A marker in each text becomes the date
 * condition just before the query runs. BuildGlArticles works in the order sales, payments,
 * parties, then clears the builder's row pointers and callback, since these refer to local rows
 * and to the caller's transaction.
 */
#include "GlArticleQueries.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QRegularExpression>

namespace {

// Being an SQL comment, the marker leaves a text valid even when it is not replaced; such a text
// would read all dates. Its replacement starts with AND, so it must stand directly after a
// complete WHERE condition.
const char DateMarker[] = "/*DATEFLT*/";

// The series, kind and account columns every sales row carries and groups by.
const char *const SalesGroupColumns[] = {
    "IGG.IGG_DESC", "IGG.IGG_GLSALCODE", "IGG.IGG_GLPURCODE", "V.VAT_CODE", "V.VAT_DATA", "VG.VG_SALE",
    "VG.VG_PURCH", "VG.VG_VATSALE", "VG.VG_VATPURCH", "VG.VG_SALE2", "VG.VG_PURCH2", "VG.VG_VATSALE2",
    "VG.VG_VATPURCH2", "DS.DS_CODE", "DS.DS_GLCODE", "DS.DS_GLTRCODE", "DS.DS_GLDAILY", "DS.DS_KEPYO",
    "DS.DS_GLTRPRT1", "DS.DS_GLTRPRT2", "DS.DS_GLTRPRT3", "DS.DS_GLTRPRT4", "DS.DS_GLMASK", "DS.DS_GLVATPRT1",
    "DS.DS_GLVATPRT2", "DS.DS_GLVATPRT3", "DS.DS_GLVATPRT4", "DS.DS_GLACC", "DS.DS_GACCFLAG", "DK.DK_TYPE",
    "DK.DK_AC_DF", "DK.DK_AC_CF", "SL.SL_GLCODE", "WH.WH_GLCODE", "SD.SD_GLCODE", "CA.CA_GLCODE",
    "CA.CA_GLDESC", "CA.CA_FISCNO"};

// COALESCE keeps one Null among the eight totals from making the whole sum Null. The outer
// parentheses make the DK_CANC_F factor apply to the sum, not just to its last term.
const char NetTotal[] = "(COALESCE(RC.RC_TOTNV1,0)+COALESCE(RC.RC_TOTNV2,0)+COALESCE(RC.RC_TOTNV3,0)+"
                        "COALESCE(RC.RC_TOTNV4,0)+COALESCE(RC.RC_TOTNV5,0)+COALESCE(RC.RC_TOTNV6,0)+"
                        "COALESCE(RC.RC_TOTNV7,0)+COALESCE(RC.RC_TOTNV8,0))*DK.DK_CANC_F";

// PerDocument keeps the receipt's key and number in the grouping. The two daily forms merge the
// receipts of one date and cash register, the first still split by party, the second with the
// party columns replaced by values of the series or by Null.
enum class Grouping { PerDocument, DailyPerParty, DailyPerSeries };

// Select list and GROUP BY grow together through add(), so the two cannot drift apart. vatFlag
// limits the rows to parties with that ACC_VATFLAG, and aa marks which sub-select of the union a
// row came from.
QString salesSubSelect(int aa, Grouping grouping, int vatFlag, bool itemVat)
{
    QStringList select;
    QStringList group;
    const bool daily = grouping != Grouping::PerDocument;
    // An expression added with grouped = false must be an aggregate, a constant, or built from
    // columns that are grouped elsewhere; otherwise the database rejects the statement.
    auto add = [&](const QString &expression, const QString &alias, bool grouped) {
        select << expression + QStringLiteral(" AS ") + alias;
        if (grouped)
            group << expression;
    };
    const QString gross = QStringLiteral("SUM(CAST(ITS.IS_VALUE*DK.DK_CANC_F AS DOUBLE PRECISION))");
    // The first twelve columns have fixed places, because GlSalesQueryText sorts by number: 1 is
    // RC_ID, 2 RC_DATE, 3 RC_POS, 4 RC_NO and 12 AA. A daily group has no single receipt, so its
    // highest RC_ID serves as its key.
    add(daily ? QStringLiteral("MAX(RC.RC_ID)") : QStringLiteral("RC.RC_ID"), QStringLiteral("RC_ID"), !daily);
    add(QStringLiteral("RC.RC_DATE"), QStringLiteral("RC_DATE"), true);
    add(QStringLiteral("RC.RC_POS"), QStringLiteral("RC_POS"), true);
    add(daily ? QStringLiteral("CAST('0' AS VARCHAR(9))") : QStringLiteral("RC.RC_NO"), QStringLiteral("RC_NO"), !daily);
    // A daily group spans several receipts, so its value is summed from the item lines. For one
    // document the receipt's own total is used, as a grouping column, so that it is not counted
    // once for each item line.
    if (daily)
        add(gross, QStringLiteral("RC_VALUE"), false);
    else
        add(QStringLiteral("CAST(RC.RC_VALUE*DK.DK_CANC_F AS DOUBLE PRECISION)"), QStringLiteral("RC_VALUE"), true);
    if (daily)
        add(QStringLiteral("AVG(CAST(%1 AS DOUBLE PRECISION))").arg(QLatin1String(NetTotal)), QStringLiteral("RC_NVALUE"), false);
    else
        add(QStringLiteral("CAST(%1 AS DOUBLE PRECISION)").arg(QLatin1String(NetTotal)), QStringLiteral("RC_NVALUE"), true);
    add(gross, QStringLiteral("IS_VALUE"), false);
    const QString net = QStringLiteral("SUM(CAST(ITS.IS_NETVALUE*DK.DK_CANC_F AS DOUBLE PRECISION))");
    const QString vat = QStringLiteral("SUM(CAST((ITS.IS_VALUE-ITS.IS_NETVALUE)*DK.DK_CANC_F AS DOUBLE PRECISION))");
    add(net, QStringLiteral("IS_NETVALUE"), false);
    add(vat, QStringLiteral("IS_VATVALUE"), false);
    if (daily) {
        // Takes the net out of the group's gross total instead of adding up line nets. A gross of
        // 10.00 at a VAT_DATA of 24 gives 10/1.24 = 8.06 net, and the VAT is the rest, 1.94, so
        // the two always add up to the gross. VAT_DATA is a grouping column, so MAX only picks the
        // group's single rate.
        const QString n = QStringLiteral("ROUND(%1/(1+MAX(V.VAT_DATA)/100.0),2)").arg(gross);
        add(n, QStringLiteral("IS_NETVALUE2"), false);
        add(QStringLiteral("ROUND(%1-%2,2)").arg(gross, n), QStringLiteral("IS_VATVALUE2"), false);
    } else {
        // A document repeats its line sums under the second pair of names, which keeps the columns
        // of all sub-selects aligned.
        add(net, QStringLiteral("IS_NETVALUE2"), false);
        add(vat, QStringLiteral("IS_VATVALUE2"), false);
    }
    add(QString::number(aa), QStringLiteral("AA"), false);
    if (grouping == Grouping::DailyPerSeries) {
        // No party exists at this level: typed Nulls hold its places in the union, and the series'
        // description stands in for the name. The flag can be a constant because the join below
        // admits only parties with this vatFlag.
        add(QStringLiteral("CAST(NULL AS VARCHAR(31))"), QStringLiteral("ACC_GLCODE"), false);
        add(QStringLiteral("CAST(DS.DS_GLDESC AS VARCHAR(39))"), QStringLiteral("ACC_NAME"), true);
        add(QString::number(vatFlag), QStringLiteral("ACC_VATFLAG"), false);
        add(QStringLiteral("CAST(NULL AS VARCHAR(15))"), QStringLiteral("ACC_CODE"), false);
    } else {
        add(QStringLiteral("ACC.ACC_GLCODE"), QStringLiteral("ACC_GLCODE"), true);
        add(QStringLiteral("ACC.ACC_NAME"), QStringLiteral("ACC_NAME"), true);
        add(QStringLiteral("ACC.ACC_VATFLAG"), QStringLiteral("ACC_VATFLAG"), true);
        add(QStringLiteral("ACC.ACC_CODE"), QStringLiteral("ACC_CODE"), true);
    }
    // The alias is the part after the dot, so "IGG.IGG_DESC" is read as IGG_DESC. The table
    // prefixes differ in length here, hence the search for the dot.
    for (const char *column : SalesGroupColumns)
        add(QLatin1String(column), QString::fromLatin1(column).mid(QString::fromLatin1(column).indexOf(u'.') + 1), true);
    add(daily ? QStringLiteral("MAX(PA.PA_GLCODE)") : QStringLiteral("PA.PA_GLCODE"), QStringLiteral("PA_GLCODE"), !daily);
    // DK_ID is not a grouping column, so it has to go through MAX. CA_FISCNO is one and may stand
    // bare.
    add(QStringLiteral("CAST(CASE WHEN MAX(DK.DK_ID) IN (0,46) THEN CA.CA_FISCNO ELSE '' END AS VARCHAR(20))"),
        QStringLiteral("TMP_FISCNO"), false);

    // The three conditions exclude each other, so no receipt is read under two groupings; a series
    // with both flags 'T' matches none of them. COALESCE is needed because Null<>'T' is not true
    // in SQL and would drop series whose flag was never set.
    QString series;
    if (grouping == Grouping::PerDocument)
        series = QStringLiteral("COALESCE(DS.DS_GLDAILY,'')<>'T' AND COALESCE(DS.DS_GLDAILY2,'')<>'T'");
    else if (grouping == Grouping::DailyPerParty)
        series = QStringLiteral("DS.DS_GLDAILY='T' AND COALESCE(DS.DS_GLDAILY2,'')<>'T'");
    else
        series = QStringLiteral("DS.DS_GLDAILY2='T' AND COALESCE(DS.DS_GLDAILY,'')<>'T'");

    // itemVat takes the VAT row from the item's present setting instead of the code stored on the
    // sale line. Both are inner joins, so a receipt without item lines gives no row. The arg()
    // call belongs only to the literal directly before it, the one holding %1.
    return QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM RECEIPT RC LEFT JOIN ITEMSALE ITS ON ITS.RC_ID=RC.RC_ID AND ITS.IS_POS=RC.RC_POS"
                          " JOIN ACCOUNT ACC ON ACC.ACC_ID=RC.ACC_ID"
                          " LEFT JOIN ITEMPRICE IP ON IP.IP_ID=ITS.IP_ID LEFT JOIN ITEM IT ON IT.IT_ID=IP.IT_ID"
                          " LEFT JOIN ITEMGLGROUP IGG ON IGG.IGG_ID=IT.IGG_ID") +
           (itemVat ? QStringLiteral(" JOIN VAT V ON V.VAT_ID=IT.VAT_ID") : QStringLiteral(" JOIN VAT V ON V.VAT_CODE=ITS.VAT_CODE")) +
           QStringLiteral(" JOIN VATGLREF VG ON VG.VAT_ID=V.VAT_ID AND ACC.ACC_VATFLAG=%1"
                          " JOIN DOCSERIES DS ON DS.DS_ID=RC.DS_ID JOIN DOCKIND DK ON DK.DK_ID=DS.DK_ID"
                          " LEFT JOIN PAYTYPE PA ON PA.PA_ID=RC.PA_ID LEFT JOIN SELLER SL ON SL.SL_ID=RC.SL_ID"
                          " LEFT JOIN WHOUSE WH ON WH.WH_ID=RC.WH_ID LEFT JOIN SENDTYPE SD ON SD.SD_ID=RC.SD_ID"
                          " LEFT JOIN CASH CA ON CA.CA_POS=RC.RC_POS"
                          " WHERE DS.DS_GLTRCODE IS NOT NULL AND DS.DS_GLTRCODE>0 AND ")
               .arg(vatFlag) +
           series + QLatin1String(" ") + QLatin1String(DateMarker) + QStringLiteral(" GROUP BY ") +
           group.join(QStringLiteral(", "));
}

// Kinds 1, 2 and 3 select the same series as the three sales groupings: per document, daily per
// party and daily per series. The columns must keep one order across the kinds, as in the sales
// query.
QString paymentSubSelect(int kind)
{
    const bool daily = kind != 1;
    QStringList select;
    QStringList group;
    auto add = [&](const QString &expression, const QString &alias, bool grouped) {
        select << expression + QStringLiteral(" AS ") + alias;
        if (grouped)
            group << expression;
    };
    add(daily ? QStringLiteral("MAX(RC.RC_ID)") : QStringLiteral("RC.RC_ID"), QStringLiteral("RC_ID"), !daily);
    add(QStringLiteral("RC.RC_DATE"), QStringLiteral("RC_DATE"), true);
    add(QStringLiteral("RC.RC_POS"), QStringLiteral("RC_POS"), true);
    add(daily ? QStringLiteral("CAST('0' AS VARCHAR(9))") : QStringLiteral("RC.RC_NO"), QStringLiteral("RC_NO"), !daily);
    add(QStringLiteral("PM.PM_GLTRCODE"), QStringLiteral("PM_GLTRCODE"), true);
    add(QStringLiteral("PM.PM_GLCODE"), QStringLiteral("PM_GLCODE"), true);
    add(QStringLiteral("PM.PM_GLACC"), QStringLiteral("PM_GLACC"), true);
    // PT_VALUE joins the GROUP BY without being selected bare. With the other grouping columns
    // equal, two payments of 10.00 come out as one row of 20.00 times the factor, while 10.00 and
    // 15.00 stay two rows.
    if (kind == 1) {
        // equal payments of one pay mode merge
        group << QStringLiteral("PT.PT_VALUE");
        add(QStringLiteral("SUM(CAST(PT.PT_VALUE*DK.DK_CANC_F AS DOUBLE PRECISION))"), QStringLiteral("PT_VALUE"), false);
    } else if (kind == 2) {
        add(QStringLiteral("SUM(CAST(PT.PT_VALUE AS DOUBLE PRECISION))"), QStringLiteral("PT_VALUE"), false);
    } else {
        add(QStringLiteral("SUM(CAST(PT.PT_VALUE*DK.DK_CANC_F AS DOUBLE PRECISION))"), QStringLiteral("PT_VALUE"), false);
    }
    if (kind == 3) {
        // May stay out of the GROUP BY although it is no aggregate, because DS.DS_GLACC itself is
        // grouped by the column loop below.
        add(QStringLiteral("CAST(DS.DS_GLACC AS VARCHAR(31))"), QStringLiteral("ACC_GLCODE"), false);
        add(QStringLiteral("CAST(DS.DS_GLDESC AS VARCHAR(39))"), QStringLiteral("ACC_NAME"), true);
        add(QStringLiteral("1"), QStringLiteral("ACC_VATFLAG"), false);
    } else {
        add(QStringLiteral("ACC.ACC_GLCODE"), QStringLiteral("ACC_GLCODE"), true);
        add(QStringLiteral("ACC.ACC_NAME"), QStringLiteral("ACC_NAME"), true);
        add(QStringLiteral("ACC.ACC_VATFLAG"), QStringLiteral("ACC_VATFLAG"), true);
    }
    add(QStringLiteral("BK.BK_GLACC"), QStringLiteral("BK_GLACC"), true);
    // Each prefix in this list is two letters and a dot, so mid(3) is enough to get the alias; a
    // longer table alias would need the search used for the sales columns.
    for (const char *column : {"DS.DS_CODE", "DS.DS_GLCODE", "DS.DS_GLTRCODE", "DS.DS_GLDAILY", "DS.DS_KEPYO",
                               "DS.DS_GLMASK", "DS.DS_GLACC", "DS.DS_GACCFLAG", "DK.DK_TYPE", "DK.DK_AC_DF", "DK.DK_AC_CF"})
        add(QLatin1String(column), QString::fromLatin1(column).mid(3), true);
    add(kind == 3 ? QStringLiteral("CAST(NULL AS VARCHAR(15))") : QStringLiteral("ACC.ACC_CODE"), QStringLiteral("ACC_CODE"),
        kind != 3);
    add(QStringLiteral("PA.PA_GLCODE"), QStringLiteral("PA_GLCODE"), true);
    // the pay mode itself, for a message on its settings
    add(QStringLiteral("PM.PM_CODE"), QStringLiteral("PM_CODE"), true);
    add(QStringLiteral("PM.PM_DESC"), QStringLiteral("PM_DESC"), true);

    QString series;
    if (kind == 1)
        series = QStringLiteral("COALESCE(DS.DS_GLDAILY,'')<>'T' AND COALESCE(DS.DS_GLDAILY2,'')<>'T'");
    else if (kind == 2)
        series = QStringLiteral("DS.DS_GLDAILY='T' AND COALESCE(DS.DS_GLDAILY2,'')<>'T'");
    else
        series = QStringLiteral("COALESCE(DS.DS_GLDAILY,'')<>'T' AND DS.DS_GLDAILY2='T'");
    // A payment needs a pay mode with a PM_GLCODE and a pay kind to appear at all; bank and pay
    // type are optional and read as Null.
    return QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM RECEIPT RC JOIN PAYMENT PT ON PT.RC_ID=RC.RC_ID AND PT.PT_POS=RC.RC_POS"
                          " JOIN PAYMODE PM ON PM.PM_ID=PT.PM_ID JOIN PAYKIND PK ON PK.PK_ID=PT.PK_ID"
                          " JOIN ACCOUNT ACC ON ACC.ACC_ID=RC.ACC_ID JOIN DOCSERIES DS ON DS.DS_ID=RC.DS_ID"
                          " JOIN DOCKIND DK ON DK.DK_ID=DS.DK_ID LEFT JOIN PAYTYPE PA ON PA.PA_ID=RC.PA_ID"
                          " LEFT JOIN BANK BK ON BK.BK_ID=PT.BK_ID"
                          " WHERE PM.PM_GLCODE IS NOT NULL AND DS.DS_GLTRCODE IS NOT NULL AND DS.DS_GLTRCODE>0 AND ") +
           series + QLatin1String(" ") + QLatin1String(DateMarker) + QStringLiteral(" GROUP BY ") +
           group.join(QStringLiteral(", "));
}

// Reads the whole result into memory as rows keyed by upper-case column name, the form in which
// TGlRow is asked for its values.
TGlRows fetchRows(fb::Transaction &transaction, const QString &sql, const TGlExportRun &run)
{
    // The filter must be applied first, since the two date parameters exist only in the replaced
    // text. Each is set once by name, however many sub-selects use it.
    fb::Query query(&transaction, ApplyGlDateFilter(sql));
    query.setParam(QStringLiteral("GLDATE1"), run.From);
    query.setParam(QStringLiteral("GLDATE2"), run.To);
    query.execute();
    TGlRows rows;
    QStringList names;
    for (int i = 0; i < query.columnCount(); ++i)
        names << query.column(i).name.toUpper();
    // If two columns share a name, the first one keeps its value and the later one is ignored.
    while (query.next()) {
        QVariantHash values;
        values.reserve(names.size());
        for (int i = 0; i < names.size(); ++i)
            if (!values.contains(names.at(i)))
                values.insert(names.at(i), query.value(i));
        rows.emplace_back(std::move(values));
    }
    return rows;
}

} // namespace

// Daily groupings have sub-selects for the VAT flags 1 and 2 only, while single documents also
// cover flag 0.
QString GlSalesQueryText()
{
    // Each document's rows (and each daily group's) follow each other: ordered by
    // date, cash register, key and sub-select.
    return salesSubSelect(1, Grouping::PerDocument, 0, false) + QStringLiteral(" UNION ALL ") +
           salesSubSelect(2, Grouping::PerDocument, 1, false) + QStringLiteral(" UNION ALL ") +
           salesSubSelect(3, Grouping::PerDocument, 2, false) + QStringLiteral(" UNION ALL ") +
           salesSubSelect(4, Grouping::DailyPerParty, 1, false) + QStringLiteral(" UNION ALL ") +
           salesSubSelect(5, Grouping::DailyPerParty, 2, true) + QStringLiteral(" UNION ALL ") +
           salesSubSelect(6, Grouping::DailyPerSeries, 1, false) + QStringLiteral(" UNION ") +
           salesSubSelect(7, Grouping::DailyPerSeries, 2, false) + QStringLiteral(" ORDER BY 2, 3, 1, 12, 4");
}

// Sorts by date, cash register and key, using the same first three column places as the sales
// query.
QString GlPaymentQueryText()
{
    return paymentSubSelect(1) + QStringLiteral(" UNION ALL ") + paymentSubSelect(2) + QStringLiteral(" UNION ALL ") +
           paymentSubSelect(3) + QStringLiteral(" ORDER BY 2, 3, 1");
}

// EXISTS gives each party once, however many receipts it has in the range. The marker sits inside
// the subquery because only there is the alias RC known.
QString GlCustomerQueryText()
{
    return QStringLiteral("SELECT ACC.* FROM ACCOUNT ACC WHERE ACC.ACC_GLCODE IS NOT NULL AND ACC.ACC_GLCODE<>'' AND "
                          "EXISTS (SELECT 1 FROM RECEIPT RC JOIN DOCSERIES DS ON DS.DS_ID=RC.DS_ID "
                          "WHERE RC.ACC_ID=ACC.ACC_ID AND DS.DS_GLTRCODE IS NOT NULL AND DS.DS_GLTRCODE>0 ") +
           QLatin1String(DateMarker) + QStringLiteral(") ORDER BY ACC.ACC_ID");
}

QString ApplyGlDateFilter(const QString &sql)
{
    QString text = sql;
    // The marker contains "*", which has a meaning of its own in a pattern, so it must be escaped.
    text.replace(QRegularExpression(QRegularExpression::escape(QLatin1String(DateMarker)),
                                    QRegularExpression::CaseInsensitiveOption),
                 QStringLiteral(" AND RC.RC_DATE>= :GLDATE1 AND RC.RC_DATE<= :GLDATE2 "));
    return text;
}

TGlArticleBuilder BuildGlArticles(fb::Transaction &transaction, const TGlExportRun &run)
{
    TGlArticleBuilder builder(run.FileType, run.GlOverall);
    // Set before BuildSales so that masks can ask for the account while articles are built. PT_ID
    // decides which payment counts as the first.
    builder.FirstPayModeAccount = [&transaction](qint64 rcId, qint64 rcPos) {
        auto query = fb::SelectRows(transaction,
                                    QStringLiteral("SELECT FIRST 1 PM.PM_GLACC FROM PAYMENT PT JOIN PAYMODE PM ON "
                                                   "PM.PM_ID=PT.PM_ID WHERE PT.RC_ID=:RC_ID AND PT.PT_POS=:RC_POS "
                                                   "ORDER BY PT.PT_ID"),
                                    {{QStringLiteral("RC_ID"), rcId}, {QStringLiteral("RC_POS"), rcPos}});
        return query->next() ? query->asString(0).trimmed() : QString();
    };
    // Declared outside the block because the builder keeps plain pointers to the rows being
    // processed; these rows must live until SetCurrentRows clears the pointers.
    TGlRows sales;
    if (run.ExportSale) {
        sales = fetchRows(transaction, GlSalesQueryText(), run);
        builder.BuildSales(sales);
    }
    if (run.ExportPayment) {
        const TGlRows payments = fetchRows(transaction, GlPaymentQueryText(), run);
        builder.BuildPayments(payments);
    }
    // Depends on the file type alone, so parties are collected even when sales or payments are
    // switched off.
    if (CollectsParties(run.FileType))
        builder.BuildParties(fetchRows(transaction, GlCustomerQueryText(), run));
    builder.SetCurrentRows(nullptr, nullptr, false);
    // The callback holds a reference to the transaction, which the returned builder might outlive.
    builder.FirstPayModeAccount = nullptr;
    return builder;
}
