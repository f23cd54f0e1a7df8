#pragma once

#include "datatypes.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TDataSource;
class TField;
class TRowChangedError;
class TParam;
class TParams;
struct TRecord;

// The record source behind every form, grid and look-up: typed fields, the states
// inactive/browse/edit/insert, navigation with bookmarks, editing with optional
// cached updates, the dataset events and the notifications its data sources pass on
// to data-aware controls and detail datasets. Descendants load the records
// (TFIBDataSet from a select statement, TdxMemData and TLookupDataSet from memory)
// and send the changes.
//
// Records are read on demand: Open reads the first batch, and whatever needs a
// record not read yet (moving on, Last, RecordCount, Locate, Lookup, bookmarks)
// reads on as far as it must. FetchAll reads the rest at once.
//
// Events are single handlers (std::function) named as the forms know them; a
// Before... handler refuses by throwing (Abort()). Code that takes over a handler
// keeps the previous one and calls it, as the record cycle does.
class TDataSet : public QObject
{
    Q_OBJECT
public:
    using TDataSetNotifyEvent = std::function<void(TDataSet &)>;

    ~TDataSet() override;

    QString Name() const { return objectName(); }
    void SetName(const QString &name) { setObjectName(name); }
    int Tag() const;
    void SetTag(int tag);

    // Fields declared by the form; they live as long as the dataset. Data fields bind
    // to the statement's columns of the same name when it opens; columns without a
    // declared field get a field of their own for the time the dataset is open.
    TField &AddField(const QString &name, TFieldType type, int size = 0, TFieldKind kind = fkData);
    TField &AddLookupField(const QString &name, TFieldType type, int size, const QString &keyFields,
                           TDataSet *lookupDataSet, const QString &lookupKeyFields,
                           const QString &lookupResultField);
    int FieldCount() const;
    TField *Field(int index) const;
    QList<TField *> Fields() const;
    // Moves a field of an open dataset to a position of the field list (clamped),
    // as report windows order their generated columns; values are not touched.
    void SetFieldIndex(TField &field, int index);
    TField *FindField(const QString &name) const;
    // A caption for the field of a column, kept for the field each later open makes of the column
    // when the dataset makes that field itself (a column it was given no field for).
    void SetColumnLabel(const QString &fieldName, const QString &label);
    // Throws DataSetError "Field 'X' not found".
    TField &FieldByName(const QString &name) const;

    // Parameters of the select statement (none for memory datasets).
    TParams &Params();
    // Throws DataSetError "Parameter 'X' not found".
    TParam &ParamByName(const QString &name);

    bool Active() const;
    void SetActive(bool active);
    void Open();
    // Drops the records, pending changes included, and the fields made at open.
    void Close();
    TDataSetState State() const;
    bool ReadOnly() const;
    void SetReadOnly(bool on);
    virtual bool CanModify() const;

