/*
 * Turns the selected purchase documents into the text of the triangle file and hands out the
 * counters they carry. Build first loads the VAT codes, then reads the documents and, for each,
 * its lines, its related order and that order's lines. The counter is settled before a document's
 * first record, because all its records repeat it. The header record follows, then the lines, then
 * the VAT classes. Rows are looked up by column name through Row, so the queries can select every
 * column.
 */
#include "SmileTriangleExport.h"
#include "SmileRecords.h"
#include "SmileSelection.h"

#include <connectors/odbc/OdbcConnection.h>
#include <connectors/odbc/OdbcError.h>
#include <connectors/odbc/OdbcStatement.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/numbers/TextHelpers.h>

#include <QRegularExpression>

namespace {

const QString CounterKey = QStringLiteral("TRIANGLE_PURCHASES_COUNTER");

// One row of a query, its columns by name.
struct Row
{
    QStringList names;
    QVariantList values;
    // When a join returns a column name twice, the first one wins. An unknown name gives an
    // invalid QVariant, which reads as 0, an empty text or an invalid date, so a Row without
    // columns can stand for a missing record.
    QVariant operator[](const QString &name) const
    {
        for (int i = 0; i < names.size(); ++i)
            if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
                return values.at(i);
        return {};
    }
};

QList<Row> ReadRows(odbc::Connection &connection, const QString &sql, const QVariantList &values)
{
    // All rows are copied before the statement goes out of scope, so the queries made per document
    // do not run while an outer result is still being read.
    odbc::Statement query(connection);
    query.ExecDirect(sql, values);
    QStringList names;
    for (int i = 0; i < query.ColumnCount(); ++i)
        names << query.ColumnName(i);
    QList<Row> rows;
    while (query.Next()) {
        Row row{names, {}};
        for (int i = 0; i < names.size(); ++i)
            row.values << query.Value(i);
        rows << row;
    }
    return rows;
}

// The class number takes two digits: "pdVlPrVAT" and 3 give "pdVlPrVAT03".
QString ClassColumn(const char *prefix, int vatClass)
{
    return QString::fromLatin1(prefix) + QString::number(vatClass).rightJustified(2, u'0');
}

} // namespace

QList<TTriangleDocSeries> ParseTriangleDocSeries(const QString &text)
{
    QList<TTriangleDocSeries> rows;
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts)) {
        // Fields are not trimmed, and a line without a comma gives an empty document type.
        const QStringList fields = line.split(u',');
        if (!fields.value(0).isEmpty())
            rows << TTriangleDocSeries{fields.value(0), fields.value(1)};
    }
    return rows;
}

QString TriangleFileName(const QDate &today)
{
    return QStringLiteral("TR") + today.toString(QStringLiteral("yyMMdd")) + QStringLiteral(".599");
}

int RaiseTrianglePurchasesCounter()
{
    // The value read is not used: the call is there so that the row exists, since the UPDATE below
    // would otherwise match nothing and return no counter.
    GetAppInfoInt(CounterKey, 0);
    fb::Transaction &transaction = DataMod->IBTransaction;
    if (!transaction.isActive())
        transaction.start();
    // Raising and reading in one statement keeps two users from getting the same number. A NULL
    // counts as 0, so the first counter is 1.
    fb::Query update(&transaction, QStringLiteral("UPDATE APPINFO SET PRM_INT = COALESCE(PRM_INT, 0) + 1 "
                                                  "WHERE PRM_NAME = :PRM_NAME RETURNING PRM_INT"));
    update.setParam(QStringLiteral("PRM_NAME"), CounterKey);
    update.execute();
    const int counter = int(update.asInt64(0));
    // This commits whatever else is pending on the shared transaction too, and leaves it active.
    // The number is spent from here on, even if the export fails later.
    transaction.commitRetaining();
    return counter;
}

TTriangleExport::TTriangleExport(odbc::Connection &connection, TTriangleSelection selection,
                                 std::function<int()> nextCounter)
    : m_connection(connection)
    , m_selection(std::move(selection))
    , m_nextCounter(std::move(nextCounter))
{
}

