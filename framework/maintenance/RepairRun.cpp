/*
 * Runs the numbered checks over items, prices, sales lines, documents and customers, collects the
 * findings in m_errors and, when asked, applies the repair statements. Run goes through checks 1
 * to 8 in order and ends with FixEmptyValues, which writes even when repair is off. Check 7 has
 * its own path through checkDocuments and DocumentFaults, while the others are rows of
 * simpleChecks handled by one loop in runCheck. They share one transaction, started on demand and
 * kept open across commits by commitRetaining, so later checks see what earlier repairs changed.
 */
#include "RepairRun.h"

#include <core/data/AppInfo.h>
#include <core/data/IBData.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QCoreApplication>
#include <QDate>

#include <cmath>

namespace {

// TRepairRun is not a QObject and has no tr of its own; this one looks texts up under the context
// "TRepairRun".
QString tr(const char *text)
{
    return QCoreApplication::translate("TRepairRun", text);
}

// One of the checks 1 to 6 and 8: its query, the error row it adds per found row
// and its repair statement (none for check 8).
struct SimpleCheck
{
    int number;
    // Goes into TRepairError::id. It is not the check number: 3 is shared by checks 2, 5 and 6,
    // and their comments differ.
    int errorId;
    const char *comment;
    QString find;
    QString repair;
};

// The find and repair of one check must select the same problem, since the repair works on the
// whole table and not on the rows found. In checks 5 and 6 the <> comparison is not true when
// either side is NULL, so a price row without a department, or without its item, is neither
// reported nor changed. A price with DP_NO 3 whose item has 5 is reported and gets 5.
QList<SimpleCheck> simpleChecks()
{
    return {
        {1, 2, "Barcode ανύπαρκτου είδους",
         QStringLiteral("SELECT DISTINCT(IP.IT_BARCODE) FROM ITEMPRICE IP WHERE NOT EXISTS (SELECT IT.IT_ID FROM ITEM "
                        "IT WHERE IT.IT_ID = IP.IT_ID) "),
         QStringLiteral("DELETE FROM ITEMPRICE IP WHERE NOT EXISTS (SELECT IT.IT_ID FROM ITEM IT WHERE IT.IT_ID = "
                        "IP.IT_ID)")},
        {2, 3, "", QStringLiteral("SELECT DISTINCT(IP.IT_BARCODE) FROM ITEMPRICE IP WHERE IP.IP_DATEVALID1 IS NULL "),
         QStringLiteral("DELETE FROM ITEMPRICE IP WHERE IP.IP_DATEVALID1 IS NULL ")},
        // Only the lines whose price row is gone are linked again, to today's price row of their barcode.
        {3, 1, "",
         QStringLiteral("SELECT DISTINCT(I.IT_BARCODE) FROM ITEMSALE I LEFT OUTER JOIN ITEMPRICE IP ON I.IP_ID = "
                        "IP.IP_ID WHERE IP.IP_ID IS NULL "),
         QStringLiteral("UPDATE ITEMSALE I SET I.IP_ID = (SELECT IP_ID FROM GETPRICE(I.IT_BARCODE,0,0)) WHERE NOT "
                        "EXISTS (SELECT IP.IP_ID FROM ITEMPRICE IP WHERE IP.IP_ID = I.IP_ID)")},
        {4, 4, "Ο κωδικός δεν έχει barcode/τιμή",
         QStringLiteral("SELECT IT.IT_CODE FROM ITEM IT WHERE NOT EXISTS   (SELECT * FROM ITEMPRICE IP WHERE "
                        "IP.IT_ID=IT.IT_ID)"),
         QStringLiteral("DELETE FROM ITEM IT WHERE NOT EXISTS   (SELECT * FROM ITEMPRICE IP WHERE IP.IT_ID=IT.IT_ID)")},
        {5, 3, "Ασυμφωνία τμήματος στο είδος / τιμή",
         QStringLiteral("SELECT IT_BARCODE FROM ITEMPRICE IP WHERE DP_NO <> (SELECT DP_NO FROM ITEM IT WHERE IT.IT_ID "
                        "= IP.IT_ID)"),
         QStringLiteral("UPDATE ITEMPRICE IP SET   DP_NO  = (SELECT DP_NO FROM ITEM IT WHERE IT.IT_ID = IP.IT_ID) "
                        "WHERE DP_NO <> (SELECT DP_NO FROM ITEM IT WHERE IT.IT_ID = IP.IT_ID)")},
        {6, 3, "Ασυμφωνία Φ.Π.Α στο είδος / τιμή",
         QStringLiteral("SELECT IP.IT_BARCODE FROM ITEMPRICE IP WHERE VAT_CODE <> (SELECT VAT_CODE FROM VAT JOIN ITEM "
                        "IT ON IT.VAT_ID=VAT.VAT_ID AND IT.IT_ID=IP.IT_ID)"),
         QStringLiteral("UPDATE ITEMPRICE IP SET VAT_CODE = (SELECT VAT_CODE FROM VAT JOIN ITEM IT ON "
                        "IT.VAT_ID=VAT.VAT_ID AND IT.IT_ID=IP.IT_ID) WHERE VAT_CODE <> (SELECT VAT_CODE FROM VAT JOIN "
                        "ITEM IT ON IT.VAT_ID=VAT.VAT_ID AND IT.IT_ID=IP.IT_ID)")},
        {8, 5, "Πελάτης με κοινό κωδικό ΓΛ ",
         QStringLiteral("SELECT ACC_CODE, ACC_GLCODE FROM ACCOUNT A1 WHERE A1.ACC_TYPE=2 AND EXISTS (SELECT A2.ACC_ID "
                        "FROM ACCOUNT A2 WHERE A2.ACC_TYPE=2 AND A2.ACC_GLCODE=A1.ACC_GLCODE AND A2.ACC_ID <> "
                        "A1.ACC_ID)"),
         QString()},
    };
}

// Repairs for check 7. They change PAYMENT and ITEMSALE and leave RECEIPT as it is; a document is
// matched by the pair RC_ID and position, not by RC_ID alone. The deletions come first, so the
// updates work on rows that still have a document. In the last statement a line with IS_KIND 3
// under a document with RC_KIND 7 becomes 7, while lines of kind 1, 2 or 5 keep theirs.
const QStringList &documentRepairs()
{
    static const QStringList statements = {
        QStringLiteral(" DELETE FROM PAYMENT P  WHERE NOT EXISTS (SELECT RC_ID FROM RECEIPT R WHERE R.RC_ID = P.RC_ID "
                       "AND R.RC_POS = P.PT_POS)"),
        QStringLiteral(" DELETE FROM ITEMSALE I  WHERE NOT EXISTS (SELECT RC_ID FROM RECEIPT R WHERE R.RC_ID = "
                       "I.RC_ID AND R.RC_POS = I.IS_POS)"),
        QStringLiteral(" UPDATE PAYMENT P SET PK_ID = 47 WHERE PK_ID = 41 AND EXISTS (SELECT RC_ID FROM RECEIPT R  "
                       "JOIN DOCKIND DK ON R.RC_KIND = DK.DK_ID WHERE (DK.DK_AC_DF = -1 OR DK.DK_AC_CF=-1) AND "
                       "R.RC_ID = P.RC_ID AND R.RC_POS = P.PT_POS)"),
        QStringLiteral(" UPDATE ITEMSALE I SET IS_KIND= (SELECT RC_KIND FROM RECEIPT R WHERE R.RC_ID = I.RC_ID AND "
                       "R.RC_POS = I.IS_POS) WHERE EXISTS (SELECT RC_ID FROM RECEIPT R1 WHERE R1.RC_ID = I.RC_ID AND "
                       "R1.RC_POS = I.IS_POS AND R1.RC_KIND <> I.IS_KIND AND (I.IS_KIND NOT IN (1,2,5))) "),
    };
    return statements;
}

// The outer joins keep documents whose series, account or kind row is missing; their joined
// columns come back NULL, which is how checkDocuments recognises them. V1 is NULL, not 0, for a
// document without lines.
const QString DocumentQuery = QStringLiteral(
    "SELECT R.*, ACC.*, DS.*, DK.*, (SELECT SUM(IS_VALUE) FROM ITEMSALE I WHERE R.RC_ID = I.RC_ID AND R.RC_POS = "
    "I.IS_POS) AS V1, (SELECT SUM(PT_VALUE) FROM PAYMENT  P WHERE R.RC_ID = P.RC_ID AND R.RC_POS = P.PT_POS) AS V2 "
    "FROM RECEIPT R LEFT OUTER JOIN DOCSERIES DS  ON R.DS_ID   = DS.DS_ID LEFT OUTER JOIN ACCOUNT   ACC ON R.ACC_ID  "
    "= ACC.ACC_ID LEFT OUTER JOIN DOCKIND   DK  ON R.RC_KIND = DK.DK_ID");

// The index of column name taken from table relation (several joined tables share names).
int columnOf(const fb::Query &query, const QString &name, const QString &relation)
{
    // DS_ID, for instance, comes from both RECEIPT and DOCSERIES, and check 7 needs to tell them
    // apart. Only when no column matches both name and relation does the plain lookup by name
    // decide.
    for (int i = 0; i < query.columnCount(); ++i) {
        const fb::Column &column = query.column(i);
        if (column.name.compare(name, Qt::CaseInsensitive) == 0
            && column.relation.compare(relation, Qt::CaseInsensitive) == 0)
            return i;
    }
    return query.columnIndex(name);
}

// Amounts compared at the documents' three decimals.
bool sameAmount(double a, double b)
{
    // Rounding to whole thousandths hides binary fractions: 0.1 + 0.2 and 0.3 both become 300 and
    // are equal, while 12.345 and 12.346 give 12345 and 12346 and differ.
    return std::llround(a * 1000.0) == std::llround(b * 1000.0);
}

} // namespace

