/*
 * Sums finished receipts into day rows in DAILYZ and DAILYBARCODE, passes them to a sender and
 * deletes this site's rows again. RunDailyZReports sets the order: build the requested reports,
 * send, work out the new dates, clear. Each build writes all its days or none, and remembers the
 * last day written for the caller. The tables act as an outbox, since their rows can be summed
 * again from the receipts as long as the start date has not moved.
 */
#include "DailyZReports.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QStringList>

#include <exception>

namespace DailyZReportsSql {

// Receipt kinds that count in each query. The card list leaves out 44, 45, 47, 144, 145 and 147
// from the totals list, while the item list adds 41, 50 and 141 to it.
const QString TotalsKinds = QStringLiteral("0, 42, 43, 44, 45, 46, 47, 48, 49, 142, 143, 144, 145, 146, 147, 148, 149");
const QString CardKinds = QStringLiteral("0, 42, 43, 46, 48, 49, 142, 143, 146, 148, 149");
const QString ItemKinds
    = QStringLiteral("0, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 141, 142, 143, 144, 145, 146, 147, 148, 149");

// "SUM((R.RC_TOTNV1 + ... + R.RC_TOTNV8) * sign)" and the eight single sums.
QString classSums(const QString &column, const QString &total, const QString &single, const QString &sign)
{
    // Each class is wrapped on its own, because a single null class would otherwise make the whole
    // addition null and drop the receipt from the sum.
    QStringList parts;
    for (int i = 1; i <= 8; ++i)
        parts << QStringLiteral("COALESCE(R.%1%2, 0)").arg(column).arg(i);
    QString sql = QStringLiteral("SUM((%1) * %2) AS %3").arg(parts.join(QStringLiteral(" + ")), sign, total);
    for (int i = 1; i <= 8; ++i)
        sql += QStringLiteral(", SUM(COALESCE(R.%1%2, 0) * %3) AS %4%2").arg(column).arg(i).arg(sign, single);
    return sql;
}

// Gives one row per day, read by position: 0 is the day, 1 to 19 are the sums, 20 the receipts and
// 21 the cards. Both date limits are exclusive. From 10 March, run on 14 March, it covers the 11th
// to the 13th; today is left out because receipts can still be added.
QString totalsSelect()
{
    // The two factors of the document kind give each amount its sign, so kinds with opposite signs
    // offset each other within the day.
    const QString sign = QStringLiteral("DK.DK_ST_OVF * DK.DK_CANC_F");
    return QStringLiteral("SELECT R.RC_DATE, SUM(COALESCE(R.RC_VALUE, 0) * %1) AS TOT_VALUE, %2, %3, "
                          "COUNT(R.RC_ID) AS RECEIPT_CNT, COUNT(R.RC_CARDNO) AS CARD_CNT "
                          "FROM RECEIPT R JOIN DOCKIND DK ON R.RC_KIND = DK.DK_ID "
                          "WHERE R.RC_DATE > :FROMDATE AND R.RC_DATE < CURRENT_DATE AND R.RC_KIND IN (%4) "
                          "AND R.RC_STATE = 0 AND DK.DK_TYPE = 2 GROUP BY R.RC_DATE ORDER BY R.RC_DATE")
        .arg(sign,
             classSums(QStringLiteral("RC_TOTNV"), QStringLiteral("TOT_NVALUE"), QStringLiteral("NV"), sign),
             classSums(QStringLiteral("RC_TOTFV"), QStringLiteral("TOT_FVALUE"), QStringLiteral("FV"), sign),
             TotalsKinds);
}

// Lists 19 names: 1 value, 1 net total with 8 classes, 1 VAT total with 8 classes.
// BuildDailyTotals pairs them with the sums by index, so a column added here needs its sum at the
// same place in totalsSelect.
QString totalsColumns()
{
    // In the order of the select's sums: value, net value and its classes, VAT and its classes.
    QStringList columns{QStringLiteral("DZ_VALUE"), QStringLiteral("DZ_NVALUE")};
    for (int i = 1; i <= 8; ++i)
        columns << QStringLiteral("DZ_TOTNV%1").arg(i);
    columns << QStringLiteral("DZ_FVALUE");
    for (int i = 1; i <= 8; ++i)
        columns << QStringLiteral("DZ_TOTFV%1").arg(i);
    return columns.join(u',');
}

} // namespace DailyZReportsSql

