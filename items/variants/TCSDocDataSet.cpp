/*
 * Condenses document lines into one group row per item, with one detail row per line beneath it,
 * and writes the result back. Loaded() must run first to create the fields of both memory tables;
 * LoadLines() then fills them, linking each detail's ID to the RecId of its group. SaveLines()
 * carries the quantity from the detail and the price and discount from the group, matching lines
 * by IS_ID. It closes the details at the end, so a further save does nothing until LoadLines() has
 * run again.
 */
#include "TCSDocDataSet.h"

#include "ControlsFrozen.h"

#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/numbers/Rounding.h>

#include <QStringList>

#include <algorithm>
#include <utility>

namespace {

const QString GroupKey = QStringLiteral("ID");
const QString RecIdName = QStringLiteral("RecId");

// A line field of another type gets no counterpart in the groups or details, so CopyValues()
// passes over it.
bool Copyable(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftSmallint:
    case ftInteger:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime:
        return true;
    default:
        return false;
    }
}

// A missing field counts as 0, so the sums also work on lines that lack one of the amounts.
double FloatOf(const TDataSet &dataSet, const QString &name)
{
    const TField *field = dataSet.FindField(name);
    return field ? field->AsFloat() : 0.0;
}

void SetIfPresent(TDataSet &dataSet, const QString &name, const QVariant &value)
{
    if (TField *field = dataSet.FindField(name))
        field->SetValue(value);
}

// Copies the values of the fields both datasets have, data fields only.
void CopyValues(TDataSet &target, const TDataSet &source, const QStringList &names)
{
    for (const QString &name : names) {
        const TField *from = source.FindField(name);
        TField *to = target.FindField(name);
        // RecId is the memory table's own row key and the link between group and details, so it
        // must not be overwritten with a copied value.
        if (from && to && to->FieldKind() == fkData && name != RecIdName)
            to->SetValue(from->Value());
    }
}

QStringList FieldNames(const TDataSet &dataSet)
{
    QStringList names;
    const QList<TField *> fields = dataSet.Fields();
    for (const TField *field : fields)
        names.append(field->FieldName());
    return names;
}

// Takes a dataset's own event handlers away for the object's lifetime.
class HandlersSuspended final
{
public:
    explicit HandlersSuspended(TDataSet &dataSet)
        : m_dataSet(dataSet)
    {
        for (TDataSet::TDataSetNotifyEvent *event : events())
            m_saved.push_back(std::exchange(*event, nullptr));
    }
    ~HandlersSuspended()
    {
        // The handlers go back by position, so events() has to list them in the same order on both
        // calls.
        auto saved = m_saved.begin();
        for (TDataSet::TDataSetNotifyEvent *event : events())
            *event = std::move(*saved++);
    }
    HandlersSuspended(const HandlersSuspended &) = delete;
    HandlersSuspended &operator=(const HandlersSuspended &) = delete;

private:
    std::vector<TDataSet::TDataSetNotifyEvent *> events()
    {
        TDataSet &d = m_dataSet;
        // BeforeDelete is not in this list, so the deletion of a group's details stays active
        // while the others are suspended.
        return { &d.BeforeEdit, &d.AfterEdit, &d.BeforeInsert, &d.AfterInsert, &d.BeforePost, &d.AfterPost,
            &d.BeforeRefresh, &d.AfterRefresh, &d.BeforeScroll, &d.AfterScroll, &d.OnCalcFields,
            &d.OnNewRecord };
    }

    TDataSet &m_dataSet;
    std::vector<TDataSet::TDataSetNotifyEvent> m_saved;
};

} // namespace

TCSDocDataSet::TCSDocDataSet(QObject *parent)
    : QObject(parent)
    , m_groups(new TdxMemData(this))
    , m_details(new TdxMemData(this))
{
    m_groups->SetName(QStringLiteral("CSDocGroups"));
    m_details->SetName(QStringLiteral("DocDetMDS"));
}

TCSDocDataSet::~TCSDocDataSet() = default;

TDataSet *TCSDocDataSet::DataSet() const
{
    return m_lines;
}

void TCSDocDataSet::SetDataSet(TDataSet *lines)
{
    m_lines = lines;
}

