/*
 * Routes a data source's signals to the callbacks a control installs, and the control's edits back
 * to the field. Signals about data end in DataChanged, which forgets pending text and has the
 * control show the field; signals about state end in EditingChanged. In the other direction Edit
 * opens the dataset for change, SetModified marks text as pending, and updateData reaches
 * UpdateRecord, which has it written. Both directions share m_modified, while m_inEdit holds back
 * refreshes as Edit runs.
 */
#include "fielddatalink.h"

#include <core/data/dataset.h>
#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/db/fberror.h>
#include <core/ui/Dlgs.h>

#include <QWidget>

TFieldDataLink::TFieldDataLink(QWidget *control) : QObject(control)
{
}

TDataSource *TFieldDataLink::DataSource() const
{
    return m_source;
}

void TFieldDataLink::SetDataSource(TDataSource *source)
{
    if (source == m_source)
        return;
    // The old source must go silent first, or its signals would go on refreshing a control now
    // bound elsewhere.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_source = source;
    if (source) {
        m_connections = {
            connect(source, &TDataSource::activeChanged, this, [this] {
                EditingChanged();
                DataChanged();
            }),
            connect(source, &TDataSource::dataSetChanged, this,
                    [this] {
                        EditingChanged();
                        DataChanged();
                    }),
            connect(source, &TDataSource::dataSetScrolled, this, &TFieldDataLink::DataChanged),
            connect(source, &TDataSource::recordChanged, this,
                    [this](TField *changed) {
                        // A null argument refreshes the control whatever field it shows; a change
                        // of some other field leaves a plain field's pending text alone.
                        const TField *field = Field();
                        // A look-up or calculated field follows the fields it is made of.
                        if (!changed || changed == field || (field && field->IsCalculated()))
                            DataChanged();
                    }),
            connect(source, &TDataSource::stateChanged, this, &TFieldDataLink::EditingChanged),
            connect(source, &TDataSource::updateData, this, &TFieldDataLink::UpdateRecord),
            connect(source, &QObject::destroyed, this,
                    [this] {
                        // QPointer is cleared before destroyed is emitted, so Field() is already
                        // null here and the control shows empty.
                        m_connections.clear();
                        EditingChanged();
                        DataChanged();
                    }),
        };
    }
    EditingChanged();
    DataChanged();
}

void TFieldDataLink::SetFieldName(const QString &name)
{
    if (name == m_fieldName)
        return;
    m_fieldName = name;
    EditingChanged();
    DataChanged();
}

TField *TFieldDataLink::Field() const
{
    // Looked up on each call and not stored, so a closed or replaced dataset leaves no stale field
    // pointer in the link.
    TDataSet *dataSet = DataSet();
    return dataSet && dataSet->Active() && !m_fieldName.isEmpty() ? dataSet->FindField(m_fieldName) : nullptr;
}

TDataSet *TFieldDataLink::DataSet() const
{
    return m_source ? m_source->DataSet() : nullptr;
}

bool TFieldDataLink::Active() const
{
    TDataSet *dataSet = DataSet();
    return dataSet && dataSet->Active();
}

void TFieldDataLink::SetReadOnly(bool on)
{
    if (on == m_readOnly)
        return;
    m_readOnly = on;
    EditingChanged();
}

bool TFieldDataLink::Editing() const
{
    const TDataSetState state = m_source ? m_source->State() : dsInactive;
    return state == dsEdit || state == dsInsert;
}

bool TFieldDataLink::CanModify() const
{
    const TField *field = Field();
    if (m_readOnly || !field || field->ReadOnly() || !field->DataSet()->CanModify())
        return false;
    if (field->FieldKind() == fkCalculated)
        return false;
    // A field was found, so m_source cannot be null here. With AutoEdit off, a browsing dataset
    // gives false until something else puts it into edit.
    return Editing() || (m_source->AutoEdit() && m_source->State() == dsBrowse);
}

bool TFieldDataLink::Edit()
{
    if (!CanModify())
        return false;
    if (!Editing()) {
        // Entering edit can signal a data change; without this flag DataChanged would overwrite
        // the text being typed with the stored value.
        m_inEdit = true;
        const bool done = Run([this] { m_source->Edit(); });
        m_inEdit = false;
        if (!done)
            return false;
        EditingChanged();
    }
    // The state is asked again: a call that raised no error is not taken as proof that the dataset
    // is in edit.
    return Editing();
}

void TFieldDataLink::Reset()
{
    m_modified = false;
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::UpdateRecord()
{
    if (!m_modified || !Field())
        return;
    if (OnUpdateData)
        OnUpdateData();
    // Reached only when the callback did not throw, so text the field refused stays pending.
    m_modified = false;
}

bool TFieldDataLink::Run(const std::function<void()> &change)
{
    // DatabaseError is itself a std::exception, so the general handler has to stay last.
    try {
        change();
        return true;
    } catch (const EAbort &) {
    } catch (const DataSetError &error) {
        ShowMessageKind(error.message(), QString(), MessageIcon::Error);
    } catch (const fb::DatabaseError &error) {
        ShowMessageKind(error.message(), QString(), MessageIcon::Error);
    } catch (const std::exception &error) {
        ShowMessageKind(QString::fromLocal8Bit(error.what()), QString(), MessageIcon::Error);
    }
    return false;
}

void TFieldDataLink::DataChanged()
{
    if (m_inEdit)
        return;
    m_modified = false;
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::EditingChanged()
{
    if (OnEditingChange)
        OnEditingChange();
}