TDailyZBuilder::TDailyZBuilder(fb::Transaction &transaction, qint64 site)
    : m_transaction(transaction)
    , m_site(site)
{
}

// Adds up the receipts of one day that carry a card number, using the same signs as the day totals
// but the shorter list of kinds. A day without such receipts gives a null sum, returned as 0.
double TDailyZBuilder::CardSalesValue(const QDate &day)
{
    const QVariant value = fb::SelectValue(
        m_transaction,
        QStringLiteral("SELECT SUM(COALESCE(R.RC_VALUE, 0) * DK.DK_ST_OVF * DK.DK_CANC_F) FROM RECEIPT R "
                       "JOIN DOCKIND DK ON R.RC_KIND = DK.DK_ID WHERE R.RC_DATE = :DAY "
                       "AND COALESCE(R.RC_CARDNO, '') <> '' AND R.RC_KIND IN (%1) AND R.RC_STATE = 0 "
                       "AND DK.DK_TYPE = 2")
            .arg(DailyZReportsSql::CardKinds),
        {{QStringLiteral("DAY"), day}});
    return value.isNull() ? 0.0 : value.toDouble();
}

// Writes one DAILYZ row for each day after the given one that has receipts, up to yesterday.
// Written means at least one day was stored, Nothing that there was none, and Failed that the
// whole build was undone.
TDailyZBuilder::Outcome TDailyZBuilder::BuildDailyTotals(const QDate &from)
{
    // Starts at the given day, so a build that writes nothing leaves no progress for
    // RunDailyZReports to report.
    LastTotalsDay = from;
    bool written = false;
    try {
        const auto days = fb::SelectRows(m_transaction, DailyZReportsSql::totalsSelect(),
                                         {{QStringLiteral("FROMDATE"), from}});
        struct Day
        {
            QDate Date;
            QVariantList Sums;
            qint64 Receipts = 0;
            qint64 Cards = 0;
        };
        QList<Day> rows;
        // The days are read into memory before the first write, so the loop below can run its own
        // queries and updates without an open read in between.
        while (days->next()) {
            Day row;
            row.Date = days->asDate(0);
            // Stops at 19 because the two counts that follow are read as integers.
            for (int i = 1; i <= 19; ++i)
                row.Sums << days->asDouble(i);
            row.Receipts = days->asInt64(20);
            row.Cards = days->asInt64(21);
            rows << row;
        }
        // The same names serve as columns and as parameters, so DZ_VALUE turns into DZ_VALUE =
        // :DZ_VALUE for the update and :DZ_VALUE for the insert.
        const QStringList columns = DailyZReportsSql::totalsColumns().split(u',');
        QStringList assignments;
        QStringList params;
        for (const QString &column : columns) {
            assignments << column + QStringLiteral(" = :") + column;
            params << u':' + column;
        }
        // A day already held (rows left by a failed send) is rewritten with a new key;
        // only this site's row is ever touched.
        fb::Query update(&m_transaction,
                         QStringLiteral("UPDATE DAILYZ SET DZ_ID = :DZ_ID, %1, DZ_CARDCNT = :DZ_CARDCNT, "
                                        "DZ_CARDVALUE = :DZ_CARDVALUE, DZ_RECEIPTCNT = :DZ_RECEIPTCNT "
                                        "WHERE DZ_DATE = :DZ_DATE AND DZ_POS = :DZ_POS")
                             .arg(assignments.join(QStringLiteral(", "))));
        fb::Query insert(&m_transaction,
                         QStringLiteral("INSERT INTO DAILYZ (DZ_ID, DZ_DATE, DZ_POS, %1, DZ_CARDCNT, DZ_CARDVALUE, "
                                        "DZ_RECEIPTCNT, REC_VERSION) VALUES (:DZ_ID, :DZ_DATE, :DZ_POS, %2, "
                                        ":DZ_CARDCNT, :DZ_CARDVALUE, :DZ_RECEIPTCNT, 0)")
                             .arg(columns.join(u','), params.join(u',')));
        for (const Day &row : std::as_const(rows)) {
            const double cardValue = CardSalesValue(row.Date);
            // Taken before it is known which statement will store the row, as both use it.
            // Generators stand outside transactions, so a rollback leaves gaps in the keys.
            const qint64 id = fb::GeneratorValue(m_transaction, QStringLiteral("DAILYZ_SEQ"));
            // Both statements get the same values up front; the insert runs only when the update
            // has found no row for this day and site.
            for (fb::Query *statement : {&update, &insert}) {
                statement->setParam(QStringLiteral("DZ_ID"), id);
                statement->setParam(QStringLiteral("DZ_DATE"), row.Date);
                statement->setParam(QStringLiteral("DZ_POS"), m_site);
                for (int i = 0; i < columns.size(); ++i)
                    statement->setParam(columns.at(i), row.Sums.at(i));
                statement->setParam(QStringLiteral("DZ_CARDCNT"), row.Cards);
                statement->setParam(QStringLiteral("DZ_CARDVALUE"), cardValue);
                statement->setParam(QStringLiteral("DZ_RECEIPTCNT"), row.Receipts);
            }
            update.execute();
            if (update.rowsAffected() == 0)
                insert.execute();
            // The select is ordered by day, so after the loop this holds the latest day stored.
            // Days without receipts do not count: with sales on the 11th and 12th but not the
            // 13th, it ends at the 12th.
            LastTotalsDay = row.Date;
            written = true;
        }
        // One commit for all days makes them visible to the sending side together, and keeps the
        // transaction usable for the item sales.
        m_transaction.commitRetaining();
    } catch (const std::exception &) {
        RollBack();
        // The loop may have moved the day on before the error; with its rows rolled back, that
        // progress has to go as well.
        LastTotalsDay = from;
        return Outcome::Failed;
    }
    return written ? Outcome::Written : Outcome::Nothing;
}

