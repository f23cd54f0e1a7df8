/*
 * Sends stock movements, document lines and payments to the ERP connector and marks in the
 * database what it accepted. Run drives it: files left by an earlier run are placed first, then
 * the chosen exports feed the connector while their marks stay in one open transaction. The
 * prepared files are recorded in that same transaction, so a failure before its commit undoes
 * files and marks together; publishing comes only after it. The exports share the options, the
 * counts, the error list and the retail condition, which Run works out before calling them.
 */
#include "SalesExport.h"

#include <connectors/erp/RdbDM.h>

#include <documents/model/DocumentModel.h>

#include <core/data/AppInfo.h>
#include <core/data/ExportJournal.h>
#include <core/data/ReturnSign.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/debugtrace.h>

#include <QCoreApplication>
#include <QSet>
#include <QVariantMap>

#include <exception>
#include <stdexcept>

namespace SalesExportSql {

const QString ExportTrace = QStringLiteral("TUpdateForm");

// Ends an export also when it stops on an exception.
class EndGuard
{
public:
    explicit EndGuard(std::function<void()> end) : m_end(std::move(end)) {}
    // Runs at the end of the scope that holds the guard, on return or on exception. A destructor
    // is noexcept by default, so the callback must not let an exception out: that would terminate
    // the program.
    ~EndGuard() { m_end(); }

private:
    std::function<void()> m_end;
};

QVariant Column(fb::Query &rows, const char *name)
{
    // A name absent from the select list gives an invalid QVariant, which the callers' conversions
    // turn into empty text or 0. A misspelt column therefore shows up as blank data, not as an
    // error.
    const int at = rows.columnIndex(QString::fromLatin1(name));
    return at < 0 ? QVariant() : rows.value(at);
}

QString Text(fb::Query &rows, const char *name)
{
    return Column(rows, name).toString();
}

} // namespace SalesExportSql

TErpSalesExport::TErpSalesExport(fb::Connection &database, TRemoteDbaseDM &connector)
    : m_database(database), m_connector(connector), m_transaction(std::make_unique<fb::Transaction>(&database))
{
    // The reads see what other connections have committed, also while a newer uncommitted version
    // of a row exists. An update that meets another transaction's lock waits for it instead of
    // failing at once.
    m_transaction->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
}

TErpSalesExport::~TErpSalesExport()
{
    // Covers a transaction still open when the object goes; marks that were never committed are
    // dropped.
    if (m_transaction->isActive())
        m_transaction->rollback();
}

// Builds the part of the WHERE clause that picks the chosen groups of stock lines. DK is the kind
// of the line, while the retail condition looks at the receipt R, so both aliases must exist in
// the caller's joins. With retail and purchases chosen and the condition "R.DS_ID = 5", the result
// is " AND ((R.DS_ID = 5) OR DK.DK_TYPE = 1)". All three chosen give no filter, and so does none;
// Run calls the stock export only when at least one is set.
QString TErpSalesExport::StockSeriesFilter(bool retail, bool documents, bool purchases, const QString &retailReceipts)
{
    // The parentheses keep a NOT or OR placed around the condition from binding to just a part of
    // it.
    const QString r = QStringLiteral("(%1)").arg(retailReceipts);
    if (retail && documents && purchases)
        return QString();
    if (retail && documents)
        return QStringLiteral(" AND DK.DK_TYPE <> 1");
    if (retail && purchases)
        return QStringLiteral(" AND (%1 OR DK.DK_TYPE = 1)").arg(r);
    if (retail)
        return QStringLiteral(" AND %1").arg(r);
    if (documents && purchases)
        return QStringLiteral(" AND NOT %1").arg(r);
    if (documents)
        return QStringLiteral(" AND NOT %1 AND DK.DK_TYPE <> 1").arg(r);
    // The leading NOT already removes the retail receipts, so of the OR only the DK_TYPE = 1 side
    // can still match.
    if (purchases)
        return QStringLiteral(" AND NOT %1 AND (%1 OR DK.DK_TYPE = 1)").arg(r);
    return QString();
}

// Gives the SQL test for a retail receipt: by series when the series row exists, as in "R.DS_ID =
// 7", otherwise by the list of receipt kinds. Without the second form, a setting that points to no
// series would match no receipt by its series.
QString TErpSalesExport::RetailReceiptCondition(int retailSeries, bool seriesExists)
{
    if (seriesExists)
        return QStringLiteral("R.DS_ID = %1").arg(retailSeries);
    return QStringLiteral("R.RC_KIND IN (%1)").arg(QLatin1String(RetailReceiptKindList));
}

