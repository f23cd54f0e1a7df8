/*
 * Tests the main window and the splash with real widgets: opening, numbering and placing child
 * windows, the panels and status line around them, the saved placement, and the switch between
 * Greek and English. The fixture registers a few small forms by name and gives each of its tests a
 * freshly built, shown main window; the child forms are then opened through that window or through
 * the registry. Events are processed after most changes, because layout, closing and focus settle
 * only then. The registry, the main state, the translations and the default locale outlive a
 * single test, so what a test changes there is put back at its end.
 */
#include <shell/mainwindow/LogoForm.h>
#include <shell/mainwindow/MainMenus.h>
#include <shell/mainwindow/ParentForm.h>
#include <shell/mainwindow/StatusPanels.h>
#include <shell/mainwindow/Translation.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/displayformat.h>
#include <core/forms/BForm.h>
#include <core/settings/MainState.h>
#include <testsupport/scopedusersettings.h>
#include <testsupport/modaldialoganswerer.h>
#include <testsupport/scriptedanswers.h>
#include <core/ui/Dlgs.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ModalResult.h>

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QKeyEvent>
#include <QLocale>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>
#include <QMdiArea>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The title set here is the text the main window adds its number to when several windows of the
// kind are open.
class TestItemsForm : public T_BForm
{
    Q_OBJECT
public:
    TestItemsForm() { setWindowTitle(QStringLiteral("Είδη Αποθήκης")); }
};

// Inherits both the kind and the title of TestItemsForm. That lets a test tell counting by kind
// from counting by equal titles.
class TestItemsForm2 final : public TestItemsForm
{
    Q_OBJECT
};

class TestOtherForm final : public T_BForm
{
    Q_OBJECT
public:
    TestOtherForm() { setWindowTitle(QStringLiteral("Πελάτες")); }
};

// A window whose one edit needs more width than the MDI area has.
class TestWideForm final : public T_BForm
{
    Q_OBJECT
public:
    TestWideForm()
    {
        auto *layout = new QVBoxLayout(PanMain);
        auto *edit = new QLineEdit(PanMain);
        // Twice the width the fixture gives the whole main window, so the form cannot get its
        // minimum inside the area.
        edit->setMinimumWidth(2000);
        layout->addWidget(edit);
    }
};

class MainWindowTest : public ::testing::Test
{
protected:
    // The factories only describe how to make a form; nothing is built until a test opens one by
    // its name.
    void SetUp() override
    {
        FormRegistry().Register(QStringLiteral("TestItemsForm"), [] { return new TestItemsForm(); });
        FormRegistry().Register(QStringLiteral("TestItemsForm2"), [] { return new TestItemsForm2(); });
        FormRegistry().Register(QStringLiteral("TestOtherForm"), [] { return new TestOtherForm(); });
        FormRegistry().Register(QStringLiteral("TestWideForm"), [] { return new TestWideForm(); });
        form = std::make_unique<TParentForm>();
        form->resize(1000, 700);
        form->show();
    }
    // The main window goes first, with any children still open, and only then are the names
    // removed. The registry is shared by the whole process, so names left in it would reach the
    // tests that follow.
    void TearDown() override
    {
        form.reset();
        for (const char *name : {"TestItemsForm", "TestItemsForm2", "TestOtherForm", "TestWideForm"})
            FormRegistry().Unregister(QLatin1String(name));
    }

    // Reads the titles of the forms inside the sub-windows, in the order they were opened, which
    // is the default order of subWindowList.
    QStringList captions() const
    {
        QStringList result;
        const QList<QMdiSubWindow *> windows = form->MdiArea()->subWindowList();
        for (const QMdiSubWindow *window : windows)
            result.append(window->widget()->windowTitle());
        return result;
    }

    // Exists before SetUp builds the main window and is destroyed after it, so it spans the
    // window's whole life.
    ScopedUserSettings settings;
    std::unique_ptr<TParentForm> form;
};

