/*
 * Rebuilds and reads the point totals of loyalty cards, and prepares the amounts for documents
 * that zero a card or move its points to another. For a rebuild, CardTotalPositions turns a site
 * into the positions whose receipts RebuildCardTotals sums. The database functions start the
 * transaction when it is not active but never commit it, which is left to the caller. The preset
 * functions work on totals already read and touch no data.
 */
#include "CardTotals.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QCoreApplication>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

void EnsureActive(fb::Transaction &transaction)
{
    if (!transaction.isActive())
        transaction.start();
}

double Amount(const fb::Query &query, int column)
{
    return query.isNull(column) ? 0 : query.asDouble(column);
}

} // namespace

int SiteSerialId(fb::Transaction &transaction)
{
    EnsureActive(transaction);
    return fb::SelectValue(transaction, u"SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = 'SERIALID'"_s).toInt();
}

QList<int> CardTotalPositions(fb::Transaction &transaction, int site)
{
    EnsureActive(transaction);
    // The site itself is the first position, so the list is never empty. A cash position equal to
    // it appears twice, which does no harm in the IN list of the rebuild.
    QList<int> positions{site};
    fb::Query query(&transaction, u"SELECT CA.CA_POS FROM CASH CA JOIN BRANCH B ON B.BR_ID = CA.BR_ID "
                                  "WHERE B.BR_SN = :BRSN"_s);
    query.setParam(u"BRSN"_s, site);
    query.execute();
    while (query.next()) {
        if (!query.isNull(0))
            positions.append(static_cast<int>(query.asInt64(0)));
    }
    return positions;
}

void RebuildCardTotals(fb::Transaction &transaction, int site, const QList<int> &positions)
{
    EnsureActive(transaction);
    // Zeroing must come first because the merge adds to the stored figures; without it a second
    // rebuild would double them. It also leaves cards that no longer have receipts at zero.
    fb::Query reset(&transaction, u"UPDATE CARDTOTAL SET CTL_DEBIT1 = 0, CTL_CREDIT1 = 0, CTL_DEBIT2 = 0, "
                                  "CTL_CREDIT2 = 0, CTL_COUNTER = 0 WHERE CD_POS = :SITE"_s);
    reset.setParam(u"SITE"_s, site);
    reset.execute();
    // Without positions the totals stay zeroed; an empty IN list would not be valid SQL.
    if (positions.isEmpty())
        return;
    // Each position is bound as an integer parameter of its own. The cards are grouped
    // by an expression, so that the server sorts the documents once instead of walking
    // them in the order of the card index.
    QStringList marks;
    for (qsizetype i = 0; i < positions.size(); ++i)
        marks.append(u":P%1"_s.arg(i));
    // DK_CANC_F is the sign of a document: a receipt of 50 points and its cancellation with -1 add
    // up to 0, and so does their count. Documents of LoyaltyPointsKind add points but no count,
    // unless their sign is -1. IS DISTINCT FROM keeps receipts whose RC_CARDNUM is NULL, which a
    // plain <> would drop.
    fb::Query merge(&transaction,
                    u"MERGE INTO CARDTOTAL T USING ("
                    "SELECT COALESCE(RC.RC_CARDNO, '') AS CODE, "
                    "SUM(COALESCE(RC.RC_PTDEB, 0) * DK.DK_CANC_F) AS D1, "
                    "SUM(COALESCE(RC.RC_PTDEB2, 0) * DK.DK_CANC_F) AS D2, "
                    "SUM(COALESCE(RC.RC_PTCRED, 0) * DK.DK_CANC_F) AS C1, "
                    "SUM(COALESCE(RC.RC_PTCRED2, 0) * DK.DK_CANC_F) AS C2, "
                    "SUM(CASE WHEN DK.DK_CANC_F = -1 THEN -1 WHEN RC.RC_KIND <> %2 THEN 1 ELSE 0 END) AS CNT "
                    "FROM RECEIPT RC JOIN DOCKIND DK ON DK.DK_ID = RC.RC_KIND "
                    "WHERE RC.RC_POS IN (%1) AND RC.RC_STATE = 0 AND COALESCE(RC.RC_CARDNO, '') <> '' "
                    "AND DK.DK_AC_DF = 1 AND RC.RC_CARDNUM IS DISTINCT FROM 2 "
                    "GROUP BY 1) S "
                    "ON T.CD_CODE = S.CODE AND T.CD_POS = :SITE "
                    "WHEN MATCHED THEN UPDATE SET CTL_DEBIT1 = T.CTL_DEBIT1 + S.D1, CTL_DEBIT2 = T.CTL_DEBIT2 + S.D2, "
                    "CTL_CREDIT1 = T.CTL_CREDIT1 + S.C1, CTL_CREDIT2 = T.CTL_CREDIT2 + S.C2, "
                    "CTL_COUNTER = T.CTL_COUNTER + S.CNT "
                    "WHEN NOT MATCHED THEN INSERT (CD_CODE, CD_POS, CTL_DEBIT1, CTL_DEBIT2, CTL_CREDIT1, CTL_CREDIT2, "
                    "CTL_COUNTER) VALUES (S.CODE, :SITE, S.D1, S.D2, S.C1, S.C2, S.CNT)"_s.arg(marks.join(u", "_s))
                        .arg(LoyaltyPointsKind));
    for (qsizetype i = 0; i < positions.size(); ++i)
        merge.setParam(u"P%1"_s.arg(i), positions.at(i));
    merge.setParam(u"SITE"_s, site);
    merge.execute();
}

