/*
 * Drives the record cycle through new, edit, save, cancel, delete and search on a form with a
 * master and its lines, and compares what the user is asked with what the database holds
 * afterwards. Answers to the questions are queued before an action runs, and the messages shown
 * are collected in answers.Asked. The committed() checks tell stored data from changes still held
 * by the window. The later tests add a second connection that locks the row being saved, to check
 * waiting, retrying and refusing.
 */
#include "recordcyclefixture.h"

#include <core/data/field.h>
#include <core/data/DataMod.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/environment.h>
#include <core/data/EAbort.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// Follows one record with a line from the first typed field to the stored rows, and then checks
// that entry goes on with a fresh record.
TEST_F(RecordCycleTest, NewRecordSavedWithItsLineCommitsAndStartsAnotherRecord)
{
    T_GenBase &gb = open();
    ASSERT_TRUE(gb.RunAction(T_GenBase::acLeave, T_GenBase::pgList));
    ASSERT_TRUE(gb.RunAction(T_GenBase::acNew, T_GenBase::pgRecord));
    EXPECT_EQ(gb.State(), T_GenBase::fsInsert);
    EXPECT_EQ(gb.Page(), T_GenBase::pgRecord);
    setField("RI_CODE", QStringLiteral("N1"));
    setField("RI_NAME", QStringLiteral("Νέο"));
    // The first change already gave the record its key, company and computer.
    const int key = form->Master.FieldByName(QStringLiteral("RI_ID")).AsInteger();
    EXPECT_GT(key, 100);
    EXPECT_EQ(form->Master.FieldByName(QStringLiteral("PC_NAME")).AsString(), GetPCName());

    form->Lines.Append();
    form->Lines.FieldByName(QStringLiteral("RL_TEXT")).SetAsString(QStringLiteral("Γραμμή νέου"));
    // The test sets only the line's text; key, company and computer come from the cycle. Without
    // the master's key the line could not be found under the record after the save.
    EXPECT_EQ(form->Lines.FieldByName(QStringLiteral("RI_ID")).AsInteger(), key);
    EXPECT_EQ(form->Lines.FieldByName(QStringLiteral("COM_ID")).AsInteger(), 1);
    EXPECT_EQ(form->Lines.FieldByName(QStringLiteral("PC_NAME")).AsString(), GetPCName());
    form->Lines.Post();
    // The one row was there before: a posted line is not yet committed data.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM RCLINE")).toInt(), 1);

    answers = {mrYes};
    EXPECT_TRUE(gb.RunAction(T_GenBase::acSave, T_GenBase::pgKeep));
    EXPECT_EQ(texts(answers.Asked), QStringList{QStringLiteral("Να καταχωρηθεί η εγγραφή;")});
    // Both tables are read by the key given at the first change, so the save must have kept it for
    // the record and its line.
    const QString where = QStringLiteral(" WHERE RI_ID = ") + QString::number(key);
    EXPECT_EQ(committed(QStringLiteral("SELECT RI_NAME || '/' || COM_ID || '/' || PC_NAME FROM RCITEM") + where).toString(),
              QStringLiteral("Νέο/1/") + GetPCName());
    EXPECT_EQ(committed(QStringLiteral("SELECT RL_TEXT FROM RCLINE") + where).toString(), QStringLiteral("Γραμμή νέου"));
    // Continuous entry: a new record at once, on an emptied list.
    EXPECT_EQ(gb.State(), T_GenBase::fsInsert);
    EXPECT_EQ(form->Master.State(), dsInsert);
    // The new record counts as untouched although the cycle has just started it, so leaving it
    // needs no question.
    EXPECT_FALSE(gb.IsModified());
}

