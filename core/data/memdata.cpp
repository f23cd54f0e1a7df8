/*
 * Keeps records in memory, numbers them and, once a sort field is set, holds them in its order.
 * Changing a sort setting reorders the whole list, while a post only searches for the place of one
 * record. Both go through the same comparison, and the search relies on the other records being
 * sorted already.
 */
#include "memdata.h"

#include "dataset_p.h"

#include <algorithm>

TdxMemData::TdxMemData(QObject *parent) : TDataSet(parent)
{
    TField &recId = AddField(QStringLiteral("RecId"), ftInteger);
    recId.SetVisible(false);
}

void TdxMemData::SetSortedField(const QString &name)
{
    m_sortedField = name;
    Sort();
}

void TdxMemData::SetSortOptions(TSortOptions options)
{
    m_sortOptions = options;
    Sort();
}

void TdxMemData::InternalOpen()
{
    // Numbering starts again at 1 with each opening, as the dataset opens without records.
    m_lastRecId = 0;
    for (int i = 0; i < FieldCount(); ++i) {
        const TField *field = Field(i);
        if (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc)
            BindColumn(field->FieldName(), field->DataType(), field->Size(), false);
    }
    EndBinding();
    EndFetching();
}

void TdxMemData::InitRecord(TRecordValues &values)
{
    values[static_cast<size_t>(FieldSlot(FieldByName(QStringLiteral("RecId"))))] = static_cast<int>(++m_lastRecId);
}

bool TdxMemData::Before(const QVariant &a, const QVariant &b) const
{
    // Null sorts first in both directions, because this returns before soDesc is looked at; two
    // Nulls count as equal.
    if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();
    int order = 0;
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString) {
        const Qt::CaseSensitivity cs = m_sortOptions.testFlag(soCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        order = a.toString().compare(b.toString(), cs);
    } else {
        const QPartialOrdering c = QVariant::compare(a, b);
        order = c == QPartialOrdering::Less ? -1 : c == QPartialOrdering::Greater ? 1 : 0;
    }
    return m_sortOptions.testFlag(soDesc) ? order > 0 : order < 0;
}

// Searches by halves in the list as it is without the posted row. With the keys 10, 40, 20, 30 and
// row 1 posted, the others are 10, 20, 30 and the answer is 3. An equal key goes after those
// already there.
int TdxMemData::PostedPosition(int row)
{
    const TField *field = m_sortedField.isEmpty() ? nullptr : FindField(m_sortedField);
    if (!field)
        return row;
    // The other records are in order: the first one the posted record sorts before.
    const QVariant key = ValueAt(row, *field);
    const auto other = [row](int k) { return k < row ? k : k + 1; };
    int low = 0;
    int high = RecordCount() - 1;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (Before(key, ValueAt(other(middle), *field)))
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

void TdxMemData::Sort()
{
    const TField *field = m_sortedField.isEmpty() || !Active() ? nullptr : FindField(m_sortedField);
    if (!field)
        return;
    CheckBrowseMode();
    const TBookmark current = Bookmark();
    const int slot = FieldSlot(*field);
    std::vector<TRecord> &rows = d->rows.Whole();
    std::stable_sort(rows.begin(), rows.end(), [this, slot](const TRecord &a, const TRecord &b) {
        return Before(a.Value(slot), b.Value(slot));
    });
    // Sorting changes row numbers, so the cursor finds its record again by bookmark.
    const int row = d->rows.FindId(current);
    d->cur = row < 0 ? d->cur : row;
    NotifyDataSetChanged();
}
