/*
 * Carries inter-warehouse transfers into mirrored documents of this site, inside a single
 * transaction. The run reads the stored mark, loads the header and key values of every source
 * above it, then handles the sources one by one: look for an earlier copy, insert the header, then
 * the payments and lines. headers and keys are filled in the same loop and belong together by
 * index. After the loop the mark moves forward and the commit makes all of it final. Errors leave
 * through the result, not as exceptions.
 */
#include "TransferCopy.h"

#include "DocumentRowWriter.h"

#include <core/db/IBError.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QVariantMap>

#include <vector>

namespace {

// What the copying of one source needs beside its header row: its own key, its two warehouses and
// the reference that its copy will carry.
struct TSource
{
    int RcId = 0;
    int RcPos = 0;
    QVariant WhId;
    QVariant WhId2;
    QString Reference;
};

} // namespace

// The connection is held by reference, so it must outlive this object.
TTransferCopy::TTransferCopy(fb::Connection &connection, int siteNumber)
    : m_connection(connection)
    , m_site(siteNumber)
{
}

TTransferCopyResult TTransferCopy::Run()
{
    TTransferCopyResult result;
    fb::Transaction transaction(&m_connection);
    transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    try {
        // Started inside the try block, so a failure to start is reported in the result like any
        // other.
        transaction.start();
        const QVariant watermark = fb::SelectValue(
            transaction, QStringLiteral("SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = 'LAST_PENDINGDOCID'"));
        // RC_REFDOC IS NULL keeps copies from being taken as sources, since each copy gets a
        // reference below. The order by REC_VERSION makes the copies in the order of the source
        // versions.
        fb::Query sources(&transaction, QStringLiteral("SELECT R.*, DS.DS_CODE FROM RECEIPT R "
                                                       "LEFT OUTER JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID "
                                                       "WHERE R.WH_ID2 IS NOT NULL AND R.RC_REFDOC IS NULL "
                                                       "AND R.REC_VERSION > :OLD_RC ORDER BY R.REC_VERSION"));
        // With no stored mark the search starts above 0.
        sources.setParam(QStringLiteral("OLD_RC"), watermark.isNull() ? 0 : watermark.toInt());
        sources.execute();
        TDocumentRowWriter insertHeader(transaction, TDocumentTable::Receipt, dwTransfer);
        TDocumentRowWriter insertLine(transaction, TDocumentTable::ItemSale, dwTransfer);
        TDocumentRowWriter insertPayment(transaction, TDocumentTable::Payment, dwTransfer);
        insertLine.ByServer(QStringLiteral("IS_ID"), TServerValue::NextKey);
        insertPayment.ByServer(QStringLiteral("PT_ID"), TServerValue::NextKey);
        // Every source is read first, so the run knows its total before it writes anything.
        std::vector<QVariantMap> headers;
        std::vector<TSource> keys;
        while (sources.next()) {
            headers.push_back(insertHeader.ReadRow(sources));
            // A series code "AB " with number 152 gives the reference "AB152". The code is
            // trimmed, as padding would otherwise end up inside the reference; a source without a
            // series row is named by its number alone.
            keys.push_back({sources.value(QStringLiteral("RC_ID")).toInt(), sources.value(QStringLiteral("RC_POS")).toInt(),
                            sources.value(QStringLiteral("WH_ID")), sources.value(QStringLiteral("WH_ID2")),
                            sources.value(QStringLiteral("DS_CODE")).toString().trimmed()
                                + sources.value(QStringLiteral("RC_NO")).toString()});
        }
        result.Sources = int(keys.size());
        if (keys.empty()) {
            // Nothing was written, so an empty run ends as a success with zero counts and the mark
            // untouched.
            transaction.rollback();
            return result;
        }

        fb::Query lines(&transaction, QStringLiteral("SELECT * FROM ITEMSALE WHERE RC_ID = :RC_ID AND IS_POS = :RC_POS"));
        fb::Query payments(&transaction, QStringLiteral("SELECT * FROM PAYMENT WHERE RC_ID = :RC_ID AND PT_POS = :RC_POS"));
        // Stays 0 while nothing is copied, which later decides whether the mark moves.
        int lastId = 0;
        for (size_t i = 0; i < keys.size(); ++i) {
            const TSource &source = keys[i];
            // The warehouses are bound crosswise because the copy holds them swapped: a source
            // from 1 to 2 is looked up as 2 to 1. The select runs in the same transaction as the
            // inserts, so it also finds copies made earlier in this run.
            const QVariant copied = fb::SelectValue(
                transaction,
                QStringLiteral("SELECT FIRST 1 RC_ID FROM RECEIPT WHERE RC_POS = :RC_POS AND RC_REFDOC = :REFDOC "
                               "AND WH_ID = :WH_ID AND WH_ID2 = :WH_ID2"),
                {{QStringLiteral("RC_POS"), m_site},
                 {QStringLiteral("REFDOC"), source.Reference},
                 {QStringLiteral("WH_ID"), source.WhId2},
                 {QStringLiteral("WH_ID2"), source.WhId}});
            if (!copied.isNull()) {
                ++result.Skipped;
                continue;
            }
            // Generator values are not given back by a rollback, so a failed run leaves gaps in
            // RC_ID.
            const int newId = int(fb::GeneratorValue(transaction, QStringLiteral("RECEIPT_SEQ")));
            QVariant account = fb::SelectValue(
                transaction,
                QStringLiteral("SELECT ACC.ACC_ID FROM ACCOUNT ACC LEFT OUTER JOIN BRANCH BR ON BR.ACC_ID = ACC.ACC_ID "
                               "LEFT OUTER JOIN WHOUSE WH ON WH.BR_ID = BR.BR_ID WHERE WH.WH_ID = :WH_ID"),
                {{QStringLiteral("WH_ID"), source.WhId}});
            // A warehouse with no branch account gives a copy with ACC_ID 0.
            if (account.isNull())
                account = 0;
            // Starts from the full source row and replaces only what differs in the copy; the
            // other values stay as ReadRow gave them.
            QVariantMap header = headers[i];
            header.insert(QStringLiteral("ACC_ID"), account);
            header.insert(QStringLiteral("WH_ID"), source.WhId2);
            header.insert(QStringLiteral("WH_ID2"), source.WhId);
            header.insert(QStringLiteral("RC_ID"), newId);
            header.insert(QStringLiteral("RC_POS"), m_site);
            header.insert(QStringLiteral("RC_REFDOC"), source.Reference);
            header.insert(QStringLiteral("RC_STATE"), 4);
            header.insert(QStringLiteral("RC_PRINTED"), QStringLiteral("F"));
            insertHeader.SetRow(header).Insert();

            // The payments and lines of the source, each under a new key in the copy.
            const auto copyRows = [&](fb::Query &rows, TDocumentRowWriter &insert, const QString &position,
                                      const QVariantMap &replaced) {
                rows.setParam(QStringLiteral("RC_ID"), source.RcId);
                rows.setParam(QStringLiteral("RC_POS"), source.RcPos);
                rows.execute();
                // The rows are all read before the first insert, so the query is not still
                // fetching from a table while rows are being added to it.
                std::vector<QVariantMap> read;
                while (rows.next())
                    read.push_back(insert.ReadRow(rows));
                // The document key and position are overwritten first and the values in replaced
                // last, so an entry there wins.
                for (QVariantMap &row : read) {
                    row.insert(QStringLiteral("RC_ID"), newId);
                    row.insert(position, m_site);
                    for (auto it = replaced.begin(); it != replaced.end(); ++it)
                        row.insert(it.key(), it.value());
                    insert.SetRow(row).Insert();
                }
            };
            // Payments take the same account as the copied header; the lines need no further
            // replacement.
            copyRows(payments, insertPayment, QStringLiteral("PT_POS"), {{QStringLiteral("ACC_ID"), account}});
            copyRows(lines, insertLine, QStringLiteral("IS_POS"), {});
            lastId = newId;
            ++result.Copied;
            // Skipped sources count as done but make no call of their own: with 5 sources and the
            // second skipped, the calls give 1, 3, 4 and 5.
            if (Progress)
                Progress(result.Copied + result.Skipped, result.Sources);
        }
        // The mark becomes the REC_VERSION of the last copy, read back from its inserted row, not
        // that of its source. When every source was skipped the mark stays, and the next run meets
        // and skips them again.
        if (lastId > 0) {
            const QVariant version = fb::SelectValue(
                transaction, QStringLiteral("SELECT REC_VERSION FROM RECEIPT WHERE RC_ID = :RC_ID AND RC_POS = :RC_POS"),
                {{QStringLiteral("RC_ID"), lastId}, {QStringLiteral("RC_POS"), m_site}});
            fb::Query store(&transaction, QStringLiteral("UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_INT) "
                                                         "VALUES ('LAST_PENDINGDOCID', :VERSION) MATCHING (PRM_NAME)"));
            store.setParam(QStringLiteral("VERSION"), version);
            store.execute();
        }
        transaction.commit();
    } catch (const fb::DatabaseError &error) {
        result.Failed = true;
        result.Error = TranslateIBError(error.message(), error.sqlCode());
    } catch (const std::exception &error) {
        result.Failed = true;
        result.Error = QString::fromUtf8(error.what());
    }
    if (result.Failed) {
        // The copies are undone with the transaction, so none may be reported; Sources and Skipped
        // keep the counts reached before the failure.
        result.Copied = 0;
        // A rollback that fails too is swallowed, so that the caller still gets the first error.
        try {
            if (transaction.isActive())
                transaction.rollback();
        } catch (const std::exception &) {
        }
    }
    return result;
}