// The save checks what it sends: the record being edited and every changed line,
// also one that is no longer the current line.
TEST_F(RecordCycleTest, TextTheDatabaseCannotHoldInAChangedLineStopsTheSave)
{
    T_GenBase &gb = open();
    // Posted lines now wait in the dataset until the save, which therefore has more than the
    // current line to check.
    form->Lines.SetCachedUpdates(true);
    ASSERT_TRUE(gb.RunAction(T_GenBase::acLeave, T_GenBase::pgList));
    ASSERT_TRUE(gb.RunAction(T_GenBase::acNew, T_GenBase::pgRecord));
    setField("RI_CODE", QStringLiteral("N2"));
    setField("RI_NAME", QStringLiteral("Νέο"));
    form->Lines.Append();
    form->Lines.FieldByName(QStringLiteral("RL_TEXT")).SetAsString(QStringLiteral("Γραμμή 漢字"));
    form->Lines.Post();
    // A second, valid line becomes current, so a check of the current line alone would miss the
    // bad text in the first.
    form->Lines.Append();
    form->Lines.FieldByName(QStringLiteral("RL_TEXT")).SetAsString(QStringLiteral("Γραμμή δεύτερη"));
    form->Lines.Post();

    answers = {mrYes};
    EXPECT_FALSE(gb.RunAction(T_GenBase::acSave, T_GenBase::pgKeep));
    ASSERT_FALSE(answers.Asked.isEmpty());
    EXPECT_TRUE(answers.Asked.last().text.contains(QStringLiteral("Το κείμενο περιέχει χαρακτήρες που δεν αποθηκεύονται στη βάση")))
        << answers.Asked.last().text.toStdString();
    // The record itself is valid, yet it must not be stored without its lines. The line that
    // belongs to record 1 is left out of the second count.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM RCITEM WHERE RI_CODE = 'N2'")).toInt(), 0);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM RCLINE WHERE RI_ID <> 1")).toInt(), 0);
}

// Nothing was typed, so there is nothing to lose and nothing to ask. The list then shows the three
// stored rows without the dropped one.
TEST_F(RecordCycleTest, UntouchedNewRecordIsDroppedWithoutAQuestionWhenGoingToTheList)
{
    T_GenBase &gb = open();
    gb.RunAction(T_GenBase::acLeave, T_GenBase::pgList);
    gb.RunAction(T_GenBase::acNew, T_GenBase::pgRecord);
    ASSERT_TRUE(gb.RunAction(T_GenBase::acBrowse, T_GenBase::pgList));
    EXPECT_TRUE(answers.Asked.isEmpty());
    EXPECT_EQ(gb.State(), T_GenBase::fsBrowse);
    EXPECT_EQ(form->Master.RecordCount(), 3);
}

// Edit, then cancel: the cancel question comes whether or not a field was typed,
// and Yes puts the record back as it was.
TEST_F(RecordCycleTest, EditThenCancelAsksAndRestores)
{
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed);
        // The whole list of messages is compared in each pass, so the previous pass must leave
        // none behind.
        answers.Asked.clear();
        T_GenBase &gb = open();
        gb.RunAction(T_GenBase::acBrowse, T_GenBase::pgList);
        ASSERT_TRUE(gb.RunAction(T_GenBase::acEdit, T_GenBase::pgRecord));
        EXPECT_EQ(gb.State(), T_GenBase::fsEdit);
        if (typed)
            setField("RI_NAME", QStringLiteral("Αλλαγμένο"));
        answers = {mrYes};
        ASSERT_TRUE(gb.RunAction(T_GenBase::acCancel, T_GenBase::pgKeep));
        EXPECT_EQ(texts(answers.Asked), QStringList{QStringLiteral("Να ακυρωθούν οι μεταβολές ;")});
        EXPECT_EQ(gb.State(), T_GenBase::fsBrowse);
        EXPECT_EQ(form->Master.FieldByName(QStringLiteral("RI_NAME")).AsString(), QStringLiteral("Πρώτο"));
        // A change still pending here would go to the database with a later save, although the
        // user cancelled it.
        EXPECT_FALSE(form->Master.UpdatesPending());
        EXPECT_EQ(committed(QStringLiteral("SELECT RI_NAME FROM RCITEM WHERE RI_ID = 1")).toString(), QStringLiteral("Πρώτο"));
    }
}

// No makes the action return false and leaves both the edit state and the typed value, so the user
// can carry on.
TEST_F(RecordCycleTest, CancelQuestionAnsweredNoKeepsEditing)
{
    T_GenBase &gb = open();
    gb.RunAction(T_GenBase::acBrowse, T_GenBase::pgList);
    gb.RunAction(T_GenBase::acEdit, T_GenBase::pgRecord);
    setField("RI_NAME", QStringLiteral("Αλλαγμένο"));
    answers = {mrNo};
    EXPECT_FALSE(gb.RunAction(T_GenBase::acCancel, T_GenBase::pgKeep));
    EXPECT_EQ(gb.State(), T_GenBase::fsEdit);
    EXPECT_EQ(form->Master.FieldByName(QStringLiteral("RI_NAME")).AsString(), QStringLiteral("Αλλαγμένο"));
}

