/*
 * Drives the configurable report window from its own query and column table to the generated
 * query, the print dialog and the stored or exported layouts. Each test opens a window whose modal
 * dialogs are passed to Answer, where the test acts as the user and reads results while the dialog
 * is still up. Four receipts in the test database give the expected row counts, and message texts
 * are collected for checking. Layouts go through the shared transaction, so windows opened later
 * in a test see what was stored before.
 */
#include "salesreportfixture.h"

#include <reports/engine/PrinterDialog.h>
#include <reports/forms/DualListDialog.h>
#include <reports/forms/LayoutStore.h>
#include <reports/forms/ReportLayout.h>
#include <reports/forms/ReportLayoutForms.h>

#include <framework/recordforms/FilterForm.h>
#include <framework/recordforms/ShortcutParam.h>

#include <core/appfolder.h>
#include <core/data/datasource.h>
#include <core/data/memdata.h>
#include <core/data/params.h>
#include <core/text/codepages.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ModalResult.h>
#include <core/forms/FormKeys.h>
#include <core/forms/FormOptions.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/scopedhook.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

class PrintFormTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        AddCashDesk();
        // Receipts 1 and 2 share day and time and so fall into one aggregated row; 3 is another
        // day in March, and 4 is the only one in April.
        AddReceipt(1, QDate(2024, 3, 5), u"10:00"_s, 10.5);
        AddReceipt(2, QDate(2024, 3, 5), u"10:00"_s, 4.5);
        AddReceipt(3, QDate(2024, 3, 6), u"11:30"_s, 7);
        AddReceipt(4, QDate(2024, 4, 1), u"09:00"_s, 100);
    }

    // A new report window, shown (its creation and first show run).
    std::unique_ptr<TFixtureSalesReport> OpenReport(int startLayoutId = 0)
    {
        auto form = std::make_unique<TFixtureSalesReport>();
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        // Has to be set before show(), because the first show loads the start layout. With 0 the
        // window looks for a proposed layout instead.
        form->setProperty("ReportLayoutId", startLayoutId);
        // Answer is looked up when a dialog opens, so a test can set or replace it after the
        // window exists; without one, dialogs are cancelled.
        form->ExecDialog = [this](QDialog &dialog) { return Answer ? Answer(dialog) : int(mrCancel); };
        form->show();
        return form;
    }

    // Stores a sales layout and returns its id. The code serves as key within the report type:
    // storing the same code again replaces the text.
    int StoreSalesLayout(const QString &code, const QString &text, bool proposed)
    {
        TStoredLayout layout;
        layout.Type = SalesReportType;
        layout.Code = code;
        layout.Desc = u"Διάταξη "_s + code;
        layout.Text = text;
        layout.Default = proposed;
        QString error;
        const int id = StoreLayout(DataMod->IBTransaction, layout, error);
        // Commits but keeps the transaction usable for the reads that follow.
        DataMod->IBTransaction.commitRetaining();
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return id;
    }

    std::function<int(QDialog &)> Answer;
    QStringList messages;
    const MessageAnswerer answerer{[this](const MessageRequest &request) {
        messages.append(request.text);
        return int(mrOk);
    }};
};

