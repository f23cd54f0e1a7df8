/*
 * Runs TFIBDataSet against a real Firebird database and checks both what the dataset holds and
 * what reaches the tables. The fixture creates and seeds two small tables over one shared
 * connection and transaction, and a test points a dataset at that transaction. Changes go through
 * the dataset, while stored results are read back over a second connection that sees nothing
 * uncommitted. With cached updates the calls have a fixed order: Post keeps the change in memory,
 * ApplyUpdates sends it, the transaction commits, and CommitUpdates then clears the pending mark.
 * After a rollback the changes must be sent again. The last test takes its connection and
 * transaction from DataMod instead.
 */
#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/lookupdataset.h>
#include <core/data/params.h>
#include <core/data/DataMod.h>
#include <core/db/fbconnection.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/testdatabase.h>

#include <gtest/gtest.h>

namespace {

// With rec_version a reader gets the last committed version of a row that another transaction has
// changed, so the tests can look at the tables while their own changes are still open. With wait a
// conflicting write blocks instead of failing at once.
const QStringList kReadCommitted{QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")};

// A site database with a small DSACCOUNT table and the notes kept per account.
class FibDataSetTest : public DatabaseTest
{
protected:
    // Leaves committed tables with accounts 1 to 4 under COM_ID 1 and account 5 under COM_ID 2. A
    // dataset bound to COM_ID 1 therefore has four rows, in code order C001, C002, S001, S002,
    // which are the ids 1, 4, 2, 3. The expected lists and row positions in the tests rest on
    // this.
    void SetUp() override
    {
        connect(connection, transaction, kReadCommitted);
        for (const char *ddl : {"CREATE TABLE DSACCOUNT (ACC_ID INTEGER NOT NULL PRIMARY KEY, ACC_CODE VARCHAR(15) NOT NULL"
                                " UNIQUE, ACC_NAME VARCHAR(60), ACC_TYPE SMALLINT, ACC_BALANCE NUMERIC(15,2), COM_ID INTEGER)",
                                "CREATE TABLE DSACCNOTE (AN_ID INTEGER NOT NULL PRIMARY KEY, ACC_ID INTEGER NOT NULL,"
                                " AN_TEXT VARCHAR(40))",
                                "CREATE SEQUENCE DSACCOUNT_SEQ"})
            fb::Query(&transaction, QString::fromUtf8(ddl)).execute();
        // Firebird makes new tables usable once their DDL is committed, so the inserts below could
        // not be prepared without this commit.
        transaction.commitRetaining();
        // The sequence test counts on this restart: the first key it draws has to be 101.
        const char *rows[] = {"ALTER SEQUENCE DSACCOUNT_SEQ RESTART WITH 100",
                              "INSERT INTO DSACCOUNT VALUES (1, 'C001', 'Πελάτης Α', 0, 10.5, 1)",
                              "INSERT INTO DSACCOUNT VALUES (2, 'S001', 'Προμηθευτής Α', 1, 0, 1)",
                              "INSERT INTO DSACCOUNT VALUES (3, 'S002', 'Προμηθευτής Β', 1, -3.25, 1)",
                              "INSERT INTO DSACCOUNT VALUES (4, 'C002', 'Πελάτης Β', 0, 7, 1)",
                              "INSERT INTO DSACCOUNT VALUES (5, 'X001', 'Άλλη εταιρεία', 1, 0, 2)",
                              "INSERT INTO DSACCNOTE VALUES (1, 1, 'Πρώτη')",
                              "INSERT INTO DSACCNOTE VALUES (2, 1, 'Δεύτερη')",
                              "INSERT INTO DSACCNOTE VALUES (3, 2, 'Τρίτη')"};
        for (const char *row : rows)
            fb::Query(&transaction, QString::fromUtf8(row)).execute();
        // Without this commit the rows would be visible inside the shared transaction but not to
        // the second connection that committed() opens.
        transaction.commitRetaining();
    }

    // Opens the connection on the test database and ties the transaction to it. The transaction is
    // given the address of the connection, so the connection has to outlive it.
    void connect(fb::Connection &c, fb::Transaction &t, const QStringList &params)
    {
        c.setDatabaseName(db.path());
        c.setParams({QStringLiteral("user_name=SYSDBA")});
        c.open();
        t.setConnection(&c);
        t.setParams(params);
    }

    // Runs a statement behind the dataset's back, as another program would. It uses the shared
    // transaction, so its commit also commits whatever the test has already sent there.
    void exec(const QString &sql)
    {
        fb::Query q(&transaction, sql);
        q.execute();
        transaction.commitRetaining();
    }

    // What another connection sees: only committed rows.
    QVariant committed(const QString &sql)
    {
        // Declared before the transaction so that it is destroyed after it.
        fb::Connection other;
        fb::Transaction read;
        connect(other, read, kReadCommitted);
        return fb::SelectValue(read, sql);
    }

    // Gives the dataset its four statements. The FLT1 and ORD1 comments mark where SetFilter and
    // SetOrder put their text, and :OLD_ACC_ID takes the key as it was before the edit. The 1
    // passed to FillSessionParams ends up in :COM_ID. The update leaves COM_ID out, so a change to
    // that field would not be written.
    void setUpAccounts(TFIBDataSet &ds, fb::Transaction &t)
    {
        ds.SetName(QStringLiteral("AccountFDS"));
        ds.SetTransaction(&t);
        ds.SetSelectSQL(QStringLiteral("SELECT * FROM DSACCOUNT WHERE /*FLT1*/ COM_ID = :COM_ID ORDER BY /*ORD1*/ ACC_CODE"));
        ds.SetInsertSQL(QStringLiteral("INSERT INTO DSACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, ACC_BALANCE, COM_ID)"
                                       " VALUES (:ACC_ID, :ACC_CODE, :ACC_NAME, :ACC_TYPE, :ACC_BALANCE, :COM_ID)"));
        ds.SetModifySQL(QStringLiteral("UPDATE DSACCOUNT SET ACC_CODE = :ACC_CODE, ACC_NAME = :ACC_NAME, ACC_TYPE = :ACC_TYPE,"
                                       " ACC_BALANCE = :ACC_BALANCE WHERE ACC_ID = :OLD_ACC_ID"));
        ds.SetDeleteSQL(QStringLiteral("DELETE FROM DSACCOUNT WHERE ACC_ID = :OLD_ACC_ID"));
        ds.FillSessionParams(1, QStringLiteral("PC1"));
    }

    // Walks the dataset from the first row to Eof and leaves the cursor at the end, so a test that
    // needs a certain current row must position again afterwards.
    static QStringList column(TDataSet &ds, const QString &name)
    {
        QStringList values;
        ds.First();
        while (!ds.Eof()) {
            values.append(ds.FieldByName(name).AsString());
            ds.Next();
        }
        return values;
    }

    // Adds and posts one row. With an id of 0 the key stays unset, and ACC_BALANCE is never set.
    // Whether Post writes to the database or just to memory depends on the dataset's cached
    // updates setting. COM_ID 1 matches the condition of the select.
    static void append(TDataSet &ds, int id, const QString &code, const QString &name)
    {
        ds.Append();
        if (id)
            ds.FieldByName(QStringLiteral("ACC_ID")).SetAsInteger(id);
        ds.FieldByName(QStringLiteral("ACC_CODE")).SetAsString(code);
        ds.FieldByName(QStringLiteral("ACC_NAME")).SetAsString(name);
        ds.FieldByName(QStringLiteral("ACC_TYPE")).SetAsInteger(0);
        ds.FieldByName(QStringLiteral("COM_ID")).SetAsInteger(1);
        ds.Post();
    }

    // Declared before the transaction that refers to it, because members are destroyed in reverse
    // order.
    fb::Connection connection;
    fb::Transaction transaction;
};

TEST_F(FibDataSetTest, FilterAtTheMarkerReplacesTheLastOneAndKeepsTheParameters)
{
    TFIBDataSet ds;
    setUpAccounts(ds, transaction);
    QStringList told;
    ds.OnSetFilter = [&told](QString filter) { told.append(filter); };
    ds.SetFiltersOn(true);
    ds.SetFilter(QStringLiteral("ACC_TYPE = 1"));
    // The marker becomes "(ACC_TYPE = 1) AND " and the blank that followed it stays, hence the two
    // spaces before COM_ID. The brackets keep a filter containing OR from mixing with the rest of
    // the condition. The order marker is untouched.
    EXPECT_EQ(ds.SelectSQL(), QStringLiteral("SELECT * FROM DSACCOUNT WHERE (ACC_TYPE = 1) AND  COM_ID = :COM_ID ORDER BY /*ORD1*/ ACC_CODE"));
    EXPECT_EQ(ds.ParamByName(QStringLiteral("COM_ID")).AsInteger(), 1);
    ds.Open();
    EXPECT_EQ(column(ds, QStringLiteral("ACC_CODE")), (QStringList{QStringLiteral("S001"), QStringLiteral("S002")}));

    int opened = 0;
    ds.AfterOpen = [&opened](TDataSet &) { ++opened; };
    // On an open dataset a new filter reopens it once. It replaces the earlier filter; if the two
    // were joined by AND, no row could have both types and the list would be empty.
    ds.SetFilter(QStringLiteral("ACC_TYPE = 0"));
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(ds.SelectSQL().contains(QStringLiteral("ACC_TYPE = 1")));
    EXPECT_EQ(column(ds, QStringLiteral("ACC_CODE")), (QStringList{QStringLiteral("C001"), QStringLiteral("C002")}));

    ds.SetFilter(ds.NullFilter());
    EXPECT_TRUE(ds.IsEmpty());
    // Switching filters off restores the base statement and fetches all four rows again. It does
    // not call OnSetFilter, which is why three filters are recorded below and not four.
    ds.SetFiltersOn(false);
    EXPECT_EQ(ds.SelectSQL(), ds.BaseSQL());
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(told, (QStringList{QStringLiteral("ACC_TYPE = 1"), QStringLiteral("ACC_TYPE = 0"), QStringLiteral("1=0")}));

    // A filter set while filters are off is remembered without being used, and takes effect when
    // they are switched on again.
    ds.SetFilter(QStringLiteral("ACC_CODE = 'S002'"));
    EXPECT_EQ(ds.RecordCount(), 4) << "FiltersOn off leaves the statement in use";
    ds.SetFiltersOn(true);
    EXPECT_EQ(column(ds, QStringLiteral("ACC_CODE")), QStringList{QStringLiteral("S002")});
}

TEST_F(FibDataSetTest, NullFilterAndFiltersOnWithoutAFilter)
{
    TFIBDataSet ds;
    setUpAccounts(ds, transaction);
    // An empty null filter falls back to the default 1=0, so it can never turn into a condition
    // that lets rows through.
    ds.SetNullFilter(QString());
    EXPECT_EQ(ds.NullFilter(), QStringLiteral("1=0"));
    // ACC_ID is a primary key and never null, so this condition matches no row, just as the
    // default does.
    ds.SetNullFilter(QStringLiteral("ACC_ID IS NULL"));
    const QString sql = ds.SelectSQL();
    ds.SetFiltersOn(true);
    ds.SetFiltersOn(false);
    EXPECT_EQ(ds.SelectSQL(), sql);
    // A filter of blanks counts as no filter. Wrapped in brackets it would give broken SQL;
    // instead the marker stays in the statement and all four rows come back.
    ds.SetFilter(QStringLiteral("  "));
    ds.SetFiltersOn(true);
    ds.Open();
    EXPECT_TRUE(ds.SelectSQL().contains(QStringLiteral("/*FLT1*/")));
    EXPECT_EQ(ds.RecordCount(), 4);
    ds.SetFilter(ds.NullFilter());
    EXPECT_TRUE(ds.IsEmpty());
}

TEST_F(FibDataSetTest, OrderAtTheMarkerReopensOnlyWhenItChanges)
{
    TFIBDataSet ds;
    setUpAccounts(ds, transaction);
    ds.Open();
    int opened = 0;
    // Set after the first Open, so the counter holds the reopens alone.
    ds.AfterOpen = [&opened](TDataSet &) { ++opened; };
    QStringList told;
    ds.OnSetOrder = [&told](QString order) { told.append(order); };
    ds.SetOrder(QStringLiteral("ACC_NAME DESC"));
    EXPECT_EQ(column(ds, QStringLiteral("ACC_CODE")),
              (QStringList{QStringLiteral("S002"), QStringLiteral("S001"), QStringLiteral("C002"), QStringLiteral("C001")}));
    // The same order again does not reopen the dataset, but OnSetOrder is still called. That gives
    // three calls and two reopens by the end of the test.
    ds.SetOrder(QStringLiteral("ACC_NAME DESC"));
    EXPECT_EQ(opened, 1);
    // The balances are 10.5, 0, -3.25 and 7 for ids 1 to 4, so ascending order gives 3, 2, 4, 1.
    ds.SetOrder(QStringLiteral("ACC_BALANCE"));
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(column(ds, QStringLiteral("ACC_ID")),
              (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("1")}));
    EXPECT_EQ(told.size(), 3);
    EXPECT_EQ(ds.ParamByName(QStringLiteral("COM_ID")).AsInteger(), 1);
}

class SequenceModeTest : public FibDataSetTest, public ::testing::WithParamInterface<TFIBDataSet::TSequenceMode>
{
};

TEST_P(SequenceModeTest, NewRowsTakeTheirKeyFromTheGenerator)
{
    TFIBDataSet ds;
    setUpAccounts(ds, transaction);
    ds.SetSequence(QStringLiteral("DSACCOUNT_SEQ"));
    ds.SetSequenceField(QStringLiteral("ACC_ID"));
    ds.SetSequenceMode(GetParam());
    ds.SetCachedUpdates(true);
    // Loaded acts on the sequence settings, so they have to be in place first. In OnServer mode it
    // opens the dataset and puts GEN_ID in place of :ACC_ID in the insert. In OnPost mode the
    // dataset stays closed and the parameter remains.
    ds.Loaded();
    if (GetParam() == TFIBDataSet::OnServer) {
        EXPECT_TRUE(ds.Active());
        EXPECT_TRUE(ds.InsertSQL().contains(QStringLiteral("VALUES (GEN_ID(DSACCOUNT_SEQ,1), :ACC_CODE")));
    } else {
        EXPECT_FALSE(ds.Active());
        EXPECT_TRUE(ds.InsertSQL().contains(QStringLiteral(":ACC_ID")));
        ds.Open();
    }
    ds.Append();
    if (GetParam() == TFIBDataSet::OnPost) {
        // Draws the key before Post, as a caller would who needs it for detail rows. Post must
        // then keep it: the stored key is still 101, where a second draw would have made it 102.
        ds.AssignNextSequence();
        EXPECT_EQ(ds.FieldByName(QStringLiteral("ACC_ID")).AsInteger(), 101);
    }
    ds.FieldByName(QStringLiteral("ACC_CODE")).SetAsString(QStringLiteral("N001"));
    ds.FieldByName(QStringLiteral("COM_ID")).SetAsInteger(1);
    ds.Post();
    ds.ApplyUpdates();
    transaction.commitRetaining();
    ds.CommitUpdates();
    EXPECT_EQ(committed(QStringLiteral("SELECT ACC_ID FROM DSACCOUNT WHERE ACC_CODE = 'N001'")).toInt(), 101);
}

INSTANTIATE_TEST_SUITE_P(Data, SequenceModeTest, ::testing::Values(TFIBDataSet::OnServer, TFIBDataSet::OnPost));

// How the columns of a statement become fields: a declared data field takes the
// first column of its name whatever the case, and a column whose name is taken
// (whatever the case) gets a field of its own named with the first free "_n".
struct ColumnBindingCase
{
    const char *select;
    const char *declared; // a declared text field, or empty
    QStringList fields;   // the fields in order after open
    QStringList values;   // their values in the one row
};

class ColumnBindingTest : public FibDataSetTest, public ::testing::WithParamInterface<ColumnBindingCase>
{
};

TEST_P(ColumnBindingTest, EveryColumnGetsOneFieldByItsNameWhateverTheCase)
{
    const ColumnBindingCase &c = GetParam();
    TFIBDataSet ds;
    ds.SetTransaction(&transaction);
    ds.SetSelectSQL(QString::fromUtf8(c.select));
    // Kept to check that the open binds this same field object to its column and does not put a
    // new one in its place.
    TField *declared = nullptr;
    if (*c.declared)
        declared = &ds.AddField(QString::fromUtf8(c.declared), ftString);
    for (int round = 0; round < 2; ++round) { // a reopen binds the same way
        ds.Open();
        QStringList names;
        QStringList values;
        for (const TField *field : ds.Fields()) {
            names.append(field->FieldName());
            values.append(field->AsString());
        }
        EXPECT_EQ(names, c.fields) << "round " << round;
        EXPECT_EQ(values, c.values) << "round " << round;
        if (declared) {
            EXPECT_EQ(ds.Fields().indexOf(declared), c.fields.indexOf(QString::fromUtf8(c.declared)));
        }
        ds.Close();
    }
}

// In the second case "Code" takes its name first. CODE differs only in case and becomes CODE_1, so
// the real CODE_1 column becomes CODE_1_1, and "code" finds _1 taken and becomes code_2. In the
// third case the declared acc_code binds to the first column of that name, which carries ACC_NAME,
// and the real code moves to ACC_CODE_1.
INSTANTIATE_TEST_SUITE_P(
    Data, ColumnBindingTest,
    ::testing::Values(
        ColumnBindingCase{"SELECT A.ACC_CODE, N.AN_TEXT, A.ACC_NAME AS ACC_CODE FROM DSACCOUNT A JOIN DSACCNOTE N"
                          " ON N.ACC_ID = A.ACC_ID WHERE N.AN_ID = 3",
                          "",
                          {"ACC_CODE", "AN_TEXT", "ACC_CODE_1"},
                          {"S001", "Τρίτη", "Προμηθευτής Α"}},
        ColumnBindingCase{"SELECT ACC_CODE AS \"Code\", ACC_NAME AS CODE, ACC_ID AS CODE_1, ACC_TYPE AS \"code\""
                          " FROM DSACCOUNT WHERE ACC_ID = 2",
                          "",
                          {"Code", "CODE_1", "CODE_1_1", "code_2"},
                          {"S001", "Προμηθευτής Α", "2", "1"}},
        ColumnBindingCase{"SELECT ACC_NAME AS ACC_CODE, ACC_CODE, ACC_ID FROM DSACCOUNT WHERE ACC_ID = 4",
                          "acc_code",
                          {"acc_code", "ACC_CODE_1", "ACC_ID"},
                          {"Πελάτης Β", "C002", "4"}},
        ColumnBindingCase{"SELECT ACC_ID AS \"Acc_Code_1\", ACC_CODE, ACC_NAME AS ACC_CODE FROM DSACCOUNT WHERE ACC_ID = 1",
                          "ACC_CODE",
                          {"Acc_Code_1", "ACC_CODE", "ACC_CODE_2"},
                          {"1", "C001", "Πελάτης Α"}}));

TEST_F(FibDataSetTest, CachedUpdatesReachTheDatabaseOnlyWhenAppliedAndCommitted)
{
    TFIBDataSet ds;
    setUpAccounts(ds, transaction);
    ds.SetCachedUpdates(true);
    ds.Open();
    ds.Locate(QStringLiteral("ACC_ID"), 1);
    ds.Edit();
    ds.FieldByName(QStringLiteral("ACC_NAME")).SetAsString(QStringLiteral("Νέο όνομα"));
    ds.Post();
    ds.Locate(QStringLiteral("ACC_CODE"), QStringLiteral("C002"));
    ds.Delete();
    append(ds, 10, QStringLiteral("N010"), QStringLiteral("Νέος"));
    EXPECT_TRUE(ds.UpdatesPending());
    // The count of 1 is account 4, whose deletion is still in memory; account 10 is not there yet.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM DSACCOUNT WHERE ACC_ID IN (4, 10)")).toInt(), 1);

    ds.ApplyUpdates();
    EXPECT_TRUE(ds.UpdatesPending()) << "applied but not committed";
    // A second apply must skip what was already sent. Sending the insert of account 10 again would
    // break the primary key.
    ds.ApplyUpdates();
    transaction.commitRetaining();
    ds.CommitUpdates();
    EXPECT_FALSE(ds.UpdatesPending());
    EXPECT_EQ(committed(QStringLiteral("SELECT ACC_NAME FROM DSACCOUNT WHERE ACC_ID = 1")).toString(), QStringLiteral("Νέο όνομα"));
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM DSACCOUNT WHERE ACC_ID = 4")).toInt(), 0);
    EXPECT_EQ(committed(QStringLiteral("SELECT ACC_NAME FROM DSACCOUNT WHERE ACC_ID = 10")).toString(), QStringLiteral("Νέος"));

    ds.Locate(QStringLiteral("ACC_ID"), 10);
    ds.Edit();
    ds.FieldByName(QStringLiteral("ACC_CODE")).SetAsString(QStringLiteral("N011"));
    ds.Post();
    ds.Locate(QStringLiteral("ACC_ID"), 2);
    ds.Delete();
    // Goes back to the state of the last CommitUpdates: N011 is N010 again and S001 returns, while
    // C002 stays deleted. The rows are not fetched again, so N010 stays at the end where it was
    // appended instead of sorting before S001.
    ds.CancelUpdates();
    EXPECT_EQ(column(ds, QStringLiteral("ACC_CODE")),
              (QStringList{QStringLiteral("C001"), QStringLiteral("S001"), QStringLiteral("S002"), QStringLiteral("N010")}));
    EXPECT_EQ(committed(QStringLiteral("SELECT ACC_CODE FROM DSACCOUNT WHERE ACC_ID = 10")).toString(), QStringLiteral("N010"));
}

TEST_F(FibDataSetTest, AFailedApplyIsRolledBackAndSentAgainInFull)
{
    TFIBDataSet ds;
    setUpAccounts(ds, transaction);
    ds.SetCachedUpdates(true);
    ds.Open();
    append(ds, 20, QStringLiteral("N020"), QStringLiteral("Πρώτος"));
    // Account 1 already has the code C001, so the unique constraint refuses this row after N020
    // has gone in.
    append(ds, 21, QStringLiteral("C001"), QStringLiteral("Διπλός κωδικός"));
    EXPECT_THROW(ds.ApplyUpdates(), fb::DatabaseError);
    // This also undoes the insert of N020, so the next apply has to send both rows. After a failed
    // apply the dataset does that without being told.
    transaction.rollbackRetaining();
    ds.Edit();
    ds.FieldByName(QStringLiteral("ACC_CODE")).SetAsString(QStringLiteral("N021"));
    // The edit above is still open, and ApplyUpdates posts it first. Otherwise the row would go
    // out with C001 again and fail.
    ds.ApplyUpdates();
    transaction.commitRetaining();
    ds.CommitUpdates();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM DSACCOUNT WHERE ACC_ID IN (20, 21)")).toInt(), 2);

    append(ds, 22, QStringLiteral("N022"), QStringLiteral("Τρίτος"));
    ds.ApplyUpdates();
    transaction.rollbackRetaining();
    // This apply succeeded, so the dataset takes the row as sent and would skip it next time.
    // After rolling back a successful apply, UnapplyUpdates is what makes it go out again.
    ds.UnapplyUpdates();
    ds.ApplyUpdates();
    transaction.commitRetaining();
    ds.CommitUpdates();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM DSACCOUNT WHERE ACC_ID = 22")).toInt(), 1);
}

// The apply-time update handler sees each change with its values by name before the
// statement, may write the change itself, and fails the apply by throwing.
TEST_F(FibDataSetTest, UpdateHandlerSeesEveryChangeAndAnswersWhetherTheStatementRuns)
{
    TFIBDataSet ds;
    setUpAccounts(ds, transaction);
    ds.SetCachedUpdates(true);
    ds.Open();
    QStringList seen;
    // Records the kind with the old and new name. The expected list shows 0 for an update, 1 for
    // an insert and 2 for a delete; an insert has no old value and a delete no new one.
    ds.OnUpdateRecord = [&](const TFIBUpdate &update) {
        seen.append(QStringLiteral("%1 %2>%3")
                        .arg(update.Kind())
                        .arg(update.OldValue(QStringLiteral("ACC_NAME")).toString(),
                             update.Value(QStringLiteral("ACC_NAME")).toString()));
        EXPECT_TRUE(update.HasField(QStringLiteral("ACC_CODE")));
        EXPECT_FALSE(update.HasField(QStringLiteral("NO_SUCH_FIELD")));
        // An unknown field name gives a null value and does not throw, so a handler that must tell
        // it from an empty field has to ask HasField.
        EXPECT_TRUE(update.Value(QStringLiteral("NO_SUCH_FIELD")).isNull());
        if (update.Value(QStringLiteral("ACC_CODE")).toString() != u"N031")
            return TUpdateAction::RunStatement;
        // Written by the handler under another name: the dataset's insert does not run.
        fb::Query(&transaction, QStringLiteral("INSERT INTO DSACCOUNT (ACC_ID, ACC_CODE, ACC_NAME) "
                                               "VALUES (31, 'N031', 'Από τον χειριστή')"))
            .execute();
        return TUpdateAction::Applied;
    };
    ds.Locate(QStringLiteral("ACC_ID"), 1);
    ds.Edit();
    ds.FieldByName(QStringLiteral("ACC_NAME")).SetAsString(QStringLiteral("Νέο"));
    ds.Post();
    ds.Locate(QStringLiteral("ACC_ID"), 4);
    ds.Delete();
    append(ds, 30, QStringLiteral("N030"), QStringLiteral("Τριάντα"));
    append(ds, 31, QStringLiteral("N031"), QStringLiteral("Τριάντα ένα"));
    ds.ApplyUpdates();
    transaction.commitRetaining();
    ds.CommitUpdates();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("0 Πελάτης Α>Νέο"), QStringLiteral("2 Πελάτης Β>"),
                                 QStringLiteral("1 >Τριάντα"), QStringLiteral("1 >Τριάντα ένα")}));
    EXPECT_EQ(committed(QStringLiteral("SELECT ACC_NAME FROM DSACCOUNT WHERE ACC_ID = 1")).toString(), QStringLiteral("Νέο"));
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM DSACCOUNT WHERE ACC_ID IN (4, 30)")).toInt(), 1);
    EXPECT_EQ(committed(QStringLiteral("SELECT ACC_NAME FROM DSACCOUNT WHERE ACC_ID = 31")).toString(),
              QStringLiteral("Από τον χειριστή"));

    // The handler's exception leaves ApplyUpdates unchanged, and the change stays pending so that
    // it can be applied later.
    ds.OnUpdateRecord = [](const TFIBUpdate &) -> TUpdateAction { throw DataSetError(QStringLiteral("όχι")); };
    append(ds, 32, QStringLiteral("N032"), QStringLiteral("Τριάντα δύο"));
    EXPECT_THROW(ds.ApplyUpdates(), DataSetError);
    transaction.rollbackRetaining();
    EXPECT_TRUE(ds.UpdatesPending());
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM DSACCOUNT WHERE ACC_ID = 32")).toInt(), 0);
}

