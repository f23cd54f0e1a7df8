/*
 * Runs simple report windows, their print dialog and the order and dual-list pickers without a
 * user. Hooks such as ExecDialog, RunForm and PrinterChoiceDialog stand in for modal dialogs and
 * must be set before the click that opens them, while a MessageAnswerer collects message texts.
 * The window tests read two receipts from the test database; the dialog and picker tests work on a
 * small in-memory table or plain lists. Checks compare the query text of each run, the rows that
 * reached the print dialog and the state of the buttons.
 */
#include "salesreportfixture.h"

#include <reports/engine/ExcelDestination.h>
#include <framework/printing/PrinterChoice.h>
#include <reports/forms/DualListDialog.h>
#include <reports/forms/OrderByPick.h>
#include <reports/forms/SimplePrinterDialog.h>

#include <core/appfolder.h>
#include <core/data/memdata.h>
#include <core/text/rawprinting.h>
#include <core/text/rawprintsink.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ModalResult.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/scopedhook.h>

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// R.RC_STATE = 0 is the last condition, so the tests can tell that the period went in before it
// and the ORDER BY after it.
const QString ReceiptListSql = u"SELECT R.RC_ID, R.RC_DATE, R.RC_NO, R.RC_VALUE FROM RECEIPT R WHERE /*FLT1*/ R.RC_STATE = 0"_s;

class PrintBaseFormTest : public DataModTest
{
protected:
    // The base must set up its data first, as the receipts are added to it. The two dates differ
    // so that a period ending on 5 March finds one receipt and the whole of March finds two.
    void SetUp() override
    {
        DataModTest::SetUp();
        AddReceipt(1, QDate(2024, 3, 5), u"10:00"_s, 10.5);
        AddReceipt(2, QDate(2024, 3, 6), u"11:00"_s, 4.5);
    }

    std::unique_ptr<TFixtureReceiptList> OpenReport(const QString &sql)
    {
        auto form = std::make_unique<TFixtureReceiptList>(sql);
        // The unique_ptr owns the window; deletion on close would free it a second time.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        // Stands in for the modal run of every dialog of the window and always answers cancel. For
        // the print dialog it first notes how many rows arrived.
        form->ExecDialog = [this](QDialog &dialog) {
            if (auto *printer = qobject_cast<TPrinterDialog *>(&dialog)) {
                TDataSet *data = printer->DataSet();
                data->FetchAll();
                printed.append(data->RecordCount());
            }
            return int(mrCancel);
        };
        form->show();
        return form;
    }

    // One row count for each time the print dialog opened; an empty list means it never did.
    QList<int> printed;
    QStringList messages;
    // Declared after messages, so it is destroyed before the list it appends to.
    const MessageAnswerer answerer{[this](const MessageRequest &request) {
        messages.append(request.text);
        return int(mrOk);
    }};
};

TEST_F(PrintBaseFormTest, EveryRunStartsAgainFromTheWindowsOwnText)
{
    auto form = OpenReport(ReceiptListSql);
    // RC_ID carries Tag bit 5: the default order; RC_VALUE bit 3: never offered.
    EXPECT_EQ(form->OrderByPick->OrderByText, u"ORDER BY RC_ID");
    // The number before each label is the field's index: RC_ID is 0, so the date is 1 and the
    // receipt number 2.
    EXPECT_EQ(form->OrderByPick->Dialog.List1, (QStringList{u"1 - Ημερομηνία"_s, u"2 - Αριθμός"_s}));
    form->SetPeriod(QDate(2024, 3, 1), QDate(2024, 3, 5));
    form->BtnOKClick();
    form->SetPeriod(QDate(2024, 3, 1), QDate(2024, 3, 31));
    form->BtnOKClick();
    ASSERT_EQ(form->RunTexts.size(), 2);
    // Conditions and sort keys from the first run must not pile up: each appears once in the
    // second text.
    EXPECT_EQ(form->RunTexts.at(1).count(u"ORDER BY"_s), 1);
    EXPECT_EQ(form->RunTexts.at(1).count(u"R.RC_DATE>="_s), 1);
    EXPECT_TRUE(form->RunTexts.at(1).endsWith(u"R.RC_STATE = 0 ORDER BY RC_ID"_s)) << form->RunTexts.at(1).toStdString();
    EXPECT_EQ(printed, (QList<int>{1, 2}));
    // The window's data set must not collect a second ORDER BY either.
    EXPECT_EQ(form->ReportFDS->SelectSQL().count(u"ORDER BY"_s), 1);
}

