/*
 * Runs the operator selection dialog: the typed code and the chosen name are kept in step, and the
 * password is checked when its field loses focus or OK is pressed. EditCode leads, so choosing a
 * name only writes its code there and codeChanged does the rest. Both ways into VerifyPassword
 * share m_tried and m_verifying, which hold one entry to one attempt, and m_closing, which lets
 * only one of them end the dialog with OK.
 */
#include "GUserFrm.h"

#include "ResetPassFm.h"
#include "SVisorFrm.h"
#include "SupervisorState.h"

#include <core/text/environment.h>
#include <core/ModalResult.h>

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TSelectUserForm::TSelectUserForm(QWidget *parent)
    : TSelectUserForm(parent, false)
{
}

// ApprovalMode has to be set before the body runs, because codeChanged at its end already reads it
// through PrmSrcDataChange.
TSelectUserForm::TSelectUserForm(QWidget *parent, bool approvalMode)
    : T_ModalForm(parent)
    , ApprovalMode(approvalMode)
    , EditCode(new QLineEdit(PanClient))
    , ComboName(new QComboBox(PanClient))
    , EditPassword(new QLineEdit(PanClient))
    , SpeedButton1(new QPushButton(tr("Ξέχασα τον κωδικό πρόσβασης"), PanClient))
{
    setWindowTitle(tr("Επιλογή Χειριστή"));
    EditCode->setObjectName(QStringLiteral("EditCode"));
    EditCode->setMaxLength(5);
    ComboName->setObjectName(QStringLiteral("ComboName"));
    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    EditPassword->setEchoMode(QLineEdit::Password);
    EditPassword->setMaxLength(MaxPasswordLength);
    EditPassword->installEventFilter(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setVisible(false);

    auto *fields = new QFormLayout;
    fields->addRow(tr("Κωδικός"), EditCode);
    fields->addRow(tr("Όνομα"), ComboName);
    fields->addRow(tr("Κωδικός πρόσβασης"), EditPassword);
    auto *layout = new QVBoxLayout(PanClient);
    layout->addLayout(fields);
    layout->addWidget(SpeedButton1);

    // Cuts the clicked connections BtnOk already has to this dialog, so that a press goes through
    // the password check in BtnOkClick.
    disconnect(BtnOk, &QPushButton::clicked, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, &TSelectUserForm::BtnOkClick);
    connect(EditCode, &QLineEdit::textChanged, this, &TSelectUserForm::codeChanged);
    for (QLineEdit *edit : {EditCode, EditPassword})
        connect(edit, &QLineEdit::textChanged, this, [this] { m_tried = false; });
    connect(ComboName, &QComboBox::activated, this, &TSelectUserForm::nameChosen);
    connect(SpeedButton1, &QPushButton::clicked, this, &TSelectUserForm::SpeedButton1Click);

    loadUsers();
    EditCode->setText(TOperatorLogin::LastUserCode());
    // Called directly because setText emits no textChanged when the text stays the same, as with
    // an empty remembered code.
    codeChanged();
}

TSelectUserForm::~TSelectUserForm() = default;

void TSelectUserForm::loadUsers()
{
    m_login.Load(GetPCName());
    m_updatingName = true;
    ComboName->clear();
    for (const TOperatorRecord &user : m_login.Users())
        ComboName->addItem(user.Name, user.Code);
    m_updatingName = false;
}

void TSelectUserForm::FormShow()
{
    T_ModalForm::FormShow();
    PasswordAccepted = false;
}

void TSelectUserForm::codeChanged()
{
    m_updatingName = true;
    // An unknown code gives index -1, which leaves no name selected and keeps SpeedButton1 hidden.
    ComboName->setCurrentIndex(ComboName->findData(EditCode->text()));
    m_updatingName = false;
    PrmSrcDataChange();
}

void TSelectUserForm::nameChosen(int index)
{
    if (m_updatingName || index < 0)
        return;
    EditCode->setText(ComboName->itemData(index).toString());
}

void TSelectUserForm::PrmSrcDataChange()
{
    if (ApprovalMode)
        return;
    const std::optional<TOperatorRecord> user = m_login.FindUser(EditCode->text());
    SpeedButton1->setVisible(user && user->GroupId == 0 && SupervisorPasswordState() == TSupervisorState::Set
                             && ComboName->currentIndex() >= 0);
}

void TSelectUserForm::VerifyPassword()
{
    // The same code and password are tried once: leaving the password and then
    // OK is one try, not two.
    if (m_tried || m_verifying)
        return;
    PasswordAccepted = false;
    const QString code = EditCode->text();
    m_verifying = true;
    const bool matches = m_login.VerifyPassword(code, EditPassword->text());
    m_verifying = false;
    // An empty password leaves the entry untried, since m_login rejects it without counting a
    // failure.
    m_tried = !EditPassword->text().isEmpty();
    if (!matches)
        return;
    m_acceptedUser = *m_login.FindUser(code);
    PasswordAccepted = true;
    AcceptedUserId = m_acceptedUser.UserId;
    AcceptedGroupId = m_acceptedUser.GroupId;
    AcceptedUserName = m_acceptedUser.Name;
    TOperatorLogin::RememberUser(code);
    // Queued, so that the dialog closes after the event now in progress; BtnOkClick may close it
    // first, and m_closing then makes this call do nothing.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_closing)
                return;
            m_closing = true;
            done(mrOk);
        },
        Qt::QueuedConnection);
}

void TSelectUserForm::BtnOkClick()
{
    // After a failure the focus goes from the code to the password, and from anywhere else back to
    // the code.
    const bool codeHadFocus = EditCode->hasFocus();
    VerifyPassword();
    if (PasswordAccepted) {
        if (!m_closing) {
            m_closing = true;
            done(mrOk);
        }
        return;
    }
    if (codeHadFocus)
        EditPassword->setFocus();
    else
        EditCode->setFocus();
}

void TSelectUserForm::SpeedButton1Click()
{
    // Emptied first so that focus changes around the dialogs below cannot count as a failed try.
    EditPassword->clear();
    const std::optional<TOperatorRecord> user = m_login.FindUser(EditCode->text());
    if (!user)
        return;
    TResetPasswordForm reset(this);
    reset.UserId = user->UserId;
    reset.StoredKey = user->Key;
    const int result = reset.exec();
    PrmSrcDataChange();
    if (result != mrOk)
        return;
    TSuperVisorForm supervisor(this);
    if (supervisor.exec() != mrOk)
        return;
    // The list still holds the key and salt read earlier; after the reload codeChanged selects the
    // name again, which clear() dropped.
    loadUsers();
    codeChanged();
}

bool TSelectUserForm::eventFilter(QObject *watched, QEvent *event)
{
    // m_closing and isVisible keep the focus loss of a closing or hidden dialog from starting
    // another check.
    if (watched == EditPassword && event->type() == QEvent::FocusOut && !m_closing && isVisible())
        VerifyPassword();
    return T_ModalForm::eventFilter(watched, event);
}
