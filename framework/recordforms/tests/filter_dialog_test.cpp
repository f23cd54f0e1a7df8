/*
 * Drives T_FilterForm through its widgets and click handlers, as a user would, and checks what
 * comes out as rows and as SQL text. AddDataSetFields or LoadFieldList turns a dataset into field
 * rows. Picking a field and an operator fills the current criterion row, and the editors write its
 * value. done(mrOk) then joins the criteria into Condition(), while done(mrCancel) leaves it
 * empty. The fixture keeps a shown form over a small item dataset. The last two tests build their
 * own form, because they check only how field rows are loaded.
 */
#include <framework/recordforms/FilterForm.h>

#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ui/MessageRequest.h>
#include <core/ModalResult.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {

// An item dataset with the kinds of fields the dialog tells apart.
class FilterDialogTest : public testing::Test
{
protected:
    // Fields are added before AddDataSetFields reads them, and each one stands for a case: with an
    // origin, without one, hidden but tagged, visible but tagged 0x40, hidden and untagged, and
    // calculated. The form is shown at the end because QWidget::isVisible() is true only when the
    // ancestors are shown too, and the editor tests depend on it.
    void SetUp() override
    {
        items.AddField(QStringLiteral("IT_CODE"), ftString, 13).SetDisplayLabel(QStringLiteral("Κωδικός"));
        items.FieldByName(QStringLiteral("IT_CODE")).SetOrigin(QStringLiteral("IT.IT_CODE"));
        items.AddField(QStringLiteral("IT_PRICE"), ftFloat).SetDisplayLabel(QStringLiteral("Τιμή"));
        items.AddField(QStringLiteral("IT_DATE"), ftDate).SetDisplayLabel(QStringLiteral("Ημερομηνία"));
        TField &hiddenSearchable = items.AddField(QStringLiteral("IT_ACTIVE"), ftString, 1);
        hiddenSearchable.SetDisplayLabel(QStringLiteral("Ενεργό"));
        hiddenSearchable.SetVisible(false);
        // Tag 0x10 brings a hidden field back into the list; IT_HIDDEN below is hidden without it
        // and stays out.
        hiddenSearchable.SetTag(0x10);
        // Visible, yet tagged 0x40, so it is expected to be absent from the field rows.
        items.AddField(QStringLiteral("IT_SECRET"), ftString, 10).SetTag(0x40);
        items.AddField(QStringLiteral("IT_HIDDEN"), ftString, 10).SetVisible(false);
        items.AddField(QStringLiteral("IT_TIME"), ftTime).SetDisplayLabel(QStringLiteral("Ώρα"));
        items.AddField(QStringLiteral("IT_CALC"), ftFloat, 0, fkCalculated);
        form.AddDataSetFields(items);
        form.show();
        QApplication::processEvents();
    }

    void TearDown() override { form.hide(); }

    // Gives the position of the first field row with this caption, or -1 if there is none. pick()
    // uses the number as a row of the FldGrid model, so both must list the fields in the same
    // order.
    int fieldRow(const QString &caption) const
    {
        const QList<T_FilterForm::TFieldRow> rows = form.FieldRows();
        for (int i = 0; i < rows.size(); ++i)
            if (rows.at(i).Caption == caption)
                return i;
        return -1;
    }

    // Picks a field and an operator as a click on each would.
    void pick(const QString &caption, int operatorIndex)
    {
        // Moving the current index or row from code emits no click, so each handler is called by
        // hand after its selection is set. The handlers read the selection, hence the order within
        // each pair.
        form.FldGrid->setCurrentIndex(form.FldGrid->model()->index(fieldRow(caption), 0));
        form.FldGridClick();
        form.OperListBox->setCurrentRow(operatorIndex);
        form.OperListBoxClick();
    }

    // Moves only the selection. A test that wants the row loaded into the editors calls
    // FltGridClick() afterwards.
    void selectCriterion(int row)
    {
        form.FltGrid->setCurrentIndex(form.FltGrid->model()->index(row, 0));
    }

