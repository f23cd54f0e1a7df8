/*
 * Reads the barcodes of two tables, tests each with CheckBarcode and records the rejected ones
 * with their message. If asked to correct, it writes the suggested code back and commits row by
 * row. The counters go to the progress callback before the first row and after each one.
 */
#include "BarcodeCheck.h"

#include <core/data/IBData.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/ean/ean.h>

#include <QCoreApplication>

TBarcodeCheck::TBarcodeCheck(TIBData &database) : m_database(database)
{
}

void TBarcodeCheck::AddBarcodeError(const QString &barcode, const QString &comment)
{
    m_errors.append({barcode, comment});
}

void TBarcodeCheck::Run(bool correct, const Progress &progress)
{
    // Reset once for both passes: 100 rows with 3 wrong, then 50 with 2 wrong, end as total 50,
    // tested 50 and wrong 5.
    m_counters = {};
    pass(QStringLiteral("ITEMPRICE"), QStringLiteral("IP_ID"), correct, progress);
    pass(QStringLiteral("ITEMSALE"), QStringLiteral("IS_ID"), correct, progress);
}

// Table and key become part of the SQL text, so they must be fixed identifiers; barcodes and ids
// go in as parameters.
void TBarcodeCheck::pass(const QString &table, const QString &key, bool correct, const Progress &progress)
{
    fb::Transaction &transaction = m_database.IBTransaction;
    if (!transaction.isActive())
        transaction.start();
    m_counters.total = fb::SelectValue(transaction, QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
    m_counters.tested = 0;
    if (progress)
        progress(m_counters);
    // The rows are read first, so that the corrections do not disturb the open cursor.
    QList<QPair<QString, QVariant>> rows;
    {
        fb::Query select(&transaction, QStringLiteral("SELECT IT_BARCODE,%1 FROM %2").arg(key, table));
        select.execute();
        while (select.next())
            rows.append({select.asString(0), select.value(1)});
    }
    fb::Query update(&transaction,
                     QStringLiteral("UPDATE %1 SET IT_BARCODE =:IT_BARCODE WHERE %2 =:%2").arg(table, key));
    for (const auto &[barcode, id] : rows) {
        ++m_counters.tested;
        const BarcodeCheckResult result = CheckBarcode(barcode);
        if (!result.accepted) {
            AddBarcodeError(barcode, result.message);
            ++m_counters.wrong;
            // Without a suggestion the row is only reported.
            if (correct && !result.suggestedCode.isEmpty()) {
                ++m_counters.corrected;
                try {
                    update.setParam(QStringLiteral("IT_BARCODE"), result.suggestedCode);
                    update.setParam(key, id);
                    update.execute();
                    // Retaining keeps the transaction open for the next row, while corrections
                    // already made survive a later failure.
                    transaction.commitRetaining();
                } catch (const fb::DatabaseError &) {
                    // A code the server refuses stays as it was.
                }
            }
        }
        if (progress)
            progress(m_counters);
    }
}
