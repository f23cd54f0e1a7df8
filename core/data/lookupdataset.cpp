/*
 * Turns text lines into records when the dataset opens and searches them by walking from the first
 * row. Both searches need browse mode and move the cursor, onto the matching row or to the end
 * when nothing matches. They differ in how they compare: one compares texts, the other compares
 * values.
 */
#include "lookupdataset.h"

#include "dataset_p.h"

TLookupDataSet::TLookupDataSet(QObject *parent) : TDataSet(parent)
{
}

TLookupDataSet::TLookupDataSet(const QStringList &lines, QObject *parent) : TDataSet(parent), m_data(lines)
{
}

void TLookupDataSet::InternalOpen()
{
    const int keySlot = BindColumn(QStringLiteral("Key"), ftString, 16, false);
    const int valueSlot = BindColumn(QStringLiteral("Value"), ftString, 63, false);
    EndBinding();
    for (const QString &line : m_data) {
        // Only the first "=" splits the line, so "A=B=C" gives the key "A" and the value "B=C"; a
        // line without one is all key.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? line : line.left(eq)).left(16);
        const QString value = eq < 0 ? QString() : line.mid(eq + 1).left(63);
        TRecordValues values(static_cast<size_t>(SlotCount()));
        // An empty part leaves its slot an invalid QVariant, so the field is Null rather than an
        // empty text.
        if (!key.isEmpty())
            values[static_cast<size_t>(keySlot)] = key;
        if (!value.isEmpty())
            values[static_cast<size_t>(valueSlot)] = value;
        AddRecord(std::move(values));
    }
    EndFetching();
}

bool TLookupDataSet::Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    CheckBrowseMode();
    // A Null search value returns before any scrolling, so the cursor stays where it was.
    if (keyValues.isNull() || !keyValues.isValid())
        return false;
    const TField &field = FieldByName(keyFields);
    QString wanted = keyValues.toString();
    if (options.testFlag(loCaseInsensitive))
        wanted = wanted.toUpper();
    for (int row = 0; row < RecordCount(); ++row) {
        QString text = ValueAt(row, field).toString();
        // Searching for "AB" cuts "ABC" to "AB", which then matches.
        if (options.testFlag(loPartialKey))
            text.truncate(wanted.size());
        if (text == wanted) {
            ScrollTo(row, false);
            return true;
        }
    }
    ScrollTo(RecordCount() - 1, true);
    return false;
}

QVariant TLookupDataSet::Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    CheckBrowseMode();
    if (keyValues.isNull() || !keyValues.isValid())
        return {};
    const TField &key = FieldByName(keyFields);
    const TField &result = FieldByName(resultFields);
    for (int row = 0; row < RecordCount(); ++row) {
        if (VariantsEqual(ValueAt(row, key), keyValues)) {
            ScrollTo(row, false);
            return ValueAt(row, result);
        }
    }
    ScrollTo(RecordCount() - 1, true);
    return {};
}
