#include "UserRights.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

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

TUserRights ReadUserRights(fb::Transaction &transaction, int jobId, int groupId)
{
    if (jobId < 1)
        return {};
    if (!transaction.isActive())
        transaction.start();
    const QVariant tables = fb::SelectValue(
        transaction, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'USERRIGHT'"));
    if (tables.toInt() == 0)
        return {};
    fb::Query query(&transaction, QStringLiteral("SELECT UR_DATA FROM USERRIGHT WHERE JOB_ID = :JOB_ID AND UG_ID = :UG_ID"));
    query.setParam(QStringLiteral("JOB_ID"), jobId);
    query.setParam(QStringLiteral("UG_ID"), groupId);
    query.execute();
    if (!query.next())
        return {};
    return TUserRights::FromData(query.value(0).toInt());
}
