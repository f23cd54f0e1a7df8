/*
 * Reads and writes field values and takes a record through edit or insert to post, cancel or
 * delete. Edit and BeginInsert fill editBuffer, SetFieldValue changes it, and Post passes it to
 * ApplyRecord or, with cached updates on, notes a TRecordChange for a later send, before the
 * buffer becomes the row's values. FieldValue looks at readBuffer, then readPacked, then the
 * current record, so calculations and grids can point the same fields at another row.
 * CheckBrowseMode has to run before the cursor leaves a record, as it posts or cancels what is
 * pending.
 */
#include "dataset.h"

#include "dataset_p.h"
#include "dataseterror.h"

#include <QCoreApplication>

namespace {

// Internally calculated fields count as data here: they cannot be written from OnCalcFields, and
// writing one marks the record modified.
bool isDataKind(const TField &field)
{
    return field.FieldKind() == fkData || field.FieldKind() == fkInternalCalc;
}

} // namespace

// Field values

QVariant TDataSet::FieldValue(const TField &field) const
{
    const int slot = field.m_slot;
    if (slot < 0 || !Active())
        return {};
    // The borrowed record comes before the current one, so a field read during a calculation sees
    // the record being computed and not the one under the cursor.
    if (const TRecordValues *values = d->readBuffer)
        return slot < static_cast<int>(values->size()) ? (*values)[static_cast<size_t>(slot)] : QVariant();
    if (d->readPacked)
        return d->readPacked->Value(slot);
    if (d->cur < 0)
        return {};
    // Calculated values are worked out on first read. During edit or insert SetFieldValue keeps
    // them up to date in editBuffer, so nothing is computed here.
    if (field.IsCalculated() && !d->editing())
        const_cast<TDataSet *>(this)->EnsureCalculated(d->cur);
    return d->valueAt(d->cur, slot);
}

// Gives the value from before the pending changes: the committed one when a cached change holds
// it, otherwise the row's own, which an open edit has not touched yet. A cached insert has no old
// value and gives null.
QVariant TDataSet::FieldOldValue(const TField &field) const
{
    const int slot = field.m_slot;
    if (slot < 0 || d->cur < 0 || !Active())
        return {};
    const TRecord &record = d->rows[static_cast<size_t>(d->cur)];
    if (record.change && record.change->committed)
        return (*record.change->committed)[static_cast<size_t>(slot)];
    if (record.change || (!record.IsPacked() && record.values.empty()))
        return {};
    return record.Value(slot);
}

// While fields are being calculated only calculated and look-up fields may be written; in edit or
// insert any field that is not read-only may.
void TDataSet::CheckEditing(const TField &field) const
{
    CheckActive();
    if (d->state == dsCalcFields) {
        if (isDataKind(field))
            throw DataSetError(tr("Dataset not in edit or insert mode"));
        return;
    }
    if (!d->editing())
        throw DataSetError(tr("Dataset not in edit or insert mode"));
    if (field.ReadOnly())
        throw DataSetError(tr("Το πεδίο %1 δεν μεταβάλλεται").arg(field.DisplayName()));
}

void TDataSet::SetFieldValue(TField &field, const QVariant &value)
{
    CheckEditing(field);
    const QVariant converted = field.Convert(value);
    const int slot = field.m_slot;
    // During a calculation the write goes to the record being computed, which may be a row other
    // than the current one.
    TRecordValues &values = d->readBuffer ? *d->readBuffer : d->editBuffer;
    if (slot < 0 || slot >= static_cast<int>(values.size()))
        return;
    QVariant &target = values[static_cast<size_t>(slot)];
    // Calculated results skip validation, the modified mark and the change events; otherwise each
    // write would start another calculation.
    if (d->state == dsCalcFields) {
        target = converted;
        return;
    }
    QVariant previous = target;
    // The new value is in place before OnValidate runs, so the handler reads it through the field.
    // A handler that throws gets the previous value put back.
    target = converted;
    if (field.OnValidate) {
        try {
            field.OnValidate(field);
        } catch (...) {
            values[static_cast<size_t>(slot)] = previous;
            throw;
        }
    }
    // Only data kinds mark the record modified and recompute the calculated fields, before
    // OnChange, so that its handler sees fresh results.
    if (isDataKind(field)) {
        d->modified = true;
        CalculateFields(d->editBuffer);
    }
    if (field.OnChange)
        field.OnChange(field);
    DataEvent(deFieldChange, &field);
}

// Calculated and look-up fields

