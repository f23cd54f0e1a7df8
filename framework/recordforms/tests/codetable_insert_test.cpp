/*
 * Drives a VAT code table window by method calls, clicks and key strokes, and compares what the
 * window holds with what the database has committed. The base fixture stores two rows, opens the
 * window and logs the messages it answers; a derived fixture adds a unique index first, so that
 * the server can refuse a save. Its tests then correct the refused row and save again, once for
 * each way of saving. Focus and cell editors change through Qt events, so the steps run the event
 * loop before they look at the result.
 */
#include <framework/recordforms/VatForm.h>

#include <framework/recordcycle/GenBase.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ModalResult.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/typing.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The VAT window over a table that already holds two categories, every message
// answered Yes and logged.
class CodeTableInsertTest : public DataModTest
{
protected:
    // The answerer exists before the window is built, so a message raised while it opens is
    // answered too. The rows are committed and PrepareTable has run by then, so the window starts
    // from the finished table.
    void SetUp() override
    {
        DataModTest::SetUp();
        m_answerer = std::make_unique<MessageAnswerer>([this](const MessageRequest &request) {
            shown.append(request.text);
            return int(mrYes);
        });
        // Each string is one VALUES tuple joined to the INSERT text. The codes '1' and 'A' differ,
        // as the unique index of the derived fixture requires.
        for (const char *row : {"(GEN_ID(VAT_SEQ, 1), '1', 24, 17, 1)", "(GEN_ID(VAT_SEQ, 1), 'A', 13, 9, 1)"}) {
            fb::Query insert(&DataMod->IBTransaction,
                             QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) VALUES ")
                                 + QString::fromLatin1(row));
            insert.execute();
        }
        // Ends this transaction so that PrepareTable, working in one of its own, finds the rows
        // committed; a fresh one is started before the window is created.
        DataMod->IBTransaction.commit();
        PrepareTable(DataMod->IBase);
        DataMod->IBTransaction.start();

        form = new TVatForm;
        form->show();
        form->activateWindow();
        QApplication::processEvents();
    }

    // Changes the table before the window opens.
    virtual void PrepareTable(fb::Connection &) {}

    // The window goes while the data module and the answerer still exist. If it was already
    // deleted, the QPointer is null and the delete does nothing. Deferred deletes are sent by
    // hand, since Qt otherwise holds them until control returns to an event loop.
    void TearDown() override
    {
        delete form;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_answerer.reset();
        DataModTest::TearDown();
    }

    // Finds the column by field name, so the tests don't depend on the grid's column order. A
    // field without a column gives -1, which makes no valid model index.
    int column(const char *name) const
    {
        const TDBGrid &grid = *form->MasterGrid;
        for (int i = 0; i < grid.model()->columnCount(); ++i)
            if (grid.Model().FieldAt(i)->FieldName() == QLatin1String(name))
                return i;
        return -1;
    }

    // Types text into the open cell editor and leaves the cell with Tab.
    void type(const QString &text)
    {
        QWidget *editor = QApplication::focusWidget();
        ASSERT_NE(qobject_cast<QLineEdit *>(editor), nullptr);
        TypeText(editor, text);
        PressKey(editor, Qt::Key_Tab);
        QApplication::processEvents();
    }

    // Read in a transaction of its own: only what the window committed is seen.
    QVariant committed(const QString &sql)
    {
        fb::Transaction read(&DataMod->IBase);
        // With rec_version the read gets the last committed version of a row even while another
        // transaction has changed it; nowait makes a conflict fail at once instead of hanging the
        // test.
        read.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
        return fb::SelectValue(read, sql);
    }

    // Turns null when the window is deleted, so a test can still ask about it after a save that
    // closes it.
    QPointer<TVatForm> form;
    QStringList shown;

private:
    std::unique_ptr<MessageAnswerer> m_answerer;
};

