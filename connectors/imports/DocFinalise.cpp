/*
 * Gives a temporary document its final key and then posts it, all on the caller's transaction. The
 * series' kind is read first, then header, lines and payments are moved to the new key, and only
 * then are the stored rows read back and handed to the posting object. That order matters, because
 * the posting half finds everything by the new key. Nothing is committed here, so an exception can
 * leave moved rows that only the caller's rollback undoes.
 */
#include "DocFinalise.h"

#include <documents/model/DocumentPosting.h>

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QList>

#include <stdexcept>

TFinalisedKey FinaliseTemporaryDocument(fb::Transaction &transaction, int rcId, int rcPos, int site,
                                        const TPostingSwitches &switches)
{
    // The inner join gives no value when either the header or its series is missing. Testing this
    // before the key is drawn means such a failure has changed nothing.
    const QVariant kind = fb::SelectValue(transaction,
                                          QStringLiteral("SELECT DS.DK_ID FROM RECEIPT R JOIN DOCSERIES DS ON DS.DS_ID = "
                                                         "R.DS_ID WHERE R.RC_ID = :RC_ID AND R.RC_POS = :RC_POS"),
                                          {{QStringLiteral("RC_ID"), rcId}, {QStringLiteral("RC_POS"), rcPos}});
    if (!kind.isValid() || kind.isNull())
        throw std::runtime_error("the temporary document or its series is not there");
    // A generator stands outside transaction control: a number drawn here is not given back on
    // rollback, so RC_ID may have gaps.
    const TFinalisedKey key{int(fb::GeneratorValue(transaction, QStringLiteral("RECEIPT_SEQ"))), site};
    const QVariantMap moved{{QStringLiteral("NEW_RC_ID"), key.RcId},
                            {QStringLiteral("NEW_RC_POS"), key.RcPos},
                            {QStringLiteral("OLD_RC_ID"), rcId},
                            {QStringLiteral("OLD_RC_POS"), rcPos}};
    // Each statement gets a map with just the parameters it names: the header adds two to the
    // shared four, the lines add one, and the payments use the shared four as they are.
    QVariantMap header = moved;
    header.insert(QStringLiteral("NEW_CA_POS"), key.RcPos);
    header.insert(QStringLiteral("RC_KIND"), kind);
    QVariantMap lines = moved;
    lines.insert(QStringLiteral("IS_KIND"), kind);
    fb::ExecuteWrite(transaction,
                   QStringLiteral("UPDATE RECEIPT SET RC_ID = :NEW_RC_ID, RC_POS = :NEW_RC_POS, CA_POS = :NEW_CA_POS, "
                                  "RC_STATE = 0, RC_KIND = :RC_KIND WHERE RC_ID = :OLD_RC_ID AND RC_POS = :OLD_RC_POS"),
                   header);
    // Lines and payments are still found by the old key, although the header has already left it.
    fb::ExecuteWrite(transaction,
                   QStringLiteral("UPDATE ITEMSALE SET RC_ID = :NEW_RC_ID, IS_POS = :NEW_RC_POS, IS_KIND = :IS_KIND "
                                  "WHERE RC_ID = :OLD_RC_ID AND IS_POS = :OLD_RC_POS"),
                   lines);
    fb::ExecuteWrite(transaction,
                   QStringLiteral("UPDATE PAYMENT SET RC_ID = :NEW_RC_ID, PT_POS = :NEW_RC_POS WHERE RC_ID = :OLD_RC_ID "
                                  "AND PT_POS = :OLD_RC_POS"),
                   moved);

    // Posted as an insert of the finalised header, its lines and its payments.
    TDocumentPosting posting(transaction, switches, LocalWarehouse());
    TPostedHeader posted;
    if (!posting.ReadStoredHeader(key.RcId, key.RcPos, posted))
        throw std::runtime_error("the finalised document is not there");
    posting.PostReceiptChange(&posted, nullptr);
    const QVariantMap newKey{{QStringLiteral("RC_ID"), key.RcId}, {QStringLiteral("RC_POS"), key.RcPos}};
    // The ids are collected in full before any row is posted, so the query's cursor is gone when
    // the posting object runs its own reads on the transaction. A document without lines or
    // payments gives an empty list and its loop does nothing.
    const auto ids = [&](const QString &sql) {
        QList<int> found;
        const auto rows = fb::SelectRows(transaction, sql, newKey);
        while (rows->next())
            found << int(rows->asInt64(0));
        return found;
    };
    for (int isId : ids(QStringLiteral("SELECT IS_ID FROM ITEMSALE WHERE RC_ID = :RC_ID AND IS_POS = :RC_POS"))) {
        TPostedLine line;
        int lineRcId = 0, linePos = 0;
        if (posting.ReadStoredLine(isId, line, lineRcId, linePos))
            posting.PostItemSaleChange(&line, &posted, nullptr, nullptr);
    }
    for (int ptId : ids(QStringLiteral("SELECT PT_ID FROM PAYMENT WHERE RC_ID = :RC_ID AND PT_POS = :RC_POS"))) {
        TPostedPayment payment;
        int paymentRcId = 0, paymentPos = 0;
        if (posting.ReadStoredPayment(ptId, payment, paymentRcId, paymentPos))
            posting.PostPaymentChange(&payment, &posted, nullptr, nullptr);
    }
    return key;
}
