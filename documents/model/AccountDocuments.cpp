/*
 * Builds the SQL of the account documents and obtains their numbers. A kind enters the queries
 * only through its document and party types, while insert and update share one column set for both
 * kinds. A number is proposed for display first and taken from the counter at saving.
 */
#include "AccountDocuments.h"

#include "DocumentNumbering.h"
#include "DocumentRowWriter.h"

QString AccountDocumentSelect(const TAccountDocKind &kind)
{
    // The kind's test follows the filter mark directly, so a condition put there must end with
    // AND. The left join keeps documents without a matching party.
    return QStringLiteral("SELECT DOC.*, DS.DS_CODE, ACC.* FROM RECEIPT DOC JOIN DOCSERIES DS ON DS.DS_ID = DOC.DS_ID "
                          "JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID LEFT JOIN ACCOUNT ACC ON ACC.ACC_ID = DOC.ACC_ID "
                          "WHERE /*FLT1*/ DK.DK_TYPE = %1 ORDER BY /*ORD1*/ DOC.RC_DATE, DOC.RC_ID")
        .arg(kind.DocType);
}

QString AccountDocumentInsert()
{
    return DocumentStatements(TDocumentTable::Receipt, dwAccount).Insert;
}

QString AccountDocumentModify()
{
    return DocumentStatements(TDocumentTable::Receipt, dwAccount).Modify;
}

QString AccountDocSeriesSelect(const TAccountDocKind &kind)
{
    return QStringLiteral("SELECT DS.*, DK.* FROM DOCSERIES DS JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID "
                          "WHERE DK.DK_TYPE = %1 ORDER BY DS.DS_CODE")
        .arg(kind.DocType);
}

QString AccountDocPartySelect(const TAccountDocKind &kind)
{
    return QStringLiteral("SELECT ACC.ACC_ID, ACC.ACC_CODE, ACC.ACC_NAME, ACC.ACC_AFM FROM ACCOUNT ACC "
                          "WHERE /*FLT1*/ ACC.ACC_TYPE = %1 ORDER BY ACC.ACC_CODE")
        .arg(kind.PartyType);
}

QString ProposeAccountDocNumber(fb::Transaction &transaction, int dsId)
{
    return GetNextDocNumber(transaction, dsId).Number;
}

QString TakeAccountDocNumber(fb::Transaction &transaction, int dsId)
{
    // The counter series is looked up afresh instead of relying on the number shown during entry,
    // which another user may have taken meanwhile. A negative series means there is no counter to
    // increment.
    const TDocNumberProposal proposal = GetNextDocNumber(transaction, dsId);
    if (proposal.CounterSeries < 0)
        return QString();
    return TakeDocNumber(transaction, proposal.CounterSeries);
}
