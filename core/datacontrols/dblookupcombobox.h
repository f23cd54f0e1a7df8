#pragma once

#include "fieldbinding.h"

#include <core/forms/DataControl.h>

#include <QComboBox>
#include <QPointer>

class TDataSet;

// A drop-down list of the ListField texts of the list dataset that stores the
// KeyField value of the picked record in the field. The list comes from
// ListSource, or, for a look-up field, from the field's own look-up definition;
// then the pick goes into the field's key field. The list dataset's cursor moves
// to the picked record.
class TDBLookupComboBox final : public QComboBox, public TFieldBinding, public TDataControl
{
    Q_OBJECT
public:
    explicit TDBLookupComboBox(QWidget *parent = nullptr);

    TDataSource *ListSource() const;
    void SetListSource(TDataSource *source);
    QString KeyField() const { return m_keyField; }
    void SetKeyField(const QString &name);
    QString ListField() const { return m_listField; }
    void SetListField(const QString &name);
    // The key of the shown record (Null when none).
    QVariant KeyValue() const;

    TKind DataControlKind() const override { return DbLookupCombo; }
    TDataSource *DataControlSource() const override { return DataSource(); }
    TField *DataControlField() const override { return Field(); }
    bool DataControlReadOnly() const override { return ReadOnly(); }
    void DataControlCloseUp() override;

private:
    TDataSet *ListDataSet() const;
    QString ListKeyName() const;
    QString ListTextName() const;
    // The field the picked key goes into: the data field, or a look-up field's key field.
    TField *KeyTarget() const;
    // Follows the list dataset and rebuilds the list when its definition changed.
    void Follow();
    void RebuildList();
    void ShowField();
    void Pick(int index);

    TDataSource *m_listLink;
    QPointer<TDataSource> m_listSource;
    QString m_keyField;
    QString m_listField;
    // The key and text field names the list was last built with.
    QString m_builtKey;
    QString m_builtText;
    bool m_showing = false;
};
