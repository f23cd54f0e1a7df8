/*
 * Drives menu commands that open modal windows and checks that closing such a window neither
 * leaves it allocated nor takes the main window down. Each case names a command by its right id,
 * the class expected to open and a way of closing it. The fixture opens the main window with its
 * menus over the test database; the test then triggers the command, and a callback installed
 * beforehand finds and closes the window while it is modal. The checks run after the trigger
 * returns and deferred deletions are flushed.
 */
#include "mainwindowfixture.h"

#include <shell/ProgramComposition.h>
#include <shell/mainwindow/MainMenus.h>
#include <shell/mainwindow/ParentForm.h>

#include <framework/recordforms/GenForm.h>
#include <framework/recordforms/ProjClss.h>

#include <core/ui/MessageAnswerer.h>
#include <core/ModalResult.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/modaldialoganswerer.h>
#include <testsupport/scopedusersettings.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

enum class CloseBy
{
    // The frame's close box, as the user closes the dialog.
    Frame,
    // The window's own close (its Esc or close button).
    Window,
    // A save of the window's record, then its own close.
    SaveThenClose,
};

struct ModalCase
{
    // Becomes the last part of the test's name, so it must be unique among the cases and hold just
    // letters, digits or underscores, as gtest requires.
    const char *Name;
    int RightId;
    const char *ClassName;
    CloseBy How;
};

// The modal set-up windows of the menus, opened by their commands over the main
// window and closed as a user would; the program goes on running after each.
class ModalSetupWindows : public DataModTest, public ::testing::WithParamInterface<ModalCase>
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        RegisterProgramForms(FormRegistry());
        main = OpenMainWindowWithMenus();
    }

    void TearDown() override
    {
        main.reset();
        // processEvents() does not carry out deleteLater() requests, so they are flushed here,
        // before the base fixture is torn down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DataModTest::TearDown();
    }

    ScopedUserSettings settings;
    MessageAnswerer answerer{[](const MessageRequest &) { return static_cast<int>(mrNo); }};
    std::unique_ptr<TParentForm> main;
};

TEST_P(ModalSetupWindows, ClosingLeavesTheProgramRunning)
{
    const ModalCase &c = GetParam();
    auto *menus = main->findChild<TMainMenus *>();
    ASSERT_NE(menus, nullptr);
    QAction *command = menus->FindCommand(c.RightId);
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());

    // Turns null by itself when the window is deleted. It is also null if no window matched, which
    // is why found is kept separately.
    QPointer<QWidget> opened;
    bool found = false;
    bool saved = false;
    ModalDialogAnswerer closer{[&](QWidget *modal) {
        // The modal widget may be the expected form itself or a dialog holding it; in the second
        // case the first matching child is taken.
        QWidget *form = modal->inherits(c.ClassName) ? modal : nullptr;
        for (QWidget *child : modal->findChildren<QWidget *>()) {
            if (!form && child->inherits(c.ClassName))
                form = child;
        }
        opened = form;
        found = form != nullptr;
        if (!form) {
            // Closed even without a match, so that the modal window does not stay open and the
            // failure shows up in found.
            modal->close();
            return;
        }
        switch (c.How) {
        case CloseBy::Frame:
            modal->close();
            break;
        case CloseBy::SaveThenClose:
            // For a form of another type saved stays false, and the check at the end fails.
            if (auto *record = qobject_cast<T_GenForm *>(form)) {
                record->SetModified(true);
                saved = record->SaveRecord();
            }
            form->close();
            break;
        case CloseBy::Window:
            form->close();
            break;
        }
    }};
    command->trigger();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A second modal window, such as one raised by closing the first, would make the count 2 and
    // fail here.
    EXPECT_EQ(closer.Answered.size(), 1) << closer.Answered.join(u',').toStdString();
    EXPECT_TRUE(found) << "the command opens its window";
    EXPECT_TRUE(opened.isNull()) << "the window is freed once closed";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    if (c.How == CloseBy::SaveThenClose) {
        EXPECT_TRUE(saved);
    }
    EXPECT_TRUE(main->isVisible()) << "the main window runs on";
}

INSTANTIATE_TEST_SUITE_P(
    Menus, ModalSetupWindows,
    ::testing::Values(ModalCase{"PosGroupsClosedByFrame", 739913, "TPosSetupForm", CloseBy::Frame},
                      ModalCase{"PosGroupsClosedByItself", 739913, "TPosSetupForm", CloseBy::Window},
                      ModalCase{"PosGroupsSavedThenClosed", 739913, "TPosSetupForm", CloseBy::SaveThenClose},
                      ModalCase{"FiscalPrinterPanelClosedByFrame", 720001, "TFiscalPrinterControl", CloseBy::Frame},
                      ModalCase{"FiscalPrinterPanelClosedByItself", 720001, "TFiscalPrinterControl", CloseBy::Window}),
    [](const ::testing::TestParamInfo<ModalCase> &info) { return std::string(info.param.Name); });

} // namespace
