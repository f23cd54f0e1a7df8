/*
 * Exercises the base classes for dialogs and MDI windows: how they route keys, size and place
 * themselves, remember settings and prepare their datasets, together with the cursor stack, the
 * form events and the global font. Small forms defined here are shown for real and receive
 * synthetic key events, while fake data controls record what reaches them. Key handling depends on
 * global switches, which WindowBasesTest resets around each test. The placement tests rely on an
 * order: a window is closed and deleted first, and a new one then reads what the first left in the
 * user settings.
 */
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/data/DataMod.h>
#include <core/forms/BForm.h>
#include <core/forms/DataControl.h>
#include <core/forms/FormAction.h>
#include <core/forms/FormOptions.h>
#include <core/forms/GlobFrm.h>
#include <core/forms/MaintCursor.h>
#include <core/forms/ModlFrm.h>
#include <core/settings/MainState.h>
#include <core/text/environment.h>
#include <core/ui/CursorGuard.h>
#include <core/ModalResult.h>
#include <core/usersettings.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/scopedusersettings.h>

#include "fakedatacontrols.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The program-wide switches as a fresh start has them.
void resetSwitches()
{
    // These are globals shared by all forms, so a value left by one test would change how keys are
    // handled in the next.
    KeyboardMap = true;
    NumSeperator = true;
    KeyResent = false;
    TouchMode = false;
}

// Sends a full key stroke directly to a widget, whether or not it has the focus. The release goes
// to the same target even if the press closed its window, so the widget must still exist at that
// point.
void press(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &up);
    // Events posted while the key was handled, such as a key sent on in another form, must arrive
    // before the caller checks the outcome.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A widget has keyboard focus only in an active window, so tests call this before setFocus. The
// assertion leaves just this helper when it fails, and the calling test goes on.
void activate(QWidget *window)
{
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// A dialog with two edits and a memo between them.
class TestDialog final : public T_ModalForm
{
public:
    // Qt takes the default tab order from the order of creation, so First, Memo, Second is also
    // the order in which Enter moves on. PanClient belongs to the base class and already exists
    // here.
    TestDialog() : First(new QLineEdit(PanClient)), Memo(new QPlainTextEdit(PanClient)), Second(new QLineEdit(PanClient))
    {
        auto *layout = new QVBoxLayout(PanClient);
        layout->addWidget(First);
        layout->addWidget(Memo);
        layout->addWidget(Second);
    }
    QLineEdit *First;
    QPlainTextEdit *Memo;
    QLineEdit *Second;
};

// Resets the switches before and after each test, so that neither an earlier test nor a failed one
// leaks its settings.
class WindowBasesTest : public ::testing::Test
{
protected:
    void SetUp() override { resetSwitches(); }
    void TearDown() override { resetSwitches(); }
};

TEST_F(WindowBasesTest, EnterMovesToTheNextFieldAndTabActsAsEnter)
{
    TestDialog dialog;
    activate(&dialog);
    dialog.First->setFocus();
    // With KeyboardMap on, Enter goes to the next field and must not reach the default button, so
    // the dialog stays open.
    press(dialog.First, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_TRUE(dialog.Memo->hasFocus());
    EXPECT_TRUE(dialog.isVisible());
    // The flag has to be down again once the key is dealt with.
    EXPECT_FALSE(KeyResent);

    // Tab is sent on as Enter, which the dialog takes as its default button.
    dialog.Second->setFocus();
    press(dialog.Second, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), mrOk);
}

TEST_F(WindowBasesTest, WithoutKeyboardMapEnterIsTheDefaultButton)
{
    // With the switch off, the same key in the same field confirms the dialog.
    KeyboardMap = false;
    TestDialog dialog;
    activate(&dialog);
    dialog.First->setFocus();
    press(dialog.First, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), mrOk);
}

