// Who works the till, and what the POS rights let him do: the operator of the
// back office's session by his id, inactive operators nowhere, the approval of
// a denied command by a supervisor in "Έγκριση", the cash moves and the price.
#include "poswindowfixture.h"

#include "framework/login/GetAuth.h"
#include "framework/login/OperatorLogin.h"

#include "core/ModalResult.h"
#include "core/security/SLib.h"
#include "core/text/environment.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// Operators of narrow rights beside the supervisor of the template (user 1,
// here with the password "Super1"): 50 a cashier of group 1, 9 an inactive one of
// group 3, 20 a cashier of group 2; every password is the code followed by "PW"
// (the till's keys type capitals).
class TillRightsTest : public PosWindowTest
{
protected:
    void SetUp() override
    {
        PosWindowTest::SetUp();
        setPassword(1, u"Super1"_s);
        addOperator(50, u"50"_s, 1, true);
        addOperator(9, u"9"_s, 3, false);
        addOperator(20, u"20"_s, 2, true);
    }

    static void setPassword(int userId, const QString &password)
    {
        const QString salt = RandomString(16);
        Exec(u"UPDATE USERS SET USER_KEY = :KEY, USER_SALT = :SALT WHERE USER_ID = :ID"_s,
             {{u"KEY"_s, EncodeUserKey(OperatorPasswordHash(password, salt))}, {u"SALT"_s, salt}, {u"ID"_s, userId}});
    }
    static void addOperator(int id, const QString &code, int group, bool active)
    {
        Exec(u"INSERT INTO USERS (USER_ID, USER_CODE, USER_NAME, UG_ID, USER_NO, USER_ACTIVE) "
             "VALUES (:ID, :CODE, :NAME, :UG, 1, :ACTIVE)"_s,
             {{u"ID"_s, id}, {u"CODE"_s, code}, {u"NAME"_s, QString(u"Χειριστής "_s + code)}, {u"UG"_s, group},
              {u"ACTIVE"_s, active ? u"T"_s : u"F"_s}});
        setPassword(id, code + u"PW"_s);
        Exec(u"INSERT INTO USERPC (UPC_ID, UPC_NAME, USER_ID) VALUES (GEN_ID(USERPC_SEQ, 1), :PC, :ID)"_s,
             {{u"PC"_s, GetPCName()}, {u"ID"_s, id}});
    }
    // The POS rights window's row: the group is denied the special function.
    static void deny(int group, int function)
    {
        Exec(u"INSERT INTO USERRIGHT (UR_ID, UG_ID, JOB_ID, UR_ON, UR_DATA) VALUES (GEN_ID(USERRIGHT_SEQ, 1), "
             ":UG, :FN, 'F', 0)"_s,
             {{u"UG"_s, group}, {u"FN"_s, function}});
    }

    // The window as the menu opens it, for the operator of the session by his id.
    std::unique_ptr<TRetailDBForm> openFor(int userId)
    {
        auto form = openWindow();
        form->setProperty("UserId", userId);
        return form;
    }

    static TGetAuthForm *approvalDialog()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<TGetAuthForm *>(top); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }
    // One approval: the code and the passwords typed one after the other, each
    // ended by Enter; no code: Escape.
    struct TApproval
    {
        QString Code;
        QStringList Passwords;
    };
    // Answers the approval dialogs as they open, one answer each; once the
    // answers have run out a dialog is cancelled.
    void answerApprovals(QList<TApproval> answers)
    {
        m_answers = std::move(answers);
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] {
            TGetAuthForm *dialog = approvalDialog();
            if (!dialog)
                return;
            if (dialog->property("answered").toBool()) {
                // Answered and still open: what was typed never reached it. The
                // dialog is cancelled so that the failing test ends.
                const int polls = dialog->property("openPolls").toInt() + 1;
                dialog->setProperty("openPolls", polls);
                if (polls == 200) {
                    ADD_FAILURE() << "the approval dialog stayed open after its answer";
                    dialog->done(mrCancel);
                }
                return;
            }
            dialog->setProperty("answered", true);
            ++approvalsAsked;
            EXPECT_EQ(dialog->windowTitle(), u"Έγκριση"_s);
            dialog->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            const TApproval answer = m_answers.isEmpty() ? TApproval() : m_answers.takeFirst();
            if (answer.Code.isEmpty()) {
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_Escape);
                return;
            }
            dialog->EditCode->setFocus();
            dialog->EditCode->clear();
            QTest::keyClicks(dialog->EditCode, answer.Code);
            QTest::keyClick(dialog->EditCode, Qt::Key_Return);
            for (const QString &password : answer.Passwords) {
                if (!dialog->isVisible())
                    break;
                dialog->EditPassword->setFocus();
                dialog->EditPassword->clear();
                QTest::keyClicks(dialog->EditPassword, password);
                QTest::keyClick(dialog->EditPassword, Qt::Key_Return);
            }
            if (dialog->isVisible())
                QTest::keyClick(dialog->EditPassword, Qt::Key_Escape);
        });
        m_poll.start(10);
    }

    // Runs the command text at the till as a key of the keyboard would.
    void run(TRetailDBForm &form, const QString &commands)
    {
        form.QueueCommand(commands);
        form.FeedQueue();
    }

    int approvalsAsked = 0;
    QTimer m_poll;
    QList<TApproval> m_answers;
};

