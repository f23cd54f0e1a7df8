/*
 * Searches records, serves rows to grids without moving the cursor, and manages cached updates.
 * Locate and Lookup share the same key matching and read further rows as they go, but only Locate
 * moves. ApplyUpdates sends the changes noted by Post and Delete and marks them sent; after that
 * CommitUpdates forgets them, UnapplyUpdates marks them to be sent again, and CancelUpdates puts
 * the committed values back. These steps share each record's change and the deleted list.
 */
#include "dataset.h"

#include "dataset_p.h"
#include "dataseterror.h"

#include <QStringList>

#include <algorithm>

namespace {

// How Locate compares a record's value with the value searched for.
bool matches(const TField &field, const QVariant &value, const QVariant &key, TLocateOptions options)
{
    // Null matches only null, whatever the options.
    if (key.isNull() || value.isNull())
        return key.isNull() && value.isNull();
    // The options matter only for text keys; other keys are compared by value.
    if (options == TLocateOptions() || key.typeId() != QMetaType::QString)
        return VariantsEqual(value, key);
    const QString text = field.Convert(value).toString();
    const QString wanted = key.toString();
    const Qt::CaseSensitivity cs = options.testFlag(loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // With loPartialKey the key "AB" finds "ABC"; adding loCaseInsensitive, "ab" finds it too.
    if (options.testFlag(loPartialKey))
        return text.startsWith(wanted, cs);
    return text.compare(wanted, cs) == 0;
}

QVariantList keyList(const QVariant &keyValues, qsizetype count)
{
    // A list is spread over the fields only when there are several; for a single field it stays
    // one value.
    if (count > 1 && keyValues.typeId() == QMetaType::QVariantList)
        return keyValues.toList();
    return QVariantList{keyValues};
}

struct SearchKeys
{
    std::vector<TField *> fields;
    QVariantList values;
};

SearchKeys searchKeys(const TDataSet &dataSet, const QString &keyFields, const QVariant &keyValues)
{
    SearchKeys keys;
    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &name : names)
        keys.fields.push_back(&dataSet.FieldByName(name.trimmed()));
    keys.values = keyList(keyValues, names.size());
    // Missing values become null and so match only null: "A;B" with the single value 5 looks for A
    // = 5 and B null.
    while (keys.values.size() < names.size())
        keys.values.append(QVariant());
    return keys;
}

} // namespace

// Moves to the first matching record from the top and returns false, with the cursor not moved by
// the search, when none matches. A pending edit is posted or cancelled first in either case.
bool TDataSet::Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    CheckActive();
    CheckBrowseMode();
    const SearchKeys keys = searchKeys(*this, keyFields, keyValues);
    for (int row = 0; FetchTo(row + 1); ++row) {
        bool all = true;
        for (size_t k = 0; k < keys.fields.size() && all; ++k)
            all = matches(*keys.fields[k], ValueAt(row, *keys.fields[k]), keys.values.at(k), options);
        if (!all)
            continue;
        ScrollTo(row, false);
        return true;
    }
    return false;
}

void TDataSet::ScrollTo(int row, bool eof)
{
    CheckBrowseMode();
    DoEvent(BeforeScroll);
    // Bounded because CheckBrowseMode or a BeforeScroll handler may have removed a row; with no
    // rows the cursor becomes -1.
    d->cur = std::min(row, d->count() - 1);
    d->bof = d->rows.empty();
    d->eof = eof || d->rows.empty();
    EndScroll();
}

// Finds the first exact match without moving or posting, so the record in edit is compared by its
// pending values. One result field gives a plain value, several give a list, and no match gives
// null.
QVariant TDataSet::Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    CheckActive();
    const SearchKeys keys = searchKeys(*this, keyFields, keyValues);
    const QStringList results = resultFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (int row = 0; FetchTo(row + 1); ++row) {
        bool all = true;
        for (size_t k = 0; k < keys.fields.size() && all; ++k)
            all = matches(*keys.fields[k], ValueAt(row, *keys.fields[k]), keys.values.at(k), {});
        if (!all)
            continue;
        if (results.size() == 1)
            return ValueAt(row, FieldByName(results.first().trimmed()));
        QVariantList values;
        for (const QString &name : results)
            values.append(ValueAt(row, FieldByName(name.trimmed())));
        return values;
    }
    return {};
}

// Rows for grids

int TDataSet::ActiveRow() const
{
    // A grid reading or calculating another row sees that row as the active one.
    return (d->readBuffer || d->readPacked) && d->readRow >= 0 ? d->readRow : d->cur;
}

