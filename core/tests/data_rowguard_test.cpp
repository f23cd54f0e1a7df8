#include "connecteddatabase.h"

#include <core/data/dataseterror.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/data/rowguard.h>
#include <core/db/fbquery.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Qt::StringLiterals;

struct TShapeCase
{
    const char *Sql;
    TChangeShape::Kind Kind;
    const char *Table;
    const char *SetColumns; // joined by ","
    const char *Guarded;    // the statement with "X = 1" joined to its condition
};

class ChangeShapeTest : public ::testing::TestWithParam<TShapeCase>
{
};

TEST_P(ChangeShapeTest, FindsTheTableTheWrittenColumnsAndTheCondition)
{
    const TShapeCase &c = GetParam();
    const QString sql = QString::fromUtf8(c.Sql);
    const TChangeShape shape = ParseChangeStatement(sql);
    EXPECT_EQ(shape.kind, c.Kind);
    EXPECT_EQ(shape.Table, QString::fromUtf8(c.Table));
    EXPECT_EQ(shape.SetColumns.join(u','), QString::fromUtf8(c.SetColumns));
    EXPECT_EQ(GuardedStatement(sql, shape, {u"X = 1"_s}), QString::fromUtf8(c.Guarded));
}

INSTANTIATE_TEST_SUITE_P(
    Statements, ChangeShapeTest,
    ::testing::Values(
        TShapeCase{"UPDATE CREDITCARD SET CC_CODE = :CC_CODE, CC_DESC = :CC_DESC WHERE CC_ID = :OLD_CC_ID",
                   TChangeShape::Update, "CREDITCARD", "CC_CODE,CC_DESC",
                   "UPDATE CREDITCARD SET CC_CODE = :CC_CODE, CC_DESC = :CC_DESC WHERE (CC_ID = :OLD_CC_ID) AND X = 1 "},
        TShapeCase{"update gift_voucher_barcode gvb set gvb.gvb_status=1 where gvb.gvb_id=:ID", TChangeShape::Update,
                   "GIFT_VOUCHER_BARCODE", "GVB_STATUS",
                   "update gift_voucher_barcode gvb set gvb.gvb_status=1 where (gvb.gvb_id=:ID) AND X = 1 "},
        TShapeCase{"UPDATE T SET A = COALESCE(:A, 0), B = 'x, WHERE y' WHERE A IS NOT DISTINCT FROM :OLD_A ROWS 1",
                   TChangeShape::Update, "T", "A,B",
                   "UPDATE T SET A = COALESCE(:A, 0), B = 'x, WHERE y' WHERE (A IS NOT DISTINCT FROM :OLD_A) AND X = 1 "
                   "ROWS 1"},
        TShapeCase{"DELETE FROM VAT WHERE VAT_ID = :OLD_VAT_ID", TChangeShape::Delete, "VAT", "",
                   "DELETE FROM VAT WHERE (VAT_ID = :OLD_VAT_ID) AND X = 1 "},
        TShapeCase{"INSERT INTO GIFT_VOUCHER_BARCODE (GVB_ID, GVB_BARCODE) VALUES (GEN_ID(S, 1), :GVB_BARCODE)",
                   TChangeShape::Insert, "GIFT_VOUCHER_BARCODE", "",
                   "INSERT INTO GIFT_VOUCHER_BARCODE (GVB_ID, GVB_BARCODE) VALUES (GEN_ID(S, 1), :GVB_BARCODE)"},
        TShapeCase{"EXECUTE BLOCK AS BEGIN END", TChangeShape::Other, "", "", "EXECUTE BLOCK AS BEGIN END"},
        TShapeCase{"UPDATE OR INSERT INTO T (A) VALUES (:A) MATCHING (A)", TChangeShape::Other, "", "",
                   "UPDATE OR INSERT INTO T (A) VALUES (:A) MATCHING (A)"},
        TShapeCase{"INSERT INTO T (A) SELECT A FROM U", TChangeShape::Other, "", "", "INSERT INTO T (A) SELECT A FROM U"},
        TShapeCase{"update dual set d=d", TChangeShape::Other, "", "", "update dual set d=d"},
        TShapeCase{"SELECT * FROM DUAL", TChangeShape::Other, "", "", "SELECT * FROM DUAL"}));

