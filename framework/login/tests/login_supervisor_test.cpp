/*
 * Exercises the supervisor password from its first setting to its reset, both through
 * TSupervisorPassword and through the dialogs. Saving writes a salted key into user 1's row and a
 * recovery file into the program folder; the reset needs that file and the stored key to match,
 * then clears the row. The tests therefore save first and read the key afterwards, since a new
 * password makes a new key. Message boxes are answered by a MessageAnswerer, whose recorded texts
 * show which warning stopped the dialog.
 */
#include <testsupport/login/loginfixture.h>

#include <framework/login/LoginCommands.h>
#include <framework/login/OperatorLogin.h>
#include <framework/login/PasswordRecovery.h>
#include <framework/login/ResetPassFm.h>
#include <framework/login/SVisorFrm.h>
#include <framework/login/SupervisorPassword.h>
#include <framework/login/SupervisorState.h>

#include <core/appfolder.h>
#include <core/forms/FormOptions.h>
#include <core/security/SLib.h>
#include <core/security/securityfile.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ModalResult.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Meets the minimum rules exactly: eight characters with Latin letters and digits, so a refusal in
// a test has another cause.
const QString Password = QStringLiteral("Secret12");

class SupervisorPasswordTest : public LoginTest
{
protected:
    // Each call loads a fresh object, so it sees the state the previous save or reset left in the
    // database. The password serves as its own confirmation; a mismatch is tested through the
    // dialog instead.
    TSupervisorPassword::TOutcome save(const QString &password, const QString &code = QStringLiteral("1"))
    {
        TSupervisorPassword supervisor;
        supervisor.Load();
        return supervisor.Save(code, password, password);
    }
    // A NULL key comes back as an empty string here, so tests for a cleared key ask userField()
    // for isNull().
    QString storedKey(int userId) { return userField(userId, QStringLiteral("USER_KEY")).toString(); }
    QString recoveryFile() const { return QDir(ProgramFolder()).filePath(QStringLiteral("user.kspf")); }
};

// Walks through NeverSet, Set, Reset and Set again. PreviousState is the state found before the
// save, so it lags one step behind SupervisorPasswordState(): the first save reports NeverSet
// while the database already says Set.
TEST_F(SupervisorPasswordTest, StateMovesZeroOneTwoOne)
{
    EXPECT_EQ(SupervisorPasswordState(), TSupervisorState::NeverSet);

    TSupervisorPassword::TOutcome first = save(Password);
    ASSERT_EQ(first.Result, TSupervisorPassword::TResult::Saved);
    EXPECT_EQ(first.PreviousState, TSupervisorState::NeverSet);
    EXPECT_EQ(SupervisorPasswordState(), TSupervisorState::Set);
    EXPECT_TRUE(CheckSupervisorPassword(nullptr));

    TSupervisorPassword::TOutcome second = save(QStringLiteral("Another9"));
    EXPECT_EQ(second.PreviousState, TSupervisorState::Set);
    EXPECT_EQ(SupervisorPasswordState(), TSupervisorState::Set);

    // The key has to be read after the second save, because the recovery file must match the key
    // stored now and not the one of the first password.
    ASSERT_TRUE(TPasswordRecovery::ResetPassword(1, storedKey(1), recoveryFile()));
    EXPECT_EQ(SupervisorPasswordState(), TSupervisorState::Reset);

    TSupervisorPassword::TOutcome third = save(Password);
    EXPECT_EQ(third.PreviousState, TSupervisorState::Reset);
    EXPECT_EQ(SupervisorPasswordState(), TSupervisorState::Set);
}