// The user's answer to the delete question and whether the record goes.
struct DeleteCase
{
    int answer;
    bool deleted;
};

class RecordCycleDeleteTest : public RecordCycleTest, public ::testing::WithParamInterface<DeleteCase>
{
};

// The record layout deletes with its lines and commits at once; No deletes nothing.
TEST_P(RecordCycleDeleteTest, DeleteAsksFirst)
{
    T_GenBase &gb = open();
    gb.RunAction(T_GenBase::acBrowse, T_GenBase::pgList);
    // Record 1 is the one with a line, which lets the counts below show that both tables were
    // cleared or left alone together.
    ASSERT_EQ(form->Master.FieldByName(QStringLiteral("RI_ID")).AsInteger(), 1);
    answers = {GetParam().answer};
    EXPECT_EQ(gb.RunAction(T_GenBase::acDelete, T_GenBase::pgKeep), GetParam().deleted);
    EXPECT_EQ(texts(answers.Asked), QStringList{QStringLiteral("Να διαγραφεί η εγγραφή ;")});
    // No is the default button, so confirming the dialog without choosing keeps the record.
    EXPECT_EQ(answers.Asked.value(0).defaultButton, int(mrNo));
    EXPECT_EQ(gb.State(), T_GenBase::fsBrowse);
    // Serves both tables and the list: after Yes there are 0 rows of record 1 and 2 + 0 in the
    // list, after any other answer 1 and 2 + 1.
    const int expected = GetParam().deleted ? 0 : 1;
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM RCITEM WHERE RI_ID = 1")).toInt(), expected);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM RCLINE WHERE RI_ID = 1")).toInt(), expected);
    EXPECT_EQ(form->Master.RecordCount(), 2 + expected);
}

// Cancel must count as No.
INSTANTIATE_TEST_SUITE_P(Answers, RecordCycleDeleteTest,
                         ::testing::Values(DeleteCase{mrYes, true}, DeleteCase{mrNo, false}, DeleteCase{mrCancel, false}));

// The new record exists only in the window, so a delete has nothing to remove: it returns false,
// asks nothing and leaves the insert going.
TEST_F(RecordCycleTest, DeleteOfAnUntouchedNewRecordIsRefusedSilently)
{
    T_GenBase &gb = open();
    gb.RunAction(T_GenBase::acLeave, T_GenBase::pgList);
    gb.RunAction(T_GenBase::acNew, T_GenBase::pgRecord);
    EXPECT_FALSE(gb.RunAction(T_GenBase::acDelete, T_GenBase::pgKeep));
    EXPECT_TRUE(answers.Asked.isEmpty());
    EXPECT_EQ(gb.State(), T_GenBase::fsInsert);
}

// A delete started on the dataset itself deletes only the record the user confirmed.
TEST_F(RecordCycleTest, DeleteStartedOnTheDataSetRunsTheCycleOnce)
{
    T_GenBase &gb = open();
    gb.RunAction(T_GenBase::acBrowse, T_GenBase::pgList);
    answers = {mrYes};
    // The call ends in an exception although the confirmed record has been deleted, so a caller
    // must not read the throw as a failed delete. One question and two rows left of three show
    // that no second record went with it.
    EXPECT_ANY_THROW(form->Master.Delete());
    EXPECT_EQ(answers.Asked.size(), 1);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM RCITEM")).toInt(), 2);
    EXPECT_EQ(form->Master.RecordCount(), 2);
}