struct TLeftOutCase
{
    const char *Sql;
    const char *LeftOut; // columns, joined by ","
    const char *Result;
};

class LeftOutSetTest : public ::testing::TestWithParam<TLeftOutCase>
{
};

// The update without the items that write the columns left out; a statement left with no item
// writes nothing, and a statement that is no plain update stays as it is.
TEST_P(LeftOutSetTest, DropsTheItemsOfTheColumnsLeftOut)
{
    const TLeftOutCase &c = GetParam();
    EXPECT_EQ(WithoutSetColumns(QString::fromUtf8(c.Sql), QString::fromUtf8(c.LeftOut).split(u',', Qt::SkipEmptyParts)),
              QString::fromUtf8(c.Result));
}

INSTANTIATE_TEST_SUITE_P(
    Statements, LeftOutSetTest,
    ::testing::Values(
        TLeftOutCase{"UPDATE DOCSERIES SET DS_CODE = :DS_CODE, DS_NUMBER = :DS_NUMBER, DS_AUTO = :DS_AUTO WHERE DS_ID = :OLD_DS_ID",
                     "DS_NUMBER", "UPDATE DOCSERIES SET DS_CODE = :DS_CODE, DS_AUTO = :DS_AUTO WHERE DS_ID = :OLD_DS_ID"},
        TLeftOutCase{"update t x set x.a = coalesce(:a, 0), b = 'x, y' where id = :old_id", "A",
                     "update t x set b = 'x, y' where id = :old_id"},
        TLeftOutCase{"UPDATE T SET A = :A, B = IIF(:B > 0, :B, (SELECT MAX(B) FROM T)) WHERE ID = :OLD_ID", "A",
                     "UPDATE T SET B = IIF(:B > 0, :B, (SELECT MAX(B) FROM T)) WHERE ID = :OLD_ID"},
        TLeftOutCase{"UPDATE T SET A = :A WHERE ID = :OLD_ID", "A", ""},
        TLeftOutCase{"UPDATE T SET A = :A WHERE ID = :OLD_ID", "", "UPDATE T SET A = :A WHERE ID = :OLD_ID"},
        TLeftOutCase{"DELETE FROM T WHERE ID = :OLD_ID", "A", "DELETE FROM T WHERE ID = :OLD_ID"}));

const char *const Row1 = "INSERT INTO GUARDED (ID, CODE, DESCR, N, NOTE, T) VALUES (1, 'VISA', 'Visa', 0, 'σημ', "
                         "TIMESTAMP '2025-03-01 10:00:00')";

// Two windows' datasets over one table, each on its own connection as two
// stations are: GUARDED has a version its triggers set and a key from a generator.
class RowGuardTest : public ConnectedDatabaseTest
{
protected:
    void SetUp() override
    {
        ConnectedDatabaseTest::SetUp();
        for (const char *ddl :
             {"CREATE TABLE GUARDED (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(9), DESCR VARCHAR(21), N INTEGER,"
              " NOTE BLOB SUB_TYPE TEXT, T TIMESTAMP, REC_VERSION INTEGER)",
              "CREATE SEQUENCE GUARDED_SEQ", "CREATE SEQUENCE GUARDED_VER",
              "CREATE TRIGGER GUARDED_BI FOR GUARDED BEFORE INSERT OR UPDATE AS BEGIN "
              "NEW.REC_VERSION = GEN_ID(GUARDED_VER, 1); END"})
            fb::Query(&transaction, QString::fromUtf8(ddl)).execute();
        transaction.commitRetaining();
        Execute(QString::fromUtf8(Row1));
        Execute(u"INSERT INTO GUARDED (ID, CODE, DESCR, N) VALUES (2, 'MASTER', 'Mastercard', 0)"_s);
        Execute(u"ALTER SEQUENCE GUARDED_SEQ RESTART WITH 10"_s);
    }

