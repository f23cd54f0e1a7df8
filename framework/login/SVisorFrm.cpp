/*
 * Takes a new password for a supervisor and gives feedback while it is typed. A change of the code
 * looks up the name, and a change of the password redraws the strength meter. OK hands the typed
 * texts to TSupervisorPassword::Save, which does the checking and storing, and the dialog turns
 * its outcome into messages. It closes with mrOk only when the password was saved.
 */
#include "SVisorFrm.h"

#include "PasswordStrength.h"

#include <core/forms/FormOptions.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TSuperVisorForm::TSuperVisorForm(QWidget *parent, const QString &recoveryFilePath)
    : T_ModalForm(parent)
    , EditCode(new QLineEdit(PanClient))
    , LabelName(new QLabel(PanClient))
    , PasswordEdt(new QLineEdit(PanClient))
    , ConfirmEdt(new QLineEdit(PanClient))
    , StrengthLabel(new QLabel(PanClient))
    , StrengthGauge(new QProgressBar(PanClient))
    , m_recoveryFilePath(recoveryFilePath)
{
    setWindowTitle(tr("Κωδικός πρόσβασης διαχειριστή"));
    EditCode->setObjectName(QStringLiteral("EditCode"));
    EditCode->setMaxLength(5);
    for (QLineEdit *edit : {PasswordEdt, ConfirmEdt}) {
        edit->setEchoMode(QLineEdit::Password);
        // Both edits share one limit; a shorter confirmation edit would cut a long password and
        // could never match it.
        edit->setMaxLength(MaxPasswordLength);
    }
    PasswordEdt->setObjectName(QStringLiteral("PasswordEdt"));
    ConfirmEdt->setObjectName(QStringLiteral("ConfirmEdt"));
    StrengthGauge->setRange(0, 100);
    StrengthGauge->setTextVisible(false);
    StrengthGauge->setMaximumHeight(6);
    // The gauge stays hidden until the first change of the password, so an untouched form does not
    // show a rating.
    StrengthGauge->setVisible(false);

    auto *rules = new QGroupBox(tr("Ελάχιστες απαιτήσεις"), PanClient);
    auto *rulesLayout = new QVBoxLayout(rules);
    const QStringList ruleLines = {
        tr("1. Ελάχιστο μήκος κωδικού 8 χαρακτήρες"),
        tr("2. Ο κωδικός  πρέπει να περιέχει τουλάχιστον 1 γράμμα και 1 αριθμό"),
        tr("3. Ειδικοί χαρακτήρες που επιτρέπονται ( ) ! @ # $ & - ."),
        tr("4. Υποστήριξη πεζών και κεφαλαίων γραμμάτων"),
        tr("5. Υποστήριξη μόνο λατινικών χαρακτήρων"),
    };
    for (const QString &line : ruleLines)
        rulesLayout->addWidget(new QLabel(line, rules));

    auto *fields = new QFormLayout;
    fields->addRow(tr("Κωδικός"), EditCode);
    fields->addRow(QString(), LabelName);
    fields->addRow(tr("Κωδικός πρόσβασης"), PasswordEdt);
    fields->addRow(tr("Επιβεβαίωση"), ConfirmEdt);
    fields->addRow(StrengthLabel, StrengthGauge);
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(rules);
    layout->addLayout(fields);

    // Connections already made from the button to this dialog are removed first, so that a click
    // does not also run another handler and close the form before the checks.
    disconnect(BtnOk, &QPushButton::clicked, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, &TSuperVisorForm::BtnOkClick);
    connect(EditCode, &QLineEdit::textChanged, this, &TSuperVisorForm::codeChanged);
    connect(PasswordEdt, &QLineEdit::textChanged, this, &TSuperVisorForm::PasswordEdtChange);

    // The list has to be loaded before the code is filled in, because codeChanged searches it.
    m_password.Load();
    EditCode->setText(TOperatorLogin::LastUserCode());
    // Setting the text emits textChanged only when it differs from the empty start text. With no
    // remembered code the signal stays away, and this call still brings the name label up to date.
    codeChanged();
}

