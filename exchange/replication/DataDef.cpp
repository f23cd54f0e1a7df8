/*
 * Holds the data dictionary in memory: tables, their fields, and the constraints derived from the
 * fields' flags. AddTable comes first, then AddField for each field, which finds its table by key
 * and files the field under the primary key, match key or reference it belongs to. Tables refer to
 * one another by index, and a field's reference is resolved once, when the field is added. Texts
 * are cut to the limits of DataDefLimit on entry.
 */
#include "DataDef.h"

#include <core/numbers/TextHelpers.h>
#include <core/text/textparsers.h>

namespace {

// A table key or referenced column as compared: every blank removed, upper case.
QString NormalisedKey(const QString &text)
{
    return RemoveSpaces(text).toUpper();
}

void AppendFlatFields(const TTRec &table, std::vector<TFRec *> &list)
{
    for (const auto &field : table.Fields) {
        list.push_back(field.get());
        // Only the first field of a composite reference names a table; the further ones name that
        // first field and normally have RefTable -1. The referenced table is thus unfolded once,
        // not once per field.
        if ((field->Flags & DataFieldFlag::Reference) && field->RefTable != -1) {
            if (const TTRec *referenced = table.Owner->GetTable(field->RefTable))
                AppendFlatFields(*referenced, list);
        }
    }
}

} // namespace

TTRec::TTRec(T_DataDef *owner)
    : Owner(owner)
{
}

TTRec::~TTRec() = default;

TFRec *TTRec::AddFieldDef()
{
    // Each field is allocated on its own, so pointers handed out earlier stay valid when the
    // vector grows.
    Fields.push_back(std::make_unique<TFRec>());
    return Fields.back().get();
}

TCnRec *TTRec::AddConstraint()
{
    Constraints.push_back(std::make_unique<TCnRec>());
    return Constraints.back().get();
}

TCnRec *TTRec::FindConstraint(quint8 kind, const QString &text)
{
    for (const auto &constraint : Constraints) {
        if (constraint->Kind != kind)
            continue;
        // Primary and match key exist once per table, so the kind alone decides and text is
        // ignored.
        if (kind != DataConstraintKind::Reference)
            return constraint.get();
        // An exact comparison with the stored name, which is upper case and cut to its limit; a
        // further field must give the first one's name in that form.
        if (!constraint->FieldNames.isEmpty() && constraint->FieldNames.first() == text)
            return constraint.get();
    }
    TCnRec *constraint = AddConstraint();
    constraint->Kind = kind;
    return constraint;
}

int TTRec::IndexOfField(const QString &name) const
{
    const QString wanted = NormalisedKey(name);
    for (size_t i = 0; i < Fields.size(); ++i) {
        if (Fields[i]->Name == wanted)
            return int(i);
    }
    return -1;
}

TFRec *TTRec::FindField(const QString &name) const
{
    const int index = IndexOfField(name);
    return index < 0 ? nullptr : Fields[size_t(index)].get();
}

const std::vector<TFRec *> &TTRec::GetFieldList()
{
    // The vector is reused, so a list returned by an earlier call changes with this one.
    FieldList.clear();
    AppendFlatFields(*this, FieldList);
    return FieldList;
}

T_DataDef::T_DataDef() = default;

T_DataDef::~T_DataDef() = default;

void T_DataDef::AddTable(
    const QString &key, const QString &caption, quint8 kind, const QString &masterKey, const QString &filter)
{
    Tables.push_back(std::make_unique<TTRec>(this));
    TTRec &table = *Tables.back();
    // Key is normalised and cut first, and TableName is taken from the result: " item, b" gives
    // the key ITEM,B and the table name ITEM.
    table.Key = NormalisedKey(key).left(DataDefLimit::Key);
    table.Caption = caption.left(DataDefLimit::Caption);
    table.MasterKey = masterKey.left(DataDefLimit::MasterKey);
    table.Filter = filter.left(DataDefLimit::Filter);
    table.Kind = kind;
    qsizetype pos = 0;
    QString tableName;
    NextCsvToken(pos, table.Key, tableName, QLatin1Char(','));
    table.TableName = tableName.left(DataDefLimit::TableName);
}

void T_DataDef::AddField(const QString &tableKey, const QString &fieldName, const QString &caption,
    quint8 fieldType, qint32 size, quint8 options, quint16 flags, const QVariant &defaultValue,
    const QString &refTable, const QString &refField)
{
    const int ownIndex = IndexOfTable(tableKey);
    // Looked up now and not later: a referenced table has to be added before the field, or
    // RefTable stays -1.
    const int refIndex = IndexOfTable(refTable);
    if (ownIndex == -1)
        return;
    TTRec &table = *Tables[size_t(ownIndex)];
    TFRec &field = *table.AddFieldDef();
    field.Name = fieldName.toUpper().left(DataDefLimit::FieldName);
    field.Caption = caption.left(DataDefLimit::FieldCaption);
    field.FieldType = fieldType;
    field.Size = size;
    field.Options = options;
    field.Flags = flags;
    field.DefaultValue = defaultValue;
    field.TableIndex = ownIndex;
    field.RefTable = refIndex;
    field.RefField = NormalisedKey(refField).left(DataDefLimit::RefField);
    // Without a column of its own the reference points to the column of the same name.
    if (field.RefField.isEmpty())
        field.RefField = field.Name;

    // The flags are tested one by one, so a field may join several constraints. Fields enter each
    // in the order they are added.
    if (flags & DataFieldFlag::PrimaryKey)
        table.FindConstraint(DataConstraintKind::PrimaryKey, QString())->FieldNames.append(field.Name);
    if (flags & DataFieldFlag::MatchKey)
        table.FindConstraint(DataConstraintKind::MatchKey, QString())->FieldNames.append(field.Name);
    if (flags & DataFieldFlag::Reference) {
        // For a first field refTable is a table key, which normally matches no field name, so a
        // new constraint is made. A further field passes the first field's name and joins that
        // constraint, keeping FieldNames and RefFieldNames in step.
        TCnRec *reference = table.FindConstraint(DataConstraintKind::Reference, refTable);
        reference->FieldNames.append(field.Name);
        reference->RefFieldNames.append(field.RefField);
        // Only the first field sets the table; a further one would overwrite it with the index of
        // a text that names a field.
        if (reference->FieldNames.size() == 1)
            reference->RefTable = refIndex;
    }
}

int T_DataDef::IndexOfTable(const QString &text) const
{
    const QString wanted = NormalisedKey(text);
    for (size_t i = 0; i < Tables.size(); ++i) {
        if (Tables[i]->Key == wanted)
            return int(i);
    }
    return -1;
}

TTRec *T_DataDef::GetTable(int index) const
{
    if (index < 0 || index >= TableCount())
        return nullptr;
    return Tables[size_t(index)].get();
}

int T_DataDef::TableCount() const
{
    return int(Tables.size());
}

QString T_DataDef::GetTableList(quint8 mask) const
{
    QString list;
    for (size_t i = 0; i < Tables.size(); ++i) {
        // The number is the position in Tables, not in this list, so it can be passed to GetTable
        // even when tables are left out.
        if (Tables[i]->Kind & mask)
            list += QString::number(i) + QLatin1Char('=') + Tables[i]->Caption + QLatin1String("\r\n");
    }
    return list;
}
