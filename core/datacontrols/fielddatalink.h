#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;
class TDataSet;
class TDataSource;
class TField;

// The binding every single-field control shares: it follows a data source, finds
// the named field while the dataset is open, tells the control when to show the
// field again, when its editability changed and when to write pending text, and
// puts the dataset into edit before the control's first change.
class TFieldDataLink final : public QObject
{
    Q_OBJECT
public:
    explicit TFieldDataLink(QWidget *control);

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    // The field while the dataset is open; null otherwise or when no field has the name.
    TField *Field() const;
    TDataSet *DataSet() const;
    bool Active() const;
    // The control's own read-only property.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on);
    // The dataset is in edit or insert.
    bool Editing() const;
    // The user may change the field: an open dataset that can modify, a writable
    // field that is not calculated, a control that is not read-only, and the
    // dataset in edit or insert or its source on AutoEdit.
    bool CanModify() const;
    // Called before the control's first change: puts the dataset into edit when
    // AutoEdit allows it. The control is not refreshed meanwhile, so typed text
    // stays. True when the field may be changed now.
    bool Edit();
    // The control holds a change not yet written into the field.
    bool Modified() const { return m_modified; }
    void SetModified() { m_modified = true; }
    // Drops the pending change and shows the field again.
    void Reset();
    // Writes a pending change through OnUpdateData; errors propagate.
    void UpdateRecord();
    // Runs a change coming from the user: a refusal (EAbort) stays silent, other
    // errors are shown as a message. False when it failed.
    static bool Run(const std::function<void()> &change);

    // Show the field's value (called with a null field too: show empty).
    std::function<void()> OnDataChange;
    // Editability or the active state changed.
    std::function<void()> OnEditingChange;
    // Write the control's pending text into the field.
    std::function<void()> OnUpdateData;

private:
    void DataChanged();
    void EditingChanged();

    QPointer<TDataSource> m_source;
    QString m_fieldName;
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_inEdit = false;
    QList<QMetaObject::Connection> m_connections;
};
