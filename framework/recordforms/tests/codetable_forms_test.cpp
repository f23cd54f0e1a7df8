/*
 * Opens code table and parameter windows over a test database, drives them by method calls and key
 * events, and checks the dataset, the grid, the logged message boxes and the committed rows. Small
 * window classes defined here supply just a dataset and the load, save or fill hooks, so that the
 * behaviour under test is that of their base classes. The fixture answers the message boxes from a
 * script and deletes the windows at teardown. Rows that a window must find are inserted and
 * committed before it opens, and committed() is used afterwards to see what a save has stored.
 */
#include <framework/recordforms/AForm.h>
#include <framework/recordforms/DPForm.h>
#include <framework/recordforms/PForm.h>
#include <framework/recordforms/ProjClss.h>
#include <framework/recordforms/VatForm.h>

#include <framework/recordcycle/GenBase.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/data/EAbort.h>
#include <core/ModalResult.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/modaldialoganswerer.h>
#include <testsupport/scriptedanswers.h>
#include <testsupport/typing.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A settings window with one parameter, the APPINFO row "TEST_DECS".
class TDecimalsForm final : public T_ParamForm
{
public:
    TDecimalsForm()
    {
        setWindowTitle(QStringLiteral("Δεκαδικά"));
        // The query yields one row whose VDECS is a placeholder 0. LoadParams overwrites it with
        // the stored setting, so the dataset serves as an edit buffer and SaveParams writes the
        // value back through SetAppInfoInt instead of an update statement.
        PrmFDS->SetSelectSQL(QStringLiteral("SELECT D, CAST(0 AS INTEGER) AS VDECS FROM DUAL"));
        PrmFDS->AddField(QStringLiteral("VDECS"), ftInteger);
    }

    void LoadParams() override
    {
        ++Loads;
        // The 2 is the value used while the setting has not been stored yet, which is what the
        // first opening in the test sees.
        PrmFDS->FieldByName(QStringLiteral("VDECS")).SetAsInteger(GetAppInfoInt(QStringLiteral("TEST_DECS"), 2));
    }
    void SaveParams() override
    {
        SetAppInfoInt(QStringLiteral("TEST_DECS"), PrmFDS->FieldByName(QStringLiteral("VDECS")).AsInteger());
    }

    int Decimals() const { return PrmFDS->FieldByName(QStringLiteral("VDECS")).AsInteger(); }

    // Counts the calls of LoadParams, so a test can tell that the base class made them. The tests
    // ask for at least one, leaving the exact number open.
    int Loads = 0;
};

// Bank notes kept beside the list of banks: the description of the current bank
// edited in a plain line edit.
class TBankNotesForm final : public T_DualParamForm
{
public:
    TBankNotesForm()
    {
        BankFDS = new TFIBDataSet(this);
        BankFDS->SetSelectSQL(QStringLiteral("SELECT * FROM BANK ORDER BY BK_CODE"));
        // The row is found by the old key, and the description is the one column written. No
        // insert or delete statement is given, as the window just edits banks that exist.
        BankFDS->SetModifySQL(QStringLiteral("UPDATE BANK SET BK_DESC = :BK_DESC WHERE BK_ID = :OLD_BK_ID"));
        BankFDS->AddField(QStringLiteral("BK_ID"), ftInteger);
        BankFDS->AddField(QStringLiteral("BK_CODE"), ftString, 3);
        BankFDS->AddField(QStringLiteral("BK_DESC"), ftString, 29);
        // Makes the list of banks the window's master dataset; its current row is the one
        // LoadParams and SaveParams work on.
        MasterSource().SetDataSet(BankFDS);
        // A plain line edit has no link to the dataset. LoadParams copies the description of the
        // current bank into it, SaveParams copies the text back into the field, and the test marks
        // the window as modified itself.
        Notes = new QLineEdit(PanData);
    }

    void LoadParams() override
    {
        ++Loads;
        Notes->setText(BankFDS->FieldByName(QStringLiteral("BK_DESC")).AsString());
    }
    void SaveParams() override { BankFDS->FieldByName(QStringLiteral("BK_DESC")).SetAsString(Notes->text()); }

    TFIBDataSet *BankFDS;
    QLineEdit *Notes;
    int Loads = 0;
};

