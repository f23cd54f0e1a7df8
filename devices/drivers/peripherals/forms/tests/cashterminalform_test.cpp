/*
 * Runs cash payments of the data module against a loopback machine and checks what the payment
 * window shows. StartPayment runs to its end inside the test, so the window is reached through the
 * module's Pause hook: at a pause the fixture finds the open window, copies its texts and colour
 * into AtEnd, then lets OnPause click or press a key. After the payment the tests compare AtEnd
 * with the amounts and status the scripted replies lead to. The last test builds the window by
 * itself and checks its texts, animation and layout.
 */
#include "../../tests/LoopbackCashMachine.h"

#include <devices/drivers/peripherals/CashMatic.h>
#include <devices/drivers/peripherals/forms/CashTerminalFrm.h>
#include <devices/drivers/peripherals/forms/PeripheralForms.h>
#include <devices/peripherals/PeripheralRegistry.h>
#include <devices/station/StationHooks.h>
#include <testsupport/scopedhook.h>

#include <core/appfolder.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The payment window that is open, if any.
TCashTerminalForm *OpenPaymentWindow()
{
    // The payment owns its window and hands out no pointer, so the window is looked up among the
    // top-level widgets; a hidden one does not count.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<TCashTerminalForm *>(widget); form && form->isVisible())
            return form;
    return nullptr;
}

// What the payment window showed when the payment paused for the last time.
struct TWindowAtEnd
{
    QString Status;
    QColor Colour;
    QStringList Amounts;
};

// The hook members are built before SetUp registers the forms, so they take the state from before
// the registration; Module is declared after them and is destroyed first.
class CashTerminalFormTest : public LoopbackCashMachineTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because Connect needs the settings of the machine.
        LoopbackCashMachineTest::SetUp();
        RegisterPeripheralForms({});
        ASSERT_TRUE(Module.Connect(nullptr, Machine->Settings()));
        // Every pause notes what the window shows; onPause may act on the window.
        Module.Pause = [this](int milliseconds) {
            // A failed ASSERT here leaves the lambda but not the payment, so the test is marked
            // failed while StartPayment runs on.
            TCashTerminalForm *form = OpenPaymentWindow();
            ASSERT_NE(form, nullptr) << "the window is open while the payment runs";
            EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            EXPECT_FALSE(form->isModal());
            // The copy is taken before OnPause acts, so the effect of a click shows up at a later
            // pause at the earliest.
            AtEnd = {form->StatusLbl->text(),
                     form->StatusLbl->palette().color(QPalette::WindowText),
                     {form->requestedLbl->text(), form->insertedlbl->text(), form->dispensedLbl->text(),
                      form->notDispensedLbl->text()}};
            if (OnPause)
                OnPause(*form, milliseconds);
        };
    }

    // What the registration fills goes back as it was.
    const TScopedHook<TPeripheralRegistry> m_registry{PeripheralRegistry()};
    const TScopedHook<TStationHooks> m_stationHooks{StationHooks()};
    const TScopedHook<std::function<std::unique_ptr<TCashPaymentDisplay>()>> m_display{CashPaymentDisplay()};

    TCashMaticDataModule Module;
    // Overwritten at each pause that finds the window, so the last one stays.
    TWindowAtEnd AtEnd;
    std::function<void(TCashTerminalForm &form, int milliseconds)> OnPause;
};

// The machine counts in cents: 5010 is shown as "50.10" and 2000 as "20.00".
const std::string Polled = R"({"operation":"payment","requested":5010,"inserted":2000,"dispensed":0,"notDispensed":0})";

TEST_F(CashTerminalFormTest, CancelWhilePollingShowsCanceledAndAsksTheMachineNothing)
{
    Machine->Reply("device/ActiveTransaction", {{200, Polled}});
    OnPause = [](TCashTerminalForm &form, int milliseconds) {
        // The click comes in the 200 ms pause of the polling; other pauses are just recorded.
        if (milliseconds == 200)
            form.BitBtn1->click();
    };
    EXPECT_FALSE(Module.StartPayment(50.10));
    EXPECT_EQ(AtEnd.Status, QStringLiteral("canceled"));
    EXPECT_EQ(AtEnd.Colour, QColor(182, 24, 20));
    EXPECT_EQ(AtEnd.Amounts, (QStringList{"50.10", "20.00", "0.00", "0.00"}));
    // The exact list also proves that the machine was polled once before the cancel took effect.
    EXPECT_EQ(Machine->Paths(), (QStringList{"user/Login", "transaction/StartPayment", "device/ActiveTransaction"}))
        << "no CancelPayment and no LastTransaction";
    EXPECT_EQ(OpenPaymentWindow(), nullptr) << "the window goes with the payment";
}

