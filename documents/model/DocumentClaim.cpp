/*
 * Builds the identity of an imported document and reserves it in DOCCLAIM, so that two import runs
 * do not both store it. A builder fills a claim with its key and a look-up on RECEIPT;
 * ClaimDocument then looks, inserts the claim row and looks again, all in the caller's
 * transaction. The caller must claim before it writes the document and has to commit or roll back
 * itself, as nothing here ends the transaction.
 */
#include "DocumentClaim.h"

#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

namespace {

QString DateKey(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// The statuses of an insert that meets a key committed meanwhile (or before).
bool IsKeyTaken(const fb::DatabaseError &error)
{
    constexpr long uniqueKeyViolation = 335544665; // isc_unique_key_violation
    constexpr long noDuplicates = 335544349;       // isc_no_dup
    return error.holds(uniqueKeyViolation) || error.holds(noDuplicates);
}

} // namespace

TDocumentClaim PartyNumberClaim(int accId, int dsId, const QString &number, const QDate &date)
{
    TDocumentClaim claim;
    claim.Kind = TClaimKind::PartyNumber;
    // For party 12, series 3, number A7 and 9 May 2024 the key is 12|3|A7|2024, so the same number
    // in 2025 is another identity. The four-argument arg() fills the places in one pass, so a "%1"
    // inside the number is left as it is.
    claim.Key = QStringLiteral("%1|%2|%3|%4")
                    .arg(QString::number(accId), QString::number(dsId), number, QString::number(date.year()));
    // A final document of the party, series and number in the calendar year of the date.
    claim.StoredSql = QStringLiteral("SELECT FIRST 1 1 FROM RECEIPT WHERE ACC_ID = :ACC_ID AND DS_ID = :DS_ID AND "
                                     "RC_NO = :RC_NO AND RC_STATE = 0 AND RC_DATE >= :DATE1 AND RC_DATE <= :DATE2");
    // The two bounds span the year held in the key; key and look-up must describe the same
    // identity, or one would miss what the other finds.
    claim.StoredParams = {{QStringLiteral("ACC_ID"), accId},
                          {QStringLiteral("DS_ID"), dsId},
                          {QStringLiteral("RC_NO"), number},
                          {QStringLiteral("DATE1"), QDate(date.year(), 1, 1)},
                          {QStringLiteral("DATE2"), QDate(date.year(), 12, 31)}};
    return claim;
}

TDocumentClaim OkPurchaseClaim(int accId, int dsId, const QString &number, const QDate &date)
{
    TDocumentClaim claim;
    claim.Kind = TClaimKind::OkPurchase;
    claim.Key = QStringLiteral("%1|%2|%3|%4").arg(QString::number(accId), QString::number(dsId), number, DateKey(date));
    // Unlike the look-up of PartyNumberClaim, this one has no RC_STATE condition, so a row in any
    // state counts as stored.
    claim.StoredSql = QStringLiteral("SELECT FIRST 1 1 FROM RECEIPT WHERE RC_DATE = :RC_DATE AND DS_ID = :DS_ID AND "
                                     "RC_NO = :RC_NO AND ACC_ID = :ACC_ID");
    claim.StoredParams = {{QStringLiteral("ACC_ID"), accId},
                          {QStringLiteral("DS_ID"), dsId},
                          {QStringLiteral("RC_NO"), number},
                          {QStringLiteral("RC_DATE"), date}};
    return claim;
}

TDocumentClaim ZuvReceiptClaim(const QDate &date, int cashDesk, int dsId, int accId)
{
    TDocumentClaim claim;
    claim.Kind = TClaimKind::ZuvReceipt;
    // The receipt's number takes no part: a second receipt of the same day, desk, series and
    // customer has the same identity.
    claim.Key = QStringLiteral("%1|%2|%3|%4")
                    .arg(DateKey(date), QString::number(cashDesk), QString::number(dsId), QString::number(accId));
    claim.StoredSql = QStringLiteral("SELECT FIRST 1 1 FROM RECEIPT WHERE RC_DATE = :RC_DATE AND RC_POS = :RC_POS "
                                     "AND DS_ID = :DS_ID AND ACC_ID = :ACC_ID");
    claim.StoredParams = {{QStringLiteral("RC_DATE"), date},
                          {QStringLiteral("RC_POS"), cashDesk},
                          {QStringLiteral("DS_ID"), dsId},
                          {QStringLiteral("ACC_ID"), accId}};
    return claim;
}

TDocumentClaim StagingNoteClaim(const QString &number, const QDate &date)
{
    TDocumentClaim claim;
    claim.Kind = TClaimKind::StagingNote;
    claim.Key = number + u'|' + DateKey(date);
    // A document of any series with the number and date hides the note.
    claim.StoredSql = QStringLiteral("SELECT FIRST 1 1 FROM RECEIPT R JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID "
                                     "WHERE R.RC_NO = :RC_NO AND R.RC_DATE = :RC_DATE");
    claim.StoredParams = {{QStringLiteral("RC_NO"), number}, {QStringLiteral("RC_DATE"), date}};
    return claim;
}

bool ClaimedDocumentStored(fb::Transaction &transaction, const TDocumentClaim &claim)
{
    if (claim.StoredSql.isEmpty())
        return false;
    // The builders' look-ups select the constant 1, so a valid value means that a row was found.
    return fb::SelectValue(transaction, claim.StoredSql, claim.StoredParams).isValid();
}

TClaimResult ClaimDocument(fb::Transaction &transaction, const TDocumentClaim &claim, int rcId, int rcPos)
{
    // An empty key reports Claimed without a look-up or a row, so the caller goes on to store the
    // document.
    if (!claim.IsSet())
        return TClaimResult::Claimed;
    if (!transaction.isActive())
        transaction.start();
    if (ClaimedDocumentStored(transaction, claim))
        return TClaimResult::Stored;
    const QVariantMap key{{QStringLiteral("KIND"), static_cast<int>(claim.Kind)}, {QStringLiteral("KEY"), claim.Key}};
    try {
        QVariantMap row = key;
        row.insert(QStringLiteral("RC_ID"), rcId);
        row.insert(QStringLiteral("RC_POS"), rcPos);
        fb::ExecuteWrite(transaction,
                         QStringLiteral("INSERT INTO DOCCLAIM (DC_KIND, DC_IDENTITY, RC_ID, RC_POS) VALUES (:KIND, :KEY, "
                                        ":RC_ID, :RC_POS)"),
                         row);
    } catch (const fb::DatabaseError &error) {
        // A taken key is an expected outcome and becomes a result; other database errors go on to
        // the caller unchanged.
        if (IsKeyTaken(error))
            return TClaimResult::Taken;
        throw;
    }
    // A road that claims nothing may have stored it while this run looked.
    if (ClaimedDocumentStored(transaction, claim)) {
        // Withdraws the row just inserted, or the caller's commit would leave the identity held
        // for a document that this run did not store.
        fb::ExecuteWrite(transaction, QStringLiteral("DELETE FROM DOCCLAIM WHERE DC_KIND = :KIND AND DC_IDENTITY = :KEY"),
                         key);
        return TClaimResult::Stored;
    }
    return TClaimResult::Claimed;
}