// A code table over a memory table whose middle column is read-only.
class TMemCodeForm final : public T_AForm
{
public:
    TMemCodeForm()
    {
        Table = new TdxMemData(this);
        Table->AddField(QStringLiteral("A"), ftString, 5);
        // The read-only column stands between two editable ones, so that the navigation test can
        // enter it from either side.
        Table->AddField(QStringLiteral("B"), ftString, 5).SetReadOnly(true);
        Table->AddField(QStringLiteral("C"), ftString, 5);
        MasterSource().SetDataSet(Table);
    }

    void CancelMemData(TDataSet &dataSet) override
    {
        // Counted before the check for rows, so a call that adds nothing is counted too.
        ++Fills;
        // The hook may run more than once. Without this return a second call would append "x" and
        // "y" again, and the test that expects two rows would find four.
        if (!dataSet.IsEmpty())
            return;
        for (const char *value : {"x", "y"}) {
            dataSet.Append();
            dataSet.FieldByName(QStringLiteral("A")).SetAsString(QString::fromLatin1(value));
            dataSet.Post();
        }
    }

    TdxMemData *Table;
    int Fills = 0;
};

// Every message box answered from a script (Yes when it has run out) and logged.
class CodeTableTest : public DataModTest
{
protected:
    void TearDown() override
    {
        // The windows go while the script can still answer a message box and before the base
        // fixture is torn down. One that has already deleted itself left a null QPointer here, and
        // deleting null does nothing.
        for (QWidget *window : windows)
            delete window;
        // Objects released with deleteLater() may still be waiting in the queue; sending the
        // deferred deletes now destroys them before the base teardown.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        answers.Stop();
        DataModTest::TearDown();
    }

    // Creates a window on the heap, shows it and activates it, so that key events sent to the
    // focus widget reach it. The window is recorded for TearDown. The returned reference is good
    // only while the window lives, so a test that makes it close keeps a QPointer as well.
    template <class Form>
    Form &open()
    {
        auto *form = new Form;
        windows.append(form);
        form->show();
        form->activateWindow();
        QApplication::processEvents();
        return *form;
    }

    // Sends one key press to the focus widget if that lies inside the window, and otherwise to the
    // window itself, so a focus left in another window does not swallow the key. sendEvent
    // delivers at once; processEvents then runs whatever the key has queued.
    void key(QWidget &window, int key)
    {
        QWidget *target = QApplication::focusWidget();
        if (!target || !window.isAncestorOf(target))
            target = &window;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QApplication::processEvents();
    }

    QStringList texts() const { return answers.Texts(); }

    QList<QPointer<QWidget>> windows;
    TScriptedAnswers answers{mrYes};
};