// Builds the FROM and WHERE text that ExportDocuments uses twice, for the lines to send and for
// the series without a mapping, so both look at the same documents. It has no ORDER BY, which lets
// the caller append further conditions. The caller supplies :KIND; the dates are added to params
// here. The desk filter applies to kind 2 alone.
QString TErpSalesExport::documentLines(int kind, QVariantMap &params) const
{
    QString sql = QStringLiteral(
        " FROM RECEIPT R LEFT OUTER JOIN ITEMSALE I ON R.RC_POS = I.IS_POS AND R.RC_ID = I.RC_ID LEFT "
        "JOIN ITEMPRICE IP ON IP.IP_ID = I.IP_ID LEFT JOIN ITEM IT ON IT.IT_ID = IP.IT_ID LEFT JOIN CASH C ON "
        "R.RC_POS = C.CA_POS JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID LEFT JOIN ACCOUNT ACC ON ACC.ACC_ID = R.ACC_ID "
        "JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND WHERE DK.DK_TYPE = :KIND AND R.RC_STATE IN (0, 2)");
    sql += periodCondition(params);
    if (!Option.IncludeExported)
        sql += QStringLiteral(" AND I.IS_UPDTIME IS NULL");
    if (!Option.DocRetail)
        sql += QStringLiteral(" AND NOT (%1)").arg(retailReceipts());
    if (kind == 2)
        sql += desksCondition(QStringLiteral("C.CA_NO"));
    // The outer join yields a row also for a receipt without lines; this condition drops it,
    // together with lines whose item cannot be found.
    return sql + QStringLiteral(" AND IT.IT_CODE IS NOT NULL");
}

QString TErpSalesExport::retailReceipts() const
{
    // Before Run has filled RetailReceipts the series number is used as it stands, without a check
    // that the series exists.
    return RetailReceipts.isEmpty() ? RetailReceiptCondition(RetailSeries, true) : RetailReceipts;
}

// Adds the text and its parameter in the same step, so the statement never names a date that
// params lacks. Both limits are inclusive, and an invalid date leaves that side of the period
// open.
QString TErpSalesExport::periodCondition(QVariantMap &params) const
{
    QString condition;
    if (Option.DateFrom.isValid()) {
        condition += QStringLiteral(" AND R.RC_DATE >= :DATE_FROM");
        params.insert(QStringLiteral("DATE_FROM"), Option.DateFrom);
    }
    if (Option.DateTo.isValid()) {
        condition += QStringLiteral(" AND R.RC_DATE <= :DATE_TO");
        params.insert(QStringLiteral("DATE_TO"), Option.DateTo);
    }
    return condition;
}

QString TErpSalesExport::desksCondition(const QString &column) const
{
    // No desks chosen means no restriction. An empty list must not reach the text below, since "IN
    // ()" is not valid SQL; desks 1 and 3 give " AND C.CA_NO IN (1,3)".
    if (Option.Desks.isEmpty())
        return QString();
    QStringList numbers;
    for (int desk : Option.Desks)
        numbers << QString::number(desk);
    return QStringLiteral(" AND %1 IN (%2)").arg(column, numbers.join(u','));
}

QString TSalesExportCounts::Text(const QString &destination) const
{
    QString text;
    if (!Placed.isEmpty())
        text = QCoreApplication::translate("TUpdateForm", "Μπήκαν στη θέση τους τα αρχεία που είχε ετοιμάσει η "
                                                          "προηγούμενη ενημέρωση: %1.")
                   .arg(Placed.join(QStringLiteral(", ")));
    // Run sets this flag only when Placed has entries, so the first paragraph is already there and
    // the line break needs no test.
    if (EndedAfterPlacing) {
        text += u'\n'
                + QCoreApplication::translate("TUpdateForm", "Η νέα ενημέρωση θα τα αντικαθιστούσε πριν τα παραλάβει "
                                                             "η εμπορική εφαρμογή· ξεκινήστε την ξανά για τις νέες "
                                                             "κινήσεις.");
    } else if (StockLines == 0 && DocumentLines == 0 && Payments == 0) {
        if (!text.isEmpty())
            text += u'\n';
        text += QCoreApplication::translate("TUpdateForm", "Δεν βρέθηκαν κινήσεις για ενημέρωση της εμπορικής "
                                                           "εφαρμογής· δεν γράφτηκε τίποτα.");
    } else {
        if (!text.isEmpty())
            text += u'\n';
        text += QCoreApplication::translate("TUpdateForm", "Στάλθηκαν στην εμπορική εφαρμογή: γραμμές "
                                                          "αποθήκης %1, γραμμές παραστατικών %2, πληρωμές %3.")
                   .arg(StockLines)
                   .arg(DocumentLines)
                   .arg(Payments);
        if (!destination.isEmpty())
            text += u'\n' + destination;
    }
    // Whichever branch ran above has left some text, so this paragraph can start with a line
    // break. It follows a failed or empty run too, because Run keeps the unmapped series.
    if (!UnmappedSeries.isEmpty())
        text += u'\n'
                + QCoreApplication::translate("TUpdateForm",
                                              "Τα παραστατικά των σειρών %1 δεν στάλθηκαν ως παραστατικά: η σειρά "
                                              "δεν έχει \"Κωδ.Κίνησης\" στο Βοηθητικά / Επικοινωνία / "
                                              "\"Αντιστοίχιση Παραστατικών\".")
                      .arg(UnmappedSeries.join(QStringLiteral(", ")));
    return text;
}

