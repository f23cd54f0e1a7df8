/*
 * Opens a record source, reads its records batch by batch, moves a current row through them and
 * tells the attached data sources and event handlers what happened. Open takes the master's values
 * into the parameters, lets the descendant bind columns and add records, then reads the first
 * batch; later moves and bookmark searches pull in more through ReadOn. The current row is kept in
 * d->cur, -1 for none, beside separate bof and eof flags. DataEvent carries changes to the sources
 * and is silent while controls are disabled. A detail dataset compares its master's identity with
 * the one it opened for, and reopens when they differ.
 */
#include "dataset.h"

#include "dataset_p.h"
#include "dataseterror.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>

namespace {

// The first screen of a list grid.
int g_defaultBatchSize = 40;

} // namespace

TDataSet::TDataSet(QObject *parent) : QObject(parent), d(std::make_unique<Private>())
{
    // Taken once, at construction: a later SetDefaultBatchSize reaches only datasets made after
    // it.
    d->batchSize = g_defaultBatchSize;
}

TDataSet::~TDataSet()
{
    // The sources are not deleted here; their pointer back is cleared so that they do not call
    // into a destroyed dataset.
    for (TDataSource *source : std::vector<TDataSource *>(d->sources))
        source->m_dataSet = nullptr;
    if (d->masterSource)
        d->masterSource->RemoveDetail(this);
}

int TDataSet::Tag() const
{
    return d->tag;
}

void TDataSet::SetTag(int tag)
{
    d->tag = tag;
}

TField &TDataSet::AddField(const QString &name, TFieldType type, int size, TFieldKind kind)
{
    // Slots and indexes are handed out while opening, so a field added to an open dataset would
    // have no place in its records.
    if (Active())
        throw DataSetError(tr("Cannot perform this operation on an open dataset"));
    // Case is ignored as in FindField, which returns the first match: a second "id" beside "ID"
    // could not be reached by name.
    for (const auto &field : d->declared)
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            throw DataSetError(tr("Duplicate field name '%1'").arg(name));
    d->declared.push_back(std::unique_ptr<TField>(new TField(this, name, type, size, kind)));
    d->declared.back()->m_persistent = true;
    return *d->declared.back();
}

TField &TDataSet::AddLookupField(const QString &name, TFieldType type, int size, const QString &keyFields,
                                 TDataSet *lookupDataSet, const QString &lookupKeyFields,
                                 const QString &lookupResultField)
{
    TField &field = AddField(name, type, size, fkLookup);
    field.SetKeyFields(keyFields);
    field.SetLookupDataSet(lookupDataSet);
    field.SetLookupKeyFields(lookupKeyFields);
    field.SetLookupResultField(lookupResultField);
    return field;
}

int TDataSet::FieldCount() const
{
    // An index means the declaration order while closed and the bound order, generated fields
    // included, while open. During Open the state is still inactive, so FindField called from
    // InternalOpen sees the declared fields only.
    return Active() ? static_cast<int>(d->fields.size()) : static_cast<int>(d->declared.size());
}

TField *TDataSet::Field(int index) const
{
    if (index < 0 || index >= FieldCount())
        return nullptr;
    return Active() ? d->fields[static_cast<size_t>(index)] : d->declared[static_cast<size_t>(index)].get();
}

void TDataSet::SetFieldIndex(TField &field, int index)
{
    if (!Active() || field.DataSet() != this)
        return;
    const auto at = std::find(d->fields.begin(), d->fields.end(), &field);
    if (at == d->fields.end())
        return;
    // The field is taken out before the target is clamped, so index counts among the remaining
    // ones: moving A of A, B, C, D to 2 gives B, C, A, D. Slots stay as they are, so the records
    // need no change.
    d->fields.erase(at);
    const auto target = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(d->fields.size())));
    d->fields.insert(d->fields.begin() + static_cast<std::ptrdiff_t>(target), &field);
    for (size_t i = 0; i < d->fields.size(); ++i)
        d->fields[i]->m_index = static_cast<int>(i);
}