TEST_F(CodeTableTest, VatCodesAreCheckedAndANewRowIsSavedCommittedAndSeenAgain)
{
    TVatForm &form = open<TVatForm>();
    ASSERT_NE(form.Controller(), nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Κατηγορίες ΦΠΑ"));
    EXPECT_EQ(form.GetLayout(), fmGrid);
    EXPECT_EQ(form.GetState(), T_GenBase::fsBrowse);
    EXPECT_FALSE(form.MasterGrid->ReadOnly());
    EXPECT_TRUE(form.DataTable->Active());

    form.GoInsert();
    ASSERT_EQ(form.GetState(), T_GenBase::fsInsert);
    TField &code = form.DataTable->FieldByName(QStringLiteral("VAT_CODE"));
    // The validator refuses by throwing out of SetAsString, and the field stays null, so each try
    // starts from the same empty cell. The log is cleared each time so that exactly one message is
    // expected per code.
    for (const char *refused : {"9", "Ι", "z"}) {
        answers.Asked.clear();
        EXPECT_THROW(code.SetAsString(QString::fromUtf8(refused)), EAbort) << refused;
        EXPECT_EQ(texts(), QStringList{QStringLiteral("Μη αποδεκτός κωδικός ΦΠΑ")}) << refused;
        EXPECT_TRUE(code.IsNull()) << refused;
    }
    answers.Asked.clear();
    code.SetAsString(QStringLiteral("β"));
    form.DataTable->FieldByName(QStringLiteral("VAT_DATA")).SetAsFloat(13);
    form.DataTable->FieldByName(QStringLiteral("VAT_DATA2")).SetAsFloat(9);
    EXPECT_TRUE(answers.Asked.isEmpty());

    // The OK click may hide the window or delete it. The QPointer becomes null on deletion, so the
    // check below holds in both cases without touching a dead object; the reference must not be
    // used after this point.
    QPointer<TVatForm> alive(&form);
    form.AFormOKClick();
    QApplication::processEvents();
    EXPECT_TRUE(!alive || !alive->isVisible()) << "the window closes after the save";
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM VAT WHERE VAT_CODE = 'β' AND VAT_DATA2 = 9")).toInt(), 1);

    // Opened again through the window registry, as the menu opens it.
    TFormRegistry registry;
    RegisterVatForm(registry);
    auto *created = qobject_cast<TVatForm *>(registry.Create(QStringLiteral("TVatForm")));
    ASSERT_NE(created, nullptr);
    // This window was not made by open(), so it has to be added here for TearDown to delete it.
    windows.append(created);
    created->show();
    QApplication::processEvents();
    TVatForm &again = *created;
    ASSERT_EQ(again.DataTable->RecordCount(), 1);
    EXPECT_EQ(again.DataTable->FieldByName(QStringLiteral("VAT_CODE")).AsString(), QStringLiteral("β"));
    EXPECT_DOUBLE_EQ(again.DataTable->FieldByName(QStringLiteral("VAT_DATA")).AsFloat(), 13.0);
    // The test never sets VAT_ID, so a positive key shows that it was drawn from the sequence when
    // the row was posted.
    EXPECT_GT(again.DataTable->FieldByName(QStringLiteral("VAT_ID")).AsInteger(), 0);
}

TEST_F(CodeTableTest, AVatCodeAnotherCategoryHoldsIsRefusedStoredOrNot)
{
    TVatForm &form = open<TVatForm>();
    // The field belongs to the dataset and not to a row, so this one reference serves for each new
    // row.
    TField &code = form.DataTable->FieldByName(QStringLiteral("VAT_CODE"));
    const auto addRow = [&](const QString &text, double rate) {
        form.GoInsert();
        code.SetAsString(text);
        form.DataTable->FieldByName(QStringLiteral("VAT_DATA")).SetAsFloat(rate);
        form.DataTable->FieldByName(QStringLiteral("VAT_DATA2")).SetAsFloat(rate);
        // Post keeps the row in the dataset, where the validator finds it; the check of the stored
        // rows comes after the OK click at the end.
        form.DataTable->Post();
    };
    addRow(QStringLiteral("1"), 24);

    // A second new row with the same code, before anything is stored.
    form.GoInsert();
    answers.Asked.clear();
    // The new row is the active one and is skipped, so the match comes from the row posted just
    // before. The exception leaves the cell empty, ready for the "2".
    EXPECT_THROW(code.SetAsString(QStringLiteral("1")), EAbort);
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts().first().startsWith(QStringLiteral("Ο κωδικός υπάρχει ήδη")));
    EXPECT_TRUE(code.IsNull());
    code.SetAsString(QStringLiteral("2"));
    // The row keeps its own code when it is typed again.
    answers.Asked.clear();
    code.SetAsString(QStringLiteral("2"));
    EXPECT_TRUE(answers.Asked.isEmpty());
    form.DataTable->FieldByName(QStringLiteral("VAT_DATA")).SetAsFloat(13);
    form.DataTable->FieldByName(QStringLiteral("VAT_DATA2")).SetAsFloat(9);
    form.DataTable->Post();

    form.AFormOKClick();
    QApplication::processEvents();
    // One row for each code: the refused attempt has left no second "1" behind.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM VAT WHERE VAT_CODE = '1'")).toInt(), 1);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM VAT WHERE VAT_CODE = '2'")).toInt(), 1);
}