// Reads any row, fetching up to it if needed. A row past the end, a field without a slot or a
// field of another dataset gives null.
QVariant TDataSet::ValueAt(int row, const TField &field)
{
    if (!Active() || row < 0 || !FetchTo(row + 1) || field.m_slot < 0 || field.DataSet() != this)
        return {};
    if (field.IsCalculated())
        EnsureCalculated(row);
    return d->valueAt(row, field.m_slot);
}

QString TDataSet::DisplayTextAt(int row, const TField &field)
{
    if (!Active() || row < 0 || !FetchTo(row + 1) || field.DataSet() != this)
        return {};
    // Comes before the check for a packed record, because calculating unpacks the row.
    EnsureCalculated(row);
    ValueRestorer<int> reading(d->readRow, row);
    const TRecord &record = d->rows[static_cast<size_t>(row)];
    if (record.IsPacked() && !d->editing()) {
        ValueRestorer<const TPackedRecord *> packed(d->readPacked, &record.packed);
        // FieldValue looks at readBuffer first, so it has to be null for the packed record to be
        // read; the branch below clears readPacked in turn.
        ValueRestorer<TRecordValues *> buffer(d->readBuffer, nullptr);
        return field.DisplayText();
    }
    // valuesOf picks editBuffer for the row in edit, so a grid shows what is being typed.
    ValueRestorer<TRecordValues *> buffer(d->readBuffer, &d->valuesOf(row));
    ValueRestorer<const TPackedRecord *> packed(d->readPacked, nullptr);
    return field.DisplayText();
}

// Cached updates

bool TDataSet::CachedUpdates() const
{
    return d->cachedUpdates;
}

void TDataSet::SetCachedUpdates(bool on)
{
    if (on == d->cachedUpdates)
        return;
    // Turning cached updates off drops the changes not committed, while the list that holds them
    // is still in use.
    if (!on && Active())
        CancelUpdates();
    d->cachedUpdates = on;
}

bool TDataSet::UpdatesPending() const
{
    if (!d->deleted.empty())
        return true;
    // A changed record's page is pinned: the records held are all that may have changes.
    bool pending = false;
    d->rows.ForEachHeld([&pending](int, TRecord &record) { pending = pending || record.change != nullptr; });
    return pending;
}

// Deleted records are not among these, as they no longer have a row.
std::vector<int> TDataSet::ChangedRows() const
{
    std::vector<int> rows;
    d->rows.ForEachHeld([&rows](int row, TRecord &record) {
        if (record.change)
            rows.push_back(row);
    });
    return rows;
}

TUpdateStatus TDataSet::UpdateStatus() const
{
    if (d->cur < 0 || !Active())
        return usUnmodified;
    const TRecord &record = d->rows[static_cast<size_t>(d->cur)];
    // A change is noted only by Post or Delete, so a record in edit still counts as unmodified
    // until it is posted.
    if (!record.change)
        return d->state == dsInsert ? usInserted : usUnmodified;
    // A record inserted since the last commit has no committed values and stays usInserted however
    // often it is edited.
    return record.change->committed ? usModified : usInserted;
}