TEST_F(PrintFormTest, TheWorkedExampleRunsGroupedByDay)
{
    auto form = OpenReport();
    form->SetPeriod(QDate(2024, 3, 1), QDate(2024, 3, 31));
    int rows = 0;
    int dateTag = 0;
    TField *groupField = nullptr;
    ReportGroupLevel level;
    // The results are read inside the answer, while the run's data set is still attached to the
    // print dialog.
    Answer = [&](QDialog &dialog) {
        EXPECT_EQ(&dialog, form->PrinterDialog);
        TDataSet *data = form->PrinterDialog->DataSet();
        data->FetchAll();
        rows = data->RecordCount();
        dateTag = data->FieldByName(u"RC_DATE"_s).Tag();
        level = form->PrinterDialog->GroupLevels[0];
        groupField = data->FindField(u"RC_DATE"_s);
        // The aggregated value is the fourth selected column, behind the day, the time and the
        // cash desk.
        EXPECT_EQ(data->Fields().at(3)->FieldName(), u"TOT_VALUE");
        EXPECT_EQ(form->PrinterDialog->Title, u"Πωλήσεις ανά ημερομηνία");
        return int(mrCancel);
    };
    form->BtnOKClick();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    QString generated = form->RepFDS->SelectSQL();
    // The generated text has line breaks; blanks in their place let the checks compare it as one
    // line.
    generated.replace(u'\n', u' ');
    EXPECT_TRUE(generated.startsWith(
        u"SELECT RC_DATE,RC_TIME,CA_DESC,SUM(R.RC_VALUE*DK.DK_ST_OVF*DK.DK_CANC_F)  AS TOT_VALUE FROM RECEIPT R"_s))
        << generated.toStdString();
    // The period stands in front of the window's own condition, and the GRP1 and ORD1 marks stay
    // behind the inserted clauses.
    EXPECT_TRUE(generated.contains(u"WHERE (R.RC_DATE>= '01.03.2024'  AND R.RC_DATE<= '31.03.2024') AND  DK.DK_TYPE = 2 "
                                   "GROUP BY RC_DATE,RC_TIME,CA_DESC/*GRP1*/ ORDER BY RC_DATE,RC_TIME/*ORD1*/"_s))
        << generated.toStdString();
    // 10.5 and 4.5 at 10:00 on 5 March become one row, 7 on 6 March the other; the April receipt
    // is outside the period.
    EXPECT_EQ(rows, 2);
    // 65529 leaves 1 when divided by 8, which marks the header field of group 1.
    EXPECT_EQ(dateTag, 65529);
    EXPECT_EQ(level.Field, groupField);
    EXPECT_EQ(level.TotalCaption, u"Σύνολο ημέρας");
    EXPECT_FALSE(level.NewPage);
    EXPECT_FALSE(level.NoTotals);
    // The run reads from RepFDS; afterwards the window's own data set has to be the source again.
    EXPECT_EQ(form->ReportSource(), form->ReportFDS);
    EXPECT_EQ(form->AfterReports, 1);

    // A second run starts from the window's own text again; a charted column fills its series.
    TReportColumn *value = FindColumn(form->Columns, u"TOT_VALUE"_s);
    // Series 1 goes to slot 0 of the print dialog. The slot must point at fields of the generated
    // data set, which is why they are compared inside the answer.
    value->CHARTSERIES = 1;
    value->CHARTSTYLE = 2;
    value->CHARTXVAL = u"RC_TIME"_s;
    ChartSeriesSlot chart;
    Answer = [&](QDialog &) {
        TDataSet *data = form->PrinterDialog->DataSet();
        data->FetchAll();
        rows = data->RecordCount();
        chart = form->PrinterDialog->ChartSeriesSlots[0];
        EXPECT_EQ(chart.ValueField, data->FindField(u"TOT_VALUE"_s));
        EXPECT_EQ(chart.XField, data->FindField(u"RC_TIME"_s));
        return int(mrCancel);
    };
    form->SetPeriod(QDate(2024, 4, 1), QDate(2024, 4, 30));
    form->BtnOKClick();
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(chart.Style, 2);
    EXPECT_NE(chart.ValueField, nullptr);
    // A trace of the March period would mean that the second run was built on the first run's
    // text.
    EXPECT_FALSE(form->RepFDS->SelectSQL().contains(u"01.03.2024"));
}

// A report whose hidden column holds a parameter: the column stays selected, so the
// parameter keeps its position in the generated text and gets its value.
class TDayMarkReport final : public T_PrintForm
{
public:
    TDayMarkReport()
    {
        // The Tag property carries the report type that layouts and shortcuts are matched by.
        setProperty("Tag", SalesReportType);
        // DAY stands before STATE in the text. If the hidden column were dropped, the first
        // parameter would vanish and the positions of the rest would shift.
        ReportFDS->SetSelectSQL(u"SELECT R.RC_ID, R.RC_NO, IIF(R.RC_DATE = :DAY, 1, 0) AS ON_DAY FROM RECEIPT R "
                                "WHERE /*FLT1*/ R.RC_STATE = :STATE /*ORD1*/ /* ORDER:RC_ID, */"_s);
        ReportFDS->AddField(u"RC_ID"_s, ftInteger).SetDisplayLabel(u"Α/Α"_s);
        ReportFDS->AddField(u"RC_NO"_s, ftString, 9).SetDisplayLabel(u"Αριθμός"_s);
        TField &mark = ReportFDS->AddField(u"ON_DAY"_s, ftInteger);
        // The origin repeats the expression with its parameter, since the generated select list is
        // written from it.
        mark.SetOrigin(u"IIF(R.RC_DATE = :DAY, 1, 0)"_s);
        mark.SetVisible(false);
    }

protected:
    void SetPrmValues() override
    {
        ReportFDS->ParamByName(u"DAY"_s).SetValue(QDate(2024, 3, 6));
        ReportFDS->ParamByName(u"STATE"_s).SetValue(0);
    }
};

