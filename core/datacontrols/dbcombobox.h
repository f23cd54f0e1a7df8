#pragma once

#include "fieldbinding.h"

#include <QComboBox>

// A combo box whose text is the field's text: picking an item writes it at once;
// an editable combo writes typed text as TDBEdit does (focus leaving, Enter, the
// dataset posting).
class TDBComboBox final : public QComboBox, public TFieldBinding
{
    Q_OBJECT
public:
    explicit TDBComboBox(QWidget *parent = nullptr);

    QStringList Items() const;
    void SetItems(const QStringList &items);
    // An editable combo takes any text besides the items.
    void SetEditable(bool on);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void ShowField();
    void Pick(int index);

    bool m_showing = false;
};