TEST_F(PrintBaseFormTest, SortKeysFollowAnExistingOrderWithAComma)
{
    // The added text brings its own ORDER BY words; they are dropped when the query already has an
    // order, and the keys follow after a comma.
    EXPECT_EQ(AppendOrderBy(u"SELECT A FROM T ORDER BY A"_s, u"ORDER BY B,C DESCENDING"_s),
              u"SELECT A FROM T ORDER BY A,B,C DESCENDING");
    EXPECT_EQ(AppendOrderBy(u"SELECT A FROM T"_s, u"ORDER BY B"_s), u"SELECT A FROM T ORDER BY B");

    auto form = OpenReport(ReceiptListSql + u" ORDER BY R.RC_NO"_s);
    form->BtnOKClick();
    ASSERT_EQ(form->RunTexts.size(), 1);
    // The default key RC_ID goes behind the order written in the query, which keeps precedence.
    EXPECT_TRUE(form->RunTexts.at(0).endsWith(u"ORDER BY R.RC_NO,RC_ID"_s)) << form->RunTexts.at(0).toStdString();
}

TEST_F(PrintBaseFormTest, AFailedQueryShowsTheServersWordsAndAnEmptyOneSaysSo)
{
    // The unknown column makes the server reject the query, so its own error text has to come
    // through instead of the "no records" message.
    auto broken = OpenReport(u"SELECT R.RC_ID, R.RC_DATE, R.RC_NO, R.RC_VALUE, R.NO_SUCH_COLUMN FROM RECEIPT R "
                             "WHERE /*FLT1*/ R.RC_STATE = 0"_s);
    broken->BtnOKClick();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_NE(messages.at(0), u"Δεν βρέθηκαν Εγγραφές...");
    EXPECT_TRUE(messages.at(0).contains(u"NO_SUCH_COLUMN"_s)) << messages.at(0).toStdString();

    messages.clear();
    auto empty = OpenReport(ReceiptListSql);
    empty->SetPeriod(QDate(2030, 1, 1), QDate(2030, 1, 2));
    empty->BtnOKClick();
    EXPECT_EQ(messages, QStringList{u"Δεν βρέθηκαν Εγγραφές..."_s});
    // Covers both runs: neither the failed nor the empty query may open the print dialog.
    EXPECT_TRUE(printed.isEmpty());
}

TEST_F(PrintBaseFormTest, TheWindowAndItsDialogsShowTheirCommands)
{
    auto form = OpenReport(ReceiptListSql);
    form->grab().save(ProgramFolder() + u"/simple-report-window.png"_s);
    EXPECT_TRUE(form->SortButton->isVisible());
    EXPECT_TRUE(form->FilterButton->isVisible());
    // Hidden unless a report shows it, as TGroupedReceipts does in its constructor.
    EXPECT_FALSE(form->GroupByButton->isVisible());
    EXPECT_TRUE(form->BtnOK->isVisible());

    // isVisible() is true just for children of a shown window, so the dialog is shown before its
    // buttons are checked.
    form->PrinterDialog->show();
    form->PrinterDialog->grab().save(ProgramFolder() + u"/simple-print-dialog.png"_s);
    EXPECT_TRUE(form->PrinterDialog->BtnPreview->isVisible());
    EXPECT_TRUE(form->PrinterDialog->BtnPrint->isVisible());
    EXPECT_EQ(form->PrinterDialog->windowTitle(), u"Επιλογή");
    form->PrinterDialog->hide();

    form->OrderByPick->Dialog.RunForm = [](TMineDualListForm1 &dialog) {
        dialog.show();
        dialog.grab().save(ProgramFolder() + u"/order-picker.png"_s);
        EXPECT_TRUE(dialog.IsDescCheckBox->isVisible());
        EXPECT_FALSE(dialog.HelpBtn->isVisible());
        EXPECT_EQ(dialog.OkBtn->text(), u"Αποδοχή");
        // Rejected leaves the sort order as it was; this run is just for looking at the picker.
        return int(QDialog::Rejected);
    };
    form->SortButtonClick();
}

// A simple report that keeps the base's grouping by the group-by picker.
class TGroupedReceipts final : public T_PrintBaseForm
{
public:
    TGroupedReceipts()
    {
        ReportFDS->SetSelectSQL(ReceiptListSql);
        // 0x20 is bit 5, the default sort key; 0x08 on RC_VALUE is bit 3, which keeps that field
        // out of the pickers.
        ReportFDS->AddField(u"RC_ID"_s, ftInteger).SetTag(0x20);
        ReportFDS->AddField(u"RC_DATE"_s, ftDate).SetDisplayLabel(u"Ημερομηνία"_s);
        ReportFDS->AddField(u"RC_NO"_s, ftString, 9).SetDisplayLabel(u"Αριθμός"_s);
        ReportFDS->AddField(u"RC_VALUE"_s, ftBCD, 3).SetTag(0x08);
        GroupByButton->show();
    }
    QStringList RunTexts;

protected:
    // Called once the sort keys are in the query, so the stored text is the one that the run uses.
    void PrepareReportData() override { RunTexts.append(ReportFDS->SelectSQL()); }
};