    // A blank criterion row counts as one empty caption, so a form holding just that row gives
    // QStringList{QString()} and not an empty list.
    QStringList criterionCaptions() const
    {
        QStringList captions;
        const QList<T_FilterForm::TCriterionRow> rows = form.CriterionRows();
        for (const T_FilterForm::TCriterionRow &row : rows)
            captions << row.Caption;
        return captions;
    }

    // Declared before the form, so it is destroyed after it and the dataset outlives the form that
    // was filled from it.
    TdxMemData items;
    T_FilterForm form;
};

TEST_F(FilterDialogTest, ListsVisibleDataFieldsAndHiddenOnesTaggedSearchable)
{
    QStringList captions;
    const QList<T_FilterForm::TFieldRow> rows = form.FieldRows();
    for (const T_FilterForm::TFieldRow &row : rows)
        captions << row.Caption;
    // The order is that of the AddField calls. Of the eight fields, IT_SECRET, IT_HIDDEN and
    // IT_CALC are left out, which leaves five.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Κωδικός"), QStringLiteral("Τιμή"), QStringLiteral("Ημερομηνία"),
                                     QStringLiteral("Ενεργό"), QStringLiteral("Ώρα")}));
    // Column is the field's origin where one was set and the bare field name otherwise. It is the
    // text that later starts each comparison in the condition.
    EXPECT_EQ(rows.at(0).Column, QStringLiteral("IT.IT_CODE"));
    EXPECT_EQ(rows.at(1).Column, QStringLiteral("IT_PRICE"));
    EXPECT_EQ(rows.at(1).TypeCode, T_FilterForm::tcFloat);
    EXPECT_EQ(rows.at(2).TypeCode, T_FilterForm::tcDate);
}

TEST_F(FilterDialogTest, EditorFollowsTheFieldTypeAndIsNullHidesIt)
{
    pick(QStringLiteral("Τιμή"), 1);
    EXPECT_TRUE(form.OvcNumberEdit1->isVisible());
    EXPECT_FALSE(form.OvcEdit1->isVisible());
    pick(QStringLiteral("Ημερομηνία"), 0);
    EXPECT_TRUE(form.OvcDateEdit1->isVisible());
    pick(QStringLiteral("Ώρα"), 0);
    EXPECT_TRUE(form.OvcTimeEdit1->isVisible());
    pick(QStringLiteral("Κωδικός"), 0);
    EXPECT_TRUE(form.OvcEdit1->isVisible());
    // opIsNull serves here as a row of OperListBox, so its value has to match the operator's
    // position in that list.
    pick(QStringLiteral("Κωδικός"), T_FilterForm::opIsNull);
    EXPECT_FALSE(form.OvcEdit1->isVisible());
    EXPECT_FALSE(form.FLabel2->isVisible());
    // No AddCriterionRow() was called, so each pick above rewrote the same row 0. After the null
    // test that row must hold no value.
    EXPECT_TRUE(form.CriterionRows().at(0).Value.isEmpty());
}

// Builds four criteria of different types and checks the exact SQL. The first pick fills the row
// the form starts with, and each AddCriterionRow() opens a blank row for the next pick. The last
// row needs no such call: done(mrOk) takes it as it stands.
TEST_F(FilterDialogTest, TypedCriteriaBecomeTheConditionOnOk)
{
    pick(QStringLiteral("Τιμή"), 1);
    form.OvcNumberEdit1->setText(QStringLiteral("12,50"));
    form.AddCriterionRow();
    pick(QStringLiteral("Ημερομηνία"), 2);
    form.OvcDateEdit1->setDate(QDate(2024, 2, 1));
    form.AddCriterionRow();
    pick(QStringLiteral("Ενεργό"), 0);
    form.OvcEdit1->setText(QStringLiteral("ν"));
    form.AddCriterionRow();
    pick(QStringLiteral("Ώρα"), 0);
    form.OvcTimeEdit1->setTime(QTime(10, 30));
    form.done(mrOk);
    // Operator row 0 gives "=", 1 gives ">=" and 2 gives ">". The typed "12,50" turns into 12.50
    // with a decimal point, the date is written as year-month-day, and the "ν" typed for IT_ACTIVE
    // arrives as 'T'. Each criterion ends in a space and is joined by " AND ", hence the two
    // spaces before AND and the one at the very end.
    EXPECT_EQ(form.Condition(),
              QStringLiteral("IT_PRICE>=12.50  AND IT_DATE>'2024-02-01'  AND "
                             "UPPER(IT_ACTIVE COLLATE PXW_GREEK)=UPPER(CAST('T' AS VARCHAR(1) CHARACTER SET WIN1253) COLLATE PXW_GREEK)  AND IT_TIME='10:30' "));
}