void TErpSalesExport::refused(const QString &itemCode)
{
    Errors << QStringLiteral("Είδος: ") + itemCode + QStringLiteral(" δεν ενημερώθηκε.");
}

// Turns a size code into its 1-based place in the size scale, counted in SD_ID order. For a scale
// holding S, M, L the code M gives 2. A code not in the scale, or a scale without rows, gives 1; a
// failed query gives 0 and the document line is still sent. It runs one query for each document
// line.
int TErpSalesExport::GetSizePosition(const QVariant &sizeScale, const QString &sizeCode)
{
    try {
        const auto rows = fb::SelectRows(*m_transaction,
                                         QStringLiteral("SELECT * FROM SIZEDETAIL WHERE SZ_ID = :SZ_ID ORDER BY SD_ID"),
                                         {{QStringLiteral("SZ_ID"), sizeScale}});
        int position = 0;
        while (rows->next()) {
            ++position;
            if (SalesExportSql::Text(*rows, "SD_CODE") == sizeCode)
                return position;
        }
        return 1;
    } catch (const std::exception &) {
        return 0;
    }
}

// Reports a finished stage to an optional callback. The stages up to "recorded" are reported
// inside Run's try block, so a std::exception thrown by the callback there rolls the run back;
// "committed" and "published" come when the marks are already permanent.
void TErpSalesExport::step(const QString &name)
{
    if (Step)
        Step(name);
}

