/*
 * Resets a supervisor's password against a recovery file, in a modal dialog. UserId and StoredKey
 * start as 0 and empty, so they have to be set before OK is pressed. The radio buttons switch
 * between the file and the key input, and OK passes id, key and path to TPasswordRecovery, whose
 * answer becomes the modal result.
 */
#include "ResetPassFm.h"

#include "PasswordRecovery.h"

#include <core/ModalResult.h>

#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

TResetPasswordForm::TResetPasswordForm(QWidget *parent)
    : T_ModalForm(parent)
    , RadioButton1(new QRadioButton(tr("Επιλογή αρχείου ασφαλείας"), PanClient))
    , EditFile(new QLineEdit(PanClient))
    , SpeedButton1(new QToolButton(PanClient))
    , RadioButton2(new QRadioButton(tr("Κλειδί ταυτοποίησης"), PanClient))
    , EditKey(new QLineEdit(PanClient))
{
    setWindowTitle(tr("Ταυτοποίηση και επαναφορά κωδικού"));
    SpeedButton1->setText(QStringLiteral("..."));
    auto *layout = new QGridLayout(PanClient);
    layout->addWidget(RadioButton1, 0, 0, 1, 2);
    layout->addWidget(EditFile, 1, 0);
    layout->addWidget(SpeedButton1, 1, 1);
    layout->addWidget(RadioButton2, 2, 0, 1, 2);
    layout->addWidget(EditKey, 3, 0, 1, 2);

    // Drops the connections already made from this button to the dialog, so that a click runs
    // BtnOkClick alone.
    disconnect(BtnOk, &QPushButton::clicked, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, &TResetPasswordForm::BtnOkClick);
    connect(RadioButton1, &QRadioButton::clicked, this, &TResetPasswordForm::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TResetPasswordForm::RadioButton2Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TResetPasswordForm::SpeedButton1Click);

    // setChecked does not emit clicked, so the handler is called by hand to disable the key input
    // from the start.
    RadioButton1->setChecked(true);
    RadioButton1Click();
}

TResetPasswordForm::~TResetPasswordForm() = default;

void TResetPasswordForm::RadioButton1Click()
{
    EditFile->setEnabled(true);
    SpeedButton1->setEnabled(true);
    EditKey->clear();
    EditKey->setEnabled(false);
}

void TResetPasswordForm::RadioButton2Click()
{
    EditFile->setEnabled(false);
    SpeedButton1->setEnabled(false);
    EditKey->setEnabled(true);
    EditKey->setFocus();
}

void TResetPasswordForm::SpeedButton1Click()
{
    const QString fileName = QFileDialog::getOpenFileName(this, QString(), EditFile->text(),
                                                          QStringLiteral("Security Password Files (*.kspf)"));
    // A cancelled file dialog returns an empty name; the path already entered then stays.
    if (!fileName.isEmpty())
        EditFile->setText(fileName);
}

bool TResetPasswordForm::VerifySecurityFile() const
{
    return TPasswordRecovery::VerifySecurityFile(EditFile->text(), StoredKey);
}

void TResetPasswordForm::BtnOkClick()
{
    // The key choice resets nothing and closes as a cancel.
    if (RadioButton2->isChecked()) {
        done(mrCancel);
        return;
    }
    // A refused reset gives mrCancel too, the same result as a cancelled dialog.
    done(TPasswordRecovery::ResetPassword(UserId, StoredKey, EditFile->text()) ? mrOk : mrCancel);
}