TEST_F(WindowBasesTest, EnterLeavesAnUnchangedMemoAndTypesInAChangedOne)
{
    // Switching the mapping off shows that the memo's treatment of Enter does not depend on it.
    KeyboardMap = false;
    TestDialog dialog;
    activate(&dialog);
    dialog.Memo->setFocus();
    press(dialog.Memo, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // Enter in an untouched memo moves on and adds no line break, so passing through leaves the
    // text empty.
    EXPECT_TRUE(dialog.Second->hasFocus());
    EXPECT_TRUE(dialog.Memo->toPlainText().isEmpty());

    dialog.Memo->setFocus();
    // Typing changes the memo, and from then on Enter belongs to the text: "ab" becomes "ab" and a
    // line break, and the focus stays.
    QTest::keyClicks(dialog.Memo, QStringLiteral("ab"));
    press(dialog.Memo, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_TRUE(dialog.Memo->hasFocus());
    EXPECT_EQ(dialog.Memo->toPlainText(), u"ab\n");
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(WindowBasesTest, TheKeypadDecimalKeyTypesACommaInFloatFields)
{
    Records records;
    struct Case
    {
        const char *field;
        bool numSeperator;
        const char *typed;
    };
    // Both conditions are needed for the comma: the PRICE field and the switch. QUANT keeps the
    // point with the switch on, and PRICE keeps it with the switch off.
    const Case cases[] = {{"PRICE", true, "1,5"}, {"QUANT", true, "1.5"}, {"PRICE", false, "1.5"}};
    for (const Case &c : cases) {
        NumSeperator = c.numSeperator;
        T_ModalForm dialog;
        // The edit is a child of the panel, so it goes with the dialog at the end of each round,
        // while the records live on.
        auto *edit = new FakeDbEdit(dialog.PanClient, records.field(c.field));
        activate(&dialog);
        edit->setFocus();
        press(edit, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
        // The keypad modifier is what tells this key from the ordinary full stop.
        press(edit, Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("."));
        press(edit, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
        EXPECT_EQ(edit->text(), QLatin1String(c.typed)) << c.field << " " << c.numSeperator;
        EXPECT_FALSE(KeyResent);
    }
}

TEST_F(WindowBasesTest, EscapeLeavesADataControlAndClosesOtherwise)
{
    Records records;
    T_ModalForm dialog;
    auto *edit = new FakeDbEdit(dialog.PanClient, records.field("PRICE"));
    auto *plain = new QLineEdit(dialog.PanClient);
    auto *layout = new QVBoxLayout(dialog.PanClient);
    layout->addWidget(edit);
    layout->addWidget(plain);
    activate(&dialog);
    edit->setFocus();
    press(edit, Qt::Key_Escape);
    // In a data control the first Escape just moves the focus to the next control; the second, in
    // a plain edit, cancels the dialog.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(plain->hasFocus());
    press(plain, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), mrCancel);
}

TEST_F(WindowBasesTest, DisabledButtonsAreHiddenAndTheOthersStayPackedRight)
{
    // Builds a fresh dialog with three buttons and returns the left edges of Cancel and Yes, the
    // right edge of Yes and the width of the button panel.
    const auto buttonLefts = [](bool firstEnabled) {
        T_ModalForm dialog;
        dialog.resize(400, 200);
        dialog.BtnYes->show();
        dialog.BtnOk->setEnabled(firstEnabled);
        dialog.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.BtnOk->isVisible(), firstEnabled);
        // Left edges are mapped to the dialog so that two separate dialogs can be compared, while
        // the right edge stays relative to the panel, whose width it is checked against.
        return QList<int>{dialog.BtnCancel->mapTo(&dialog, QPoint()).x(), dialog.BtnYes->mapTo(&dialog, QPoint()).x(),
                          dialog.BtnYes->geometry().right(), dialog.PanButton->width()};
    };
    const QList<int> allThree = buttonLefts(true);
    const QList<int> lastTwo = buttonLefts(false);
    // Hiding OK must not move the other two.
    EXPECT_EQ(lastTwo.at(0), allThree.at(0));
    EXPECT_EQ(lastTwo.at(1), allThree.at(1));
    // QRect::right is left + width - 1, so adding 1 gives the edge just past the button, which
    // must meet the end of the panel.
    EXPECT_EQ(lastTwo.at(2) + 1, lastTwo.at(3));
}

TEST_F(WindowBasesTest, ModalDialogsCentreOnTheMainWindow)
{
    T_ModalForm dialog;
    dialog.resize(200, 100);
    // The odd width makes the halving inexact. For a frame of 200 by 100 the position is x = 100 +
    // 601 / 2 = 400 and y = 50 + 500 / 2 = 300, with the half pixel dropped.
    CenterWindowOnRect(&dialog, QRect(100, 50, 801, 600));
    EXPECT_EQ(dialog.pos(), QPoint(100 + (801 - dialog.frameGeometry().width()) / 2,
                                   50 + (600 - dialog.frameGeometry().height()) / 2));
}

TEST(WindowScaling, SizesFollowThePixelsPerInch)
{
    struct Case
    {
        int size;
        int pixelsPerInch;
        int scaled;
    };
    // The scale is pixels per inch over 96, rounded down: 801 * 120 / 96 = 1001.25 gives 1001, and
    // 333 * 144 / 96 = 499.5 gives 499. Values below 96 shrink the size, as 100 at 72 gives 75.
    const Case cases[] = {{800, 120, 1000}, {801, 120, 1001}, {800, 96, 800}, {333, 144, 499}, {100, 72, 75}};
    for (const Case &c : cases)
        EXPECT_EQ(ScaleForPixelsPerInch(c.size, c.pixelsPerInch), c.scaled) << c.size << " at " << c.pixelsPerInch;
}

TEST(CursorStack, PopsGiveTheCursorsBackInOrder)
{
    // A separate stack object, but its pushes show in the application-wide override cursor, so it
    // has to be emptied again before the test ends.
    TMaintCursor stack;
    stack.PushCursor(Qt::WaitCursor);
    stack.PushCursor(Qt::BusyCursor);
    // Pushing a shape that is already further down still adds a level, so the next pop uncovers
    // the busy cursor.
    stack.PushCursor(Qt::WaitCursor);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    stack.PopCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    stack.PopCursor();
    stack.PopCursor();
    EXPECT_EQ(stack.Current(), Qt::ArrowCursor);
    // With the stack empty there is no override at all, so widgets show their own cursors again.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // A pop too many must leave the depth at 0 and not go negative, or a later push would be
    // miscounted.
    stack.PopCursor();
    EXPECT_EQ(stack.Current(), Qt::ArrowCursor);
    EXPECT_EQ(stack.Depth(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(CursorGuard, GivesTheCursorBackInEveryOutcome)
{
    // The shared stack may already hold cursors, so the depth is compared with its value at the
    // start.
    const int depth = MaintCursor().Depth();
    {
        TCursorGuard hourglass;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            // A nested arrow guard takes the override away instead of setting an arrow over it;
            // when it ends, the hourglass returns.
            const TCursorGuard arrow(Qt::ArrowCursor);
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the plain cursor while a message box shows";
        }
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Restoring early disarms the guard, so neither a second call nor the destructor pops a
        // cursor that belongs to someone else.
        hourglass.Restore();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        hourglass.Restore();
        EXPECT_EQ(MaintCursor().Depth(), depth) << "a second Restore pops nothing";
    }
    EXPECT_EQ(MaintCursor().Depth(), depth) << "a restored guard pops nothing when it ends";
    // The guard is left by an exception, so the pop has to come from its destructor during
    // unwinding.
    try {
        const TCursorGuard hourglass;
        throw std::runtime_error("failed step");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(MaintCursor().Depth(), depth);
    EXPECT_EQ(MaintCursor().Current(), Qt::ArrowCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(FormActionEvents, ResultsStartTrueAndHandlersMayChangeThem)
{
    TFormAction actions;
    QString msg = QStringLiteral("-");
    // Without handlers, validation and confirmation pass, and DoModified returns the value it was
    // given.
    EXPECT_TRUE(actions.DoValidate(msg));
    EXPECT_TRUE(actions.DoBeforeConfirm());
    // Reports whether a handler is set, so it is false here and true below, even with a handler
    // that does nothing.
    EXPECT_FALSE(actions.DoAfterLoadDefaultData());
    EXPECT_TRUE(actions.DoModified(true));
    EXPECT_FALSE(actions.DoModified(false));
    QString caption = QStringLiteral("old");
    EXPECT_FALSE(actions.DoGetCaption(caption));
    // The old caption is cleared even when nobody supplies a new one, so callers must go by the
    // return value.
    EXPECT_TRUE(caption.isEmpty());

    actions.Validate = [](bool &result, QString &message) {
        result = false;
        message = QStringLiteral("Λείπει ο κωδικός");
    };
    // Receives the current value and may turn it round, so passing true comes back as false.
    actions.Modified = [](bool &result) { result = !result; };
    actions.AfterLoadDefaultData = [](bool &) {};
    actions.OnSetCaption = [] { return QStringLiteral("Είδος 1"); };
    QList<int> states;
    actions.OnStateChange = [&](TFormState state, TFormState last) { states << state << last; };
    EXPECT_FALSE(actions.DoValidate(msg));
    EXPECT_EQ(msg, u"Λείπει ο κωδικός");
    EXPECT_FALSE(actions.DoModified(true));
    EXPECT_TRUE(actions.DoAfterLoadDefaultData());
    EXPECT_TRUE(actions.DoGetCaption(caption));
    EXPECT_EQ(caption, u"Είδος 1");
    // The handler gets the arguments in the same order, the new state before the last one.
    actions.DoStateChange(2, 3);
    EXPECT_EQ(states, (QList<int>{2, 3}));
}

TEST(GlobalFont, IsKeptPerUser)
{
    // Declared outside the inner block, so the settings written by the first form are still there
    // for the second.
    ScopedUserSettings settings;
    {
        T_GlobalForm global;
        global.Font.setFamily(QStringLiteral("DejaVu Serif"));
        global.Font.setPointSize(11);
        global.FontColor = QColor(0x80, 0, 0);
        global.SaveSettings();
    }
    // Red sits in the lowest byte of the stored number, so a red of 0x80 is saved as 0x80 and not
    // as 0x800000.
    EXPECT_EQ(UserSettings()->value(QStringLiteral("Settings/FontColor")).toInt(), 0x80);
    T_GlobalForm global;
    EXPECT_EQ(global.Font.family(), u"DejaVu Serif");
    EXPECT_EQ(global.Font.pointSize(), 11);
    EXPECT_EQ(global.FontColor, QColor(0x80, 0, 0));
}

// A window that gives itself its client size as it is shown, as the set-up windows do.
class SizedAtShowForm final : public T_BForm
{
public:
    explicit SizedAtShowForm(QSize client) : m_client(client)
    {
        setObjectName(QStringLiteral("SizedAtShowForm"));
        auto *layout = new QVBoxLayout(PanMain);
        layout->addWidget(new QLineEdit(PanMain));
    }

protected:
    void FormShow() override
    {
        // The base class runs first, so the size set afterwards is the one that counts.
        T_BForm::FormShow();
        SetClientSize(m_client);
    }

private:
    QSize m_client;
};

// A window run modally sits alone in a dialog frame of the main window, which is sized
// before the window is shown; the frame follows the size the window then gives itself,
// within the screen.
TEST_F(WindowBasesTest, AWindowAloneInADialogFrameOpensAtTheSizeItGivesItself)
{
    // The first size is modest, while the second is meant to be wider than a usual screen. The
    // branch below checks against the real screen, since its width depends on where the test runs.
    for (const QSize client : {QSize(700, 420), QSize(2000, 500)}) {
        // Adding the form to the layout gives it to the frame, which deletes it at the end of each
        // round.
        auto *form = new SizedAtShowForm(client);
        QDialog frame;
        auto *layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(form);
        // The frame takes the size the form has before showing, so it must be resized again when
        // the form changes its own size.
        frame.resize(form->size());
        frame.show();
        QCoreApplication::processEvents();
        const QRect screen = frame.screen()->availableGeometry();
        EXPECT_EQ(frame.size(), form->size());
        EXPECT_TRUE(screen.contains(frame.frameGeometry())) << client.width();
        if (client.width() <= screen.width()) {
            EXPECT_EQ(form->size(), client);
        } else {
            // Only the width is limited here; the height asked for fits and must be kept.
            EXPECT_EQ(frame.frameGeometry().width(), screen.width()) << "a window wider than the screen fills its width";
            EXPECT_EQ(form->height(), client.height());
        }
    }
}

// An MDI window with an edit, kept in the user's settings.
class PlacedForm final : public T_BForm
{
public:
    PlacedForm() : Edit(new QLineEdit(PanMain))
    {
        // The object name becomes part of the settings key, which the tests look up as
        // "Settings/TPlacedForm".
        setObjectName(QStringLiteral("PlacedForm"));
        auto *layout = new QVBoxLayout(PanMain);
        layout->addWidget(Edit);
        resize(320, 240);
        // Turns on the keeping of the placement between openings.
        FormStorage.Active = true;
    }
    QLineEdit *Edit;
};

// Gives each test an MDI area of 1200 by 900 and its own user settings, with helpers to open a
// window and to close it completely.
class MdiWindowTest : public WindowBasesTest
{
protected:
    void SetUp() override
    {
        // Overriding SetUp hides the base version, so the switches have to be reset by an explicit
        // call.
        WindowBasesTest::SetUp();
        area.resize(1200, 900);
        area.show();
    }

    // Returns after pending events are handled, so the geometry is settled when a test reads or
    // changes it.
    QMdiSubWindow *open(T_BForm *form)
    {
        QMdiSubWindow *window = area.addSubWindow(form);
        window->show();
        QCoreApplication::processEvents();
        return window;
    }

    // Closes the window and checks that closing also deletes it, since the guard turns null only
    // on destruction. The pointer passed in is invalid afterwards.
    static void closeAndDelete(QMdiSubWindow *window)
    {
        QPointer<QMdiSubWindow> guard(window);
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_TRUE(guard.isNull());
    }

    // Declared before the area and therefore destroyed after it, so windows still open at the end
    // of a test go while the scoped settings exist.
    ScopedUserSettings settings;
    QMdiArea area;
};

TEST_F(MdiWindowTest, APlacementSurvivesAReopen)
{
    QMdiSubWindow *window = open(new PlacedForm());
    // Set on the sub-window, so the numbers include its frame, and the reopened sub-window is
    // compared in the same terms.
    window->setGeometry(70, 40, 520, 410);
    closeAndDelete(window);
    EXPECT_TRUE(UserSettings()->contains(QStringLiteral("Settings/TPlacedForm/Width")));

    window = open(new PlacedForm());
    EXPECT_EQ(window->geometry(), QRect(70, 40, 520, 410));
    closeAndDelete(window);
}

// The MDI area sizes a new sub-window to its size hint; the window still opens at the
// size it was given, as long as the area holds it, and that is its design size.
TEST_F(MdiWindowTest, AWindowOpensAtTheSizeItWasGiven)
{
    struct Case
    {
        QSize given;
        QSize area;
        // A width of 0 means that the window is expected to fill the width of the area instead of
        // having a fixed size.
        QSize opened;
    };
    // In the last case 900 does not fit into an area of 600, so the width is cut to the viewport
    // while the height of 500, which fits, is kept.
    for (const Case &c : {Case{{320, 240}, {1200, 900}, {320, 240}}, Case{{900, 500}, {1200, 900}, {900, 500}},
                          Case{{900, 500}, {600, 900}, {0, 500}}}) {
        area.resize(c.area);
        QCoreApplication::processEvents();
        auto *form = new PlacedForm();
        // Without this, the placement of the previous round could take the place of the size being
        // tested.
        form->FormStorage.Active = false;
        form->resize(c.given);
        QMdiSubWindow *window = open(form);
        // The design size is the one given, even when the window had to open narrower.
        EXPECT_EQ(form->DesignClientSize(), c.given);
        if (c.opened.width() > 0) {
            EXPECT_EQ(form->size(), c.opened);
        } else {
            EXPECT_EQ(window->width(), area.viewport()->width()) << "a window wider than the area fills its width";
            EXPECT_EQ(form->height(), c.opened.height());
        }
        closeAndDelete(window);
    }
}

TEST_F(MdiWindowTest, DefaultSettingsRestoreTheDesignSizeAtTheCorner)
{
    auto *form = new PlacedForm();
    QMdiSubWindow *window = open(form);
    // Read before the window is changed, to compare with the size after the reset.
    const QSize design = form->DesignClientSize();
    EXPECT_EQ(design, form->size());
    window->setGeometry(90, 80, 700, 500);
    closeAndDelete(window);

    form = new PlacedForm();
    window = open(form);
    // The stored placement has to be in force first, or the reset below would prove nothing.
    ASSERT_EQ(window->geometry(), QRect(90, 80, 700, 500));
    form->MenuDefaultSettingsClick();
    EXPECT_EQ(window->pos(), QPoint(0, 0));
    EXPECT_EQ(form->size(), design);
    // The reset also removes the stored values, so a later opening does not bring the old
    // placement back.
    EXPECT_FALSE(UserSettings()->contains(QStringLiteral("Settings/TPlacedForm/Width")));
}

// A window whose edits need more height than it was designed with.
class TallForm final : public T_BForm
{
public:
    TallForm()
    {
        setObjectName(QStringLiteral("TallForm"));
        auto *layout = new QVBoxLayout(PanMain);
        // Twelve edits in a column need far more than the height of 120 set below, which is what
        // the scrolling test depends on.
        for (int i = 0; i < 12; ++i) {
            Edits.append(new QLineEdit(PanMain));
            layout->addWidget(Edits.last());
        }
        resize(300, 120);
        FormStorage.Active = true;
    }
    QList<QLineEdit *> Edits;
};

TEST_F(MdiWindowTest, AWindowOpensWithItsControlsWholeAndScrollsThemInASmallArea)
{
    // An edit counts as whole when it is at least as high as its own minimum hint, that is, not
    // squeezed by the layout.
    const auto expectWhole = [](const TallForm &form) {
        for (const QLineEdit *edit : form.Edits)
            EXPECT_GE(edit->height(), edit->minimumSizeHint().height());
    };
    QMdiSubWindow *window = open(new TallForm());
    auto *form = static_cast<TallForm *>(window->widget());
    expectWhole(*form);
    // In a roomy area the window grows beyond its design height, so no scroll bar is needed.
    EXPECT_GT(window->height(), 120);
    EXPECT_FALSE(form->PageScroll->verticalScrollBar()->isVisible());
    closeAndDelete(window);

    // In an area lower than the edits need, the stored placement is cut to the
    // area and the page scrolls instead of squeezing them.
    area.resize(500, 220);
    QCoreApplication::processEvents();
    window = open(new TallForm());
    form = static_cast<TallForm *>(window->widget());
    EXPECT_TRUE(area.viewport()->rect().contains(window->geometry()));
    // The edits keep their height even here; the scroll bar makes up for the missing room.
    expectWhole(*form);
    EXPECT_TRUE(form->PageScroll->verticalScrollBar()->isVisible());
    closeAndDelete(window);
}

TEST_F(MdiWindowTest, AStoredPlacementIsKeptInsideTheAreaAndAboveTheMinimum)
{
    const auto stored = UserSettings();
    // Each value is out of range in its own way: left of the area, below it, wider than it, and
    // lower than a window can be.
    stored->setValue(QStringLiteral("Settings/TPlacedForm/Left"), -300);
    stored->setValue(QStringLiteral("Settings/TPlacedForm/Top"), 2000);
    stored->setValue(QStringLiteral("Settings/TPlacedForm/Width"), 5000);
    stored->setValue(QStringLiteral("Settings/TPlacedForm/Height"), 3);
    QMdiSubWindow *window = open(new PlacedForm());
    EXPECT_TRUE(area.viewport()->rect().contains(window->geometry()));
    // Makes sure that the minimum really lies above the stored 3, so the next check has something
    // to show.
    EXPECT_GT(window->minimumHeight(), 3);
    EXPECT_GE(window->height(), window->minimumHeight());
    closeAndDelete(window);
}

TEST_F(MdiWindowTest, AWindowClosedMaximisedComesBackToItsNormalPlacement)
{
    QMdiSubWindow *window = open(new PlacedForm());
    // The normal placement is set before maximising, and both it and the maximised state must
    // survive the close.
    window->setGeometry(60, 30, 500, 300);
    window->showMaximized();
    QCoreApplication::processEvents();
    closeAndDelete(window);

    window = open(new PlacedForm());
    EXPECT_TRUE(window->isMaximized());
    // Leaving the maximised state must uncover the earlier placement and not the size of the area.
    window->showNormal();
    EXPECT_EQ(window->geometry(), QRect(60, 30, 500, 300));
    closeAndDelete(window);
}

TEST_F(MdiWindowTest, EscapeAndCancelCloseTheWindow)
{
    // Both ways of leaving have to end in the window being closed and deleted, not just hidden.
    for (const bool byEscape : {true, false}) {
        auto *form = new PlacedForm();
        QPointer<QMdiSubWindow> window = open(form);
        area.setActiveSubWindow(window);
        activate(&area);
        form->Edit->setFocus();
        if (byEscape)
            press(form->Edit, Qt::Key_Escape);
        else
            form->BtnCancel->click();
        // The key helper does not run deferred deletions, so they are sent here for both ways
        // before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull()) << (byEscape ? "Escape" : "Cancel");
    }
}

TEST_F(MdiWindowTest, BackspaceEmptiesTheKeyOfALookup)
{
    Records records;
    records.items.First();
    // The dataset starts out browsing, so the change to edit state below can come only from the
    // key.
    ASSERT_EQ(records.items.State(), dsBrowse);
    auto *form = new PlacedForm();
    // The control type marks the edit as a look-up combo; it shows MU_NAME, while the value behind
    // the look-up is held in MU_ID.
    auto *combo = new FakeDbEdit(form->PanMain, records.field("MU_NAME"), TDataControl::DbLookupCombo);
    form->PanMain->layout()->addWidget(combo);
    open(form);
    activate(&area);
    combo->setFocus();
    press(combo, Qt::Key_Backspace);
    EXPECT_EQ(records.items.State(), dsEdit);
    // Both the key field and the name shown are emptied, so the record keeps no reference to the
    // old unit.
    EXPECT_TRUE(records.field("MU_ID")->IsNull());
    EXPECT_TRUE(records.field("MU_NAME")->IsNull());
}

TEST_F(MdiWindowTest, TabInAGridOpensTheListOfALookupField)
{
    Records records;
    auto *form = new PlacedForm();
    auto *grid = new FakeDbGrid(form->PanMain, records.field("MU_NAME"));
    form->PanMain->layout()->addWidget(grid);
    open(form);
    activate(&area);
    grid->setFocus();
    press(grid, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    // One Tab must arrive as exactly one key, already turned into Alt+Down, which opens the list.
    ASSERT_EQ(grid->keys.size(), 1);
    EXPECT_EQ(grid->keys.at(0), QKeyCombination(Qt::AltModifier, Qt::Key_Down));

    // Enter moves to the next cell; on a data field with a look-up dataset (no
    // look-up field) Tab stays Tab.
    records.field("MU_ID")->SetLookupDataSet(&records.units);
    auto *dataGrid = new FakeDbGrid(form->PanMain, records.field("MU_ID"));
    form->PanMain->layout()->addWidget(dataGrid);
    dataGrid->show();
    dataGrid->setFocus();
    ASSERT_TRUE(dataGrid->hasFocus());
    press(dataGrid, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    press(dataGrid, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    ASSERT_EQ(dataGrid->keys.size(), 2);
    // This was sent as Enter and reached the grid as Tab; the entry after it is the real Tab,
    // passed on unchanged.
    EXPECT_EQ(dataGrid->keys.at(0), QKeyCombination(Qt::Key_Tab));
    EXPECT_EQ(dataGrid->keys.at(1), QKeyCombination(Qt::Key_Tab));

    // A grid that selects whole rows lets Enter through.
    dataGrid->rowSelect = true;
    press(dataGrid, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_EQ(dataGrid->keys.size(), 3);
    // The first two entries stay in the list, so this is the third, and it arrives as Enter.
    EXPECT_EQ(dataGrid->keys.at(2), QKeyCombination(Qt::Key_Return));
}

// A window over DUAL that reads its session parameters back.
class SessionForm final : public T_BForm
{
public:
    // Two datasets with the same query, so that a difference in their results comes from the tag
    // alone. Both are children of the form, which is how it can find and own them.
    SessionForm() : Session(new TFIBDataSet(this)), Local(new TFIBDataSet(this))
    {
        setObjectName(QStringLiteral("SessionForm"));
        // The casts give the bare parameters a type, and the query returns them as C and P.
        const QString sql = QStringLiteral("SELECT CAST(:COM_ID AS INTEGER) AS C, CAST(:PC_NAME AS VARCHAR(31)) AS P "
                                           "FROM DUAL");
        Session->SetSelectSQL(sql);
        Local->SetSelectSQL(sql);
        // A negative tag keeps the form from setting up this dataset.
        Local->SetTag(-1);
        // Counts the calls, to show that the form leaves a dataset's own handler in place.
        Local->BeforeOpen = [this](TDataSet &) { ++localBeforeOpen; };
    }
    TFIBDataSet *Session;
    TFIBDataSet *Local;
    int localBeforeOpen = 0;
};

class SessionParamsTest : public DataModTest
{
protected:
    void TearDown() override
    {
        // Clears the company number, which is global and would otherwise reach later tests.
        MainState() = TMainState();
        DataModTest::TearDown();
    }
};

TEST_F(SessionParamsTest, DataSetsGetComIdAndPcNameUnlessTheirTagIsNegative)
{
    SessionForm form;
    form.Session->Open();
    ASSERT_TRUE(form.Session->Active());
    // The form has not prepared its datasets yet, so the parameter is still null.
    EXPECT_TRUE(form.Session->FieldByName(QStringLiteral("C")).IsNull());

    MainState().ComId = 1;
    form.EnsureCreated();
    // The dataset was open with null parameters; preparing closes it, so that the next Open runs
    // with the session values.
    EXPECT_FALSE(form.Session->Active());
    EXPECT_TRUE(form.Session->CachedUpdates());
    EXPECT_FALSE(form.Local->CachedUpdates());

    form.Session->Open();
    EXPECT_EQ(form.Session->FieldByName(QStringLiteral("C")).AsInteger(), 1);
    EXPECT_EQ(form.Session->FieldByName(QStringLiteral("P")).AsString(), GetPCName());
    form.Local->Open();
    // The same query on the dataset with the negative tag still returns nulls, and its cached
    // updates stay off.
    EXPECT_TRUE(form.Local->FieldByName(QStringLiteral("C")).IsNull());
    EXPECT_TRUE(form.Local->FieldByName(QStringLiteral("P")).IsNull());
    EXPECT_EQ(form.localBeforeOpen, 1);
}

} // namespace