// Adds the fields the target does not have yet, with the source's display settings. Names in
// skipped, RecId and types outside Copyable() are left out.
void TCSDocDataSet::CopyFields(TDataSet &target, const TDataSet &source, const QStringList &skipped)
{
    const QList<TField *> fields = source.Fields();
    for (const TField *from : fields) {
        const QString name = from->FieldName();
        if (skipped.contains(name) || name == RecIdName || target.FindField(name)
            || !Copyable(from->DataType()))
            continue;
        // Lookup and calculated fields keep their kind; any other kind becomes a plain data field,
        // which CopyValues() can fill.
        TField &to = from->FieldKind() == fkLookup
            ? target.AddLookupField(name, from->DataType(), from->Size(), from->KeyFields(),
                from->LookupDataSet(), from->LookupKeyFields(), from->LookupResultField())
            : target.AddField(name, from->DataType(), from->Size(),
                from->FieldKind() == fkCalculated ? fkCalculated : fkData);
        to.SetDisplayFormat(from->DisplayFormat());
        to.SetCurrency(from->Currency());
        to.SetReadOnly(from->ReadOnly());
        to.SetRequired(from->Required());
        to.SetDisplayWidth(from->DisplayWidth());
        to.SetDisplayLabel(from->DisplayLabel());
        to.SetVisible(from->Visible());
    }
}

void TCSDocDataSet::Loaded()
{
    if (!m_lines)
        return;
    m_details->Close();
    m_groups->Close();
    // The ID field shows that the set-up was already done. A second pass would wrap the
    // BeforeDelete handler below around itself.
    if (!m_details->FindField(GroupKey)) {
        m_details->AddField(GroupKey, ftInteger);
        static const QStringList detailFields { QStringLiteral("IP_ID"), QStringLiteral("IS_ID"),
            QStringLiteral("IT_ID"), QStringLiteral("IP_COLOR"), QStringLiteral("IP_SIZE"),
            QStringLiteral("IT_BARCODE"), QStringLiteral("IS_QUANT"), QStringLiteral("IS_PRICE"),
            QStringLiteral("IS_DISCP"), QStringLiteral("IS_VALUE") };
        // CopyFields() takes names to skip, so the wanted list is turned round: whatever is not a
        // detail field is skipped.
        QStringList others = FieldNames(*m_lines);
        others.removeIf([](const QString &name) { return detailFields.contains(name); });
        CopyFields(*m_details, *m_lines, others);
        // These fields differ between the lines of one item, so a group row has no single value
        // for them.
        CopyFields(*m_groups, *m_lines,
            { QStringLiteral("IT_BARCODE"), QStringLiteral("IP_COLOR"), QStringLiteral("IP_SIZE"),
                QStringLiteral("IP_ID"), QStringLiteral("IS_ID") });
        // A handler assigned before Loaded() is kept and runs after the details are gone. One
        // assigned later replaces this function, and the details of a deleted group would then
        // remain.
        TDataSet::TDataSetNotifyEvent formHandler = std::move(m_groups->BeforeDelete);
        m_groups->BeforeDelete = [this, formHandler](TDataSet &groups) {
            DeleteDetails(groups.FieldByName(RecIdName).AsInteger());
            if (formHandler)
                formHandler(groups);
        };
    }
    m_groups->Open();
}

// Searches anew after each delete until no detail of the group is left. SaveLines() then finds no
// detail for the lines concerned and deletes them too.
void TCSDocDataSet::DeleteDetails(int groupId)
{
    if (!m_details->Active())
        return;
    m_details->CheckBrowseMode();
    while (m_details->Locate(GroupKey, groupId))
        m_details->Delete();
}

void TCSDocDataSet::LoadLines()
{
    if (!m_lines)
        return;
    TDataSet &lines = *m_lines;
    HandlersSuspended suspended(*m_groups);
    ControlsFrozen frozenGroups(*m_groups);
    ControlsFrozen frozenLines(lines);
    // An edit still open on the lines is discarded, not posted, before they are read.
    if (lines.State() == dsEdit || lines.State() == dsInsert)
        lines.Cancel();
    m_details->Close();
    m_details->Open();
    m_groups->Close();
    m_groups->Open();
    const QStringList groupNames = FieldNames(*m_groups);
    const QStringList detailNames = FieldNames(*m_details);
    const QString itemId = QStringLiteral("IT_ID");
    const QString quantity = QStringLiteral("IS_QUANT");
    const QString value = QStringLiteral("IS_VALUE");
    for (lines.First(); !lines.Eof(); lines.Next()) {
        const QVariant item = lines.FindField(itemId) ? lines.FieldByName(itemId).Value() : QVariant();
        // Lines of one item share a group wherever they stand in the document; the first of them
        // supplies the group's other fields.
        if (!m_groups->IsEmpty() && m_groups->Locate(itemId, item)) {
            m_groups->Edit();
        } else {
            m_groups->Append();
            CopyValues(*m_groups, lines, groupNames);
            // CopyValues() has just brought in the first line's amounts, and they are added again
            // below; without the reset that line would count twice.
            SetIfPresent(*m_groups, quantity, 0.0);
            SetIfPresent(*m_groups, value, 0.0);
            SetIfPresent(*m_groups, QStringLiteral("IS_DISCP"), 0.0);
        }
        const double sumQuantity = FloatOf(*m_groups, quantity) + FloatOf(lines, quantity);
        const double sumValue = FloatOf(*m_groups, value) + FloatOf(lines, value);
        SetIfPresent(*m_groups, quantity, sumQuantity);
        SetIfPresent(*m_groups, value, sumValue);
        // The group price is the average over its lines: 2 pieces for 20 and 3 for 45 give 65 / 5
        // = 13. Quantities that cancel out, such as 2 and -2, give price 0 instead of a division
        // by zero.
        SetIfPresent(*m_groups, QStringLiteral("IS_PRICE"),
            SignWithTolerance(sumQuantity) != 0 ? sumValue / sumQuantity : 0.0);
        m_groups->Post();
        const int groupId = m_groups->FieldByName(RecIdName).AsInteger();
        m_details->Append();
        CopyValues(*m_details, lines, detailNames);
        m_details->FieldByName(GroupKey).SetAsInteger(groupId);
        m_details->Post();
    }
    m_groups->First();
}