TEST_F(MainWindowTest, NumbersAndCascadesWindowsOfOneKind)
{
    QAction command(QStringLiteral("Είδη"));
    // The command carries the denied mark on top of its number, yet the opened form must get the
    // plain 10001: the mark is stripped on the way.
    command.setProperty("Tag", 10001 | DeniedMark);
    QWidget *first = form->OpenChildForm(QStringLiteral("TestItemsForm"), &command);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->property("Tag").toInt(), 10001);
    QToolButton button;
    button.setProperty("Tag", 20001);
    form->OpenChildForm(QStringLiteral("TestOtherForm"), &button);
    // A derived kind counts for its base kind, not the other way round.
    QWidget *derived = form->OpenChildForm(QStringLiteral("TestItemsForm2"));
    form->OpenChildForm(QStringLiteral("TestItemsForm"));
    // The last window gets [3] because two windows that count as its kind are already open, the
    // plain one and the derived one. The derived one got no number, since no other window of its
    // own kind was open, although its title was already in use.
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("Είδη Αποθήκης"), QStringLiteral("Πελάτες"),
                                       QStringLiteral("Είδη Αποθήκης"), QStringLiteral("Είδη Αποθήκης [3]")}));
    // Opened without a command, so there is no number to hand on and the tag stays 0.
    EXPECT_EQ(derived->property("Tag").toInt(), 0);
    // The offset follows the number of windows open, whatever their kind: the fourth stands at
    // (30, 60).
    const QList<QMdiSubWindow *> windows = form->MdiArea()->subWindowList();
    for (int i = 0; i < windows.size(); ++i)
        EXPECT_EQ(windows.at(i)->pos(), QPoint(10 * i, 20 * i));
    EXPECT_TRUE(form->MenuWinCascade->isEnabled());
    // A name that was never registered gives a null pointer, so callers must check the result
    // before using it.
    EXPECT_EQ(form->OpenChildForm(QStringLiteral("NotBuiltYet")), nullptr);

    form->CloseAllChildren();
    QApplication::processEvents();
    EXPECT_FALSE(form->MenuWinCascade->isEnabled());
    // With the area empty, numbering and cascading start over: the title has no number and the
    // window is back at the corner.
    QWidget *again = form->OpenChildForm(QStringLiteral("TestItemsForm"));
    EXPECT_EQ(again->windowTitle(), QStringLiteral("Είδη Αποθήκης"));
    EXPECT_EQ(form->MdiArea()->subWindowList().first()->pos(), QPoint(0, 0));
    QWidget *second = form->OpenChildForm(QStringLiteral("TestItemsForm"));
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Είδη Αποθήκης [2]"));
}

// Escape that reaches the main window offers to end the program only when no
// window is open; with one open, that window gets the focus back.
TEST_F(MainWindowTest, EscapeOffersToEndTheProgramOnlyWithoutAnOpenWindow)
{
    // Answers No to any question and records it, so the test can check both that a question was
    // asked and that refusing it keeps the program open.
    TScriptedAnswers answers(mrNo);
    // Sends the key straight to the main window, as if no child had used it. The events are run
    // twice so that work queued during the first round is done before the checks.
    const auto escape = [this] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &press);
        QApplication::processEvents();
        QApplication::processEvents();
    };
    // As after a log-in: the main window is enabled and active.
    form->setEnabled(true);
    form->activateWindow();
    // Qt reports a focus widget only within the active window, so without this wait the focus
    // check below could fail for reasons that have nothing to do with Escape.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QWidget *child = form->OpenChildForm(QStringLiteral("TestItemsForm"));
    ASSERT_NE(child, nullptr);
    // Takes the focus away from the child; otherwise the check after Escape would pass even if
    // nothing had handed it back.
    form->setFocus();
    escape();
    EXPECT_TRUE(answers.Asked.isEmpty()) << answers.Texts().join(u'|').toStdString();
    EXPECT_TRUE(form->isVisible());
    ASSERT_NE(form->MdiArea()->currentSubWindow(), nullptr);
    EXPECT_EQ(form->MdiArea()->currentSubWindow()->widget(), child);
    // A widget is not its own ancestor, so the child itself holding the focus has to be accepted
    // separately from one of its controls holding it.
    EXPECT_TRUE(child->isAncestorOf(QApplication::focusWidget()) || child->hasFocus());

    form->CloseAllChildren();
    QApplication::processEvents();
    escape();
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Τερματισμός εφαρμογής")});
    ASSERT_EQ(answers.Asked.size(), 1);
    // Yes is the default while the scripted answer is No, so the window still being visible shows
    // that the answer is what counts.
    EXPECT_EQ(answers.Asked.first().defaultButton, mrYes);
    EXPECT_TRUE(form->isVisible()) << "answered No";
}