TEST_F(PrintBaseFormTest, TheGroupByPickerGroupsAndSortsByItsFirstFourFields)
{
    TGroupedReceipts form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    ReportGroupLevel level;
    form.ExecDialog = [&](QDialog &) {
        // Copied while the dialog is up, so the check below does not depend on what the window
        // does with the groups after the run.
        level = form.PrinterDialog->GroupLevels[0];
        return int(mrCancel);
    };
    form.show();
    // RC_ID has no display label and appears under its field name.
    EXPECT_EQ(form.GroupByPicker->List1, (QStringList{u"RC_ID"_s, u"Ημερομηνία"_s, u"Αριθμός"_s}));
    form.GroupByPicker->RunForm = [](TMineDualListForm1 &dialog) {
        EXPECT_EQ(dialog.windowTitle(), u"Επιλογή Ομαδοποίησης");
        // Entry 1 is the date; IncBtn moves it to the chosen list.
        dialog.SrcList->item(1)->setSelected(true);
        dialog.IncBtn->click();
        return int(QDialog::Accepted);
    };
    form.GroupByButtonClick();
    // The picker shows labels, but the window keeps field names.
    EXPECT_EQ(form.GroupFields, QStringList{u"RC_DATE"_s});
    form.BtnOKClick();
    ASSERT_EQ(form.RunTexts.size(), 1);
    // The group field must lead the sort, or rows of one group would not stand together; the
    // default key RC_ID follows.
    EXPECT_TRUE(form.RunTexts.at(0).endsWith(u"ORDER BY RC_DATE,RC_ID"_s)) << form.RunTexts.at(0).toStdString();
    EXPECT_EQ(level.Field, form.ReportFDS->FindField(u"RC_DATE"_s));
}

// A data set with a hidden group-header field (Tag mod 8 = 1) and the fields the order picker offers.
class StockRows
{
public:
    StockRows()
    {
        data.FieldByName(u"RecId"_s).SetTag(0x08);
        data.AddField(u"WH"_s, ftString, 10).SetVisible(false);
        // 65529 = 8 * 8191 + 1, so the remainder is 1 and the field heads group level 1.
        data.FieldByName(u"WH"_s).SetTag(65529);
        data.AddField(u"CODE"_s, ftString, 10).SetDisplayLabel(u"Κωδικός"_s);
        data.AddField(u"DESCR"_s, ftString, 20).SetDisplayLabel(u"Περιγραφή - Είδος"_s);
        // The order text uses this origin rather than the name DESCR.
        data.FieldByName(u"DESCR"_s).SetOrigin(u"IT.IT_DESC"_s);
        data.AddField(u"QTY"_s, ftFloat).SetTag(0x20);
        data.Open();
        // Gives the rows "0" with 1.5 and "1" with 2.5; DESCR stays unset.
        for (int i = 0; i < 2; ++i) {
            data.Append();
            data.FieldByName(u"WH"_s).SetAsString(u"Κεντρική"_s);
            data.FieldByName(u"CODE"_s).SetAsString(QString::number(i));
            data.FieldByName(u"QTY"_s).SetAsFloat(i + 1.5);
            data.Post();
        }
    }
    TdxMemData data;
};

TEST(SimplePrinterDialogTest, ExcelShowsTheGroupHeaderFieldsAndRestoresThem)
{
    StockRows rows;
    TPrinterDialog dialog;
    dialog.SetDataSet(&rows.data);
    dialog.SetDestination(2);
    EXPECT_FALSE(dialog.BtnPreview->isEnabled());
    QList<bool> visibleInExport;
    // Called in place of opening the finished workbook, which also shows that the export got that
    // far.
    const TScopedHook<TFileOpener> opener(ExcelFileOpener(), [&](const QString &) {
        visibleInExport.append(rows.data.FieldByName(u"WH"_s).Visible());
        return true;
    });
    dialog.ProcessPrintout(false);
    // The export may show the hidden header field for its own use, but must leave visibility and
    // tag as they were.
    EXPECT_FALSE(rows.data.FieldByName(u"WH"_s).Visible());
    EXPECT_EQ(rows.data.FieldByName(u"WH"_s).Tag(), 65529);
    EXPECT_EQ(visibleInExport.size(), 1);
    dialog.SetDestination(1);
    EXPECT_TRUE(dialog.BtnPreview->isEnabled());
}

// Refuses each job and gives a reason, which has to travel up through the report to the user.
class FailingPrinter final : public RawPrintSink
{
public:
    bool printRaw(const QString &, const QString &, const QByteArray &, QString &errorText) override
    {
        errorText = u"Ο εκτυπωτής draft δεν απαντά"_s;
        return false;
    }
};

