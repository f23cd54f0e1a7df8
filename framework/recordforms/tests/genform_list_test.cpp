/*
 * Tests the dialogs a record window opens modally, the pick list and the filter dialog, and the
 * width rule of the pick list. A modal call blocks the test, so the user's part is queued on a
 * timer first and runs inside the dialog's own event loop. Choosing moves the dataset that the
 * window shares with the list, while cancelling puts it back where it was. The order is therefore
 * fixed: queue the action, make the modal call, then check the dataset.
 */
#include "genform_fixture.h"

#include <framework/recordforms/FilterForm.h>
#include <framework/recordforms/ListForm.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>

#include <QApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs action on the pick list once it is shown modally; a list that is still
// open afterwards is a failure and is closed, so the test never hangs.
void whenListShown(std::function<void(T_ListForm &)> action, int attempts = 50)
{
    // Looks for a visible list every 10 ms and requeues itself with one attempt fewer. The default
    // of 50 gives 51 looks, a little over half a second, before a failure is recorded. It must be
    // called before the modal call it serves.
    QTimer::singleShot(10, [action, attempts] {
        T_ListForm *list = nullptr;
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows)
            if (auto *candidate = qobject_cast<T_ListForm *>(window); candidate && candidate->isVisible())
                list = candidate;
        if (!list) {
            if (attempts > 0)
                whenListShown(action, attempts - 1);
            else
                ADD_FAILURE() << "the pick list was not shown";
            return;
        }
        action(*list);
        if (list->isVisible()) {
            ADD_FAILURE() << "the pick list is still open";
            list->reject();
        }
    });
}

TEST_F(GenFormTest, PickListChoosesTheRowWithTabAndGoesBackOnCancel)
{
    TBankForm &f = open(1, 1);
    TFIBDataSet &banks = *f.BankFDS;
    ASSERT_EQ(banks.RecordCount(), 3);
    QString caption;
    whenListShown([&caption](T_ListForm &list) {
        caption = list.windowTitle();
        // Moves to the last bank, so that accepting with Tab must leave the window's dataset on
        // 03.
        list.SrcList->DataSet()->Last();
        list.activateWindow();
        list.GrdList->setFocus();
        QApplication::processEvents();
        // The key below is sent straight to the grid, so this checks separately that a real key
        // press would get there too.
        EXPECT_EQ(QApplication::focusWidget(), list.GrdList);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(list.GrdList, &tab);
    });
    EXPECT_TRUE(f.PickRecord(banks));
    EXPECT_EQ(caption, QStringLiteral("Επιλογή Εγγραφής"));
    EXPECT_EQ(banks.FieldByName(QStringLiteral("BK_CODE")).AsString(), QStringLiteral("03"));

    // Puts the dataset on 02 first. The list then moves to 03 and is cancelled, so a return to 02
    // shows that the position was restored and not merely reset to the first row.
    banks.First();
    banks.Next();
    whenListShown([](T_ListForm &list) {
        list.SrcList->DataSet()->Last();
        list.BtnCancel->click();
    });
    EXPECT_FALSE(f.PickRecord(banks));
    EXPECT_EQ(banks.FieldByName(QStringLiteral("BK_CODE")).AsString(), QStringLiteral("02"));

    whenListShown([](T_ListForm &list) {
        list.SrcList->DataSet()->First();
        // Calls the double-click handler directly, the third way out of the list, which accepts
        // the current row.
        list.GrdListDblClick();
    });
    EXPECT_TRUE(f.PickRecord(banks));
    EXPECT_EQ(banks.FieldByName(QStringLiteral("BK_CODE")).AsString(), QStringLiteral("01"));
}

// The record window's own filter dialog offers the master's fields by the
// captions the window shows them with and keeps its instance between searches;
// Cancel finds nothing.
TEST_F(GenFormTest, FilterDialogOffersTheMastersFields)
{
    TBankForm &f = open(1, 1);
    // Two sources of captions are set up: a grid column title for BK_CODE, and a form layout label
    // for BK_DESC. The label's "&" and colon are not part of the caption expected below.
    f.MasterGrid->AddColumn(QStringLiteral("BK_CODE"), QStringLiteral("Κωδικός"));
    auto *page = new QWidget(f.PanData);
    auto *pageLayout = new QFormLayout(page);
    auto *descEdit = new TDBEdit(page);
    descEdit->SetDataSource(&f.MasterSource());
    descEdit->SetDataField(QStringLiteral("BK_DESC"));
    pageLayout->addRow(QStringLiteral("&Περιγραφή:"), descEdit);
    T_FilterForm *first = nullptr;
    QStringList columns;
    QStringList captions;
    // Two showings, since only a second one can tell whether the same dialog object is used again.
    for (int showing = 0; showing < 2; ++showing) {
        QTimer::singleShot(10, [&] {
            const QList<QWidget *> windows = QApplication::topLevelWidgets();
            for (QWidget *window : windows) {
                auto *dialog = qobject_cast<T_FilterForm *>(window);
                if (!dialog || !dialog->isVisible())
                    continue;
                if (!first)
                    first = dialog;
                EXPECT_EQ(dialog, first);
                columns.clear();
                captions.clear();
                const QList<T_FilterForm::TFieldRow> rows = dialog->FieldRows();
                for (const T_FilterForm::TFieldRow &row : rows) {
                    columns.append(row.Column);
                    captions.append(row.Caption);
                }
                dialog->reject();
            }
        });
        QString condition;
        // The qualified call runs the window's own dialog and bypasses the scripted override in
        // TBankForm. The dialog is rejected by the timer, so the result must be false.
        EXPECT_FALSE(f.T_GenForm::RunFilterDialog(condition));
    }
    // Stays null if the timer never met a visible dialog, in which case the caption checks below
    // would have nothing to read.
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(columns.contains(QStringLiteral("BK.BK_CODE"))) << columns.join(u',').toStdString();
    // BK_CODE is looked up by its origin BK.BK_CODE, and BK_DESC by its bare name because it has
    // none.
    EXPECT_EQ(captions.at(columns.indexOf(QStringLiteral("BK.BK_CODE"))), QStringLiteral("Κωδικός"));
    EXPECT_EQ(captions.at(columns.indexOf(QStringLiteral("BK_DESC"))), QStringLiteral("Περιγραφή"));
}

// The fourth argument, 3, is the frame width, so the second row works out as 1024 - 6 + 4 = 1022.
// The row with sum 50 gives only 30 + 50 + 1 + 4 = 85 and is raised to 200. The last row gives 30
// + 900 + 2 + 4 = 936, and its main width of 0 sets no limit.
TEST(ListFormWidthTest, WidthFollowsTheColumnsWithinItsBounds)
{
    const struct
    {
        int sum, columns, mainWidth, screen, expected;
    } rows[] = {
        {300, 3, 1024, 1280, 337},   // 30 + 300 + 3, then + 4
        {2000, 5, 1024, 1280, 1022}, // main client width less two frames, + 4
        {2000, 5, 0, 800, 800},      // narrow screen: at most 800
        {50, 1, 1024, 800, 200},     // at least 200
        {900, 2, 0, 1280, 936},
    };
    for (const auto &row : rows)
        EXPECT_EQ(ListFormClientWidth(row.sum, row.columns, row.mainWidth, 3, row.screen), row.expected) << row.sum;
}

} // namespace