// Existing lines are updated or deleted first, then details without an IS_ID are appended. Lines
// that OnValidRecord refuses are left as they are.
void TCSDocDataSet::SaveLines()
{
    if (!m_lines || !m_details->Active())
        return;
    TDataSet &lines = *m_lines;
    ControlsFrozen frozenGroups(*m_groups);
    ControlsFrozen frozenLines(lines);
    m_groups->CheckBrowseMode();
    lines.CheckBrowseMode();
    const QString lineId = QStringLiteral("IS_ID");
    const QString quantity = QStringLiteral("IS_QUANT");
    int index = 0;
    // The index moves on only when the line is kept, since a delete brings the next line to the
    // same position.
    while (index < lines.RecordCount()) {
        lines.SetRecNo(index + 1);
        if (OnValidRecord && !OnValidRecord(lines)) {
            ++index;
            continue;
        }
        const int id = lines.FindField(lineId) ? lines.FieldByName(lineId).AsInteger() : 0;
        // The detail has to be located first, because its ID is then used to find the group. A
        // line without an IS_ID is deleted here and comes back below from its own detail.
        if (id != 0 && m_details->Locate(lineId, id)
            && m_groups->Locate(RecIdName, m_details->FieldByName(GroupKey).Value())) {
            lines.Edit();
            SetIfPresent(lines, quantity, m_details->FieldByName(quantity).Value());
            // Each line takes its group's price, so lines loaded at 10 and 15 both return at 13
            // when that is the group's average.
            SetIfPresent(lines, QStringLiteral("IS_PRICE"), FloatOf(*m_groups, QStringLiteral("IS_PRICE")));
            SetIfPresent(lines, QStringLiteral("IS_DISCP"), FloatOf(*m_groups, QStringLiteral("IS_DISCP")));
            lines.Post();
            ++index;
        } else {
            lines.Delete();
        }
    }
    static const QStringList fromDetail { QStringLiteral("IP_ID"), QStringLiteral("IT_BARCODE"),
        QStringLiteral("IS_QUANT"), QStringLiteral("IP_SIZE"), QStringLiteral("IP_COLOR") };
    static const QStringList fromGroup { QStringLiteral("IT_ID"), QStringLiteral("VAT_CODE"),
        QStringLiteral("VAT_DATA"), QStringLiteral("IS_PRICE"), QStringLiteral("IS_DISCP"),
        QStringLiteral("IT_CODE"), QStringLiteral("IT_DESC"), QStringLiteral("SZ_ID") };
    for (m_details->First(); !m_details->Eof(); m_details->Next()) {
        // A detail with an IS_ID was dealt with above. A new one with zero quantity adds no line,
        // whereas an existing line set to zero is kept and updated.
        if (m_details->FieldByName(lineId).AsInteger() != 0
            || SignWithTolerance(m_details->FieldByName(quantity).AsFloat()) == 0
            || !m_groups->Locate(RecIdName, m_details->FieldByName(GroupKey).Value()))
            continue;
        lines.Append();
        // Colour, size, barcode and quantity belong to the single detail; item, VAT, price and
        // discount are shared and come from the group.
        CopyValues(lines, *m_details, fromDetail);
        CopyValues(lines, *m_groups, fromGroup);
        lines.Post();
    }
    m_details->Close();
    lines.First();
}
