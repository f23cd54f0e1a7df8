/*
 * Keeps a combo box and a field's text in step. A picked item is written at once, while typed text
 * only marks the link modified and is written by UpdateRecord on Enter or when focus leaves.
 * ShowField brings the field's text back, and m_showing keeps the handlers quiet while the code
 * itself changes the box.
 */
#include "dbcombobox.h"

#include "fielddatalink.h"

#include <core/data/field.h>

#include <QKeyEvent>
#include <QLineEdit>

TDBComboBox::TDBComboBox(QWidget *parent) : QComboBox(parent), TFieldBinding(new TFieldDataLink(this))
{
    m_link->OnDataChange = [this] { ShowField(); };
    m_link->OnEditingChange = [this] { setEnabled(m_link->CanModify()); };
    m_link->OnUpdateData = [this] { Field()->SetText(currentText()); };
    connect(this, &QComboBox::activated, this, &TDBComboBox::Pick);
    setEnabled(false);
}

QStringList TDBComboBox::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items.append(itemText(i));
    return items;
}

void TDBComboBox::SetItems(const QStringList &items)
{
    m_showing = true;
    clear();
    addItems(items);
    m_showing = false;
    ShowField();
}

void TDBComboBox::SetEditable(bool on)
{
    setEditable(on);
    if (!on)
        return;
    // Otherwise Enter would add the typed text to the items.
    setInsertPolicy(QComboBox::NoInsert);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString &typed) {
        if (m_showing)
            return;
        if (!m_link->Modified() && !m_link->Edit()) {
            ShowField();
            return;
        }
        // Edit may have refreshed the box with the field's old text, so the user's first keystroke
        // is put back.
        if (currentText() != typed)
            setEditText(typed);
        m_link->SetModified();
    });
    connect(lineEdit(), &QLineEdit::returnPressed, this, [this] {
        TFieldDataLink::Run([this] { m_link->UpdateRecord(); });
    });
    ShowField();
}

void TDBComboBox::keyPressEvent(QKeyEvent *event)
{
    // Escape is taken just while typed text is pending; otherwise it goes on to the combo's usual
    // handling.
    if (event->key() == Qt::Key_Escape && m_link->Modified()) {
        m_link->Reset();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TDBComboBox::focusOutEvent(QFocusEvent *event)
{
    if (m_link->Modified())
        TFieldDataLink::Run([this] { m_link->UpdateRecord(); });
    QComboBox::focusOutEvent(event);
}

void TDBComboBox::Pick(int index)
{
    if (m_showing || index < 0)
        return;
    const QString text = itemText(index);
    if (m_link->Edit())
        TFieldDataLink::Run([this, &text] { Field()->SetText(text); });
    // Shown again in either case, so a refused pick falls back to the field's text.
    ShowField();
}

void TDBComboBox::ShowField()
{
    const TField *field = Field();
    const QString text = field ? field->Text() : QString();
    m_showing = true;
    const int index = findText(text);
    setCurrentIndex(index);
    // Set after the index, since changing the index replaces the edit text. A text not among the
    // items gives index -1 and still appears here.
    if (isEditable())
        setEditText(text);
    m_showing = false;
}