TEST_F(PrintFormTest, AHiddenParameterColumnKeepsTheParametersInPlace)
{
    TDayMarkReport form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    QList<int> marks;
    form.ExecDialog = [&](QDialog &dialog) {
        // Dialogs other than the print dialog have no data to read and are cancelled.
        if (&dialog != form.PrinterDialog)
            return int(mrCancel);
        TDataSet *data = form.PrinterDialog->DataSet();
        for (data->First(); !data->Eof(); data->Next())
            marks.append(data->FieldByName(u"ON_DAY"_s).AsInteger());
        EXPECT_FALSE(data->FieldByName(u"ON_DAY"_s).Visible());
        return int(mrCancel);
    };
    form.show();
    form.BtnOKClick();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    // No period is set, so the four receipts come in RC_ID order; just receipt 3 is dated 6 March.
    EXPECT_EQ(marks, (QList<int>{0, 0, 1, 0}));
    // The hidden column comes last and keeps its alias, so it can still be found by name.
    EXPECT_TRUE(form.RepFDS->SelectSQL().startsWith(u"SELECT RC_NO,RC_ID,IIF(R.RC_DATE = :DAY, 1, 0) AS ON_DAY FROM"_s))
        << form.RepFDS->SelectSQL().toStdString();
}

TEST_F(PrintFormTest, TheCriteriaWindowGivesTheConditionOfTheNextRun)
{
    auto form = OpenReport();
    form->SetPeriod(QDate(2024, 3, 1), QDate(2024, 4, 30));
    // Serves two dialogs in turn: first the criteria window, then the print dialog of the run.
    Answer = [&](QDialog &dialog) {
        if (&dialog == form->FilterForm) {
            T_FilterForm::TCriterionRow row;
            // Row 4 is the value column and operator 2 is "greater than", as the condition checked
            // below shows.
            row.FieldRow = 4;
            row.OperatorIndex = 2;
            row.Value = u"50"_s;
            form->FilterForm->SetCriterionRows({row});
            form->FilterForm->SelectFieldRow(4);
            form->FilterForm->show();
            // Closes the window the way its OK button would, without an event loop waiting for a
            // user.
            form->FilterForm->done(mrOk);
            return int(mrOk);
        }
        TDataSet *data = form->PrinterDialog->DataSet();
        data->FetchAll();
        // The criterion tests single receipts before they are summed: just the April receipt of
        // 100 is above 50.
        EXPECT_EQ(data->RecordCount(), 1);
        return int(mrCancel);
    };
    form->ToolFilterClick();
    EXPECT_EQ(form->FilterRow, 4);
    EXPECT_EQ(form->FilterCondition.trimmed().toStdString(), "R.RC_VALUE*DK.DK_ST_OVF*DK.DK_CANC_F>50");
    form->BtnOKClick();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

TEST_F(PrintFormTest, EmptyAndFailedRunsTellTheUserAndStillClearUp)
{
    auto form = OpenReport();
    bool shown = false;
    Answer = [&](QDialog &) {
        shown = true;
        return int(mrCancel);
    };
    // No receipts in 2025, so the run ends with the "no records" message and without a print
    // dialog; the clean-up step still counts.
    form->SetPeriod(QDate(2025, 1, 1), QDate(2025, 1, 31));
    form->BtnOKClick();
    EXPECT_EQ(messages, QStringList{u"Δεν βρέθηκαν Εγγραφές..."_s});
    EXPECT_EQ(form->AfterReports, 1);

    messages.clear();
    // Throws in the middle of a run. The user gets the general message instead of the exception's
    // text, and the clean-up must happen all the same.
    form->Preparing = [] { throw std::runtime_error("temporary table missing"); };
    form->SetPeriod(QDate(2024, 3, 1), QDate(2024, 3, 31));
    form->BtnOKClick();
    EXPECT_EQ(messages, QStringList{u"Η εκτύπωση δεν μπορεί να πραγματοποιηθεί"_s});
    EXPECT_EQ(form->AfterReports, 2);
    // Even after the exception the window is back on its own data set, ready for another run.
    EXPECT_EQ(form->ReportSource(), form->ReportFDS);
    EXPECT_FALSE(shown);
}

TEST_F(PrintFormTest, TheWindowOpensWithTheFirstProposedLayoutByCode)
{
    TReportColumns hidden;
    {
        auto plain = OpenReport();
        hidden = plain->Columns;
    }
    FindColumn(hidden, u"CA_DESC"_s)->VISIBLE = false;
    TReportColumns renamed = hidden;
    FindColumn(renamed, u"RC_DATE"_s)->DISPLAYLABEL = u"Ημέρα"_s;
    // Stored out of order on purpose: B and A are proposed, and A must win by code. "0" sorts
    // before both but is not proposed, so it must be passed over.
    const int second = StoreSalesLayout(u"B"_s, EncodeLayout(SalesReportType, renamed), true);
    const int first = StoreSalesLayout(u"A"_s, EncodeLayout(SalesReportType, hidden), true);
    StoreSalesLayout(u"0"_s, EncodeLayout(SalesReportType, renamed), false);

    auto form = OpenReport();
    EXPECT_EQ(form->LayoutId, first);
    EXPECT_FALSE(FindColumn(form->Columns, u"CA_DESC"_s)->VISIBLE);
    EXPECT_EQ(FindColumn(form->Columns, u"RC_DATE"_s)->DISPLAYLABEL, u"Ημερομηνία");
    EXPECT_EQ(form->windowTitle(), u"Πωλήσεις ανά ημερομηνία : Διάταξη A");

    // An explicit start id takes precedence over the proposed layout A.
    auto byShortcut = OpenReport(second);
    EXPECT_EQ(byShortcut->LayoutId, second);
    EXPECT_EQ(FindColumn(byShortcut->Columns, u"RC_DATE"_s)->DISPLAYLABEL, u"Ημέρα");

    // An unknown id gives the plain columns of the fields, without a message and without falling
    // back to a proposed layout.
    auto gone = OpenReport(99999);
    EXPECT_EQ(gone->LayoutId, 0);
    EXPECT_EQ(gone->Columns, gone->FieldColumns());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PrintFormTest, TheTwoColumnsOfALayoutHoldItWholeOrNotAtAll)
{
    // Fills the first column to its last character; nothing may spill into RP_DATA2.
    const QString exact(LayoutPartLength, u'x');
    const int id = StoreSalesLayout(u"EXACT"_s, exact, false);
    const QVariant second = fb::SelectValue(DataMod->IBTransaction,
                                            u"SELECT RP_DATA2 FROM REPORTPROPERTIES WHERE RP_ID = :ID"_s, {{u"ID"_s, id}});
    EXPECT_TRUE(second.toString().isEmpty());
    EXPECT_EQ(LayoutById(DataMod->IBTransaction, id)->Text, exact);

    const QString longer = exact + u"ΑΒ"_s;
    // Same type and code, so the row found by the old id now holds the longer text, two characters
    // of it in the second column.
    StoreSalesLayout(u"EXACT"_s, longer, true);
    std::optional<TStoredLayout> stored = LayoutById(DataMod->IBTransaction, id);
    EXPECT_EQ(stored->Text, longer);
    EXPECT_TRUE(stored->Default);

    TStoredLayout tooLong;
    tooLong.Type = SalesReportType;
    tooLong.Code = u"LONG"_s;
    // One character over the limit: the layout is refused with id 0 and an error text, not cut
    // short.
    tooLong.Text = QString(MaxLayoutLength + 1, u'y');
    QString error;
    EXPECT_EQ(StoreLayout(DataMod->IBTransaction, tooLong, error), 0);
    EXPECT_TRUE(error.contains(u"16381")) << error.toStdString();
    EXPECT_EQ(LayoutsOfType(DataMod->IBTransaction, SalesReportType).size(), 1);
}

TEST_F(PrintFormTest, CriteriaOfALayoutComeBackThroughTheCriteriaWindow)
{
    auto form = OpenReport();
    // Field row 3 is CA_DESC, a text: the value goes in as a quoted literal.
    const QString layout = EncodeLayout(SalesReportType, form->Columns);
    // After "$$" comes the number of criteria, then value, field row and operator index for each.
    // Here that is one criterion: O'NEIL on row 3 with operator 0.
    ASSERT_TRUE(form->LoadLayoutText(layout + u"$$1,O'NEIL,3,0"_s));
    EXPECT_EQ(form->FilterRow, 3);
    EXPECT_TRUE(form->FilterCondition.contains(u"'O''NEIL'"_s)) << form->FilterCondition.toStdString();
    EXPECT_TRUE(form->FilterCondition.contains(u"CA_DESC"_s));
    // Written back with the plain value; quoting and doubled apostrophes belong to the SQL
    // condition alone.
    EXPECT_EQ(form->SaveCriteria(), u"1,O'NEIL,3,0");

    // A layout without criteria leaves the criteria in force; a number is checked as a number.
    ASSERT_TRUE(form->LoadLayoutText(layout));
    EXPECT_TRUE(form->FilterCondition.contains(u"'O''NEIL'"_s));
    // Two criteria: "1 OR 1=1" on row 0, the numeric RC_ID, is no number and becomes 0, so its
    // text can't reach the query; "abc" on row 9 adds nothing to the condition.
    ASSERT_TRUE(form->LoadLayoutText(layout + u"$$2,1 OR 1=1,0,0,abc,9,1"_s));
    EXPECT_EQ(form->FilterCondition.trimmed(), u"RC_ID=0");
}

TEST_F(PrintFormTest, ListToolsChooseByTitleAndPropertyWindowsWriteBack)
{
    auto form = OpenReport();
    form->RunDualList = [](TDDualListDialog &dialog) {
        EXPECT_EQ(dialog.Title, u"Επιλογή στηλών");
        EXPECT_EQ(dialog.List2, (QStringList{u"Ημερομηνία"_s, u"Ώρα"_s, u"Ταμείο"_s, u"Αξία"_s}));
        // Columns are listed by title, or by field name when they have none. RC_NO, hidden so far,
        // moves into the visible list and the cash desk moves out.
        dialog.List2 = QStringList{u"Αξία"_s, u"Ημερομηνία"_s, u"RC_NO"_s};
        dialog.List1 = QStringList{u"Ώρα"_s, u"Ταμείο"_s, u"RC_ID"_s};
        return true;
    };
    form->ToolColumnClick();
    EXPECT_EQ(FindColumn(form->Columns, u"TOT_VALUE"_s)->AA, 1);
    EXPECT_EQ(FindColumn(form->Columns, u"RC_DATE"_s)->AA, 2);
    EXPECT_TRUE(FindColumn(form->Columns, u"RC_NO"_s)->VISIBLE);
    // The visible columns take 1 to 3 in list order; the hidden ones count on from there, so the
    // time, first in the other list, gets 4.
    EXPECT_EQ(FindColumn(form->Columns, u"RC_TIME"_s)->AA, 4);
    EXPECT_FALSE(FindColumn(form->Columns, u"CA_DESC"_s)->VISIBLE);

    // The property window edits an in-memory table whose first row is the day column. Its rows
    // stand for existing columns.
    Answer = [](QDialog &dialog) {
        auto *table = dialog.findChild<TdxMemData *>(u"GroupMDS"_s);
        EXPECT_NE(table, nullptr);
        table->First();
        table->Edit();
        table->FieldByName(u"TOTALNAME"_s).SetAsString(u"Ημέρα"_s);
        table->FieldByName(u"GRPNEWPAGE"_s).SetAsString(u"T"_s);
        table->Post();
        // New rows are refused.
        EXPECT_ANY_THROW(table->Append());
        // Posted edits reach the columns even though the dialog returns cancel, as the checks
        // below show.
        return int(mrCancel);
    };
    form->ToolGrpPropertiesClick();
    const TReportColumn *date = FindColumn(form->Columns, u"RC_DATE"_s);
    EXPECT_EQ(date->TOTALNAME, u"Ημέρα");
    EXPECT_EQ(date->GRPNEWPAGE, u"T");
}

TEST_F(PrintFormTest, LayoutsTravelThroughFilesOfTheirOwnReportOnly)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(u"Report.frp"_s);
    auto form = OpenReport();
    FindColumn(form->Columns, u"CA_DESC"_s)->DISPLAYLABEL = u"Κατάστημα"_s;
    form->ChooseSaveFile = [&](QWidget *) { return file; };
    form->MenuItemExportClick();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // The file is written in the Windows Greek code page, so the label is searched for as
    // converted bytes.
    EXPECT_TRUE(bytes.contains(ConvertCodePage(u"Κατάστημα"_s, CodePageWindowsGreek)));

    auto other = OpenReport();
    other->ChooseOpenFile = [&](QWidget *) { return file; };
    other->MenuItemImportClick();
    EXPECT_EQ(FindColumn(other->Columns, u"CA_DESC"_s)->DISPLAYLABEL, u"Κατάστημα");
    // An imported layout has no stored description; the title shows the file name instead.
    EXPECT_EQ(other->windowTitle(), u"Πωλήσεις ανά ημερομηνία : Report.frp");

    // With another report type the same file no longer belongs to this window: the import has to
    // refuse it and leave the columns untouched.
    other->setProperty("Tag", SalesReportType + 1);
    const TReportColumns before = other->Columns;
    other->MenuItemImportClick();
    EXPECT_EQ(messages, QStringList{u"Αποτυχία Φόρτωσης\nΤο αρχείο αφορά διαφορετική εκτύπωση"_s});
    EXPECT_EQ(other->Columns, before);
}