// Rows count from zero: with two stored rows the insert raises the count to 3 and the new row is
// row 2.
TEST_F(CodeTableInsertTest, NewRecordWhileACellIsEditedAppendsARowThatStaysUntilSaved)
{
    TDBGrid &grid = *form->MasterGrid;
    TFIBDataSet &table = *form->DataTable;
    ASSERT_EQ(table.RecordCount(), 2);
    const int code = column("VAT_CODE");
    ASSERT_GE(code, 0);

    grid.setFocus();
    const QModelIndex first = grid.model()->index(0, code);
    grid.setCurrentIndex(first);
    grid.edit(first);
    QApplication::processEvents();
    ASSERT_NE(qobject_cast<QLineEdit *>(grid.indexWidget(first)), nullptr) << "a cell editor is open";

    form->GoInsert();
    QApplication::processEvents();
    EXPECT_EQ(form->GetState(), T_GenBase::fsInsert);
    ASSERT_EQ(table.State(), dsInsert);
    ASSERT_EQ(table.RecordCount(), 3);
    EXPECT_EQ(table.ActiveRow(), 2) << "the new row goes at the end";
    EXPECT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();

    grid.setFocus();
    const QModelIndex added = grid.model()->index(2, code);
    grid.setCurrentIndex(added);
    grid.edit(added);
    QApplication::processEvents();
    type(QStringLiteral("β"));
    EXPECT_EQ(table.State(), dsInsert) << "leaving the cell keeps the row in insert";
    EXPECT_EQ(table.FieldByName(QStringLiteral("VAT_CODE")).AsString(), QStringLiteral("β"));
    table.FieldByName(QStringLiteral("VAT_DATA2")).SetAsFloat(9);

    form->AFormOKClick();
    QApplication::processEvents();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM VAT WHERE VAT_CODE = 'β' AND VAT_DATA2 = 9")).toInt(), 1);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM VAT")).toInt(), 3);
}

// "Νέα Εγγραφή" from the tool bar, then the row typed at full speed into whatever has
// the focus: the first key is the code's, and no category is stored without a code.
TEST_F(CodeTableInsertTest, TheFirstKeyAfterNewRecordIsTheCode)
{
    form->ToolNew->click();
    QApplication::processEvents();
    ASSERT_EQ(form->DataTable->State(), dsInsert);
    // Given no widget, QTest sends the keys to whatever has the focus at that moment. If the
    // cursor started in another column, the B would land there and the check of VAT_CODE would
    // fail.
    QTest::keyClicks(nullptr, QStringLiteral("B"));
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Return);
    QApplication::processEvents();
    QTest::keyClicks(nullptr, QStringLiteral("6"));
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Return);
    QApplication::processEvents();
    QTest::keyClicks(nullptr, QStringLiteral("4"));
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(form->DataTable->FieldByName(QStringLiteral("VAT_CODE")).AsString(), QStringLiteral("B"))
        << shown.join(u'|').toStdString();
    form->AFormOKClick();
    QApplication::processEvents();
    EXPECT_EQ(
        committed(QStringLiteral("SELECT COUNT(*) FROM VAT WHERE VAT_CODE IS NULL OR VAT_CODE = ''")).toInt(),
        0);
    // One string checks all three cells, so a value typed into the wrong column shows. In SQL a
    // null part makes the whole concatenation null, so an unfilled cell fails too.
    EXPECT_EQ(
        committed(
            QStringLiteral(
                "SELECT VAT_CODE || '/' || CAST(VAT_DATA AS INTEGER) || '/' || CAST(VAT_DATA2 AS INTEGER) "
                "FROM VAT WHERE VAT_CODE = 'B'"))
            .toString()
            .toStdString(),
        "B/6/4");
}

} // namespace

namespace {

// How the user saves the VAT window: its OK button or closing it (and answering Yes).
enum class TSaveRoute { OkButton, CloseWindow };

// A VAT table that refuses a code already in use, so that a save can fail on the
// server after the rows were posted into the window's cache.
class RefusedSaveTest : public CodeTableInsertTest, public ::testing::WithParamInterface<TSaveRoute>
{
protected:
    void PrepareTable(fb::Connection &database) override
    {
        fb::Transaction setup(&database);
        setup.start();
        fb::Query index(&setup, QStringLiteral("CREATE UNIQUE INDEX VAT_UQ_CODE ON VAT (VAT_CODE)"));
        index.execute();
        setup.commit();
    }

