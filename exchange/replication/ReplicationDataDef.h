#pragma once

#include "DataDef.h"

#include <QDate>
#include <QList>

#include <optional>

// The item fields chosen for a branch-update run: absent outside a branch
// update (ITEM and ITEMPRICE get no fields), empty for the full field sets, or
// the entries that follow the reduced sets.
using TItemFieldSelection = std::optional<QList<TFieldRec>>;

// The replication dictionary: every table exchanged between the head office and
// its stores, with every field, key, reference, generator and default, in the
// order that every exchanging site shares.
class TDataDef final : public T_DataDef
{
public:
    // buildDate is the default of the cards' CD_DATE, the day the dictionary is
    // built: the program's working date when not given.
    explicit TDataDef(const TDParams &params, const TItemFieldSelection &itemFieldSelection = std::nullopt,
        const QDate &buildDate = QDate());
};