// A search for text the database cannot hold says so and keeps the dialog open: no
// condition reaches the list, so no statement runs.
TEST_F(FilterDialogTest, TextTheDatabaseCannotHoldIsRefusedAndTheDialogStaysOpen)
{
    QStringList shown;
    // Stands in for the message box, logging its text and answering OK, so that done() does not
    // wait for a user. The lambda holds a reference to shown, which is therefore declared first
    // and outlives the answerer.
    MessageAnswerer answerer([&shown](const MessageRequest &request) {
        shown << request.text;
        return mrOk;
    });
    // The second text is a single character of four UTF-8 bytes, which a QString holds as two code
    // units. The refusal is thus tried on a surrogate pair as well as on ordinary characters.
    for (const QString &typed : {QStringLiteral("漢字"), QString::fromUtf8("\xF0\x9F\x98\x80")}) {
        shown.clear();
        pick(QStringLiteral("Κωδικός"), 0);
        form.OvcEdit1->setText(typed);
        form.done(mrOk);
        EXPECT_TRUE(form.Condition().isEmpty());
        EXPECT_TRUE(form.isVisible());
        // Comparing the whole list checks that exactly one message came, and that its second line
        // names the field by its caption.
        EXPECT_EQ(shown, QStringList{QStringLiteral("Το κείμενο περιέχει χαρακτήρες που δεν αποθηκεύονται στη βάση\r\n"
                                                    "(Κωδικός)")});
    }
    // The refused dialog stays usable: the same row is overwritten with text that can be stored.
    // The "*" becomes "%" and the equals operator turns into LIKE.
    pick(QStringLiteral("Κωδικός"), 0);
    form.OvcEdit1->setText(QStringLiteral("Α*"));
    form.done(mrOk);
    EXPECT_EQ(form.Condition(), QStringLiteral("IT.IT_CODE LIKE 'Α%' "));
}

// Cancel must not lose what was typed. The second done() runs without touching an editor, so its
// condition can only come from the criterion row that survived the first one.
TEST_F(FilterDialogTest, CancelGivesNoConditionAndKeepsTheCriteria)
{
    pick(QStringLiteral("Κωδικός"), 0);
    form.OvcEdit1->setText(QStringLiteral("A*"));
    form.done(mrCancel);
    EXPECT_TRUE(form.Condition().isEmpty());
    EXPECT_EQ(criterionCaptions(), QStringList{QStringLiteral("Κωδικός")});
    form.show();
    form.done(mrOk);
    EXPECT_EQ(form.Condition(), QStringLiteral("IT.IT_CODE LIKE 'A%' "));
}

TEST_F(FilterDialogTest, AnEmptyLastRowIsDroppedOnCloseWhicheverRowIsSelected)
{
    // No value is typed in this test. A row with a field picked counts as filled even when its
    // value is empty, so only the third row is dropped on closing.
    pick(QStringLiteral("Κωδικός"), 0);
    form.AddCriterionRow();
    pick(QStringLiteral("Τιμή"), 0);
    form.AddCriterionRow();
    form.AddCriterionRow();  // only one empty row at a time
    EXPECT_EQ(form.CriterionRows().size(), 3);
    // The selection is moved off the blank row, so that dropping it cannot depend on its being the
    // current one. It goes on Cancel as well as on OK.
    selectCriterion(0);
    form.done(mrCancel);
    EXPECT_EQ(criterionCaptions(), (QStringList{QStringLiteral("Κωδικός"), QStringLiteral("Τιμή")}));
}