    void Execute(const QString &sql)
    {
        fb::Query(&transaction, sql).execute();
        transaction.commitRetaining();
    }

    QVariant Stored(const QString &sql)
    {
        fb::Connection other;
        fb::Transaction read;
        other.setDatabaseName(db.path());
        other.setParams({u"user_name=SYSDBA"_s});
        other.open();
        read.setConnection(&other);
        read.setParams({u"read_committed"_s, u"rec_version"_s, u"wait"_s});
        return fb::SelectValue(read, sql);
    }

    // A window's dataset: its own connection and transaction, labels as a window gives them.
    struct TWindow
    {
        fb::Connection Connection;
        fb::Transaction Transaction;
        TFIBDataSet Rows;
    };

    // A window's connection and transaction, its dataset not set up yet.
    std::unique_ptr<TWindow> NewWindow()
    {
        auto window = std::make_unique<TWindow>();
        window->Connection.setDatabaseName(db.path());
        window->Connection.setParams({u"user_name=SYSDBA"_s});
        window->Connection.open();
        window->Transaction.setConnection(&window->Connection);
        window->Transaction.setParams({u"read_committed"_s, u"rec_version"_s, u"wait"_s});
        window->Rows.SetTransaction(&window->Transaction);
        return window;
    }

    std::unique_ptr<TWindow> OpenWindow(bool cached)
    {
        auto window = NewWindow();
        TFIBDataSet &rows = window->Rows;
        rows.SetSelectSQL(u"SELECT ID, CODE, DESCR, N, NOTE, T, REC_VERSION FROM GUARDED ORDER BY ID"_s);
        rows.SetInsertSQL(u"INSERT INTO GUARDED (ID, CODE, DESCR, N, REC_VERSION) "
                          "VALUES (GEN_ID(GUARDED_SEQ, 1), :CODE, :DESCR, :N, 0)"_s);
        rows.SetModifySQL(u"UPDATE GUARDED SET CODE = :CODE, DESCR = :DESCR, N = :N, NOTE = :NOTE, T = :T "
                          "WHERE ID = :OLD_ID"_s);
        rows.SetDeleteSQL(u"DELETE FROM GUARDED WHERE ID = :OLD_ID"_s);
        rows.AddField(u"ID"_s, ftInteger).SetVisible(false);
        rows.AddField(u"CODE"_s, ftString, 9).SetDisplayLabel(u"Κωδικός"_s);
        rows.AddField(u"DESCR"_s, ftString, 21).SetDisplayLabel(u"Περιγραφή"_s);
        rows.AddField(u"N"_s, ftInteger).SetDisplayLabel(u"Δόσεις"_s);
        rows.AddField(u"NOTE"_s, ftMemo).SetVisible(false);
        rows.AddField(u"T"_s, ftDateTime).SetVisible(false);
        rows.AddField(u"REC_VERSION"_s, ftInteger).SetVisible(false);
        rows.SetCachedUpdates(cached);
        rows.Open();
        return window;
    }

    static void Change(TFIBDataSet &rows, int id, const QString &field, const QVariant &value)
    {
        ASSERT_TRUE(rows.Locate(u"ID"_s, id));
        rows.Edit();
        rows.FieldByName(field).SetValue(value);
        rows.Post();
    }

    static void Save(TWindow &window)
    {
        if (window.Rows.CachedUpdates())
            window.Rows.ApplyUpdates();
        window.Transaction.commitRetaining();
        window.Rows.CommitUpdates();
    }

    // A refused save as the record cycle settles it: rolled back, its changes kept to send again.
    static QString Refused(TWindow &window, const std::function<void()> &save)
    {
        try {
            save();
        } catch (const TRowChangedError &error) {
            window.Transaction.rollbackRetaining();
            window.Rows.UnapplyUpdates();
            return error.message();
        }
        return {};
    }
};