// Typing into a line while browsing puts the whole record into edit first; without
// the edit right the change is refused.
TEST_F(RecordCycleTest, ChangingALineWhileBrowsingEditsTheRecordFirst)
{
    for (const bool mayEdit : {true, false}) {
        SCOPED_TRACE(mayEdit);
        answers.Asked.clear();
        T_GenBase &gb = open();
        // Set after the form is opened and before the first action, so the browse below already
        // runs under it.
        gb.Rights.Edit = mayEdit;
        gb.RunAction(T_GenBase::acBrowse, T_GenBase::pgRecord);
        ASSERT_EQ(form->Lines.RecordCount(), 1);
        if (!mayEdit) {
            // The refusal reaches the caller as EAbort, after the warning, and the lines stay in
            // browse.
            EXPECT_THROW(form->Lines.Edit(), EAbort);
            EXPECT_EQ(texts(answers.Asked), QStringList{QStringLiteral("Δεν επιτρέπεται μεταβολή εγγραφών")});
            EXPECT_EQ(gb.State(), T_GenBase::fsBrowse);
            EXPECT_EQ(form->Lines.State(), dsBrowse);
            continue;
        }
        // No action was asked for: the line's own Edit puts the cycle and the master into edit,
        // before any text is typed.
        form->Lines.Edit();
        EXPECT_EQ(gb.State(), T_GenBase::fsEdit);
        EXPECT_EQ(form->Master.State(), dsEdit);
        form->Lines.FieldByName(QStringLiteral("RL_TEXT")).SetAsString(QStringLiteral("Αλλαγή γραμμής"));
        answers = {mrYes};
        // One save of the record stores the line's change, though no field of the master was
        // altered.
        ASSERT_TRUE(gb.RunAction(T_GenBase::acSave, T_GenBase::pgKeep));
        EXPECT_EQ(texts(answers.Asked), QStringList{QStringLiteral("Να καταχωρηθούν οι μεταβολές;")});
        EXPECT_EQ(committed(QStringLiteral("SELECT RL_TEXT FROM RCLINE WHERE RL_ID = 1")).toString(), QStringLiteral("Αλλαγή γραμμής"));
    }
}

// In the list layouts a plain save keeps the record's changes for OK or the closing, but a
// line's changes go to the database with it: the lines are read again for the record the list
// moves to next (a new record, as the save key starts one, the next record, the list), and a
// save the user answered Yes to would otherwise have stored nothing.
TEST_F(RecordCycleTest, ALinesChangeSavedInTheListLayoutsIsStoredBeforeTheListMoves)
{
    // Three ways to leave the saved record, each of which makes the lines dataset read another
    // record's lines or start empty.
    const std::pair<const char *, std::function<void(T_GenBase &)>> moves[] = {
        {"new record", [](T_GenBase &gb) { gb.RunAction(T_GenBase::acNew, T_GenBase::pgRecord); }},
        {"next record", [](T_GenBase &gb) { gb.GoNext(); }},
        {"the list", [](T_GenBase &gb) { gb.RunAction(T_GenBase::acBrowse, T_GenBase::pgList); }},
    };
    // Two layouts, three moves and two texts make twelve saves, each checked in the database.
    for (const int layout : {fmDual, fmGrid}) {
        for (const auto &[name, move] : moves) {
            SCOPED_TRACE(testing::Message() << name << " in layout " << layout);
            // The round before left its second text in the row; every round starts from the same
            // text again.
            exec(QStringLiteral("UPDATE RCLINE SET RL_TEXT = 'Γραμμή' WHERE RL_ID = 1"));
            T_GenBase &gb = open(layout);
            gb.RunAction(T_GenBase::acBrowse, T_GenBase::pgList);
            ASSERT_TRUE(form->Master.Locate(QStringLiteral("RI_ID"), 1));
            ASSERT_EQ(form->Lines.RecordCount(), 1);
            // The second change shows that a line already stored once, and read again since, can
            // be changed and saved again.
            for (const char *text : {"Πρώτη αλλαγή", "Δεύτερη αλλαγή"}) {
                form->Lines.Edit();
                form->Lines.FieldByName(QStringLiteral("RL_TEXT")).SetAsString(QString::fromUtf8(text));
                form->Lines.Post();
                answers = {mrYes};
                ASSERT_TRUE(gb.RunAction(T_GenBase::acSave, T_GenBase::pgKeep)) << texts(answers.Asked).join(u'|').toStdString();
                // The stored text is read after the move, because moving is what would drop a line
                // change that the save had left in the window.
                move(gb);
                EXPECT_EQ(committed(QStringLiteral("SELECT RL_TEXT FROM RCLINE WHERE RL_ID = 1")).toString(),
                          QString::fromUtf8(text));
                // The move may have ended on a new record or on the next one, so the list is
                // opened and record 1 found again before the next change.
                gb.RunAction(T_GenBase::acBrowse, T_GenBase::pgList);
                ASSERT_TRUE(form->Master.Locate(QStringLiteral("RI_ID"), 1));
                ASSERT_EQ(form->Lines.RecordCount(), 1);
            }
        }
    }
}