TEST_F(MainWindowTest, RegistryOpensThroughTheMainWindow)
{
    // The test never connects the registry to the window; having a TParentForm is enough for
    // OpenChild to place the form in its area. Here the tag is passed as a plain number instead of
    // through a command.
    QWidget *opened = FormRegistry().OpenChild(QStringLiteral("TestOtherForm"), 20001);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->property("Tag").toInt(), 20001);
    EXPECT_EQ(form->MdiArea()->subWindowList().size(), 1);
}

TEST_F(MainWindowTest, AChildStaysInTheAreaBesideThePanelsEvenMaximised)
{
    QWidget *child = form->OpenChildForm(QStringLiteral("TestWideForm"));
    ASSERT_NE(child, nullptr);
    // The form was wrapped in a sub-window when it was opened, so its parent is the widget whose
    // geometry is measured in the area.
    auto *window = qobject_cast<QMdiSubWindow *>(child->parentWidget());
    ASSERT_NE(window, nullptr);
    const QWidget *viewport = form->MdiArea()->viewport();
    // The edit asks for 2000 pixels and the area has fewer than 1000, so this holds only if the
    // sub-window may be smaller than its form's minimum.
    EXPECT_TRUE(viewport->rect().contains(window->geometry()));
    window->showMaximized();
    QApplication::processEvents();
    EXPECT_TRUE(viewport->rect().contains(window->geometry()));
    // The area ends where the right-hand panel begins and starts after the module bar.
    const int areaLeft = viewport->mapTo(form.get(), QPoint(0, 0)).x();
    // Both edges are given in the main window's coordinates, the only way to compare them with the
    // panels, which have other parents. The right edge is one past the last pixel, so it may equal
    // the panel's left edge.
    const int areaRight = areaLeft + viewport->width();
    EXPECT_LE(areaRight, form->ToolUnitPnl->mapTo(form.get(), QPoint(0, 0)).x());
    EXPECT_GE(areaLeft, form->PanelUnit->mapTo(form.get(), QPoint(form->PanelUnit->width(), 0)).x());

    // A smaller main window keeps its children inside the smaller area, maximised or not.
    const QSize before = viewport->size();
    form->resize(form->width() - 150, form->height() - 100);
    QApplication::processEvents();
    // If the area had not shrunk, the check after it would prove nothing.
    ASSERT_LT(viewport->width(), before.width());
    EXPECT_TRUE(viewport->rect().contains(window->geometry()))
        << window->geometry().width() << "x" << window->geometry().height() << " min " << window->minimumWidth()
        << " in " << viewport->width() << "x" << viewport->height() << " hint " << window->minimumSizeHint().width();
    // The size the window returns to was set while the area was larger, so restoring it has to fit
    // it to the present area again.
    window->showNormal();
    QApplication::processEvents();
    EXPECT_TRUE(viewport->rect().contains(window->geometry()));
}