// The two windows of one table: the second save tells what the first changed and
// keeps it; sent again, both changes stand.
TEST_F(RowGuardTest, ASaveOverARowChangedSinceItWasReadIsRefusedInWordsThenKeepsBoth)
{
    for (const bool cached : {true, false}) {
        SCOPED_TRACE(cached ? "cached updates" : "posted at once");
        Execute(u"UPDATE GUARDED SET CODE = 'VISA', N = 0 WHERE ID = 1"_s);
        auto first = OpenWindow(cached);
        auto second = OpenWindow(cached);
        Change(first->Rows, 1, u"CODE"_s, u"VISA3"_s);
        Save(*first);
        QString told;
        if (cached) {
            Change(second->Rows, 1, u"N"_s, 7);
            told = Refused(*second, [&] { Save(*second); });
        } else {
            ASSERT_TRUE(second->Rows.Locate(u"ID"_s, 1));
            second->Rows.Edit();
            second->Rows.FieldByName(u"N"_s).SetAsInteger(7);
            told = Refused(*second, [&] { second->Rows.Post(); });
        }
        EXPECT_TRUE(told.contains(u"Κωδικός: «VISA» → «VISA3»"_s)) << told.toStdString();
        EXPECT_FALSE(told.contains(u"REC_VERSION"_s)) << "hidden columns are not told";
        EXPECT_EQ(Stored(u"SELECT CODE || '/' || N FROM GUARDED WHERE ID = 1"_s).toString(), u"VISA3/0"_s);
        // The window shows the other's change beside its own.
        EXPECT_EQ(second->Rows.FieldByName(u"CODE"_s).AsString(), u"VISA3"_s);
        EXPECT_EQ(second->Rows.FieldByName(u"N"_s).AsInteger(), 7);
        if (!cached)
            second->Rows.Post();
        Save(*second);
        EXPECT_EQ(Stored(u"SELECT CODE || '/' || N FROM GUARDED WHERE ID = 1"_s).toString(), u"VISA3/7"_s);
    }
}

// Both windows changed the same field: the second is refused, and only its second
// save, made knowing, stores its value.
TEST_F(RowGuardTest, TheSameFieldChangedTwiceKeepsTheFirstUntilTheSecondIsSavedAgain)
{
    auto first = OpenWindow(true);
    auto second = OpenWindow(true);
    Change(first->Rows, 1, u"CODE"_s, u"VISA3"_s);
    Save(*first);
    Change(second->Rows, 1, u"CODE"_s, u"VISA9"_s);
    EXPECT_FALSE(Refused(*second, [&] { Save(*second); }).isEmpty());
    EXPECT_EQ(Stored(u"SELECT CODE FROM GUARDED WHERE ID = 1"_s).toString(), u"VISA3"_s);
    EXPECT_EQ(second->Rows.FieldByName(u"CODE"_s).AsString(), u"VISA9"_s);
    Save(*second);
    EXPECT_EQ(Stored(u"SELECT CODE FROM GUARDED WHERE ID = 1"_s).toString(), u"VISA9"_s);
}

TEST_F(RowGuardTest, ARowDeletedMeanwhileRefusesAChangeAndTakesADelete)
{
    auto changing = OpenWindow(true);
    auto deleting = OpenWindow(true);
    Change(changing->Rows, 1, u"N"_s, 3);
    ASSERT_TRUE(deleting->Rows.Locate(u"ID"_s, 1));
    deleting->Rows.Delete();
    Execute(u"DELETE FROM GUARDED"_s);
    const QString told = Refused(*changing, [&] { Save(*changing); });
    EXPECT_TRUE(told.startsWith(u"Η εγγραφή διαγράφηκε από άλλο χρήστη, σταθμό ή ταμείο αφότου διαβάστηκε."_s))
        << told.toStdString();
    EXPECT_NO_THROW(Save(*deleting)) << "the row is gone, as the delete wanted";
    EXPECT_EQ(Stored(u"SELECT COUNT(*) FROM GUARDED"_s).toInt(), 0) << "nothing comes back";
}

