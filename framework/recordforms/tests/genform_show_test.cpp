/*
 * Checks what the bank form shows at its first show and how it follows later changes of state. A
 * table of cases creates the form with a layout tag and an open mode, sets the filter and the
 * new-record item before the show, and compares layout, page, state and visible panels. The other
 * tests start from an opened form and drive it through its own methods: moving, inserting,
 * changing the state, hiding by user group and sorting by a column title.
 */
#include "genform_fixture.h"

#include <framework/login/LoginSession.h>
#include <framework/recordcycle/GenBase.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// One row of the first-show table: the layout tag and open mode of a window,
// with or without the new-record right, and what the window shows.
struct ShowCase
{
    const char *name;
    // 0 and 1 both give the record layout, but 0 starts on the record page and 1 on the list; 2 is
    // dual and 3 is grid.
    int formMode;
    // 1 opens for browsing, 0 goes straight into a new record.
    int openMode;
    bool newAllowed;
    int layout;
    int page;
    TFormState state;
    int records;  // rows in the list (-1: not checked, the master is inserting)
    bool listVisible;
    bool recordVisible;
};

class GenFormShowTest : public GenFormTest, public ::testing::WithParamInterface<ShowCase>
{
};

TEST_P(GenFormShowTest, FirstShowGivesTheLayoutPageAndList)
{
    const ShowCase &c = GetParam();
    TBankForm &f = create(c.formMode, c.openMode);
    f.DefaultFilter = QStringLiteral("BK.BK_CODE <> '03'");
    // Set before the show, because the show decides on it: with open mode 0 and the item disabled,
    // the form falls back to browsing on the list page, with no records loaded and no message.
    f.RecNew->setEnabled(c.newAllowed);
    show();
    EXPECT_EQ(f.GetLayout(), c.layout);
    EXPECT_EQ(f.GetView(), c.page);
    EXPECT_EQ(f.GetState(), c.state);
    if (c.records >= 0) {
        EXPECT_EQ(f.BankFDS->RecordCount(), c.records);
    }
    EXPECT_EQ(f.PanList->isVisible(), c.listVisible);
    EXPECT_EQ(f.PanRecord->isVisible(), c.recordVisible);
    // The list button is down exactly when the list page is the current one, also in the dual
    // layout, where the record is visible beside it.
    EXPECT_EQ(f.ToolList->isChecked(), c.page == T_GenBase::pgList);
    EXPECT_TRUE(answers.Asked.isEmpty());
}

// The filter leaves out code 03, so the browsing cases list 2 of the 3 banks. Tag 7, which has no
// layout of its own, gives the same result as tag 1.
INSTANTIATE_TEST_SUITE_P(
    Table, GenFormShowTest,
    ::testing::Values(
        ShowCase{"RecordOnListBrowse", 1, 1, true, fmRec, T_GenBase::pgList, T_GenBase::fsBrowse, 2, true, false},
        ShowCase{"RecordBrowse", 0, 1, true, fmRec, T_GenBase::pgRecord, T_GenBase::fsBrowse, 2, false, true},
        ShowCase{"DualBrowse", 2, 1, true, fmDual, T_GenBase::pgList, T_GenBase::fsBrowse, 2, true, true},
        ShowCase{"GridBrowse", 3, 1, true, fmGrid, T_GenBase::pgList, T_GenBase::fsBrowse, 2, true, false},
        ShowCase{"RecordNew", 0, 0, true, fmRec, T_GenBase::pgRecord, T_GenBase::fsInsert, -1, false, true},
        ShowCase{"RecordNewWithoutRight", 0, 0, false, fmRec, T_GenBase::pgList, T_GenBase::fsBrowse, 0, true, false},
        ShowCase{"DualNewLoadsTheList", 2, 0, true, fmDual, T_GenBase::pgList, T_GenBase::fsInsert, 3, true, true},
        ShowCase{"OtherTagIsRecordLayout", 7, 1, true, fmRec, T_GenBase::pgList, T_GenBase::fsBrowse, 2, true, false}),
    [](const ::testing::TestParamInfo<ShowCase> &info) { return std::string(info.param.name); });

