/*
 * Turns a USERRIGHT row into the rights the record cycle obeys. ReadUserRights fetches the row's
 * word, EffectiveRightData adjusts it to whoever may hold the command, and FromData unpacks it
 * into flags that CycleRights copies for T_GenBase. The word holds denials, so 0 allows everything
 * and 31 nothing.
 */
#include "UserRights.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QCoreApplication>

TUserRights TUserRights::FromData(int urData)
{
    TUserRights rights;
    rights.Window = !(urData & 1);
    rights.Insert = !(urData & 2);
    rights.Edit = !(urData & 4);
    rights.Delete = !(urData & 8);
    rights.View = !(urData & 16);
    return rights;
}

T_GenBase::TRights TUserRights::CycleRights() const
{
    T_GenBase::TRights rights;
    rights.Insert = Insert;
    rights.Edit = Edit;
    rights.View = View;
    rights.Delete = Delete;
    return rights;
}

TRightHolder RightHolder(int jobId)
{
    switch (jobId) {
    case 994002:
    case 994003:
    case 999999:
        return TRightHolder::SupervisorOnly;
    case 994001:
    case 739905:
    case 994005:
        return TRightHolder::SupervisorUnlessGranted;
    default:
        return TRightHolder::AnyGroup;
    }
}

int EffectiveRightData(int jobId, int groupId, std::optional<int> rowData)
{
    constexpr int everything = 1 | 2 | 4 | 8 | 16;
    const int data = rowData.value_or(0);
    // The supervisor group leaves before the holder is looked at, but a row of its own still binds
    // it: row 2 on 994005 gives 2.
    if (groupId == 0)
        return data;
    switch (RightHolder(jobId)) {
    case TRightHolder::SupervisorOnly:
        return everything;
    case TRightHolder::SupervisorUnlessGranted:
        // A row is a grant when its bit 0 is clear: 8 stays 8, while 1 or no row gives 31.
        return rowData && !(data & 1) ? data : everything;
    case TRightHolder::AnyGroup:
        break;
    }
    return data;
}

bool MayChangeRightsOf(int operatorGroup, int editedGroup)
{
    return operatorGroup == 0 || operatorGroup != editedGroup;
}

QString OwnGroupRightsRefusal()
{
    return QCoreApplication::translate("UserRights", "Τα δικαιώματα της δικής σας ομάδας χρηστών δεν μεταβάλλονται.");
}

TUserRights ReadUserRights(fb::Transaction &transaction, int jobId, int groupId)
{
    if (jobId < 1)
        return {};
    // An idle transaction is started here and left active on return.
    if (!transaction.isActive())
        transaction.start();
    // Asked first, because a SELECT naming a missing table would fail.
    const QVariant tables = fb::SelectValue(
        transaction, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'USERRIGHT'"));
    if (tables.toInt() == 0)
        return {};
    fb::Query query(&transaction, QStringLiteral("SELECT UR_DATA FROM USERRIGHT WHERE JOB_ID = :JOB_ID AND UG_ID = :UG_ID"));
    query.setParam(QStringLiteral("JOB_ID"), jobId);
    query.setParam(QStringLiteral("UG_ID"), groupId);
    query.execute();
    // Stays empty without a row, which EffectiveRightData must tell apart from a row holding 0.
    std::optional<int> row;
    if (query.next())
        row = query.value(0).toInt();
    return TUserRights::FromData(EffectiveRightData(jobId, groupId, row));
}