struct TRepairRun::Impl
{
    // Held behind Impl so that RepairRun.h needs no transaction header. The destructor is defined
    // in this file because unique_ptr needs the complete Impl to delete it.
    fb::Transaction transaction;
};

TRepairRun::TRepairRun(TIBData &database) : m_database(database), d(std::make_unique<Impl>())
{
    d->transaction.setConnection(&m_database.IBase);
    // With nowait, a row locked by another user raises an error at once instead of blocking the
    // dialog; repair and FixEmptyValues then skip that statement.
    d->transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
}

TRepairRun::~TRepairRun()
{
    // Ends the transaction that commitRetaining left open. The database must therefore outlive
    // this object, and no standard exception may leave the destructor, as that would end the
    // program.
    try {
        if (d->transaction.isActive())
            d->transaction.commit();
    } catch (const std::exception &) {
        // Every repair was committed on its own already.
    }
}

void TRepairRun::AddRepairError(int id, const QString &record, const QString &comment)
{
    m_errors.append({id, record, comment});
}

QString TRepairRun::ErrorTypeText(int id)
{
    switch (id) {
    case 1:
        return tr("Δεν υπάρχει αναφορά τιμής είδους");
    case 2:
        return tr("Δεν υπάρχει αναφορά είδους");
    default:
        return QString();
    }
}

