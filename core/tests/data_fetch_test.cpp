// Datasets over more records than one batch: whatever needs a record not read yet
// reads on, and the result is the one a dataset reading everything at open gives.
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/datacontrols/datasetmodel.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include "connecteddatabase.h"

#include <QSignalSpy>

#include <malloc.h>

#include <gtest/gtest.h>

namespace {

// Small enough that the 23 rows need six batches, the last holding only three, so batch boundaries
// fall inside the data.
constexpr int kBatch = 4;
constexpr int kRows = 23;

// FETCHROW: kRows rows with codes "R01".."R23" in groups of three (GRP), and a
// NOTE table of three notes for each of the first six rows.
class FetchTest : public ConnectedDatabaseTest
{
protected:
    // The base class has to run first, because it opens the connection and sets up the transaction
    // that the statements below use.
    void SetUp() override
    {
        ConnectedDatabaseTest::SetUp();
        exec(QStringLiteral("CREATE TABLE FETCHROW (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(10), GRP INTEGER,"
                            " NAME VARCHAR(30))"));
        exec(QStringLiteral("CREATE INDEX FETCHROW_CODE ON FETCHROW (CODE)"));
        exec(QStringLiteral("CREATE TABLE FETCHNOTE (NT_ID INTEGER NOT NULL PRIMARY KEY, ID INTEGER, NT_TEXT VARCHAR(20))"));
        fb::Query insert(&transaction, QStringLiteral("INSERT INTO FETCHROW VALUES (:ID, :CODE, :GRP, :NAME)"));
        // Row 7, for example, is R07 in group 2. The padded codes sort as text in the order of the
        // ids; the names are not padded, so "Γραμμή 10" sorts before "Γραμμή 2" and ordering by
        // NAME gives a different sequence.
        for (int id = 1; id <= kRows; ++id) {
            insert.setParam(QStringLiteral("ID"), id);
            insert.setParam(QStringLiteral("CODE"), QStringLiteral("R%1").arg(id, 2, 10, QLatin1Char('0')));
            insert.setParam(QStringLiteral("GRP"), (id - 1) / 3);
            insert.setParam(QStringLiteral("NAME"), QStringLiteral("Γραμμή %1").arg(id));
            insert.execute();
        }
        fb::Query note(&transaction, QStringLiteral("INSERT INTO FETCHNOTE VALUES (:NT_ID, :ID, :NT_TEXT)"));
        // Notes 1 to 3 belong to row 1 and notes 16 to 18 to row 6; rows 7 to 23 have none.
        for (int n = 1; n <= 18; ++n) {
            note.setParam(QStringLiteral("NT_ID"), n);
            note.setParam(QStringLiteral("ID"), (n - 1) / 3 + 1);
            note.setParam(QStringLiteral("NT_TEXT"), QStringLiteral("Σημείωση %1").arg(n));
            note.execute();
        }
        // Commits the rows but keeps the transaction going, so a rollback in a test cannot take
        // them away.
        transaction.commitRetaining();
    }

    // Commits after each statement because Firebird lets a new table be used only once its
    // creation is committed.
    void exec(const QString &sql)
    {
        fb::Query(&transaction, sql).execute();
        transaction.commitRetaining();
    }

    // Configures the dataset but leaves it closed, so a test can still change settings before
    // Open. The FLT1 and ORD1 comments in the statement mark the places for a filter and an order.
    // The update writes only CODE and NAME, and finds its row by the key's value from before the
    // edit.
    void setUp(TFIBDataSet &ds, const QString &sql = QStringLiteral("SELECT * FROM FETCHROW /*FLT1*/ ORDER BY /*ORD1*/ CODE"))
    {
        ds.SetName(QStringLiteral("FetchFDS"));
        ds.SetTransaction(&transaction);
        ds.SetBatchSize(kBatch);
        ds.SetSelectSQL(sql);
        ds.SetInsertSQL(QStringLiteral("INSERT INTO FETCHROW VALUES (:ID, :CODE, :GRP, :NAME)"));
        ds.SetModifySQL(QStringLiteral("UPDATE FETCHROW SET CODE = :CODE, NAME = :NAME WHERE ID = :OLD_ID"));
        ds.SetDeleteSQL(QStringLiteral("DELETE FROM FETCHROW WHERE ID = :OLD_ID"));
    }

