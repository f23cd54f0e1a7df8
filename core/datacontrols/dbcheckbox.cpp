/*
 * Shows a field as checked, unchecked or grayed and writes a click straight back to it. FieldState
 * works out the state from the field, and ShowField applies it after each data change, click or
 * change of the alternatives. The box itself holds no value of its own.
 */
#include "dbcheckbox.h"

#include "fielddatalink.h"

#include <core/data/field.h>

namespace {

bool matches(const QString &text, const QString &alternatives)
{
    // Alternatives are compared whole and untrimmed: "T;Y" matches "y", while "T; Y" does not.
    const QStringList values = alternatives.split(u';');
    for (const QString &value : values) {
        if (value.compare(text, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString first(const QString &alternatives)
{
    return alternatives.section(u';', 0, 0);
}

} // namespace

TDBCheckBox::TDBCheckBox(QWidget *parent) : QCheckBox(parent), TFieldBinding(new TFieldDataLink(this))
{
    setTristate(true);
    m_link->OnDataChange = [this] { ShowField(); };
    m_link->OnEditingChange = [this] { setEnabled(m_link->CanModify()); };
    setEnabled(false);
}

void TDBCheckBox::SetValueChecked(const QString &value)
{
    m_valueChecked = value;
    ShowField();
}

void TDBCheckBox::SetValueUnchecked(const QString &value)
{
    m_valueUnchecked = value;
    ShowField();
}

void TDBCheckBox::nextCheckState()
{
    // Grayed goes to checked, so a click never leads back to grayed. The target is settled before
    // Edit, which may refresh the box.
    const bool check = checkState() != Qt::Checked;
    if (!m_link->Edit())
        return;
    TFieldDataLink::Run([this, check] {
        TField *field = Field();
        if (field->DataType() == ftBoolean)
            field->SetAsBoolean(check);
        else
            field->SetText(first(check ? m_valueChecked : m_valueUnchecked));
    });
    // Read back from the field, so a refused write shows the value still held.
    ShowField();
}

Qt::CheckState TDBCheckBox::FieldState() const
{
    const TField *field = Field();
    if (!field || field->IsNull())
        return Qt::PartiallyChecked;
    if (field->DataType() == ftBoolean)
        return field->AsBoolean() ? Qt::Checked : Qt::Unchecked;
    const QString text = field->Text();
    // Checked is tested first and wins when both lists contain the text.
    if (matches(text, m_valueChecked))
        return Qt::Checked;
    if (matches(text, m_valueUnchecked))
        return Qt::Unchecked;
    return Qt::PartiallyChecked;
}

void TDBCheckBox::ShowField()
{
    setCheckState(FieldState());
}
