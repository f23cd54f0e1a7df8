/*
 * Saves one offer as a row of DISCOUNT: a lookup by supplier, barcode and both dates decides
 * between an INSERT and an UPDATE. Both statements run in the transaction passed in, and nothing
 * is committed here, so the caller decides whether the write lasts.
 */
#include "OfferStore.h"

#include <core/db/fbquery.h>

#include <QVariantMap>

bool StoreOffer(fb::Transaction &transaction, const TOfferRow &offer)
{
    const QVariantMap key{{QStringLiteral("ACC_ID"), offer.AccId},
                          {QStringLiteral("IT_BARCODE"), offer.Barcode},
                          {QStringLiteral("DSC_DATE1"), offer.Date1},
                          {QStringLiteral("DSC_DATE2"), offer.Date2}};
    const bool exists = fb::SelectRows(transaction,
        QStringLiteral("SELECT * FROM DISCOUNT WHERE DSC_DATE1=:DSC_DATE1 AND DSC_DATE2=:DSC_DATE2 AND "
                       "IT_BARCODE= :IT_BARCODE AND ACC_ID=:ACC_ID"),
        key)->next();
    // Starts from the key because both statements bind those four names too, the INSERT as column
    // values and the UPDATE in its WHERE.
    QVariantMap values = key;
    values.insert(QStringLiteral("DSC_DISCP"), offer.DiscP);
    values.insert(QStringLiteral("DSC_DISCV"), offer.DiscV);
    values.insert(QStringLiteral("DSC_COMMENT"), offer.Comment);
    if (!exists) {
        // Bound only for the INSERT, the one statement that names it. That statement writes 'T'
        // itself, so offer.Active has no effect on a new row.
        values.insert(QStringLiteral("REC_VERSION"), 0);
        fb::ExecuteWrite(transaction,
            QStringLiteral("INSERT INTO DISCOUNT (DSC_ID,  DSC_UPDDATE,  DSC_DATE1,  DSC_DATE2,  DSC_ACTIVE,  IT_BARCODE,  "
                           "DSC_DISCP, DSC_DISCV,  DSC_COMMENT,  ACC_ID,  REC_VERSION) VALUES (GEN_ID(DISCOUNT_SEQ,1), "
                           "CURRENT_DATE,  :DSC_DATE1,  :DSC_DATE2, 'T',  :IT_BARCODE,  :DSC_DISCP, :DSC_DISCV, "
                           ":DSC_COMMENT, :ACC_ID, :REC_VERSION)"),
            values);
        return true;
    }
    values.insert(QStringLiteral("DSC_ACTIVE"), offer.Active);
    fb::ExecuteWrite(transaction,
        QStringLiteral("UPDATE DISCOUNT SET DSC_DISCP =:DSC_DISCP, DSC_DISCV=:DSC_DISCV, DSC_COMMENT=:DSC_COMMENT, "
                       "DSC_ACTIVE=:DSC_ACTIVE, DSC_UPDDATE=CURRENT_DATE WHERE DSC_DATE1=:DSC_DATE1 AND "
                       "DSC_DATE2=:DSC_DATE2 AND IT_BARCODE= :IT_BARCODE AND  ACC_ID=:ACC_ID"),
        values);
    return false;
}