void TDataSet::CalculateFields(TRecordValues &values)
{
    if (!d->hasCalc)
        return;
    // Both restorers last until after OnCalcFields: key fields are read from values, and what the
    // handler assigns lands there too. They put the former buffer and state back even when a
    // look-up or the handler throws.
    ValueRestorer<TRecordValues *> buffer(d->readBuffer, &values);
    ValueRestorer<TDataSetState> state(d->state, dsCalcFields);
    for (TField *field : d->slots) {
        if (!field->IsCalculated())
            continue;
        QVariant &target = values[static_cast<size_t>(field->m_slot)];
        // Cleared first, so a look-up with no source, no match or a null key ends up null instead
        // of keeping an earlier result.
        target = QVariant();
        TDataSet *source = field->LookupDataSet();
        if (field->FieldKind() != fkLookup || !source || !source->Active())
            continue;
        const QStringList keys = field->KeyFields().split(QLatin1Char(';'), Qt::SkipEmptyParts);
        QVariantList keyValues;
        bool anyNull = false;
        for (const QString &key : keys) {
            const QVariant v = FieldByName(key.trimmed()).Value();
            anyNull = anyNull || v.isNull();
            keyValues.append(v);
        }
        if (keys.isEmpty() || anyNull)
            continue;
        // One key goes as a plain value, several as a list: with key fields "A;B" holding 1 and 2,
        // Lookup gets the list (1, 2).
        const QVariant keyValue = keys.size() == 1 ? keyValues.first() : QVariant(keyValues);
        target = field->Convert(source->Lookup(field->LookupKeyFields(), keyValue, field->LookupResultField()));
    }
    DoEvent(OnCalcFields);
}

// Computes a row's calculated fields once and keeps them until calcValid is cleared. The record in
// edit or insert is left out, since its values live in editBuffer.
void TDataSet::EnsureCalculated(int row)
{
    if (!d->hasCalc || row < 0 || row >= d->count())
        return;
    TRecord &record = d->rows[static_cast<size_t>(row)];
    if (record.calcValid || (row == d->cur && d->editing()))
        return;
    ValueRestorer<int> reading(d->readRow, row);
    CalculateFields(record.Values());
    // Set only after success, so a calculation that threw is tried again at the next read.
    record.calcValid = true;
}

// Stops at the first required data field that is null. IsNull reads the pending values here, as
// Post calls this while still in edit or insert.
void TDataSet::CheckRequiredFields()
{
    for (TField *field : d->fields)
        if (field->Required() && !field->ReadOnly() && field->FieldKind() == fkData && field->IsNull())
            throw DataSetError(tr("Ανεπαρκή στοιχεία: %1").arg(field->DisplayName()));
}

// Editing

bool TDataSet::Modified() const
{
    return d->modified;
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    // A value typed into an editor goes into the record it was typed for (and may put it into
    // edit) before the record is posted and left; an editor's refusal stops the move.
    DataEvent(deCheckBrowseMode);
    if (!d->editing())
        return;
    // Controls hand over their last values first, because that can set modified, which decides
    // between posting and cancelling.
    UpdateRecord();
    if (d->modified)
        Post();
    else
        Cancel();
}

void TDataSet::UpdateRecord()
{
    if (!d->editing())
        throw DataSetError(tr("Dataset not in edit or insert mode"));
    DataEvent(deUpdateRecord);
}

void TDataSet::Insert()
{
    BeginInsert(false);
}

void TDataSet::Append()
{
    BeginInsert(true);
}

void TDataSet::BeginInsert(bool append)
{
    CheckBrowseMode();
    if (!CanModify())
        throw DataSetError(tr("Cannot modify a read-only dataset"));
    // An appended record goes after every record, read or not.
    if (append)
        FetchAll();
    else
        FetchTo(1);
    DoEvent(BeforeInsert);
    DoEvent(BeforeScroll);
    // An insert takes the current row's place and pushes that row down; an append, or an insert
    // with no current row, goes to the end.
    const int position = append || d->cur < 0 ? d->count() : d->cur;
    TRecord record;
    record.id = ++d->nextId;
    record.values.resize(d->slots.size());
    d->rows.insert(position, std::move(record));
    d->cur = position;
    d->bof = d->eof = false;
    d->editBuffer.assign(d->slots.size(), QVariant());
    SetState(dsInsert);
    // If a default, OnNewRecord or a calculation throws, the new row is taken out again. With 5
    // rows an append stands at 5, and after a failure the cursor is min(5, 4) = 4; with none it is
    // -1.
    try {
        InitRecord(d->editBuffer);
        DoEvent(OnNewRecord);
        CalculateFields(d->editBuffer);
    } catch (...) {
        d->rows.take(position);
        d->cur = std::min(position, d->count() - 1);
        d->bof = d->eof = d->rows.empty();
        d->editBuffer.clear();
        SetState(dsBrowse);
        DataEvent(deDataSetChange);
        throw;
    }
    // Cleared after OnNewRecord, so values set there do not count as changes and a new record left
    // untouched is cancelled by CheckBrowseMode, not posted.
    d->modified = false;
    DataEvent(deDataSetChange);
    DoEvent(AfterInsert);
    DoEvent(AfterScroll);
}