TEST_F(MainWindowTest, TheModuleBarShowsWholeCaptionsAndPicturesOfOneSize)
{
    form->resize(1024, 700);
    QApplication::processEvents();
    // The order matters: the menus are installed first, then the rights are applied to them, and
    // only after that is the module bar read.
    InstallMainMenus(*form);
    form->MenuHooks.ApplyRights();
    QApplication::processEvents();
    auto *items = form->PanelUnit->findChild<QListWidget *>();
    ASSERT_NE(items, nullptr);
    // Keeps the loop below from passing on an empty or nearly empty bar.
    ASSERT_GT(items->count(), 10);
    // The bar takes the width its captions need, not half of the window.
    EXPECT_LE(form->PanelUnit->width(), form->PanelUnit->sizeHint().width() + 8);
    const QFontMetrics metrics = items->fontMetrics();
    for (int i = 0; i < items->count(); ++i) {
        const QListWidgetItem *item = items->item(i);
        // The caption's own width is measured against its row, and the row against the visible
        // part of the list. Both are needed: a row could hold its caption and still run out of
        // sight.
        EXPECT_LE(metrics.horizontalAdvance(item->text()), items->visualItemRect(item).width()) << item->text().toStdString();
        EXPECT_LE(items->visualItemRect(item).right(), items->viewport()->width()) << item->text().toStdString();
        // One size only, so no picture is drawn larger or smaller than its neighbours.
        EXPECT_EQ(item->icon().availableSizes(), QList<QSize>{QSize(32, 32)}) << item->text().toStdString();
    }
}

TEST(SplashTest, TheTitleFitsTheWindow)
{
    // The display name belongs to the whole application, so the earlier one is kept and set again
    // at the end.
    const QString before = QApplication::applicationDisplayName();
    QApplication::setApplicationDisplayName(QStringLiteral("Orvanta Kestrano - Retail NetWork Hestova"));
    TLogoForm splash;
    // Rebuilds the font the splash starts from, bold at 28 points, to prove that this title is too
    // wide for it. Without that proof the fitting check would also pass for a splash that never
    // shrinks its text.
    QFont large = splash.font();
    large.setBold(true);
    large.setPointSize(28);
    const QString title = QApplication::applicationDisplayName();
    // At its design size the title would not fit; the window writes it smaller.
    EXPECT_GT(QFontMetrics(large).horizontalAdvance(title), splash.TitleRect().width());
    const QFont font = splash.TitleFont();
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(title), splash.TitleRect().width());
    // Shrinking has a floor: the title must fit without falling below 10 points.
    EXPECT_GE(font.pointSize(), 10);
    QApplication::setApplicationDisplayName(before);
}