TEST_F(RecordCycleTest, SearchShowsOneMatchOnTheRecordPageAndSeveralOnTheList)
{
    T_GenBase &gb = open();
    gb.RunAction(T_GenBase::acLeave, T_GenBase::pgList);
    form->FilterAnswers = {QStringLiteral("RI_CODE = 'A2'")};
    ASSERT_TRUE(gb.RunAction(T_GenBase::acSearch, T_GenBase::pgKeep));
    // A single match opens on the record page, since there is nothing to choose from in a list.
    EXPECT_EQ(gb.Page(), T_GenBase::pgRecord);
    EXPECT_EQ(form->Master.FieldByName(QStringLiteral("RI_NAME")).AsString(), QStringLiteral("Δεύτερο"));
    EXPECT_EQ(form->Notices.value(form->Notices.size() - 1), rsBrowse);

    // Nothing found: the message, and the dialog again with the criteria kept.
    form->FilterAnswers = {QStringLiteral("RI_CODE = 'ZZ'"), QStringLiteral("RI_CODE STARTING WITH 'A'")};
    // One action uses both answers: the first finds nothing and gives the message, the second
    // matches two rows and so ends on the list page.
    ASSERT_TRUE(gb.RunAction(T_GenBase::acSearch, T_GenBase::pgKeep));
    EXPECT_EQ(texts(answers.Asked), QStringList{QStringLiteral("Δεν βρέθηκαν σχετικές εγγραφές")});
    EXPECT_EQ(answers.Asked.value(0).icon, MessageIcon::Information);
    EXPECT_EQ(gb.Page(), T_GenBase::pgList);
    EXPECT_EQ(form->Master.RecordCount(), 2);
    // The condition that found rows is remembered, not the ZZ tried before it.
    EXPECT_EQ(gb.LastSearchCondition, QStringLiteral("RI_CODE STARTING WITH 'A'"));

    // Browsing an emptied list brings back the last search.
    gb.RunAction(T_GenBase::acLeave, T_GenBase::pgList);
    EXPECT_TRUE(form->Master.IsEmpty());
    ASSERT_TRUE(gb.RunAction(T_GenBase::acBrowse, T_GenBase::pgList));
    // Two rows, not the three of the table: browsing ran the remembered search again instead of
    // opening everything.
    EXPECT_EQ(form->Master.RecordCount(), 2);
}

TEST_F(RecordCycleTest, CancelledSearchWhileBrowsingReturnsToThePreviousListAndRecord)
{
    T_GenBase &gb = open();
    gb.RunAction(T_GenBase::acBrowse, T_GenBase::pgList);
    // Moves off the first row, so that a restored position can be told from a list merely opened
    // again at its top.
    form->Master.Next();
    ASSERT_EQ(form->Master.FieldByName(QStringLiteral("RI_CODE")).AsString(), QStringLiteral("A2"));
    // The first condition finds nothing, so the dialog comes up once more, and this time it is
    // cancelled.
    form->FilterAnswers = {QStringLiteral("RI_CODE = 'ZZ'"), QString()};
    // The action still returns true, because the window ends on a usable list.
    ASSERT_TRUE(gb.RunAction(T_GenBase::acSearch, T_GenBase::pgKeep));
    EXPECT_EQ(form->Master.RecordCount(), 3);
    EXPECT_EQ(form->Master.FieldByName(QStringLiteral("RI_CODE")).AsString(), QStringLiteral("A2"));
    EXPECT_EQ(gb.State(), T_GenBase::fsBrowse);
}

// RI_CODE is left empty although the window requires it. The refusal must cost the user nothing:
// the same record is completed and saved below.
TEST_F(RecordCycleTest, SaveRefusedForAMissingRequiredFieldKeepsTheNewRecord)
{
    T_GenBase &gb = open();
    gb.RunAction(T_GenBase::acLeave, T_GenBase::pgList);
    gb.RunAction(T_GenBase::acNew, T_GenBase::pgRecord);
    setField("RI_NAME", QStringLiteral("Χωρίς κωδικό"));
    answers = {mrYes};
    EXPECT_FALSE(gb.RunAction(T_GenBase::acSave, T_GenBase::pgKeep));
    // The question comes first and the error second, so required fields are checked after the user
    // has agreed to save.
    ASSERT_EQ(answers.Asked.size(), 2);
    EXPECT_EQ(answers.Asked.at(1).text, QStringLiteral("Ανεπαρκή στοιχεία: Κωδικός"));
    EXPECT_EQ(answers.Asked.at(1).icon, MessageIcon::Error);
    EXPECT_EQ(gb.State(), T_GenBase::fsInsert);
    // The master is still inserting, which is what lets the corrected record be saved without
    // typing the name again.
    EXPECT_EQ(form->Master.State(), dsInsert);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM RCITEM")).toInt(), 3);

    // Corrected, the same record saves.
    setField("RI_CODE", QStringLiteral("N2"));
    answers = {mrYes};
    EXPECT_TRUE(gb.RunAction(T_GenBase::acSave, T_GenBase::pgKeep));
    EXPECT_EQ(committed(QStringLiteral("SELECT RI_NAME FROM RCITEM WHERE RI_CODE = 'N2'")).toString(), QStringLiteral("Χωρίς κωδικό"));
}