void TDataSet::Edit()
{
    CheckActive();
    if (d->editing())
        return;
    if (d->rows.empty()) {
        Insert();
        return;
    }
    if (!CanModify())
        throw DataSetError(tr("Cannot modify a read-only dataset"));
    DoEvent(BeforeEdit);
    // The record edited keeps its page held: its pending and posted values live there.
    d->rows.Pin(d->cur);
    // Done before the copy, because FieldValue does not compute calculated fields while editing
    // and would show whatever the buffer received.
    EnsureCalculated(d->cur);
    d->editBuffer = d->rows[static_cast<size_t>(d->cur)].Copy();
    SetState(dsEdit);
    DataEvent(deRecordChange);
    DoEvent(AfterEdit);
}

// Sends or notes the pending values, then makes them the row's own. An exception before that point
// leaves the dataset in edit or insert with editBuffer intact, so the user can correct and post
// again.
void TDataSet::Post()
{
    CheckActive();
    if (!d->editing())
        return;
    UpdateRecord();
    DoEvent(BeforePost);
    CheckRequiredFields();
    if (!d->cachedUpdates)
        BeforeSend();
    TRecord &record = d->rows[static_cast<size_t>(d->cur)];
    if (d->state == dsInsert) {
        // The buffer is passed as writable, so what ApplyRecord changes in it becomes part of the
        // posted row.
        if (!d->cachedUpdates)
            ApplyRecord(ukInsert, nullptr, &d->editBuffer);
        else {
            record.change = std::make_unique<TRecordChange>();
            record.change->seq = ++d->nextSeq;
        }
    } else {
        if (!d->cachedUpdates) {
            try {
                ApplyRecord(ukModify, &record.Values(), &d->editBuffer);
            } catch (const TRowChangedError &changed) {
                // Fields the user left alone take the row's present values and the old values are
                // brought up to date, so the next Post compares against the row as it is now.
                TakeChangedRow(changed, {&record.Values()}, &d->editBuffer);
                throw;
            }
        } else if (!record.change) {
            // The first cached change keeps the values as read and takes a sequence number. Later
            // posts only mark it dirty, so committed still holds the original and the record keeps
            // its place in the sending order.
            record.change = std::make_unique<TRecordChange>();
            record.change->seq = ++d->nextSeq;
            record.change->committed = std::move(record.Values());
        } else {
            record.change->dirty = true;
        }
    }
    record.packed = {};
    record.values = std::move(d->editBuffer);
    record.calcValid = false;
    d->editBuffer.clear();
    d->state = dsBrowse;
    d->modified = false;
    // The position counts rows without the posted one, as it is taken out before it is inserted:
    // in A B C D, moving B from 1 to 3 gives A C D, then A C D B.
    const int position = PostedPosition(d->cur);
    if (position != d->cur) {
        d->rows.insert(position, d->rows.take(d->cur));
        d->cur = position;
    }
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
    DoEvent(AfterPost);
}

// Leaves a posted record where it stands.
int TDataSet::PostedPosition(int row)
{
    return row;
}

void TDataSet::InitRecord(TRecordValues &)
{
}

// Drops the pending values. A cancelled insert also loses its row, and the row it had pushed down
// becomes current again, or the last row when none follows.
void TDataSet::Cancel()
{
    CheckActive();
    if (!d->editing())
        return;
    DoEvent(BeforeCancel);
    const bool inserting = d->state == dsInsert;
    if (inserting) {
        DoEvent(BeforeScroll);
        d->rows.take(d->cur);
        ReadOn(d->cur + 1);
        d->cur = std::min(d->cur, d->count() - 1);
        d->bof = d->eof = d->rows.empty();
    } else {
        d->rows[static_cast<size_t>(d->cur)].calcValid = false;
    }
    d->editBuffer.clear();
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
    DoEvent(AfterCancel);
    if (inserting)
        DoEvent(AfterScroll);
}