TEST_F(FilterDialogTest, DeleteRemovesTheSelectedRowAndClearKeepsOneEmptyRow)
{
    pick(QStringLiteral("Κωδικός"), 0);
    form.AddCriterionRow();
    pick(QStringLiteral("Τιμή"), 0);
    form.AddCriterionRow();
    pick(QStringLiteral("Ώρα"), 0);
    // Row 1 is Τιμή, between the other two, so the remaining captions show that the selected row
    // was removed and not the last one.
    selectCriterion(1);
    form.DelFltBtnClick();
    EXPECT_EQ(criterionCaptions(), (QStringList{QStringLiteral("Κωδικός"), QStringLiteral("Ώρα")}));
    // Two deletions for the two rows left. When the last one goes, a blank row takes its place, so
    // there is still a row for the next pick to fill.
    selectCriterion(0);
    form.DelFltBtnClick();
    form.DelFltBtnClick();
    EXPECT_EQ(criterionCaptions(), QStringList{QString()});
    pick(QStringLiteral("Κωδικός"), 0);
    form.AddCriterionRow();
    // Clears a filled row and a blank one in a single step, again ending with one blank row. OK on
    // that row gives an empty condition.
    form.FBitBtn1Click();
    EXPECT_EQ(criterionCaptions(), QStringList{QString()});
    form.done(mrOk);
    EXPECT_TRUE(form.Condition().isEmpty());
}

// Two criteria of different types are stored, then each is selected and loaded back. Operator row
// 3 is "<=", and the whole number 7 reaches the condition without decimals.
TEST_F(FilterDialogTest, ClickingACriterionPutsItBackIntoTheEditors)
{
    pick(QStringLiteral("Τιμή"), 3);
    form.OvcNumberEdit1->setText(QStringLiteral("7"));
    form.AddCriterionRow();
    pick(QStringLiteral("Ημερομηνία"), 0);
    form.OvcDateEdit1->setDate(QDate(2023, 5, 9));
    selectCriterion(0);
    form.FltGridClick();
    EXPECT_EQ(form.OperListBox->currentRow(), 3);
    EXPECT_TRUE(form.OvcNumberEdit1->isVisible());
    EXPECT_EQ(form.OvcNumberEdit1->text(), QStringLiteral("7"));
    selectCriterion(1);
    form.FltGridClick();
    EXPECT_EQ(form.OvcDateEdit1->date(), QDate(2023, 5, 9));
    // An edit made after reloading goes to the criterion loaded last. Row 1 moves from 9 to 10 May
    // while row 0 keeps its 7.
    form.OvcDateEdit1->setDate(QDate(2023, 5, 10));
    form.done(mrOk);
    EXPECT_EQ(form.Condition(), QStringLiteral("IT_PRICE<=7  AND IT_DATE='2023-05-10' "));
}