TEST_F(PrintFormTest, TabInTheSaveWindowMovesOnAndSavesNothing)
{
    // These flags are shared beyond this window, so they are put into a known state before any key
    // is sent.
    KeyboardMap = true;
    KeyResent = false;
    auto form = OpenReport();
    // Delivers posted events after the key, because the focus change may be queued and would
    // otherwise not be visible yet.
    const auto press = [](QWidget *target, Qt::Key key) {
        QTest::keyClick(target, key);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    QStringList visited;
    bool openAfterTabs = false;
    Answer = [&](QDialog &dialog) {
        auto *save = qobject_cast<TReportSaveFrm *>(&dialog);
        EXPECT_NE(save, nullptr);
        if (!save)
            return int(mrCancel);
        save->show();
        // Focus goes to widgets of the active window; without this, focusWidget() could stay null.
        save->activateWindow();
        save->DBEdit1->setFocus();
        QTest::keyClicks(save->DBEdit1, u"T1"_s);
        press(save->DBEdit1, Qt::Key_Tab);
        visited << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        QTest::keyClicks(save->DBEdit2, u"Day"_s);
        press(save->DBEdit2, Qt::Key_Tab);
        visited << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        // Tab may move on but must neither close the window nor count as OK.
        openAfterTabs = save->isVisible() && save->result() != mrOk;
        // Nothing may be stored until done(mrOk) below.
        EXPECT_TRUE(LayoutsOfType(DataMod->IBTransaction, SalesReportType).isEmpty());
        save->done(mrOk);
        return save->result();
    };
    form->ToolSaveClick();
    EXPECT_TRUE(openAfterTabs);
    // The path of the focus: from the code to the description, then to the check box for the
    // proposed layout.
    EXPECT_EQ(visited, (QStringList{u"DBEdit2"_s, u"DefaultCBox"_s}));
    const QList<TStoredLayout> stored = LayoutsOfType(DataMod->IBTransaction, SalesReportType);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.at(0).Code, u"T1");
    EXPECT_EQ(stored.at(0).Desc, u"Day");
}