TEST_F(CashTerminalFormTest, EscapeAsksToCancelAndKeepsTheWindowOpen)
{
    Machine->Reply("device/ActiveTransaction", {{200, Polled}});
    bool openAfterEscape = false;
    OnPause = [&openAfterEscape](TCashTerminalForm &form, int milliseconds) {
        if (milliseconds != 200)
            return;
        // sendEvent delivers the key at once, so the visibility read on the next line is the state
        // after the window has handled Escape.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&form, &escape);
        openAfterEscape = form.isVisible();
    };
    EXPECT_FALSE(Module.StartPayment(50.10));
    EXPECT_TRUE(openAfterEscape);
    EXPECT_EQ(AtEnd.Status, QStringLiteral("canceled"));
}

TEST_F(CashTerminalFormTest, TheEndShowsTheAmountsInTheStatusColour)
{
    // In the first case 60.00 for 50.10 gives 9.90 back. In the second, 100.00 leaves 49.90 to
    // return, of which 40.00 came out and 9.90 did not. In the third the start is refused, so just
    // the requested amount is filled.
    const struct
    {
        const char *path;
        std::string reply;
        QString status;
        QColor colour;
        QStringList amounts;
    } cases[] = {
        {"device/LastTransaction", R"({"requested":5010,"inserted":6000,"dispensed":990,"notDispensed":0})",
         QStringLiteral("completed"), QColor(0, 128, 255), {"50.10", "60.00", "9.90", "0.00"}},
        {"device/LastTransaction", R"({"requested":5010,"inserted":10000,"dispensed":4000,"notDispensed":990})",
         QStringLiteral("not Dispensed"), QColor(0, 128, 128), {"50.10", "100.00", "40.00", "9.90"}},
        {"transaction/StartPayment", R"({"code":"7","message":"Door open"})", QStringLiteral("7 - Door open"),
         QColor(182, 24, 20), {"50.10", "", "", ""}},
    };
    for (const auto &c : cases) {
        // A new machine for each case keeps the scripted replies apart; the module must then
        // connect again with the new settings.
        Machine = std::make_unique<LoopbackCashMachine>(*Certificates);
        Machine->Reply(c.path, {{200, c.reply}});
        ASSERT_TRUE(Module.Connect(nullptr, Machine->Settings()));
        Module.StartPayment(50.10);
        EXPECT_EQ(AtEnd.Status, c.status);
        EXPECT_EQ(AtEnd.Colour, c.colour) << qPrintable(c.status);
        EXPECT_EQ(AtEnd.Amounts, c.amounts) << qPrintable(c.status);
    }
}

TEST_F(CashTerminalFormTest, WindowTextsAndWaitingAnimation)
{
    TCashTerminalForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Σύνδεση με τερματικό αυτόματης  πληρωμής μετρητών"));
    EXPECT_EQ(form.BitBtn1->text(), QStringLiteral("Ακύρωση"));
    EXPECT_EQ(form.Timer1->interval(), 300);
    const QStringList steps{"Παρακαλώ περιμένετε .", "Παρακαλώ περιμένετε . . ", "Παρακαλώ περιμένετε . . .",
                            "Παρακαλώ περιμένετε"};
    // A new form stands at step 0, so the first advance shows " ." and the fourth wraps to the
    // bare text.
    for (const QString &step : steps) {
        form.AdvanceProcessText();
        EXPECT_EQ(form.ProcessLbl->text(), step);
    }
    form.ShowAmounts(50.1, 100, 49.9, 0);
    form.ShowStatus(QStringLiteral("dispensing"), TCashStatusColour::Plain);
    // The layout gives the labels their real widths once the window is shown and its events have
    // run; the width check below needs that.
    form.show();
    QApplication::processEvents();
    for (QLabel *label : form.findChildren<QLabel *>())
        EXPECT_GE(label->width(), label->minimumSizeHint().width()) << qPrintable(label->text());
    EXPECT_TRUE(form.BitBtn1->isVisible());
    form.grab().save(ProgramFolder() + QStringLiteral("/cashterminalform.png"));
}

} // namespace
