// A list holding its records in pages (TFIBDataSet::SetRowPages): it keeps a
// bounded number of pages whatever it has read, and a page read back holds the
// same records, in the same order, with the same values and bookmarks, as the list
// showed before; changes made through the list stay, and changes other
// transactions commit meanwhile do not show.
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include "connecteddatabase.h"

#include <gtest/gtest.h>

namespace {

constexpr int kPageRows = 60;

// The fields every check compares, and a record as the list should show it: each
// value by its type and text.
const QStringList kColumns{QStringLiteral("ID"), QStringLiteral("GRP"), QStringLiteral("CODE"), QStringLiteral("NAME")};
using Row = std::vector<std::string>;

std::string cell(const QVariant &value)
{
    if (value.isNull())
        return "null";
    return std::string(value.metaType().name()) + ":" + value.toString().toStdString();
}

// PAGEROW: kPageRows rows in groups (GRP) of seven, the run order's first column, each
// group's codes stored against their order; the first group's GRP is null and a
// code of the second group is null, both sorting first.
class PagesTest : public ConnectedDatabaseTest
{
protected:
    void SetUp() override
    {
        ConnectedDatabaseTest::SetUp();
        fb::Query(&transaction, QStringLiteral("CREATE TABLE PAGEROW (ID INTEGER NOT NULL PRIMARY KEY, GRP VARCHAR(10),"
                                               " CODE VARCHAR(10), NAME VARCHAR(30))"))
            .execute();
        // Read by the index, as the item list reads its items: the server sorts nothing at open.
        fb::Query(&transaction, QStringLiteral("CREATE INDEX PAGEROW_GRP ON PAGEROW (GRP)")).execute();
        transaction.commitRetaining();
        fb::Query insert(&transaction, QStringLiteral("INSERT INTO PAGEROW VALUES (:ID, :GRP, :CODE, :NAME)"));
        for (int id = 1; id <= kPageRows; ++id) {
            const int group = (id - 1) / 7;
            insert.setParam(QStringLiteral("ID"), id);
            insert.setParam(QStringLiteral("GRP"), group == 0 ? QVariant() : QVariant(QStringLiteral("G%1").arg(group, 2, 10, QLatin1Char('0'))));
            insert.setParam(QStringLiteral("CODE"), id == 10 ? QVariant() : QVariant(QStringLiteral("C%1").arg(99 - id)));
            insert.setParam(QStringLiteral("NAME"), QStringLiteral("Γραμμή %1").arg(id));
            insert.execute();
        }
        transaction.commitRetaining();
    }

    void setUp(TFIBDataSet &ds, int pageRows, int heldPages, const QString &filter = {})
    {
        ds.SetName(QStringLiteral("PageFDS"));
        ds.SetTransaction(&transaction);
        ds.SetBatchSize(3);
        ds.SetSelectSQL(QStringLiteral("SELECT * FROM PAGEROW P /*FLT1*/ ORDER BY /*ORD1*/ P.GRP, P.CODE"));
        ds.SetRunOrder(QStringLiteral("P.GRP, P.CODE"));
        ds.SetInsertSQL(QStringLiteral("INSERT INTO PAGEROW VALUES (:ID, :GRP, :CODE, :NAME)"));
        ds.SetModifySQL(QStringLiteral("UPDATE PAGEROW SET GRP = :GRP, CODE = :CODE, NAME = :NAME WHERE ID = :OLD_ID"));
        ds.SetDeleteSQL(QStringLiteral("DELETE FROM PAGEROW WHERE ID = :OLD_ID"));
        ds.SetRowPages(pageRows, heldPages);
        if (!filter.isEmpty()) {
            ds.SetFiltersOn(true);
            ds.SetFilter(filter);
        }
    }

    // The rows of a statement through the bare client layer.
    std::vector<Row> bare(const QString &sql)
    {
        std::vector<Row> rows;
        fb::Query query(&transaction, sql);
        query.execute();
        while (query.next()) {
            Row row;
            for (const QString &column : kColumns)
                row.push_back(cell(query.value(column)));
            rows.push_back(row);
        }
        return rows;
    }

