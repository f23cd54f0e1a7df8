/*
 * Reads purchase orders from the Smile database, turns them into the text of a header file and a
 * line file, and writes such texts to disk as a set. HeaderText and LineText run separate queries
 * with the same conditions on status, supplier, date and series, so a change to one filter belongs
 * in the other too. They only build the bytes; the caller pairs these with the file names and
 * passes them to ReplaceFiles.
 */
#include "SmileOrderFiles.h"
#include "SmileRecords.h"
#include "SmileSelection.h"

#include <connectors/odbc/OdbcConnection.h>
#include <connectors/odbc/OdbcStatement.h>

#include <core/data/ExportJournal.h>
#include <core/text/exportfiles.h>

#include <QFile>

#include <memory>
#include <vector>

// Copies the selection but keeps only a reference to the connection, which must outlive this
// object.
TSmileOrderFiles::TSmileOrderFiles(odbc::Connection &connection, const TSmileOrderFileSelection &selection)
    : m_connection(connection)
    , m_selection(selection)
{
}

// Store "599" gives "PRHD599.SEQ".
QString TSmileOrderFiles::HeaderFileName() const
{
    return QStringLiteral("PRHD") + m_selection.store + QStringLiteral(".SEQ");
}

QString TSmileOrderFiles::LineFileName() const
{
    return QStringLiteral("PRDT") + m_selection.store + QStringLiteral(".SEQ");
}

QByteArray TSmileOrderFiles::HeaderText()
{
    TErpCondition where(QStringLiteral("WHERE po.poStatus <> '1' "));
    where.AddRange(m_selection.supplierFrom, m_selection.supplierTo, QStringLiteral("su.pCode"));
    where.AddDateRange(QStringLiteral("po.poDate"), m_selection.toDate, m_selection.fromDate);
    where.AddSeries(QStringLiteral("poDocum"), m_selection.series);
    odbc::Statement query(m_connection);
    query.ExecDirect(QStringLiteral("SELECT po.poDocum, po.poDate, po.poDueDate, su.pCode FROM PurchOrders po "
                                    "LEFT OUTER JOIN Supplier su ON po.pFileId  = su.pFileId ")
                         + where.Text() + QStringLiteral(" ORDER BY po.poDocum "),
                     where.Values());
    QByteArray text;
    while (query.Next()) {
        // The record takes its fields in another order than the query returns them, hence the
        // indexes 1, 0, 3, 2.
        text += OrderHeaderRecord({m_selection.store, query.Value(1).toDate(), query.Value(0).toString(),
                                   query.Value(3).toString(), query.Value(2).toDate(), m_selection.promotion});
    }
    return text;
}

QByteArray TSmileOrderFiles::LineText()
{
    // The item test leaves out line slots without an item, and also orders without lines, where
    // the outer join gives NULL. Such an order still has its header record.
    TErpCondition where(QStringLiteral("WHERE po.poStatus <> '1' AND pt.sFileId > 0 "));
    where.AddDateRange(QStringLiteral("po.poDate"), m_selection.toDate, m_selection.fromDate);
    where.AddRange(m_selection.supplierFrom, m_selection.supplierTo, QStringLiteral("su.pCode"));
    where.AddSeries(QStringLiteral("poDocum"), m_selection.series);
    odbc::Statement query(m_connection);
    query.ExecDirect(
        QStringLiteral("SELECT po.poDocum, po.poDate, si.sCode, si.sName,si.sStandcost, VAT.Fpadata,pt.ploQuant,"
                       "si.sUnitsRel,si.sSuplCode FROM PurchOrders po "
                       "LEFT OUTER JOIN PrchOrdTrn pt ON po.poFileId = pt.poFileId "
                       "LEFT OUTER JOIN StockItem  si ON pt.sFileId  = si.sFileId "
                       "LEFT OUTER JOIN Supplier   su ON po.pFileId  = su.pFileId "
                       "LEFT OUTER JOIN VAT           ON VAT.FpaCode = si.sVATCode ")
            + where.Text() + QStringLiteral(" ORDER BY poDocum "),
        where.Values());
    QByteArray text;
    while (query.Next()) {
        TSmileOrderLine line;
        line.store = m_selection.store;
        line.orderCode = query.Value(0).toString();
        line.orderDate = query.Value(1).toDate();
        line.itemCode = query.Value(2).toString();
        line.itemName = query.Value(3).toString();
        line.standardCost = query.Value(4).toDouble();
        line.vatRate = query.Value(5).toDouble();
        line.quantity = query.Value(6).toDouble();
        line.unitsPerPack = query.Value(7).toDouble();
        line.supplierItemCode = query.Value(8).toString();
        text += OrderLineRecord(line);
    }
    return text;
}

bool ReplaceFiles(const QList<QPair<QString, QByteArray>> &files, fb::Connection *database, QString &error)
{
    // Owns the files until publishing is done, as set holds bare pointers to them. Holding them by
    // unique_ptr keeps those pointers good while the vector grows.
    std::vector<std::unique_ptr<TExportFile>> written;
    QList<TExportFile *> set;
    for (const auto &[name, text] : files) {
        written.push_back(std::make_unique<TExportFile>(name));
        TExportFile &file = *written.back();
        // Leaving here skips the publishing step for the whole set, including the files already
        // written.
        if (!file.Open() || !file.Write(text)) {
            error = file.Error();
            return false;
        }
        set << &file;
    }
    return PublishExportFiles(set, database, QStringLiteral("TSmileOrderFiles"), error);
}

// Passes no database, so no record is kept for completing an interrupted run. The error text is
// assigned on success as well.
bool ReplaceFile(const QString &fileName, const QByteArray &text, QString *error)
{
    QString words;
    const bool written = ReplaceFiles({{fileName, text}}, nullptr, words);
    if (error)
        *error = words;
    return written;
}