TEST(SimplePrinterDialogTest, AFailingTextPrintIsTold)
{
    StockRows rows;
    TPrinterDialog dialog;
    dialog.SetDataSet(&rows.data);
    dialog.SetDestination(1);
    QStringList messages;
    const MessageAnswerer answerer{[&](const MessageRequest &request) {
        messages.append(request.text);
        return int(mrOk);
    }};
    // Answers the printer choice as accepted. With an empty hook PrintText would stop at its other
    // warning and never reach the sink.
    const TScopedHook<TPrinterChoiceDialog> choice(PrinterChoiceDialog(),
                                                   [](TPrinterKind, QWidget *, TPrinterChoice &chosen) {
                                                       chosen.Record = PrinterDataRecord::NewPrinter();
                                                       chosen.Path = u"draft"_s;
                                                       return true;
                                                   });
    SetRawPrintSink(std::make_unique<FailingPrinter>());
    dialog.ProcessPrintout(false);
    // Reset before the assertions: a failing ASSERT leaves the test at once, and the failing sink
    // would then stay in place for later tests.
    SetRawPrintSink(nullptr);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).contains(u"δεν απαντά"_s)) << messages.at(0).toStdString();
}

TEST(OrderByPickTest, DescendingFollowsOnlyTheLastKeyAndEntriesAreReadByIndex)
{
    StockRows rows;
    TOrderByPick pick;
    pick.SetDataSet(&rows.data);
    // Takes the default order from the tags: QTY carries 0x20.
    pick.Execute(true);
    EXPECT_EQ(pick.OrderByText, u"ORDER BY QTY");
    EXPECT_EQ(pick.Dialog.Title, u"Επιλογή σείρας ταξινόμησης");
    EXPECT_FALSE(pick.Dialog.ShowHelp);

    pick.Dialog.RunForm = [](TMineDualListForm1 &form) {
        EXPECT_FALSE(form.IsDescCheckBox->isChecked());
        EXPECT_EQ(form.IsDescCheckBox->text(), u"Φθίνουσα ταξινόμηση");
        // The label holds " - " itself, so an entry can't be split at its last dash; the leading 3
        // is the field index after RecId, WH and CODE.
        form.SrcList->findItems(u"3 - Περιγραφή - Είδος"_s, Qt::MatchExactly).at(0)->setSelected(true);
        form.IncBtn->click();
        form.IsDescCheckBox->setChecked(true);
        form.done(QDialog::Accepted);
        return form.result();
    };
    pick.Execute(false);
    EXPECT_EQ(pick.OrderByText, u"ORDER BY QTY,IT.IT_DESC DESCENDING");

    // Emptying the list and then rejecting must leave the previous order text alone.
    pick.Dialog.RunForm = [](TMineDualListForm1 &form) {
        form.ExclAllBtn->click();
        form.done(QDialog::Rejected);
        return form.result();
    };
    pick.Execute(false);
    EXPECT_EQ(pick.OrderByText, u"ORDER BY QTY,IT.IT_DESC DESCENDING");

    pick.Dialog.RunForm = [](TMineDualListForm1 &form) {
        // The box starts unchecked even though the order in force is descending.
        EXPECT_FALSE(form.IsDescCheckBox->isChecked());
        form.ExclAllBtn->click();
        form.done(QDialog::Accepted);
        return form.result();
    };
    pick.Execute(false);
    // Accepting an empty list means no ORDER BY at all.
    EXPECT_TRUE(pick.OrderByText.isEmpty());
}

TEST(DualListDialogTest, TheMoveButtonsFollowWhatTheListsHold)
{
    TMineDualListForm form;
    TMineDualListForm::SetItems(form.SrcList, {u"A"_s, u"B"_s, u"C"_s});
    // Brings the buttons in line with the lists after they were filled by code.
    form.ListClick();
    EXPECT_FALSE(form.IncBtn->isEnabled());
    EXPECT_TRUE(form.IncAllBtn->isEnabled());
    EXPECT_FALSE(form.ExclAllBtn->isEnabled());
    form.SrcList->item(1)->setSelected(true);
    EXPECT_TRUE(form.IncBtn->isEnabled());
    form.IncBtn->click();
    EXPECT_EQ(TMineDualListForm::Items(form.DstList), QStringList{u"B"_s});
    form.IncAllBtn->click();
    // The rest is appended in its own order, so B, moved earlier, stays first.
    EXPECT_EQ(TMineDualListForm::Items(form.DstList), (QStringList{u"B"_s, u"A"_s, u"C"_s}));
    EXPECT_FALSE(form.IncAllBtn->isEnabled());
    form.DstList->setCurrentRow(2);
    // Moves the current row up by one: B, A, C becomes B, C, A.
    form.MoveFocused(form.DstList, -1);
    EXPECT_EQ(TMineDualListForm::Items(form.DstList), (QStringList{u"B"_s, u"C"_s, u"A"_s}));
}

} // namespace