QList<TField *> TDataSet::Fields() const
{
    QList<TField *> list;
    for (int i = 0; i < FieldCount(); ++i)
        list.append(Field(i));
    return list;
}

TField *TDataSet::FindField(const QString &name) const
{
    for (int i = 0; i < FieldCount(); ++i) {
        TField *field = Field(i);
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field;
    }
    return nullptr;
}

TField &TDataSet::FieldByName(const QString &name) const
{
    if (TField *field = FindField(name))
        return *field;
    throw DataSetError(tr("%1: Field '%2' not found").arg(Name(), name));
}

TParams &TDataSet::Params()
{
    return d->params;
}

TParam &TDataSet::ParamByName(const QString &name)
{
    return d->params.ParamByName(name);
}

bool TDataSet::Active() const
{
    return d->state != dsInactive;
}

void TDataSet::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

TDataSetState TDataSet::State() const
{
    return d->state;
}

bool TDataSet::ReadOnly() const
{
    return d->readOnly;
}

void TDataSet::SetReadOnly(bool on)
{
    d->readOnly = on;
}

bool TDataSet::CanModify() const
{
    return !d->readOnly;
}

void TDataSet::CheckActive() const
{
    if (!Active())
        throw DataSetError(tr("%1: Cannot perform this operation on a closed dataset").arg(Name()));
}

// An exception from the handler passes through to the caller. That is how a Before... handler
// refuses, and why these calls stand ahead of the changes they guard.
void TDataSet::DoEvent(const TDataSetNotifyEvent &event)
{
    if (event)
        event(*this);
}

void TDataSet::SetState(TDataSetState state)
{
    // Without a change of state the modified flag is kept; each real change clears it.
    if (d->state == state)
        return;
    d->state = state;
    d->modified = false;
    DataEvent(deUpdateState);
}

void TDataSet::Open()
{
    if (Active())
        return;
    DoEvent(BeforeOpen);
    // Record ids start again from 1 at each open, so the serial is what tells a detail that record
    // 1 now is not record 1 of the previous open.
    ++d->openSerial;
    // Paging is off at the start of each open; InternalOpen asks for it anew through
    // HoldRecordsInPages.
    d->rows.SetPaging(0, 0, {}, nullptr);
    d->deleted.clear();
    d->nextId = 0;
    d->allFetched = false;
    d->dynamic.clear();
    d->fields.clear();
    d->slots.clear();
    // A slot of -1 means not bound yet: BindColumn and EndBinding both go by it.
    for (const auto &field : d->declared) {
        field->m_slot = -1;
        field->m_index = -1;
    }
    // Columns bind by name, case aside: the declared fields a column may take, and the
    // names bound so far, are looked up rather than searched (a joined list has over a
    // hundred columns).
    d->declaredByName.clear();
    d->boundNames.clear();
    for (const auto &field : d->declared) {
        if (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc)
            d->declaredByName[field->FieldName()].push_back(field.get());
    }
    try {
        // Runs before InternalOpen so that the records are chosen with the master's current
        // values; it also notes the master identity that MasterChanged compares with.
        FillMasterParams();
        InternalOpen();
        // The dataset is not active yet, so FetchTo would refuse here; ReadOn does the reading
        // without telling the data sources.
        ReadOn(d->batchSize);
    } catch (...) {
        // The state has not left dsInactive, so there is nothing to announce: the partial records
        // and bindings are dropped and the error goes on to the caller.
        InternalClose();
        d->allFetched = true;
        d->rows.clear();
        d->fields.clear();
        d->slots.clear();
        d->dynamic.clear();
        throw;
    }
    // An empty result has no current row and is at both ends at once; otherwise the first row is
    // current with only bof set.
    d->cur = d->rows.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->rows.empty();
    d->state = dsBrowse;
    d->modified = false;
    DataEvent(deUpdateState);
    DataEvent(deActiveChange);
    DoEvent(AfterOpen);
    if (!d->rows.empty())
        DoEvent(AfterScroll);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    DoEvent(BeforeClose);
    InternalClose();
    d->rows.SetPaging(0, 0, {}, nullptr);
    d->allFetched = true;
    d->deleted.clear();
    // A record still being edited is dropped here, not posted.
    d->editBuffer.clear();
    d->cur = -1;
    d->bof = d->eof = true;
    d->fields.clear();
    d->slots.clear();
    d->hasCalc = false;
    for (const auto &field : d->declared) {
        field->m_slot = -1;
        field->m_index = -1;
    }
    d->state = dsInactive;
    d->modified = false;
    DataEvent(deUpdateState);
    DataEvent(deActiveChange);
    // Generated fields are destroyed only after the data sources have heard of the closing, so a
    // source still holding one can let go of it first.
    d->dynamic.clear();
    DoEvent(AfterClose);
}

