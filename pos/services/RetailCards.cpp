/*
 * Looks up loyalty cards and their figures with parameterised queries on the caller's transaction;
 * nothing here writes or commits. The two card searches join one shared SELECT head to their own
 * WHERE clause and pass the result to one row reader. The other lookups each return a single
 * value, with 0 or a null time when no row or value is found.
 */
#include "RetailCards.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

namespace {

// ReadCards takes these columns by position, so a change in their order must be made there too.
// The outer join keeps cards that have no mode.
const QString CardColumns = QStringLiteral(
    "SELECT C.CD_CODE, C.CD_NAME, C.CM_ID, CM.CM_COLOR, C.CD_EXPDATE, C.CD_BIRTHDATE, C.CD_BIRTHDATE1, "
    "C.CD_BIRTHDATE2, C.CD_BIRTHDATE3, C.CD_PHONE1, C.CD_PHONE2, C.CD_PHONE3 FROM CARD C LEFT OUTER JOIN CARDMODE CM "
    "ON CM.CM_ID = C.CM_ID");

QList<TRetailCard> ReadCards(fb::Query &query)
{
    QList<TRetailCard> cards;
    while (query.next()) {
        TRetailCard card;
        card.Code = query.asString(0);
        card.Name = query.asString(1);
        // A card without a mode gets 0 for both id and colour, not an unset value.
        card.ModeId = query.isNull(2) ? 0 : int(query.asInt64(2));
        card.ModeColor = query.isNull(3) ? 0 : int(query.asInt64(3));
        card.Expiry = query.isNull(4) ? QDate() : query.asDate(4);
        // Columns 5 to 8 hold the birth dates: n = 3 reads column 8, so the phones start at 9.
        for (int n = 0; n < 4; ++n)
            card.BirthDates[std::size_t(n)] = query.isNull(5 + n) ? QDate() : query.asDate(5 + n);
        card.Phone1 = query.asString(9);
        card.Phone2 = query.asString(10);
        card.Phone3 = query.asString(11);
        cards.append(card);
    }
    return cards;
}

} // namespace

QList<TRetailCard> SearchCards(fb::Transaction &transaction, const QString &text)
{
    // Without a wildcard the whole value must match: "SMI*" becomes "SMI%" and finds longer names,
    // "SMI" finds only itself. A typed "%" or "_" also works as a wildcard.
    QString pattern = text;
    pattern.replace(u'*', u'%');
    // The brackets keep the active test on all five alternatives, since AND binds tighter than OR.
    fb::Query query(&transaction,
                    CardColumns
                        + QStringLiteral(" WHERE ( C.CD_NAME LIKE :CD_NAME OR C.CD_PHONE1 LIKE :CD_PHONE1 OR C.CD_PHONE2 "
                                         "LIKE :CD_PHONE2 OR C.CD_PHONE3 LIKE :CD_PHONE3 OR C.CD_CODE LIKE :CD_CODE ) AND "
                                         "C.CD_ACTIVE='T' ORDER BY C.CD_NAME"));
    for (const char *name : {"CD_NAME", "CD_PHONE1", "CD_PHONE2", "CD_PHONE3", "CD_CODE"})
        query.setParam(QLatin1String(name), pattern);
    query.execute();
    return ReadCards(query);
}

QList<TRetailCard> CardsByPhone(fb::Transaction &transaction, const QString &phone)
{
    // Compares for equality, so wildcards have no effect, and does not test CD_ACTIVE as
    // SearchCards does.
    fb::Query query(&transaction, CardColumns
                                      + QStringLiteral(" WHERE C.CD_PHONE1 = :ACC_PHONE1 OR C.CD_PHONE2 = :ACC_PHONE1 OR "
                                                       "C.CD_PHONE3 = :ACC_PHONE1 ORDER BY C.CD_NAME"));
    query.setParam(QStringLiteral("ACC_PHONE1"), phone);
    query.execute();
    return ReadCards(query);
}

int ReadCardPoints(fb::Transaction &transaction, const QString &code, int kind)
{
    fb::Query query(&transaction, QStringLiteral("SELECT * FROM GETPOINTS(:CODE, 0)"));
    query.setParam(QStringLiteral("CODE"), code);
    query.execute();
    if (!query.next())
        return 0;
    // Any kind other than 0 reads the second collection.
    return query.value(kind == 0 ? QStringLiteral("CD_TPOINT1") : QStringLiteral("CD_TPOINT2")).toInt();
}

int ReadCardCounter(fb::Transaction &transaction, const QString &code, int site)
{
    fb::Query query(&transaction, QStringLiteral(" SELECT * FROM CARDTOTAL WHERE CD_CODE=:CD_CODE AND CD_POS=:CD_POS"));
    query.setParam(QStringLiteral("CD_CODE"), code);
    query.setParam(QStringLiteral("CD_POS"), site);
    query.execute();
    return query.next() ? query.value(QStringLiteral("CTL_COUNTER")).toInt() : 0;
}

QTime LastCardReceiptTime(fb::Transaction &transaction, const QString &code)
{
    fb::Query query(&transaction, QStringLiteral(" SELECT MAX(R.RC_TIME) FROM RECEIPT R  JOIN CARD C ON C.CD_CODE = "
                                                 "R.RC_CARDNO  WHERE C.CD_CODE =:CODE  AND R.RC_DATE = CURRENT_DATE"));
    query.setParam(QStringLiteral("CODE"), code);
    query.execute();
    // MAX without GROUP BY yields a row even when no receipt matches, so the null test is what
    // detects "none today".
    return query.next() && !query.isNull(0) ? query.asTime(0) : QTime();
}