TEST_F(FilterDialogTest, TheValueKeepsTheFocusWhileTyping)
{
    form.activateWindow();
    // A widget holds the keyboard focus only within the active window. activateWindow() is just a
    // request to the window system, so the window is made active within Qt as well.
    QApplication::setActiveWindow(&form);
    pick(QStringLiteral("Κωδικός"), 0);
    form.OvcEdit1->clear();
    form.OvcEdit1->setFocus();
    // An assertion, because the later focus checks mean nothing if the editor never had the focus
    // to lose.
    ASSERT_TRUE(form.OvcEdit1->hasFocus());
    QTest::keyClicks(form.OvcEdit1, QStringLiteral("A12"));
    EXPECT_TRUE(form.OvcEdit1->hasFocus());
    EXPECT_EQ(form.OvcEdit1->text(), QStringLiteral("A12"));
    // The row's value follows the typing without OK or a new row. Updating it must not take the
    // focus from the editor, or the keys of a real user would land elsewhere.
    EXPECT_EQ(form.CriterionRows().at(0).Value, QStringLiteral("A12"));

    // Still row 0, as no row was added: picking another field replaces the criterion, and "15"
    // must stand where "A12" was.
    pick(QStringLiteral("Τιμή"), 0);
    form.OvcNumberEdit1->setFocus();
    QTest::keyClicks(form.OvcNumberEdit1, QStringLiteral("15"));
    EXPECT_TRUE(form.OvcNumberEdit1->hasFocus());
    EXPECT_EQ(form.CriterionRows().at(0).Value, QStringLiteral("15"));
}

TEST_F(FilterDialogTest, ADeletedCriterionLeavesNoValueShown)
{
    pick(QStringLiteral("Κωδικός"), 0);
    form.OvcEdit1->setText(QStringLiteral("ΨΩΜΙ"));
    form.AddCriterionRow();
    pick(QStringLiteral("Τιμή"), 0);
    form.OvcNumberEdit1->setText(QStringLiteral("3"));
    // Deleting the second row shows the first one's value again.
    form.DelFltBtnClick();
    EXPECT_EQ(criterionCaptions(), QStringList{QStringLiteral("Κωδικός")});
    // FltGridClick() is not called here, so the deletion itself has to load the row that becomes
    // current.
    EXPECT_EQ(form.OvcEdit1->text(), QStringLiteral("ΨΩΜΙ"));
    // The number editor no longer belongs to the current row, and the deleted "3" must not linger
    // in it.
    EXPECT_TRUE(form.OvcNumberEdit1->text().isEmpty());
    // Deleting the last one leaves empty editors.
    form.DelFltBtnClick();
    EXPECT_EQ(criterionCaptions(), QStringList{QString()});
    EXPECT_TRUE(form.OvcEdit1->text().isEmpty());
    EXPECT_TRUE(form.OvcNumberEdit1->text().isEmpty());
}

// Calls AddDataSetFields with the captions a window shows. USER_KEY has a caption in that map and
// is still left out, so a caption alone cannot bring such a column back. USER_SALT and PASSWORD
// are dropped too, although none of the three is hidden or tagged here.
TEST(FilterDataSetFields, SecretColumnsAreNeverListedAndTheWindowsCaptionsAreShown)
{
    TdxMemData users;
    users.AddField(QStringLiteral("USER_CODE"), ftString, 5);
    users.AddField(QStringLiteral("USER_NAME"), ftString, 29).SetDisplayLabel(QStringLiteral("Όνομα χρήστη"));
    users.AddField(QStringLiteral("USER_KEY"), ftString, 64);
    users.AddField(QStringLiteral("USER_SALT"), ftString, 16);
    users.AddField(QStringLiteral("PASSWORD"), ftString, 120);
    users.AddField(QStringLiteral("UG_ID"), ftInteger);
    T_FilterForm form;
    form.AddDataSetFields(users, {{QStringLiteral("USER_CODE"), QStringLiteral("Κωδικός")},
                                  {QStringLiteral("USER_NAME"), QStringLiteral("Όνομα")},
                                  {QStringLiteral("USER_KEY"), QStringLiteral("Κλειδί")}});
    QStringList captions;
    QStringList columns;
    const QList<T_FilterForm::TFieldRow> rows = form.FieldRows();
    for (const T_FilterForm::TFieldRow &row : rows) {
        captions << row.Caption;
        columns << row.Column;
    }
    // The window's caption where the field has no label of its own; the raw name only where neither gives one.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Κωδικός"), QStringLiteral("Όνομα χρήστη"), QStringLiteral("UG_ID")}));
    // Rows are matched to captions by position: three fields of six remain, in the order they were
    // added, each with its bare name because no origin was set.
    EXPECT_EQ(columns, (QStringList{QStringLiteral("USER_CODE"), QStringLiteral("USER_NAME"), QStringLiteral("UG_ID")}));
}

