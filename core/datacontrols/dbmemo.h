#pragma once

#include "fieldbinding.h"

#include <core/forms/DataControl.h>

#include <QPlainTextEdit>

// A multi-line editor of a text or memo field; writes back as TDBEdit does (focus
// leaving, the dataset posting), Escape drops the typed text.
class TDBMemo final : public QPlainTextEdit, public TFieldBinding, public TDataControl
{
    Q_OBJECT
public:
    explicit TDBMemo(QWidget *parent = nullptr);

    TKind DataControlKind() const override { return DbMemo; }
    TDataSource *DataControlSource() const override { return DataSource(); }
    TField *DataControlField() const override { return Field(); }
    bool DataControlReadOnly() const override { return ReadOnly(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void ShowField();

    bool m_showing = false;
};