    // The column of every row of a statement through the bare client layer.
    QStringList bare(const QString &sql, const QString &name = QStringLiteral("CODE"))
    {
        // Bypasses the dataset altogether, which makes the result an independent yardstick. The
        // values are in the order the server returns them.
        QStringList values;
        fb::Query query(&transaction, sql);
        query.execute();
        while (query.next())
            values.append(query.value(name).toString());
        return values;
    }

    // The column of every record, walking the dataset from the first.
    static QStringList walk(TDataSet &ds, const QString &name = QStringLiteral("CODE"))
    {
        // Moves the dataset: afterwards everything has been read and the last record is current.
        // An empty dataset is at Eof at once and gives an empty list.
        QStringList values;
        for (ds.First(); !ds.Eof(); ds.Next())
            values.append(ds.FieldByName(name).AsString());
        return values;
    }

    static QString code(int id) { return QStringLiteral("R%1").arg(id, 2, 10, QLatin1Char('0')); }

};

TEST_F(FetchTest, NavigationCountAndBookmarksReadOnAsFarAsTheyMust)
{
    TFIBDataSet ds;
    setUp(ds);
    ds.Open();
    EXPECT_EQ(ds.FetchedCount(), kBatch) << "open reads the first batch only";
    EXPECT_FALSE(ds.AllFetched());
    EXPECT_FALSE(ds.IsEmpty());

    // Nine steps on from record 1 is record 10, beyond the first batch of four, yet reading must
    // stop short of all 23.
    ds.MoveBy(9);
    EXPECT_EQ(ds.RecNo(), 10);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CODE")).AsString(), code(10));
    EXPECT_LT(ds.FetchedCount(), kRows);
    ds.SetRecNo(15);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CODE")).AsString(), code(15));
    // Kept across the Close and Open below, so it has to identify the record and not a place in
    // memory.
    const TBookmark fifteenth = ds.Bookmark();

    EXPECT_EQ(walk(ds), bare(QStringLiteral("SELECT CODE FROM FETCHROW ORDER BY CODE")));
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), kRows);

    // After reopening, a bookmark of a record not read yet is found by reading on.
    ds.Close();
    ds.Open();
    EXPECT_EQ(ds.FetchedCount(), kBatch);
    EXPECT_TRUE(ds.BookmarkValid(fifteenth));
    ds.GotoBookmark(fifteenth);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CODE")).AsString(), code(15));
    // Compared before the bookmark that does not exist is tried, since looking for that one may
    // read to the end.
    EXPECT_LT(ds.FetchedCount(), kRows);
    EXPECT_FALSE(ds.BookmarkValid(fifteenth + 1000));

    ds.Close();
    ds.Open();
    ds.Last();
    EXPECT_TRUE(ds.AllFetched());
    EXPECT_EQ(ds.RecNo(), kRows);
    EXPECT_TRUE(ds.Eof());
    ds.Close();
    ds.Open();
    // Counting needs all the records, but it must leave the first one current.
    EXPECT_EQ(ds.RecordCount(), kRows);
    EXPECT_TRUE(ds.AllFetched());
    EXPECT_EQ(ds.RecNo(), 1);
}

TEST_F(FetchTest, LocateAndLookupFindRecordsNotReadYet)
{
    TFIBDataSet ds;
    setUp(ds);
    ds.Open();
    // Record 18 lies well past the first batch, so the search has to go on reading.
    EXPECT_TRUE(ds.Locate(QStringLiteral("NAME"), QStringLiteral("Γραμμή 18")));
    EXPECT_EQ(ds.RecNo(), 18);
    EXPECT_FALSE(ds.AllFetched()) << "the search stops where it finds the record";
    EXPECT_EQ(ds.Lookup(QStringLiteral("CODE"), code(22), QStringLiteral("NAME")).toString(), QStringLiteral("Γραμμή 22"));
    EXPECT_EQ(ds.RecNo(), 18) << "Lookup does not move";
    // ValueAt counts from zero, so index 20 is the record with ID 21.
    EXPECT_EQ(ds.ValueAt(20, ds.FieldByName(QStringLiteral("ID"))).toInt(), 21);

    ds.Close();
    ds.Open();
    // Only after reading everything can the search report failure, and the current record must
    // then stay where it was.
    EXPECT_FALSE(ds.Locate(QStringLiteral("CODE"), QStringLiteral("ZZZ")));
    EXPECT_TRUE(ds.AllFetched());
    EXPECT_EQ(ds.RecNo(), 1);
}