    // Types text into the code cell of a row, as the user does.
    void typeCode(int row, const QString &text)
    {
        TDBGrid &grid = *form->MasterGrid;
        grid.setFocus();
        const QModelIndex cell = grid.model()->index(row, column("VAT_CODE"));
        grid.setCurrentIndex(cell);
        grid.edit(cell);
        QApplication::processEvents();
        // Selecting the old code makes the typed one replace it: E becomes C, not EC. Without an
        // editor, the check in type() reports the failure.
        if (auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            editor->selectAll();
        type(text);
    }

    // Relies on GoInsert() appending: after the two stored rows, the first call types into row 2
    // and the second into row 3. The 4 in VAT_DATA2 marks these rows for the queries that count
    // them later.
    void newRow(const QString &code)
    {
        form->GoInsert();
        QApplication::processEvents();
        typeCode(form->DataTable->RecordCount() - 1, code);
        form->DataTable->FieldByName(QStringLiteral("VAT_DATA2")).SetAsFloat(4);
    }

    // Closing may bring up a question, which the answerer answers with Yes. The window may be gone
    // afterwards, so callers test form before using it.
    void save()
    {
        if (GetParam() == TSaveRoute::OkButton)
            form->BtnOK->click();
        else
            form->close();
        QApplication::processEvents();
    }

    // Compares only the start of each message, and searches the whole log. A test must clear shown
    // before a second save, or the first refusal would count again.
    bool refused() const
    {
        return std::any_of(shown.cbegin(), shown.cend(),
                           [](const QString &text) { return text.startsWith(QStringLiteral("Η εγγραφή υπάρχει στο αρχείο")); });
    }
};

// The table holds 1, A and the other station's E, so 3 rows are committed; the window holds 1, A,
// E and D, so 4. The count staying at 3 shows that D was not stored without E. Once row 2 becomes
// C, both new rows go in and the count is 5.
TEST_P(RefusedSaveTest, CorrectedRowsSaveAfterARefusedSave)
{
    // Another station stores code E after the window was opened: the window does not
    // see it, the server refuses it.
    fb::Query other(&DataMod->IBTransaction, QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, "
                                                            "REC_VERSION) VALUES (GEN_ID(VAT_SEQ, 1), 'E', 6, 4, 1)"));
    other.execute();
    DataMod->IBTransaction.commitRetaining();
    newRow(QStringLiteral("E"));
    newRow(QStringLiteral("D"));
    save();
    ASSERT_TRUE(refused()) << shown.join(u'|').toStdString();
    ASSERT_TRUE(form && form->isVisible()) << "the window stays open with the rows";
    EXPECT_EQ(form->DataTable->RecordCount(), 4);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM VAT")).toInt(), 3);

    shown.clear();
    typeCode(2, QStringLiteral("C"));
    save();
    EXPECT_FALSE(refused()) << shown.join(u'|').toStdString();
    EXPECT_TRUE(!form || !form->isVisible()) << "the window closes after the save";
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM VAT WHERE VAT_CODE IN ('C', 'D') AND VAT_DATA2 = 4")).toInt(), 2);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM VAT")).toInt(), 5);
}

// Four new rows, the third refused by the server: the rows before it were already
// sent when the save failed, and the corrected save stores all four once.
TEST_P(RefusedSaveTest, FourNewRowsWithTheThirdRefusedAreAllStoredOnceCorrected)
{
    fb::Query other(&DataMod->IBTransaction,
        QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, "
                       "REC_VERSION) VALUES (GEN_ID(VAT_SEQ, 1), 'E', 6, 4, 1)"));
    other.execute();
    DataMod->IBTransaction.commitRetaining();
    for (const char *code : { "F", "G", "E", "H" })
        newRow(QString::fromLatin1(code));
    save();
    ASSERT_TRUE(refused()) << shown.join(u'|').toStdString();
    ASSERT_TRUE(form && form->isVisible());
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM VAT")).toInt(), 3);

    shown.clear();
    // The window's rows are 1, A, F, G, E, H, so the refused E is row 4.
    typeCode(4, QStringLiteral("C"));
    save();
    EXPECT_FALSE(refused()) << shown.join(u'|').toStdString();
    EXPECT_TRUE(!form || !form->isVisible()) << "the window closes after the save";
    // The other station's E also has 4 in VAT_DATA2 and is left out by its code. A row sent twice
    // would show up here, or in the total of 3 + 4 = 7.
    EXPECT_EQ(committed(QStringLiteral(
                            "SELECT LIST(VAT_CODE, ',') FROM (SELECT VAT_CODE FROM VAT WHERE VAT_DATA2 = 4 "
                            "AND VAT_CODE <> 'E' ORDER BY VAT_CODE)"))
                  .toString(),
        QStringLiteral("C,F,G,H"));
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM VAT")).toInt(), 7);
}

// Runs each test of the suite once for each route; the returned text ends the test's name, so it
// must be unique and hold no blanks.
INSTANTIATE_TEST_SUITE_P(Routes, RefusedSaveTest, ::testing::Values(TSaveRoute::OkButton, TSaveRoute::CloseWindow),
                         [](const ::testing::TestParamInfo<TSaveRoute> &info) {
                             return info.param == TSaveRoute::OkButton ? "OkButton" : "CloseWindow";
                         });

} // namespace