// A window kept on top would cover a dialog opened under it: while a start-up
// question, its message or the log-in is open the splash is hidden, and it comes
// back on top when the last one closes, until its timer lets it fall behind.
TEST(SplashTest, HidesWhileADialogIsOpenAndComesBackAfterIt)
{
    TLogoForm splash;
    splash.show();
    QApplication::processEvents();
    const auto onTop = [&splash] { return bool(splash.windowFlags() & Qt::WindowStaysOnTopHint); };

    // Another plain window leaves the splash shown above it.
    QWidget plain;
    plain.show();
    QApplication::processEvents();
    EXPECT_TRUE(splash.isVisible());
    EXPECT_TRUE(onTop());

    // A modeless dialog, then a modal one run over it, then a message box.
    QDialog modeless;
    // Stays open while the modal dialog comes and goes, so the splash has to follow whether any
    // dialog is still open, not just the closing of the latest one.
    modeless.show();
    QApplication::processEvents();
    EXPECT_FALSE(splash.isVisible()) << "modeless dialog";
    QList<bool> visibleWhileModal;
    {
        // Called while a modal dialog is open, which is the one moment its effect on the splash
        // can be seen, since exec does not return before that. It must also close the dialog, or
        // the test would hang in exec.
        ModalDialogAnswerer answer([&](QWidget *dialog) {
            visibleWhileModal.append(splash.isVisible());
            static_cast<QDialog *>(dialog)->done(mrOk);
        });
        QDialog modal;
        modal.exec();
        QApplication::processEvents();
        EXPECT_FALSE(splash.isVisible()) << "the modeless dialog is still open";
        // The last open dialog goes here, and only now may the splash return.
        modeless.hide();
        QApplication::processEvents();
        EXPECT_TRUE(splash.isVisible()) << "every dialog closed";

        // Interactive mode is switched on just for the message box, so that it really opens and
        // reaches the answerer. The earlier setting is put back at once, as it applies to the
        // tests that follow too.
        const bool nonInteractive = MessageAnswerer::nonInteractive();
        MessageAnswerer::setNonInteractive(false);
        ShowMessageKind(QStringLiteral("Προσοχή"), QString(), MessageIcon::Warning);
        MessageAnswerer::setNonInteractive(nonInteractive);
        QApplication::processEvents();
        EXPECT_EQ(answer.Answered, (QStringList{QStringLiteral("QDialog"), QStringLiteral("T_Dialog1Form")}));
    }
    // One entry for the plain modal dialog and one for the message box; the splash was hidden
    // during both.
    EXPECT_EQ(visibleWhileModal, (QList<bool>{false, false}));
    EXPECT_TRUE(splash.isVisible()) << "the splash stays until its timer closes it";
    EXPECT_TRUE(onTop());
    // Coming back after a dialog must not start the countdown; only StartCloseTimer does that.
    EXPECT_FALSE(splash.Timer1->isActive());

    // A dialog deleted while open lets it come back as well.
    auto *dropped = new QDialog;
    dropped->show();
    QApplication::processEvents();
    EXPECT_FALSE(splash.isVisible());
    // Nothing hides or closes the dialog beforehand, so the splash must take the deletion itself
    // as the end of the dialog.
    delete dropped;
    QApplication::processEvents();
    EXPECT_TRUE(splash.isVisible());

    // Once its timer runs it is no longer on top, and a dialog leaves it where it is.
    splash.StartCloseTimer();
    EXPECT_FALSE(onTop());
    QDialog late;
    late.show();
    QApplication::processEvents();
    EXPECT_TRUE(splash.isVisible());
    // The late dialog must not stop the countdown either, or the splash would stay open.
    EXPECT_TRUE(splash.Timer1->isActive());
}

TEST(MainWindowPlacementTest, StartsMaximisedThenWhereTheUserLeftIt)
{
    // Covers both windows below: what the first one saves has to be there for the second to read.
    ScopedUserSettings settings;
    QRect left;
    {
        TParentForm first;
        first.ShowPlaced();
        QApplication::processEvents();
        EXPECT_TRUE(first.isMaximized());
        // A maximised window has no placement of its own to remember, so it is brought back to
        // normal before it is moved.
        first.showNormal();
        const QRect screen = first.screen()->availableGeometry();
        // The smallest size the window accepts, cut to the screen, gives a rectangle that should
        // be kept as asked. The offset of (10, 20) sets it apart from a window simply put in the
        // corner.
        first.setGeometry(QRect(screen.topLeft() + QPoint(10, 20), first.minimumSizeHint().boundedTo(screen.size())));
        QApplication::processEvents();
        left = first.geometry();
        // Saving comes before the window is destroyed at the end of this block, and the second
        // window is built only afterwards, as at the next start of the program.
        first.SaveSettings();
    }
    TParentForm again;
    again.ShowPlaced();
    QApplication::processEvents();
    EXPECT_FALSE(again.isMaximized());
    EXPECT_EQ(again.geometry(), left);
}