// A field the window does not mark as required, left empty where the database needs a value:
// the database refuses the save, and the refusal names the field as the window shows it.
TEST_F(RecordCycleTest, TheDatabasesRefusalOfAMissingValueNamesTheFieldsCaption)
{
    struct Case {
        QString label;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("Κωδικός"), QStringLiteral("Ανεπαρκή στοιχεία: Κωδικός")},
        // A field without a caption of its own is known by its column's name.
        {QString(), QStringLiteral("Δεν έχει ορισθεί τιμή στο πεδίο RI_CODE")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        T_GenBase &gb = open();
        TField &code = form->Master.FieldByName(QStringLiteral("RI_CODE"));
        // Switches off the window's own check, so the empty code reaches the database and its
        // refusal is what the user sees.
        code.SetRequired(false);
        code.SetDisplayLabel(c.label);
        gb.RunAction(T_GenBase::acLeave, T_GenBase::pgList);
        gb.RunAction(T_GenBase::acNew, T_GenBase::pgRecord);
        setField("RI_NAME", QStringLiteral("Χωρίς κωδικό"));
        answers = {mrYes};
        EXPECT_FALSE(gb.RunAction(T_GenBase::acSave, T_GenBase::pgKeep));
        ASSERT_FALSE(answers.Asked.isEmpty());
        // The caption decides the wording: with one the message names Κωδικός, without one it
        // names the column RI_CODE.
        EXPECT_EQ(answers.Asked.last().text, c.expected);
        EXPECT_EQ(answers.Asked.last().icon, MessageIcon::Error);
        EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM RCITEM")).toInt(), 3);
        // Each case starts from a new form, and the cycle goes before the form it was built on.
        cycle.reset();
        form.reset();
    }
}

TEST_F(RecordCycleTest, ValidateRefusalShowsItsMessageOrTheGeneralOne)
{
    // A dash means the handler has no text of its own, and the general message takes its place.
    for (const QString &message : {QStringLiteral("-"), QStringLiteral("Λάθος τιμή")}) {
        answers.Asked.clear();
        T_GenBase &gb = open();
        // The message is captured by copy because the handler stays on the form after this pass,
        // when the loop's string is gone.
        form->Action.Validate = [message](bool &result, QString &msg) {
            result = false;
            msg = message;
        };
        gb.RunAction(T_GenBase::acBrowse, T_GenBase::pgList);
        gb.RunAction(T_GenBase::acEdit, T_GenBase::pgRecord);
        setField("RI_NAME", QStringLiteral("Άλλο"));
        answers = {mrYes};
        EXPECT_FALSE(gb.RunAction(T_GenBase::acSave, T_GenBase::pgKeep));
        ASSERT_EQ(answers.Asked.size(), 2);
        EXPECT_EQ(answers.Asked.at(1).text, message == QLatin1String("-") ? QStringLiteral("Λανθασμένα ή ανεπαρκή στοιχεία") : message);
        // A refusal by the form is a warning, whereas a missing required field is reported as an
        // error.
        EXPECT_EQ(answers.Asked.at(1).icon, MessageIcon::Warning);
        EXPECT_EQ(gb.State(), T_GenBase::fsEdit);
    }
}

// Another workstation holds the row being saved: it changes a column this window
// does not write, so that once its lock goes the save stores.
class RecordCycleLockTest : public RecordCycleTest
{
protected:
    void SetUp() override
    {
        RecordCycleTest::SetUp();
        // A second connection to the same database file plays the other workstation.
        other.setDatabaseName(db.path());
        other.setParams({QStringLiteral("user_name=SYSDBA")});
        other.open();
        holder.setConnection(&other);
        holder.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
        holder.start();
        // Left uncommitted, this update keeps row 1 locked until the holder commits or rolls back.
        fb::Query(&holder, QStringLiteral("UPDATE RCITEM SET PC_NAME = 'PC2' WHERE RI_ID = 1")).execute();
    }

