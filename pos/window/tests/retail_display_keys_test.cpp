// The till's keys as a keyboard and a scanner give them on a real display (the X
// server's test extension, a window manager deciding the focus): Shift pressed for
// a capital of a password or a coupon's code, in a dialog that keeps those
// characters as typed, never reaches the till's next keys; the coupon's number box
// edits its text with the keyboard's own keys (Delete, the clipboard's Ctrl keys).

#include "pos/window/RetailDialogs.h"
#include "pos/window/TRetailGridForm.h"
#include "pos/window/tests/poswindowfixture.h"
#include "pos/window/tests/voucherfixture.h"

#include "pos/engine/T_Retail.h"
#include "pos/services/TRetailReceiptStore.h"

#include "core/security/SLib.h"
#include "core/text/environment.h"
#include "framework/login/OperatorLogin.h"
#include "testsupport/pacedinput.h"
#include "testsupport/realdisplay.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QDialog>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace poswindowtest;

// The operator "004" with the password "Admin2026", who may log in on this
// computer; the coupons' pay mode (code 5) and the coupon GV0004 worth 5.00.
class DisplayKeys : public PosWindowTest
{
protected:
    void SetUp() override
    {
        PosWindowTest::SetUp();
        const QString salt = RandomString(16);
        Exec(QStringLiteral("INSERT INTO USERS (USER_ID, USER_CODE, USER_NAME, UG_ID, USER_ACTIVE, USER_KEY, USER_SALT) "
                            "VALUES (4, '004', 'Ταμίας', 1, 'T', :KEY, :SALT)"),
             {{QStringLiteral("KEY"), EncodeUserKey(OperatorPasswordHash(QStringLiteral("Admin2026"), salt))},
              {QStringLiteral("SALT"), salt}});
        Exec(QStringLiteral("INSERT INTO USERPC (UPC_ID, UPC_NAME, USER_ID, REC_VERSION) VALUES (4, :NAME, 4, 1)"),
             {{QStringLiteral("NAME"), GetPCName()}});
        AddVoucherCampaigns();
        AddVoucherPayMode(0);
        Exec(QStringLiteral("INSERT INTO GIFT_VOUCHER_BARCODE (GV_ID, GVB_ID, GVB_BARCODE, GVB_BALANCE, GVB_STATUS, "
                            "REC_VERSION) VALUES (1, 20, 'GV0004', 0, 0, 0)"));
    }

    // Runs a command of the till while keys are played into the dialog it opens (shown
    // modally or waited for by the till).
    void WithDialogKeys(TRetailGridForm &form, const QString &command, const std::function<void(TPacedInput &)> &keys)
    {
        QTimer shown;
        QObject::connect(&shown, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QDialog *>(top);
                if (!dialog || !dialog->isVisible() || dialog == &form || !dialog->isActiveWindow())
                    continue;
                shown.stop();
                dialogs << dialog->windowTitle();
                TPacedInput input;
                keys(input);
                input.Play();
                return;
            }
        });
        shown.start(20);
        form.QueueCommand(command);
        form.FeedQueue();
        shown.stop();
    }

    // Plays keys into the till's window; a dialog they bring up (the unknown item's,
    // the new item's) is closed and named in unexpected.
    void TillKeys(TRetailGridForm &form, TPacedInput &keys)
    {
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog != &form && dialog->isVisible()) {
                    unexpected << dialog->windowTitle();
                    dialog->reject();
                }
            }
        });
        guard.start(50);
        keys.Play();
        form.FeedQueue();
    }

    // The sale lines committed, by code.
    static QStringList Lines(T_Retail &engine)
    {
        QStringList codes;
        for (const auto &line : engine.Receipt.Lines())
            if (line.rec.Committed)
                codes << line.rec.Code.text();
        return codes;
    }

    QStringList dialogs;
    QStringList unexpected;
};

