#pragma once

#include "fieldbinding.h"

#include <core/forms/DataControl.h>

#include <QLineEdit>

// A one-line editor of a field: shows the display text, the edit text while it
// has the focus, and writes what was typed through the field's SetText when the
// focus leaves, on Enter and when the dataset posts. Escape drops the typed text.
class TDBEdit final : public QLineEdit, public TFieldBinding, public TDataControl
{
    Q_OBJECT
public:
    explicit TDBEdit(QWidget *parent = nullptr);
    // An editor named name of the field of source.
    TDBEdit(QWidget *parent, TDataSource *source, const QString &field, const QString &name);

    TKind DataControlKind() const override { return DbEdit; }
    TDataSource *DataControlSource() const override { return DataSource(); }
    TField *DataControlField() const override { return Field(); }
    bool DataControlReadOnly() const override { return ReadOnly(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void ShowField();
    void UpdateEditable();
    void WriteBack();
};