    // Navigation. Leaving a record in edit or insert posts it when modified and cancels it otherwise.
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const;
    bool Bof() const;
    bool IsEmpty() const;
    // The number of records; reads every record not read yet.
    virtual int RecordCount() const;
    // 1-based number of the current record (0 when empty).
    virtual int RecNo() const;
    virtual void SetRecNo(int recNo);
    TBookmark Bookmark() const;
    // Throws DataSetError "Bookmark not found".
    virtual void GotoBookmark(TBookmark bookmark);
    bool BookmarkValid(TBookmark bookmark) const;
    // keyFields "A;B" with a QVariantList of values for several fields.
    virtual bool Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options = {});
    // The resultFields value(s) of the first matching record, without moving; Null when none.
    virtual QVariant Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields);

    // Editing.
    void Insert();
    void Append();
    // On an empty dataset Edit inserts.
    void Edit();
    void Post();
    // The window itself wrote value into this field's column of the current row (a status
    // set by a command while the row is edited): it becomes the value read, and the value
    // being edited where the user left it as read, so that the row's save does not take it
    // for another user's change.
    void TakeStoredValue(const TField &field, const QVariant &value);
    void Cancel();
    void Delete();
    void Refresh();
    void CheckBrowseMode();
    // Asks the data sources' editors to write their pending text into the fields.
    void UpdateRecord();
    // A field of the record in edit or insert was changed (default values set by
    // OnNewRecord do not count).
    bool Modified() const;

    // Cached updates: posts and deletes stay in the dataset until ApplyUpdates sends
    // them on the transaction. A change is sent once: ApplyUpdates sends what was not
    // sent yet, and when it fails it marks what it sent in that call as unsent (the
    // caller rolls back). CommitUpdates, after the caller's commit, forgets the
    // changes; CancelUpdates puts every record back as it was at the last
    // CommitUpdates (the caller rolls back what was sent). After a rollback that
    // follows a successful ApplyUpdates, UnapplyUpdates marks every change unsent.
    bool CachedUpdates() const;
    void SetCachedUpdates(bool on);
    bool UpdatesPending() const;
    // The rows (0-based, among those read) that hold a change not committed yet.
    std::vector<int> ChangedRows() const;
    TUpdateStatus UpdateStatus() const;
    void ApplyUpdates();
    void CommitUpdates();
    void CancelUpdates();
    void UnapplyUpdates();

    // While disabled (calls nest) the data sources hear nothing; enabling tells them
    // the dataset changed, and detail datasets follow the master then.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const;

    // Master-detail: a detail names the master's data source; it opens with the
    // master's current field values in the parameters of the same name and reopens
    // whenever another master record becomes current.
    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *masterSource);

    // Reading on demand. FetchAll reads every record not read yet: callers that need
    // the whole result at once (totals, exports) call it first. FetchedCount is the
    // number of records held now; FetchTo reads on until count are held and says
    // whether there are that many; FetchMore reads one more batch (false when none
    // was left). BatchSize is how many records a batch reads (DefaultBatchSize for
    // a new dataset).
    void FetchAll();
    bool AllFetched() const;
    int FetchedCount() const;
    bool FetchTo(int count);
    bool FetchMore();
    // The records held in memory now: all those read, but for a list that holds
    // them in pages (TFIBDataSet::SetRowPages).
    int HeldRecordCount() const;
    int BatchSize() const;
    void SetBatchSize(int records);
    static int DefaultBatchSize();
    static void SetDefaultBatchSize(int records);

    // Access to every record for grids: row is 0-based; the record in edit or insert
    // gives its pending values. OnGetText and calculated fields see that record.
    int ActiveRow() const;
    QVariant ValueAt(int row, const TField &field);
    QString DisplayTextAt(int row, const TField &field);

    TDataSetNotifyEvent BeforeOpen;
    TDataSetNotifyEvent AfterOpen;
    TDataSetNotifyEvent BeforeClose;
    TDataSetNotifyEvent AfterClose;
    TDataSetNotifyEvent BeforeInsert;
    TDataSetNotifyEvent AfterInsert;
    TDataSetNotifyEvent BeforeEdit;
    TDataSetNotifyEvent AfterEdit;
    TDataSetNotifyEvent BeforePost;
    TDataSetNotifyEvent AfterPost;
    TDataSetNotifyEvent BeforeCancel;
    TDataSetNotifyEvent AfterCancel;
    TDataSetNotifyEvent BeforeDelete;
    TDataSetNotifyEvent AfterDelete;
    TDataSetNotifyEvent BeforeScroll;
    TDataSetNotifyEvent AfterScroll;
    TDataSetNotifyEvent BeforeRefresh;
    TDataSetNotifyEvent AfterRefresh;
    TDataSetNotifyEvent OnNewRecord;
    TDataSetNotifyEvent OnCalcFields;