TEST_F(MainWindowTest, PanelSwitchesShowAndHideTheFramePanels)
{
    TPanelSwitches switches;
    switches.ShowBorder = false;
    switches.ShowUnitBar = false;
    switches.ShowUnitToolBar = false;
    switches.ShowShortcut = false;
    // The switches go through the main state and not through the form, so this also checks that
    // the window follows changes made there.
    MainState().ApplyPanelSwitches(switches);
    EXPECT_FALSE(form->PanelTop->isVisible());
    EXPECT_FALSE(form->PanelLeft->isVisible());
    EXPECT_FALSE(form->PanelUnit->isVisible());
    EXPECT_FALSE(form->ToolUnitPnl->isVisible());
    // The right strip stands in for the hidden tool panel only with a border.
    EXPECT_FALSE(form->PanelRight->isVisible());
    EXPECT_TRUE(form->PanelTool->isVisible());
    // The tool panel is still hidden here, so turning the border on is enough to bring up the
    // right strip. Showing the tool panel next makes the strip disappear again, as the two take
    // the same place.
    form->SetShowBorder(true);
    EXPECT_TRUE(form->PanelRight->isVisible());
    form->SetShowUnitToolBar(true);
    EXPECT_FALSE(form->PanelRight->isVisible());
    EXPECT_TRUE(form->ToolUnitPnl->isVisible());
    // The shortcut panel has its own switch, still off from above, so showing the tool panel
    // around it must not bring it back.
    EXPECT_FALSE(form->PanelShortcut->isVisible());
    EXPECT_TRUE(form->PanelCalendar->isVisible());
    // The window takes clicks once the start-up has enabled it.
    form->setEnabled(true);
    form->RightToolImg->click();
    // Folding leaves a strip 40 wide and hides the calendar; the other button opens the panel to
    // 250 again.
    EXPECT_EQ(form->ToolUnitPnl->maximumWidth(), 40);
    EXPECT_FALSE(form->PanelCalendar->isVisible());
    form->LeftToolImg->click();
    EXPECT_EQ(form->ToolUnitPnl->maximumWidth(), 250);
    // The main state is shared by the whole process, so the default switches are applied again for
    // later tests.
    MainState().ApplyPanelSwitches(TPanelSwitches{});
}

TEST_F(MainWindowTest, StatusPanelsShowTheWorkingDateInMaroonWhenMoved)
{
    // The offset is in days and lives in the shared main state. Setting it to 0 first makes the
    // black colour independent of what ran before.
    MainState().DateOffset = 0;
    form->RefreshStatus();
    EXPECT_EQ(form->Status().Color(3), QColor(Qt::black));
    EXPECT_EQ(form->Status().Text(6), QStringLiteral(" "));
    MainState().DateOffset = 3;
    form->StationSlot = 4;
    // The panels do not follow the two values by themselves; the new offset and slot show only
    // after a refresh.
    form->RefreshStatus();
    EXPECT_EQ(form->Status().Color(3), TStatusPanels::Maroon);
    // Slot 4 reads as a blank and the digit, while slot 0 above left the blank alone.
    EXPECT_EQ(form->Status().Text(6), QStringLiteral(" 4"));
    // Only the end of the text is compared, as the panel may put something before the date. An
    // offset of 3 must show today's date plus three days.
    EXPECT_TRUE(form->Status().Text(3).endsWith(QDate::currentDate().addDays(3).toString(QStringLiteral("dd-MM-yyyy"))));
    MainState().DateOffset = 0;
    form->StationSlot = 0;
}