// Sends every unsent change and marks it as sent, leaving the changes in place until CommitUpdates
// or UnapplyUpdates. On any failure all marks go back to what they were before the call.
void TDataSet::ApplyUpdates()
{
    CheckActive();
    // Post gives the open record its change, so it is among those collected below.
    if (d->editing())
        Post();
    BeforeSend();
    struct Pending
    {
        TRecord *record;
        bool deleted;
    };
    std::vector<Pending> pending;
    d->rows.ForEachHeld([&pending](int, TRecord &record) {
        if (record.change)
            pending.push_back({&record, false});
    });
    for (TDeletedRecord &deleted : d->deleted)
        pending.push_back({&deleted.record, true});
    // Sent in the order the records were first changed, deletes among the rest, whatever their
    // rows are now.
    std::sort(pending.begin(), pending.end(),
              [](const Pending &a, const Pending &b) { return a.record->change->seq < b.record->change->seq; });

    struct Undo
    {
        TRecordChange *change;
        bool isSent;
        std::optional<TRecordValues> sent;
        bool dirty;
    };
    std::vector<Undo> undo;
    // Every row another changed meanwhile is told at once, each taking the values it has now.
    std::vector<TRowChangedError> refused;
    try {
        for (const Pending &p : pending) {
            TRecordChange &change = *p.record->change;
            const std::optional<TRecordValues> &base = change.base();
            std::optional<TRecordValues> now;
            try {
                if (p.deleted) {
                    // A deleted record without a base has nothing in the database to remove.
                    if (!base)
                        continue;
                    ApplyRecord(ukDelete, &*base, nullptr);
                } else if (!base) {
                    ApplyRecord(ukInsert, nullptr, &p.record->values);
                    // Copied after the call, so values ApplyRecord filled in become part of what a
                    // later modify is compared against.
                    now = p.record->values;
                } else if (change.dirty) {
                    ApplyRecord(ukModify, &*base, &p.record->values);
                    now = p.record->values;
                } else {
                    // Already sent and not changed since.
                    continue;
                }
            } catch (const TRowChangedError &changed) {
                // The values sent as old first, then the others read before.
                std::vector<TRecordValues *> bases;
                if (change.isSent && change.sent)
                    bases.push_back(&*change.sent);
                if (change.committed)
                    bases.push_back(&*change.committed);
                TakeChangedRow(changed, bases, &p.record->values);
                refused.push_back(changed);
                // The remaining records are still tried, so that one error can report all the
                // refusals.
                continue;
            }
            // The former marks are kept before they are overwritten, and only for records that
            // were sent, so a refused record needs no undoing.
            undo.push_back({&change, change.isSent, std::move(change.sent), change.dirty});
            change.isSent = true;
            change.sent = std::move(now);
            change.dirty = false;
        }
        // Even one refusal fails the whole call, and the handler below also takes back the marks
        // of the records that went through.
        if (!refused.empty())
            throw TRowChangedError::Joined(refused);
    } catch (...) {
        for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
            it->change->isSent = it->isSent;
            it->change->sent = std::move(it->sent);
            it->change->dirty = it->dirty;
        }
        throw;
    }
}

// Makes the present values the stored ones by forgetting every change. It sends nothing, so
// ApplyUpdates has to come before it.
void TDataSet::CommitUpdates()
{
    d->rows.ForEachHeld([](int, TRecord &record) { record.change.reset(); });
    d->deleted.clear();
}

// For use once the sent statements no longer stand, as after a rollback: every change loses its
// sent values and becomes dirty, so the next ApplyUpdates sends it again. The committed values
// stay.
void TDataSet::UnapplyUpdates()
{
    const auto unsend = [](TRecord &record) {
        if (!record.change)
            return;
        record.change->isSent = false;
        record.change->sent.reset();
        record.change->dirty = true;
    };
    d->rows.ForEachHeld([&unsend](int, TRecord &record) { unsend(record); });
    for (TDeletedRecord &deleted : d->deleted)
        unsend(deleted.record);
}

void TDataSet::CancelUpdates()
{
    if (!Active())
        return;
    if (d->editing())
        Cancel();
    if (!UpdatesPending())
        return;
    // Rows shift below, so the current record is remembered by its id and not by its number.
    const TBookmark current = Bookmark();
    // Records inserted since the last commit go, changed ones take their committed
    // values back, then the deleted ones return to where they stood, the last first.
    std::vector<int> inserted;
    d->rows.ForEachHeld([&inserted](int row, TRecord &record) {
        if (record.change && !record.change->committed) {
            // Only noted here, since taking rows out during the walk would shift the ones still to
            // visit.
            inserted.push_back(row);
            return;
        }
        if (record.change) {
            record.packed = {};
            record.values = std::move(*record.change->committed);
            record.change.reset();
        }
        record.calcValid = false;
    });
    // The highest row goes first so the lower numbers stay right: with 2 and 5 noted, taking 2
    // first would move the other to 4.
    for (auto row = inserted.rbegin(); row != inserted.rend(); ++row)
        d->rows.take(*row);
    // Each position was noted in the list as it stood at that delete. From A B C, deleting row 0
    // twice notes A at 0 and B at 0; putting B back first, then A, restores A B C.
    for (auto it = d->deleted.rbegin(); it != d->deleted.rend(); ++it) {
        TDeletedRecord &deleted = *it;
        // Inserted and deleted since the last commit, so there is nothing to bring back.
        if (!deleted.record.change->committed)
            continue;
        deleted.record.packed = {};
        deleted.record.values = std::move(*deleted.record.change->committed);
        deleted.record.change.reset();
        deleted.record.calcValid = false;
        const int at = std::min(std::max(deleted.position, 0), d->count());
        d->rows.insert(at, std::move(deleted.record));
    }
    d->deleted.clear();
    const int row = d->rows.FindId(current);
    // If the current record was itself an insert now removed, the cursor stays near its old row;
    // with no rows left it is min(0, -1) = -1.
    d->cur = row >= 0 ? row : std::min(std::max(d->cur, 0), d->count() - 1);
    d->bof = d->eof = d->rows.empty();
    DataEvent(deDataSetChange);
}