    void TearDown() override
    {
        // Most tests commit the holder themselves; where one has not, the lock is dropped before
        // the connection closes.
        if (holder.isActive())
            holder.rollback();
        other.close();
        RecordCycleTest::TearDown();
    }

    // Saves while the other workstation keeps its lock a moment longer and then commits.
    bool saveWhileHeld(T_GenBase &gb)
    {
        // The commit has to come from another thread, since RunAction does not return while the
        // save waits. Until the join, the test's own thread leaves the holder alone.
        std::thread release([this] {
            // The pause gives the save time to run into the lock; a commit before that would leave
            // nothing to wait for.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            holder.commit();
        });
        answers = {mrYes};
        const bool saved = gb.RunAction(T_GenBase::acSave, T_GenBase::pgKeep);
        // A std::thread destroyed while still joinable ends the program, so the join comes before
        // the return.
        release.join();
        return saved;
    }

    // Leaves record 1 in edit with a new name typed and not saved, the starting point of the lock
    // tests.
    void editFirst(T_GenBase &gb)
    {
        gb.RunAction(T_GenBase::acBrowse, T_GenBase::pgList);
        gb.RunAction(T_GenBase::acEdit, T_GenBase::pgRecord);
        setField("RI_NAME", QStringLiteral("Δικό μας"));
    }

    // Declared before the transaction that uses it: members are destroyed in reverse order, so the
    // transaction goes first.
    fb::Connection other;
    fb::Transaction holder;
};

TEST_F(RecordCycleLockTest, SaveRetriesAfterTheLockIsReleased)
{
    T_GenBase &gb = open();
    editFirst(gb);
    EXPECT_TRUE(saveWhileHeld(gb));
    // The save question is the only message, so the wait and the retry pass without troubling the
    // user.
    EXPECT_EQ(texts(answers.Asked), QStringList{QStringLiteral("Να καταχωρηθούν οι μεταβολές;")});
    // Both stations' changes survive: the name comes from this window and PC2 from the other one.
    EXPECT_EQ(committed(QStringLiteral("SELECT RI_NAME || '/' || PC_NAME FROM RCITEM WHERE RI_ID = 1")).toString(),
              QStringLiteral("Δικό μας/PC2"));
    EXPECT_EQ(gb.State(), T_GenBase::fsBrowse);
}

// The other workstation stored a change of the field this window changed while it waited
// for the lock: the save is refused in words, the record stays in edit with what was
// typed, and a second save, made knowing, stores it.
TEST_F(RecordCycleLockTest, ASaveOverTheOtherStationsChangeIsRefusedInWordsUntilMadeAgain)
{
    T_GenBase &gb = open();
    // The caption the window shows the field under names it (kept for the field each open makes).
    form->Master.SetColumnLabel(QStringLiteral("RI_NAME"), QStringLiteral("Όνομα"));
    editFirst(gb);
    // Runs in the transaction that already holds the lock, after this window has read Πρώτο. The
    // value the window started from is therefore out of date once the holder commits.
    fb::Query(&holder, QStringLiteral("UPDATE RCITEM SET RI_NAME = 'Άλλος σταθμός' WHERE RI_ID = 1")).execute();
    EXPECT_FALSE(saveWhileHeld(gb));
    ASSERT_EQ(answers.Asked.size(), 2);
    EXPECT_EQ(answers.Asked.at(1).icon, MessageIcon::Error);
    // The refusal tells the user what changed meanwhile, from the value this window had read to
    // the one now stored.
    EXPECT_TRUE(answers.Asked.at(1).text.contains(QStringLiteral("Όνομα: «Πρώτο» → «Άλλος σταθμός»")))
        << answers.Asked.at(1).text.toStdString();
    // Column names must not show through; the caption stands in for RI_NAME.
    EXPECT_FALSE(answers.Asked.at(1).text.contains(QStringLiteral("RI_"))) << answers.Asked.at(1).text.toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT RI_NAME FROM RCITEM WHERE RI_ID = 1")).toString(),
              QStringLiteral("Άλλος σταθμός"));
    EXPECT_EQ(gb.State(), T_GenBase::fsEdit);
    EXPECT_EQ(form->Master.FieldByName(QStringLiteral("RI_NAME")).AsString(), QStringLiteral("Δικό μας"));
    answers = {mrYes};
    // The other station's commit is done, so this save meets no lock, and the user has been told
    // whose value it replaces.
    EXPECT_TRUE(gb.RunAction(T_GenBase::acSave, T_GenBase::pgKeep));
    EXPECT_EQ(committed(QStringLiteral("SELECT RI_NAME FROM RCITEM WHERE RI_ID = 1")).toString(), QStringLiteral("Δικό μας"));
}

