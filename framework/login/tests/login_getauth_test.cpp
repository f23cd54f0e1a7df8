/*
 * Tests how the authorisation dialog takes over the sales keyboard hooks and gives them back. The
 * fixture puts recording lambdas in the engine's place, so a test can tell what the dialog
 * consumed from what it passed on. Dialogs that have to run modally are driven by a zero timer,
 * which fires once ShowAndWait has started its event loop.
 */
#include <testsupport/login/loginfixture.h>

#include <framework/login/GetAuth.h>
#include <framework/login/RetailKeyHooks.h>

#include <core/text/environment.h>
#include <core/ModalResult.h>
#include <testsupport/scopedhook.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The sales engine's own hooks, recording what reaches them.
class GetAuthTest : public LoginTest
{
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        addUser(2, QStringLiteral("20"), QStringLiteral("Υπεύθυνος"), 2, true, QStringLiteral("ok1234"));
        // Ties the user to this computer, as a user outside the supervisor group needs for logging
        // in here.
        addUserPc(2, GetPCName());
        TRetailKeyHooks &hooks = RetailKeyHooks();
        hooks.FrontWindow = &m_salesWindow;
        hooks.TypeKeys = [this](const QString &text) {
            m_typedToSales += text;
            return true;
        };
        hooks.KeyEvent = [this](const QString &text, int kind) {
            m_events.append({text, kind});
            return 0;
        };
        hooks.ExecuteKeyMacro = [this](qint32 key, const QString &, bool) { m_macros.append(key); };
    }
    // The hook set is program-wide and the lambdas of SetUp capture this fixture, so they must not
    // stay in it after the test.
    const TScopedHook<TRetailKeyHooks> m_hooks{RetailKeyHooks()};
    QWidget m_salesWindow;
    QString m_typedToSales;
    QList<QPair<QString, int>> m_events;
    QList<qint32> m_macros;
};

// Two nested dialogs check that each one puts back what it found, the outer dialog and not
// straight the engine.
TEST_F(GetAuthTest, InstallsItselfAndRestoresTheEngineInReverseOrder)
{
    {
        TGetAuthForm outer;
        EXPECT_EQ(RetailKeyHooks().FrontWindow, &outer);
        {
            TGetAuthForm inner;
            EXPECT_EQ(RetailKeyHooks().FrontWindow, &inner);
        }
        EXPECT_EQ(RetailKeyHooks().FrontWindow, &outer);
        // The outer dialog's key handler is installed again.
        RetailKeyHooks().KeyEvent(QStringLiteral("x"), 2);
        // Kind 2 reached the outer dialog and set its result, which shows that KeyEvent was
        // restored along with FrontWindow.
        EXPECT_EQ(outer.result(), mrCancel);
        EXPECT_TRUE(outer.SpeedButton1->isHidden());
    }
    EXPECT_EQ(RetailKeyHooks().FrontWindow, &m_salesWindow);
    RetailKeyHooks().TypeKeys(QStringLiteral("abc"));
    EXPECT_EQ(m_typedToSales, QStringLiteral("abc"));
}

TEST_F(GetAuthTest, SalesKeyboardTypesThePasswordAndApproves)
{
    TGetAuthForm form;
    QTimer::singleShot(0, &form, [&] {
        form.activateWindow();
        form.EditCode->setText(QStringLiteral("20"));
        form.EditPassword->setFocus();
        RetailKeyHooks().TypeKeys(QStringLiteral("ok12345"));
        // Kind 4 takes back the last character: "ok12345" becomes "ok1234", the right password.
        RetailKeyHooks().KeyEvent(QString(), 4);
        // Other kinds go on to the engine, a password masked.
        RetailKeyHooks().KeyEvent(QStringLiteral("99"), 21);
        EXPECT_EQ(form.EditPassword->text(), QStringLiteral("ok1234"));
        // With the focus on OK, kind 0 confirms the dialog and ends ShowAndWait.
        form.BtnOk->setFocus();
        RetailKeyHooks().KeyEvent(QString(), 0);
    });
    EXPECT_EQ(form.ShowAndWait(), mrOk);
    EXPECT_EQ(form.AcceptedGroupId, 2);
    // Kinds 4 and 0 were used up by the dialog, so the engine saw one event, with "99" turned into
    // two asterisks.
    ASSERT_EQ(m_events.size(), 1);
    EXPECT_EQ(m_events.first().first, QStringLiteral("**"));
    EXPECT_EQ(m_events.first().second, 21);
    EXPECT_TRUE(m_typedToSales.isEmpty());
}

TEST_F(GetAuthTest, WrongPasswordThenCancelRefuses)
{
    TGetAuthForm form;
    QTimer::singleShot(0, &form, [&] {
        form.EditCode->setText(QStringLiteral("20"));
        form.EditPassword->setText(QStringLiteral("wrong"));
        form.BtnOkClick();
        // The wrong password leaves the dialog open, so a cancel event, kind 26, is needed to end
        // the wait.
        RetailKeyHooks().KeyEvent(QString(), 26);
    });
    EXPECT_EQ(form.ShowAndWait(), mrCancel);
    EXPECT_FALSE(form.PasswordAccepted);
}

TEST_F(GetAuthTest, KeysTypedIntoTheDialogRunTheEngineMacros)
{
    TGetAuthForm form;
    form.ForwardKey(65);
    EXPECT_EQ(m_macros, QList<qint32>{65});
    // A key that arrives while one is being dispatched is dropped.
    RetailKeyHooks().ExecuteKeyMacro = [&](qint32 key, const QString &, bool) {
        m_macros.append(key);
        form.ForwardKey(66);
    };
    form.ForwardKey(13);
    // 13 was dispatched although a key had been handled before it: the block lasts only while a
    // dispatch runs.
    EXPECT_EQ(m_macros, (QList<qint32>{65, 13}));
}

} // namespace