TEST_F(PrintFormTest, TheSaveAndChooseWindowsStoreAndLoadLayouts)
{
    auto form = OpenReport();
    FindColumn(form->Columns, u"RC_TIME"_s)->VISIBLE = false;
    bool stayedOpen = false;
    Answer = [&](QDialog &dialog) {
        auto *save = qobject_cast<TReportSaveFrm *>(&dialog);
        EXPECT_NE(save, nullptr);
        EXPECT_EQ(save->windowTitle(), u"Αποθήκευση Εκτύπωσης");
        save->show();
        // Without a code nothing is stored and the window stays.
        save->done(mrOk);
        // Noted before the code is filled in, since the second done(mrOk) does close the window.
        stayedOpen = save->isVisible();
        save->DBEdit1->setText(u"ΤΑΜ"_s);
        save->DBEdit2->setText(u"Χωρίς ώρα"_s);
        save->DefaultCBox->setChecked(true);
        save->done(mrOk);
        return save->result();
    };
    form->ToolSaveClick();
    EXPECT_TRUE(stayedOpen);
    QList<TStoredLayout> stored = LayoutsOfType(DataMod->IBTransaction, SalesReportType);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.at(0).Desc, u"Χωρίς ώρα");
    EXPECT_TRUE(stored.at(0).Default);

    auto other = OpenReport();
    // Stored as proposed, so a new window opens with it and hides the time column.
    EXPECT_FALSE(FindColumn(other->Columns, u"RC_TIME"_s)->VISIBLE);
    // Undone by hand, so that the check after loading can't pass on the state the window opened
    // with.
    FindColumn(other->Columns, u"RC_TIME"_s)->VISIBLE = true;
    Answer = [](QDialog &dialog) {
        auto *load = qobject_cast<TReportLoadFrm *>(&dialog);
        EXPECT_NE(load, nullptr);
        load->show();
        // One layout is stored, so the window can be accepted without choosing a row.
        load->done(mrOk);
        return load->result();
    };
    other->ToolLoadClick();
    EXPECT_FALSE(FindColumn(other->Columns, u"RC_TIME"_s)->VISIBLE);
    EXPECT_EQ(other->LayoutId, stored.at(0).Id);
    EXPECT_TRUE(other->windowTitle().endsWith(u" : Χωρίς ώρα"_s));
}