bool CardHasDocuments(fb::Transaction &transaction, const QString &cardCode)
{
    EnsureActive(transaction);
    // MIN yields a row even when no receipt matches, with NULL in it, so the null test alone
    // answers the question.
    return !fb::SelectValue(transaction, u"SELECT MIN(RC_ID) FROM RECEIPT WHERE RC_CARDNO = :CODE"_s,
                            {{u"CODE"_s, cardCode}})
                .isNull();
}

TCardTotals ReadCardTotals(fb::Transaction &transaction, const QString &cardCode)
{
    EnsureActive(transaction);
    fb::Query query(&transaction, u"SELECT CD_DEBIT1, CD_CREDIT1, CD_DEBIT2, CD_CREDIT2 FROM GETPOINTS(:CODE, 0)"_s);
    query.setParam(u"CODE"_s, cardCode);
    query.execute();
    TCardTotals totals;
    // When the procedure returns no row the totals keep their initial values.
    if (query.next()) {
        totals.Debit1 = Amount(query, 0);
        totals.Credit1 = Amount(query, 1);
        totals.Debit2 = Amount(query, 2);
        totals.Credit2 = Amount(query, 3);
    }
    return totals;
}

bool IsPointsPreset(double amount)
{
    // The tolerance treats the tiny remainders of floating-point sums as no amount.
    return std::fabs(amount) > 0.0001;
}

bool PointsAmountInRange(double amount)
{
    // Both limits are included; a NaN fails the comparisons and is refused.
    return amount >= -100000000.0 && amount <= 100000000.0;
}

TPointAmounts ZeroingPresets(const TCardTotals &totals, bool collection1, bool collection2)
{
    // The slots are debit 1, debit 2, credit 1, credit 2, unlike the column order in
    // ReadCardTotals. Debit 120 and credit 20 of collection 1 give -120 in slot 0 and -20 in slot
    // 2; a collection not chosen stays 0.
    TPointAmounts presets{};
    if (collection1) {
        presets[0] = -totals.Debit1;
        presets[2] = -totals.Credit1;
    }
    if (collection2) {
        presets[1] = -totals.Debit2;
        presets[3] = -totals.Credit2;
    }
    return presets;
}

TPointAmounts TransferPresets(const TCardTotals &totals, int sign)
{
    return {sign * totals.Debit1, sign * totals.Debit2, sign * totals.Credit1, sign * totals.Credit2};
}

// Opens one document that takes the points off the source card and one that adds them to the
// target, both from the same totals so that they balance. The result is the number of documents
// the opener accepted: 1 means that the source document went through but the target's did not, a
// state the caller has to handle.
int TransferCardPoints(const QString &sourceCode, const TCardTotals &sourceTotals, const QString &targetCode,
                       const TPointsDocumentOpener &open)
{
    if (sourceCode.isEmpty() || targetCode.isEmpty() || !open)
        return 0;
    if (!open({sourceCode, TransferPresets(sourceTotals, -1), QCoreApplication::translate("CardTotals", "Μεταφορά σε κάρτα ") + targetCode}))
        return 0;
    if (!open({targetCode, TransferPresets(sourceTotals, 1), QCoreApplication::translate("CardTotals", "Μεταφορά απο κάρτα ") + sourceCode}))
        return 1;
    return 2;
}
