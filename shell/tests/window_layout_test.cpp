#include "mainwindowfixture.h"
#include "programwindows.h"

#include <shell/ProgramComposition.h>
#include <shell/mainwindow/MainMenus.h>
#include <shell/mainwindow/ParentForm.h>
#include <framework/recordforms/ProjClss.h>

#include <core/forms/BForm.h>
#include <core/settings/AppSettings.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ModalResult.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/modaldialoganswerer.h>
#include <testsupport/scopedusersettings.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Where the pictures of the windows go, for a person to look at.
QString ShotFolder()
{
    const QString folder = QStringLiteral(HESTOVA_WINDOW_SHOTS);
    QDir().mkpath(folder);
    return folder;
}

// A control the user types into, picks from, ticks or reads rows from.
bool IsCheckedControl(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    // The editor inside a combo box or spin box is sized by its owner.
    if (qobject_cast<const QComboBox *>(parent) || qobject_cast<const QAbstractSpinBox *>(parent))
        return false;
    // A grid's headers are part of the grid, and a cell's editor takes the cell's height.
    if (qobject_cast<const QHeaderView *>(widget))
        return false;
    if (parent && qobject_cast<const QAbstractItemView *>(parent->parentWidget())
        && static_cast<const QAbstractItemView *>(parent->parentWidget())->viewport() == parent)
        return false;
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QComboBox *>(widget)
           || qobject_cast<const QCheckBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
           || qobject_cast<const QAbstractItemView *>(widget);
}

// A command the user clicks: a push button, a tool button or a radio button of
// the window's own, not the arrows of a tab bar, a tool bar or a calendar.
bool IsCommand(const QWidget *widget)
{
    if (!qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QCheckBox *>(widget))
        return false;
    for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<const QTabBar *>(w) || qobject_cast<const QToolBar *>(w) || qobject_cast<const QLineEdit *>(w)
            || qobject_cast<const QCalendarWidget *>(w) || qobject_cast<const QAbstractItemView *>(w)
            || qobject_cast<const QAbstractSpinBox *>(w))
            return false;
        if (w->isWindow())
            break;
    }
    return true;
}

// The part of widget that can be seen: its rectangle in top's coordinates, cut
// by every scroll area between them; empty when scrolled out of sight.
QRect VisiblePart(const QWidget *widget, const QWidget *top)
{
    QRect rect(widget->mapTo(top, QPoint(0, 0)), widget->size());
    for (const QWidget *w = widget->parentWidget(); w && w != top; w = w->parentWidget()) {
        if (auto *scroll = qobject_cast<const QAbstractScrollArea *>(w->parentWidget()); scroll && scroll->viewport() == w)
            rect &= QRect(w->mapTo(top, QPoint(0, 0)), w->size());
    }
    return rect;
}

// Every registered window, opened on the template database at its default size
// inside a main window of 1024 x 700 with its menus, module bar and side panel.
class WindowLayoutTest : public DataModTest, public ::testing::WithParamInterface<std::string>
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
        delete window.data();
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const std::string &name : ProgramWindowClasses())
            FormRegistry().Unregister(QString::fromStdString(name));
        DataModTest::TearDown();
    }

    ScopedUserSettings settings;
    MessageAnswerer answerer{[](const MessageRequest &) { return static_cast<int>(mrNo); }};
    ModalDialogAnswerer dialogs{[](QWidget *dialog) {
        if (auto *modal = qobject_cast<QDialog *>(dialog))
            modal->reject();
        else
            dialog->close();
    }};
    std::unique_ptr<TParentForm> main;
    QPointer<QWidget> window;
};