// Recomputes the key independently: the 16-character salt is appended to the password, the joined
// text is hashed, and the hex digest is encoded. A change in the order of password and salt would
// break the log-in of existing users.
TEST_F(SupervisorPasswordTest, StoresTheSaltedKeyThatTheLogInAccepts)
{
    ASSERT_EQ(save(Password).Result, TSupervisorPassword::TResult::Saved);
    const QString salt = userField(1, QStringLiteral("USER_SALT")).toString();
    EXPECT_EQ(salt.size(), 16);
    EXPECT_EQ(storedKey(1), EncodeUserKey(HashSHA256Hex(Password + salt)));
    EXPECT_EQ(userField(1, QStringLiteral("USER_ACTIVE")).toString(), QStringLiteral("T"));

    // The log-in reads the row anew, which proves that the stored form, and not just the formula
    // above, is what it accepts.
    TOperatorLogin login;
    login.Load(QStringLiteral("ANY-PC"));
    EXPECT_TRUE(login.VerifyPassword(QStringLiteral("1"), Password));
}

// Only the change from NeverSet to Set touches other users. User 2 keeps group 1 but loses key,
// salt and active flag; user 3 loses the same and also moves from group 0 to group 3, which leaves
// user 1 alone in group 0.
TEST_F(SupervisorPasswordTest, FirstPasswordClearsOtherUsersAndDowngradesOtherSupervisors)
{
    addUser(2, QStringLiteral("10"), QStringLiteral("Ταμίας"), 1, true, QStringLiteral("pass10"));
    addUser(3, QStringLiteral("11"), QStringLiteral("Δεύτερος Διαχειριστής"), 0, true, QStringLiteral("pass11"));
    ASSERT_EQ(save(Password).Result, TSupervisorPassword::TResult::Saved);

    for (int userId : {2, 3}) {
        EXPECT_TRUE(userField(userId, QStringLiteral("USER_KEY")).isNull()) << userId;
        EXPECT_TRUE(userField(userId, QStringLiteral("USER_SALT")).isNull()) << userId;
        EXPECT_EQ(userField(userId, QStringLiteral("USER_ACTIVE")).toString(), QStringLiteral("F")) << userId;
    }
    EXPECT_EQ(userField(2, QStringLiteral("UG_ID")).toInt(), 1);
    EXPECT_EQ(userField(3, QStringLiteral("UG_ID")).toInt(), 3);
    EXPECT_EQ(userField(1, QStringLiteral("UG_ID")).toInt(), 0);

    // A later supervisor password changes nothing but its own row.
    addUser(4, QStringLiteral("12"), QStringLiteral("Νέος"), 2, true, QStringLiteral("pass12"));
    // User 5 is added to group 0 after the first save, so it would drop to group 3 if the second
    // save repeated the clearing.
    addUser(5, QStringLiteral("13"), QStringLiteral("Νέος Διαχειριστής"), 0, true, QStringLiteral("pass13"));
    const QString key4 = storedKey(4);
    ASSERT_EQ(save(QStringLiteral("Another9")).Result, TSupervisorPassword::TResult::Saved);
    EXPECT_EQ(storedKey(4), key4);
    EXPECT_EQ(userField(4, QStringLiteral("USER_ACTIVE")).toString(), QStringLiteral("T"));
    EXPECT_EQ(userField(5, QStringLiteral("UG_ID")).toInt(), 0);
}

