/*
 * Deletes a list of documents one by one inside a single transaction, with a savepoint around each
 * so that a failure costs only that document. The transaction is left open for the caller.
 */
#include "PendingDocuments.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

namespace {

void Run(fb::Transaction &transaction, const QString &sql, const TListedDocument *document = nullptr)
{
    fb::Query query(&transaction, sql);
    // Savepoint statements have no parameters, so the key is bound only when a document is given.
    if (document) {
        query.setParam(QStringLiteral("RC_ID"), document->RcId);
        query.setParam(QStringLiteral("RC_POS"), document->RcPos);
    }
    query.execute();
}

} // namespace

QStringList DeleteListedDocuments(fb::Transaction &transaction, const QList<TListedDocument> &documents)
{
    QStringList left;
    if (!transaction.isActive())
        transaction.start();
    for (const TListedDocument &document : documents) {
        Run(transaction, QStringLiteral("SAVEPOINT LISTED_DOCUMENT"));
        try {
            // Payments and lines go before the header, so no step leaves them without the document
            // they belong to.
            Run(transaction, QStringLiteral("DELETE FROM PAYMENT WHERE RC_ID = :RC_ID AND PT_POS = :RC_POS"), &document);
            Run(transaction, QStringLiteral("DELETE FROM ITEMSALE WHERE RC_ID = :RC_ID AND IS_POS = :RC_POS"), &document);
            Run(transaction, QStringLiteral("DELETE FROM RECEIPT WHERE RC_ID = :RC_ID AND RC_POS = :RC_POS"), &document);
            Run(transaction, QStringLiteral("RELEASE SAVEPOINT LISTED_DOCUMENT"));
        } catch (const std::exception &) {
            Run(transaction, QStringLiteral("ROLLBACK TO SAVEPOINT LISTED_DOCUMENT"));
            // Rolling back to a savepoint keeps the savepoint itself, so it is released before the
            // name is used again.
            Run(transaction, QStringLiteral("RELEASE SAVEPOINT LISTED_DOCUMENT"));
            left.append(document.Name);
        }
    }
    return left;
}
