// Every date box of every registered window, typed into as a user types a date: the box is
// the program's one date control; a date typed 30 ms a key after a click into the box or
// after tabbing into it, as digits, with "/" or with "-" and a two-digit year, then Tab, is
// that date; and a date the month does not have is refused with a message.
#include "mainwindowfixture.h"
#include "programwindows.h"

#include <shell/ProgramComposition.h>
#include <shell/mainwindow/ParentForm.h>
#include <framework/recordforms/ProjClss.h>

#include <core/datacontrols/dateedit.h>
#include <core/datacontrols/dbdateedit.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ModalResult.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/modaldialoganswerer.h>
#include <testsupport/pacedinput.h>
#include <testsupport/scopedusersettings.h>

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <iostream>
#include <set>

namespace {

// The windows are typed into in this many groups, each on one database, so that no one run grows long.
constexpr int Groups = 6;

// Boxes a user names when dates do not take typing: each must be found and typed into.
struct TNamedBox
{
    const char *Window;
    const char *Box; // its object name, or the caption beside it
    const char *What;
};

constexpr TNamedBox NamedBoxes[] = {
    {"TUpdateForm", "έως", "the ERP update's end date"},
    {"TUpdate2Form", "έως", "the ERP file update's end date"},
    {"TFiscalYearForm", "EdDate1", "the fiscal year's start"},
    {"TFiscalYearForm", "EdDate2", "the fiscal year's end"},
    {"TSalesDocForm", "EdDate", "the sales document's date"},
    {"TReceiptCustomerForm", "EdDate", "the customer receipt's date"},
    {"TCustomerForm", "Από", "the customer card's statement start"},
};

// A box that shows a date (a time-only box is no date field).
bool ShowsADate(const QDateTimeEdit &edit)
{
    return (edit.displayedSections() & QDateTimeEdit::DateSections_Mask) != 0;
}

bool IsTheDateControl(const QDateTimeEdit *edit)
{
    return qobject_cast<const TDateEdit *>(edit) || qobject_cast<const TDBDateEdit *>(edit);
}

// The caption a user reads beside the box: its form row's label, a label naming it as its
// buddy, or the nearest label to its left on the same line.
QString CaptionOf(QWidget &box, QWidget &window)
{
    if (auto *form = box.parentWidget() ? qobject_cast<QFormLayout *>(box.parentWidget()->layout()) : nullptr) {
        if (auto *label = qobject_cast<QLabel *>(form->labelForField(&box)))
            return label->text().trimmed();
    }
    const QList<QLabel *> labels = window.findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label->buddy() == &box)
            return label->text().trimmed();
    }
    const QRect at(box.mapTo(&window, QPoint(0, 0)), box.size());
    QLabel *nearest = nullptr;
    int nearestX = -1;
    for (QLabel *label : labels) {
        const QRect place(label->mapTo(&window, QPoint(0, 0)), label->size());
        if (label->isVisibleTo(&window) && place.right() <= at.left() && place.center().y() >= at.top()
            && place.center().y() <= at.bottom() && place.left() > nearestX) {
            nearest = label;
            nearestX = place.left();
        }
    }
    return nearest ? nearest->text().trimmed() : QString();
}

// Brings forward every tab page and stacked page that holds widget.
void BringForward(QWidget &widget)
{
    for (QWidget *page = &widget; page && page->parentWidget(); page = page->parentWidget()) {
        if (auto *stack = qobject_cast<QStackedWidget *>(page->parentWidget())) {
            if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
                tabs->setCurrentWidget(page);
            else
                stack->setCurrentWidget(page);
        }
    }
}

QDate DateIn(const QDateTimeEdit &edit)
{
    if (auto *bound = qobject_cast<const TDBDateEdit *>(&edit))
        return bound->Date();
    return edit.date();
}

class EveryDateBox : public DataModTest, public testing::WithParamInterface<int>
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
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const std::string &name : ProgramWindowClasses())
            FormRegistry().Unregister(QString::fromStdString(name));
        DataModTest::TearDown();
    }

    // The class's window, shown as the menu shows it: a dialog on its own, the others inside the
    // main window's work area; null when it closed itself.
    QWidget *open(const QString &className)
    {
        QWidget *form = FormRegistry().Create(className);
        if (!form)
            return nullptr;
        QPointer<QWidget> window;
        if (qobject_cast<QDialog *>(form)) {
            window = form;
            form->setParent(main.get(), form->windowFlags());
            form->show();
        } else {
            window = main->ShowChildForm(form, 0);
        }
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        return window.data();
    }

    // Types script into box as a user who tabbed into it, or who clicked into its text (the
    // cursor left where the click fell); false when the box cannot take the focus.
    bool type(QDateTimeEdit &box, const QString &script, bool click = false)
    {
        box.window()->activateWindow();
        QApplication::setActiveWindow(box.window());
        if (click) {
            QWidget *text = box.findChild<QLineEdit *>();
            if (!text)
                return false;
            // A dialog that a Tab (Enter there) accepted is opened again, as the user opens it again.
            if (!box.window()->isVisible()) {
                box.window()->show();
                QApplication::processEvents();
            }
            // Scrolled into view first, as a user scrolls to a box before clicking it.
            for (QWidget *outer = box.parentWidget(); outer; outer = outer->parentWidget()) {
                if (auto *area = qobject_cast<QScrollArea *>(outer))
                    area->ensureWidgetVisible(&box);
            }
            QApplication::processEvents();
            TPacedInput(30).Click(text).Play();
            if (QApplication::focusWidget() != &box)
                return false;
            TPacedInput(30).Keys(script).Play();
            return true;
        }
        box.setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        if (QApplication::focusWidget() != &box)
            return false;
        // Its first part selected, as Tab into it leaves it (a window made active after the focus was
        // set gives the focus without it).
        box.setSelectedSection(box.sectionAt(0));
        TPacedInput(30).Keys(script).Play();
        return true;
    }

    ScopedUserSettings settings;
    QStringList shown;
    MessageAnswerer answerer{[this](const MessageRequest &request) {
        shown << request.text;
        return static_cast<int>(mrNo);
    }};
    ModalDialogAnswerer dialogs{[](QWidget *dialog) {
        if (auto *modal = qobject_cast<QDialog *>(dialog))
            modal->reject();
        else
            dialog->close();
    }};
    std::unique_ptr<TParentForm> main;
};