void TErpSalesExport::Run()
{
    using namespace SalesExportSql;
    Errors.clear();
    Sent = TSalesExportCounts();
    m_record.clear();
    // What an earlier run of this computer marked as sent reaches the ERP before
    // anything new: its files are put in place first, or this run does not start.
    const QStringList waiting = PlacePendingExportFiles(m_database, &Sent.Placed);
    if (!waiting.isEmpty()) {
        Errors << waiting;
        const QString text = QCoreApplication::translate("TUpdateForm", "Αρχεία προηγούμενης ενημέρωσης δεν μπήκαν "
                                                                        "ακόμη στη θέση τους· η ενημέρωση δεν "
                                                                        "ξεκίνησε:")
                             + u'\n' + waiting.join(u'\n');
        throw std::runtime_error(text.toStdString());
    }
    // A run that replaces its files would replace the ones just placed before the
    // ERP took them: it ends here.
    if (!Sent.Placed.isEmpty() && !Option.Unattended) {
        Sent.EndedAfterPlacing = true;
        return;
    }
    RetailSeries = GetAppInfoInt(QStringLiteral("RETAIL_DOCSERIES"), 0);
    m_connector.RollbackExportRun();
    m_connector.Unattended = Option.Unattended;
    if (!m_transaction->isActive())
        m_transaction->start();
    try {
        // SelectValue gives an invalid value when no row matches, and that is the test for an
        // existing series. This must come before the exports, which all read the condition through
        // retailReceipts().
        RetailReceipts = RetailReceiptCondition(
            RetailSeries, fb::SelectValue(*m_transaction, QStringLiteral("SELECT 1 FROM DOCSERIES WHERE DS_ID = :ID"),
                                          {{QStringLiteral("ID"), RetailSeries}})
                              .isValid());
        if (Option.StockRetail || Option.StockDocuments || Option.StockPurchases)
            ExportStockMovements();
        if (Option.DocSales || Option.DocRetail) {
            // Payments go before documents. ExportPayments normally takes only receipts that still
            // have an unmarked line, and ExportDocuments marks those lines in the same
            // transaction; in the opposite order the payments of fully sent documents would not be
            // found.
            ExportPayments(2);
            ExportDocuments(2);
        }
        if (Option.DocPurchases) {
            ExportPayments(1);
            ExportDocuments(1);
        }
        // A valid date with a null QTime becomes midnight of that day. An open side of the period
        // is passed on as an invalid QDateTime.
        const QDateTime from = Option.DateFrom.isValid() ? QDateTime(Option.DateFrom, QTime()) : QDateTime();
        const QDateTime to = Option.DateTo.isValid() ? QDateTime(Option.DateTo, QTime()) : QDateTime();
        if (!m_connector.ExportPeriod(from, to)) {
            m_connector.CompleteExport();
            m_connector.CloseExport();
        }
        // The run's files, whole and synced aside, are recorded beside its marks;
        // the commit of both is what makes the run sent.
        QString error;
        if (!m_connector.PrepareExportRun(error))
            throw std::runtime_error(error.toStdString());
        const QJsonArray files = m_connector.ExportRunFiles();
        if (!files.isEmpty())
            m_record = RecordExportFiles(*m_transaction, files, ExportTrace);
        step(QStringLiteral("recorded"));
        // The connector commits before the database does: if it refuses, the exception finds the
        // transaction still open, and the marks and the file record are rolled back with it.
        if (!m_connector.CommitExportRun(error))
            throw std::runtime_error(error.toStdString());
        m_transaction->commit();
    } catch (const std::exception &failure) {
        m_connector.RollbackExportRun();
        if (m_transaction->isActive())
            m_transaction->rollback();
        m_record.clear();
        // The counts return to zero because their marks were rolled back. The unmapped series
        // still hold as a finding, and the files placed at the start were not part of this
        // transaction, so both are kept for the message.
        const TSalesExportCounts before = Sent;
        Sent = TSalesExportCounts();
        Sent.UnmappedSeries = before.UnmappedSeries;
        Sent.Placed = before.Placed;
        const QString text = QString::fromUtf8(failure.what())
                             + QCoreApplication::translate("TUpdateForm", "\nΤίποτα δεν στάλθηκε στην εμπορική "
                                                                          "εφαρμογή και τίποτα δεν σημειώθηκε ως "
                                                                          "ενημερωμένο.");
        Errors << text;
        throw std::runtime_error(text.toStdString());
    }
    step(QStringLiteral("committed"));
    QString error;
    // A failure here cannot undo the marks. The file record stays in the database because
    // ForgetExportFiles is not reached, and PlacePendingExportFiles deals with the waiting files
    // at the start of the next run.
    if (!m_connector.PublishExportRun(error)) {
        const QString text = error
                             + QCoreApplication::translate("TUpdateForm", "\nΟι κινήσεις σημειώθηκαν ως ενημερωμένες· "
                                                                          "τα αρχεία τους περιμένουν δίπλα στη θέση "
                                                                          "τους και μπαίνουν σε αυτή πριν από την "
                                                                          "επόμενη ενημέρωση.");
        Errors << text;
        throw std::runtime_error(text.toStdString());
    }
    step(QStringLiteral("published"));
    // The record goes only after the files are published. If the program stops between the two,
    // the next run still finds the record.
    ForgetExportFiles(m_database, m_record);
    m_record.clear();
}

// Separates the two meanings of a refused line. An error text from the connector means the whole
// run is lost, so the exception takes Run to its rollback; without one, only this item is reported
// and the loop goes on.
void TErpSalesExport::refusedOrFailed(const QString &itemCode)
{
    // A connector that can no longer hold the run (its file refused a line) ends it.
    const QString error = m_connector.ExportRunError();
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
    refused(itemCode);
}

