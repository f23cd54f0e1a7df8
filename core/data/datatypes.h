#pragma once

#include <QFlags>
#include <QVariant>

#include <vector>

// States of a dataset. dsCalcFields is held only while calculated fields are computed.
enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields };

// Where a field's value comes from: the statement or the memory table (fkData, and
// fkInternalCalc for joined columns the statements do not write), OnCalcFields
// (fkCalculated) or a look-up in another dataset (fkLookup).
enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };

enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftLargeint,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftBoolean,
    ftDate,
    ftTime,
    ftDateTime,
    ftMemo,
    ftBlob,
    ftBytes,
};

enum TLocateOption { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

// Cached-update status of a record, measured against the last CommitUpdates.
enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };

// The statement a cached change is sent with.
enum TUpdateKind { ukModify, ukInsert, ukDelete };

// What a dataset tells its data sources.
enum TDataEvent {
    deFieldChange,     // one field of the current record changed
    deRecordChange,    // the current record changed as a whole (edit started, refreshed)
    deDataSetChange,   // rows were added, removed or reloaded
    deDataSetScroll,   // another record became current
    deUpdateRecord,    // a post is starting: editors write their pending text
    deCheckBrowseMode, // the record is about to be left (a scroll, a refresh, an insert): an editor
                       // holding a typed value writes it into the record, still current, first
    deUpdateState,     // the state changed
    deActiveChange,    // opened or closed
    deRecordsFetched,  // records were read on and added after the ones held
};

// A record's identity, valid while the dataset stays open.
using TBookmark = quint64;

// One record: a value per field slot (data fields first, then calculated and look-up fields).
using TRecordValues = std::vector<QVariant>;

// Equality of field values as the look-ups compare them: Null equals only Null,
// numbers compare by value, and a number equals a text that reads as that number.
bool VariantsEqual(const QVariant &a, const QVariant &b);