TEST(TranslationTest, EnglishSwitchesTheTextsOfWindowsBuiltAfterIt)
{
    ScopedUserSettings settings;
    // The switch is found in any position and in either case, but only as a whole argument: -ENUS
    // does not ask for English.
    EXPECT_TRUE(EnglishRequested({QStringLiteral("/NOLOGO"), QStringLiteral("-enu")}));
    EXPECT_FALSE(EnglishRequested({QStringLiteral("-ENUS")}));
    // Must come before the window is built, because the texts are looked up during construction.
    // If loading fails, the checks below would mean nothing, so the test stops here.
    ASSERT_TRUE(LoadEnglishTranslation());
    {
        // Lives in a block of its own so that it is gone before the translation is unloaded.
        TParentForm english;
        InstallMainMenus(english);
        QStringList titles;
        const QList<QAction *> items = english.menuBar()->actions();
        for (const QAction *item : items)
            titles.append(item->text());
        EXPECT_TRUE(titles.contains(QStringLiteral("Stock"))) << titles.join(u'|').toStdString();
        EXPECT_TRUE(titles.contains(QStringLiteral("Modules"))) << titles.join(u'|').toStdString();
        EXPECT_FALSE(titles.contains(QStringLiteral("Αποθήκη")));
        EXPECT_EQ(english.MenuWin->title(), QStringLiteral("&Windows"));
        EXPECT_EQ(english.MenuWinCascade->text(), QStringLiteral("Cascade"));
        EXPECT_EQ(english.MenuHelp->title(), QStringLiteral("&Help"));

        // The modules of the menu "Ενότητες" and the table of openable forms.
        QStringList modules;
        const QList<QAction *> fileItems = english.findChild<QMenu *>(QStringLiteral("MenuFile"))->actions();
        for (const QAction *item : fileItems)
            modules.append(item->text());
        EXPECT_TRUE(modules.contains(QStringLiteral("Sales"))) << modules.join(u'|').toStdString();
        EXPECT_FALSE(modules.contains(QStringLiteral("Πωλήσεις")));
        EXPECT_EQ(FormClassCaption(1), QStringLiteral("Items"));
    }
    // The Greek source text is the key of the lookup, so changing that text in the program without
    // changing the translation would bring the Greek back in English mode.
    EXPECT_EQ(QCoreApplication::translate("T_MainForm", "Τερματισμός εφαρμογής"), QStringLiteral("Exit the application"));
    UnloadEnglishTranslation();
    // Built after unloading, so it shows the Greek source texts again; this proves that nothing of
    // the English is kept between windows.
    TParentForm greek;
    EXPECT_EQ(greek.MenuWin->title(), QStringLiteral("&Παράθυρα"));
}

TEST(TranslationTest, TheProgramsLanguageCoversQtsOwnTextsDatesAndNames)
{
    // Holds the default locale as it was before the test; ApplyProgramLanguage changes it for the
    // whole process, so it is set back in the last line.
    const QLocale before;
    const QDateTime saturday(QDate(2026, 12, 12), QTime(10, 0));
    // Looks the text up anew at each call, in one of Qt's own contexts, so it shows the language
    // in force at that moment.
    const auto qtButton = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };

    ApplyProgramLanguage(false);
    EXPECT_EQ(qtButton(), QStringLiteral("Άκυρο"));
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Paste"), QStringLiteral("Επι&κόλληση"));
    // In this format mm stands for the month, not the minutes as in Qt's own formats: the time is
    // 10:00, and reading it as minutes would give 12-00-2026.
    EXPECT_EQ(FormatDateTime(QStringLiteral("dddd, dd-mm-yyyy"), saturday), QStringLiteral("Σάββατο, 12-12-2026"));
    EXPECT_EQ(QLocale().standaloneMonthName(1), QStringLiteral("Ιανουάριος"));
    {
        // A widget takes the default locale when it is created, so a new calendar is built for
        // each language.
        QCalendarWidget calendar;
        EXPECT_EQ(calendar.locale().language(), QLocale::Greek);
    }

    // Switches straight from Greek to English with no unloading in between, so the call itself has
    // to remove Qt's Greek texts; "Cancel" is the text Qt falls back to without them.
    ApplyProgramLanguage(true);
    EXPECT_EQ(qtButton(), QStringLiteral("Cancel"));
    EXPECT_EQ(QCoreApplication::translate("T_MainForm", "Τερματισμός εφαρμογής"), QStringLiteral("Exit the application"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dddd, dd-mm-yyyy"), saturday), QStringLiteral("Saturday, 12-12-2026"));
    {
        QCalendarWidget calendar;
        EXPECT_EQ(calendar.locale().language(), QLocale::English);
    }

    // Both translations are taken out, the program's and Qt's, so later tests see the plain source
    // texts.
    UnloadEnglishTranslation();
    UnloadQtGreekTranslation();
    QLocale::setDefault(before);
}

} // namespace

#include "mainwindow_window_test.moc"
