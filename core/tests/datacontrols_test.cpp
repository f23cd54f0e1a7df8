/*
 * Drives data-bound controls (edits, memos, check boxes, combos, date editors and a grid) with
 * simulated keys and clicks, then checks the screen, the field and the dataset state against each
 * other. In the shared fixture a memory table feeds one data source; a control bound to that
 * source shows the current record, and user input puts the dataset in edit. A bound edit hands its
 * text to the field on Return or at Post, while a grid cell hands it over when the cell editor
 * commits. Refusals surface as a DataSetError from Post or as a message, which a handler collects.
 * Further fixtures repeat typing with parameter tables and over a Firebird table, where a commit
 * must follow the post.
 */
#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/lookupdataset.h>
#include <core/data/memdata.h>
#include <core/data/secretcolumn.h>
#include <core/datacontrols/dateedit.h>
#include <core/datacontrols/dbcheckbox.h>
#include <core/datacontrols/dbcombobox.h>
#include <core/datacontrols/dbdateedit.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/datacontrols/dbmemo.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ui/MessageAnswerer.h>

#include <testsupport/pacedinput.h>
#include <testsupport/testdatabase.h>

#include "connecteddatabase.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Types text key by key, Greek included (QTest::keyClicks takes only ASCII).
void type(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        // The key code is left unknown, so the text argument alone says what was typed. A control
        // has to judge the character by that text, which is also how letters come to be refused in
        // number fields.
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// A product list in memory behind one data source, with a category list to look up.
class DataControlsTest : public ::testing::Test
{
protected:
    // Order matters: fields are declared before ds is opened, categories is open before ds looks
    // anything up in it, and source is attached last, so controls bound later in a test start from
    // record 1 of a filled table.
    void SetUp() override
    {
        // Being required makes a record without CODE impossible to post, which the grid test uses
        // to hold the cursor on an unfinished record.
        ds.AddField(QStringLiteral("CODE"), ftString, 5).SetRequired(true);
        ds.AddField(QStringLiteral("NAME"), ftString, 20).SetDisplayLabel(QStringLiteral("Περιγραφή"));
        // The pattern is written with a comma for groups and a point for decimals, but the shown
        // text follows Greek usage: 1234.5 appears as 1.234,50.
        ds.AddField(QStringLiteral("PRICE"), ftFloat).SetDisplayFormat(QStringLiteral("#,##0.00"));
        // A one-character text and not a boolean: the check box translates T, F and null to its
        // three states.
        ds.AddField(QStringLiteral("ACTIVE"), ftString, 1);
        ds.AddField(QStringLiteral("CAT_ID"), ftInteger);
        ds.AddField(QStringLiteral("SOLD"), ftDate);
        ds.AddField(QStringLiteral("NOTES"), ftMemo);
        // CAT_NAME stores nothing of its own. The record's CAT_ID is sought in the Key column of
        // categories and the Value beside it is returned, so CAT_ID 2 reads as Ποτά.
        ds.AddLookupField(QStringLiteral("CAT_NAME"), ftString, 20, QStringLiteral("CAT_ID"), &categories,
                          QStringLiteral("Key"), QStringLiteral("Value"));
        // Each entry is split at the equals sign into Key and Value: "1=Τρόφιμα" becomes key 1
        // with the text Τρόφιμα. The entry's position, from 0, is also the row that a lookup combo
        // uses.
        categories.SetData({QStringLiteral("1=Τρόφιμα"), QStringLiteral("2=Ποτά"), QStringLiteral("3=Καπνά")});
        categories.Open();
        categorySource.SetDataSet(&categories);
        ds.Open();
        add(QStringLiteral("A1"), QStringLiteral("Ψωμί"), 1.2, QStringLiteral("T"), 1);
        add(QStringLiteral("B2"), QStringLiteral("Νερό"), 0.5, QStringLiteral("F"), 2);
        // The third record carries the edge values: a price that needs a thousands separator, and
        // no ACTIVE text at all.
        add(QStringLiteral("C3"), QStringLiteral("Καφές"), 1234.5, QString(), 1);
        // The appends leave the cursor on the last record. The tests count on starting at A1.
        ds.First();
        source.SetDataSet(&ds);
    }

    // Appends and posts one record, leaving the cursor on it. NOTES and SOLD are not set, so they
    // start out null in every record made here.
    void add(const QString &code, const QString &name, double price, const QString &active, int category)
    {
        ds.Append();
        ds.FieldByName(QStringLiteral("CODE")).SetAsString(code);
        ds.FieldByName(QStringLiteral("NAME")).SetAsString(name);
        ds.FieldByName(QStringLiteral("PRICE")).SetAsFloat(price);
        // An empty argument skips the assignment, which keeps the field null. The check box test
        // needs that null for its third state.
        if (!active.isEmpty())
            ds.FieldByName(QStringLiteral("ACTIVE")).SetAsString(active);
        ds.FieldByName(QStringLiteral("CAT_ID")).SetAsInteger(category);
        ds.Post();
    }

    // Creates a control as a child of form, which therefore deletes it at the end of the test. A
    // test may delete the control sooner, because a destroyed Qt widget takes itself off its
    // parent's list.
    template<typename Control>
    Control *bind(const QString &field)
    {
        auto *control = new Control(&form);
        control->SetDataSource(&source);
        control->SetDataField(field);
        return control;
    }

    // Returns the live field of ds, so a read through it gives the value of whichever record is
    // current at that moment.
    TField &field(const QString &name) { return ds.FieldByName(name); }

    // The order of these members counts. They are destroyed from last to first, so form deletes
    // the bound controls while source, ds and categories still exist.
    TLookupDataSet categories;
    TDataSource categorySource;
    TdxMemData ds;
    TDataSource source;
    QWidget form;
};

// Follows one text through its stages: held by the editor only, then written to the field by Post,
// then shown by the second edit and by the grid.
TEST_F(DataControlsTest, TypedTextReachesTheFieldAtPostAndShowsInTheOtherControls)
{
    auto *edit = bind<TDBEdit>(QStringLiteral("NAME"));
    auto *other = bind<TDBEdit>(QStringLiteral("NAME"));
    auto *memo = bind<TDBMemo>(QStringLiteral("NOTES"));
    // A grid on the stack with form as its parent is destroyed when the test body ends. It leaves
    // the form's list of children then, so the form does not delete it a second time.
    TDBGrid grid(&form);
    grid.SetDataSource(&source);
    EXPECT_EQ(edit->text(), QStringLiteral("Ψωμί"));
    // The limit comes from the size that NAME was declared with.
    EXPECT_EQ(edit->maxLength(), 20);

    edit->selectAll();
    type(edit, QStringLiteral("Τυρί"));
    // Nobody called Edit: the first key typed into the bound control did it.
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(edit->text(), QStringLiteral("Τυρί"));
    // The field still has the old text here. Code that reads the field between typing and Post
    // does not see what the editor holds.
    EXPECT_EQ(field(QStringLiteral("NAME")).AsString(), QStringLiteral("Ψωμί"));
    type(memo, QStringLiteral("σε φέτες"));

    ds.Post();
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(field(QStringLiteral("NAME")).AsString(), QStringLiteral("Τυρί"));
    EXPECT_EQ(field(QStringLiteral("NOTES")).AsString(), QStringLiteral("σε φέτες"));
    EXPECT_EQ(other->text(), QStringLiteral("Τυρί"));
    // With no declared columns the grid takes its columns from the fields, so the field's index
    // serves as the column number.
    const int nameColumn = field(QStringLiteral("NAME")).Index();
    EXPECT_EQ(grid.model()->index(0, nameColumn).data().toString(), QStringLiteral("Τυρί"));
    EXPECT_EQ(grid.model()->headerData(nameColumn, Qt::Horizontal).toString(), QStringLiteral("Περιγραφή"));

    // Escape drops what was typed; the next record shows its own value.
    type(edit, QStringLiteral("xx"));
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), QStringLiteral("Τυρί"));
    // Typing "xx" began another edit. Cancel ends it, so Next moves on without a change to store.
    ds.Cancel();
    ds.Next();
    EXPECT_EQ(edit->text(), QStringLiteral("Νερό"));
    EXPECT_TRUE(memo->toPlainText().isEmpty());
}

