#pragma once

#include "dataset.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace fb {
class Connection;
class Query;
class Transaction;
}

namespace fibdataset_detail {
struct GuardPlan;
}

class TFIBDataSet;

// What an apply-time update handler answers: the dataset runs its own insert,
// modify or delete statement, or the handler wrote the change itself.
enum class TUpdateAction { RunStatement, Applied };

// One change as the apply step is about to send it: its kind and the record's
// values by field name, as stored before the change (modify, delete) and as it
// is to be stored (modify, insert). Valid only during the handler's call.
class TFIBUpdate final
{
public:
    TUpdateKind Kind() const { return m_kind; }
    TFIBDataSet &DataSet() const { return m_dataSet; }
    // The dataset has a field of that name (data, calculated or look-up).
    bool HasField(const QString &name) const;
    // The value to be stored; null for a delete or a name without a field.
    QVariant Value(const QString &name) const;
    // The value before the change; null for an insert or a name without a field.
    QVariant OldValue(const QString &name) const;

private:
    friend class TFIBDataSet;
    TFIBUpdate(TFIBDataSet &dataSet, TUpdateKind kind, const TRecordValues *oldValues,
               const TRecordValues *newValues);
    QVariant ValueIn(const TRecordValues *values, const QString &name) const;

    TFIBDataSet &m_dataSet;
    TUpdateKind m_kind;
    const TRecordValues *m_oldValues;
    const TRecordValues *m_newValues;
};

// The dataset of nearly every form: a select statement with insert, modify, delete
// and refresh statements on a Firebird transaction, cached updates on request, and
// three additions: numbered markers in the select statement where search
// conditions ("/*FLT1*/") and sort orders ("/*ORD1*/") go, a null filter that
// gives an empty list, and keys from a generator.
//
// The statements name fields as parameters: ":IT_ID" (or ":NEW_IT_ID") is the
// field's new value, ":OLD_IT_ID" its value before the change. Without a
// connection and transaction of its own the dataset uses DataMod's IBase and
// IBTransaction.
//
// Records are read in batches from the open cursor as they are needed. Before the
// transaction ends by a commit or rollback the rest is read, so nothing is lost;
// changes sent while records are unread do not come back as records of their own.
//
// The row guard: a change never overwrites a row that changed since the dataset
// read it. A plain UPDATE ... SET ... WHERE finds its row only while each column it
// writes holds the value read or the value it writes (another change to the same
// value is no conflict: "AND (<column> IS NOT DISTINCT FROM :OLD_<field> OR <column>
// IS NOT DISTINCT FROM :NEW_<field>)" for each one the select read from that table,
// memo texts included; the row version its triggers set is not compared), a DELETE
// only while the columns its update would write hold the values read; an update or
// delete that then finds no row reads the row under a lock and, when it did change,
// is refused with a TRowChangedError that names what another changed by the captions
// the window shows them with (the dataset then takes the row's new values for the
// fields the user left alone, so that a second save keeps both changes). An
// INSERT ... VALUES or an UPDATE also takes back what the database stored in the
// columns read from the table (keys from generators, versions set by triggers).
// Other statements (procedures, EXECUTE BLOCK, selects) run as written.
class TFIBDataSet : public TDataSet
{
    Q_OBJECT
public:
    enum TSequenceMode { OnServer, OnPost };
    // Told a new filter or order text before it is applied; cannot change it.
    using TFilterEvent = std::function<void(QString filter)>;

    explicit TFIBDataSet(QObject *parent = nullptr);
    ~TFIBDataSet() override;

    fb::Connection *Database() const;
    void SetDatabase(fb::Connection *database);
    fb::Transaction *Transaction() const;
    void SetTransaction(fb::Transaction *transaction);