// Sends summed quantities and values per group, then marks the single lines behind the sums. The
// marking needs a second query because a summed row no longer carries the IS_ID values, and it
// must wait until the refused groups are known.
void TErpSalesExport::ExportStockMovements()
{
    using namespace SalesExportSql;
    // The connector chooses the key in BeginStockExport. With 1 the barcode joins the grouping and
    // the sort order and is sent along; otherwise the barcode is sent empty.
    int keyMode = 0;
    m_connector.BeginStockExport(keyMode);
    EndGuard end([this] { m_connector.EndStockExport(); });
    const bool daily = Option.StockDaily;
    const QString series =
        StockSeriesFilter(Option.StockRetail, Option.StockDocuments, Option.StockPurchases, retailReceipts());
    QVariantMap params;
    const QString period = periodCondition(params);
    // The same list serves SELECT and GROUP BY, so the two cannot drift apart. An item sold at two
    // tills gives two rows, since RC_POS is part of the group.
    QStringList groups{QStringLiteral("IT.IT_CODE"), QStringLiteral("IT.IT_ID"), QStringLiteral("R.RC_POS")};
    if (keyMode == 1)
        groups << QStringLiteral("IP.IT_BARCODE");
    if (daily)
        groups << QStringLiteral("R.RC_DATE");
    groups << QStringLiteral("C.CA_HOUSE") << QStringLiteral("I.IS_KIND");
    // DOCKIND is joined twice: DK is the kind of the line, HK the kind of the receipt. The sign
    // below needs both.
    const QString joins = QStringLiteral(
        " FROM RECEIPT R JOIN ITEMSALE I ON R.RC_POS = I.IS_POS AND R.RC_ID = I.RC_ID LEFT JOIN ITEMPRICE IP ON "
        "IP.IP_ID = I.IP_ID LEFT JOIN ITEM IT ON IT.IT_ID = IP.IT_ID LEFT JOIN DOCKIND DK ON I.IS_KIND = DK.DK_ID "
        "LEFT JOIN DOCKIND HK ON HK.DK_ID = R.RC_KIND");
    // A line of a document that gives back counts against its kind's sales when its
    // own kind does not give back (a return of the till, whose lines carry the sale
    // kinds): the totals' rule, so the back office is told what the stock holds.
    const QString sign = ReturnSignSql(QStringLiteral("HK"), QStringLiteral("DK"));
    const QString selection = QStringLiteral(" WHERE R.RC_STATE IN (0, 2)") + period + series;
    QString order = daily ? QStringLiteral("R.RC_DATE, ") : QString();
    order += keyMode == 1 ? QStringLiteral("IP.IT_BARCODE") : QStringLiteral("IT.IT_CODE");

    // The groups of item (and day) whose line the connector refused keep their lines unmarked.
    QSet<QString> refusedGroups;
    // The key is coarser than the SQL groups: it leaves out till, barcode, house and line kind.
    // One refused row therefore holds back the marks of all lines of that item, or of that item on
    // that day in a daily export.
    const auto groupKey = [daily](const QString &code, const QDate &day) {
        return daily ? code + u'|' + day.toString(Qt::ISODate) : code;
    };
    {
        const auto rows = fb::SelectRows(
            *m_transaction,
            QStringLiteral("SELECT ") + groups.join(QStringLiteral(", ")) +
                QStringLiteral(", SUM(I.IS_QUANT * %1) AS QUANT, SUM(I.IS_VALUE * %1) AS VAL, "
                               "SUM(I.IS_NETVALUE * %1) AS NETVAL")
                    .arg(sign) +
                joins + QStringLiteral(" LEFT JOIN CASH C ON I.IS_POS = C.CA_POS") + selection +
                (Option.IncludeExported ? QString() : QStringLiteral(" AND I.IS_UPDTIME IS NULL")) +
                desksCondition(QStringLiteral("C.CA_NO")) + QStringLiteral(" AND IT.IT_CODE IS NOT NULL GROUP BY ") +
                groups.join(QStringLiteral(", ")) + QStringLiteral(" ORDER BY ") + order,
            params);
        int position = 0;
        while (rows->next()) {
            const QString code = Text(*rows, "IT_CODE");
            // A daily row carries its own day. A summed row covers the whole period, so it takes
            // the last day of the period, or WorkingDate when the period has no end.
            QDateTime date = WorkingDate;
            if (daily)
                date = QDateTime(Column(*rows, "RC_DATE").toDate(), QTime());
            else if (Option.DateTo.isValid())
                date = QDateTime(Option.DateTo, QTime());
            bool ok = false;
            m_connector.ExportStockLine(code, keyMode == 1 ? Text(*rows, "IT_BARCODE") : QString(), date,
                                        Column(*rows, "QUANT").toDouble(), Column(*rows, "VAL").toDouble(),
                                        Column(*rows, "NETVAL").toDouble(), Column(*rows, "IS_KIND").toInt(),
                                        Column(*rows, "CA_HOUSE").toInt(), ok);
            if (ok) {
                ++Sent.StockLines;
            } else {
                refusedOrFailed(code);
                refusedGroups.insert(groupKey(code, date.date()));
            }
            // The rows are not counted beforehand, so the total is given as 0.
            if (Progress)
                Progress(++position, 0);
        }
    }

    // The marks: the lines of the period with the same series and desk filters, the
    // desk taken from the receipt; lines without an item code are marked too.
    const auto lines = fb::SelectRows(
        *m_transaction,
        QStringLiteral("SELECT I.IS_ID, IT.IT_CODE, R.RC_DATE") + joins +
            QStringLiteral(" LEFT JOIN CASH C ON R.CA_POS = C.CA_POS") + selection +
            desksCondition(QStringLiteral("C.CA_NO")),
        params);
    QList<QVariant> marked;
    while (lines->next()) {
        const QString code = Text(*lines, "IT_CODE");
        if (!code.isEmpty() && refusedGroups.contains(groupKey(code, Column(*lines, "RC_DATE").toDate())))
            continue;
        marked << Column(*lines, "IS_ID");
    }
    // A mark that fails ends the run: nothing it sent may stay unmarked.
    fb::Query mark(m_transaction.get(), QStringLiteral("UPDATE ITEMSALE SET IS_UPDTIME = :dt WHERE IS_ID    = :IS_ID   "));
    for (const QVariant &line : std::as_const(marked)) {
        mark.setParam(QStringLiteral("dt"), WorkingDate);
        mark.setParam(QStringLiteral("IS_ID"), line);
        mark.execute();
    }
    step(QStringLiteral("stock"));
}