TEST_F(TillRightsTest, TheTillOpensForTheOperatorOfTheSessionByHisId)
{
    auto window = openFor(50);
    ASSERT_TRUE(window->Activate());
    T_Retail &engine = window->Engine();
    ASSERT_EQ(engine.State(), S::Free);
    EXPECT_EQ(engine.Receipt.StatusRecord().ClerkCode.text(), u"50"_s);
    EXPECT_EQ(engine.Receipt.StatusRecord().UserLevel, 1);
    EXPECT_EQ(engine.Receipt.StatusRecord().UserId, 50);
}

TEST_F(TillRightsTest, AnInactiveOperatorOpensLogsInAndUnlocksNowhere)
{
    {
        auto window = openFor(9);
        ASSERT_TRUE(window->Activate());
        ASSERT_EQ(window->Engine().State(), S::Closed) << "no session for an inactive operator";
        // He types his code and password at the log-in: his code is no operator's.
        window->Engine().PlayMacro(u"9[LOGIN]"_s);
        window->Engine().PlayMacro(u"9PW[ENTER]"_s);
        ASSERT_NE(window->Engine().State(), S::Free);
        EXPECT_EQ(window->Engine().Receipt.StatusRecord().ClerkName.text(), QString());
        window->Engine().PlayMacro(u"[CANCEL]"_s);
    }
    auto window = openFor(50);
    ASSERT_TRUE(window->Activate());
    T_Retail &engine = window->Engine();
    ASSERT_EQ(engine.State(), S::Free);
    engine.PlayMacro(u"[LOCK]"_s);
    ASSERT_EQ(engine.State(), S::Locked);
    // Group 3 may unlock another's till; an inactive operator of it may not. The
    // unlock asks the locking operator's password first; an empty Enter asks
    // for another operator's code.
    // Each step types only while the unlock dialog is open.
    const auto unlockAs = [&engine](const QString &code) {
        engine.PlayMacro(u"[UNLOCK]"_s);
        for (const QString &step : QStringList{u"[ENTER]"_s, code + u"[ENTER]"_s, code + u"PW[ENTER]"_s})
            if (engine.State() == S::GetUnlock)
                engine.PlayMacro(step);
    };
    unlockAs(u"9"_s);
    ASSERT_EQ(engine.State(), S::GetUnlock);
    engine.PlayMacro(u"[CANCEL]"_s);
    ASSERT_EQ(engine.State(), S::Locked);
    // The same with an active operator of group 2 unlocks.
    unlockAs(u"20"_s);
    EXPECT_EQ(engine.State(), S::Free);
}

// A barcode scanned while nobody is logged in is no operator's code: the till
// keeps asking for one, and the right code logs in after it.
TEST_F(TillRightsTest, ACodeLongerThanAnyOperatorsIsNoOperatorsCode)
{
    auto window = openWindow();
    ASSERT_TRUE(window->Activate());
    T_Retail &engine = window->Engine();
    ASSERT_EQ(engine.State(), S::Closed);
    run(*window, u"5201234567894[ENTER]"_s);
    EXPECT_EQ(engine.State(), S::GetUser);
    EXPECT_EQ(engine.Receipt.StatusRecord().ClerkName.text(), QString());
    run(*window, u"50[ENTER]"_s);
    run(*window, u"50PW[ENTER]"_s);
    EXPECT_EQ(engine.State(), S::Free);
}

