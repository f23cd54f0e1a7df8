// Keys played at a user's pace go where the window system would hand them over.
#include <testsupport/pacedinput.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A window comes up (a box the program asks in) and the keys a person types into it
// follow at once: the window system hands the new window the focus before those keys,
// in the order they came, however late the program gets round to either. The keys reach
// the box, never the window behind it, whatever the pace.
TEST(PacedInput, KeysGoToTheWindowShownBeforeThem)
{
    for (const int interval : {0, 2}) {
        SCOPED_TRACE(interval);
        QWidget main;
        auto *behind = new QLineEdit(&main);
        (new QVBoxLayout(&main))->addWidget(behind);
        main.show();
        main.activateWindow();
        QApplication::setActiveWindow(&main);
        behind->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), behind);

        QDialog box(&main);
        auto *code = new QLineEdit(&box);
        (new QVBoxLayout(&box))->addWidget(code);
        box.setModal(true);
        box.show();
        // No event handled in between: the box's activation is still in the window system's queue.
        TPacedInput(interval).Keys(QStringLiteral("GV01")).Play();
        EXPECT_EQ(code->text().toStdString(), "GV01");
        EXPECT_EQ(behind->text().toStdString(), "");
    }
}

} // namespace