TEST_F(FibDataSetTest, WithoutCachedUpdatesPostAndDeleteRunAtOnce)
{
    TFIBDataSet ds;
    setUpAccounts(ds, transaction);
    ds.Open();
    ds.Edit();
    ds.FieldByName(QStringLiteral("ACC_BALANCE")).SetAsFloat(99.99);
    ds.Post();
    ds.Next();
    ds.Delete();
    // The statements have already run inside the shared transaction. The commit is needed for the
    // second connection to see them, and there is no cached change to confirm with CommitUpdates.
    transaction.commitRetaining();
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT ACC_BALANCE FROM DSACCOUNT WHERE ACC_ID = 1")).toDouble(), 99.99);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM DSACCOUNT WHERE ACC_ID = 4")).toInt(), 0);

    // With no update statement Post throws and the dataset stays in dsEdit, so the typed values
    // are not lost. The message starts with the name given in setUpAccounts.
    ds.SetModifySQL(QString());
    ds.Edit();
    ds.FieldByName(QStringLiteral("ACC_NAME")).SetAsString(QStringLiteral("x"));
    try {
        ds.Post();
        FAIL() << "posted without a modify statement";
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("AccountFDS: There is no statement to update the record"));
    }
    EXPECT_EQ(ds.State(), dsEdit);
}