TEST_F(DataControlsTest, EditShowsTheDisplayFormatAndRefusesABadNumberOnPost)
{
    // Record C3 holds 1234.5, the one price with a thousands group to show.
    ds.Last();
    auto *edit = bind<TDBEdit>(QStringLiteral("PRICE"));
    EXPECT_EQ(edit->text(), QStringLiteral("1.234,50"));
    QStringList shown;
    // The handler notes the text of each message and answers 1 in the user's place. The list is
    // declared before the answerer because the lambda holds a reference to it and must not outlive
    // it.
    MessageAnswerer answerer([&shown](const MessageRequest &request) {
        shown.append(request.text);
        return 1;
    });
    // Letters never reach a number field.
    edit->selectAll();
    type(edit, QStringLiteral("δέκα"));
    type(edit, QStringLiteral("abc"));
    EXPECT_EQ(edit->text(), QStringLiteral("1.234,50"));
    // Refused letters do not even begin an edit, so the selected text is still whole and there is
    // nothing to cancel.
    EXPECT_EQ(ds.State(), dsBrowse);
    // What is made of number characters and still no number is refused at the post.
    edit->selectAll();
    type(edit, QStringLiteral("1,2,3"));
    // Digits and commas pass one by one, but two decimal commas make no number. Post throws, and
    // both the edit state and the typed text survive so that the user can correct it.
    EXPECT_THROW(ds.Post(), DataSetError);
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(edit->text(), QStringLiteral("1,2,3"));
    edit->selectAll();
    type(edit, QStringLiteral("10,5"));
    // Return writes the text to the field without posting: "10,5" becomes 10.5. The display format
    // returns after the post, as 10,50.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(field(QStringLiteral("PRICE")).AsFloat(), 10.5);
    ds.Post();
    EXPECT_EQ(edit->text(), QStringLiteral("10,50"));
    // The refusal at Post came as an exception alone; no message was raised besides it.
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(DataControlsTest, GridCellEditRoundTripsThroughTheDelegate)
{
    TDBGrid grid(&form);
    grid.SetDataSource(&source);
    // Each entry gives field name, title, width and whether the column is visible. From here on
    // model columns are numbered by this list and not by the fields, so PRICE is column 2.
    grid.SetColumns({{QStringLiteral("CODE"), QStringLiteral("Κωδικός"), 60, true},
                     {QStringLiteral("NAME"), QString(), 0, true},
                     {QStringLiteral("PRICE"), QString(), 0, true},
                     {QStringLiteral("CAT_ID"), QString(), 0, false}});
    auto *edit = bind<TDBEdit>(QStringLiteral("NAME"));
    form.show();
    // The hidden CAT_ID still counts in the model. Hiding a column therefore does not shift the
    // numbers of the others.
    EXPECT_EQ(grid.model()->columnCount(), 4);
    EXPECT_TRUE(grid.isColumnHidden(3));
    // The declared width, or the title's where the title needs more: a title is never cut.
    EXPECT_GE(grid.columnWidth(0), 60);
    EXPECT_GE(grid.columnWidth(0), grid.horizontalHeader()->sectionSizeHint(0));
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Κωδικός"));
    EXPECT_EQ(grid.model()->index(2, 2).data().toString(), QStringLiteral("1.234,50"));

    const QModelIndex cell = grid.model()->index(1, 1);
    // Making the cell current moves the dataset before the editor opens, so the edit lands on the
    // right record. Rows count from 0 and records from 1: row 1 is record 2.
    grid.setCurrentIndex(cell);
    EXPECT_EQ(ds.RecNo(), 2);
    grid.edit(cell);
    // An item view opens its cell editors as children of the viewport, so that is where the line
    // edit is looked for.
    auto *editor = grid.viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("Νερό"));
    editor->selectAll();
    type(editor, QStringLiteral("Σόδα"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt's item delegates commit on Return through a queued call. Without a turn of the event loop
    // the field would still hold the old text.
    QCoreApplication::processEvents();
    EXPECT_EQ(ds.State(), dsEdit);
    // Unlike the bound edit, the cell has written the field before any post. The post is still
    // needed to end the edit.
    EXPECT_EQ(field(QStringLiteral("NAME")).AsString(), QStringLiteral("Σόδα"));
    ds.Post();
    EXPECT_EQ(edit->text(), QStringLiteral("Σόδα"));
    EXPECT_EQ(grid.model()->index(1, 1).data().toString(), QStringLiteral("Σόδα"));
}

// The link works both ways: dataset moves shift the grid's current row, and choosing a row moves
// the dataset. The second half shows when the grid may not leave a row.
TEST_F(DataControlsTest, GridFollowsTheCursorAndMovesIt)
{
    TDBGrid grid(&form);
    grid.SetDataSource(&source);
    EXPECT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(grid.currentIndex().row(), 0);
    ds.Last();
    EXPECT_EQ(grid.currentIndex().row(), 2);
    ds.Prior();
    EXPECT_EQ(grid.currentIndex().row(), 1);

    grid.setCurrentIndex(grid.model()->index(0, 1));
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(field(QStringLiteral("CODE")).AsString(), QStringLiteral("A1"));

    ds.Append();
    field(QStringLiteral("NAME")).SetAsString(QStringLiteral("Χωρίς κωδικό"));
    // The record being inserted has its own row before it is posted, here the fourth, at index 3.
    EXPECT_EQ(grid.model()->rowCount(), 4);
    EXPECT_EQ(grid.currentIndex().row(), 3);
    // A record that cannot be posted keeps the grid on it.
    QStringList shown;
    MessageAnswerer answerer([&shown](const MessageRequest &request) {
        shown.append(request.text);
        return 1;
    });
    // Choosing another row makes the grid post the pending record first. CODE is required and
    // null, so the post fails, the user gets one message, and the grid returns to row 3 with the
    // insert still open.
    grid.setCurrentIndex(grid.model()->index(0, 0));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Ανεπαρκή στοιχεία: CODE")});
    EXPECT_EQ(ds.State(), dsInsert);
    EXPECT_EQ(grid.currentIndex().row(), 3);
    // Cancel discards the unposted record together with its row, bringing the count from 4 back to
    // 3.
    ds.Cancel();
    EXPECT_EQ(grid.model()->rowCount(), 3);

    ds.Close();
    EXPECT_EQ(grid.model()->rowCount(), 0);
    ds.Open();
    // The memory table does not keep its records over Close, so it reopens empty. The columns come
    // from the field definitions and remain.
    EXPECT_EQ(grid.model()->rowCount(), 0);
    EXPECT_GT(grid.model()->columnCount(), 0);
}

// What is typed into a grid cell and what the user is told.
struct TypedCellCase
{
    // The three texts are UTF-8 literals. They must be read with fromUtf8, since the typed text
    // and the message may contain Greek.
    const char *column;
    const char *typed;
    const char *message;
};

// Adds a parameter to the fixture, so each case gets freshly filled tables and no case sees what
// an earlier one typed.
class GridCellTypingTest : public DataControlsTest, public ::testing::WithParamInterface<TypedCellCase>
{
};

// A letter in a number or date cell is refused with a Greek message naming what was typed; the
// value the cell had stays.
TEST_P(GridCellTypingTest, TextThatIsNoValueIsRefusedInGreek)
{
    const TypedCellCase c = GetParam();
    const QString column = QString::fromUtf8(c.column);
    TDBGrid grid(&form);
    grid.SetDataSource(&source);
    // The column under test is placed second in every case, so the cell is at column 1 whichever
    // field the case names.
    grid.SetColumns({{QStringLiteral("CODE"), QString(), 0, true}, {column, QString(), 0, true}});
    form.show();
    QStringList shown;
    MessageAnswerer answerer([&shown](const MessageRequest &request) {
        shown.append(request.text);
        return 1;
    });
    // Record A1 is current, so this is 1.2 for PRICE or 1 for CAT_ID. It is compared as a
    // QVariant, without passing through display text.
    const QVariant before = field(column).Value();
    const QModelIndex cell = grid.model()->index(0, 1);
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    auto *editor = grid.viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    type(editor, QString::fromUtf8(c.typed));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    // Comparing the whole list also fails the test when the same refusal is reported twice or not
    // at all.
    EXPECT_EQ(shown, QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(field(column).Value(), before);
}

// The cases cover text with no digits, a number with a letter after it, and two decimal commas.
// For the integer column, "1,5" is a proper number that is still refused, with a message that asks
// for a whole number.
INSTANTIATE_TEST_SUITE_P(
    Cells, GridCellTypingTest,
    ::testing::Values(TypedCellCase{"PRICE", "abc", "'abc' δεν είναι έγκυρος αριθμός"},
                      TypedCellCase{"PRICE", "12,5x", "'12,5x' δεν είναι έγκυρος αριθμός"},
                      TypedCellCase{"PRICE", "1,2,3", "'1,2,3' δεν είναι έγκυρος αριθμός"},
                      TypedCellCase{"PRICE", "δέκα", "'δέκα' δεν είναι έγκυρος αριθμός"},
                      TypedCellCase{"CAT_ID", "1,5", "'1,5' δεν είναι έγκυρος ακέραιος αριθμός"},
                      TypedCellCase{"CAT_ID", "x", "'x' δεν είναι έγκυρος ακέραιος αριθμός"}));

// The field's own conversions give the same messages to every caller, dates and flags included.
TEST(FieldTextTest, ConversionsRefuseTextInGreek)
{
    TdxMemData ds;
    ds.AddField(QStringLiteral("PRICE"), ftFloat);
    ds.AddField(QStringLiteral("QTY"), ftInteger);
    ds.AddField(QStringLiteral("SOLD"), ftDate);
    ds.AddField(QStringLiteral("DONE"), ftBoolean);
    ds.Open();
    // A value needs a record to go into, so one is appended; it is never posted.
    ds.Append();
    // One text for each kind of conversion. 31/02/2026 has the right shape for a date but names a
    // day that February lacks.
    const struct
    {
        const char *field;
        const char *text;
        const char *message;
    } cases[] = {{"PRICE", "abc", "'abc' δεν είναι έγκυρος αριθμός"},
                 {"QTY", "2.5.1", "'2.5.1' δεν είναι έγκυρος ακέραιος αριθμός"},
                 {"SOLD", "31/02/2026", "'31/02/2026' δεν είναι έγκυρη ημερομηνία"},
                 {"DONE", "ίσως", "'ίσως' δεν είναι έγκυρη τιμή Ναι/Όχι"}};
    for (const auto &c : cases) {
        // The exception is caught by hand because its message is what matters. The failure line is
        // reached only when SetAsString did not throw, and the loop then goes on to the remaining
        // fields.
        try {
            ds.FieldByName(QLatin1String(c.field)).SetAsString(QString::fromUtf8(c.text));
            ADD_FAILURE() << c.field << " took " << c.text;
        } catch (const DataSetError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.field;
        }
    }
    // The comma is the decimal sign on the way in as well: "12,50" is stored as 12.5. It also
    // shows that the earlier refusal of "abc" leaves the field usable.
    ds.FieldByName(QStringLiteral("PRICE")).SetAsString(QStringLiteral("12,50"));
    EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("PRICE")).AsFloat(), 12.5);
}

// The titles of the columns a grid without declared columns shows over prices, whose
// VT_CODE carries a display label when labelled is set.
QStringList ShownPriceColumns(bool labelled)
{
    TdxMemData prices;
    // The names mix plain data with the kinds of field that a default grid leaves out: keys ending
    // in ID, versions and a validity time stamp.
    for (const char *name : {"IP_ID", "IT_CODE", "VAT_ID", "VT_CODE", "REC_VERSION", "IP_TIMEVALID1", "IP_VERSION",
                             "ID", "IP_PRICE", "IP_NOTE"})
        prices.AddField(QLatin1String(name), ftString, 10);
    // VAT_ID gets the same label as VT_CODE on purpose for the check: if the key were let in, the
    // title ΦΠΑ would appear twice in the result.
    if (labelled) {
        prices.FieldByName(QStringLiteral("IT_CODE")).SetDisplayLabel(QStringLiteral("Κωδικός"));
        prices.FieldByName(QStringLiteral("VT_CODE")).SetDisplayLabel(QStringLiteral("ΦΠΑ"));
        prices.FieldByName(QStringLiteral("VAT_ID")).SetDisplayLabel(QStringLiteral("ΦΠΑ"));
    }
    // IP_NOTE is switched off in both runs, so it tests the visible flag separately from names and
    // labels.
    prices.FieldByName(QStringLiteral("IP_NOTE")).SetVisible(false);
    prices.Open();
    TDataSource source;
    source.SetDataSet(&prices);
    TDBGrid grid;
    grid.SetDataSource(&source);
    QStringList shown;
    // Hidden columns may still be part of the model, so the count alone is not enough; each column
    // is asked whether it is hidden.
    for (int column = 0; column < grid.model()->columnCount(); ++column) {
        if (!grid.isColumnHidden(column))
            shown.append(grid.model()->headerData(column, Qt::Horizontal).toString());
    }
    return shown;
}

TEST(DataSetModelTest, FieldColumnsLeaveOutKeysVersionsHiddenAndUnlabelledFields)
{
    // Nothing labelled: every visible field but keys, versions and time stamps.
    EXPECT_EQ(ShownPriceColumns(false),
              (QStringList{QStringLiteral("IT_CODE"), QStringLiteral("VT_CODE"), QStringLiteral("IP_PRICE")}));
    // Labels declare what is for display; a labelled key still stays out.
    EXPECT_EQ(ShownPriceColumns(true), (QStringList{QStringLiteral("Κωδικός"), QStringLiteral("ΦΠΑ")}));
}

// IP_ID is a key that the default choice of columns omits, as the previous test shows. Naming it
// in SetColumns overrides that rule.
TEST(DataSetModelTest, DeclaredColumnsShowAKeyWhenTheyAskForOne)
{
    TdxMemData prices;
    prices.AddField(QStringLiteral("IP_ID"), ftInteger);
    prices.AddField(QStringLiteral("IT_CODE"), ftString, 10);
    prices.Open();
    TDataSource source;
    source.SetDataSet(&prices);
    TDBGrid grid;
    grid.SetDataSource(&source);
    grid.SetColumns({{QStringLiteral("IP_ID"), QStringLiteral("α/α"), 40, true}, {QStringLiteral("IT_CODE"), QString(), 0, true}});
    EXPECT_EQ(grid.model()->columnCount(), 2);
    EXPECT_FALSE(grid.isColumnHidden(0));
}

TEST(DataSetModelTest, AColumnIsWideEnoughForItsWholeTitle)
{
    TdxMemData units;
    units.AddField(QStringLiteral("IT_LOTSIZE"), ftString, 1).SetDisplayLabel(QStringLiteral("Σχέση Μονάδων Μέτρησης"));
    units.Open();
    TDataSource source;
    source.SetDataSet(&units);
    TDBGrid grid;
    grid.SetDataSource(&source);
    grid.show();
    // The memory table's own record number comes first.
    const int column = units.FieldByName(QStringLiteral("IT_LOTSIZE")).Index();
    ASSERT_FALSE(grid.isColumnHidden(column));
    // The title is measured in bold, the wider setting, so the column must have room for it even
    // when the header draws it that way.
    QFont bold = grid.horizontalHeader()->font();
    bold.setBold(true);
    EXPECT_GE(grid.columnWidth(column), QFontMetrics(bold).horizontalAdvance(QStringLiteral("Σχέση Μονάδων Μέτρησης")));
}

TEST_F(DataControlsTest, CheckBoxReadsAndWritesTheFlagTexts)
{
    auto *box = bind<TDBCheckBox>(QStringLiteral("ACTIVE"));
    // The expected states follow the fixture's records: T is checked, F is unchecked, and the null
    // in record 3 gives the partial state.
    const struct {
        int recNo;
        Qt::CheckState state;
    } shown[] = {{1, Qt::Checked}, {2, Qt::Unchecked}, {3, Qt::PartiallyChecked}};
    for (const auto &c : shown) {
        ds.SetRecNo(c.recNo);
        EXPECT_EQ(box->checkState(), c.state) << c.recNo;
    }

    ds.SetRecNo(1);
    // A click writes the field straight away, with no wait for Post as in a text edit. It also
    // puts the dataset in edit.
    box->click();
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(field(QStringLiteral("ACTIVE")).AsString(), QStringLiteral("F"));
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
    box->click();
    EXPECT_EQ(field(QStringLiteral("ACTIVE")).AsString(), QStringLiteral("T"));
    ds.Post();

    // Null clicks to checked; other texts with alternatives.
    ds.SetRecNo(3);
    box->click();
    EXPECT_EQ(field(QStringLiteral("ACTIVE")).AsString(), QStringLiteral("T"));
    // A semicolon separates texts that mean the same. The T already stored matches the second one,
    // so the box stays checked; writing uses the first, so two clicks give N and then Y.
    box->SetValueChecked(QStringLiteral("Y;T"));
    box->SetValueUnchecked(QStringLiteral("N"));
    EXPECT_EQ(box->checkState(), Qt::Checked);
    box->click();
    EXPECT_EQ(field(QStringLiteral("ACTIVE")).AsString(), QStringLiteral("N"));
    box->click();
    EXPECT_EQ(field(QStringLiteral("ACTIVE")).AsString(), QStringLiteral("Y"));
}

TEST_F(DataControlsTest, LookupComboShowsTheListTextAndStoresTheKey)
{
    // The two combos get their lists differently. This one is told its source, key and list field,
    // while the one on CAT_NAME takes them from the lookup field's own definition.
    auto *byKey = bind<TDBLookupComboBox>(QStringLiteral("CAT_ID"));
    byKey->SetListSource(&categorySource);
    byKey->SetKeyField(QStringLiteral("Key"));
    byKey->SetListField(QStringLiteral("Value"));
    auto *byLookup = bind<TDBLookupComboBox>(QStringLiteral("CAT_NAME"));
    EXPECT_EQ(byKey->count(), 3);
    EXPECT_EQ(byKey->currentText(), QStringLiteral("Τρόφιμα"));
    EXPECT_EQ(byLookup->currentText(), QStringLiteral("Τρόφιμα"));
    ds.Next();
    EXPECT_EQ(byKey->currentText(), QStringLiteral("Ποτά"));

    // Emits the signal that a user's pick would send; setting the index from code does not emit
    // it. Row 2 is the third entry, whose key is 3.
    byKey->activated(2);
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(field(QStringLiteral("CAT_ID")).AsInteger(), 3);
    EXPECT_EQ(field(QStringLiteral("CAT_NAME")).AsString(), QStringLiteral("Καπνά"));
    EXPECT_EQ(byLookup->currentText(), QStringLiteral("Καπνά"));
    // The pick also leaves the list dataset on the chosen entry.
    EXPECT_EQ(categories.FieldByName(QStringLiteral("Value")).AsString(), QStringLiteral("Καπνά"));

    // A pick through the lookup field writes the key field behind it: row 0 has key 1, so CAT_ID
    // becomes 1 and the other combo follows.
    byLookup->activated(0);
    EXPECT_EQ(field(QStringLiteral("CAT_ID")).AsInteger(), 1);
    EXPECT_EQ(byKey->currentText(), QStringLiteral("Τρόφιμα"));
    ds.Post();
    // Finds the record by its CODE and reads CAT_ID from the table, which confirms that the posted
    // value went to B2.
    EXPECT_EQ(ds.Lookup(QStringLiteral("CODE"), QStringLiteral("B2"), QStringLiteral("CAT_ID")).toInt(), 1);

    ds.Edit();
    // A null key matches no entry, so the combos show no selection and do not keep the last one.
    field(QStringLiteral("CAT_ID")).Clear();
    EXPECT_EQ(byKey->currentIndex(), -1);
    EXPECT_TRUE(byLookup->currentText().isEmpty());
}

TEST_F(DataControlsTest, ControlsFollowTheDataSetState)
{
    auto *edit = bind<TDBEdit>(QStringLiteral("NAME"));
    auto *box = bind<TDBCheckBox>(QStringLiteral("ACTIVE"));
    auto *combo = bind<TDBComboBox>(QStringLiteral("ACTIVE"));
    combo->SetItems({QStringLiteral("T"), QStringLiteral("F")});
    TDBGrid grid(&form);
    grid.SetDataSource(&source);
    // The index is taken once, but the lambdas below ask for its flags at each call, so they see
    // the state of that moment.
    const QModelIndex cell = grid.model()->index(0, field(QStringLiteral("NAME")).Index());
    const auto editable = [&] {
        return !edit->isReadOnly() && box->isEnabled() && combo->isEnabled() && (cell.flags() & Qt::ItemIsEditable);
    };
    // Not simply the opposite of editable: that one turns false as soon as a single control is
    // locked, while this one requires that the edit, box, combo and cell are all locked.
    const auto readOnly = [&] {
        return edit->isReadOnly() && !box->isEnabled() && !combo->isEnabled() && !(cell.flags() & Qt::ItemIsEditable);
    };
    EXPECT_TRUE(editable());
    EXPECT_EQ(combo->currentText(), QStringLiteral("T"));

    ds.SetReadOnly(true);
    // Disabling and enabling the controls makes them look at the dataset again after its flag has
    // changed.
    ds.DisableControls();
    ds.EnableControls();
    EXPECT_TRUE(readOnly());
    // A key typed into a locked edit changes neither the text nor the dataset state.
    type(edit, QStringLiteral("x"));
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(edit->text(), QStringLiteral("Ψωμί"));
    ds.SetReadOnly(false);

    // Without automatic edit the controls stay locked in browse and open only while code has
    // called Edit. Cancel locks them again.
    source.SetAutoEdit(false);
    ds.DisableControls();
    ds.EnableControls();
    EXPECT_TRUE(readOnly());
    ds.Edit();
    EXPECT_TRUE(editable());
    ds.Cancel();
    EXPECT_TRUE(readOnly());
    source.SetAutoEdit(true);
    ds.Edit();
    ds.Cancel();
    EXPECT_TRUE(editable());

    // A read-only field locks just the controls bound to it. The check box on ACTIVE stays usable
    // even though the same record is in edit.
    field(QStringLiteral("NAME")).SetReadOnly(true);
    ds.Edit();
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_FALSE(cell.flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(box->isEnabled());
    ds.Cancel();
    field(QStringLiteral("NAME")).SetReadOnly(false);

    edit->SetReadOnly(true);
    EXPECT_TRUE(edit->isReadOnly());
    edit->SetReadOnly(false);
    // A closed dataset has no value to show: the edit is emptied and locked, and the box falls
    // back to the partial state it uses for null.
    ds.Close();
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
}

TEST_F(DataControlsTest, DateEditShowsNullAsEmptyAndWritesNull)
{
    auto *date = bind<TDBDateEdit>(QStringLiteral("SOLD"));
    // The fixture never fills SOLD, so the editor starts on a null.
    EXPECT_TRUE(date->IsEmpty());
    EXPECT_TRUE(date->text().trimmed().isEmpty());
    EXPECT_FALSE(date->Date().isValid());

    ds.Edit();
    field(QStringLiteral("SOLD")).SetValue(QDate(2026, 3, 25));
    EXPECT_EQ(date->Date(), QDate(2026, 3, 25));
    EXPECT_EQ(date->text(), QStringLiteral("25/03/2026"));
    ds.Post();

    // One Delete clears the whole date, not just the chosen part, and starts the edit. The null
    // reaches the field with the post.
    QTest::keyClick(date, Qt::Key_Delete);
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_TRUE(date->IsEmpty());
    ds.Post();
    EXPECT_TRUE(field(QStringLiteral("SOLD")).IsNull());

    // Stepping an empty editor starts from today.
    QTest::keyClick(date, Qt::Key_Up);
    EXPECT_EQ(date->Date(), QDate::currentDate());
    ds.Post();
    EXPECT_EQ(field(QStringLiteral("SOLD")).AsDate(), QDate::currentDate());

    // Record 2 has no date, so the editor must drop the one it was showing.
    ds.Next();
    EXPECT_TRUE(date->IsEmpty());
}

TEST_F(DataControlsTest, ADateTheMonthDoesNotHaveIsRefused)
{
    // Only the day count of the month decides: 29 February is impossible in 2025 but exists in the
    // leap year 2024. A blank text is no date at all and is not called impossible.
    EXPECT_TRUE(TDateEdit::IsImpossibleDate(QStringLiteral("31/02/2026")));
    EXPECT_TRUE(TDateEdit::IsImpossibleDate(QStringLiteral("29/02/2025")));
    EXPECT_FALSE(TDateEdit::IsImpossibleDate(QStringLiteral("29/02/2024")));
    EXPECT_FALSE(TDateEdit::IsImpossibleDate(QStringLiteral("28/02/2026")));
    EXPECT_FALSE(TDateEdit::IsImpossibleDate(QStringLiteral(" ")));

    auto *date = bind<TDBDateEdit>(QStringLiteral("SOLD"));
    form.show();
    // Focus events are delivered only in an active window, and the editor depends on gaining and
    // losing focus to check its text.
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    ds.Edit();
    field(QStringLiteral("SOLD")).SetValue(QDate(2026, 1, 31));
    // Posting first returns the dataset to browse, so the edit state seen further down can only
    // come from the typing.
    ds.Post();
    date->setFocus();
    QStringList shown;
    MessageAnswerer answerer([&shown](const MessageRequest &request) {
        shown.append(request.text);
        return 1;
    });
    // 31/01/2026 becomes 31/02/2026 when the month is typed, and is not moved to 28/02.
    date->setSelectedSection(QDateTimeEdit::MonthSection);
    QTest::keyClicks(date, QStringLiteral("02"));
    EXPECT_EQ(date->text(), QStringLiteral("31/02/2026"));
    QTest::keyClick(date, Qt::Key_Return);
    // Exactly one message. After it the editor shows the last good date again and the field has
    // not been touched.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0), QStringLiteral("Λανθασμένη ημερομηνία: 31/02/2026"));
    EXPECT_EQ(field(QStringLiteral("SOLD")).AsDate(), QDate(2026, 1, 31));
    EXPECT_EQ(date->text(), QStringLiteral("31/01/2026"));

    // Typed again and left by a save: the post is refused too.
    date->setSelectedSection(QDateTimeEdit::MonthSection);
    QTest::keyClicks(date, QStringLiteral("02"));
    EXPECT_EQ(ds.State(), dsEdit);
    // This time the editor was not left, so Post is the first to check the text. It throws, and
    // the dataset keeps the record as it was.
    EXPECT_THROW(ds.Post(), DataSetError);
    EXPECT_EQ(field(QStringLiteral("SOLD")).AsDate(), QDate(2026, 1, 31));
    ds.Cancel();
    form.hide();
}

TEST_F(DataControlsTest, AnUnboundDateEditorRefusesADateTheMonthDoesNotHave)
{
    auto *date = new TDateEdit(&form);
    auto *other = new QLineEdit(&form);
    date->setDate(QDate(2026, 1, 31));
    form.show();
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    date->setFocus();
    QStringList shown;
    MessageAnswerer answerer([&shown](const MessageRequest &request) {
        shown.append(request.text);
        return 1;
    });
    // By Enter and by leaving the editor: refused, and the last date is shown again, not 28/02.
    for (const bool byEnter : {true, false}) {
        shown.clear();
        date->setFocus();
        date->setSelectedSection(QDateTimeEdit::MonthSection);
        QTest::keyClicks(date, QStringLiteral("02"));
        EXPECT_EQ(date->text(), QStringLiteral("31/02/2026"));
        if (byEnter)
            QTest::keyClick(date, Qt::Key_Return);
        else
            other->setFocus();
        ASSERT_EQ(shown.size(), 1) << byEnter;
        EXPECT_EQ(shown.at(0), QStringLiteral("Λανθασμένη ημερομηνία: 31/02/2026"));
        EXPECT_EQ(date->date(), QDate(2026, 1, 31));
        EXPECT_EQ(date->text(), QStringLiteral("31/01/2026"));
    }

    // A date that exists goes through without a word.
    shown.clear();
    date->setFocus();
    // The day goes first: 31/01 becomes 28/01 and then 28/02. Typing the month first would pass
    // through 31/02.
    date->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(date, QStringLiteral("28"));
    date->setSelectedSection(QDateTimeEdit::MonthSection);
    QTest::keyClicks(date, QStringLiteral("02"));
    QTest::keyClick(date, Qt::Key_Return);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(date->date(), QDate(2026, 2, 28));
    form.hide();
}

// A date typed whole, as a user keys it after tabbing into the box, in either way of
// writing it, is the date the box takes.
TEST_F(DataControlsTest, ADateTypedWholeIsTheDateTaken)
{
    auto *date = new TDateEdit(&form);
    auto *other = new QLineEdit(&form);
    form.show();
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    // With slashes a part may have one digit, because the slash ends it. Without them the digits
    // fill two, two and four places: 01072026 is read as 01, 07 and 2026.
    const struct
    {
        const char *Typed;
        QDate Taken;
    } cases[] = {{"01/07/2026", QDate(2026, 7, 1)},
                 {"1/7/2026", QDate(2026, 7, 1)},
                 {"01072026", QDate(2026, 7, 1)},
                 {"30/06/2027", QDate(2027, 6, 30)},
                 {"5/11/2026", QDate(2026, 11, 5)}};
    for (const auto &c : cases) {
        // The starting date is none of the expected ones, so a box that ignored the typing would
        // fail every case.
        date->setDate(QDate(2026, 1, 31));
        // Focus is moved away first so that each case really enters the box again. The tab reason
        // tells the editor that it was entered by keyboard.
        other->setFocus();
        date->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QTest::keyClicks(date, QString::fromLatin1(c.Typed));
        QTest::keyClick(date, Qt::Key_Return);
        EXPECT_EQ(date->date(), c.Taken) << c.Typed << " shows " << date->text().toStdString();
    }
    form.hide();
}

// A date the month does not have, typed whole as digits and left with Tab: the year typed
// after the impossible month is not lost, and the date is refused with a message, the box
// keeping its last date; the unbound and the bound editor alike.
TEST_F(DataControlsTest, AnImpossibleDateTypedWholeIsRefusedOnLeaving)
{
    auto *other = new QLineEdit(&form);
    form.show();
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    QStringList shown;
    MessageAnswerer answerer([&shown](const MessageRequest &request) {
        shown.append(request.text);
        return 1;
    });
    for (const bool bound : {false, true}) {
        // The digits are chosen so that day and month clash before the year arrives. The last one,
        // 29022025, depends on the year, since 29 February exists in some years.
        for (const char *typed : {"31022026", "30022026", "29022025"}) {
            SCOPED_TRACE(std::string(bound ? "bound " : "unbound ") + typed);
            // Held as the common Qt base class, because the bound and the unbound editor are
            // different types.
            QDateEdit *date = nullptr;
            if (bound) {
                date = bind<TDBDateEdit>(QStringLiteral("SOLD"));
                ds.Edit();
                field(QStringLiteral("SOLD")).SetValue(QDate(2026, 12, 15));
            } else {
                date = new TDateEdit(&form);
                date->setDate(QDate(2026, 12, 15));
            }
            // A child created after its parent was shown stays hidden until it is shown itself,
            // and a hidden widget cannot take the focus.
            date->show();
            shown.clear();
            other->setFocus();
            date->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            QTest::keyClicks(date, QString::fromLatin1(typed));
            // Rebuilds the expected text from the digits: 31022026 must read 31/02/2026, with the
            // year kept and the day not lowered to 28.
            EXPECT_EQ(date->text(), QStringLiteral("%1/%2/%3")
                                        .arg(QLatin1String(typed).left(2), QLatin1String(typed).mid(2, 2),
                                             QLatin1String(typed).mid(4)));
            QTest::keyClick(date, Qt::Key_Tab);
            QApplication::processEvents();
            // The refusal does not trap the user: focus has moved on even though the date was not
            // accepted.
            EXPECT_EQ(QApplication::focusWidget(), other);
            ASSERT_EQ(shown.size(), 1);
            EXPECT_TRUE(shown.at(0).startsWith(QStringLiteral("Λανθασμένη ημερομηνία: "))) << shown.at(0).toStdString();
            EXPECT_EQ(date->date(), QDate(2026, 12, 15)) << date->text().toStdString();
            if (bound) {
                EXPECT_EQ(field(QStringLiteral("SOLD")).AsDate(), QDate(2026, 12, 15));
                // Ends the edit before the bound editor is deleted, so the next round starts from
                // a record in browse.
                ds.Cancel();
            }
            // Removes the editor from the form's tab order as well. With an old editor left there,
            // the next Tab could land on it and not on the line edit.
            delete date;
        }
    }
    form.hide();
}

// A date typed into a box, whatever it holds and however the window set it up: holding a
// date, left blank through SetBlankAllowed, or left blank by a window that gave the editor
// its own blank text and lowest date.
TEST_F(DataControlsTest, EveryKindOfDateBoxTakesADateTypedAsDigits)
{
    const struct
    {
        const char *Name;
        // A function for each kind of box, run on a new editor before it is shown, so the steps
        // take place in the order a window would take them.
        std::function<void(TDateEdit &)> SetUp;
    } boxes[] = {
        {"holding a date", [](TDateEdit &edit) { edit.setDate(QDate(2026, 1, 31)); }},
        {"blank by SetBlankAllowed", [](TDateEdit &edit) {
             edit.SetBlankAllowed(true);
             // An invalid QDate stands for no date; permission for a blank box is given first.
             edit.SetDateOrNull(QDate());
         }},
        {"blank by its own text", [](TDateEdit &edit) {
             // Qt shows the special text in place of the date while the date equals the minimum.
             // Setting the date to that minimum is what makes the box look blank, although it
             // holds a date.
             edit.setMinimumDate(QDate(2000, 1, 1));
             edit.setSpecialValueText(QStringLiteral(" "));
             edit.setDate(edit.minimumDate());
         }},
        {"blank by its own text, calendar pop-up", [](TDateEdit &edit) {
             edit.setCalendarPopup(true);
             edit.setMinimumDate(QDate(1900, 1, 1));
             edit.setSpecialValueText(QStringLiteral(" "));
             edit.setDate(edit.minimumDate());
         }},
    };
    auto *other = new QLineEdit(&form);
    form.show();
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    for (const auto &box : boxes) {
        for (const char *typed : {"15122026", "15/12/2026"}) {
            // A new editor for each text, so no selection or cursor position is carried over from
            // the typing before.
            auto *date = new TDateEdit(&form);
            box.SetUp(*date);
            date->show();
            other->setFocus();
            date->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            QTest::keyClicks(date, QString::fromLatin1(typed));
            QTest::keyClick(date, Qt::Key_Return);
            EXPECT_EQ(date->date(), QDate(2026, 12, 15)) << box.Name << " " << typed << " shows " << date->text().toStdString();
            delete date;
        }
    }
    form.hide();
}

// A date as users type it, into a box they tabbed into or clicked into (the cursor left
// where the click fell: in the month, or past the year), whole as digits, with "/", "-" or
// "." and with a two-digit year; the unbound and the bound editor alike. Up and Down still
// step the part chosen.
struct TTypedDate
{
    const char *Name;
    // Where the user entered the box: 0 by Tab, else a click at that share of its text's width.
    double ClickAt;
    // Plain characters are typed as they stand and names in braces are single keys. The closing
    // {Enter} or {Tab} is what makes the editor take the text.
    const char *Keys;
    // The date the box must hold after the last key. Each case starts at 15/01/2026, so two
    // presses of Up on the day give the 17th.
    QDate Date;
};

// A two-digit year is placed in a century: 26 gives 2026 and 98 gives 1998. The names become part
// of the test names, so they must be unique and contain only letters, digits or underscores.
const TTypedDate TypedDates[] = {
    {"DigitsAfterTab", 0, "14122026{Enter}", QDate(2026, 12, 14)},
    {"DigitsAfterAClickInTheMonth", 0.45, "14122026{Enter}", QDate(2026, 12, 14)},
    {"DigitsAfterAClickPastTheYear", 0.97, "14122026{Enter}", QDate(2026, 12, 14)},
    {"SlashesAfterAClick", 0.45, "14/12/2026{Enter}", QDate(2026, 12, 14)},
    {"ShortPartsWithSlashes", 0.2, "1/7/2026{Enter}", QDate(2026, 7, 1)},
    {"DashesAndATwoDigitYear", 0.45, "14-12-26{Enter}", QDate(2026, 12, 14)},
    {"DashesAndATwoDigitYearLeftByTab", 0.45, "14-12-26{Tab}", QDate(2026, 12, 14)},
    {"DotsAfterTab", 0, "14.12.2026{Tab}", QDate(2026, 12, 14)},
    {"ATwoDigitYearOfTheLastCentury", 0, "01/02/98{Enter}", QDate(1998, 2, 1)},
    {"UpOnTheDay", 0, "{Up}{Up}{Enter}", QDate(2026, 1, 17)},
    {"DownOnTheDay", 0, "{Down}{Enter}", QDate(2026, 1, 14)},
    {"UpOnTheDayLeftByTab", 0, "{Up}{Tab}", QDate(2026, 1, 16)},
    {"UpAfterAClickLeftByTab", 0.2, "{Up}{Tab}", QDate(2026, 1, 16)},
    // A click into the box that has the focus already (Tab stays in a dialog's box) types the date anew.
    {"DigitsAfterASecondClick", 0, "{Up}{Click}14122026{Enter}", QDate(2026, 12, 14)},
};

// The parameter pairs a row of the table with a flag: true for the editor bound to SOLD, false for
// the plain one.
class DateTypingTest : public DataControlsTest, public ::testing::WithParamInterface<std::tuple<TTypedDate, bool>>
{
};

TEST_P(DateTypingTest, TheBoxHoldsTheDateTyped)
{
    const auto &[typed, bound] = GetParam();
    auto *other = new QLineEdit(&form);
    QDateEdit *date = nullptr;
    if (bound) {
        date = bind<TDBDateEdit>(QStringLiteral("SOLD"));
        ds.Edit();
        field(QStringLiteral("SOLD")).SetValue(QDate(2026, 1, 15));
    } else {
        date = new TDateEdit(&form);
        date->setDate(QDate(2026, 1, 15));
    }
    form.show();
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    other->setFocus();
    QApplication::processEvents();
    // Clicks and keys are gathered into one script and run by Play at the end, so they reach the
    // box in the order in which they were added.
    TPacedInput input(0);
    if (typed.ClickAt > 0) {
        QLineEdit *text = date->findChild<QLineEdit *>();
        ASSERT_NE(text, nullptr);
        // The share is turned into a pixel at half the height of the text: in a text 200 pixels
        // wide, 0.45 gives x = 90.
        input.Click(text, QPoint(int(text->width() * typed.ClickAt), text->height() / 2));
    } else {
        date->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // "{Click}" in the keys: a click into the box's text where the cursor falls in the month.
    const QStringList parts = QString::fromLatin1(typed.Keys).split(QStringLiteral("{Click}"));
    // A click is put in before every part but the first. "{Up}{Click}14122026{Enter}" gives two
    // parts with one click between them; keys without the marker give one part and no click.
    for (qsizetype part = 0; part < parts.size(); ++part) {
        if (part > 0) {
            QLineEdit *text = date->findChild<QLineEdit *>();
            input.Click(text, QPoint(int(text->width() * 0.45), text->height() / 2));
        }
        input.Keys(parts.at(part));
    }
    input.Play();
    // The bound editor is asked through its own Date, which is invalid when the box is empty,
    // where Qt's date would still return some date. The cast is sound because bound is true only
    // when a TDBDateEdit was created above.
    EXPECT_EQ(bound ? static_cast<TDBDateEdit *>(date)->Date() : date->date(), typed.Date)
        << "shows " << date->text().toStdString();
    if (bound) {
        // The field is checked before any post: Enter or Tab has already written it.
        EXPECT_EQ(field(QStringLiteral("SOLD")).AsDate(), typed.Date);
        ds.Cancel();
    }
    form.hide();
}

// Combining 14 rows with two kinds of editor makes 28 tests, named for instance
// DigitsAfterTab_Bound.
INSTANTIATE_TEST_SUITE_P(Ways, DateTypingTest, ::testing::Combine(::testing::ValuesIn(TypedDates), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<TTypedDate, bool>> &info) {
        return std::string(std::get<0>(info.param).Name) + (std::get<1>(info.param) ? "_Bound" : "_Unbound");
    });

// A record window puts its dataset in insert as it opens: the first date typed, at a user's
// pace, into the bound box still empty from the new record is the date the field takes, whether
// the box had the focus before the insert or took it after.
TEST_F(DataControlsTest, TheFirstDateTypedIntoANewRecordReachesTheField)
{
    auto *other = new QLineEdit(&form);
    form.show();
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    for (const bool focusFirst : {true, false}) {
        SCOPED_TRACE(focusFirst ? "focused before the insert" : "focused after the insert");
        auto *date = bind<TDBDateEdit>(QStringLiteral("SOLD"));
        date->show();
        other->setFocus();
        if (focusFirst)
            date->setFocus(Qt::TabFocusReason);
        // Insert makes a new record current, so SOLD is null and the box goes empty, in one round
        // while it already has the focus.
        ds.Insert();
        if (!focusFirst)
            date->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        // Stops here when the focus is elsewhere, since the keys below would then go to another
        // widget and the failure would mislead.
        ASSERT_EQ(QApplication::focusWidget(), date);
        ASSERT_TRUE(date->IsEmpty());
        // Chooses the first part of the date, so the digits run from the day through to the year.
        date->setSelectedSection(date->sectionAt(0));
        TPacedInput(30).Keys(QStringLiteral("14112026{Tab}")).Play();
        EXPECT_EQ(QApplication::focusWidget(), other);
        EXPECT_EQ(field(QStringLiteral("SOLD")).AsDate(), QDate(2026, 11, 14)) << "shows " << date->text().toStdString();
        // Drops the unposted record, so the second round inserts into the same three records as
        // the first.
        ds.Cancel();
        delete date;
    }
    form.hide();
}

TEST_F(DataControlsTest, SecretColumnsNeverShowInAGrid)
{
    // A table prefix as in U.USER_SALT and a digit after PASSWORD do not hide a secret name.
    // Ending in _KEY is not enough to be one (VK_KEY), nor is containing PASS (FTP_PASSIVE).
    const QList<std::pair<const char *, bool>> names{
        {"USER_KEY", true},  {"U.USER_SALT", true}, {"PASSWORD", true}, {"PASSWORD2", true}, {"FTP_PASSWORD", true},
        {"PASSWRD", true},   {"USER_NAME", false},  {"VK_KEY", false},   {"DP_KEY", false},   {"FTP_PASSIVE", false}};
    for (const auto &[name, secret] : names)
        EXPECT_EQ(IsSecretColumn(QLatin1String(name)), secret) << name;

    TdxMemData users;
    users.AddField(QStringLiteral("USER_CODE"), ftString, 5);
    users.AddField(QStringLiteral("USER_KEY"), ftString, 64);
    users.AddField(QStringLiteral("USER_SALT"), ftString, 16);
    users.AddField(QStringLiteral("USER_NAME"), ftString, 29);
    users.Open();
    TDataSource usersSource;
    usersSource.SetDataSet(&users);
    TDBGrid grid(&form);
    grid.SetDataSource(&usersSource);
    QStringList shown;
    // Reads the columns the grid chose for itself, by field name, since a title need not reveal
    // which field is behind it.
    for (const TDBGrid::TColumn &column : grid.Model().ActiveColumns())
        shown << column.FieldName;
    EXPECT_TRUE(shown.contains(QStringLiteral("USER_CODE")));
    EXPECT_TRUE(shown.contains(QStringLiteral("USER_NAME")));
    EXPECT_FALSE(shown.contains(QStringLiteral("USER_KEY")));
    EXPECT_FALSE(shown.contains(QStringLiteral("USER_SALT")));
    // Even a column a window names itself stays hidden.
    grid.SetColumns({{QStringLiteral("USER_CODE"), QStringLiteral("Κωδικός")}, {QStringLiteral("USER_KEY"), QStringLiteral("Κλειδί")}});
    // The entries give only a field and a title. The first column shows that such an entry is
    // visible by default, so the second is hidden because of its name.
    EXPECT_FALSE(grid.isColumnHidden(0));
    EXPECT_TRUE(grid.isColumnHidden(1));
}

// A data source over a Firebird dataset: typed text reaches the table and comes back.
class DataControlsDatabaseTest : public ConnectedDatabaseTest
{
protected:
    // The base class goes first because the queries below run in its transaction.
    void SetUp() override
    {
        ConnectedDatabaseTest::SetUp();
        fb::Query(&transaction, QStringLiteral("CREATE TABLE DCNOTE (DN_ID INTEGER NOT NULL PRIMARY KEY, DN_TEXT VARCHAR(30))"))
            .execute();
        // Firebird makes a new table usable only once its creation is committed. The retaining
        // commit keeps the same transaction open for the inserts that follow.
        transaction.commitRetaining();
        fb::Query(&transaction, QStringLiteral("INSERT INTO DCNOTE VALUES (1, 'Πρώτη')")).execute();
        fb::Query(&transaction, QStringLiteral("INSERT INTO DCNOTE VALUES (2, 'Δεύτερη')")).execute();
        transaction.commitRetaining();
    }

    // Gives a dataset its transaction and its statements but leaves it closed. The order by key
    // makes record 1 Πρώτη and record 2 Δεύτερη, and OLD_DN_ID finds the row by the key it was
    // read with.
    void setUpNotes(TFIBDataSet &notes)
    {
        notes.SetTransaction(&transaction);
        notes.SetSelectSQL(QStringLiteral("SELECT DN_ID, DN_TEXT FROM DCNOTE ORDER BY DN_ID"));
        notes.SetModifySQL(QStringLiteral("UPDATE DCNOTE SET DN_TEXT = :DN_TEXT WHERE DN_ID = :OLD_DN_ID"));
    }

    // Does what bind does in the other fixture, but for a form and source that the test itself
    // owns. The form deletes the edit.
    static TDBEdit *editOf(QWidget &form, TDataSource &source, const QString &field)
    {
        auto *edit = new TDBEdit(&form);
        edit->SetDataSource(&source);
        edit->SetDataField(field);
        return edit;
    }

};

TEST_F(DataControlsDatabaseTest, TypedTextIsStoredAndShownAfterReopening)
{
    QWidget form;
    TFIBDataSet notes;
    setUpNotes(notes);
    TDataSource source;
    source.SetDataSet(&notes);
    auto *edit = editOf(form, source, QStringLiteral("DN_TEXT"));
    // The edit was bound while the dataset was closed; opening it is what brings in the text and
    // the length limit of the VARCHAR(30) column.
    notes.Open();
    EXPECT_EQ(edit->text(), QStringLiteral("Πρώτη"));
    EXPECT_EQ(edit->maxLength(), 30);

    notes.Next();
    edit->selectAll();
    type(edit, QStringLiteral("Αλλαγμένη"));
    // Post takes the text from the edit and runs the update. The check below asks the table by its
    // own query, so it does not depend on what the dataset remembers.
    notes.Post();
    transaction.commitRetaining();
    EXPECT_EQ(fb::SelectValue(transaction, QStringLiteral("SELECT DN_TEXT FROM DCNOTE WHERE DN_ID = 2")).toString(),
              QStringLiteral("Αλλαγμένη"));

    // A second dataset has no memory of the edit, so what the grid shows must have been read from
    // the table.
    TFIBDataSet again;
    setUpNotes(again);
    TDataSource againSource;
    againSource.SetDataSet(&again);
    TDBGrid grid(&form);
    grid.SetDataSource(&againSource);
    again.Open();
    again.Last();
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(grid.model()->index(1, 1).data().toString(), QStringLiteral("Αλλαγμένη"));
}

TEST_F(DataControlsDatabaseTest, TypingStopsAtTheColumnLength)
{
    QWidget form;
    TFIBDataSet notes;
    notes.SetTransaction(&transaction);
    // The cast makes the selected column 40 long while the table's own is 30, so the 40 expected
    // below can only come from the query's result.
    notes.SetSelectSQL(QStringLiteral("SELECT DN_ID, CAST(DN_TEXT AS VARCHAR(40)) AS DN_LONG FROM DCNOTE ORDER BY DN_ID"));
    notes.SetModifySQL(QStringLiteral("UPDATE DCNOTE SET DN_TEXT = :DN_LONG WHERE DN_ID = :OLD_DN_ID"));
    // Declared without a length: the field takes the column's.
    notes.AddField(QStringLiteral("DN_LONG"), ftString);
    TDataSource source;
    source.SetDataSet(&notes);
    auto *edit = editOf(form, source, QStringLiteral("DN_LONG"));
    notes.Open();
    EXPECT_EQ(notes.FieldByName(QStringLiteral("DN_LONG")).Size(), 40);
    EXPECT_EQ(edit->maxLength(), 40);

    edit->selectAll();
    // One letter more than fits: of 41 typed, 40 stay and the last is dropped. The limit counts
    // characters, although a Greek letter takes two bytes in UTF-8.
    const QString typed = QString(41, u'Α');
    type(edit, typed);
    EXPECT_EQ(edit->text(), typed.left(40));
    // Return alone writes the field. No post follows, as DN_TEXT holds only 30 characters and
    // could not store these 40.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(notes.FieldByName(QStringLiteral("DN_LONG")).AsString(), typed.left(40));
}


// The grid's date cell edits the date: on a date-and-time field the time the field held stays.
TEST(DBGridDateCellTest, ADateTypedIntoTheCellKeepsTheTimeOfADateAndTimeField)
{
    // The expected value is a QVariant, so the comparison covers its kind as well: a date-and-time
    // field must not end up with a bare date.
    struct Case {
        TFieldType type;
        QVariant stored;
        QVariant expected;
    };
    const QDate typed(2026, 3, 6);
    // 14:35:20 must survive the new date. A null has no time to keep, so the result is midnight,
    // and a plain date field takes the date alone.
    const Case cases[] = {
        {ftDateTime, QDateTime(QDate(2026, 3, 5), QTime(14, 35, 20)), QDateTime(typed, QTime(14, 35, 20))},
        {ftDateTime, QVariant(), QDateTime(typed, QTime(0, 0))},
        {ftDate, QDate(2026, 3, 5), typed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        // A new table for each case, since the type of WHEN differs and is fixed when the field is
        // added.
        TdxMemData table;
        table.AddField(QStringLiteral("CODE"), ftString, 5).SetDisplayLabel(QStringLiteral("Κωδικός"));
        table.AddField(QStringLiteral("WHEN"), c.type).SetDisplayLabel(QStringLiteral("Ημερομηνία"));
        table.Open();
        table.Append();
        table.FieldByName(QStringLiteral("CODE")).SetAsString(QStringLiteral("A"));
        table.FieldByName(QStringLiteral("WHEN")).SetValue(c.stored);
        table.Post();
        TDataSource source;
        source.SetDataSet(&table);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *grid = new TDBGrid(&window);
        layout->addWidget(grid);
        grid->SetDataSource(&source);
        window.show();
        window.activateWindow();
        grid->setFocus();
        QApplication::processEvents();

        // Finds the column by its title, because the table's own fields may come before it. If no
        // title matched, the index would be invalid and the editor check below would stop the
        // test.
        int column = 0;
        while (column < grid->model()->columnCount()
               && grid->model()->headerData(column, Qt::Horizontal).toString() != u"Ημερομηνία")
            ++column;
        const QModelIndex cell = grid->model()->index(0, column);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        QApplication::processEvents();
        // The cast gives null for any other kind of editor, so this also checks that the grid
        // opens a date editor for both field types.
        auto *editor = qobject_cast<TDateEdit *>(grid->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        editor->setFocus();
        // Starting on the day lets the eight digits fill the parts in turn: 06, 03 and 2026.
        editor->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(editor, QStringLiteral("06032026"));
        QTest::keyClick(editor, Qt::Key_Tab);
        QApplication::processEvents();
        // Leaving the cell with Tab may or may not have ended the edit, so the record is posted
        // only if it is still open.
        if (table.State() != dsBrowse)
            table.Post();
        const QVariant stored = table.FieldByName(QStringLiteral("WHEN")).Value();
        EXPECT_EQ(stored, c.expected) << stored.toString().toStdString();
    }
}

} // namespace