// A change whose update compares nothing (every column it writes a copy another dataset guards)
// and meets no row stored nothing: the save says so, as for a guarded row gone, rather than count
// it as stored; a delete of a row gone is what it wanted.
TEST_F(RowGuardTest, AnUnguardedChangeThatMeetsNoRowIsRefusedInWords)
{
    for (const bool cached : {true, false}) {
        SCOPED_TRACE(cached ? "cached" : "written through");
        Execute(u"DELETE FROM GUARDED"_s);
        Execute(QString::fromUtf8(Row1));
        auto window = OpenWindow(cached);
        window->Rows.SetCopiedColumns({u"CODE"_s, u"DESCR"_s, u"N"_s, u"NOTE"_s, u"T"_s});
        Change(window->Rows, 1, u"N"_s, 3);
        Save(*window);
        EXPECT_EQ(Stored(u"SELECT N FROM GUARDED WHERE ID = 1"_s).toInt(), 3) << "a row there is stored";
        Execute(u"DELETE FROM GUARDED"_s);
        const QString told = Refused(*window, [&] {
            Change(window->Rows, 1, u"N"_s, 4);
            Save(*window);
        });
        EXPECT_TRUE(told.startsWith(u"Η εγγραφή διαγράφηκε από άλλο χρήστη, σταθμό ή ταμείο αφότου διαβάστηκε."_s))
            << told.toStdString();
        EXPECT_TRUE(told.contains(u"Οι μεταβολές σας δεν καταχωρήθηκαν."_s)) << told.toStdString();
    }
}

// A delete of a row another changed is refused and the window shows the row as it is;
// deleted again, it goes.
TEST_F(RowGuardTest, ADeleteOfARowChangedMeanwhileIsRefusedUntilAskedAgain)
{
    auto window = OpenWindow(false);
    window->Rows.OnRowChanged = [](const TFIBUpdate &update) {
        return u"Ταμείο 2 (κάρτα %1)"_s.arg(update.OldValue(u"ID"_s).toInt());
    };
    Execute(u"UPDATE GUARDED SET N = 5 WHERE ID = 1"_s);
    ASSERT_TRUE(window->Rows.Locate(u"ID"_s, 1));
    const QString told = Refused(*window, [&] { window->Rows.Delete(); });
    EXPECT_TRUE(told.contains(u"Δόσεις: «0» → «5»"_s)) << told.toStdString();
    EXPECT_TRUE(told.contains(u"Ταμείο 2 (κάρτα 1)"_s)) << told.toStdString();
    EXPECT_TRUE(told.contains(u"δεν διαγράφηκε"_s)) << told.toStdString();
    EXPECT_EQ(Stored(u"SELECT COUNT(*) FROM GUARDED WHERE ID = 1"_s).toInt(), 1);
    ASSERT_TRUE(window->Rows.Locate(u"ID"_s, 1));
    EXPECT_EQ(window->Rows.FieldByName(u"N"_s).AsInteger(), 5);
    window->Rows.Delete();
    Save(*window);
    EXPECT_EQ(Stored(u"SELECT COUNT(*) FROM GUARDED WHERE ID = 1"_s).toInt(), 0);
}

// What the database stores itself (a key from a generator in the insert, a version
// its trigger sets) comes back into the record, so that the window's next saves of
// the row are not taken for another's change.
TEST_F(RowGuardTest, AnInsertAndAnUpdateTakeBackWhatTheDatabaseStored)
{
    auto window = OpenWindow(true);
    window->Rows.Append();
    window->Rows.FieldByName(u"CODE"_s).SetAsString(u"AMEX"_s);
    window->Rows.Post();
    Save(*window);
    const int id = window->Rows.FieldByName(u"ID"_s).AsInteger();
    EXPECT_EQ(id, Stored(u"SELECT ID FROM GUARDED WHERE CODE = 'AMEX'"_s).toInt());
    const QString version = u"SELECT REC_VERSION FROM GUARDED WHERE ID = %1"_s.arg(id);
    EXPECT_EQ(window->Rows.FieldByName(u"REC_VERSION"_s).AsInteger(), Stored(version).toInt());
    for (int n = 1; n <= 2; ++n) {
        Change(window->Rows, id, u"N"_s, n);
        Save(*window);
        EXPECT_EQ(window->Rows.FieldByName(u"REC_VERSION"_s).AsInteger(), Stored(version).toInt());
    }
    EXPECT_EQ(Stored(u"SELECT N FROM GUARDED WHERE ID = %1"_s.arg(id)).toInt(), 2);
}