TEST_F(FibDataSetTest, RefreshStatementRereadsTheCurrentRow)
{
    TFIBDataSet ds;
    setUpAccounts(ds, transaction);
    // The parameter takes its value from the current row, so Refresh rereads that row alone and
    // the position stays at 2.
    ds.SetRefreshSQL(QStringLiteral("SELECT * FROM DSACCOUNT WHERE ACC_ID = :ACC_ID"));
    ds.Open();
    ds.Next();
    exec(QStringLiteral("UPDATE DSACCOUNT SET ACC_NAME = 'Αλλού' WHERE ACC_ID = 4"));
    ds.Refresh();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ACC_NAME")).AsString(), QStringLiteral("Αλλού"));
    EXPECT_EQ(ds.RecNo(), 2);

    // Without a refresh statement Refresh runs the whole select again. The position is kept by
    // number and not by key: row 2 was C002, and with C001 gone it is S001.
    ds.SetRefreshSQL(QString());
    exec(QStringLiteral("DELETE FROM DSACCOUNT WHERE ACC_ID = 1"));
    ds.Refresh();
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(ds.RecNo(), 2);
}

TEST_F(FibDataSetTest, DetailReopensWithTheMastersKeyWhenTheMasterScrolls)
{
    TFIBDataSet master;
    setUpAccounts(master, transaction);
    master.Open();
    TDataSource masterSource;
    masterSource.SetDataSet(&master);
    TFIBDataSet notes;
    notes.SetTransaction(&transaction);
    // :ACC_ID has the name of a master field, and that name is what links the two: the parameter
    // is filled from the master's current row.
    notes.SetSelectSQL(QStringLiteral("SELECT * FROM DSACCNOTE WHERE ACC_ID = :ACC_ID ORDER BY AN_ID"));
    notes.SetInsertSQL(QStringLiteral("INSERT INTO DSACCNOTE VALUES (:AN_ID, :ACC_ID, :AN_TEXT)"));
    notes.SetModifySQL(QStringLiteral("UPDATE DSACCNOTE SET AN_TEXT = :AN_TEXT WHERE AN_ID = :OLD_AN_ID"));
    notes.SetCachedUpdates(true);
    notes.SetDataSource(&masterSource);
    int opened = 0;
    notes.AfterOpen = [&opened](TDataSet &) { ++opened; };
    notes.Open();
    EXPECT_EQ(column(notes, QStringLiteral("AN_TEXT")), (QStringList{QStringLiteral("Πρώτη"), QStringLiteral("Δεύτερη")}));

    master.Next();
    EXPECT_EQ(master.FieldByName(QStringLiteral("ACC_ID")).AsInteger(), 4);
    EXPECT_TRUE(notes.IsEmpty());
    // Opens so far: the first one, one for account 4, which has no notes, and one for account 2,
    // which makes three.
    master.Locate(QStringLiteral("ACC_ID"), 2);
    EXPECT_EQ(notes.ParamByName(QStringLiteral("ACC_ID")).AsInteger(), 2);
    EXPECT_EQ(column(notes, QStringLiteral("AN_TEXT")), QStringList{QStringLiteral("Τρίτη")});
    EXPECT_EQ(opened, 3);

    notes.Edit();
    notes.FieldByName(QStringLiteral("AN_TEXT")).SetAsString(QStringLiteral("Αλλαγμένη"));
    notes.Post();
    master.Edit();
    master.FieldByName(QStringLiteral("ACC_NAME")).SetAsString(QStringLiteral("Ίδιος λογαριασμός"));
    // Edit and Cancel stay on the same master record, so the detail must not reopen; doing so
    // would throw away its pending note.
    master.Cancel();
    EXPECT_EQ(opened, 3) << "editing the same master record keeps the detail's changes";
    EXPECT_TRUE(notes.UpdatesPending());

    // While controls are disabled the detail does not follow the master. EnableControls catches up
    // with one reopen, so a long walk over the master does not run the detail query per row.
    master.DisableControls();
    master.First();
    EXPECT_EQ(opened, 3);
    master.EnableControls();
    EXPECT_EQ(opened, 4);
    EXPECT_EQ(notes.RecordCount(), 2);

    notes.SetDataSource(nullptr);
    master.Last();
    EXPECT_EQ(notes.RecordCount(), 2);
    // Attaching the source again takes the key of the current master row, account 3, at once and
    // without waiting for a scroll.
    notes.SetDataSource(&masterSource);
    EXPECT_EQ(notes.ParamByName(QStringLiteral("ACC_ID")).AsInteger(), 3);
    EXPECT_TRUE(notes.IsEmpty());
    master.First();
    EXPECT_EQ(notes.RecordCount(), 2);
    // The new master row has no key yet, so the detail must show no notes instead of those of the
    // row left behind.
    master.Append();
    EXPECT_TRUE(notes.IsEmpty());
}

