/*
 * Tests operator log-in from the user query up to the dialog and the session. The fixture fills
 * the database with users that differ in group, activity and assigned computer, and the tests
 * check who is found, which passwords are accepted and what the dialog reports. Waiting after
 * failed tries is tested with a replaced clock and wait routine, so no real time passes.
 */
#include <testsupport/login/loginfixture.h>

#include <framework/login/GUserFrm.h>
#include <framework/login/LoginSession.h>
#include <framework/login/OperatorLogin.h>
#include <framework/login/SupervisorState.h>

#include <core/data/AppInfo.h>
#include <core/security/FailedLogins.h>
#include <core/text/environment.h>
#include <core/ModalResult.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

#include <testsupport/scopedhook.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

using namespace std::chrono_literals;

namespace {

class OperatorLoginTest : public LoginTest
{
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        // User 1 comes with the database; it is activated here but still has no key or salt.
        exec(QStringLiteral("UPDATE USERS SET USER_ACTIVE='T' WHERE USER_ID=1"));
        // The arguments are id, code, name, group, active flag and password. Ids and codes differ
        // on purpose, so that mixing them up makes a test fail: id 2 has code "10".
        addUser(2, QStringLiteral("10"), QStringLiteral("Ταμίας Εδώ"), 1, true, QStringLiteral("pass10"));
        addUser(3, QStringLiteral("11"), QStringLiteral("Ταμίας Αλλού"), 1, true, QStringLiteral("pass11"));
        addUser(4, QStringLiteral("12"), QStringLiteral("Χωρίς Υπολογιστή"), 2, true, QStringLiteral("pass12"));
        addUser(5, QStringLiteral("13"), QStringLiteral("Ανενεργός"), 1, false, QStringLiteral("pass13"));
        addUser(6, QStringLiteral("14"), QStringLiteral("Ανενεργός Διαχειριστής"), 0, false, QStringLiteral("pass14"));
        addUser(7, QStringLiteral("15"), QStringLiteral("Διαχειριστής Β"), 0, true, QStringLiteral("pass15"));
        // Stored in lower case to prove that computer names are compared without regard to case.
        addUserPc(2, GetPCName().toLower());
        addUserPc(3, QStringLiteral("ANOTHER-PC"));
        // Users 5 and 6 are both inactive and both assigned to this computer, so only their group
        // can explain why one is found and the other is not.
        addUserPc(5, GetPCName());
        addUserPc(6, GetPCName());
    }
};