void TErpSalesExport::ExportDocuments(int kind)
{
    using namespace SalesExportSql;
    QVariantMap params{{QStringLiteral("KIND"), kind}};
    // The call also adds the period's dates to params, so it must come before the queries that use
    // them.
    const QString selection = documentLines(kind, params);
    const QString sql = QStringLiteral(
        "SELECT R.RC_ID, R.RC_POS, R.RC_DATE, R.RC_TIME, R.RC_NO, R.RC_DISC, R.RC_VALUE, I.IS_ID, I.IS_QUANT, "
        "I.IS_PRICE, I.IS_DISCP, I.IS_NETVALUE, I.IS_VALUE, I.VAT_DATA, IP.IT_BARCODE, IP.IP_COLOR, IP.IP_SIZE, "
        "IT.IT_CODE, IT.SZ_ID, C.CA_HOUSE, DS.DS_REFCODE, DS.DS_REFKIND, ACC.ACC_CODE, ACC.ACC_NAME, ACC.ACC_AFM, "
        "ACC.ACC_DOY") + selection + QStringLiteral(" AND DS.DS_REFKIND > 0 ORDER BY R.RC_DATE,R.RC_POS,R.RC_ID,I.IS_ID");
    // The documents the selection holds whose series the back office does not know.
    const auto unmapped = fb::SelectRows(
        *m_transaction,
        QStringLiteral("SELECT DISTINCT DS.DS_CODE") + selection + QStringLiteral(" AND COALESCE(DS.DS_REFKIND, 0) <= 0"),
        params);
    // DISTINCT works within one query, but Run can call this method for sales and for purchases,
    // and a series may turn up in both. The check keeps it once in the list. A null DS_REFKIND
    // counts as 0, so a series is either sent or reported here.
    while (unmapped->next())
        if (!Sent.UnmappedSeries.contains(Text(*unmapped, "DS_CODE")))
            Sent.UnmappedSeries << Text(*unmapped, "DS_CODE");

    if (Label)
        Label(kind == 1 ? QCoreApplication::translate("TUpdateForm", "Αγορές")
                        : QCoreApplication::translate("TUpdateForm", "Πωλήσεις"));
    m_connector.BeginDocumentExport(kind);
    EndGuard end([this] {
        if (Label)
            Label(QString());
        m_connector.EndDocumentExport();
    });
    // Counts by wrapping the same statement as a derived table, cut at its first " ORDER BY". An
    // ORDER BY placed earlier, in a subquery, would cut the text too soon, and Firebird wants the
    // selected columns to have distinct names.
    const int total = fb::SelectValue(*m_transaction, QStringLiteral("SELECT COUNT(*) FROM (") + sql.left(
                                          sql.indexOf(QStringLiteral(" ORDER BY"))) + u')', params).toInt();
    const auto rows = fb::SelectRows(*m_transaction, sql, params);
    fb::Query mark(m_transaction.get(), QStringLiteral("UPDATE ITEMSALE SET IS_UPDTIME = :dt WHERE IS_ID = :IS_ID"));
    QVariant lastId, lastPos;
    int position = 0;
    while (rows->next()) {
        TRemoteDbaseDM::DocumentLine line;
        line.SeriesCode = Text(*rows, "DS_REFCODE");
        line.DocNumber = Text(*rows, "RC_NO");
        // Date is midnight of the receipt's day; Time is the same day with the clock time.
        line.Date = QDateTime(Column(*rows, "RC_DATE").toDate(), QTime());
        line.Time = QDateTime(Column(*rows, "RC_DATE").toDate(), Column(*rows, "RC_TIME").toTime());
        line.RefKind = Column(*rows, "DS_REFKIND").toInt();
        line.House = Column(*rows, "CA_HOUSE").toInt();
        line.DocDiscount = Column(*rows, "RC_DISC").toDouble();
        line.DocValue = Column(*rows, "RC_VALUE").toDouble();
        line.AccountCode = Text(*rows, "ACC_CODE");
        line.ItemCode = Text(*rows, "IT_CODE");
        line.Barcode = Text(*rows, "IT_BARCODE");
        line.Quantity = Column(*rows, "IS_QUANT").toDouble();
        line.Price = Column(*rows, "IS_PRICE").toDouble();
        line.DiscountPercent = Column(*rows, "IS_DISCP").toDouble();
        line.NetValue = Column(*rows, "IS_NETVALUE").toDouble();
        line.Value = Column(*rows, "IS_VALUE").toDouble();
        line.AccountName = Text(*rows, "ACC_NAME");
        line.AccountTaxId = Text(*rows, "ACC_AFM");
        line.AccountTaxOffice = Text(*rows, "ACC_DOY");
        line.VatRate = Column(*rows, "VAT_DATA").toDouble();
        const QVariant id = Column(*rows, "RC_ID"), pos = Column(*rows, "RC_POS");
        // RC_ID is compared together with RC_POS, the pair by which lines are joined to their
        // receipt. Rows with till and id (1, 8), (1, 8), (2, 8) give true, false, true. The ORDER
        // BY keeps a document's lines together; without it one document would be announced as new
        // several times.
        line.NewDocument = position == 0 || id != lastId || pos != lastPos;
        lastId = id;
        lastPos = pos;
        line.Pos = pos.toString();
        line.Colour = Text(*rows, "IP_COLOR");
        line.SizeIndex = GetSizePosition(Column(*rows, "SZ_ID"), Text(*rows, "IP_SIZE"));
        bool ok = false;
        m_connector.ExportDocumentLine(line, ok);
        if (ok) {
            ++Sent.DocumentLines;
            // The line is marked as soon as the connector accepts it, but the mark becomes
            // permanent only with the commit in Run.
            mark.setParam(QStringLiteral("dt"), Now());
            mark.setParam(QStringLiteral("IS_ID"), Column(*rows, "IS_ID"));
            mark.execute();
        } else {
            refusedOrFailed(line.ItemCode);
        }
        ++position;
        if (Progress)
            Progress(position, total);
    }
    step(QStringLiteral("documents %1").arg(kind));
}