// A value the program reads only to the millisecond (a time stored finer by another
// program) is no change: the row is read under a lock and saved.
TEST_F(RowGuardTest, AValueTheProgramReadsRoundedIsNoChange)
{
    Execute(u"UPDATE GUARDED SET T = TIMESTAMP '2025-03-01 10:00:00.1234' WHERE ID = 1"_s);
    auto window = OpenWindow(true);
    Change(window->Rows, 1, u"DESCR"_s, u"Visa Gold"_s);
    Save(*window);
    EXPECT_EQ(Stored(u"SELECT DESCR FROM GUARDED WHERE ID = 1"_s).toString(), u"Visa Gold"_s);
}

// A statement that writes several rows for one record still runs, guarded, without
// taking back what it stored.
TEST_F(RowGuardTest, AStatementOverSeveralRowsStillRuns)
{
    Execute(u"UPDATE GUARDED SET CODE = 'SAME'"_s);
    auto window = OpenWindow(true);
    window->Rows.SetModifySQL(u"UPDATE GUARDED SET N = :N WHERE CODE = :OLD_CODE"_s);
    Change(window->Rows, 1, u"N"_s, 4);
    Save(*window);
    EXPECT_EQ(Stored(u"SELECT SUM(N) FROM GUARDED"_s).toInt(), 8);
}

// A window whose list joins the table's row where there is one (an outer join): an
// update of a row it did not find runs as written, taking nothing back; one of a row
// it found is guarded as any other.
TEST_F(RowGuardTest, ARowAnOuterJoinDidNotFindIsNoRowToGuard)
{
    Execute(u"CREATE TABLE OWNERS (ID INTEGER NOT NULL PRIMARY KEY)"_s);
    Execute(u"INSERT INTO OWNERS VALUES (1)"_s);
    Execute(u"INSERT INTO OWNERS VALUES (3)"_s);
    auto window = NewWindow();
    TFIBDataSet &rows = window->Rows;
    rows.SetSelectSQL(u"SELECT W.ID, G.CODE, G.N FROM OWNERS W LEFT JOIN GUARDED G ON G.ID = W.ID ORDER BY W.ID"_s);
    rows.SetModifySQL(u"UPDATE GUARDED SET N = :N WHERE ID = :OLD_ID"_s);
    rows.SetCachedUpdates(true);
    rows.Open();
    Change(rows, 3, u"N"_s, 5);
    Execute(u"UPDATE GUARDED SET N = 9 WHERE ID = 1"_s);
    Change(rows, 1, u"N"_s, 4);
    EXPECT_FALSE(Refused(*window, [&] { Save(*window); }).isEmpty()) << "the row found is guarded";
    ASSERT_TRUE(rows.Locate(u"ID"_s, 3));
    EXPECT_EQ(rows.FieldByName(u"N"_s).AsInteger(), 5) << "nothing taken back from a row not there";
    Save(*window);
    EXPECT_EQ(Stored(u"SELECT N FROM GUARDED WHERE ID = 1"_s).toInt(), 4);
}

// What another window changed to the value this one writes is no conflict; an empty text
// and none are the same to the program. Neither refuses the save.
TEST_F(RowGuardTest, TheSameChangeMadeTwiceAndAnEmptyTextForNoneAreNoConflict)
{
    auto first = OpenWindow(true);
    auto second = OpenWindow(true);
    Change(first->Rows, 1, u"N"_s, 3);
    Save(*first);
    Change(second->Rows, 1, u"N"_s, 3);
    EXPECT_EQ(Refused(*second, [&] { Save(*second); }), QString());
    Execute(u"UPDATE GUARDED SET DESCR = '' WHERE ID = 2"_s);
    Execute(u"UPDATE GUARDED SET DESCR = NULL WHERE ID = 2"_s);
    auto third = OpenWindow(true);
    Execute(u"UPDATE GUARDED SET DESCR = '' WHERE ID = 2"_s);
    Change(third->Rows, 2, u"N"_s, 9);
    EXPECT_EQ(Refused(*third, [&] { Save(*third); }), QString());
    EXPECT_EQ(Stored(u"SELECT N FROM GUARDED WHERE ID = 2"_s).toInt(), 9);
}