TEST_F(DisplayKeys, DISABLED_ACapitalTypedInADialogNeverReachesTheTillsNextKeys)
{
    auto form = openWindow<TRetailGridForm>(QStringLiteral("004"));
    form->resize(1024, 768);
    form->show();
    ASSERT_TRUE(form->Activate());
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    T_Retail &engine = form->Engine();
    if (engine.State() == RetailState::Closed)
        WithDialogKeys(*form, QStringLiteral("[LOGIN]"),
                       [](TPacedInput &keys) { keys.Keys(QStringLiteral("004{Tab}Admin2026{Enter}")); });
    ASSERT_EQ(engine.State(), RetailState::Free) << BoxTexts(boxes).toStdString();

    // Locked and unlocked with the password's capital; a scanner's burst right after.
    form->QueueCommand(QStringLiteral("[LOCK]"));
    form->FeedQueue();
    ASSERT_EQ(engine.State(), RetailState::Locked);
    WithDialogKeys(*form, QStringLiteral("[UNLOCK]"),
                   [](TPacedInput &keys) { keys.Keys(QStringLiteral("Admin2026{Enter}")); });
    ASSERT_EQ(engine.State(), RetailState::Free) << dialogs.join(u'|').toStdString() << BoxTexts(boxes).toStdString();
    boxes.clear();
    TillKeys(*form, TPacedInput(2).Keys(QStringLiteral("1001{Enter}")));
    EXPECT_EQ(Lines(engine), QStringList{QStringLiteral("1001")}) << BoxTexts(boxes).toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << BoxTexts(boxes).toStdString();
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(u'|').toStdString();

    // The coupon's number typed with capitals and edited with the keys of any text box:
    // "XX0004" corrected with Home and Delete, copied, emptied and pasted, a letter
    // added, cut and pasted again and the letter taken back, the box showing each step.
    boxes.clear();
    QStringList steps;
    WithDialogKeys(*form, QStringLiteral("[SUBTOTAL]1,50[PAYMENT5]"), [&steps](TPacedInput &keys) {
        const auto step = [&steps, &keys](const char *what) {
            keys.Play();
            auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            steps << QStringLiteral("%1: %2 (%3)")
                         .arg(QLatin1String(what), edit ? edit->text() : QStringLiteral("-"),
                              QApplication::clipboard()->text());
        };
        keys.Keys(QStringLiteral("XX0004{Home}{Del}{Del}GV"));
        step("typed");
        keys.Key(Qt::Key_A, Qt::ControlModifier).Key(Qt::Key_C, Qt::ControlModifier);
        step("copied");
        keys.Keys(QStringLiteral("{End}{Bksp}{Bksp}{Bksp}{Bksp}{Bksp}{Bksp}"));
        step("emptied");
        keys.Key(Qt::Key_V, Qt::ControlModifier).Keys(QStringLiteral("{End}Q"));
        step("pasted");
        keys.Key(Qt::Key_A, Qt::ControlModifier).Key(Qt::Key_X, Qt::ControlModifier);
        step("cut");
        keys.Key(Qt::Key_V, Qt::ControlModifier).Keys(QStringLiteral("{Bksp}"));
        step("pasted again");
        keys.Keys(QStringLiteral("{Enter}"));
    });
    EXPECT_EQ(steps, (QStringList{QStringLiteral("typed: GV0004 ()"), QStringLiteral("copied: GV0004 (GV0004)"),
                                  QStringLiteral("emptied:  (GV0004)"), QStringLiteral("pasted: GV0004Q (GV0004)"),
                                  QStringLiteral("cut:  (GV0004Q)"), QStringLiteral("pasted again: GV0004 (GV0004Q)")}));
    EXPECT_EQ(dialogs.last(), QStringLiteral("ΠΙΣΤΩΤΙΚΟ/ΚΟΥΠΟΝΙ"));
    EXPECT_EQ(VoucherState(20), QStringLiteral("3 ") + form->Store().StationName) << BoxTexts(boxes).toStdString();
    ASSERT_EQ(engine.State(), RetailState::Payment) << BoxTexts(boxes).toStdString();

    // The rest in cash, typed right after the code's capitals.
    TillKeys(*form, TPacedInput().Keys(QStringLiteral("1,00{F2}")));
    EXPECT_EQ(engine.State(), RetailState::Change) << BoxTexts(boxes).toStdString();
    EXPECT_EQ(PaymentsBy(QStringLiteral("GV0004")), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT LIST(CAST(PT_VALUE AS NUMERIC(9,2)), ' ') FROM "
                                   "(SELECT PT_VALUE FROM PAYMENT ORDER BY PT_ID)"))
                  .toString(),
              QStringLiteral("1.50 1.00"));
}

TEST(DisplayKeysOnTheDisplay, ACapitalTypedInADialogNeverReachesTheTillsNextKeys)
{
    RunOnRealDisplay("DisplayKeys.DISABLED_ACapitalTypedInADialogNeverReachesTheTillsNextKeys", 600);
}

} // namespace