// Each row breaks one rule. Code 10 exists but belongs to a user of group 1, so it is refused even
// with a good password; abcdef1λ has eight characters and a digit but also a Greek letter; the
// last row differs only in the confirmation.
TEST_F(SupervisorPasswordTest, DialogRefusesWithItsWarningsAndStoresNothing)
{
    addUser(2, QStringLiteral("10"), QStringLiteral("Ταμίας"), 1, true, QStringLiteral("pass10"));
    struct
    {
        const char *code;
        const char *password;
        const char *confirmation;
        const char *warning;
    } const cases[] = {
        {"10", "Secret12", "Secret12", "Δεν έχει επιλεγεί χρήστης. "},
        {"1", "abcdefgh", "abcdefgh", "Ο κωδικός πρόσβασης δεν πληρεί τις ελάχιστες απαιτήσεις. "},
        {"1", "abcdef1λ", "abcdef1λ", "Ο κωδικός πρόσβασης δεν πληρεί τις ελάχιστες απαιτήσεις. "},
        {"1", "Secret12", "Secret13", "Ο κωδικός πρόσβασης δεν επαληθεύτηκε"},
    };
    for (const auto &c : cases) {
        // The list and the form are made anew for each row, so exactly one message must come from
        // this row's press of OK. The list is declared before the answerer that refers to it and
        // so outlives it.
        QStringList shown;
        MessageAnswerer answerer([&shown](const MessageRequest &request) {
            shown << request.text;
            return int(mrOk);
        });
        TSuperVisorForm form;
        form.show();
        form.EditCode->setText(QString::fromLatin1(c.code));
        form.PasswordEdt->setText(QString::fromUtf8(c.password));
        form.ConfirmEdt->setText(QString::fromUtf8(c.confirmation));
        form.BtnOkClick();
        ASSERT_EQ(shown.size(), 1) << c.password;
        EXPECT_TRUE(shown.first().contains(QString::fromUtf8(c.warning))) << shown.first().toStdString();
        EXPECT_TRUE(form.isVisible());
        // mrNone means that the refusal has not ended the dialog, so the user can correct the
        // entry.
        EXPECT_EQ(form.result(), mrNone);
    }
    // Checked once after all rows: none of the refusals may have written a key, changed the state
    // or created the recovery file.
    EXPECT_TRUE(userField(1, QStringLiteral("USER_KEY")).isNull());
    EXPECT_EQ(SupervisorPasswordState(), TSupervisorState::NeverSet);
    EXPECT_FALSE(QFile::exists(recoveryFile()));
}

// The code and name are asserted before anything is typed, so they must come from the form itself.
// The save then works with only the two password fields filled in.
TEST_F(SupervisorPasswordTest, NewDatabaseOpensTheDialogOnItsSupervisor)
{
    MessageAnswerer answerer([](const MessageRequest &) { return int(mrOk); });
    TSuperVisorForm form;
    form.show();
    EXPECT_EQ(form.EditCode->text(), QStringLiteral("1"));
    EXPECT_EQ(form.LabelName->text(), QStringLiteral("Διαχειριστής"));
    form.PasswordEdt->setText(Password);
    form.ConfirmEdt->setText(Password);
    form.BtnOkClick();
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_EQ(SupervisorPasswordState(), TSupervisorState::Set);
}