TEST_F(PrintFormTest, TheWindowShowsEveryToolInsideASmallMainWindow)
{
    auto form = OpenReport();
    // The minimum width must fit into 1000 pixels, or the resize below could not reach the size
    // that the test is about.
    EXPECT_LE(form->minimumSizeHint().width(), 1000);
    form->resize(1000, 400);
    form->grab().save(ProgramFolder() + u"/report-window.png"_s);
    EXPECT_TRUE(form->BtnOK->isVisible());
    const QList<QToolButton *> tools = form->ToolBar1->findChildren<QToolButton *>();
    // Adding or removing a tool means changing this number.
    EXPECT_EQ(tools.size(), 13);
    for (const QToolButton *tool : tools) {
        EXPECT_TRUE(tool->isVisible()) << tool->objectName().toStdString();
        // A button reaching past the tool bar's right edge would be cut off.
        EXPECT_LE(tool->geometry().right(), form->ToolBar1->width()) << tool->objectName().toStdString();
    }
}

TEST_F(PrintFormTest, AShortcutCarriesTheLayoutAndTheReportType)
{
    auto form = OpenReport();
    // Set directly; the shortcut just carries the number, so no such layout has to be stored.
    form->LayoutId = 17;
    QList<TShortcutEntry> added;
    const TScopedHook<TShortcutAdder> adder(ShortcutAdder(), [&](const TShortcutEntry &entry) { added.append(entry); });
    // Accepts the shortcut dialog as it opens, so the name checked below is the one it proposes.
    Answer = [](QDialog &) { return int(mrOk); };
    form->ToolShortcutClick();
    ASSERT_EQ(added.size(), 1);
    // The layout id travels as text, the report type as Tag: together they tell which window to
    // open and with which layout.
    EXPECT_EQ(added.at(0).Param, u"17");
    EXPECT_EQ(added.at(0).Tag, SalesReportType);
    EXPECT_EQ(added.at(0).Name, u"Πωλήσεις ανά ημερομηνία");
}

} // namespace