// The words name each change another made by the caption the window shows its column under,
// a memo's text too, shown or not; a column with no caption is never told by its name, and the
// row version never. One refusal tells every row of the save another changed, and the next save
// stores them all.
TEST_F(RowGuardTest, EveryChangedRowIsToldOnceByItsCaptions)
{
    auto window = OpenWindow(true);
    window->Rows.FieldByName(u"NOTE"_s).SetDisplayLabel(u"Σημείωση"_s);
    Execute(u"UPDATE GUARDED SET NOTE = 'άλλη', T = TIMESTAMP '2025-04-01 09:00:00' WHERE ID = 1"_s);
    Execute(u"UPDATE GUARDED SET CODE = 'MC' WHERE ID = 2"_s);
    Change(window->Rows, 1, u"DESCR"_s, u"Visa Gold"_s);
    Change(window->Rows, 2, u"N"_s, 6);
    const QString told = Refused(*window, [&] { Save(*window); });
    const QStringList lines = told.split(u'\n');
    EXPECT_TRUE(lines.contains(u"Σημείωση: «σημ» → «άλλη»"_s)) << told.toStdString();
    EXPECT_TRUE(lines.contains(u"Κωδικός: «MASTER» → «MC»"_s)) << told.toStdString();
    EXPECT_TRUE(lines.contains(u"Άλλα στοιχεία της εγγραφής"_s)) << "T has no caption: " << told.toStdString();
    for (const char *name : {"NOTE", "REC_VERSION", "T:", "Περιγραφή", "Δόσεις"})
        EXPECT_FALSE(told.contains(QString::fromUtf8(name))) << name << ": " << told.toStdString();
    Save(*window);
    EXPECT_EQ(Stored(u"SELECT DESCR || '/' || NOTE FROM GUARDED WHERE ID = 1"_s).toString(), u"Visa Gold/άλλη"_s);
    EXPECT_EQ(Stored(u"SELECT CODE || '/' || N FROM GUARDED WHERE ID = 2"_s).toString(), u"MC/6"_s);
}

// A counter other stations move (written only when changed): a window that leaves it as read
// saves its other changes without a word and never sets the counter back; one that changes it
// is refused when another moved it meanwhile, and stores it made knowing.
TEST_F(RowGuardTest, ACounterOthersMoveIsWrittenOnlyWhenChangedHere)
{
    auto window = OpenWindow(true);
    window->Rows.SetWrittenWhenChanged({u"N"_s});
    Execute(u"UPDATE GUARDED SET N = 5 WHERE ID = 1"_s);
    Change(window->Rows, 1, u"DESCR"_s, u"Visa Gold"_s);
    EXPECT_EQ(Refused(*window, [&] { Save(*window); }), QString());
    EXPECT_EQ(Stored(u"SELECT DESCR || '/' || N FROM GUARDED WHERE ID = 1"_s).toString(), u"Visa Gold/5"_s);

    auto other = OpenWindow(true);
    other->Rows.SetWrittenWhenChanged({u"N"_s});
    Execute(u"UPDATE GUARDED SET N = 6 WHERE ID = 1"_s);
    Change(other->Rows, 1, u"N"_s, 1);
    EXPECT_TRUE(Refused(*other, [&] { Save(*other); }).contains(u"Δόσεις: «5» → «6»"_s));
    Save(*other);
    EXPECT_EQ(Stored(u"SELECT N FROM GUARDED WHERE ID = 1"_s).toInt(), 1);
}

} // namespace