void TRepairRun::repair(const QString &sql)
{
    // The start is inside the try as well, so a transaction that cannot be started also means a
    // skipped repair. The retaining commit makes the change permanent and leaves the transaction
    // active for the next check.
    try {
        if (!d->transaction.isActive())
            d->transaction.start();
        fb::Query query(&d->transaction, sql);
        query.execute();
        d->transaction.commitRetaining();
    } catch (const fb::DatabaseError &) {
        // A repair that the server refuses is skipped.
    }
}

void TRepairRun::Run(const TRepairOptions &options)
{
    // The order counts when repairing. Checks 1 and 2 delete price rows, check 3 then links the
    // sales lines that lost theirs, and check 4 finds items left without a price: an item whose
    // only price row had no IP_DATEVALID1 loses that row in check 2 and is itself deleted in check
    // 4.
    for (int number = 1; number <= 8; ++number) {
        if (options.checks[number - 1])
            runCheck(number, options);
    }
    FixEmptyValues();
}

void TRepairRun::runCheck(int number, const TRepairOptions &options)
{
    if (!d->transaction.isActive())
        d->transaction.start();
    if (number == 7) {
        checkDocuments();
        if (options.repair) {
            // Unlike the repairs of the other checks, these run even when checkDocuments reported
            // nothing, because they look for orphaned or mismatched payments and lines that it
            // does not test.
            for (const QString &statement : documentRepairs())
                repair(statement);
        }
        return;
    }
    const QList<SimpleCheck> checks = simpleChecks();
    for (const SimpleCheck &check : checks) {
        if (check.number != number)
            continue;
        // Tells this check's findings from earlier ones: with 4 before and 6 after, this check
        // found 2 and its repair runs; with 4 and 4 it does not.
        const int before = static_cast<int>(m_errors.size());
        try {
            fb::Query query(&d->transaction, check.find);
            query.execute();
            while (query.next()) {
                // A sales line without a barcode has nothing to show as its record. Such rows do
                // not count as findings either, so they alone do not set off the repair.
                if (number == 3 && query.isNull(0))
                    continue;
                QString comment = tr(check.comment);
                // Only check 8 selects a second column, the shared ACC_GLCODE, which completes its
                // comment.
                if (number == 8)
                    comment += query.asString(1);
                AddRepairError(check.errorId, query.asString(0), comment);
            }
        } catch (const fb::DatabaseError &) {
            // Rethrowing skips the remaining checks and FixEmptyValues. For check 8 the rows read
            // before the error stay in the list and the run goes on.
            if (number != 8)
                throw;
        }
        if (options.repair && !check.repair.isEmpty() && m_errors.size() > before)
            repair(check.repair);
    }
}