// Does for item sales what BuildDailyTotals does for the totals, with one row for each day,
// barcode and VAT rate. It keeps its own last day, so the two reports can progress separately.
TDailyZBuilder::Outcome TDailyZBuilder::BuildDailyItemSales(const QDate &from)
{
    LastItemSalesDay = from;
    bool written = false;
    try {
        // Just the factor that quantity and values share; the query adds DK_ST_OQF for the
        // quantity and DK_ST_OVF for the two values.
        const QString sign = QStringLiteral("DK.DK_CANC_F");
        // A receipt line is matched by both receipt id and position, not by the id alone. HAVING
        // drops a group when neither its quantity nor its value is above zero, for example when 3
        // pieces and a later -3 at the same price cancel out.
        const auto groups = fb::SelectRows(
            m_transaction,
            QStringLiteral("SELECT R.RC_DATE, S.IT_BARCODE, S.VAT_DATA, "
                           "SUM(COALESCE(S.IS_QUANT, 0) * DK.DK_ST_OQF * %1) AS QUANT, "
                           "SUM(COALESCE(S.IS_VALUE, 0) * DK.DK_ST_OVF * %1) AS SVALUE, "
                           "SUM(COALESCE(S.IS_NETVALUE, 0) * DK.DK_ST_OVF * %1) AS NETVALUE "
                           "FROM RECEIPT R JOIN DOCKIND DK ON R.RC_KIND = DK.DK_ID "
                           "JOIN ITEMSALE S ON S.RC_ID = R.RC_ID AND S.IS_POS = R.RC_POS "
                           "WHERE R.RC_DATE > :FROMDATE AND R.RC_DATE < CURRENT_DATE AND R.RC_KIND IN (%2) "
                           "AND R.RC_STATE = 0 AND DK.DK_TYPE = 2 GROUP BY R.RC_DATE, S.IT_BARCODE, S.VAT_DATA "
                           "HAVING SUM(COALESCE(S.IS_QUANT, 0) * DK.DK_ST_OQF * %1) > 0 "
                           "OR SUM(COALESCE(S.IS_VALUE, 0) * DK.DK_ST_OVF * %1) > 0 ORDER BY R.RC_DATE")
                .arg(sign, DailyZReportsSql::ItemKinds),
            {{QStringLiteral("FROMDATE"), from}});
        struct Group
        {
            QDate Date;
            QVariant Barcode;
            QVariant Vat;
            double Quant, Value, NetValue;
        };
        QList<Group> rows;
        while (groups->next())
            rows.append({groups->asDate(0), groups->value(1), groups->value(2), groups->asDouble(3),
                         groups->asDouble(4), groups->asDouble(5)});
        // A group is found again by day, site, barcode and VAT rate, so two VAT rates of
        // one barcode and day keep a row each.
        const QString set = QStringLiteral("DB_QUANT = :DB_QUANT, DB_VALUE = :DB_VALUE, DB_NETVALUE = :DB_NETVALUE, "
                                           "DB_FPA = :DB_FPA");
        // IS NOT DISTINCT FROM treats two nulls as equal. With a plain equals sign a row without
        // barcode or VAT rate would not be found again, and each rebuild would insert another
        // copy.
        fb::Query update(&m_transaction,
                         QStringLiteral("UPDATE DAILYBARCODE SET DB_ID = :DB_ID, %1 WHERE DB_DATE = :DB_DATE "
                                        "AND DB_POS = :DB_POS AND DB_BARCODE IS NOT DISTINCT FROM :DB_BARCODE "
                                        "AND DB_VAT IS NOT DISTINCT FROM :DB_VAT")
                             .arg(set));
        fb::Query insert(&m_transaction,
                         QStringLiteral("INSERT INTO DAILYBARCODE (DB_ID, DB_DATE, DB_POS, DB_BARCODE, DB_QUANT, "
                                        "DB_VALUE, DB_NETVALUE, DB_FPA, DB_VAT, REC_VERSION) VALUES (:DB_ID, "
                                        ":DB_DATE, :DB_POS, :DB_BARCODE, :DB_QUANT, :DB_VALUE, :DB_NETVALUE, "
                                        ":DB_FPA, :DB_VAT, 0)"));
        for (const Group &row : std::as_const(rows)) {
            const qint64 id = fb::GeneratorValue(m_transaction, QStringLiteral("DAILYBARCODE_SEQ"));
            for (fb::Query *statement : {&update, &insert}) {
                statement->setParam(QStringLiteral("DB_ID"), id);
                statement->setParam(QStringLiteral("DB_DATE"), row.Date);
                statement->setParam(QStringLiteral("DB_POS"), m_site);
                statement->setParam(QStringLiteral("DB_BARCODE"), row.Barcode);
                statement->setParam(QStringLiteral("DB_VAT"), row.Vat);
                statement->setParam(QStringLiteral("DB_QUANT"), row.Quant);
                statement->setParam(QStringLiteral("DB_VALUE"), row.Value);
                statement->setParam(QStringLiteral("DB_NETVALUE"), row.NetValue);
                // VAT is the difference between the two sums: a value of 12.40 with a net value of
                // 10.00 stores 2.40.
                statement->setParam(QStringLiteral("DB_FPA"), row.Value - row.NetValue);
            }
            update.execute();
            if (update.rowsAffected() == 0)
                insert.execute();
            LastItemSalesDay = row.Date;
            written = true;
        }
        m_transaction.commitRetaining();
    } catch (const std::exception &) {
        RollBack();
        LastItemSalesDay = from;
        return Outcome::Failed;
    }
    return written ? Outcome::Written : Outcome::Nothing;
}

