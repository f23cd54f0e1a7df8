/*
 * Fills a combo box from one dataset and binds its selection to a field of another. Changes of the
 * list source, the field names or the editing state lead to Follow, which points an internal data
 * source at the current list dataset or rebuilds the list when only the names differ. That data
 * source's signals also lead to RebuildList, which ends in ShowField so that the selection matches
 * the new items. A user's choice runs the other way, through Pick into the key field. While
 * m_showing is set, Pick ignores index changes made by the code itself.
 */
#include "dblookupcombobox.h"

#include "fielddatalink.h"

#include <core/data/dataset.h>
#include <core/data/datasource.h>
#include <core/data/field.h>

#include <QAbstractItemView>

TDBLookupComboBox::TDBLookupComboBox(QWidget *parent)
    : QComboBox(parent), TFieldBinding(new TFieldDataLink(this)), m_listLink(new TDataSource(this))
{
    m_link->OnDataChange = [this] { ShowField(); };
    // Follow is called here too, because a look-up field brings its own list dataset and names.
    m_link->OnEditingChange = [this] {
        setEnabled(m_link->CanModify());
        Follow();
    };
    connect(m_listLink, &TDataSource::activeChanged, this, &TDBLookupComboBox::RebuildList);
    connect(m_listLink, &TDataSource::dataSetChanged, this, &TDBLookupComboBox::RebuildList);
    connect(this, &QComboBox::activated, this, &TDBLookupComboBox::Pick);
    setEnabled(false);
}

TDataSource *TDBLookupComboBox::ListSource() const
{
    return m_listSource;
}

void TDBLookupComboBox::SetListSource(TDataSource *source)
{
    // The old source must be disconnected first, or its later changes would still call Follow.
    if (m_listSource)
        disconnect(m_listSource, nullptr, this, nullptr);
    m_listSource = source;
    if (source) {
        // The list source may be pointed at another dataset later.
        connect(source, &TDataSource::activeChanged, this, &TDBLookupComboBox::Follow);
        connect(source, &TDataSource::dataSetChanged, this, &TDBLookupComboBox::Follow);
    }
    Follow();
}

void TDBLookupComboBox::SetKeyField(const QString &name)
{
    m_keyField = name;
    Follow();
}

void TDBLookupComboBox::SetListField(const QString &name)
{
    m_listField = name;
    Follow();
}

QVariant TDBLookupComboBox::KeyValue() const
{
    const TField *target = KeyTarget();
    return target ? target->Value() : QVariant();
}

void TDBLookupComboBox::DataControlCloseUp()
{
    if (!view()->isVisible())
        return;
    // The highlighted row is read while the popup is still open; an unchanged row is not picked
    // again, so the record is not put into edit for nothing.
    const int index = view()->currentIndex().row();
    hidePopup();
    if (index >= 0 && index != currentIndex())
        Pick(index);
}

TDataSet *TDBLookupComboBox::ListDataSet() const
{
    const TField *field = Field();
    if (field && field->FieldKind() == fkLookup)
        return field->LookupDataSet();
    return m_listSource ? m_listSource->DataSet() : nullptr;
}

QString TDBLookupComboBox::ListKeyName() const
{
    const TField *field = Field();
    return field && field->FieldKind() == fkLookup ? field->LookupKeyFields() : m_keyField;
}

QString TDBLookupComboBox::ListTextName() const
{
    const TField *field = Field();
    if (field && field->FieldKind() == fkLookup)
        return field->LookupResultField();
    return m_listField.isEmpty() ? m_keyField : m_listField;
}

TField *TDBLookupComboBox::KeyTarget() const
{
    TField *field = Field();
    if (field && field->FieldKind() == fkLookup)
        return field->DataSet()->FindField(field->KeyFields());
    return field;
}

void TDBLookupComboBox::Follow()
{
    TDataSet *list = ListDataSet();
    // A new dataset reaches RebuildList through m_listLink's signals; the same dataset under other
    // names raises none, so the list is rebuilt directly.
    if (m_listLink->DataSet() != list)
        m_listLink->SetDataSet(list);
    else if (m_builtKey != ListKeyName() || m_builtText != ListTextName())
        RebuildList();
}

void TDBLookupComboBox::RebuildList()
{
    TDataSet *list = m_listLink->DataSet();
    const TField *key = list && list->Active() ? list->FindField(ListKeyName()) : nullptr;
    const TField *text = list && list->Active() ? list->FindField(ListTextName()) : nullptr;
    m_builtKey = ListKeyName();
    m_builtText = ListTextName();
    m_showing = true;
    clear();
    if (key && text) {
        for (int row = 0; row < list->RecordCount(); ++row)
            addItem(list->DisplayTextAt(row, *text), list->ValueAt(row, *key));
    }
    m_showing = false;
    ShowField();
}

void TDBLookupComboBox::ShowField()
{
    const QVariant key = KeyValue();
    int index = -1;
    // A null key selects nothing, and so does a key missing from the list. With item keys 10, 20
    // and 30, a value of 20 gives index 1 and 40 leaves -1; of duplicate keys the first wins.
    if (!key.isNull()) {
        for (int i = 0; i < count() && index < 0; ++i) {
            if (VariantsEqual(itemData(i), key))
                index = i;
        }
    }
    m_showing = true;
    setCurrentIndex(index);
    m_showing = false;
}

void TDBLookupComboBox::Pick(int index)
{
    if (m_showing || index < 0)
        return;
    const QVariant key = itemData(index);
    if (m_link->Edit()) {
        TFieldDataLink::Run([this, &key] {
            TField *target = KeyTarget();
            if (!target)
                return;
            target->SetValue(key);
            if (TDataSet *list = m_listLink->DataSet())
                list->Locate(ListKeyName(), key);
        });
    }
    // After a refused edit this puts the selection back to the key the field still holds.
    ShowField();
}