// Changes made among records not read yet, cached or sent at once: the records read
// on afterwards are the ones the server holds, none twice, none lost.
class FetchChangesTest : public FetchTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(FetchChangesTest, InsertsEditsAndDeletesAmongUnreadRecords)
{
    const bool cached = GetParam();
    TFIBDataSet ds;
    setUp(ds);
    ds.SetCachedUpdates(cached);
    ds.Open();
    // Moves to R02. Deleting it makes R03 current, so the insert lands before R03, and the next
    // Next returns to R03.
    ds.Next();
    ds.Delete(); // R02
    ds.Insert(); // before R03, with a code the server sorts after every other
    ds.FieldByName(QStringLiteral("ID")).SetAsInteger(100);
    ds.FieldByName(QStringLiteral("CODE")).SetAsString(QStringLiteral("Z99"));
    ds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Νέα"));
    ds.Post();
    ds.Next();
    ds.Edit(); // R03 moves after R20 in the server's order
    ds.FieldByName(QStringLiteral("CODE")).SetAsString(QStringLiteral("R20A"));
    ds.Post();
    ds.Next();
    // R05 is not among the first four records, so the delete has to fetch it to have a current
    // record.
    ds.Delete(); // R04, the last record of the first batch: R05 is read on
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CODE")).AsString(), code(5));
    if (cached)
        ds.ApplyUpdates();
    // The key in the update and delete statements is enough to recognise changed rows later, so
    // sending the changes must not force the rest to be read.
    EXPECT_FALSE(ds.AllFetched());

    // The dataset keeps its own order: Z99 and R20A stay where they were inserted and edited,
    // although the server would sort them later. R02 and R04 are gone.
    QStringList expected{code(1), QStringLiteral("Z99"), QStringLiteral("R20A")};
    for (int id = 5; id <= kRows; ++id)
        expected.append(code(id));
    EXPECT_EQ(walk(ds), expected) << "a changed record comes back from the server only once";
    if (cached)
        ds.CommitUpdates();
    transaction.commitRetaining();
    // Now the server's order is expected. Plain string sorting gives the same for these codes:
    // R20A falls between R20 and R21, and Z99 comes last.
    expected.sort();
    EXPECT_EQ(bare(QStringLiteral("SELECT CODE FROM FETCHROW ORDER BY CODE")), expected);

    // A reopened dataset holds no local positions any more and must match the sorted list.
    ds.Close();
    ds.Open();
    EXPECT_EQ(walk(ds), expected);
}

TEST_P(FetchChangesTest, WithoutAKeyTheRestIsReadBeforeAChangeIsSent)
{
    const bool cached = GetParam();
    TFIBDataSet ds;
    setUp(ds);
    // With both statements empty, no SQL of the dataset names a key through :OLD_ID any longer.
    ds.SetModifySQL(QString());
    ds.SetDeleteSQL(QString());
    ds.SetCachedUpdates(cached);
    ds.Open();
    ds.Append();
    EXPECT_TRUE(ds.AllFetched()) << "an appended record goes after every record";
    ds.FieldByName(QStringLiteral("ID")).SetAsInteger(100);
    ds.FieldByName(QStringLiteral("CODE")).SetAsString(QStringLiteral("A00"));
    ds.Post();
    ds.Close();
    ds.Open();
    ds.First();
    // Unlike the append above, this insert goes before the first record, so it does not by itself
    // need the end of the data.
    ds.Insert();
    ds.FieldByName(QStringLiteral("ID")).SetAsInteger(101);
    ds.FieldByName(QStringLiteral("CODE")).SetAsString(QStringLiteral("Z00"));
    ds.Post();
    if (cached)
        ds.ApplyUpdates();
    // In both modes the change has been sent by now, and the unread rows must have been read
    // before that.
    EXPECT_TRUE(ds.AllFetched());
    // The rest of the list is taken from the server, so it is right whether or not A00 got there.
    // Row 101 is left out and put in front by hand, where it was inserted; by its code Z00 it
    // would sort last.
    QStringList expected = bare(QStringLiteral("SELECT CODE FROM FETCHROW WHERE ID <> 101 ORDER BY CODE"));
    expected.prepend(QStringLiteral("Z00"));
    EXPECT_EQ(walk(ds), expected);
}