    QString SelectSQL() const;
    // A new text drops the parameter values.
    void SetSelectSQL(const QString &sql);
    QString InsertSQL() const;
    void SetInsertSQL(const QString &sql);
    QString ModifySQL() const;
    void SetModifySQL(const QString &sql);
    QString DeleteSQL() const;
    void SetDeleteSQL(const QString &sql);
    QString RefreshSQL() const;
    void SetRefreshSQL(const QString &sql);
    // Columns the update writes only when the record's value differs from the one read: a
    // counter other stations move (a series' next number) is written, and guarded, only when
    // the user changed it here, never set back to the value this window read.
    void SetWrittenWhenChanged(const QStringList &columns);
    // Columns the update writes as copies of values the window keeps in another dataset, which
    // guards them there (a price row's copy of its item's description): written as they are,
    // never compared.
    void SetCopiedColumns(const QStringList &columns);

    QStringList Orders() const;
    // Applies the sort orders at the order markers of the statement in use and
    // reopens an open dataset once; the same list again does nothing.
    void SetOrders(const QStringList &orders);
    // Reading an empty null filter sets it to "1=0".
    QString NullFilter();
    void SetNullFilter(const QString &condition);
    bool FiltersOn() const;
    // Switches between the filtered and the unfiltered statement, reopening an open dataset.
    void SetFiltersOn(bool on);
    QString Sequence() const;
    void SetSequence(const QString &generator);
    QString SequenceField() const;
    void SetSequenceField(const QString &field);
    TSequenceMode SequenceMode() const;
    void SetSequenceMode(TSequenceMode mode);
    TFilterEvent OnSetFilter;
    TFilterEvent OnSetOrder;
    // The apply-time update handler: called for every change the dataset sends
    // (ApplyUpdates, or a post or delete without cached updates) before its
    // statement runs, in the same transaction. It may write to the database
    // (the document totals do) and answers whether the dataset's own statement
    // still runs. Throwing stops the send as a failing statement would.
    using TUpdateRecordEvent = std::function<TUpdateAction(const TFIBUpdate &update)>;
    TUpdateRecordEvent OnUpdateRecord;
    // Words a window adds to the refusal of a change whose row changed since it was
    // read: who changed it, where the row or a row beside it says. Called in the
    // transaction of the refused change; an empty text adds nothing.
    using TRowChangedEvent = std::function<QString(const TFIBUpdate &update)>;
    TRowChangedEvent OnRowChanged;

    // The current conditions, line n for the filter marker number n.
    QStringList Filters() const;
    // The unfiltered statement, taken from the select statement at the first filter.
    QString BaseSQL() const;
    void SetBaseSQL(const QString &sql);
    // The statement with the current conditions, kept whether or not it is in use.
    QString FilteredSQL() const;

    // OnSetFilter, then SetFilters with the one condition.
    void SetFilter(const QString &condition);
    // Builds FilteredSQL from BaseSQL; with FiltersOn it becomes the statement in
    // use (an open dataset reopens), parameter values kept.
    void SetFilters(const QStringList &conditions);
    // OnSetOrder, then SetOrders with the one order.
    void SetOrder(const QString &order);
    // For OnPost: the next generator value into the key field of the current record
    // (in edit or insert), then a retaining commit of the database's default transaction.
    void AssignNextSequence();
    // Completes the set-up: for OnServer the first ":<SequenceField>" of the insert
    // statement becomes "GEN_ID(<Sequence>,1)" and the dataset opens.
    void Loaded();
    // The session parameters: COM_ID gets the company number, PC_NAME this computer's name.
    void FillSessionParams(int comId, const QString &pcName);

    // An order the server can follow by an index in its first column only, as
    // "IT.IT_CODE, IP.IT_BARCODE": while the order list of the statement in use is
    // this one, the server is asked for the first column alone and the dataset puts
    // each run of records with equal first column in order by the other columns
    // itself, as the server would (ascending, Null first, text by its bytes in the
    // database's code page). Every column is named alias.column or column, and is a
    // column of the result under that name. Empty: the statement runs as it stands.
    QString RunOrder() const;
    void SetRunOrder(const QString &order);

