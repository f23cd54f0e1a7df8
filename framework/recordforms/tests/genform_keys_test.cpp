/*
 * Checks the keys and buttons of a record window against a real database: searching, moving
 * between fields, inserting, deleting, saving, cancelling and closing. Each test opens the bank
 * window with a layout tag and an open mode, where mode 0 starts a new record and mode 1 starts on
 * existing ones. It scripts the answers to the message boxes, acts, and then compares the
 * questions asked, the window state and the rows read back through committed(). The answers must
 * be set before the key or click that asks.
 */
#include "genform_fixture.h"

#include <framework/recordcycle/GenBase.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Reads the dataset's current record, so it tells which bank the window stands on even while the
// list is shown.
QString code(const TBankForm &f)
{
    return f.BankFDS->FieldByName(QStringLiteral("BK_CODE")).AsString();
}

TEST_F(GenFormTest, F3SearchesAndF5ShowsTheList)
{
    TBankForm &f = open(0, 0);
    ASSERT_EQ(f.GetState(), T_GenBase::fsInsert);
    // A single scripted answer, which the F3 search below uses up.
    f.FilterAnswers = {QStringLiteral("BK.BK_CODE = '02'")};
    key(Qt::Key_F3);
    EXPECT_EQ(f.FilterShown, 1);
    // One match: the record page.
    EXPECT_EQ(f.GetState(), T_GenBase::fsBrowse);
    EXPECT_EQ(f.GetView(), T_GenBase::pgRecord);
    EXPECT_EQ(code(f), QStringLiteral("02"));

    key(Qt::Key_F5);
    EXPECT_EQ(f.GetView(), T_GenBase::pgList);
    // F5 shows the result of the search and not the whole table, so one bank of three is listed.
    // Nothing had been typed into the new record, so leaving it raised no question.
    EXPECT_EQ(f.BankFDS->RecordCount(), 1);
    EXPECT_TRUE(answers.Asked.isEmpty());
}

// Typed at full speed, as a user types: each key lands in the field it was meant for.
TEST_F(GenFormTest, TabAndEnterMoveToTheNextFieldOfTheRecordPage)
{
    TBankForm &f = open(0, 0);
    ASSERT_EQ(f.GetState(), T_GenBase::fsInsert);
    struct Case
    {
        Qt::Key move;
        const char *code;
        const char *desc;
    };
    // The second pass types over what the first one left, which is why each field is selected
    // before typing. 77 becomes 78 and New becomes Other.
    for (const Case &c : {Case{Qt::Key_Tab, "77", "New"}, Case{Qt::Key_Return, "78", "Other"}}) {
        f.CodeEdit->setFocus();
        f.CodeEdit->selectAll();
        // With a null widget QTest sends each key to whatever has the focus at that moment, as a
        // keyboard does. No events are processed between the keys, so a focus move that was merely
        // queued would send the description into the code field.
        QTest::keyClicks(nullptr, QString::fromUtf8(c.code));
        // The cast picks the QWidget overload; a bare nullptr would fit the QWindow one as well.
        QTest::keyClick(static_cast<QWidget *>(nullptr), c.move);
        EXPECT_TRUE(f.DescEdit->hasFocus()) << c.code;
        f.DescEdit->selectAll();
        QTest::keyClicks(nullptr, QString::fromUtf8(c.desc));
        QTest::keyClick(static_cast<QWidget *>(nullptr), c.move);
        QApplication::processEvents();
        EXPECT_FALSE(f.DescEdit->hasFocus()) << c.code;
        EXPECT_EQ(f.BankFDS->FieldByName(QStringLiteral("BK_CODE")).AsString(), QString::fromUtf8(c.code));
        EXPECT_EQ(f.BankFDS->FieldByName(QStringLiteral("BK_DESC")).AsString(), QString::fromUtf8(c.desc));
    }
}