void TDataSet::SetColumnLabel(const QString &fieldName, const QString &label)
{
    // The key is the final field name, so the second of two undeclared ID columns is labelled as
    // ID_1.
    d->columnLabels.insert(fieldName, label);
    if (TField *field = FindField(fieldName))
        field->SetDisplayLabel(label);
}

// Slots follow the order of the calls, and a record's values must be laid out in that same order.
int TDataSet::BindColumn(const QString &name, TFieldType type, int size, bool required)
{
    TField *field = nullptr;
    const auto declared = d->declaredByName.find(name);
    if (declared != d->declaredByName.end()) {
        for (TField *candidate : declared->second) {
            // Each declared field takes one column; a further column of the same name falls
            // through to a generated field.
            if (candidate->m_slot < 0) {
                field = candidate;
                // A text field declared without a length takes the column's, so editors limit typing to it.
                if (field->m_dataType == ftString && field->m_size <= 0 && type == ftString && size > 0)
                    field->m_size = size;
                break;
            }
        }
    }
    if (!field) {
        // Repeated names get a number: three undeclared columns called ID become ID, ID_1 and
        // ID_2.
        QString unique = name;
        for (int n = 1; d->boundNames.contains(unique); ++n)
            unique = name + QLatin1Char('_') + QString::number(n);
        d->dynamic.push_back(std::unique_ptr<TField>(new TField(this, unique, type, size, fkData)));
        field = d->dynamic.back().get();
        field->SetRequired(required);
        if (const auto label = d->columnLabels.constFind(unique); label != d->columnLabels.cend())
            field->SetDisplayLabel(*label);
    }
    d->boundNames.insert(field->FieldName());
    // Slot and index start out following the same order, but only the index moves in
    // SetFieldIndex; the slot keeps pointing at the value.
    field->m_slot = d->slotCount();
    field->m_index = static_cast<int>(d->fields.size());
    d->slots.push_back(field);
    d->fields.push_back(field);
    return field->m_slot;
}

// Call it after the last BindColumn. Declared fields without a column, such as lookup fields, get
// slots behind the columns: with five columns, the first gets slot 5. A data field left without a
// column makes the open fail.
void TDataSet::EndBinding()
{
    d->hasCalc = false;
    for (const auto &field : d->declared) {
        if (field->m_slot >= 0)
            continue;
        if (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc)
            throw DataSetError(tr("%1: Field '%2' not found").arg(Name(), field->FieldName()));
        field->m_slot = d->slotCount();
        field->m_index = static_cast<int>(d->fields.size());
        d->slots.push_back(field.get());
        d->fields.push_back(field.get());
        d->hasCalc = true;
    }
}

int TDataSet::SlotCount() const
{
    return d->slotCount();
}

TRecord TDataSet::MakeRecord(TRecordValues &&values) const
{
    // Pads the values so that calculated and lookup fields have their empty slots too.
    values.resize(d->slots.size());
    TRecord record;
    // Records with calculated fields are unpacked as soon as they are shown: left as they are.
    if (!d->hasCalc)
        record.packed = TPackedRecord::Pack(values);
    // Packing may leave the record unpacked; the plain values are kept then.
    if (!record.IsPacked())
        record.values = std::move(values);
    return record;
}