// Deletes by site, so rows of other sites in the same table stay. An error is swallowed after the
// rollback, and rows that remain are overwritten if their days are built again.
void TDailyZBuilder::ClearSent(const QString &sql)
{
    try {
        fb::ExecuteWrite(m_transaction, sql, {{QStringLiteral("SITE"), m_site}});
        m_transaction.commitRetaining();
    } catch (const std::exception &) {
        RollBack();
    }
}

// Retaining keeps the transaction open, so a failed totals build does not prevent the item sales
// build that follows. A rollback that itself fails is ignored, because the caller is already
// handling the first error.
void TDailyZBuilder::RollBack()
{
    try {
        m_transaction.rollbackRetaining();
    } catch (const std::exception &) {
    }
}

void TDailyZBuilder::ClearSentTotals()
{
    ClearSent(QStringLiteral("DELETE FROM DAILYZ WHERE DZ_POS = :SITE"));
}

void TDailyZBuilder::ClearSentItemSales()
{
    ClearSent(QStringLiteral("DELETE FROM DAILYBARCODE WHERE DB_POS = :SITE"));
}

// Runs the requested builds, then the sends if a build has written something and there is a
// sender. A failed build is noted in the result but does not hold back the other report.
TDailyZRunResult RunDailyZReports(TDailyZBuilder &builder, const TDailyZRequest &request,
                                  const TDailyZSender *sender)
{
    TDailyZRunResult result;
    bool written = false;
    if (request.Totals) {
        const TDailyZBuilder::Outcome outcome = builder.BuildDailyTotals(request.TotalsFrom);
        written = outcome == TDailyZBuilder::Outcome::Written;
        result.BuildFailed = outcome == TDailyZBuilder::Outcome::Failed;
    }
    if (request.ItemSales) {
        const TDailyZBuilder::Outcome outcome = builder.BuildDailyItemSales(request.ItemSalesFrom);
        written = written || outcome == TDailyZBuilder::Outcome::Written;
        result.BuildFailed = result.BuildFailed || outcome == TDailyZBuilder::Outcome::Failed;
    }
    // Leaves both new dates invalid, so the caller's stored dates stay. Rows written without a
    // sender remain in the tables, and the next run from the same date updates them.
    if (!written || !sender)
        return result;
    // The switches are set just for the two sends and cleared before the results are worked out.
    if (sender->SetSendFlags)
        sender->SetSendFlags(true);
    // Each part of the condition guards the next: a report that was not requested or has no send
    // function is not called and counts as not sent.
    const bool totalsSent = request.Totals && sender->SendTotals && sender->SendTotals();
    const bool itemsSent = request.ItemSales && sender->SendItemSales && sender->SendItemSales();
    if (sender->SetSendFlags)
        sender->SetSendFlags(false);
    result.Sent = true;
    // The date moves only if the send reported success and the build got past the start day. After
    // an empty or failed build the last day equals the start day, so no new date is given.
    if (totalsSent && builder.LastTotalsDay > request.TotalsFrom)
        result.NewTotalsDate = builder.LastTotalsDay;
    if (itemsSent && builder.LastItemSalesDay > request.ItemSalesFrom)
        result.NewItemSalesDate = builder.LastItemSalesDay;
    // Clearing comes after the sends, which need the rows, and touches only the reports that were
    // requested. If a send did not succeed its date has not moved, so the next run sums the same
    // days from the receipts again.
    if (request.Totals)
        builder.ClearSentTotals();
    if (request.ItemSales)
        builder.ClearSentItemSales();
    return result;
}
