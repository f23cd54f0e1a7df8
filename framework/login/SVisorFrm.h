#pragma once

#include "SupervisorPassword.h"

#include <core/forms/ModlFrm.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;

// "Κωδικός πρόσβασης διαχειριστή": sets a supervisor's password under the
// minimum rules, with a strength meter, and leaves the recovery file.
class TSuperVisorForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TSuperVisorForm(QWidget *parent = nullptr, const QString &recoveryFilePath = QString());
    ~TSuperVisorForm() override;

    void PasswordEdtChange();
    void BtnOkClick();

    static int PasswordStrength(const QString &password);
    static bool MeetsMinimumRules(const QString &password);

    // Tab in the code or the password moves on to the next field, so that the
    // password is checked only once its confirmation is typed.
    bool CMChildKey(QKeyEvent *event, QWidget *focused) override;

    QLineEdit *EditCode;
    QLabel *LabelName;
    QLineEdit *PasswordEdt;
    QLineEdit *ConfirmEdt;
    QLabel *StrengthLabel;
    QProgressBar *StrengthGauge;

private:
    void codeChanged();

    TSupervisorPassword m_password;
    QString m_recoveryFilePath;
};