void TDataSet::AddRecord(TRecordValues &&values)
{
    TRecord record = MakeRecord(std::move(values));
    // Ids rise in reading order, which FindBookmark relies on to tell a record not read yet.
    record.id = ++d->nextId;
    d->rows.push_back(std::move(record));
}

void TDataSet::HoldRecordsInPages(int pageRows, int heldPages, std::vector<int> keySlots)
{
    d->rows.SetPaging(pageRows, heldPages, std::move(keySlots), [this](const TRecordValues &firstKey, int count) {
        // Pages read back pass through MakeRecord, not AddRecord, so they use up no new bookmark
        // ids.
        std::vector<TRecordValues> values = InternalReadPage(firstKey, count);
        std::vector<TRecord> records;
        records.reserve(values.size());
        for (TRecordValues &record : values)
            records.push_back(MakeRecord(std::move(record)));
        return records;
    });
}

std::vector<TRecordValues> TDataSet::InternalReadPage(const TRecordValues &, int)
{
    return {};
}

int TDataSet::HeldRecordCount() const
{
    return d->rows.HeldCount();
}

int TDataSet::FieldSlot(const TField &field) const
{
    return field.m_slot;
}

void TDataSet::NotifyDataSetChanged()
{
    // A new serial makes details treat the master's record as another one, even when its bookmark
    // is the same.
    ++d->openSerial;
    DataEvent(deDataSetChange);
}

// Reading on demand

bool TDataSet::InternalFetch(int)
{
    return false;
}

void TDataSet::EndFetching()
{
    d->allFetched = true;
}

// Asks for at least a whole batch: with 40 held, a batch of 40 and count 41, it requests 40 more,
// not 1. InternalFetch may add fewer, so the loop repeats until enough are held or it returns
// false; a descendant must therefore return false once it has nothing left to add.
int TDataSet::ReadOn(int count)
{
    const int before = d->count();
    while (!d->allFetched && d->count() < count) {
        const int wanted = std::max(std::max(d->batchSize, 1), count == INT_MAX ? INT_MAX : count - d->count());
        if (!InternalFetch(wanted))
            d->allFetched = true;
    }
    return d->count() - before;
}

void TDataSet::RecordsRead(int added)
{
    if (added > 0 && Active())
        DataEvent(deRecordsFetched);
}

void TDataSet::FetchAll()
{
    if (Active())
        RecordsRead(ReadOn(INT_MAX));
}

bool TDataSet::AllFetched() const
{
    return d->allFetched;
}

int TDataSet::FetchedCount() const
{
    return d->count();
}

bool TDataSet::FetchTo(int count)
{
    if (!Active())
        return false;
    RecordsRead(ReadOn(count));
    return d->count() >= count;
}

bool TDataSet::FetchMore()
{
    if (!Active() || d->allFetched)
        return false;
    // Guards the sum against overflow; INT_MAX means read everything.
    const int added = ReadOn(d->count() > INT_MAX - d->batchSize ? INT_MAX : d->count() + d->batchSize);
    RecordsRead(added);
    return added > 0;
}

int TDataSet::BatchSize() const
{
    return d->batchSize;
}

void TDataSet::SetBatchSize(int records)
{
    d->batchSize = std::max(records, 1);
}

int TDataSet::DefaultBatchSize()
{
    return g_defaultBatchSize;
}

void TDataSet::SetDefaultBatchSize(int records)
{
    g_defaultBatchSize = std::max(records, 1);
}

// Navigation

void TDataSet::BeginScroll()
{
    // A closed dataset throws, and a pending edit is settled before the position changes.
    CheckActive();
    CheckBrowseMode();
}

void TDataSet::EndScroll()
{
    // Marks the calculated values of the new current record as stale, so they are worked out
    // again.
    if (d->cur >= 0)
        d->rows[static_cast<size_t>(d->cur)].calcValid = false;
    DataEvent(deDataSetScroll);
    DoEvent(AfterScroll);
}

