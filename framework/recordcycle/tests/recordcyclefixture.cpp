/*
 * Stages record-cycle tests against a real Firebird schema without showing a window. The form's
 * constructor wires a master data set over RCITEM to a detail set over RCLINE, and SetUp creates
 * and seeds both tables. A test then calls open(), which builds the form and the cycle driving it;
 * setField() works only after that, since it writes through the form.
 */
#include "recordcyclefixture.h"

#include <core/data/field.h>
#include <core/data/DataMod.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/environment.h>

TestRecordForm::TestRecordForm()
{
    // The cast is unchecked, so this handler fits TFIBDataSet objects only. The 1 matches the
    // COM_ID of the seeded rows.
    auto session = [](TDataSet &ds) { static_cast<TFIBDataSet &>(ds).FillSessionParams(1, GetPCName()); };
    Master.SetName(QStringLiteral("ItemFDS"));
    Master.SetSelectSQL(QStringLiteral("SELECT * FROM RCITEM WHERE /*FLT1*/ COM_ID = :COM_ID ORDER BY RI_CODE"));
    Master.SetInsertSQL(QStringLiteral("INSERT INTO RCITEM (RI_ID, RI_CODE, RI_NAME, COM_ID, PC_NAME)"
                                       " VALUES (:RI_ID, :RI_CODE, :RI_NAME, :COM_ID, :PC_NAME)"));
    // RI_ID is matched but not set, so an edit cannot move an item away from its lines.
    Master.SetModifySQL(QStringLiteral("UPDATE RCITEM SET RI_CODE = :RI_CODE, RI_NAME = :RI_NAME WHERE RI_ID = :OLD_RI_ID"));
    Master.SetDeleteSQL(QStringLiteral("DELETE FROM RCITEM WHERE RI_ID = :OLD_RI_ID"));
    Master.SetSequence(QStringLiteral("RCITEM_SEQ"));
    Master.SetSequenceField(QStringLiteral("RI_ID"));
    Master.SetSequenceMode(TFIBDataSet::OnPost);
    Master.AddField(QStringLiteral("RI_CODE"), ftString, 15).SetRequired(true);
    Master.FieldByName(QStringLiteral("RI_CODE")).SetDisplayLabel(QStringLiteral("Κωδικός"));
    Master.BeforeOpen = session;
    Source.SetDataSet(&Master);

    Lines.SetName(QStringLiteral("LineFDS"));
    Lines.SetSelectSQL(QStringLiteral("SELECT * FROM RCLINE WHERE RI_ID = :RI_ID ORDER BY RL_ID"));
    // Unlike the master's, this key is drawn inside the INSERT, so RL_ID is not a parameter here.
    Lines.SetInsertSQL(QStringLiteral("INSERT INTO RCLINE (RL_ID, RI_ID, RL_TEXT, COM_ID, PC_NAME)"
                                      " VALUES (GEN_ID(RCLINE_SEQ, 1), :RI_ID, :RL_TEXT, :COM_ID, :PC_NAME)"));
    Lines.SetModifySQL(QStringLiteral("UPDATE RCLINE SET RL_TEXT = :RL_TEXT WHERE RL_ID = :OLD_RL_ID"));
    Lines.SetDeleteSQL(QStringLiteral("DELETE FROM RCLINE WHERE RL_ID = :OLD_RL_ID"));
    // Supplies :RI_ID from the current master row: item 1 shows one line, items 2 and 3 none.
    Lines.SetDataSource(&Source);
    LinesSource.SetDataSet(&Lines);
}

bool TestRecordForm::RunFilterDialog(QString &condition)
{
    // With answers "RI_ID = 2" and "", the first call returns true, the second false with the
    // condition emptied, and a third false with the condition untouched.
    if (FilterAnswers.isEmpty())
        return false;
    condition = FilterAnswers.takeFirst();
    return !condition.isEmpty();
}

RecordCycleTest::RecordCycleTest() = default;
RecordCycleTest::~RecordCycleTest() = default;

void RecordCycleTest::SetUp()
{
    DataModTest::SetUp();
    exec(QStringLiteral("CREATE TABLE RCITEM (RI_ID INTEGER NOT NULL PRIMARY KEY, RI_CODE VARCHAR(15) NOT NULL,"
                        " RI_NAME VARCHAR(40), COM_ID INTEGER, PC_NAME VARCHAR(15))"));
    // The foreign key requires RCITEM to exist first and refuses deleting an item that still has
    // lines.
    exec(QStringLiteral("CREATE TABLE RCLINE (RL_ID INTEGER NOT NULL PRIMARY KEY, RI_ID INTEGER NOT NULL"
                        " REFERENCES RCITEM (RI_ID), RL_TEXT VARCHAR(40), COM_ID INTEGER, PC_NAME VARCHAR(15))"));
    exec(QStringLiteral("CREATE SEQUENCE RCITEM_SEQ"));
    exec(QStringLiteral("CREATE SEQUENCE RCLINE_SEQ"));
    // Starting at 100 keeps generated keys clear of the seeded 1 to 3.
    exec(QStringLiteral("ALTER SEQUENCE RCITEM_SEQ RESTART WITH 100"));
    exec(QStringLiteral("ALTER SEQUENCE RCLINE_SEQ RESTART WITH 100"));
    exec(QStringLiteral("INSERT INTO RCITEM VALUES (1, 'A1', 'Πρώτο', 1, 'PC9')"));
    exec(QStringLiteral("INSERT INTO RCITEM VALUES (2, 'A2', 'Δεύτερο', 1, 'PC9')"));
    exec(QStringLiteral("INSERT INTO RCITEM VALUES (3, 'B1', 'Τρίτο', 1, 'PC9')"));
    exec(QStringLiteral("INSERT INTO RCLINE VALUES (1, 1, 'Γραμμή', 1, 'PC9')"));
}

void RecordCycleTest::TearDown()
{
    answers.Stop();
    // The cycle was built on a reference to the form, so it goes first.
    cycle.reset();
    form.reset();
    DataModTest::TearDown();
}

T_GenBase &RecordCycleTest::open(int layout)
{
    form = std::make_unique<TestRecordForm>();
    cycle = std::make_unique<T_GenBase>(*form);
    cycle->SetLayout(layout);
    return *cycle;
}

void RecordCycleTest::exec(const QString &sql)
{
    fb::Query query(&DataMod->IBTransaction, sql);
    query.execute();
    // Firebird needs a new table committed before rows can be inserted into it, hence a commit per
    // statement.
    DataMod->IBTransaction.commitRetaining();
}

void RecordCycleTest::setField(const char *name, const QVariant &value)
{
    form->Master.FieldByName(QString::fromLatin1(name)).SetValue(value);
}