// The before-apply step writes in the saving transaction (a document takes its number
// from its series counter there): a retry after the rollback runs it again, so what it
// wrote is neither lost nor written twice.
TEST_F(RecordCycleLockTest, RetriedSaveRunsTheBeforeApplyStepAgainAfterTheRollback)
{
    T_GenBase &gb = open();
    int calls = 0;
    form->Action.BeforeCacheUpd = [&calls](TApplyMode) {
        ++calls;
        // Writes through the saving transaction to row 3, which nobody has locked, so its fate
        // depends on that transaction alone. A plus sign is added on each run, which makes a
        // double write visible.
        fb::Query(&DataMod->IBTransaction, QStringLiteral("UPDATE RCITEM SET RI_NAME = RI_NAME || '+' WHERE RI_ID = 3"))
            .execute();
    };
    editFirst(gb);
    ASSERT_TRUE(saveWhileHeld(gb));
    // Once for the attempt that met the lock and once for the retry. Only one plus remains below,
    // because the rollback undid the first.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(committed(QStringLiteral("SELECT RI_NAME FROM RCITEM WHERE RI_ID = 3")).toString(), QStringLiteral("Τρίτο+"));
    EXPECT_EQ(committed(QStringLiteral("SELECT RI_NAME FROM RCITEM WHERE RI_ID = 1")).toString(), QStringLiteral("Δικό μας"));
}

TEST_F(RecordCycleLockTest, ThreeConflictsEndTheSaveWithTheTranslatedErrorAndKeepTheRecordInEdit)
{
    // With nowait a locked row fails at once instead of waiting. The holder does not let go during
    // the save, so each retry meets the same conflict until the cycle gives up.
    fb::Transaction nowait(&DataMod->IBase);
    nowait.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    // Built by hand because both datasets must have the nowait transaction, already started,
    // before the cycle is created on the form.
    T_GenBase &gb = [&]() -> T_GenBase & {
        form = std::make_unique<TestRecordForm>();
        form->Master.SetTransaction(&nowait);
        form->Lines.SetTransaction(&nowait);
        nowait.start();
        cycle = std::make_unique<T_GenBase>(*form);
        cycle->SetLayout(fmRec);
        return *cycle;
    }();
    editFirst(gb);
    answers = {mrYes};
    EXPECT_FALSE(gb.RunAction(T_GenBase::acSave, T_GenBase::pgKeep));
    // One question and one error: the conflicts in between are not shown singly.
    ASSERT_EQ(answers.Asked.size(), 2);
    EXPECT_EQ(answers.Asked.at(1).icon, MessageIcon::Error);
    EXPECT_EQ(answers.Asked.at(1).text,
              QStringLiteral("Η εγγραφή αλλάζει αυτή τη στιγμή από άλλο σταθμό εργασίας. Δοκιμάστε ξανά σε λίγο."));
    EXPECT_EQ(gb.State(), T_GenBase::fsEdit);
    EXPECT_EQ(form->Master.State(), dsEdit);
    EXPECT_EQ(form->Master.FieldByName(QStringLiteral("RI_NAME")).AsString(), QStringLiteral("Δικό μας"));

    // Once the other workstation commits, the same changes save.
    holder.commit();
    answers = {mrYes};
    // Nothing is typed again: the changes kept in edit through the failed save are the ones
    // stored.
    EXPECT_TRUE(gb.RunAction(T_GenBase::acSave, T_GenBase::pgKeep));
    EXPECT_EQ(committed(QStringLiteral("SELECT RI_NAME FROM RCITEM WHERE RI_ID = 1")).toString(), QStringLiteral("Δικό μας"));
    // The datasets use the local nowait transaction, while the form belongs to the fixture and
    // would outlive it. Both objects must go before this function returns.
    cycle.reset();
    form.reset();
}

} // namespace