// With Tab and Enter swapped (the program's default), Tab and Enter move through
// code and password; only a key out of the confirmation checks and saves.
TEST_F(SupervisorPasswordTest, TabAndEnterWaitForTheConfirmationBeforeChecking)
{
    // Both are globals shared with the key handling, so they are set before a form sees its first
    // key.
    KeyboardMap = true;
    KeyResent = false;
    QStringList shown;
    MessageAnswerer answerer([&shown](const MessageRequest &request) {
        shown << request.text;
        return int(mrOk);
    });
    // The posted events are delivered before the caller looks at the focus, because a key may be
    // sent again through the event queue and would otherwise still be pending.
    const auto press = [](QWidget *target, Qt::Key key) {
        QTest::keyClick(target, key);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    // hasFocus() is true only in the active window, so the test waits for activation instead of
    // relying on show().
    const auto open = [](TSuperVisorForm &form) {
        form.show();
        form.activateWindow();
        return QTest::qWaitForWindowActive(&form);
    };
    // Both keys follow the same path on a form of their own: code to password, then password to
    // confirmation, without a message and without closing. A check made too early would add a
    // warning to shown.
    for (const auto &[key, name] : {std::pair{Qt::Key_Tab, "Tab"}, std::pair{Qt::Key_Return, "Enter"}}) {
        TSuperVisorForm form;
        ASSERT_TRUE(open(form));
        form.EditCode->setFocus();
        press(form.EditCode, key);
        EXPECT_TRUE(form.PasswordEdt->hasFocus()) << name << " out of the code";
        QTest::keyClicks(form.PasswordEdt, Password);
        press(form.PasswordEdt, key);
        EXPECT_TRUE(form.ConfirmEdt->hasFocus()) << name << " out of the password";
        EXPECT_TRUE(shown.isEmpty()) << name << ": " << shown.join(u'|').toStdString();
        EXPECT_TRUE(form.isVisible());
        EXPECT_FALSE(KeyResent) << "a re-sent key is taken only once";
    }

    // Out of the confirmation Tab is the dialog's Enter: a wrong confirmation
    // is refused, the right one saves.
    TSuperVisorForm form;
    ASSERT_TRUE(open(form));
    form.PasswordEdt->setFocus();
    QTest::keyClicks(form.PasswordEdt, Password);
    press(form.PasswordEdt, Qt::Key_Tab);
    QTest::keyClicks(form.ConfirmEdt, QStringLiteral("Secret13"));
    press(form.ConfirmEdt, Qt::Key_Tab);
    // The list is shared by the whole test, so equality with a single entry also proves that the
    // moves between fields raised no message.
    EXPECT_EQ(shown, QStringList{QStringLiteral("Ο κωδικός πρόσβασης δεν επαληθεύτηκε")});
    EXPECT_TRUE(form.isVisible());
    // The text is replaced, since typing would add to the wrong confirmation, and the focus is set
    // again because the refusal may have moved it.
    form.ConfirmEdt->setText(Password);
    form.ConfirmEdt->setFocus();
    press(form.ConfirmEdt, Qt::Key_Tab);
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_EQ(SupervisorPasswordState(), TSupervisorState::Set);
}

// Blanks around a password are treated in two ways: the gauge rates " Secret12 " like "Secret12",
// but the stored key is made from the text with its blanks. Trimming before the hash would lock
// out whoever typed them.
TEST_F(SupervisorPasswordTest, DialogKeepsBlanksAndTellsWhereTheFileIs)
{
    QStringList shown;
    MessageAnswerer answerer([&shown](const MessageRequest &request) {
        shown << request.text;
        return int(mrOk);
    });
    const QString padded = QStringLiteral(" Secret12 ");
    TSuperVisorForm form;
    form.show();
    form.EditCode->setText(QStringLiteral("1"));
    form.PasswordEdt->setText(padded);
    EXPECT_TRUE(form.StrengthGauge->isVisibleTo(&form));
    EXPECT_EQ(form.StrengthGauge->value(), TSuperVisorForm::PasswordStrength(QStringLiteral("Secret12")));
    form.ConfirmEdt->setText(padded);
    form.BtnOkClick();
    EXPECT_EQ(form.result(), mrOk);
    // The order matters: first the message naming the recovery file, then the reminder to set the
    // other users' passwords.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown.at(0).contains(QStringLiteral("Δημιουργία αρχείου ασφαλείας\r\n")));
    EXPECT_TRUE(shown.at(0).contains(QStringLiteral("user.kspf")));
    EXPECT_TRUE(shown.at(1).contains(QStringLiteral("Ορίστε τους κωδικούς των χρηστών")));

    const QString salt = userField(1, QStringLiteral("USER_SALT")).toString();
    EXPECT_EQ(storedKey(1), EncodeUserKey(HashSHA256Hex(padded + salt)));
}

// Follows the file from its creation to its use. It has a fixed size and is bound to one stored
// key, so another key or an empty one must fail. A successful reset clears key and salt, sets the
// state to Reset and deletes the file, which can thus be used only once.
TEST_F(SupervisorPasswordTest, RecoveryFileRoundTrip)
{
    ASSERT_EQ(save(Password).Result, TSupervisorPassword::TResult::Saved);
    const QString file = recoveryFile();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(QFile(file).size(), SecurityBlockSize);
    // Qt may report the owner's rights under both the Owner and the User flags, so both are masked
    // out; anything left would be a right of the group or of others.
    EXPECT_EQ(QFile::permissions(file) & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                            | QFileDevice::WriteUser),
              QFileDevice::Permissions());

    const QString key = storedKey(1);
    EXPECT_TRUE(TPasswordRecovery::VerifySecurityFile(file, key));
    EXPECT_FALSE(TPasswordRecovery::VerifySecurityFile(file, EncodeUserKey(HashSHA256Hex(QStringLiteral("x")))));
    EXPECT_FALSE(TPasswordRecovery::VerifySecurityFile(file, QString()));

    TResetPasswordForm form;
    form.UserId = 1;
    form.StoredKey = key;
    form.EditFile->setText(file);
    form.show();
    form.BtnOkClick();
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_TRUE(userField(1, QStringLiteral("USER_KEY")).isNull());
    EXPECT_TRUE(userField(1, QStringLiteral("USER_SALT")).isNull());
    EXPECT_EQ(SupervisorPasswordState(), TSupervisorState::Reset);
    EXPECT_FALSE(QFile::exists(file));
}

