#pragma once

#include "fieldbinding.h"

#include <QCheckBox>

// A check box over a field: checked when the value is one of ValueChecked
// (alternatives separated by ";", compared without case), unchecked when one of
// ValueUnchecked, grayed otherwise (Null included). A click writes the first
// alternative at once; a boolean field takes true or false.
class TDBCheckBox final : public QCheckBox, public TFieldBinding
{
    Q_OBJECT
public:
    explicit TDBCheckBox(QWidget *parent = nullptr);

    QString ValueChecked() const { return m_valueChecked; }
    void SetValueChecked(const QString &value);
    QString ValueUnchecked() const { return m_valueUnchecked; }
    void SetValueUnchecked(const QString &value);

protected:
    void nextCheckState() override;

private:
    void ShowField();
    Qt::CheckState FieldState() const;

    QString m_valueChecked = QStringLiteral("T");
    QString m_valueUnchecked = QStringLiteral("F");
};