// A letter typed into a number cell is refused by a real message box: its event
// loop takes the focus from the cell's editor, which the grid closes meanwhile.
TEST_F(CodeTableTest, ALetterTypedIntoANumberCellIsRefusedAndTheWindowLivesOn)
{
    TVatForm &form = open<TVatForm>();
    form.GoInsert();
    ASSERT_EQ(form.GetState(), T_GenBase::fsInsert);
    TDBGrid &grid = *form.MasterGrid;
    // The column is looked up by field name, so the test does not depend on where the grid puts
    // VAT_DATA. The -1 survives if no column matches, and the assertion stops the test there.
    int rateColumn = -1;
    for (int i = 0; i < grid.model()->columnCount(); ++i) {
        if (grid.Model().FieldAt(i)->FieldName() == u"VAT_DATA")
            rateColumn = i;
    }
    ASSERT_GE(rateColumn, 0);
    grid.setFocus();
    QApplication::processEvents();
    grid.setCurrentIndex(grid.model()->index(grid.currentIndex().row(), rateColumn));

    // This test needs a real box with its own event loop, so the scripted answers are stopped and
    // the non-interactive mode is switched off. The former mode is put back before the assertions
    // below, because a failing ASSERT returns from the test at once and would leave the mode
    // changed for the tests that follow.
    answers.Stop();
    const bool nonInteractive = MessageAnswerer::nonInteractive();
    MessageAnswerer::setNonInteractive(false);
    QStringList shown;
    {
        // Each box that appears has its label texts collected and is then closed with mrOk;
        // without that, its event loop would keep the test waiting. The block limits this answerer
        // to the keys typed inside it.
        ModalDialogAnswerer boxes([&shown](QWidget *box) {
            const QList<QLabel *> labels = box->findChildren<QLabel *>();
            for (const QLabel *label : labels) {
                if (!label->text().isEmpty())
                    shown.append(label->text());
            }
            static_cast<QDialog *>(box)->done(mrOk);
        });
        // With a null target each key goes to the widget that has the focus at that moment, so the
        // letters follow the focus from the grid into the cell's editor.
        QTest::keyClicks(nullptr, QStringLiteral("abc"));
        PressKey(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        // Destroys the editor that the grid has closed meanwhile, so that a later use of it would
        // come out within this test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    MessageAnswerer::setNonInteractive(nonInteractive);

    // Exactly one box: if the loss of focus made the editor submit "abc" a second time, two texts
    // would be listed here.
    ASSERT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.first().contains(QStringLiteral("'abc'"))) << shown.first().toStdString();
    EXPECT_TRUE(form.DataTable->FieldByName(QStringLiteral("VAT_DATA")).IsNull());
    EXPECT_EQ(form.GetState(), T_GenBase::fsInsert);
    // The grid goes on taking what is typed.
    form.activateWindow();
    // The box took the activation away. Keys sent to the focus widget need the window to be active
    // again, so the test waits for it and stops if it does not happen.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    grid.setFocus();
    grid.setCurrentIndex(grid.model()->index(grid.currentIndex().row(), rateColumn));
    QTest::keyClicks(nullptr, QStringLiteral("13"));
    // The cast picks an overload: keyClick takes either a QWidget or a QWindow pointer, and a bare
    // nullptr would be ambiguous. keyClicks has no such choice.
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(form.DataTable->FieldByName(QStringLiteral("VAT_DATA")).AsFloat(), 13.0);
}

// A row typed at full speed, Enter after each cell: every value lands in its own cell.
TEST_F(CodeTableTest, ARowTypedAtFullSpeedKeepsEachValueInItsCell)
{
    TVatForm &form = open<TVatForm>();
    form.GoInsert();
    ASSERT_EQ(form.GetState(), T_GenBase::fsInsert);
    TDBGrid &grid = *form.MasterGrid;
    grid.setFocus();
    QApplication::processEvents();
    for (int i = 0; i < grid.model()->columnCount(); ++i) {
        if (grid.Model().FieldAt(i)->FieldName() == u"VAT_CODE")
            grid.setCurrentIndex(grid.model()->index(grid.currentIndex().row(), i));
    }
    // The loop does not call processEvents() between the cells, so each value must reach its field
    // even with events still queued. The three values belong to VAT_CODE, VAT_DATA and VAT_DATA2
    // in turn, Enter moving on to the next cell.
    for (const char *cell : {"2", "13", "9"}) {
        QTest::keyClicks(nullptr, QString::fromLatin1(cell));
        QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Return);
    }
    QApplication::processEvents();
    TDataSet &row = *form.DataTable;
    EXPECT_EQ(row.FieldByName(QStringLiteral("VAT_CODE")).AsString(), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(row.FieldByName(QStringLiteral("VAT_DATA")).AsFloat(), 13.0);
    EXPECT_DOUBLE_EQ(row.FieldByName(QStringLiteral("VAT_DATA2")).AsFloat(), 9.0);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
}

TEST_F(CodeTableTest, ParameterWindowSavesAChangeOnOkAndShowsItWhenReopened)
{
    TDecimalsForm &form = open<TDecimalsForm>();
    ASSERT_NE(form.Controller(), nullptr);
    EXPECT_EQ(form.GetLayout(), fmRec);
    EXPECT_GE(form.Loads, 1);
    EXPECT_EQ(form.Decimals(), 2);
    EXPECT_FALSE(form.IsModified());

    // The dataset is put in the edit state before the field is changed, and the change alone makes
    // IsModified() true, without a call of SetModified.
    form.PrmFDS->Edit();
    form.PrmFDS->FieldByName(QStringLiteral("VDECS")).SetAsInteger(4);
    EXPECT_TRUE(form.IsModified());
    QPointer<TDecimalsForm> alive(&form);
    form.ParamOKClick();
    QApplication::processEvents();
    // The question is answered Yes by the script, which lets the save go on.
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Να καταχωρηθούν οι μεταβολές;")});
    EXPECT_TRUE(!alive || !alive->isVisible()) << "the window closes after the save";
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM APPINFO WHERE PRM_NAME = 'TEST_DECS'")).toInt(), 1);

    // A second window reads the setting afresh. The 4 must come from the stored row, since
    // LoadParams would give 2 without one.
    TDecimalsForm &again = open<TDecimalsForm>();
    EXPECT_EQ(again.Decimals(), 4);
    EXPECT_FALSE(again.IsModified());
}

TEST_F(CodeTableTest, ParameterWindowIgnoresSearchAndListKeysAndEscapeWithoutChangesCloses)
{
    TDecimalsForm &form = open<TDecimalsForm>();
    const TFormState state = form.GetState();
    key(form, Qt::Key_F3);
    key(form, Qt::Key_F5);
    EXPECT_EQ(form.GetState(), state);
    EXPECT_TRUE(form.isVisible());

    // New and delete leave the one row in place, without a message of their own.
    form.GoDelete();
    // The deletion is asked about and the script answers Yes, and still the row remains.
    EXPECT_EQ(form.PrmFDS->RecordCount(), 1);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Να διαγραφεί η εγγραφή ;")});
    answers.Asked.clear();
    form.GoInsert();
    EXPECT_EQ(form.PrmFDS->RecordCount(), 1);
    EXPECT_TRUE(answers.Asked.isEmpty()) << texts().join(u'|').toStdString();
    // Ends whatever GoInsert began, so that Escape below meets a window without changes and closes
    // it without a question.
    form.GoCancel();

    QPointer<TDecimalsForm> alive(&form);
    key(form, Qt::Key_Escape);
    EXPECT_TRUE(answers.Asked.isEmpty()) << texts().join(u'|').toStdString();
    EXPECT_TRUE(!alive || !alive->isVisible());
}

TEST_F(CodeTableTest, DualParameterWindowLoadsTheCurrentRowAndSavesItsParameters)
{
    {
        // The bank is committed before the window opens, so the dataset has a current row whose
        // description LoadParams can show. The block ends the life of the query before that.
        fb::Query insert(&DataMod->IBTransaction,
                         QStringLiteral("INSERT INTO BANK (BK_ID, BK_CODE, BK_DESC) VALUES (1, '01', 'Πρώτη')"));
        insert.execute();
        DataMod->IBTransaction.commitRetaining();
    }
    TBankNotesForm &form = open<TBankNotesForm>();
    ASSERT_NE(form.Controller(), nullptr);
    EXPECT_EQ(form.GetLayout(), fmDual);
    EXPECT_GE(form.Loads, 1);
    EXPECT_EQ(form.Notes->text(), QStringLiteral("Πρώτη"));
    EXPECT_FALSE(form.IsModified());

    form.Notes->setText(QStringLiteral("Κεντρική"));
    // Setting the text does not reach the dataset, so the window is told of the change here.
    // SaveRecord then has SaveParams copy the text to the field, and the update stores it for bank
    // 1.
    form.SetModified(true);
    EXPECT_TRUE(form.SaveRecord());
    EXPECT_EQ(committed(QStringLiteral("SELECT BK_DESC FROM BANK WHERE BK_ID = 1")).toString(),
              QStringLiteral("Κεντρική"));
}

TEST_F(CodeTableTest, GridNavigationSkipsAReadOnlyColumn)
{
    TMemCodeForm &form = open<TMemCodeForm>();
    ASSERT_NE(form.Controller(), nullptr);
    EXPECT_GE(form.Fills, 1);
    ASSERT_EQ(form.Table->RecordCount(), 2);
    TDBGrid &grid = *form.MasterGrid;
    grid.setFocus();
    QApplication::processEvents();
    const auto column = [&grid](const char *name) {
        for (int i = 0; i < grid.model()->columnCount(); ++i)
            if (grid.Model().FieldAt(i)->FieldName() == QLatin1String(name))
                return i;
        return -1;
    };
    const int a = column("A");
    const int b = column("B");
    const int c = column("C");
    // The skip can be seen only if the read-only B stands directly between A and C, so the order
    // of the columns is made certain first.
    ASSERT_EQ(b, a + 1);
    ASSERT_EQ(c, b + 1);
    // Starting from A gives the next move its direction: entering B from the left goes on to C.
    grid.setCurrentIndex(grid.model()->index(0, a));
    grid.setCurrentIndex(grid.model()->index(0, b));
    EXPECT_EQ(grid.currentIndex().column(), c);
    // The same target is now entered from C, on the right, so the skip goes the other way and ends
    // on A.
    grid.setCurrentIndex(grid.model()->index(0, b));
    EXPECT_EQ(grid.currentIndex().column(), a);
}

// In "Κατηγορίες ΦΠΑ", empty as a new database has it or with a row, Down and Insert
// start a new row, and so does Tab, in the empty table or from the last row's last
// cell; the cursor goes on the new row.
TEST_F(CodeTableTest, DownTabAndInsertStartANewVatRowEmptyTableOrNot)
{
    struct Case
    {
        const char *Name;
        Qt::Key Key;
        bool LastColumn;
    };
    // The empty table must come first, because the row committed in the second pass stays in the
    // table for the remaining cases.
    for (const bool filled : {false, true}) {
        if (filled) {
            fb::Query insert(&DataMod->IBTransaction, QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, "
                                                                     "VAT_DATA2) VALUES (1, '1', 24, 17)"));
            insert.execute();
            DataMod->IBTransaction.commitRetaining();
        }
        for (const Case c : {Case{"Down", Qt::Key_Down, false}, Case{"Tab", Qt::Key_Tab, true},
                             Case{"Insert", Qt::Key_Insert, false}}) {
            const std::string name = std::string(c.Name) + (filled ? " on a row" : " on the empty table");
            TVatForm &form = open<TVatForm>();
            TDBGrid &grid = *form.MasterGrid;
            const int rows = form.DataTable->RecordCount();
            ASSERT_EQ(rows, filled ? 1 : 0) << name;
            grid.setFocus();
            QApplication::processEvents();
            if (filled) {
                // For Tab each visible column replaces the one before, leaving the last. Otherwise
                // the first visible column above 0 is kept, as 0 also means that none has been
                // chosen: with column 0 hidden, 1 is taken and 2 is then passed over.
                int column = 0;
                for (int i = 0; i < grid.model()->columnCount(); ++i)
                    if (!grid.isColumnHidden(i) && (c.LastColumn || column == 0))
                        column = i;
                grid.setCurrentIndex(grid.model()->index(rows - 1, column));
                QApplication::processEvents();
            }

            QTest::keyClick(static_cast<QWidget *>(nullptr), c.Key);
            QApplication::processEvents();

            EXPECT_EQ(form.DataTable->State(), dsInsert) << name;
            // One row more than before, with the cursor on it: from one stored row the grid goes
            // to two, and the current index is 1, counting from 0.
            EXPECT_EQ(grid.model()->rowCount(), rows + 1) << name;
            EXPECT_EQ(grid.currentIndex().row(), rows) << name;
            EXPECT_TRUE(texts().isEmpty()) << name << ": " << texts().join(u'|').toStdString();
            answers.Asked.clear();
            // The new row is dropped before the window closes, so the next case finds the table as
            // this one did.
            form.DataTable->Cancel();
            form.close();
            QApplication::processEvents();
        }
    }
}