void TDataSet::First()
{
    BeginScroll();
    FetchTo(1);
    DoEvent(BeforeScroll);
    d->cur = d->rows.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->rows.empty();
    EndScroll();
}

void TDataSet::Last()
{
    BeginScroll();
    // The last row is known only once everything has been read.
    FetchAll();
    DoEvent(BeforeScroll);
    d->cur = d->count() - 1;
    d->eof = true;
    d->bof = d->rows.empty();
    EndScroll();
}

void TDataSet::Next()
{
    MoveBy(1);
}

void TDataSet::Prior()
{
    MoveBy(-1);
}

// Moves as far as the records allow and returns the distance covered, with its sign. With 10
// records and row index 8 current, MoveBy(5) aims at 13, stops at 9, returns 1 and sets eof.
// Landing exactly on the last row leaves eof off, so a loop of Next until Eof still visits that
// row.
int TDataSet::MoveBy(int distance)
{
    BeginScroll();
    // Reads up to the target row first: from index 39, one step needs 41 records. The sum is made
    // in 64 bits so that a large distance cannot overflow it.
    if (distance > 0 && !d->eof)
        FetchTo(static_cast<int>(std::min<qint64>(qint64(d->cur) + distance + 1, INT_MAX)));
    if (distance == 0 || (distance > 0 && d->eof) || (distance < 0 && d->bof) || d->rows.empty())
        return 0;
    DoEvent(BeforeScroll);
    const int target = d->cur + distance;
    const int reached = std::clamp(target, 0, d->count() - 1);
    const int moved = reached - d->cur;
    d->cur = reached;
    d->bof = target < 0;
    d->eof = target > d->count() - 1;
    if (moved != 0)
        d->rows[static_cast<size_t>(d->cur)].calcValid = false;
    // A step past the end from the last row changes only the flag: the data sources hear nothing,
    // but AfterScroll still runs.
    if (moved != 0)
        DataEvent(deDataSetScroll);
    DoEvent(AfterScroll);
    return moved;
}

bool TDataSet::Eof() const
{
    return d->eof;
}

bool TDataSet::Bof() const
{
    return d->bof;
}

bool TDataSet::IsEmpty() const
{
    // May read a batch, and so notify the data sources, when no record is held yet.
    return !Active() || !const_cast<TDataSet *>(this)->FetchTo(1);
}

int TDataSet::RecordCount() const
{
    const_cast<TDataSet *>(this)->FetchAll();
    return d->count();
}

int TDataSet::RecNo() const
{
    return ActiveRow() + 1;
}

void TDataSet::SetRecNo(int recNo)
{
    BeginScroll();
    // With 40 held and a batch of 40, asking for record 50 reads on to 80 if there are that many.
    if (recNo > d->count())
        FetchTo(recNo);
    // A number out of range or the current one is ignored without an error, though BeginScroll has
    // already settled a pending edit.
    if (recNo < 1 || recNo > d->count() || recNo == d->cur + 1)
        return;
    DoEvent(BeforeScroll);
    d->cur = recNo - 1;
    d->bof = d->eof = false;
    EndScroll();
}

TBookmark TDataSet::Bookmark() const
{
    // 0 stands for no record, since the first id given out is 1.
    return d->cur >= 0 && Active() ? d->rows[static_cast<size_t>(d->cur)].id : 0;
}

bool TDataSet::BookmarkValid(TBookmark bookmark) const
{
    return const_cast<TDataSet *>(this)->FindBookmark(bookmark) >= 0;
}

int TDataSet::FindBookmark(TBookmark bookmark)
{
    if (bookmark == 0 || !Active())
        return -1;
    // Bookmarks are handed out in the order records are read or made: one above
    // the last handed out belongs to a record not read yet.
    while (bookmark > d->nextId && !d->allFetched)
        RecordsRead(ReadOn(d->count() + d->batchSize));
    return d->rows.FindId(bookmark);
}