// Every date box of every registered window, typed into as a user tabbing in: two dates typed as
// digits are taken, one the month does not have is refused with the last date staying. Field-bound
// boxes of record windows meet the first date while still blank from the window's new record. The
// groups are consecutive tests, so the test processes run them apart.
TEST_P(EveryDateBox, TakesADateTypedAsDigitsAndRefusesOneThatDoesNotExist)
{
    const std::vector<std::string> classes = ProgramWindowClasses();
    std::set<std::pair<std::string, std::string>> typedBoxes;
    int windows = 0, boxes = 0, typed = 0;
    QStringList untyped;
    for (size_t i = GetParam(); i < classes.size(); i += Groups) {
        const QString className = QString::fromStdString(classes.at(i));
        QPointer<QWidget> window = open(className);
        if (!window)
            continue;
        ++windows;
        QList<QPointer<QDateTimeEdit>> found;
        for (QDateTimeEdit *edit : window->findChildren<QDateTimeEdit *>()) {
            if (ShowsADate(*edit))
                found << edit;
        }
        for (const QPointer<QDateTimeEdit> &box : std::as_const(found)) {
            if (!box || !window)
                continue;
            // Its page brought forward first: the caption beside a box on a page not yet shown has no place.
            BringForward(*box);
            QApplication::processEvents();
            const QString name = box->objectName().isEmpty() ? CaptionOf(*box, *window) : box->objectName();
            const std::string where = className.toStdString() + " \"" + name.toStdString() + '"';
            SCOPED_TRACE(where);
            ++boxes;
            EXPECT_TRUE(IsTheDateControl(box)) << where << " is a plain " << box->metaObject()->className();
            if (!box->isVisible() || !box->isEnabled() || box->isReadOnly()) {
                untyped << QString::fromStdString(where);
                continue;
            }
            // The ways users type a date, each a date of its own, so that every one shows typing taking
            // effect.
            const struct
            {
                const char *Keys;
                bool Click;
                QDate Date;
            } ways[] = {
                {"14122026{Tab}", true, QDate(2026, 12, 14)},
                {"15/11/2026{Tab}", false, QDate(2026, 11, 15)},
                {"16-10-26{Tab}", true, QDate(2026, 10, 16)},
                {"14112026{Tab}", false, QDate(2026, 11, 14)},
            };
            for (const auto &way : ways) {
                shown.clear();
                ASSERT_TRUE(type(*box, QString::fromLatin1(way.Keys), way.Click)) << way.Keys;
                ASSERT_TRUE(box);
                EXPECT_EQ(DateIn(*box), way.Date) << "typed " << way.Keys << (way.Click ? " after a click" : "")
                                                  << ", shows " << box->text().toStdString();
            }
            // A date the month does not have is refused, and the last date stays.
            shown.clear();
            ASSERT_TRUE(type(*box, QStringLiteral("31022026{Tab}"), true));
            ASSERT_TRUE(box);
            EXPECT_TRUE(shown.contains(QStringLiteral("Λανθασμένη ημερομηνία: 31/02/2026")))
                << "messages: " << shown.join(u'|').toStdString();
            EXPECT_EQ(DateIn(*box), QDate(2026, 11, 14)) << "shows " << box->text().toStdString();
            typedBoxes.insert({className.toStdString(), name.toStdString()});
            ++typed;
        }
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    for (const TNamedBox &named : NamedBoxes) {
        const auto at = std::find(classes.begin(), classes.end(), std::string(named.Window));
        ASSERT_NE(at, classes.end()) << named.Window << " is not registered";
        if (std::distance(classes.begin(), at) % Groups == GetParam()) {
            EXPECT_TRUE(typedBoxes.count({named.Window, named.Box})) << named.What << " was not typed into";
        }
    }
    std::cerr << "group " << GetParam() << ": " << windows << " windows, " << boxes << " date boxes, " << typed
              << " typed into; not typeable as opened: " << untyped.join(QStringLiteral(", ")).toStdString() << "\n";
    RecordProperty("windows", windows);
    RecordProperty("boxes", boxes);
    RecordProperty("typed", typed);
}

INSTANTIATE_TEST_SUITE_P(Registry, EveryDateBox, testing::Range(0, Groups));

} // namespace