TEST_F(FibDataSetTest, DeclaredFieldsLookupsAndCalculatedFieldsOverTheStatement)
{
    // Each entry is split at the equals sign into the Key and Value columns that the lookup field
    // below uses.
    TLookupDataSet kinds({QStringLiteral("0=Πελάτης"), QStringLiteral("1=Προμηθευτής")});
    kinds.Open();
    TFIBDataSet ds;
    setUpAccounts(ds, transaction);
    // The three sections of the format serve positive, negative and zero values: -3.25 shows as
    // -3,25 and 0 as a lone dash.
    ds.AddField(QStringLiteral("ACC_BALANCE"), ftBCD, 2).SetDisplayFormat(QStringLiteral("#,##0.00;-#,##0.00;'-'"));
    ds.AddLookupField(QStringLiteral("KIND_TEXT"), ftString, 20, QStringLiteral("ACC_TYPE"), &kinds, QStringLiteral("Key"),
                      QStringLiteral("Value"));
    ds.AddField(QStringLiteral("TITLE"), ftString, 80, fkCalculated);
    ds.OnCalcFields = [](TDataSet &set) {
        set.FieldByName(QStringLiteral("TITLE"))
            .SetAsString(set.FieldByName(QStringLiteral("ACC_CODE")).AsString() + QStringLiteral(" - ")
                         + set.FieldByName(QStringLiteral("ACC_NAME")).AsString());
    };
    ds.Open();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ACC_CODE")).DataType(), ftString);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ACC_CODE")).Size(), 15);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ACC_TYPE")).DataType(), ftSmallint);
    EXPECT_EQ(ds.Field(ds.FieldCount() - 1)->FieldName(), QStringLiteral("TITLE"));
    ds.Locate(QStringLiteral("ACC_CODE"), QStringLiteral("S002"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("KIND_TEXT")).AsString(), QStringLiteral("Προμηθευτής"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("TITLE")).AsString(), QStringLiteral("S002 - Προμηθευτής Β"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ACC_BALANCE")).DisplayText(), QStringLiteral("-3,25"));
    ds.First();
    // Row indexes start at 0, so 2 is S001 with a balance of 0. The cursor stays on the first row.
    EXPECT_EQ(ds.DisplayTextAt(2, ds.FieldByName(QStringLiteral("ACC_BALANCE"))), QStringLiteral("-"));
    EXPECT_EQ(ds.DisplayTextAt(0, ds.FieldByName(QStringLiteral("KIND_TEXT"))), QStringLiteral("Πελάτης"));
    ds.Close();
    // Closing drops the fields made from columns and keeps the three declared ones.
    EXPECT_EQ(ds.FieldCount(), 3);

    TFIBDataSet wrong;
    setUpAccounts(wrong, transaction);
    // A declared data field with no matching column makes Open fail and leaves the dataset closed,
    // so the mismatch shows at once and not as an empty field.
    wrong.AddField(QStringLiteral("ACC_EMAIL"), ftString, 60);
    try {
        wrong.Open();
        FAIL();
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("AccountFDS: Field 'ACC_EMAIL' not found"));
    }
    EXPECT_FALSE(wrong.Active());
}

