// The row guard of TFIBDataSet: a change sent only while its row is as it was read.

#include "fibdataset.h"

#include "dataset_p.h"
#include "dataseterror.h"
#include "fibdataset_p.h"

#include <core/db/fberror.h>

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <optional>

namespace fibrowguard_detail {

using fibdataset_detail::ColumnOrigin;
using fibdataset_detail::GuardPlan;

constexpr long SingletonError = 335544652; // isc_sing_select_err: RETURNING over several rows
constexpr size_t LockedRowSlot = 4;        // Impl::statements: the read of a changed row
constexpr size_t PlainRunSlot = 5;         // Impl::statements: the statement as written

bool isPlainName(const QString &name)
{
    if (name.isEmpty() || !(name.at(0).isLetter() && name.at(0).unicode() < 0x80))
        return false;
    for (const QChar c : name)
        if (c.unicode() >= 0x80 || !(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')))
            return false;
    return true;
}

// A column as a statement names it.
QString sqlName(const QString &column)
{
    if (isPlainName(column) && column == column.toUpper())
        return column;
    QString quoted = column;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Whether a value read now is the value read before, as the program sees values:
// texts without their trailing blanks (an empty text and none are the same to it),
// numbers by their value.
bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool aText = a.typeId() == QMetaType::QString;
    const bool bText = b.typeId() == QMetaType::QString;
    if (aText && bText)
        return fibdataset_detail::withoutTrailingBlanks(a.toString())
               == fibdataset_detail::withoutTrailingBlanks(b.toString());
    if ((aText && b.isNull()) || (bText && a.isNull()))
        return fibdataset_detail::withoutTrailingBlanks((aText ? a : b).toString()).isEmpty();
    return VariantsEqual(a, b);
}

// The row version the tables' triggers set on every change: it moves with this
// window's own statements too (a document's lock of its header, a print mark), so
// the guard compares the columns themselves, never it; it comes back with them.
bool isRowVersion(const QString &column)
{
    return column == u"REC_VERSION";
}

const QVariant &slotValue(const TRecordValues &values, int slot)
{
    static const QVariant none;
    return slot >= 0 && slot < static_cast<int>(values.size()) ? values[static_cast<size_t>(slot)] : none;
}

// An update of a row the window read that changed no row stored nothing: the row went (or its key
// is no longer the one read), and the save says so rather than count the change as stored.
bool storedNothing(const GuardPlan &plan, TUpdateKind kind, fb::Query &query)
{
    return kind == ukModify && plan.shape.kind == TChangeShape::Update && query.rowsAffected() == 0;
}

} // namespace fibrowguard_detail

using fibrowguard_detail::ColumnOrigin;
using fibrowguard_detail::GuardPlan;
namespace guard = fibrowguard_detail;

void TFIBDataSet::ReadOrigins()
{
    const int columns = m->select.columnCount();
    m->origins.assign(static_cast<size_t>(columns), {});
    QHash<QString, int> seen;
    for (int i = 0; i < columns && i < SlotCount(); ++i) {
        const fb::Column &column = m->select.column(i);
        const QString relation = column.relation.trimmed();
        const QString name = column.field.trimmed();
        const TField *field = d->slots[static_cast<size_t>(i)];
        // Only a column shown under its own name is the column itself (not B.NAME AS PARENT_NAME).
        // A blob is guarded when it holds a memo's text, which the server compares as text.
        if (relation.isEmpty() || name.isEmpty() || column.name.trimmed() != name || !field || field->IsCalculated()
            || (column.kind == fb::ColumnKind::Blob && field->DataType() != ftMemo)
            || !guard::isPlainName(field->FieldName()))
            continue;
        const QString key = relation + QLatin1Char('.') + name;
        if (const auto twice = seen.constFind(key); twice != seen.constEnd()) {
            // The same column read twice (a table joined to itself): neither is known to be the row's.
            m->origins[static_cast<size_t>(*twice)] = {};
            continue;
        }
        seen.insert(key, i);
        m->origins[static_cast<size_t>(i)] = {relation, name};
    }
}

GuardPlan &TFIBDataSet::GuardFor(TUpdateKind kind, const QStringList &leftOut)
{
    const QString &text = StatementText(kind);
    GuardPlan &plan = leftOut.isEmpty()
                          ? m->guards[static_cast<size_t>(kind)]
                          : m->leftOutGuards[QString::number(int(kind)) + QLatin1Char(':') + leftOut.join(QLatin1Char(','))];
    const QString sql = leftOut.isEmpty() ? text : WithoutSetColumns(text, leftOut);
    if (plan.sql == sql && plan.serial == m->fieldSerial && !plan.sql.isEmpty())
        return plan;
    plan = GuardPlan();
    plan.sql = sql;
    plan.serial = m->fieldSerial;
    if (sql.isEmpty())
        return plan;
    plan.shape = ParseChangeStatement(sql);
    const TChangeShape &shape = plan.shape;
    if (shape.kind == TChangeShape::Other)
        return plan;
    // The columns the window owns, which the guard compares: those its update writes;
    // a delete compares those its update would write (a window without an update of
    // that table deletes unguarded).
    QStringList owned = shape.SetColumns;
    if (shape.kind == TChangeShape::Delete && !m->modifySql.trimmed().isEmpty()) {
        const TChangeShape update = ParseChangeStatement(m->modifySql);
        if (update.kind == TChangeShape::Update && update.Table == shape.Table)
            owned = update.SetColumns;
    }
    QStringList rowColumns;
    QStringList conditions;
    for (size_t slot = 0; slot < m->origins.size(); ++slot) {
        const ColumnOrigin &origin = m->origins[slot];
        if (origin.relation.isEmpty() || origin.relation != shape.Table)
            continue;
        plan.rowSlots.push_back(static_cast<int>(slot));
        rowColumns << guard::sqlName(origin.column);
        const bool compared = shape.kind != TChangeShape::Insert && owned.contains(origin.column)
                              && !guard::isRowVersion(origin.column) && !m->copiedColumns.contains(origin.column);
        if (!compared)
            continue;
        plan.compareSlots.push_back(static_cast<int>(slot));
        const QString column = guard::sqlName(origin.column);
        const QString field = d->slots[slot]->FieldName().toUpper();
        // An update meets no conflict in a column that holds what it writes (another
        // station made the same change); a delete writes nothing.
        conditions << (shape.kind == TChangeShape::Update
                           ? QStringLiteral("(%1 IS NOT DISTINCT FROM :OLD_%2 OR %1 IS NOT DISTINCT FROM :NEW_%2)")
                                 .arg(column, field)
                           : QStringLiteral("%1 IS NOT DISTINCT FROM :OLD_%2").arg(column, field));
    }
    if (plan.rowSlots.empty())
        return plan;
    plan.guarded = !conditions.isEmpty();
    plan.returning = kind != ukDelete && shape.kind != TChangeShape::Delete && !shape.Returning;
    plan.guardedSql = plan.guarded ? GuardedStatement(sql, shape, conditions) : sql;
    plan.runSql = plan.returning ? ReturningStatement(plan.guardedSql, rowColumns) : plan.guardedSql;
    plan.plainSql = plan.returning ? ReturningStatement(sql, rowColumns) : sql;
    plan.lockSql = plan.guarded ? LockedRowStatement(shape, rowColumns) : QString();
    plan.applies = plan.guarded || plan.returning;
    return plan;
}

QStringList TFIBDataSet::UnchangedKeptColumns(TUpdateKind kind, const TRecordValues *oldValues,
                                              const TRecordValues *newValues)
{
    QStringList unchanged;
    if (kind != ukModify || m->keptColumns.isEmpty() || !oldValues || !newValues)
        return unchanged;
    for (const QString &column : std::as_const(m->keptColumns)) {
        const TField *field = FindField(column);
        const int slot = field ? FieldSlot(*field) : -1;
        if (slot >= 0 && guard::sameValue(guard::slotValue(*oldValues, slot), guard::slotValue(*newValues, slot)))
            unchanged << column;
    }
    return unchanged;
}

void TFIBDataSet::RunChange(TUpdateKind kind, const TRecordValues *oldValues, TRecordValues *newValues)
{
    const QStringList leftOut = UnchangedKeptColumns(kind, oldValues, newValues);
    GuardPlan &plan = GuardFor(kind, leftOut);
    // Nothing left to write: every column the update writes is one written only when changed.
    if (plan.sql.isEmpty())
        return;
    // Every column read from the table empty: no row of it was read (a row an outer
    // join did not find, which the window's update may meet or miss), nothing to guard;
    // nor when the change has no values read at all (a row the window made itself).
    const bool rowRead = kind == ukInsert
                         || (oldValues && std::any_of(plan.rowSlots.cbegin(), plan.rowSlots.cend(),
                                        [oldValues](int slot) { return !guard::slotValue(*oldValues, slot).isNull(); }));
    // A statement with a condition sent with no values read (an update standing as a
    // window's insert) has nothing to compare: it runs as written.
    if (!plan.applies || !rowRead || (!oldValues && plan.guarded)) {
        RunSql(static_cast<size_t>(kind), plan.sql, oldValues, newValues);
        return;
    }
    fb::Query *query = nullptr;
    try {
        query = &RunSql(static_cast<size_t>(kind), plan.runSql, oldValues, newValues);
    } catch (const fb::DatabaseError &error) {
        if (!plan.returning || !error.holds(guard::SingletonError))
            throw;
        // The statement changes several rows at once: it runs without taking back what it stored.
        plan.returning = false;
        plan.runSql = plan.guardedSql;
        plan.plainSql = plan.sql;
        plan.applies = plan.guarded;
        query = &RunSql(static_cast<size_t>(kind), plan.runSql, oldValues, newValues);
    }
    if (plan.guarded && query->rowsAffected() == 0) {
        SettleChangedRow(plan, kind, oldValues, newValues);
        return;
    }
    if (guard::storedNothing(plan, kind, *query))
        throw TRowChangedError(TRowChangedError::RowGone, WithWhoChangedIt({}, kind, oldValues, newValues), {});
    if (plan.returning)
        TakeStoredValues(plan, *query, newValues);
}

void TFIBDataSet::SettleChangedRow(GuardPlan &plan, TUpdateKind kind, const TRecordValues *oldValues,
                                   TRecordValues *newValues)
{
    fb::Query &row = RunSql(guard::LockedRowSlot, plan.lockSql, oldValues, newValues);
    std::optional<TRecordValues> current;
    if (row.next()) {
        current = oldValues ? *oldValues : TRecordValues(static_cast<size_t>(SlotCount()));
        for (size_t i = 0; i < plan.rowSlots.size(); ++i)
            (*current)[static_cast<size_t>(plan.rowSlots[i])] = row.value(static_cast<int>(i));
        row.close();
    }
    if (!current) {
        // A row deleted meanwhile is what a delete wanted.
        if (kind == ukDelete)
            return;
        throw TRowChangedError(TRowChangedError::RowGone, WithWhoChangedIt({}, kind, oldValues, newValues), {});
    }
    const QStringList changes = ChangedRowWords(plan, oldValues, newValues, &*current);
    if (changes.isEmpty()) {
        // The row is as it was read, or holds what this change writes, only not to the
        // letter the database compares (a time below the millisecond, an empty text for
        // none), and it is locked for this transaction now: the statement runs as written.
        fb::Query &query = RunSql(guard::PlainRunSlot, plan.plainSql, oldValues, newValues);
        if (guard::storedNothing(plan, kind, query))
            throw TRowChangedError(TRowChangedError::RowGone, WithWhoChangedIt({}, kind, oldValues, newValues), {});
        if (plan.returning)
            TakeStoredValues(plan, query, newValues);
        return;
    }
    std::vector<std::pair<int, QVariant>> values;
    for (const int slot : plan.rowSlots)
        values.emplace_back(slot, guard::slotValue(*current, slot));
    throw TRowChangedError(kind == ukDelete ? TRowChangedError::DeleteRefused : TRowChangedError::RowChanged,
                           WithWhoChangedIt(changes, kind, oldValues, newValues), std::move(values));
}

void TFIBDataSet::TakeStoredValues(const GuardPlan &plan, fb::Query &query, TRecordValues *newValues)
{
    // A statement that found no row (an update of a row never read) returns nothing to take.
    if (!newValues || query.rowsAffected() < 1)
        return;
    for (size_t i = 0; i < plan.rowSlots.size() && static_cast<int>(i) < query.columnCount(); ++i) {
        const size_t slot = static_cast<size_t>(plan.rowSlots[i]);
        if (slot < newValues->size())
            (*newValues)[slot] = query.value(static_cast<int>(i));
    }
}

QStringList TFIBDataSet::ChangedRowWords(const GuardPlan &plan, const TRecordValues *oldValues,
                                         const TRecordValues *newValues, const TRecordValues *current) const
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("TDataSet", text); };
    QStringList lines;
    bool unnamed = false;
    // What another changed in the columns this change writes: a value neither the one read nor
    // the one written now. Each is told by the caption the window shows it under.
    for (const int slot : current && oldValues ? plan.compareSlots : std::vector<int>()) {
        const QVariant &read = guard::slotValue(*oldValues, slot);
        const QVariant &now = guard::slotValue(*current, slot);
        if (guard::sameValue(read, now) || (newValues && guard::sameValue(guard::slotValue(*newValues, slot), now)))
            continue;
        const TField *field = d->slots[static_cast<size_t>(slot)];
        // A code shown through a look-up (a status as its word) is told as it is shown.
        const TField *shown = nullptr;
        for (const TField *candidate : Fields())
            if (candidate->FieldKind() == fkLookup && candidate->LookupDataSet()
                && candidate->KeyFields().compare(field->FieldName(), Qt::CaseInsensitive) == 0
                && (!shown || candidate->Visible()))
                shown = candidate;
        const TField &named = shown && shown->DisplayLabel() != shown->FieldName() ? *shown : *field;
        if (named.DisplayLabel() == named.FieldName()) {
            // A column the window shows under no caption is never told by its name.
            unnamed = true;
            continue;
        }
        const auto text = [field, shown](const QVariant &value) {
            if (!shown)
                return field->DisplayTextOf(value);
            return shown->LookupDataSet()
                ->Lookup(shown->LookupKeyFields(), value, shown->LookupResultField())
                .toString();
        };
        lines << QStringLiteral("%1: «%2» → «%3»").arg(named.DisplayLabel(), text(read), text(now));
    }
    if (unnamed)
        lines << tr("Άλλα στοιχεία της εγγραφής");
    return lines;
}

QStringList TFIBDataSet::WithWhoChangedIt(QStringList lines, TUpdateKind kind, const TRecordValues *oldValues,
                                          const TRecordValues *newValues) const
{
    if (OnRowChanged) {
        const QString who = OnRowChanged(TFIBUpdate(const_cast<TFIBDataSet &>(*this), kind, oldValues, newValues));
        if (!who.isEmpty())
            lines << who;
    }
    return lines;
}