// On a record being inserted this only cancels the insert. Otherwise the row goes at once, or with
// cached updates is set aside in deleted until it is sent or restored.
void TDataSet::Delete()
{
    CheckActive();
    if (d->state == dsInsert) {
        Cancel();
        return;
    }
    if (IsEmpty())
        throw DataSetError(tr("Cannot perform this operation on an empty dataset"));
    if (!CanModify())
        throw DataSetError(tr("Cannot modify a read-only dataset"));
    DoEvent(BeforeDelete);
    DoEvent(BeforeScroll);
    if (!d->cachedUpdates)
        BeforeSend();
    d->rows.Pin(d->cur);
    TRecord &record = d->rows[static_cast<size_t>(d->cur)];
    if (!d->cachedUpdates) {
        try {
            ApplyRecord(ukDelete, &record.Values(), nullptr);
        } catch (const TRowChangedError &changed) {
            TakeChangedRow(changed, {&record.Values()}, nullptr);
            throw;
        }
        // Reached only when ApplyRecord did not throw, so a refused delete leaves the row in the
        // list.
        d->rows.take(d->cur);
    } else if (!record.change || record.change->base()) {
        // A record with a base has to be deleted in the database too, so it is kept with its
        // committed values and its row number. A cached insert without one is simply dropped.
        if (!record.change) {
            record.change = std::make_unique<TRecordChange>();
            record.change->seq = ++d->nextSeq;
            record.change->committed = record.Values();
        }
        record.change->dirty = true;
        d->deleted.push_back({d->rows.take(d->cur), d->cur});
    } else {
        d->rows.take(d->cur);
    }
    ReadOn(d->cur + 1);
    d->cur = std::min(d->cur, d->count() - 1);
    d->bof = d->eof = d->rows.empty();
    d->editBuffer.clear();
    if (d->cur >= 0)
        d->rows[static_cast<size_t>(d->cur)].calcValid = false;
    if (d->state != dsBrowse)
        SetState(dsBrowse);
    DataEvent(deDataSetChange);
    DoEvent(AfterDelete);
    DoEvent(AfterScroll);
}

void TDataSet::Refresh()
{
    CheckActive();
    CheckBrowseMode();
    DoEvent(BeforeRefresh);
    InternalRefresh();
    // Look-ups may give other results after a refresh, so calculated fields are computed again
    // when next read.
    d->rows.ForEachHeld([](int, TRecord &record) { record.calcValid = false; });
    DataEvent(deDataSetChange);
    DoEvent(AfterRefresh);
}

// Sends nothing by itself. Callers pass null old values for an insert and null new values for a
// delete.
void TDataSet::ApplyRecord(TUpdateKind, const TRecordValues *, TRecordValues *)
{
}

// Puts a value now stored in the database into the current record without counting it as a user's
// change. If 10 was read and 12 is stored, a pending 10 becomes 12 but a typed 15 stays.
void TDataSet::TakeStoredValue(const TField &field, const QVariant &value)
{
    const int slot = field.m_slot;
    if (slot < 0 || d->cur < 0 || !Active())
        return;
    const auto at = static_cast<size_t>(slot);
    TRecord &record = d->rows[static_cast<size_t>(d->cur)];
    // A row not stored yet has no value read.
    if (d->state == dsInsert || (record.change && !record.change->committed))
        return;
    TRecordValues &base = record.change ? *record.change->committed : record.Values();
    if (at >= base.size())
        return;
    // Copied before the base is overwritten, as the comparisons below need the value as it was
    // read.
    const QVariant read = base[at];
    base[at] = value;
    if (record.change && at < record.values.size() && VariantsEqual(record.values[at], read))
        record.values[at] = value;
    if (d->editing() && at < d->editBuffer.size() && VariantsEqual(d->editBuffer[at], read))
        d->editBuffer[at] = value;
    record.calcValid = false;
    DataEvent(deRecordChange);
}

// Merges the row's present values after a refusal. The first base holds the old values that were
// sent; a pending value equal to it was not changed by the user and follows the database. A row
// that is gone has nothing to merge.
void TDataSet::TakeChangedRow(const TRowChangedError &error, const std::vector<TRecordValues *> &bases,
                              TRecordValues *pending)
{
    if (error.Gone() || bases.empty() || !bases.front())
        return;
    const TRecordValues &sent = *bases.front();
    for (const auto &[slot, value] : error.Current()) {
        const auto at = static_cast<size_t>(slot);
        if (slot < 0 || at >= sent.size())
            continue;
        if (pending && at < pending->size() && VariantsEqual((*pending)[at], sent[at]))
            (*pending)[at] = value;
        // The bases change only after the pending value was compared, since sent is the first of
        // them.
        for (TRecordValues *base : bases)
            if (base && at < base->size())
                (*base)[at] = value;
    }
    d->rows.ForEachHeld([](int, TRecord &record) { record.calcValid = false; });
    DataEvent(deDataSetChange);
}
