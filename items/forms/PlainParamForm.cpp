/*
 * Gives a settings window a vertical layout in PanData and ties the change signal of each watched
 * control to Changed, which marks the form modified.
 */
#include "PlainParamForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

TPlainParamForm::TPlainParamForm(QWidget *parent)
    : T_ParamForm(parent)
    , m_layout(new QVBoxLayout(PanData))
{
}

TPlainParamForm::~TPlainParamForm() = default;

void TPlainParamForm::Watch(QCheckBox *box)
{
    connect(box, &QCheckBox::toggled, this, &TPlainParamForm::Changed);
}

void TPlainParamForm::Watch(QLineEdit *edit)
{
    connect(edit, &QLineEdit::textChanged, this, &TPlainParamForm::Changed);
}

void TPlainParamForm::Watch(QComboBox *box)
{
    connect(box, &QComboBox::currentIndexChanged, this, &TPlainParamForm::Changed);
}

void TPlainParamForm::Watch(QSpinBox *box)
{
    connect(box, &QSpinBox::valueChanged, this, &TPlainParamForm::Changed);
}

void TPlainParamForm::Changed()
{
    // Filling a control from code sends the same signals as typing, so Loading() has to be true
    // for as long as the stored values are being set.
    if (!Loading())
        SetModified(true);
}