    std::vector<Row> expected(const QString &where = QStringLiteral("1=1"))
    {
        return bare(QStringLiteral("SELECT * FROM PAGEROW P WHERE %1 ORDER BY P.GRP, P.CODE").arg(where));
    }

    static Row rowAt(TDataSet &ds, int row)
    {
        Row values;
        for (const QString &column : kColumns)
            values.push_back(cell(ds.ValueAt(row, ds.FieldByName(column))));
        return values;
    }

    static Row current(TDataSet &ds)
    {
        Row values;
        for (const QString &column : kColumns)
            values.push_back(cell(ds.FieldByName(column).Value()));
        return values;
    }

    // Every record walking down from the first, then up from the last.
    static void walkDownAndUp(TDataSet &ds, const std::vector<Row> &rows)
    {
        int row = 0;
        for (ds.First(); !ds.Eof(); ds.Next(), ++row) {
            ASSERT_LT(row, static_cast<int>(rows.size()));
            EXPECT_EQ(current(ds), rows[static_cast<size_t>(row)]) << "down, record " << row + 1;
        }
        EXPECT_EQ(row, static_cast<int>(rows.size()));
        for (ds.Last(); !ds.Bof(); ds.Prior()) {
            --row;
            ASSERT_GE(row, 0);
            EXPECT_EQ(current(ds), rows[static_cast<size_t>(row)]) << "up, record " << row + 1;
            EXPECT_EQ(ds.RecNo(), row + 1);
        }
        EXPECT_EQ(row, 0);
    }

};

struct PageCase
{
    const char *name;
    int pageRows;
    int heldPages;
    const char *filter; // a condition of the list's own, or none
};

void PrintTo(const PageCase &c, std::ostream *os)
{
    *os << c.name;
}

class PagesReadBackTest : public PagesTest, public ::testing::WithParamInterface<PageCase>
{
};

// Down past the pages held and back up, through the current record and as a grid
// reads rows out of order: every record is the one the server gives for the whole
// order, while the list holds no more than its pages.
TEST_P(PagesReadBackTest, RowsReadBackAreTheRowsReadInTheirOrder)
{
    const PageCase &c = GetParam();
    TFIBDataSet ds;
    setUp(ds, c.pageRows, c.heldPages, QString::fromUtf8(c.filter));
    ds.Open();
    const std::vector<Row> rows = expected(*c.filter ? QString::fromUtf8(c.filter) : QStringLiteral("1=1"));
    ASSERT_GT(static_cast<int>(rows.size()), 2 * c.pageRows * (c.heldPages + 2)) << "more rows than the list holds";

    walkDownAndUp(ds, rows);
    const int bound = (c.heldPages + 2) * c.pageRows;
    EXPECT_EQ(ds.FetchedCount(), static_cast<int>(rows.size()));
    EXPECT_LE(ds.HeldRecordCount(), bound) << "records held of " << ds.FetchedCount();

    for (const size_t row : {rows.size() - 1, size_t(0), rows.size() / 2, size_t(3), rows.size() - 2, size_t(17)})
        EXPECT_EQ(rowAt(ds, static_cast<int>(row)), rows[row]) << "grid row " << row;
    EXPECT_LE(ds.HeldRecordCount(), bound);

    ds.Refresh();
    walkDownAndUp(ds, rows);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PagesReadBackTest,
    ::testing::Values(PageCase{"FourRowsTwoHeld", 4, 2, ""}, PageCase{"OneRowTwoHeld", 1, 2, ""},
                      PageCase{"SevenRowsTwoHeld", 7, 2, ""}, PageCase{"FiveRowsAGroupAcross", 5, 2, ""},
                      PageCase{"OwnConditionWithOr", 3, 2, "P.ID > 20 OR P.NAME = 'Γραμμή 2' OR P.GRP IS NULL"}),
    [](const ::testing::TestParamInfo<PageCase> &info) { return std::string(info.param.name); });

// Changes made through the list while their pages would be given up: an edit sent
// at once (its order column changed, so a page read again could meet it twice),
// and cached edits, inserts and deletes, which stay where they were made and are
// sent when applied.
class PagesChangesTest : public PagesTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(PagesChangesTest, ChangedRecordsKeepTheirChangesWhileOtherPagesAreReadBack)
{
    const bool cached = GetParam();
    {
        TFIBDataSet ds;
        setUp(ds, 4, 2);
        ds.SetCachedUpdates(cached);
        ds.Open();
        std::vector<Row> rows = expected();

        ds.SetRecNo(10);
        ds.Edit();
        ds.FieldByName(QStringLiteral("GRP")).SetAsString(QStringLiteral("G07"));
        ds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Αλλαγμένη"));
        ds.Post();
        const QVariant edited = ds.FieldByName(QStringLiteral("ID")).Value();
        rows[9][1] = cell(QStringLiteral("G07"));
        rows[9][3] = cell(QStringLiteral("Αλλαγμένη"));
        if (cached) {
            ds.SetRecNo(30);
            ds.Insert();
            ds.FieldByName(QStringLiteral("ID")).SetAsInteger(100);
            ds.FieldByName(QStringLiteral("GRP")).SetAsString(QStringLiteral("G00"));
            ds.FieldByName(QStringLiteral("CODE")).SetAsString(QStringLiteral("C00"));
            ds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Νέα"));
            ds.Post();
            rows.insert(rows.begin() + 29, Row{cell(100), cell(QStringLiteral("G00")), cell(QStringLiteral("C00")),
                                               cell(QStringLiteral("Νέα"))});
            ds.SetRecNo(45);
            ds.Delete();
            rows.erase(rows.begin() + 44);
        }
        walkDownAndUp(ds, rows);
        EXPECT_LE(ds.HeldRecordCount(), 4 * 4 + 3 * 4) << "the pages held and the changed ones";
        EXPECT_LT(ds.HeldRecordCount(), ds.FetchedCount());
        EXPECT_EQ(ds.UpdatesPending(), cached);
        if (cached) {
            EXPECT_EQ(ds.ChangedRows(), (std::vector<int>{9, 29}));
            ds.ApplyUpdates();
            ds.CommitUpdates();
        }
        transaction.commitRetaining();
        EXPECT_EQ(fb::SelectValue(transaction, QStringLiteral("SELECT NAME FROM PAGEROW WHERE ID = %1").arg(edited.toInt())).toString(),
                  QStringLiteral("Αλλαγμένη"));
        EXPECT_EQ(fb::SelectValue(transaction, QStringLiteral("SELECT COUNT(*) FROM PAGEROW")).toInt(), kPageRows);
        walkDownAndUp(ds, rows);
    }
}

INSTANTIATE_TEST_SUITE_P(Sending, PagesChangesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Cached" : "AtOnce"; });

// Cached changes cancelled after their neighbours' pages were read back: the list is
// as it was read.
TEST_F(PagesTest, CancelledChangesLeaveTheListAsRead)
{
    TFIBDataSet ds;
    setUp(ds, 4, 2);
    ds.SetCachedUpdates(true);
    ds.Open();
    const std::vector<Row> rows = expected();
    ds.SetRecNo(6);
    ds.Delete();
    ds.SetRecNo(20);
    ds.Edit();
    ds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Αλλαγή"));
    ds.Post();
    ds.Insert();
    ds.FieldByName(QStringLiteral("ID")).SetAsInteger(200);
    ds.Post();
    ds.Last();
    ds.CancelUpdates();
    walkDownAndUp(ds, rows);
    EXPECT_LT(ds.HeldRecordCount(), ds.FetchedCount());
}

// Bookmarks of records whose pages were given up, Locate and Lookup over them, and a
// bookmark of a record not read yet after reopening.
TEST_F(PagesTest, BookmarksAndLocateReachRecordsOfPagesGivenUp)
{
    TFIBDataSet ds;
    setUp(ds, 4, 2);
    ds.Open();
    const std::vector<Row> rows = expected();
    std::vector<std::pair<TBookmark, int>> marks;
    for (const int recNo : {3, 25, 41}) {
        ds.SetRecNo(recNo);
        marks.emplace_back(ds.Bookmark(), recNo);
    }
    ds.Last();
    for (const auto &[bookmark, recNo] : marks) {
        ASSERT_TRUE(ds.BookmarkValid(bookmark));
        ds.GotoBookmark(bookmark);
        EXPECT_EQ(ds.RecNo(), recNo);
        EXPECT_EQ(current(ds), rows[static_cast<size_t>(recNo - 1)]);
    }
    ASSERT_TRUE(ds.Locate(QStringLiteral("ID"), 3));
    EXPECT_EQ(ds.RecNo(), 5) << "the group of null GRP, codes against the ids";
    EXPECT_EQ(current(ds), rows[4]);
    EXPECT_EQ(cell(ds.Lookup(QStringLiteral("CODE"), QStringLiteral("C97"), QStringLiteral("NAME"))), rows[5][3]);
    EXPECT_TRUE(ds.Locate(QStringLiteral("NAME"), QStringLiteral("γραμμή 59"), loCaseInsensitive));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ID")).AsInteger(), 59);
    EXPECT_LT(ds.HeldRecordCount(), ds.FetchedCount());

    ds.Close();
    ds.Open();
    ds.GotoBookmark(marks[2].first);
    EXPECT_EQ(current(ds), rows[static_cast<size_t>(marks[2].second - 1)]);
    EXPECT_LT(ds.FetchedCount(), kPageRows);
}

// Another transaction renames, deletes and adds rows while the list is being read:
// the list shows the rows as they were when it opened, before and after its pages
// are read back; refreshed, it shows the new ones.
TEST_F(PagesTest, ChangesOtherTransactionsCommitDoNotShowUntilRefreshed)
{
    TFIBDataSet ds;
    setUp(ds, 4, 2);
    ds.Open();
    const std::vector<Row> rows = expected();
    ds.SetRecNo(20);

    fb::Transaction other;
    other.setConnection(&connection);
    other.start();
    fb::Query(&other, QStringLiteral("UPDATE PAGEROW SET NAME = 'Άλλη ' || ID, CODE = 'A' || CODE")).execute();
    fb::Query(&other, QStringLiteral("DELETE FROM PAGEROW WHERE ID IN (2, 22, 44)")).execute();
    fb::Query(&other, QStringLiteral("INSERT INTO PAGEROW VALUES (300, 'G03', 'C00', 'Νέα')")).execute();
    other.commit();

    walkDownAndUp(ds, rows);
    EXPECT_LT(ds.HeldRecordCount(), ds.FetchedCount());
    ds.Refresh();
    walkDownAndUp(ds, expected());
    EXPECT_EQ(ds.RecordCount(), kPageRows - 2);
}

// Where pages cannot be read back, every record is held, read in the snapshot all the
// same; without pages the list holds every record it read, as it always has.
TEST_F(PagesTest, ListsThatCannotPageHoldEveryRecord)
{
    struct Case
    {
        const char *name;
        const char *sql;
        const char *runOrder;
        int pageRows;
    };
    const Case cases[] = {
        {"no pages", "SELECT * FROM PAGEROW P ORDER BY P.GRP, P.CODE", "P.GRP, P.CODE", 0},
        {"no run order", "SELECT * FROM PAGEROW P ORDER BY P.GRP, P.CODE", "", 4},
        {"a union", "SELECT * FROM PAGEROW P WHERE P.ID < 30 UNION ALL SELECT * FROM PAGEROW Q WHERE Q.ID >= 30"
                    " ORDER BY 2, 3", "", 4},
        {"grouped", "SELECT P.GRP, P.CODE, MIN(P.ID) AS ID, MIN(P.NAME) AS NAME FROM PAGEROW P GROUP BY P.GRP, P.CODE"
                    " ORDER BY P.GRP, P.CODE", "P.GRP, P.CODE", 4},
    };
    const std::vector<Row> rows = expected();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFIBDataSet ds;
        ds.SetTransaction(&transaction);
        ds.SetBatchSize(3);
        ds.SetSelectSQL(QString::fromUtf8(c.sql));
        ds.SetRunOrder(QString::fromUtf8(c.runOrder));
        ds.SetRowPages(c.pageRows, 2);
        ds.Open();
        walkDownAndUp(ds, rows);
        EXPECT_EQ(ds.HeldRecordCount(), kPageRows);
    }
}

} // namespace