TEST(FilterFieldList, LoadsAFieldListTableInRecordOrder)
{
    TdxMemData list;
    list.AddField(QStringLiteral("DISPLAYLABEL"), ftString, 40);
    list.AddField(QStringLiteral("ORIGIN"), ftString, 40);
    list.AddField(QStringLiteral("FIELDNAME"), ftString, 40);
    list.AddField(QStringLiteral("FIELDTYPE"), ftInteger);
    list.AddField(QStringLiteral("TAG"), ftInteger);
    list.AddField(QStringLiteral("VISIBLE"), ftString, 1);
    // Sorting makes the table's record order differ from the order of entry: by caption Κωδικός
    // comes before Τιμή, though it is added second. Without it the order check below would prove
    // nothing.
    list.SetSortedField(QStringLiteral("DISPLAYLABEL"));
    list.Open();
    // Appends and posts one record of the list table. The texts pass through fromUtf8 because the
    // captions are Greek.
    const auto add = [&](const char *label, const char *origin, const char *name, int type, int tag,
                         const char *visible) {
        list.Append();
        list.FieldByName(QStringLiteral("DISPLAYLABEL")).SetAsString(QString::fromUtf8(label));
        list.FieldByName(QStringLiteral("ORIGIN")).SetAsString(QString::fromUtf8(origin));
        list.FieldByName(QStringLiteral("FIELDNAME")).SetAsString(QString::fromUtf8(name));
        list.FieldByName(QStringLiteral("FIELDTYPE")).SetAsInteger(type);
        list.FieldByName(QStringLiteral("TAG")).SetAsInteger(tag);
        list.FieldByName(QStringLiteral("VISIBLE")).SetAsString(QString::fromUtf8(visible));
        list.Post();
    };
    // Kept sorted by caption; the field list follows RecId, the order of entry.
    add("Τιμή", "", "IT_PRICE", 6, 0, "1");
    add("Κωδικός", "IT.IT_CODE", "IT_CODE", 1, 0, "1");
    // Unlike the untagged hidden field of a dataset, this row is listed although VISIBLE is "0",
    // and the flag is carried along in VisibleFlag. It comes back with the type code
    // tcDigitInText.
    add("Σημαίες", "", "IT_FLAGS", 1, 0x100, "0");
    // A password digest or its salt is never offered, whatever the list says.
    add("Κλειδί", "U.USER_KEY", "USER_KEY", 1, 0, "1");
    add("Salt", "", "USER_SALT", 1, 0, "1");

    T_FilterForm form;
    form.LoadFieldList(list);
    const QList<T_FilterForm::TFieldRow> rows = form.FieldRows();
    // Five records give three rows. This is an assertion because the lines below read up to index
    // 2.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).Column, QStringLiteral("IT_PRICE"));
    EXPECT_EQ(rows.at(1).Column, QStringLiteral("IT.IT_CODE"));
    EXPECT_EQ(rows.at(2).TypeCode, T_FilterForm::tcDigitInText);
    EXPECT_EQ(rows.at(2).VisibleFlag, QStringLiteral("0"));

    // Report parameter forms draw the captions of hidden fields grey.
    const auto colour = [&form](int row) {
        // A cell with no colour of its own returns an empty variant, which converts to an invalid
        // QColor. That is how the checks below tell a normal caption from a grey one.
        return form.FldGrid->model()->index(row, 0).data(Qt::ForegroundRole).value<QColor>();
    };
    form.SetOwnerDraw(true);
    EXPECT_EQ(colour(2), QColor(0x80, 0x80, 0x80));
    EXPECT_FALSE(colour(0).isValid());
    // Switching it off must take the grey away again without reloading the field list.
    form.SetOwnerDraw(false);
    EXPECT_FALSE(colour(2).isValid());
}

} // namespace