protected:
    struct Private;

    explicit TDataSet(QObject *parent);

    // Opens the records: BindColumn for every column, then EndBinding; records that
    // are all at hand may be added here with AddRecord.
    virtual void InternalOpen() = 0;
    // Adds up to count more records with AddRecord (it may add a few more to keep a
    // group whole); false when there are no more to read. The default has none.
    virtual bool InternalFetch(int count);
    // Called before changes are sent (a post or delete without cached updates,
    // ApplyUpdates), while no record is being referred to; the default does nothing.
    virtual void BeforeSend() {}
    // Reading on stops: the records held are all there will be.
    void EndFetching();
    // Reads until count records are held or none are left, quietly; the number added.
    int ReadOn(int count);
    // From now until it closes, the dataset holds its records in pages of pageRows,
    // at most heldPages of them held unless pinned (an edited, inserted or deleted
    // record's page); a page given up is read back by InternalReadPage. keySlots are
    // the slots of the order key, which must be unique among the records. Called
    // from InternalOpen, before any record is added.
    void HoldRecordsInPages(int pageRows, int heldPages, std::vector<int> keySlots);
    // Reads back count records in order from the one whose order key (the slots
    // given to HoldRecordsInPages) is firstKey, as they were read before; the
    // default has none.
    virtual std::vector<TRecordValues> InternalReadPage(const TRecordValues &firstKey, int count);
    // Tells the data sources that added records were read on.
    void RecordsRead(int added);
    virtual void InternalClose() {}
    // Reloads the records or the current one; the default does nothing.
    virtual void InternalRefresh() {}
    // Sends one change: old values for modify and delete, new values for modify and
    // insert. The new values may come back as the database stored them.
    virtual void ApplyRecord(TUpdateKind kind, const TRecordValues *oldValues, TRecordValues *newValues);
    // Where a posted record belongs (memory datasets keep a sort order); default: where it is.
    virtual int PostedPosition(int row);
    // Fills a new record before OnNewRecord runs; default: nothing.
    virtual void InitRecord(TRecordValues &values);
    // Makes a record current (-1: none) with the scroll events; eof marks the end reached.
    void ScrollTo(int row, bool eof);
    // Parameter values a detail takes from its master before it opens.
    void FillMasterParams();

    // Field binding during InternalOpen: the slot of the column's value in a record.
    int BindColumn(const QString &name, TFieldType type, int size, bool required);
    void EndBinding();
    int SlotCount() const;
    void AddRecord(TRecordValues &&values);
    int FieldSlot(const TField &field) const;
    // Tells the data sources that the records were reloaded.
    void NotifyDataSetChanged();

    std::unique_ptr<Private> d;

private:
    friend class TField;
    friend class TDataSource;
    TRecord MakeRecord(TRecordValues &&values) const;
    QVariant FieldValue(const TField &field) const;
    QVariant FieldOldValue(const TField &field) const;
    void SetFieldValue(TField &field, const QVariant &value);
    void DataEvent(TDataEvent event, TField *field = nullptr);
    void SetState(TDataSetState state);
    void AddDataSource(TDataSource *source);
    void RemoveDataSource(TDataSource *source);
    void MasterChanged();
    void DoEvent(const TDataSetNotifyEvent &event);
    void BeginScroll();
    void EndScroll();
    void BeginInsert(bool append);
    void CalculateFields(TRecordValues &values);
    void EnsureCalculated(int row);
    void CheckRequiredFields();
    void CheckActive() const;
    void CheckEditing(const TField &field) const;
    quint64 MasterIdentity() const;
    // The row of a bookmark, reading on as far as it may lie; -1 when none.
    int FindBookmark(TBookmark bookmark);
    // After a change refused because its row changed since it was read: the values
    // read (bases, the first the one sent as old) take the row's values now, and so
    // do the pending ones the user left as read. The views show them.
    void TakeChangedRow(const TRowChangedError &error, const std::vector<TRecordValues *> &bases, TRecordValues *pending);
};