QStringList TRepairRun::DocumentFaults(const TDocumentFacts &facts)
{
    QStringList faults;
    if (facts.kindNull)
        faults << tr("Πεδίο KK null");
    // NULL was read as 0 on both sides, so a document with no RC_KIND passes here and is reported
    // by the tests for NULL instead. RC_KIND 12 without a DOCKIND row compares 12 with 0 and is
    // reported here too.
    if (facts.kind != facts.joinedKind)
        faults << tr("Πεδίο KK Παραστατικό / Σειρά / Τύπος κίνησης");
    if (facts.seriesNull)
        faults << tr("Σειρά παραστατικού");
    if (facts.joinedSeriesNull)
        faults << tr("Σειρά παραστατικού");
    if (facts.joinedAccountNull)
        faults << tr("Λογαριασμός");
    if (facts.joinedKindNull)
        faults << tr("Τύπος παραστατικού");
    const int a = facts.accountType;
    const int k = facts.kindType;
    // Account type and kind type agree when equal, and in three further pairs: kind 10 with
    // account 2, kind 3 with account 1, kind 4 with account 2. A missing row counts as 0, so a
    // missing account under a kind of type 2 also fails here.
    const bool typesAgree = a == k || (a == 2 && k == 10) || ((k == 3 || k == 4) && a == k - 2);
    if (!typesAgree)
        faults << tr("Τύπος λογαριασμού");
    // Kinds of type 3 and 4 are exempt from matching the document's value against the sum of its
    // lines.
    if (k != 3 && k != 4 && !sameAmount(facts.value, facts.linesValue))
        faults << tr("Αξία Ανάλυσης ειδών");
    return faults;
}