INSTANTIATE_TEST_SUITE_P(Sending, FetchChangesTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Cached" : "AtOnce"; });

// The delete takes R02, which makes R03 current for the edit. The changes are sent, then undone on
// the server by the rollback, and only then does the dataset take back its own side with
// UnapplyUpdates and CancelUpdates. Afterwards R02 must be present again and row 3 must have its
// old name.
TEST_F(FetchTest, CachedChangesAmongUnreadRecordsAreCancelledAndUnapplied)
{
    TFIBDataSet ds;
    setUp(ds);
    ds.SetCachedUpdates(true);
    ds.Open();
    ds.SetRecNo(2);
    ds.Delete();
    ds.Edit();
    ds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Αλλαγή"));
    ds.Post();
    ds.ApplyUpdates();
    transaction.rollbackRetaining();
    ds.UnapplyUpdates();
    ds.CancelUpdates();
    EXPECT_EQ(walk(ds), bare(QStringLiteral("SELECT CODE FROM FETCHROW ORDER BY CODE")));
    EXPECT_EQ(ds.Lookup(QStringLiteral("ID"), 3, QStringLiteral("NAME")).toString(), QStringLiteral("Γραμμή 3"));
}

TEST_F(FetchTest, ATransactionEndingWithRecordsUnreadReadsThemFirst)
{
    TFIBDataSet ds;
    setUp(ds);
    ds.Open();
    TDataSource source;
    source.SetDataSet(&ds);
    // Connected after Open, so the spy counts only what the end of the transaction causes.
    QSignalSpy fetched(&source, &TDataSource::recordsFetched);
    // An ended transaction takes its open cursor with it, so the 19 unread records have to be read
    // before the commit goes through.
    transaction.commit();
    EXPECT_TRUE(ds.AllFetched());
    // One signal for the whole rest, not one for each batch.
    EXPECT_EQ(fetched.count(), 1);
    EXPECT_EQ(walk(ds), bare(QStringLiteral("SELECT CODE FROM FETCHROW ORDER BY CODE")));

    ds.Close();
    ds.Open();
    // A rollback ends the cursor just as a commit does. The rows themselves were committed in
    // SetUp and remain.
    transaction.rollback();
    EXPECT_EQ(ds.RecordCount(), kRows);
}

TEST_F(FetchTest, DetailReadsOnAndFollowsAMasterRecordNotReadYet)
{
    TFIBDataSet master;
    setUp(master);
    master.Open();
    TDataSource masterSource;
    masterSource.SetDataSet(&master);
    TFIBDataSet notes;
    notes.SetTransaction(&transaction);
    // Two of the three notes fit in a batch, so the detail has a record left to read as well.
    notes.SetBatchSize(2);
    notes.SetSelectSQL(QStringLiteral("SELECT * FROM FETCHNOTE WHERE ID = :ID ORDER BY NT_ID"));
    // The :ID parameter of the notes is filled from the field of that name in the master's current
    // record.
    notes.SetDataSource(&masterSource);
    notes.Open();
    EXPECT_EQ(notes.FetchedCount(), 2);
    EXPECT_EQ(walk(notes, QStringLiteral("NT_TEXT")),
              (QStringList{QStringLiteral("Σημείωση 1"), QStringLiteral("Σημείωση 2"), QStringLiteral("Σημείωση 3")}));

    // Master record 6 is outside the first batch. Locating it must read on in the master and run
    // the detail again with the new ID; its first note is 5 * 3 + 1 = 16.
    ASSERT_TRUE(master.Locate(QStringLiteral("ID"), 6));
    EXPECT_EQ(notes.ParamByName(QStringLiteral("ID")).AsInteger(), 6);
    EXPECT_EQ(notes.RecordCount(), 3);
    EXPECT_EQ(notes.FieldByName(QStringLiteral("NT_TEXT")).AsString(), QStringLiteral("Σημείωση 16"));
    // Row 23 has no notes, so the detail must end up empty instead of keeping the notes of row 6.
    master.Last();
    EXPECT_TRUE(notes.IsEmpty());
}

TEST_F(FetchTest, FiltersAndOrdersAcrossBatches)
{
    TFIBDataSet ds;
    setUp(ds);
    ds.SetFiltersOn(true);
    ds.Open();
    // Set on an open dataset, the filter runs the statement anew, and again only one batch is
    // read. GRP >= 2 keeps rows 7 to 23.
    ds.SetFilter(QStringLiteral("GRP >= 2"));
    EXPECT_EQ(ds.FetchedCount(), kBatch);
    EXPECT_EQ(walk(ds), bare(QStringLiteral("SELECT CODE FROM FETCHROW WHERE GRP >= 2 ORDER BY CODE")));
    // The filter stays in force under the new order. As text the names run 9, 8, 7 and then 23
    // down to 10, so an order left unchanged would show.
    ds.SetOrder(QStringLiteral("NAME DESC"));
    EXPECT_EQ(ds.FetchedCount(), kBatch);
    EXPECT_EQ(walk(ds), bare(QStringLiteral("SELECT CODE FROM FETCHROW WHERE GRP >= 2 ORDER BY NAME DESC")));
}

// The run order: the server sorts by the first column, the dataset each run of equal
// first columns by the rest, giving what the server's full order gives.
TEST_F(FetchTest, RunOrderGivesTheServersWholeOrder)
{
    // Codes that sort apart by their bytes in the code page, Null, trailing blanks
    // and a group read across a batch boundary.
    exec(QStringLiteral("UPDATE FETCHROW SET CODE = NULL WHERE ID = 2"));
    exec(QStringLiteral("UPDATE FETCHROW SET CODE = 'Ωμέγα' WHERE ID = 4"));
    exec(QStringLiteral("UPDATE FETCHROW SET CODE = 'Άλφα' WHERE ID = 5"));
    exec(QStringLiteral("UPDATE FETCHROW SET CODE = '€5' WHERE ID = 6"));
    // The trailing blanks are compared as the server compares them, and the row joins group 1.
    exec(QStringLiteral("UPDATE FETCHROW SET CODE = 'R00  ', GRP = 1 WHERE ID = 7"));
    // Group 1 now covers rows 4 to 12. Nine rows with the same first column cannot fit in a batch
    // of 1, 2 or 3, so a run has to be collected over several batches.
    exec(QStringLiteral("UPDATE FETCHROW SET GRP = 1 WHERE ID BETWEEN 8 AND 12"));
    const QString sql = QStringLiteral("SELECT * FROM FETCHROW T /*FLT1*/ ORDER BY /*ORD1*/ T.GRP, T.CODE");
    // IDs are listed instead of codes, because the Null code would come out as an empty string.
    const QStringList expected = bare(QStringLiteral("SELECT ID FROM FETCHROW T ORDER BY T.GRP, T.CODE"), QStringLiteral("ID"));
    // With 50 the whole table fits in one batch, the case without any boundary.
    for (int batch : {1, 2, 3, 50}) {
        TFIBDataSet ds;
        setUp(ds, sql);
        ds.SetRunOrder(QStringLiteral("T.GRP, T.CODE"));
        ds.SetBatchSize(batch);
        ds.Open();
        EXPECT_EQ(walk(ds, QStringLiteral("ID")), expected) << "batch " << batch;
        // Refreshing must apply the run order again and not fall back to sorting by the first
        // column alone.
        ds.Refresh();
        EXPECT_EQ(walk(ds, QStringLiteral("ID")), expected) << "refreshed, batch " << batch;
    }

    TFIBDataSet ordered;
    setUp(ordered, sql);
    ordered.SetRunOrder(QStringLiteral("T.GRP, T.CODE"));
    // An explicit order replaces the one in the statement, so sorting runs by GRP and CODE would
    // spoil the result.
    ordered.SetOrder(QStringLiteral("T.NAME"));
    ordered.Open();
    EXPECT_EQ(walk(ordered, QStringLiteral("ID")), bare(QStringLiteral("SELECT ID FROM FETCHROW T ORDER BY T.NAME"), QStringLiteral("ID")))
        << "another order runs as it stands";
}

TEST_F(FetchTest, TheGridModelReadsOnAsTheViewAsksAndAsTheDataSetReads)
{
    TFIBDataSet ds;
    setUp(ds);
    ds.Open();
    TDataSource source;
    source.SetDataSet(&ds);
    TDataSetModel model;
    model.SetDataSource(&source);
    EXPECT_EQ(model.rowCount(), kBatch);
    // The empty braces are the invalid root index, under which a table model keeps its rows.
    ASSERT_TRUE(model.canFetchMore({}));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 2 * kBatch);
    // The four new rows are announced as one range.
    EXPECT_EQ(inserted.count(), 1);
    // Column 1 is CODE, and the last of the eight rows is R08, which shows that the new rows
    // follow the old ones.
    EXPECT_EQ(model.data(model.index(2 * kBatch - 1, 1)).toString(), code(2 * kBatch));

    // Here the dataset reads on by itself, without the view asking, and the model has to keep up.
    ds.SetRecNo(11);
    EXPECT_EQ(model.rowCount(), ds.FetchedCount());
    EXPECT_GE(model.rowCount(), 11);

    // Quiet while the controls are disabled; enabling them resets the model.
    ds.DisableControls();
    EXPECT_FALSE(model.canFetchMore({}));
    ds.Last();
    // The dataset has read everything, but the model must not show rows it has not announced.
    EXPECT_LT(model.rowCount(), kRows);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    ds.EnableControls();
    // A single reset stands for all the rows that arrived while the controls were disabled.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), kRows);
    EXPECT_FALSE(model.canFetchMore({}));
}