TSuperVisorForm::~TSuperVisorForm() = default;

int TSuperVisorForm::PasswordStrength(const QString &password)
{
    return TPasswordStrength::PasswordStrength(password);
}

bool TSuperVisorForm::MeetsMinimumRules(const QString &password)
{
    return TPasswordStrength::MeetsMinimumRules(password);
}

bool TSuperVisorForm::CMChildKey(QKeyEvent *event, QWidget *focused)
{
    // With Tab and Enter swapped a Tab would press the default button before the
    // confirmation is typed; here it keeps its own meaning and moves on.
    const bool plainTab = event->key() == Qt::Key_Tab && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Only the code and the first password edit are treated this way; Tab in the confirmation
    // still goes to the base class. The keypad flag is ignored, while a Tab with Ctrl, for
    // example, is left to the base class.
    if (plainTab && (focused == EditCode || focused == PasswordEdt)) {
        KeyResent = false;
        return false;
    }
    return T_ModalForm::CMChildKey(event, focused);
}

void TSuperVisorForm::codeChanged()
{
    const std::optional<TOperatorRecord> user = m_password.FindSupervisor(EditCode->text());
    // An unknown code empties the label, so the name of the code typed before does not linger.
    LabelName->setText(user ? user->Name : QString());
}

void TSuperVisorForm::PasswordEdtChange()
{
    const int strength = PasswordStrength(PasswordEdt->text());
    const TPasswordStrength::TLevel level = TPasswordStrength::Level(strength);
    StrengthGauge->setVisible(true);
    StrengthGauge->setValue(strength);
    // The colour name has the form #rrggbb, which the style sheet takes as it is. Only the filled
    // part of the bar is coloured.
    StrengthGauge->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: %1; }").arg(level.Colour.name()));
    StrengthLabel->setText(level.Label);
}

void TSuperVisorForm::BtnOkClick()
{
    // Clears the result of an earlier press. The cases below that return early leave the dialog
    // open with the typed texts in place, so the user can correct them and press OK again.
    setResult(mrNone);
    const TSupervisorPassword::TOutcome outcome =
        m_password.Save(EditCode->text(), PasswordEdt->text(), ConfirmEdt->text(), m_recoveryFilePath);
    switch (outcome.Result) {
    case TSupervisorPassword::TResult::NoUser:
        ShowMessageKind(tr("Δεν έχει επιλεγεί χρήστης. "), QString(), MessageIcon::Warning);
        return;
    case TSupervisorPassword::TResult::WeakPassword:
        ShowMessageKind(tr("Ο κωδικός πρόσβασης δεν πληρεί τις ελάχιστες απαιτήσεις. "), QString(), MessageIcon::Warning);
        PasswordEdt->setFocus();
        return;
    case TSupervisorPassword::TResult::NotConfirmed:
        ShowMessageKind(tr("Ο κωδικός πρόσβασης δεν επαληθεύτηκε"), QString(), MessageIcon::Warning);
        return;
    case TSupervisorPassword::TResult::DatabaseError:
        return;
    case TSupervisorPassword::TResult::Saved:
        break;
    }
    // The dialog is closed before the messages, so they appear after the form has gone; outcome is
    // a local value and stays valid.
    done(mrOk);
    ShowMessageKind(tr("Δημιουργία αρχείου ασφαλείας") + QStringLiteral("\r\n") + QDir::toNativeSeparators(outcome.FilePath),
                    QString(), MessageIcon::Information);
    // The first supervisor password of a database has just cleared the keys of the other users and
    // made them inactive, so they need new passwords.
    if (outcome.PreviousState == TSupervisorState::NeverSet)
        ShowMessageKind(tr("Ορίστε τους κωδικούς των χρηστών"), QString(), MessageIcon::Warning);
}
