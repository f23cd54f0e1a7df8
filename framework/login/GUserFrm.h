#pragma once

#include "OperatorLogin.h"

#include <core/forms/ModlFrm.h>

class QComboBox;
class QLineEdit;
class QPushButton;

// "Επιλογή Χειριστή": the operator types a code (or picks a name) and the
// password; a correct password closes the dialog with OK at once. A supervisor
// who has forgotten the password can reset it from the recovery file.
class TSelectUserForm : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TSelectUserForm(QWidget *parent = nullptr);
    ~TSelectUserForm() override;

    // Checks the typed password of the typed code; on a match accepts the user,
    // remembers the code and closes the dialog with OK.
    void VerifyPassword();
    void BtnOkClick();
    // Recomputes the forgotten-password button for the typed code.
    void PrmSrcDataChange();
    void SpeedButton1Click();

    // The row of the accepted user (valid while PasswordAccepted is set).
    const TOperatorRecord &AcceptedUser() const { return m_acceptedUser; }

    bool PasswordAccepted = false;
    int AcceptedUserId = 0;
    int AcceptedGroupId = 0;
    QString AcceptedUserName;
    // Set by the approval dialog: no forgotten-password button.
    bool ApprovalMode = false;

    QLineEdit *EditCode;
    QComboBox *ComboName;
    QLineEdit *EditPassword;
    // "Ξέχασα τον κωδικό πρόσβασης"
    QPushButton *SpeedButton1;

protected:
    TSelectUserForm(QWidget *parent, bool approvalMode);
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadUsers();
    void codeChanged();
    void nameChosen(int index);

    TOperatorLogin m_login;
    TOperatorRecord m_acceptedUser;
    bool m_closing = false;
    bool m_updatingName = false;
    // The code and password shown were tried (and failed); a check is under way.
    bool m_tried = false;
    bool m_verifying = false;
};