TEST_F(FibDataSetTest, ALockedRowFailsTheApplyWithTheRetriedError)
{
    TFIBDataSet first;
    setUpAccounts(first, transaction);
    first.SetCachedUpdates(true);
    first.Open();
    first.Edit();
    first.FieldByName(QStringLiteral("ACC_NAME")).SetAsString(QStringLiteral("Πρώτη σύνδεση"));
    // Applied but not committed, so the first transaction now holds the row's lock.
    first.ApplyUpdates();

    fb::Connection otherConnection;
    fb::Transaction other;
    // With wait the second apply would block for good, because the commit that frees the row comes
    // later in this same thread.
    connect(otherConnection, other, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    TFIBDataSet second;
    setUpAccounts(second, other);
    second.SetCachedUpdates(true);
    second.Open();
    second.Edit();
    second.FieldByName(QStringLiteral("ACC_NAME")).SetAsString(QStringLiteral("Δεύτερη σύνδεση"));
    second.Post();
    try {
        second.ApplyUpdates();
        FAIL() << "the row was not locked";
    } catch (const fb::DatabaseError &e) {
        EXPECT_TRUE(IsLockConflict(e)) << e.sqlCode() << " " << e.gdsCode() << " " << e.message().toStdString();
        EXPECT_TRUE(e.sqlCode() == -913 || e.gdsCode() == 335544345) << e.sqlCode() << " " << e.gdsCode();
    }
    other.rollbackRetaining();

    transaction.commitRetaining();
    first.CommitUpdates();
    // Once the first is stored, the second finds the row changed since it read it:
    // refused in words, then sent again knowingly.
    EXPECT_THROW(second.ApplyUpdates(), TRowChangedError);
    other.rollbackRetaining();
    second.UnapplyUpdates();
    // After the refusal this apply goes through and overwrites the name the first dataset stored.
    second.ApplyUpdates();
    other.commitRetaining();
    second.CommitUpdates();
    EXPECT_EQ(committed(QStringLiteral("SELECT ACC_NAME FROM DSACCOUNT WHERE ACC_ID = 1")).toString(),
              QStringLiteral("Δεύτερη σύνδεση"));
}

// The last test needs a DataMod with an open database, which the account fixture does not set up.
class FibDataSetDataModTest : public DataModTest
{
};

TEST_F(FibDataSetDataModTest, WithoutItsOwnTransactionTheDataSetUsesDataMod)
{
    TFIBDataSet ds;
    EXPECT_EQ(ds.Database(), &DataMod->IBase);
    EXPECT_EQ(ds.Transaction(), &DataMod->IBTransaction);
    // DUAL is not a Firebird system table, so the database behind DataMod has to provide it.
    ds.SetSelectSQL(QStringLiteral("SELECT D FROM DUAL"));
    ds.Open();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("D")).AsString(), QStringLiteral("X"));
    fb::Connection own;
    // A transaction belongs to its connection, so with a database of its own the dataset no longer
    // falls back to DataMod's transaction and has none until one is set.
    ds.SetDatabase(&own);
    EXPECT_EQ(ds.Transaction(), nullptr);
}

} // namespace