    // Rows held in pages, for long lists read in the run order (the item list): with
    // pageRows above 0 the dataset reads its statement in a read-only snapshot
    // transaction of its own, started as it opens or refreshes and ended as it
    // closes, so that a row read again is the row read before, whatever other
    // transactions commit meanwhile. Changes still go through Transaction(); the
    // dataset shows them in its own records, never by reading rows again. While the
    // run order is in use and its columns are a unique key of the rows, the records
    // are held in pages of pageRows, at most heldPages of them held besides those
    // pinned by a change (TDataSet::HoldRecordsInPages); a page given up is read
    // back by the statement with a condition on the run order's first column. 0 (the
    // default) reads in Transaction() and holds every record. Takes effect as the
    // dataset opens.
    void SetRowPages(int pageRows, int heldPages = 32);
    int RowPages() const;

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void InternalRefresh() override;
    void ApplyRecord(TUpdateKind kind, const TRecordValues *oldValues, TRecordValues *newValues) override;
    bool InternalFetch(int count) override;
    void BeforeSend() override;
    std::vector<TRecordValues> InternalReadPage(const TRecordValues &firstKey, int count) override;

private:
    friend class TFIBUpdate;
    void ReplaceSelect(const QString &sql, const QList<QPair<QString, QVariant>> &saved);
    // Runs the select statement (reshaped for the run order) and starts reading it.
    void ExecuteSelect(bool runOrder = true);
    bool UseRunOrder(const QString &sql, QString &reshaped) const;
    int FlushRun();
    // Puts a run of records with equal first run-order column in order by the other columns.
    void SortRun(std::vector<TRecordValues> &run) const;
    // The transaction the select statement reads in: the snapshot of its own for rows
    // held in pages, else Transaction().
    fb::Transaction *ReadTransaction();
    bool MoreToRead() const;
    void StopListening();
    void TransactionEnds(bool lost);
    // The fields whose old values the delete (or modify) statement finds a record by.
    const std::vector<int> &KeySlots();
    QString KeyOf(const TRecordValues &values) const;
    // The text of the modify, insert, delete (TUpdateKind) or refresh (3) statement;
    // throws when there is none.
    const QString &StatementText(int index) const;
    // Runs the modify, insert, delete (TUpdateKind) or refresh (3) statement with
    // its parameters taken from the old and new values.
    fb::Query &RunStatement(int index, const TRecordValues *oldValues, const TRecordValues *newValues);
    // Runs sql in the statement slot given (see Impl::statements), parameters as above.
    fb::Query &RunSql(size_t slot, const QString &sql, const TRecordValues *oldValues, const TRecordValues *newValues);
    // The row guard (fibrowguard.cpp): the columns of the select's tables, the plan of
    // a change statement, a change sent under the guard and a refused one settled.
    void ReadOrigins();
    fibdataset_detail::GuardPlan &GuardFor(TUpdateKind kind, const QStringList &leftOut = {});
    // The columns written when changed (SetWrittenWhenChanged) that this change leaves as read.
    QStringList UnchangedKeptColumns(TUpdateKind kind, const TRecordValues *oldValues, const TRecordValues *newValues);
    void RunChange(TUpdateKind kind, const TRecordValues *oldValues, TRecordValues *newValues);
    void SettleChangedRow(fibdataset_detail::GuardPlan &plan, TUpdateKind kind, const TRecordValues *oldValues,
                          TRecordValues *newValues);
    QStringList ChangedRowWords(const fibdataset_detail::GuardPlan &plan, const TRecordValues *oldValues,
                                const TRecordValues *newValues, const TRecordValues *current) const;
    // The refusal's lines with the words OnRowChanged adds (who changed the row).
    QStringList WithWhoChangedIt(QStringList lines, TUpdateKind kind, const TRecordValues *oldValues,
                                 const TRecordValues *newValues) const;
    void TakeStoredValues(const fibdataset_detail::GuardPlan &plan, fb::Query &query, TRecordValues *newValues);
    fb::Transaction *RequireTransaction() const;

    struct Impl;
    std::unique_ptr<Impl> m;
};