TEST_P(WindowLayoutTest, EveryControlShowsWholeInsideTheWorkArea)
{
    const QString className = QString::fromStdString(GetParam());
    QWidget *form = FormRegistry().Create(className);
    ASSERT_NE(form, nullptr);
    // Dialogs stand on their own, centred on the main window; the others are MDI children.
    QWidget *area = nullptr;
    if (qobject_cast<QDialog *>(form)) {
        window = form;
        form->setParent(main.get(), form->windowFlags());
        form->show();
        area = form;
    } else {
        window = main->ShowChildForm(form, 0);
        area = main->MdiArea()->viewport();
    }
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    ASSERT_FALSE(window.isNull()) << "the window closed itself";

    QWidget *placed = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    if (placed) {
        EXPECT_TRUE(area->rect().contains(placed->geometry()))
            << "window " << placed->geometry().x() << "," << placed->geometry().y() << " "
            << placed->width() << "x" << placed->height() << " outside the work area " << area->width() << "x"
            << area->height();
    }
    main->grab().save(QDir(ShotFolder()).filePath(className + QStringLiteral(".png")));

    const QList<QWidget *> controls = window->findChildren<QWidget *>();
    const QWidget *frame = placed ? placed : window.data();
    const int room = placed ? area->width() : main->width();
    int checked = 0;
    for (const QWidget *control : controls) {
        if (!control->isVisible() || !IsCheckedControl(control))
            continue;
        const QRect visible = VisiblePart(control, area);
        if (visible.isEmpty())
            continue;
        ++checked;
        const QString name = QString::fromLatin1(control->metaObject()->className()) + u' ' + control->objectName();
        EXPECT_GE(control->height(), control->minimumSizeHint().height())
            << name.toStdString() << " squeezed to " << control->height() << " px";
        EXPECT_TRUE(area->rect().contains(visible))
            << name.toStdString() << " at " << visible.x() << "," << visible.y() << " " << visible.width() << "x"
            << visible.height() << " outside " << area->width() << "x" << area->height();
        // A page scrolls down to its lower fields, never sideways to the end of a row.
        EXPECT_EQ(visible.width(), control->width())
            << name.toStdString() << " cut at the window's edge: " << visible.width() << " of " << control->width()
            << " px shown";
        // A grid shows all its columns whenever the work area leaves room to widen the window.
        const auto *grid = qobject_cast<const QTableView *>(control);
        if (grid && !grid->horizontalHeader()->isHidden() && frame->width() < room) {
            const int missing = grid->horizontalHeader()->length() - grid->viewport()->width();
            EXPECT_LE(missing, 0) << name.toStdString() << " hides " << missing
                                  << " px of its columns while the window could be wider";
        }
    }
    // Every command and caption shows whole, a push button at least as wide as its text.
    for (const QWidget *control : controls) {
        const auto *label = qobject_cast<const QLabel *>(control);
        if (!control->isVisible() || !(IsCommand(control) || label))
            continue;
        const QRect visible = VisiblePart(control, area);
        if (visible.isEmpty())
            continue;
        ++checked;
        const QString text = label ? label->text() : static_cast<const QAbstractButton *>(control)->text();
        const std::string name =
            QString(QString::fromLatin1(control->metaObject()->className()) + u" \"" + text + u'"').toStdString();
        EXPECT_TRUE(area->rect().contains(visible) && visible.width() == control->width())
            << name << " at " << visible.x() << "," << visible.y() << " shows " << visible.width() << " of "
            << control->width() << " px inside " << area->width() << "x" << area->height();
        if (qobject_cast<const QPushButton *>(control) && !text.isEmpty()) {
            const QStyle *style = control->style();
            const int needed = control->fontMetrics().horizontalAdvance(QString(text).remove(u'&'))
                               + style->pixelMetric(QStyle::PM_ButtonMargin)
                               + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth);
            EXPECT_GE(control->width(), needed) << name << " squeezed to " << control->width() << " px";
        }
    }
    RecordProperty("controls", checked);
}

INSTANTIATE_TEST_SUITE_P(Registry, WindowLayoutTest, ::testing::ValuesIn(ProgramWindowClasses()),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });

} // namespace