TEST_F(GenFormTest, RecordPageShowsTheRecordInTheCaptionAndFocusesTheFirstField)
{
    TBankForm &f = open(0, 1);
    EXPECT_EQ(f.BankFDS->FieldByName(QStringLiteral("BK_CODE")).AsString(), QStringLiteral("01"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Τράπεζες - 01"));
    EXPECT_EQ(QApplication::focusWidget(), f.CodeEdit);
    f.GoNext();
    // Lets the pending events of the move run before the caption is read.
    QApplication::processEvents();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Τράπεζες - 02"));
    EXPECT_TRUE(f.BtnPrev->isEnabled());
    f.GoInsert();
    // A new record has no record text in the caption.
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Τράπεζες"));
}

// The state label and the tool buttons for every state code.
TEST_F(GenFormTest, FormStateShowsItsLabelAndButtons)
{
    struct Row
    {
        TFormState state;
        const char *label;
        // 1 down, 0 up, -1 left as it was.
        int find, edit, add, remove;
    };
    // Each state presses at most its own button. Only the edit state leaves one alone: the delete
    // button keeps whatever it had.
    const Row rows[] = {
        {T_GenBase::fsInsert, "Καταχώρηση", false, false, true, false},
        {T_GenBase::fsEdit, "Μεταβολή", false, true, false, -1},
        {T_GenBase::fsBrowse, "Προβολή", false, false, false, false},
        {T_GenBase::fsSearch, "Αναζήτηση", true, false, false, false},
        {T_GenBase::fsDelete, "Διαγραφή", false, false, false, true},
    };
    TBankForm &f = open(1, 1);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        QToolButton *const tools[] = {f.ToolFind, f.ToolEdit, f.ToolNew, f.ToolDelete};
        const int expected[] = {row.find, row.edit, row.add, row.remove};
        bool before[4];
        for (int i = 0; i < 4; ++i) {
            // Every button is first turned to the opposite of its present state, and that is what
            // a -1 must find again afterwards. In two rounds in a row a button thus starts from a
            // changed position, so a call that sets nothing does not pass unnoticed.
            tools[i]->setChecked(!tools[i]->isChecked());
            before[i] = tools[i]->isChecked();
        }
        f.ShowFormState(row.state);
        EXPECT_EQ(f.StateLbl->text(), QString::fromUtf8(row.label));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(tools[i]->isChecked(), expected[i] < 0 ? before[i] : expected[i] == 1) << tools[i]->objectName().toStdString();
        // While browsing, the two arrows depend on the position in the list, so that state is
        // checked by itself after the loop.
        if (row.state != T_GenBase::fsBrowse) {
            EXPECT_FALSE(f.BtnPrev->isEnabled());
            EXPECT_FALSE(f.BtnNext->isEnabled());
        }
    }
    // Browsing two records at the first: Next only.
    f.ShowFormState(T_GenBase::fsBrowse);
    EXPECT_TRUE(f.BtnNext->isEnabled());
    EXPECT_FALSE(f.BtnPrev->isEnabled());
    // The leave state keeps the label and shows the first page.
    f.MainPgCtrl->addTab(new QWidget, QStringLiteral("Άλλα"));
    // Moved off the first page, so that the return to index 0 can only come from the leave state.
    f.MainPgCtrl->setCurrentIndex(1);
    f.ShowFormState(T_GenBase::fsLeave);
    EXPECT_EQ(f.StateLbl->text(), QStringLiteral("Προβολή"));
    EXPECT_EQ(f.MainPgCtrl->currentIndex(), 0);
}

// The record layout disables both arrows in the edit state, as the test above shows; with the list
// beside the record they stay usable.
TEST_F(GenFormTest, EditingInTheDualLayoutEnablesPrevAndNext)
{
    TBankForm &f = open(2, 1);
    f.Controller()->RunAction(T_GenBase::acEdit, T_GenBase::pgRecord);
    EXPECT_EQ(f.StateLbl->text(), QStringLiteral("Μεταβολή"));
    EXPECT_TRUE(f.BtnPrev->isEnabled());
    EXPECT_TRUE(f.BtnNext->isEnabled());
}

TEST_F(GenFormTest, GroupTwoDoesNotSeePagesAndControlsTaggedOne)
{
    TBankForm &f = open(0, 1);
    auto *page = new QWidget;
    page->setProperty(TagProperty, 1);
    f.MainPgCtrl->addTab(page, QStringLiteral("Ειδικά"));
    f.DescEdit->setProperty(TagProperty, 1);
    // The order matters. Group 2 hides both the tab and the control; the pass for group 1 brings
    // the tab back but does not show the control again, so DescEdit is expected hidden both times.
    for (const int group : {2, 1}) {
        SCOPED_TRACE(group);
        CurrentLoginSession().UserGroupId = group;
        f.ApplyGroupPageVisibility(f.MainPgCtrl);
        f.ApplyGroupControlVisibility(f.PanData);
        EXPECT_EQ(f.MainPgCtrl->isTabVisible(1), group == 1);
        EXPECT_EQ(f.DescEdit->isHidden(), true);
        EXPECT_FALSE(f.CodeEdit->isHidden());
    }
    CurrentLoginSession().UserGroupId = 0;
}

TEST_F(GenFormTest, TitleClickSortsTheListByTheColumn)
{
    TBankForm &f = open(1, 1);
    // The title click takes a grid column index, so the column is looked up by its field name; -1
    // stops the test at the assertion below.
    const int column = [&f] {
        for (int i = 0; i < f.MasterGrid->Model().columnCount(); ++i)
            if (f.MasterGrid->Model().FieldAt(i)->FieldName() == QLatin1String("BK_DESC"))
                return i;
        return -1;
    }();
    ASSERT_GE(column, 0);
    f.MasterGridTitleBtnClick(column);
    // Goes to the top first, so the check does not depend on where the sort left the cursor.
    f.BankFDS->First();
    // Δεύτερη, Πρώτη, Τρίτη.
    EXPECT_EQ(f.BankFDS->FieldByName(QStringLiteral("BK_CODE")).AsString(), QStringLiteral("02"));
}

} // namespace