// Starts from a file that group and others can read. Writing into it would keep those rights, so
// the save has to drop them, and the final verification shows that the old content is gone as
// well.
TEST_F(SupervisorPasswordTest, ReplacedFileOfAnOwnerReadablePathStaysOwnerOnly)
{
    const QString file = recoveryFile();
    {
        QFile existing(file);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("old");
        existing.setPermissions(existing.permissions() | QFileDevice::ReadOther | QFileDevice::ReadGroup);
    }
    ASSERT_EQ(save(Password).Result, TSupervisorPassword::TResult::Saved);
    EXPECT_FALSE(QFile::permissions(file) & (QFileDevice::ReadOther | QFileDevice::ReadGroup));
    EXPECT_TRUE(TPasswordRecovery::VerifySecurityFile(file, storedKey(1)));
}

// Covers three kinds of bad file: one that does not exist, one of 1000 equal bytes, and a
// well-formed one made for another password. Each ends the dialog with mrCancel and leaves key and
// state as they were.
TEST_F(SupervisorPasswordTest, ResetFailsSilentlyOnABadFile)
{
    ASSERT_EQ(save(Password).Result, TSupervisorPassword::TResult::Saved);
    const QString key = storedKey(1);
    const QString folder = ProgramFolder();

    QFile shortFile(QDir(folder).filePath(QStringLiteral("short.kspf")));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    shortFile.write(QByteArray(1000, 'x'));
    // Closing flushes the bytes to disk before the dialog reads the file.
    shortFile.close();
    // A well-formed recovery file of another password.
    const QString foreign = QDir(folder).filePath(QStringLiteral("foreign.kspf"));
    ASSERT_TRUE(WriteSecurityFile(HashSHA256Hex(QStringLiteral("other")), foreign));

    for (const QString &file : {QDir(folder).filePath(QStringLiteral("missing.kspf")), shortFile.fileName(), foreign}) {
        TResetPasswordForm form;
        form.UserId = 1;
        form.StoredKey = key;
        form.EditFile->setText(file);
        form.show();
        form.BtnOkClick();
        EXPECT_EQ(form.result(), mrCancel) << file.toStdString();
    }
    EXPECT_EQ(storedKey(1), key);
    EXPECT_EQ(SupervisorPasswordState(), TSupervisorState::Set);
    // The file is deleted only after a successful reset, so one that did not match must still be
    // there.
    EXPECT_TRUE(QFile::exists(foreign));
}

// Choosing to type the key must leave the field empty, although the form already holds StoredKey.
// Pressing OK on the empty field cancels and keeps both the key and the recovery file.
TEST_F(SupervisorPasswordTest, KeyChoiceNeverShowsTheStoredKey)
{
    ASSERT_EQ(save(Password).Result, TSupervisorPassword::TResult::Saved);
    TResetPasswordForm form;
    form.UserId = 1;
    form.StoredKey = storedKey(1);
    form.show();
    form.RadioButton2->setChecked(true);
    // setChecked() does not emit clicked(), so the handler is called directly.
    form.RadioButton2Click();
    EXPECT_TRUE(form.EditKey->isEnabled());
    EXPECT_TRUE(form.EditKey->text().isEmpty());
    form.BtnOkClick();
    EXPECT_EQ(form.result(), mrCancel);
    EXPECT_EQ(storedKey(1), form.StoredKey);
    EXPECT_TRUE(QFile::exists(recoveryFile()));
}

} // namespace