TEST_F(GenFormTest, EnterOnTheListOpensTheChosenRecord)
{
    TBankForm &f = open(1, 1);
    f.MasterGrid->setFocus();
    // Moves off the first bank, so that opening "02" proves Enter took the current row and not
    // just the first.
    f.BankFDS->Next();
    key(Qt::Key_Return);
    EXPECT_EQ(f.GetView(), T_GenBase::pgRecord);
    EXPECT_EQ(code(f), QStringLiteral("02"));
    // OK on the record page of a browsed record changes nothing and stays.
    f.BtnOK->click();
    EXPECT_EQ(f.GetState(), T_GenBase::fsBrowse);
    EXPECT_TRUE(answers.Asked.isEmpty());
}

TEST_F(GenFormTest, CtrlDeleteAsksAndDeletesWithCommit)
{
    TBankForm &f = open(0, 1);
    ASSERT_EQ(code(f), QStringLiteral("01"));
    answers = {mrNo};
    key(Qt::Key_Delete, Qt::ControlModifier);
    // The answer No must leave the table at its three rows. Only the second round, answered Yes,
    // removes bank 01.
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Να διαγραφεί η εγγραφή ;")});
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM BANK")).toInt(), 3);

    answers = {mrYes};
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM BANK WHERE BK_CODE = '01'")).toInt(), 0);
    EXPECT_EQ(f.GetView(), T_GenBase::pgList);
    EXPECT_FALSE(f.ToolDelete->isChecked());
}

// Insert is pressed twice. From an existing record it starts a new one without asking; on a new
// record that has been filled in, it first offers to save it.
TEST_F(GenFormTest, InsertStartsANewRecordAndSavesTheOneBeingEntered)
{
    TBankForm &f = open(0, 1);
    key(Qt::Key_Insert);
    ASSERT_EQ(f.GetState(), T_GenBase::fsInsert);
    EXPECT_TRUE(answers.Asked.isEmpty());

    setField("BK_CODE", QStringLiteral("77"));
    setField("BK_DESC", QStringLiteral("Νέα"));
    answers = {mrYes};
    key(Qt::Key_Insert);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Να καταχωρηθεί η εγγραφή;")});
    EXPECT_EQ(committed(QStringLiteral("SELECT BK_DESC FROM BANK WHERE BK_CODE = '77'")).toString(), QStringLiteral("Νέα"));
    // Continuous entry: the next new record is ready.
    EXPECT_EQ(f.GetState(), T_GenBase::fsInsert);
    EXPECT_EQ(f.BankFDS->State(), dsInsert);
}

TEST_F(GenFormTest, EscapeClosesAnUnchangedWindow)
{
    TBankForm &f = open(1, 1);
    key(Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
}

// Escape on a changed record saves it with its commit, whatever the layout.
TEST_F(GenFormTest, EscapeSavesAChangedRecordInEveryLayout)
{
    for (const int layoutTag : {0, 2, 3}) {
        SCOPED_TRACE(layoutTag);
        // The log is shared by the passes, so it is emptied to let the check below see only this
        // layout's question.
        answers.Asked.clear();
        TBankForm &f = open(layoutTag, 1);
        f.Controller()->RunAction(T_GenBase::acEdit, T_GenBase::pgRecord);
        // The text carries the layout tag because the passes edit the same bank. With one fixed
        // name, the second pass would find the value already there and change nothing.
        const QString name = QStringLiteral("Αλλαγή %1").arg(layoutTag);
        setField("BK_DESC", name);
        f.DescEdit->setFocus();
        answers = {mrYes};
        key(Qt::Key_Escape);
        EXPECT_EQ(texts(), QStringList{QStringLiteral("Να καταχωρηθούν οι μεταβολές;")});
        EXPECT_EQ(committed(QStringLiteral("SELECT BK_DESC FROM BANK WHERE BK_CODE = '01'")).toString(), name);
        // The Escape that saves does not close the window as well, unlike Escape on an unchanged
        // one.
        EXPECT_TRUE(f.isVisible());
    }
}

// A new record saved by OK is applied and committed in every layout.
class GenFormOkTest : public GenFormTest, public ::testing::WithParamInterface<int>
{
};

// Runs once for each layout tag listed below. Open mode 0 puts the window straight into a new
// record, so no edit action is needed before the fields are set.
TEST_P(GenFormOkTest, OkSavesAndCommitsANewRecord)
{
    TBankForm &f = open(GetParam(), 0);
    ASSERT_EQ(f.GetState(), T_GenBase::fsInsert);
    setField("BK_CODE", QStringLiteral("55"));
    setField("BK_DESC", QStringLiteral("Με OK"));
    answers = {mrYes};
    f.BtnOK->click();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Να καταχωρηθεί η εγγραφή;")});
    EXPECT_EQ(committed(QStringLiteral("SELECT BK_DESC FROM BANK WHERE BK_CODE = '55'")).toString(), QStringLiteral("Με OK"));
    EXPECT_FALSE(f.IsModified());
}

INSTANTIATE_TEST_SUITE_P(Layouts, GenFormOkTest, ::testing::Values(0, 1, 2, 3));

// Here Yes means giving the changes up, while the same answer to the Escape question saves them.
// The description must return to its stored value and the window must stay open.
TEST_F(GenFormTest, CancelButtonCancelsTheChangesInsteadOfClosing)
{
    TBankForm &f = open(0, 1);
    f.Controller()->RunAction(T_GenBase::acEdit, T_GenBase::pgRecord);
    setField("BK_DESC", QStringLiteral("Λάθος"));
    answers = {mrYes};
    f.BtnCancel->click();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Να ακυρωθούν οι μεταβολές ;")});
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.GetState(), T_GenBase::fsBrowse);
    EXPECT_EQ(f.BankFDS->FieldByName(QStringLiteral("BK_DESC")).AsString(), QStringLiteral("Πρώτη"));
}