void TErpSalesExport::ExportPayments(int kind)
{
    using namespace SalesExportSql;
    QVariantMap params;
    QString sql = QStringLiteral(
        "SELECT R.RC_ID, R.RC_POS, R.RC_DATE, R.RC_TIME, R.RC_NO, PT.PT_ID, PT.PT_VALUE, PT.PT_CARDNO, PT.PT_CARDNAME, "
        "PT.PT_INSTALMENT, PM.PM_CODE, PM.PM_DESC, PK.PK_ID, PK.PK_DESC, DS.DS_REFCODE, DS.DS_REFKIND, ACC.ACC_CODE "
        "FROM RECEIPT R JOIN PAYMENT PT ON R.RC_POS = PT.PT_POS AND R.RC_ID = PT.RC_ID LEFT JOIN CASH C ON "
        "R.RC_POS = C.CA_POS JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID LEFT JOIN ACCOUNT ACC ON ACC.ACC_ID = R.ACC_ID "
        "JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND LEFT JOIN PAYMODE PM ON PM.PM_ID = PT.PM_ID LEFT JOIN PAYKIND PK ON "
        "PK.PK_ID = PT.PK_ID WHERE ");
    // Payments cover two document types for each kind, 1 and 3 or 2 and 4, while documentLines
    // takes only the type equal to the kind.
    sql += kind == 1 ? QStringLiteral("DK.DK_TYPE IN (1, 3)") : QStringLiteral("DK.DK_TYPE IN (2, 4)");
    sql += QStringLiteral(" AND R.RC_STATE IN (0, 2) AND DS.DS_REFKIND > 0");
    sql += periodCondition(params);
    // A payment is sent once: its own mark keeps it from the runs after, also
    // while lines of its document wait (refused, or left out by the run).
    if (!Option.IncludeExported)
        sql += QStringLiteral(" AND PT.PT_UPDTIME IS NULL AND EXISTS (SELECT IS_ID FROM ITEMSALE I WHERE IS_UPDTIME IS "
                              "NULL AND R.RC_ID = I.RC_ID AND R.RC_POS = I.IS_POS) ");
    if (!Option.DocRetail)
        sql += QStringLiteral(" AND NOT (%1)").arg(retailReceipts());
    if (kind == 2)
        sql += desksCondition(QStringLiteral("C.CA_NO"));
    // NewDocument below compares neighbouring rows, so the payments of one receipt must follow
    // each other.
    sql += QStringLiteral(" ORDER BY R.RC_DATE,R.RC_POS,R.RC_ID,PT.PT_ID");

    if (Label)
        Label(kind == 1 ? QCoreApplication::translate("TUpdateForm", "Πληρωμές")
                        : QCoreApplication::translate("TUpdateForm", "Εισπράξεις"));
    m_connector.BeginPaymentExport(kind);
    EndGuard end([this] {
        if (Label)
            Label(QString());
        m_connector.EndPaymentExport();
    });
    const auto rows = fb::SelectRows(*m_transaction, sql, params);
    fb::Query mark(m_transaction.get(), QStringLiteral("UPDATE PAYMENT SET PT_UPDTIME = :dt WHERE PT_ID = :PT_ID"));
    QVariant lastId, lastPos;
    // The position is advanced only when a Progress callback is set, so it cannot tell the first
    // row; this flag does.
    bool first = true;
    int position = 0;
    while (rows->next()) {
        TRemoteDbaseDM::Payment payment;
        payment.SeriesCode = Text(*rows, "DS_REFCODE");
        payment.DocNumber = Text(*rows, "RC_NO");
        payment.Date = QDateTime(Column(*rows, "RC_DATE").toDate(), QTime());
        payment.Time = QDateTime(Column(*rows, "RC_DATE").toDate(), Column(*rows, "RC_TIME").toTime());
        payment.RefKind = Column(*rows, "DS_REFKIND").toInt();
        payment.Value = Column(*rows, "PT_VALUE").toDouble();
        payment.PayModeCode = Column(*rows, "PM_CODE").toInt();
        payment.PayModeName = Text(*rows, "PM_DESC");
        payment.PayKindId = Column(*rows, "PK_ID").toInt();
        payment.PayKindName = Text(*rows, "PK_DESC");
        payment.CardNumber = Text(*rows, "PT_CARDNO");
        payment.CardName = Text(*rows, "PT_CARDNAME");
        payment.Instalments = Column(*rows, "PT_INSTALMENT").toInt();
        payment.AccountCode = Text(*rows, "ACC_CODE");
        const QVariant id = Column(*rows, "RC_ID"), pos = Column(*rows, "RC_POS");
        payment.NewDocument = first || id != lastId || pos != lastPos;
        first = false;
        lastId = id;
        lastPos = pos;
        payment.Pos = pos.toString();
        bool ok = false;
        m_connector.ExportPayment(payment, ok);
        if (ok) {
            ++Sent.Payments;
            mark.setParam(QStringLiteral("dt"), Now());
            mark.setParam(QStringLiteral("PT_ID"), Column(*rows, "PT_ID"));
            mark.execute();
        } else {
            // The same split as in refusedOrFailed, written out here because the message names the
            // document instead of an item. A payment refused without a connector error stays
            // unmarked and the loop continues.
            const QString error = m_connector.ExportRunError();
            if (!error.isEmpty())
                throw std::runtime_error(error.toStdString());
            Errors << QCoreApplication::translate("TUpdateForm", "Πληρωμή του παραστατικού %1%2 δεν ενημερώθηκε.")
                          .arg(payment.SeriesCode, payment.DocNumber);
        }
        if (Progress)
            Progress(++position, 0);
    }
    step(QStringLiteral("payments %1").arg(kind));
}