void TRepairRun::checkDocuments()
{
    fb::Query query(&d->transaction, DocumentQuery);
    query.execute();
    const QString receipt = QStringLiteral("RECEIPT");
    // The positions are looked up once, before the loop, since they are the same for each row of
    // the result.
    const int rcKind = columnOf(query, QStringLiteral("RC_KIND"), receipt);
    const int dkId = columnOf(query, QStringLiteral("DK_ID"), QStringLiteral("DOCKIND"));
    const int rcSeries = columnOf(query, QStringLiteral("DS_ID"), receipt);
    const int dsId = columnOf(query, QStringLiteral("DS_ID"), QStringLiteral("DOCSERIES"));
    const int accId = columnOf(query, QStringLiteral("ACC_ID"), QStringLiteral("ACCOUNT"));
    const int accType = columnOf(query, QStringLiteral("ACC_TYPE"), QStringLiteral("ACCOUNT"));
    const int dkType = columnOf(query, QStringLiteral("DK_TYPE"), QStringLiteral("DOCKIND"));
    const int rcValue = columnOf(query, QStringLiteral("RC_VALUE"), receipt);
    const int v1 = query.columnIndex(QStringLiteral("V1"));
    const int dsCode = columnOf(query, QStringLiteral("DS_CODE"), QStringLiteral("DOCSERIES"));
    const int rcNo = columnOf(query, QStringLiteral("RC_NO"), receipt);
    const int rcDate = columnOf(query, QStringLiteral("RC_DATE"), receipt);
    while (query.next()) {
        TDocumentFacts facts;
        facts.kindNull = query.isNull(rcKind);
        facts.kind = facts.kindNull ? 0 : query.asInt64(rcKind);
        facts.joinedKindNull = query.isNull(dkId);
        facts.joinedKind = facts.joinedKindNull ? 0 : query.asInt64(dkId);
        facts.seriesNull = query.isNull(rcSeries);
        facts.joinedSeriesNull = query.isNull(dsId);
        facts.joinedAccountNull = query.isNull(accId);
        facts.accountType = query.isNull(accType) ? 0 : static_cast<int>(query.asInt64(accType));
        facts.kindType = query.isNull(dkType) ? 0 : static_cast<int>(query.asInt64(dkType));
        facts.value = query.isNull(rcValue) ? 0.0 : query.asDouble(rcValue);
        facts.linesValue = query.isNull(v1) ? 0.0 : query.asDouble(v1);
        const QStringList faults = DocumentFaults(facts);
        if (faults.isEmpty())
            continue;
        // Series code and number are joined without a space: code A, number 15 and 5 March 2024
        // give "A15 05/03/2024". A document with several faults gets one error row for each, under
        // the same record text and with id 0.
        const QString record = query.asString(dsCode) + query.asString(rcNo) + u' '
                               + query.asDate(rcDate).toString(QStringLiteral("dd/MM/yyyy"));
        for (const QString &fault : faults)
            AddRepairError(0, record, fault);
    }
}

void TRepairRun::FixEmptyValues()
{
    // The warehouse marked 'T' in WH_LOCAL is the one given to documents that have none.
    QVariant warehouse;
    LookupValue(QStringLiteral("WH_ID"), QStringLiteral("WHOUSE"), QStringLiteral("WH_LOCAL"), QStringLiteral("T"),
                warehouse);
    const QStringList statements = {
        QStringLiteral("UPDATE ITEMSALE SET IS_QUANT=0 WHERE IS_QUANT IS NULL"),
        QStringLiteral("UPDATE ITEMSALE SET IS_VALUE=0 WHERE IS_VALUE IS NULL"),
        QStringLiteral("UPDATE ITEMSALE SET IS_NETVALUE=0 WHERE IS_NETVALUE IS NULL"),
        QStringLiteral("UPDATE RECEIPT SET WH_ID=:WH_ID WHERE WH_ID IS NULL"),
    };
    if (!d->transaction.isActive())
        d->transaction.start();
    // Each statement has its own try, so one that fails does not keep the others from running; a
    // single commit after the loop covers them all. Zeros filled in here do not alter the line
    // sums of check 7, because SUM skips NULL.
    for (const QString &sql : statements) {
        try {
            fb::Query query(&d->transaction, sql);
            // Only the RECEIPT statement has this parameter.
            if (query.hasParam(QStringLiteral("WH_ID")))
                query.setParam(QStringLiteral("WH_ID"), warehouse);
            query.execute();
        } catch (const fb::DatabaseError &) {
            // An empty value that cannot be filled stays as it is.
        }
    }
    try {
        d->transaction.commitRetaining();
    } catch (const fb::DatabaseError &) {
        // Nothing else to do with the fixes.
    }
}
