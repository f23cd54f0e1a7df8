#include "AccountDocuments.h"

#include "DocumentNumbering.h"

#include <QStringList>

namespace {

// The RECEIPT columns an account document writes, beside its key.
QStringList WrittenColumns()
{
    QStringList columns{QStringLiteral("RC_DATE"),    QStringLiteral("RC_TIME"),     QStringLiteral("RC_OPERATOR"),
                        QStringLiteral("RC_KIND"),    QStringLiteral("RC_CURRENCY"), QStringLiteral("RC_CARDNO"),
                        QStringLiteral("RC_VALUE"),   QStringLiteral("RC_CURRVALUE"), QStringLiteral("RC_UPDTIME"),
                        QStringLiteral("RC_NO"),      QStringLiteral("ACC_ID"),      QStringLiteral("DS_ID"),
                        QStringLiteral("RC_DISC"),    QStringLiteral("RC_COMMENT"),  QStringLiteral("RC_STATE"),
                        QStringLiteral("RC_VATFLAG"), QStringLiteral("RC_PRINTED"),  QStringLiteral("PA_ID")};
    for (int slot = 1; slot <= 8; ++slot)
        columns << QStringLiteral("RC_TOTNV%1").arg(slot) << QStringLiteral("RC_TOTFV%1").arg(slot);
    return columns;
}

} // namespace

QString AccountDocumentSelect(const TAccountDocKind &kind)
{
    return QStringLiteral("SELECT DOC.*, DS.DS_CODE, ACC.* FROM RECEIPT DOC JOIN DOCSERIES DS ON DS.DS_ID = DOC.DS_ID "
                          "JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID LEFT JOIN ACCOUNT ACC ON ACC.ACC_ID = DOC.ACC_ID "
                          "WHERE /*FLT1*/ DK.DK_TYPE = %1 ORDER BY /*ORD1*/ DOC.RC_DATE, DOC.RC_ID")
        .arg(kind.DocType);
}

QString AccountDocumentInsert()
{
    QStringList names{QStringLiteral("RC_ID"), QStringLiteral("RC_POS")};
    names += WrittenColumns();
    QStringList values;
    for (const QString &name : std::as_const(names))
        values << u':' + name;
    return QStringLiteral("INSERT INTO RECEIPT (%1) VALUES (%2)")
        .arg(names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

QString AccountDocumentModify()
{
    QStringList assignments;
    for (const QString &name : WrittenColumns())
        assignments << name + QStringLiteral(" = :") + name;
    return QStringLiteral("UPDATE RECEIPT SET %1 WHERE RC_ID = :OLD_RC_ID AND RC_POS = :OLD_RC_POS")
        .arg(assignments.join(QStringLiteral(", ")));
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
    const TDocNumberProposal proposal = GetNextDocNumber(transaction, dsId);
    if (proposal.CounterSeries < 0)
        return QString();
    return TakeDocNumber(transaction, proposal.CounterSeries);
}