TEST_F(GenFormTest, ClosingAChangedWindowAsksAndCanBeRefused)
{
    TBankForm &f = open(2, 1);
    f.Controller()->RunAction(T_GenBase::acEdit, T_GenBase::pgRecord);
    setField("BK_DESC", QStringLiteral("Κλείσιμο"));
    // A refused close leaves the edit pending, which is why the second close() asks again and can
    // still save the change.
    answers = {mrCancel};
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    answers = {mrYes};
    EXPECT_TRUE(f.close());
    EXPECT_EQ(committed(QStringLiteral("SELECT BK_DESC FROM BANK WHERE BK_CODE = '01'")).toString(),
              QStringLiteral("Κλείσιμο"));
}

TEST_F(GenFormTest, ShowRecordModalOpensOnTheMatchingRecordAndIgnoresF3F5)
{
    struct Row
    {
        const char *condition;
        TFormState state;
        const char *code;
    };
    // Code 02 exists, so the window opens on it for browsing. Code 99 does not, so the window
    // opens on a new record whose code is empty.
    const Row rows[] = {{"BK.BK_CODE = '02'", T_GenBase::fsBrowse, "02"}, {"BK.BK_CODE = '99'", T_GenBase::fsInsert, ""}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.condition);
        TBankForm &f = create(1, 1);
        // An answer is kept ready so that an F3 that did get through would run a search and raise
        // FilterShown.
        f.FilterAnswers = {QStringLiteral("1=1")};
        TFormState state = 0;
        int view = 0;
        // Starts at -1 so that the final check for 0 also fails if the timer's code never ran.
        int searches = -1;
        QString seen;
        // ShowRecordModal() does not return until the window closes, so the steps are queued
        // beforehand and run inside its event loop. The results are copied to locals because the
        // window is gone when they are checked.
        QTimer::singleShot(0, &f, [&] {
            key(Qt::Key_F3);
            key(Qt::Key_F5);
            state = f.GetState();
            view = f.GetView();
            seen = code(f);
            searches = f.FilterShown;
            // Unsaved input is dropped and questions are turned off, so that close() cannot stop
            // at a message box and leave the modal call waiting.
            f.SetSaveWithoutQuestion(true);
            f.BankFDS->Cancel();
            f.close();
        });
        f.ShowRecordModal(QString::fromLatin1(row.condition));
        EXPECT_EQ(state, row.state);
        EXPECT_EQ(view, T_GenBase::pgRecord);
        EXPECT_EQ(seen, QString::fromLatin1(row.code));
        EXPECT_EQ(searches, 0);
        // The modal window deletes itself through a deferred deletion, which is carried out here.
        // From then on f refers to a destroyed object, so only the QPointer is examined.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull());
        EXPECT_TRUE(answers.Asked.isEmpty());
    }
}

} // namespace