// A row typed into a filled "Κατηγορίες ΦΠΑ" with Tab after each cell: the Tab from the
// last cell takes that cell, keeps the row and starts the next one. So does a Tab that
// reaches the grid while the last cell's editor is still open (as one resent for an
// Enter does); Enter on the last cell stays on the row.
TEST_F(CodeTableTest, TabFromTheLastCellTakesItAndStartsTheNextRow)
{
    fb::Query insert(&DataMod->IBTransaction,
                     QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, '1', 24, 17)"));
    insert.execute();
    DataMod->IBTransaction.commitRetaining();
    struct Case
    {
        const char *Name;
        const char *Code;
        bool TabToTheGrid;
        Qt::Key Last;
        bool NewRow;
    };
    // Each code differs from the stored "1", which the form's validator would refuse as a
    // duplicate.
    for (const Case c : {Case{"Tab into the cell", "2", false, Qt::Key_Tab, true},
                         Case{"Tab to the grid", "3", true, Qt::Key_Tab, true},
                         Case{"Enter", "4", false, Qt::Key_Return, false}}) {
        TVatForm &form = open<TVatForm>();
        TDBGrid &grid = *form.MasterGrid;
        const int stored = form.DataTable->RecordCount();
        grid.setFocus();
        QApplication::processEvents();
        QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Down);
        ASSERT_EQ(grid.model()->rowCount(), stored + 1) << c.Name;
        // The first two cells are left with Tab. The "9" after the loop stays in its open editor,
        // and the key under test decides what becomes of it.
        for (const char *cell : {c.Code, "13"}) {
            QTest::keyClicks(nullptr, QString::fromLatin1(cell));
            QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Tab);
        }
        QTest::keyClicks(nullptr, QStringLiteral("9"));
        // Makes sure that the "9" went into the last cell; anywhere else a Tab would simply move
        // to the next one and prove nothing.
        ASSERT_TRUE(grid.AtLastWalkStop()) << c.Name;
        if (c.TabToTheGrid) {
            // Sent straight to the grid and past the editor that has the focus, unlike keyClick
            // with a null target.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(&grid, &tab);
        } else {
            QTest::keyClick(static_cast<QWidget *>(nullptr), c.Last);
        }
        QApplication::processEvents();

        EXPECT_TRUE(texts().isEmpty()) << c.Name << ": " << texts().join(u'|').toStdString();
        // With one stored row, Tab gives three rows, the stored one, the typed one and a new one,
        // while Enter gives two. The cursor is on the last of them in both cases.
        const int rows = stored + (c.NewRow ? 2 : 1);
        EXPECT_EQ(grid.model()->rowCount(), rows) << c.Name;
        EXPECT_EQ(grid.currentIndex().row(), rows - 1) << c.Name;
        TDataSet &table = *form.DataTable;
        // Rows count from 0, so the typed row has the index stored, whether or not the cursor has
        // moved on to a next row.
        EXPECT_EQ(table.ValueAt(stored, table.FieldByName(QStringLiteral("VAT_CODE"))).toString(),
                  QString::fromLatin1(c.Code))
            << c.Name;
        EXPECT_DOUBLE_EQ(table.ValueAt(stored, table.FieldByName(QStringLiteral("VAT_DATA"))).toDouble(), 13.0)
            << c.Name;
        EXPECT_DOUBLE_EQ(table.ValueAt(stored, table.FieldByName(QStringLiteral("VAT_DATA2"))).toDouble(), 9.0)
            << c.Name;
        // Closed without saving: the next case starts from the stored row alone.
        answers = {mrNo};
        form.close();
        QApplication::processEvents();
        answers.Asked.clear();
    }
}

} // namespace
