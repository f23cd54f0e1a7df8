#include "ReplicationDataDef.h"

TDataDef::TDataDef(const TDParams &params, const TItemFieldSelection &itemFieldSelection, const QDate &buildDate)
{
    Q_UNUSED(params);
    Q_UNUSED(itemFieldSelection);
    Q_UNUSED(buildDate);
}