// A command the operator's group is denied asks for an approver: cancelled or
// an approver who lacks it too, it is refused; a supervisor's approval runs it.
TEST_F(TillRightsTest, ADeniedCommandRunsOnlyWithAnApproversCodeAndPassword)
{
    deny(1, 7);
    deny(2, 7);
    auto window = openFor(50);
    ASSERT_TRUE(window->Activate());
    T_Retail &engine = window->Engine();
    ASSERT_EQ(engine.State(), S::Free);
    HostSpy spy(engine);
    int xReports = 0;
    spy.command = [&](const QString &text, R code, const TRetailRequestLine *line) -> qint32 {
        if (code == R::XReport)
            ++xReports;
        return spy.Below().Command(text, code, line);
    };
    // Cancelled; an approver of group 2, denied it too; a wrong password and then
    // the supervisor's own.
    answerApprovals({{}, {u"20"_s, {u"20PW"_s}}, {u"1"_s, {u"wrong"_s, u"Super1"_s}}});
    const QString refusal = u"Δεν υπάρχει εγκρίση για αυτή την εντολή"_s;

    run(*window, u"[X-REPORT]"_s);  // cancelled
    EXPECT_EQ(approvalsAsked, 1);
    EXPECT_EQ(xReports, 0);
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(boxes.last().text, refusal);

    run(*window, u"[X-REPORT]"_s);  // group 2 is denied it as well
    EXPECT_EQ(approvalsAsked, 2);
    EXPECT_EQ(xReports, 0);
    EXPECT_EQ(boxes.last().text, refusal);

    boxes.clear();
    run(*window, u"[X-REPORT]"_s);
    EXPECT_EQ(approvalsAsked, 3);
    EXPECT_EQ(xReports, 1);
    for (const MessageRequest &box : std::as_const(boxes))
        EXPECT_NE(box.text, refusal);
    EXPECT_EQ(engine.State(), S::Free);
}

// Groups above 3 (the handheld rights window adds them) follow their own rows.
TEST_F(TillRightsTest, AGroupAboveThreeFollowsItsOwnRights)
{
    Exec(u"INSERT INTO USERGROUP (UG_ID, UG_DESC) VALUES (5, 'Βοηθοί')"_s);
    addOperator(60, u"60"_s, 5, true);
    deny(5, 8);
    auto window = openFor(60);
    ASSERT_TRUE(window->Activate());
    HostSpy spy(window->Engine());
    int xReports = 0;
    spy.command = [&](const QString &text, R code, const TRetailRequestLine *line) -> qint32 {
        if (code == R::XReport)
            ++xReports;
        return spy.Below().Command(text, code, line);
    };
    answerApprovals({});
    run(*window, u"[X-REPORT]"_s);
    EXPECT_EQ(xReports, 1) << "not denied to group 5";
    EXPECT_EQ(approvalsAsked, 0);
    run(*window, u"[Z-REPORT]"_s);
    EXPECT_EQ(approvalsAsked, 1) << "denied to group 5: an approver is asked";
}

// The POS rights window lists the price (function 25) and the cash moves (41 to
// 44): denied, the till asks for an approval before it takes them.
TEST_F(TillRightsTest, ThePriceAndTheCashMovesADenialNamesAreRefusedWithoutApproval)
{
    ASSERT_EQ(Value(u"SELECT FN_DATA FROM POSFUNCTION WHERE FN_ID = 25"_s).toString(), u"[PRICE]"_s);
    deny(1, 25);
    deny(1, 43);
    auto window = openFor(50);
    ASSERT_TRUE(window->Activate());
    T_Retail &engine = window->Engine();
    answerApprovals({});
    run(*window, u"5,00[PRICE]"_s);
    EXPECT_EQ(approvalsAsked, 1);
    run(*window, u"1001[ENTER]"_s);
    ASSERT_FALSE(engine.Receipt.Lines().empty());
    EXPECT_DOUBLE_EQ(engine.Receipt.Lines().front().rec.Price, 2.5) << "the item's own price, not the one typed";
    run(*window, u"[VOIDRECEIPT]"_s);
    const int before = approvalsAsked;
    boxes.clear();
    run(*window, u"10,00[CASHOUT]"_s);
    EXPECT_EQ(approvalsAsked, before + 1);
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(boxes.first().text, u"Δεν υπάρχει εγκρίση για αυτή την εντολή"_s);
}

} // namespace