// A wide list of mostly empty columns, as the joined item list is: every record
// read gives each value back as the client layer read it, through the current
// record, a grid's reads and a change, while the records read take less than half
// of what a list of values of every column would.
TEST_F(FetchTest, RecordsReadKeepTheirValuesInAFractionOfAValueList)
{
    constexpr int kWide = 3000;
    constexpr int kSpare = 50;
    QString columns;
    // Adds X1 to X50, of which only X7 is ever filled, and that in even rows.
    for (int i = 1; i <= kSpare; ++i)
        columns += QStringLiteral(", X%1 INTEGER").arg(i);
    exec(QStringLiteral("CREATE TABLE WIDEROW (ID INTEGER NOT NULL PRIMARY KEY, CODE CHAR(12), NAME VARCHAR(40),"
                        " PRICE NUMERIC(15,3), BIG BIGINT, SOLD DATE, STAMP TIMESTAMP, NOTE BLOB SUB_TYPE TEXT%1)")
             .arg(columns));
    fb::Query fill(&transaction);
    fill.setParamCheck(false); // ":I" is the block's variable, not a parameter
    // The columns are Null at different intervals, so neighbouring records differ in which values
    // they hold: row 10 has no CODE and no NOTE but an X7, row 7 has a CODE and a NOTE but no X7.
    // BIG is a multiple of 4294967296 and so does not fit in 32 bits.
    fill.setSql(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN"
                        " INSERT INTO WIDEROW (ID, CODE, NAME, PRICE, BIG, SOLD, STAMP, NOTE, X7) VALUES (:I,"
                        " IIF(MOD(:I, 5) = 0, NULL, 'Κ' || :I), 'Είδος ' || :I, :I / 8.0, 4294967296 * :I,"
                        " DATE '2026-01-01' + :I, TIMESTAMP '2026-01-01 10:20:30.125' + :I, IIF(MOD(:I, 7) = 0,"
                        " 'Σημείωση ' || :I, NULL), IIF(MOD(:I, 2) = 0, :I, NULL)); I = I + 1; END END")
                    .arg(kWide));
    fill.execute();
    transaction.commitRetaining();
    const QString sql = QStringLiteral("SELECT * FROM WIDEROW ORDER BY ID");

    TFIBDataSet ds;
    ds.SetTransaction(&transaction);
    ds.SetSelectSQL(sql);
    ds.SetModifySQL(QStringLiteral("UPDATE WIDEROW SET NAME = :NAME WHERE ID = :OLD_ID"));
    ds.Open();
    // uordblks is the number of bytes currently allocated through malloc. It is read after Open,
    // so the cost of opening and of the first batch is not counted.
    const size_t before = mallinfo2().uordblks;
    ds.FetchAll();
    const size_t held = mallinfo2().uordblks - before;
    ASSERT_EQ(ds.RecordCount(), kWide);
    const QList<TField *> fields = ds.Fields();
    ASSERT_EQ(fields.size(), 8 + kSpare);
    // Each record has 58 fields. With a QVariant of 32 bytes the limit is 58 * 32 / 2 = 928 bytes
    // a record.
    EXPECT_LT(held / kWide, fields.size() * sizeof(QVariant) / 2) << held / kWide << " bytes a record";

    // Reads the same statement alongside the dataset. Ordering by the unique ID guarantees that
    // both are on the same row at each step.
    fb::Query bare(&transaction, sql);
    bare.execute();
    int row = 0;
    for (ds.First(); !ds.Eof(); ds.Next(), ++row) {
        ASSERT_TRUE(bare.next());
        for (int i = 0; i < fields.size(); ++i) {
            const QVariant expected = bare.value(i);
            const TField &field = *fields[i];
            SCOPED_TRACE(field.FieldName().toStdString() + " of record " + std::to_string(row + 1));
            // Three ways to the same value: the current record, its value before any edit, and
            // direct access by zero-based row. On an unedited record they must agree.
            for (const QVariant &actual : {field.Value(), field.OldValue(), ds.ValueAt(row, field)}) {
                // The type is compared separately because QVariant's == converts between number
                // types, so an int could pass for a 64-bit value.
                EXPECT_EQ(actual.metaType(), expected.metaType());
                EXPECT_EQ(actual, expected);
            }
            EXPECT_EQ(ds.DisplayTextAt(row, field), field.DisplayText());
        }
    }
    // Both must end together; a row left over here would mean that the dataset lost one.
    EXPECT_FALSE(bare.next());
    // CHAR values keep their blanks.
    EXPECT_EQ(ds.ValueAt(0, ds.FieldByName(QStringLiteral("CODE"))).toString(), QStringLiteral("Κ1          "));

    // A change to one record leaves its neighbours as they were read.
    ds.SetRecNo(2);
    ds.Edit();
    ds.FieldByName(QStringLiteral("NAME")).SetValue(QStringLiteral("Αλλαγμένο"));
    // While the edit is open, the value as read must still be available next to the new one.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME")).OldValue().toString(), QStringLiteral("Είδος 2"));
    // A field the edit did not touch must keep its value when the record becomes changeable.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("BIG")).Value(), QVariant(qlonglong(2 * 4294967296LL)));
    ds.Post();
    const TField &name = ds.FieldByName(QStringLiteral("NAME"));
    // Index 1 is the changed record 2; indexes 0 and 2 are its neighbours.
    EXPECT_EQ(ds.ValueAt(1, name).toString(), QStringLiteral("Αλλαγμένο"));
    EXPECT_EQ(ds.ValueAt(0, name).toString(), QStringLiteral("Είδος 1"));
    EXPECT_EQ(ds.ValueAt(2, name).toString(), QStringLiteral("Είδος 3"));
    EXPECT_EQ(ds.DisplayTextAt(1, ds.FieldByName(QStringLiteral("CODE"))), QStringLiteral("Κ2          "));
    // Cached updates are not switched on, so Post has already sent the change. The query runs in
    // the same transaction and sees it without a commit.
    EXPECT_EQ(fb::SelectValue(transaction, QStringLiteral("SELECT NAME FROM WIDEROW WHERE ID = 2")).toString(),
              QStringLiteral("Αλλαγμένο"));
}

} // namespace