TEST_F(OperatorLoginTest, FindsUsersByThisComputerAndEverySupervisor)
{
    TOperatorLogin login;
    login.Load(GetPCName());
    struct
    {
        const char *code;
        bool found;
    } const cases[] = {
        {"10", true},   // a USERPC row naming this computer in other letter case
        {"11", false},  // a row for another computer only
        {"12", false},  // no row at all
        {"13", false},  // a row, but inactive
        {"14", true},   // an inactive supervisor still logs in: nobody locks the shop out
        {"15", true},   // an active supervisor logs in everywhere
        {"99", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(login.FindUser(QString::fromLatin1(c.code)).has_value(), c.found) << c.code;

    // The same users seen from the other computer: "10" and "11" change places, while both
    // supervisors stay available although neither has a row for it.
    TOperatorLogin elsewhere;
    elsewhere.Load(QStringLiteral("ANOTHER-PC"));
    EXPECT_TRUE(elsewhere.FindUser(QStringLiteral("11")).has_value());
    EXPECT_FALSE(elsewhere.FindUser(QStringLiteral("10")).has_value());
    EXPECT_TRUE(elsewhere.FindUser(QStringLiteral("15")).has_value());
    EXPECT_TRUE(elsewhere.FindUser(QStringLiteral("14")).has_value());
    EXPECT_FALSE(elsewhere.FindUser(QStringLiteral("13")).has_value());
}

TEST_F(OperatorLoginTest, ChecksThePasswordAgainstTheSaltedKey)
{
    TOperatorLogin login;
    login.Load(GetPCName());
    EXPECT_TRUE(login.VerifyPassword(QStringLiteral("10"), QStringLiteral("pass10")));
    EXPECT_FALSE(login.VerifyPassword(QStringLiteral("10"), QStringLiteral("pass11")));
    // Passwords are case-sensitive, unlike computer names.
    EXPECT_FALSE(login.VerifyPassword(QStringLiteral("10"), QStringLiteral("PASS10")));
    EXPECT_FALSE(login.VerifyPassword(QStringLiteral("10"), QString()));
    // The right password of a user who may not log in here is no use.
    EXPECT_FALSE(login.VerifyPassword(QStringLiteral("11"), QStringLiteral("pass11")));
    // An inactive supervisor can be verified as well as found.
    EXPECT_TRUE(login.VerifyPassword(QStringLiteral("14"), QStringLiteral("pass14")));
    // The supervisor of a new database has neither key nor salt.
    EXPECT_FALSE(login.VerifyPassword(QStringLiteral("1"), QString()));
}

TEST_F(OperatorLoginTest, DialogAcceptsTheRightPasswordAndRemembersTheCode)
{
    TSelectUserForm form;
    form.show();
    form.EditCode->setText(QStringLiteral("10"));
    form.EditPassword->setText(QStringLiteral("wrong"));
    form.BtnOkClick();
    EXPECT_FALSE(form.PasswordAccepted);
    // A wrong password must keep the dialog open for another try.
    EXPECT_TRUE(form.isVisible());

    form.EditPassword->setText(QStringLiteral("pass10"));
    form.BtnOkClick();
    EXPECT_TRUE(form.PasswordAccepted);
    EXPECT_EQ(form.result(), mrOk);
    // The accepted id is 2, the USER_ID, not the typed code "10".
    EXPECT_EQ(form.AcceptedUserId, 2);
    EXPECT_EQ(form.AcceptedGroupId, 1);
    EXPECT_EQ(form.AcceptedUserName, QStringLiteral("Ταμίας Εδώ"));
    // Accepting a password also stores the code, which the second dialog below uses to fill in its
    // fields.
    EXPECT_EQ(TOperatorLogin::LastUserCode(), QStringLiteral("10"));

    TLoginSession session;
    // Takes the user from the dialog into a separate session object, so the session does not
    // depend on the form.
    session.Accept(form.AcceptedUser());
    EXPECT_TRUE(session.LoggedIn());
    EXPECT_EQ(session.UserId, 2);
    EXPECT_EQ(session.UserGroupId, 1);
    EXPECT_EQ(session.UserCode, QStringLiteral("10"));

    TSelectUserForm again;
    // A new dialog starts with the remembered code and has already selected the name that belongs
    // to it.
    EXPECT_EQ(again.EditCode->text(), QStringLiteral("10"));
    EXPECT_EQ(again.ComboName->currentText(), QStringLiteral("Ταμίας Εδώ"));
}

TEST_F(OperatorLoginTest, LeavingThePasswordEditWithTheRightPasswordCloses)
{
    TSelectUserForm form;
    form.show();
    form.activateWindow();
    form.EditCode->setText(QStringLiteral("15"));
    form.EditPassword->setText(QStringLiteral("pass15"));
    // Called directly instead of moving the focus, which would depend on the window system.
    form.VerifyPassword();
    ASSERT_TRUE(form.PasswordAccepted);
    // The password is accepted at once, but the dialog may close through a queued event, so
    // pending events are run before the result is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(OperatorLoginTest, LogInFieldTakesEveryPasswordTheFormsAccept)
{
    // Repeats a four-character piece up to the limit. The assertion below fails if the limit is
    // not a multiple of 4: a limit of 30 would give 7 pieces and 28 characters.
    const QString longPassword = QStringLiteral("Ab1.").repeated(MaxPasswordLength / 4);
    ASSERT_EQ(longPassword.size(), MaxPasswordLength);
    addUser(8, QStringLiteral("16"), QStringLiteral("Μακρύς Κωδικός"), 0, true, longPassword);

    TSelectUserForm form;
    form.show();
    form.EditCode->setText(QStringLiteral("16"));
    form.EditPassword->setText(longPassword);
    // Checks the field itself first, since an edit with a smaller limit would cut the text without
    // notice and the log-in would then fail.
    EXPECT_EQ(form.EditPassword->text(), longPassword);
    form.BtnOkClick();
    EXPECT_TRUE(form.PasswordAccepted);
}

// A thousand wrong passwords through the log-in dialog, on a clock of the test's
// own that the program's waits move on.
TEST_F(OperatorLoginTest, GuessingWaitsLongerWithEveryFailureAndTheRightPasswordStillLogsIn)
{
    TFailedLogins::Clock::time_point now{};
    std::chrono::milliseconds waited{0};
    QList<std::chrono::milliseconds> waits;
    // The failure counter reads this variable as its clock, so time stands still unless the wait
    // hook moves it.
    const TScopedHook clock(FailedLogins().Now, [&now] { return now; });
    // Records each wait and advances the clock by it instead of sleeping.
    const TScopedHook wait(LoginWait(), [&](std::chrono::milliseconds time) {
        waits.append(time);
        waited += time;
        now += time;
    });
    TSelectUserForm form;
    form.show();
    form.EditCode->setText(QStringLiteral("10"));
    for (int i = 0; i < 1000; ++i) {
        form.EditPassword->setText(QStringLiteral("guess%1").arg(i));
        // Leaving the password and pressing OK is one try.
        form.VerifyPassword();
        form.BtnOkClick();
        ASSERT_FALSE(form.PasswordAccepted) << i;
    }
    // The failures are kept under the user id, 2, and not under the typed code.
    EXPECT_EQ(FailedLogins().Failures(OperatorLoginKey(2)), 1000);
    ASSERT_GE(waits.size(), 10);
    // Four tries are free, then the wait starts at 250 ms and doubles: the ninth try waits 250 *
    // 16 = 4000 ms. The next doubling reaches 8000 ms, where it stays.
    EXPECT_EQ(waits.mid(0, 9), (QList<std::chrono::milliseconds>{0ms, 0ms, 0ms, 0ms, 250ms, 500ms, 1000ms, 2000ms, 4000ms}));
    // 0 + 0 + 0 + 0 + 250 + ... + 4000, then 8 s for each of the other 991 tries.
    EXPECT_EQ(waited, 7750ms + 991 * 8000ms);
    std::printf("[ figures  ] 1,000 wrong passwords cost %lld s of waiting (the first four none)\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(waited).count()));

    form.EditPassword->setText(QStringLiteral("pass10"));
    form.BtnOkClick();
    EXPECT_TRUE(form.PasswordAccepted) << "nobody is locked out";
    // The right password has to sit through the full wait as well, so the length of the wait does
    // not give away whether a guess was right.
    EXPECT_EQ(waits.last(), 8000ms);
    // A success clears the count, so the next mistake starts again with the free tries.
    EXPECT_EQ(FailedLogins().Failures(OperatorLoginKey(2)), 0);
    // Another operator's tries are his own.
    TOperatorLogin login;
    login.Load(GetPCName());
    EXPECT_TRUE(login.VerifyPassword(QStringLiteral("15"), QStringLiteral("pass15")));
    // User 7 has no failures of its own, so its first try waits 0 ms even after the thousand
    // against user 2.
    EXPECT_EQ(waits.last(), 0ms);
}

// The first case is the only one that shows the button; the others change the user or the state
// and must hide it.
TEST_F(OperatorLoginTest, ForgottenPasswordButtonOnlyForASupervisorWhileAPasswordIsSet)
{
    struct
    {
        TSupervisorState state;
        const char *code;
        bool visible;
    } const cases[] = {
        {TSupervisorState::Set, "15", true},
        {TSupervisorState::Set, "10", false},
        {TSupervisorState::Set, "99", false},
        {TSupervisorState::Reset, "15", false},
        {TSupervisorState::NeverSet, "15", false},
    };
    for (const auto &c : cases) {
        // Set before the form is built, so that the form finds the state in place whenever it
        // reads it.
        SetSupervisorPasswordState(c.state);
        TSelectUserForm form;
        form.EditCode->setText(QString::fromLatin1(c.code));
        // The form is not shown here, so isVisible would be false in every case; isHidden tells
        // whether the button itself was hidden.
        EXPECT_EQ(!form.SpeedButton1->isHidden(), c.visible) << c.code << " state " << int(c.state);
    }
}

} // namespace