void TDataSet::GotoBookmark(TBookmark bookmark)
{
    BeginScroll();
    const int row = FindBookmark(bookmark);
    if (row < 0)
        throw DataSetError(tr("Bookmark not found"));
    DoEvent(BeforeScroll);
    d->cur = row;
    d->bof = d->eof = false;
    EndScroll();
}

// Controls and data sources

void TDataSet::DisableControls()
{
    // Only the outermost call notes the state, for EnableControls to compare with.
    if (d->disableCount++ == 0)
        d->disableState = d->state;
}

void TDataSet::EnableControls()
{
    // A call without a matching DisableControls does nothing.
    if (d->disableCount == 0 || --d->disableCount > 0)
        return;
    // Replaces the events held back by a summary: a dataset closed and reopened meanwhile is in
    // browse again, so the sources get only deDataSetChange.
    if (d->disableState != d->state) {
        DataEvent(deUpdateState);
        if ((d->disableState == dsInactive) != (d->state == dsInactive))
            DataEvent(deActiveChange);
    }
    DataEvent(deDataSetChange);
}

bool TDataSet::ControlsDisabled() const
{
    return d->disableCount > 0;
}

void TDataSet::DataEvent(TDataEvent event, TField *field)
{
    if (d->disableCount > 0)
        return;
    // Goes over a copy, because a source may attach or detach others while it handles the event.
    for (TDataSource *source : std::vector<TDataSource *>(d->sources))
        source->DataEvent(event, field);
}

void TDataSet::AddDataSource(TDataSource *source)
{
    // A source listed twice would hear each event twice.
    if (std::find(d->sources.begin(), d->sources.end(), source) == d->sources.end())
        d->sources.push_back(source);
}

void TDataSet::RemoveDataSource(TDataSource *source)
{
    d->sources.erase(std::remove(d->sources.begin(), d->sources.end(), source), d->sources.end());
}

// Master-detail

TDataSource *TDataSet::DataSource() const
{
    return d->masterSource;
}

void TDataSet::SetDataSource(TDataSource *masterSource)
{
    if (masterSource == d->masterSource)
        return;
    if (d->masterSource)
        d->masterSource->RemoveDetail(this);
    d->masterSource = masterSource;
    // Detaching leaves the records already loaded in place.
    if (!masterSource)
        return;
    masterSource->AddDetail(this);
    // Re-attached: reload, so that values the server gave the saved rows show.
    d->masterIdentity = ~quint64(0);
    // The identity set above matches no ordinary master record, so an open detail with an open
    // master reloads; a closed detail stays closed.
    MasterChanged();
}

quint64 TDataSet::MasterIdentity() const
{
    const TDataSet *master = d->masterSource ? d->masterSource->DataSet() : nullptr;
    if (!master || !master->Active())
        return 0;
    // The open serial fills the upper 32 bits and the bookmark the lower: serial 3 with bookmark 7
    // gives 12884901895. An open but empty master thus still differs from 0, which means no open
    // master.
    return (master->d->openSerial << 32) + master->Bookmark();
}

void TDataSet::FillMasterParams()
{
    d->masterIdentity = MasterIdentity();
    const TDataSet *master = d->masterSource ? d->masterSource->DataSet() : nullptr;
    if (!master)
        return;
    for (int i = 0; i < d->params.Count(); ++i) {
        TParam &param = d->params.Items(i);
        // Parameters without a master field of their name keep the value they had.
        if (const TField *field = master->FindField(param.Name()))
            param.SetValue(field->Value());
    }
}

void TDataSet::MasterChanged()
{
    if (!Active() || MasterIdentity() == d->masterIdentity)
        return;
    const TDataSet *master = d->masterSource ? d->masterSource->DataSet() : nullptr;
    // When the master closes, the detail keeps its records until the master is open again.
    if (!master || !master->Active())
        return;
    // Holds the events back over both calls, so the data sources see one change instead of a
    // closing and an opening. Open notes the new identity, which ends the difference tested above.
    ControlsDisabler disabler(*this);
    Close();
    Open();
}
