#pragma once

// The inside of TFIBDataSet, shared by the files that implement it.

#include "fibdataset.h"
#include "rowguard.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QSet>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

// Named, not anonymous: the Impl below holds these, and a member of an anonymous type
// draws a warning once a file that includes this is compiled in a unity batch.
namespace fibdataset_detail {

// How one parameter of a change statement is filled: from the old or the new
// values of a field slot (-1: no such field, Null).
struct ParamSource
{
    QString name;
    int slot = -1;
    bool old = false;
};

// A prepared change statement and how its parameters are filled.
struct ChangeStatement
{
    std::unique_ptr<fb::Query> query;
    std::vector<ParamSource> plan;
    quint64 planSerial = 0;
};

// The table and column a result column was read from; empty when it is no plain
// column of a table under its own name, or when two result columns are the same one.
struct ColumnOrigin
{
    QString relation;
    QString column;
};

// How the row guard runs one change statement (see TFIBDataSet): made from the
// statement's text and the fields each time either changes.
struct GuardPlan
{
    QString sql;             // the statement the plan was made from
    quint64 serial = 0;      // the field binding it was made for
    bool applies = false;    // the statement changes a table the dataset read columns of
    TChangeShape shape;
    QString guardedSql;      // the statement with the guard's conditions
    QString runSql;          // guarded, returning what is stored
    QString plainSql;        // as written, returning what is stored: run under the row's lock
    QString lockSql;         // reads and locks the row by the statement's own condition
    std::vector<int> compareSlots; // the values read that the guard compares
    std::vector<int> rowSlots;     // every slot read from the table, in lockSql's order
    bool guarded = false;
    bool returning = false;
};

// A text as the server compares it: without its trailing blanks.
inline QString withoutTrailingBlanks(QString text)
{
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

} // namespace fibdataset_detail

struct TFIBDataSet::Impl
{
    using ChangeStatement = fibdataset_detail::ChangeStatement;
    using ColumnOrigin = fibdataset_detail::ColumnOrigin;
    using GuardPlan = fibdataset_detail::GuardPlan;

    // Rows held in pages read in this snapshot; declared first, so it outlives the queries reading in it.
    std::unique_ptr<fb::Transaction> snapshot;
    int pageRows = 0;
    int heldPages = 32;
    // The select statement in use reads that snapshot.
    bool readsSnapshot = false;
    // The statement in use with a condition on the run order's first column, and the query reading pages back.
    QString pageSql;
    QString pageSqlOf; // the statement pageSql was made from
    fb::Query page;

    fb::Connection *database = nullptr;
    fb::Transaction *transaction = nullptr;
    fb::Query select;
    QString selectSql;
    QString insertSql;
    QString modifySql;
    QString deleteSql;
    QString refreshSql;
    // ukModify, ukInsert, ukDelete, refresh, then the row guard's read of a changed
    // row and its run of the statement as written.
    std::array<ChangeStatement, 6> statements;
    quint64 fieldSerial = 0;
    // The table column each slot was read from, as the select's metadata gives it.
    std::vector<ColumnOrigin> origins;
    // The row guard of the modify, insert and delete statements, and of the updates that
    // leave out columns written only when changed (keyed by the columns left out).
    std::array<GuardPlan, 3> guards;
    QStringList keptColumns;
    QStringList copiedColumns;
    QHash<QString, GuardPlan> leftOutGuards;

    QStringList orders;
    QString nullFilter = QStringLiteral("1=0");
    bool filtersOn = false;
    QString sequence;
    QString sequenceField;
    TFIBDataSet::TSequenceMode sequenceMode = TFIBDataSet::OnServer;
    QStringList filters;
    QString baseSql;
    QString filteredSql;

    // The transaction told to let the dataset read the rest before it ends.
    fb::Transaction *listening = nullptr;

    // The run order, and while the statement in use follows it, the slots of its
    // first column and of the others, and the records of the run not known to be whole.
    QString runOrder;
    bool runActive = false;
    int runLeadSlot = -1;
    std::vector<int> runSlots;
    std::vector<TRecordValues> run;

    // Records the dataset sent while the cursor was open, by the key of KeySlots.
    QSet<QString> sentKeys;
    std::vector<int> keySlots;
    quint64 keySerial = 0;
};