void TTriangleExport::LoadVatCodes()
{
    // Build can run again on the same object, so codes from an earlier load are cleared first.
    std::fill(std::begin(m_vatCodes), std::end(m_vatCodes), 0);
    for (const Row &row : ReadRows(m_connection, QStringLiteral("SELECT * FROM VAT"), {})) {
        const int vatClass = row[QStringLiteral("FpaId")].toInt();
        // Keeps the index inside the array of 21; slot 0 stays unused.
        if (vatClass >= 1 && vatClass <= 20)
            m_vatCodes[vatClass] = TriangleVatCode(row[QStringLiteral("FpaData")].toDouble());
    }
}

QString TTriangleExport::DocType(const QString &docCode) const
{
    // Both sides are converted, so a prefix typed in Latin letters matches the same-looking Greek
    // one. The first matching row wins; without one the type is empty and the record shows four
    // blanks.
    const QString series = LatinToGreekLookalikes(docCode.left(3));
    for (const TTriangleDocSeries &entry : m_selection.docSeries)
        if (LatinToGreekLookalikes(entry.first) == series)
            return LatinToGreekLookalikes(entry.second);
    return {};
}

bool TTriangleExport::Build(QByteArray &text, QString &error)
{
    text.clear();
    LoadVatCodes();
    TErpCondition where(QStringLiteral("WHERE pd.pdStatus <> '1' "));
    where.AddRange(m_selection.supplierFrom, m_selection.supplierTo, QStringLiteral("su.pCode"));
    where.AddDateRange(QStringLiteral("pd.pdDate"), m_selection.toDate, m_selection.fromDate);
    where.AddSeries(QStringLiteral("pdDocum"), m_selection.series);
    // The outer join keeps documents without a supplier, whose code is then blank, but a supplier
    // range drops them because its column is NULL. The sort order is also the order in which new
    // counters are given.
    const QList<Row> documents = ReadRows(
        m_connection,
        QStringLiteral("SELECT * FROM PurchDocs pd LEFT OUTER JOIN Supplier su ON pd.pFileId  = su.pFileId ")
            + where.Text() + QStringLiteral(" ORDER BY pd.pdDocum "),
        where.Values());
    for (const Row &doc : documents) {
        const int docId = doc[QStringLiteral("pdFileId")].toInt();
        const QList<Row> lines = ReadRows(
            m_connection,
            QStringLiteral("SELECT * FROM PurchTrans pt, StockTrans st, StockItem si WHERE pt.pdFileId = ? AND "
                           "pt.stFileID = st.stFileId AND st.sFileId = si.sFileId "),
            {docId});
        const QString relDoc = doc[QStringLiteral("pdRelDoc")].toString();
        const QList<Row> orders = ReadRows(
            m_connection,
            QStringLiteral("SELECT * FROM PurchOrders po WHERE (( poDocum >= ?) AND (poDocum  <= ?))"),
            {relDoc, relDoc});
        // Without a related order this is an empty Row: its date is written as blanks and its key
        // is taken as 0 below.
        const Row order = orders.value(0);
        const QList<Row> orderLines = ReadRows(
            m_connection,
            QStringLiteral("SELECT * FROM PrchOrdTrn pt, StockItem si WHERE pt.poFileId = ? AND "
                           "pt.sFileId = si.sFileId "),
            {order[QStringLiteral("poFileId")].toInt()});

        QString counter = TriangleCounterInComment(doc[QStringLiteral("pdComment")].toString());
        if (counter.isEmpty()) {
            // The number is taken before the comment is written, so a failed UPDATE leaves a gap
            // in the counters.
            counter = QString::number(m_nextCounter());
            try {
                odbc::Statement update(m_connection);
                // The comment then holds just the counter, such as "<000042>", which
                // TriangleCounterInComment finds in the next export, so the document keeps its
                // number.
                update.ExecDirect(QStringLiteral("UPDATE PurchDocs SET pdComment = ? WHERE pdFileId = ? "),
                                  {QString(u'<' + TriangleCounterText(counter) + u'>'), docId});
            } catch (const odbc::Error &e) {
                error = e.Text();
                // Records of earlier documents are dropped as well, so the caller never holds part
                // of a file.
                text.clear();
                return false;
            }
        }

        TTriangleRecord base;
        base.docType = DocType(doc[QStringLiteral("pdDocum")].toString());
        base.supplierCode = doc[QStringLiteral("pCode")].toString();
        base.counter = counter;
        base.docCode = doc[QStringLiteral("pdDocum")].toString();
        base.relatedOrderDate = order[QStringLiteral("poDate")].toDate();
        base.docDate = doc[QStringLiteral("pdDate")].toDate();
        base.insDate = doc[QStringLiteral("pdInsDate")].toDate();

        TTriangleRecord header = base;
        header.net = doc[QStringLiteral("pdNetValue")].toDouble();
        header.vat = doc[QStringLiteral("pdVATVal")].toDouble();
        header.total = doc[QStringLiteral("pdTotVal")].toDouble();
        header.lineCount = int(lines.size());
        for (const Row &line : lines)
            header.quantity += line[QStringLiteral("stQuant")].toDouble();
        // Uses the same non-zero test as the class loop below, so the count in the header equals
        // the number of class records that follow.
        for (int vatClass = 1; vatClass <= 20; ++vatClass)
            if (doc[ClassColumn("pdVlPrVAT", vatClass)].toDouble() != 0)
                ++header.vatClassCount;
        text += TriangleRecord(header);

        for (const Row &line : lines) {
            TTriangleRecord record = base;
            record.kind = TTriangleRecord::Line;
            const double value = line[QStringLiteral("stValue")].toDouble();
            const double vat = line[QStringLiteral("stFpaVal")].toDouble();
            const int item = line[QStringLiteral("sFileId")].toInt();
            // The first order line with the same item supplies price, number and ordered quantity.
            // If the item was not ordered, all three stay 0.
            for (const Row &orderLine : orderLines) {
                if (orderLine[QStringLiteral("sFileId")].toInt() == item) {
                    record.vat = orderLine[QStringLiteral("ploPrice")].toDouble();
                    record.orderLine = orderLine[QStringLiteral("ploNum")].toInt();
                    record.orderedQuantity = orderLine[QStringLiteral("ploQuant")].toDouble();
                    break;
                }
            }
            // In a line record the vat field already holds the order price, so the line's own VAT
            // goes to lineVat: value 100 and VAT 19 give net 100, total 119, lineVat 19.
            record.net = value;
            record.total = value + vat;
            record.orderNumber = TriangleOrderNumber(relDoc);
            record.itemCode = line[QStringLiteral("sCode")].toString();
            record.quantity = line[QStringLiteral("stQuant")].toDouble();
            const int vatClass = line[QStringLiteral("stVATid")].toInt();
            record.vatCode = vatClass >= 1 && vatClass <= 20 ? m_vatCodes[vatClass] : 0;
            record.feature = line[QStringLiteral("sFeature1")].toString();
            record.lineVat = vat;
            text += TriangleRecord(record);
        }

        for (int vatClass = 1; vatClass <= 20; ++vatClass) {
            const double net = doc[ClassColumn("pdVlPrVAT", vatClass)].toDouble();
            if (net == 0)
                continue;
            TTriangleRecord record = base;
            record.kind = TTriangleRecord::VatClass;
            record.net = net;
            record.vat = doc[ClassColumn("pdVATVl", vatClass)].toDouble();
            record.total = record.net + record.vat;
            record.vatCode = m_vatCodes[vatClass];
            // A class record carries its VAT twice, in the vat column and in the lineVat column.
            record.lineVat = record.vat;
            text += TriangleRecord(record);
        }
    }
    // When no document matches, the result is still true and the text is empty.
    return true;
}
