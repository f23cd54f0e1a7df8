#pragma once

#include <core/forms/ModlFrm.h>

class QLineEdit;
class QRadioButton;
class QToolButton;

// "Ταυτοποίηση και επαναφορά κωδικού": clears a supervisor's password when the
// recovery file is presented. The identification-key choice is kept for the
// support procedure but never shows the stored key: this dialog is reachable
// before anyone has logged in.
class TResetPasswordForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TResetPasswordForm(QWidget *parent = nullptr);
    ~TResetPasswordForm() override;

    void RadioButton1Click();
    void RadioButton2Click();
    void SpeedButton1Click();
    void BtnOkClick();
    bool VerifySecurityFile() const;

    int UserId = 0;
    QString StoredKey;

    // "Επιλογή αρχείου ασφαλείας"
    QRadioButton *RadioButton1;
    QLineEdit *EditFile;
    QToolButton *SpeedButton1;
    // "Κλειδί ταυτοποίησης"
    QRadioButton *RadioButton2;
    QLineEdit *EditKey;
};
