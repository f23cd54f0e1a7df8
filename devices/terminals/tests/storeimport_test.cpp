/*
 * Imports items read from a store terminal and checks what reaches the ITEM and ITEMPRICE tables.
 * Records are first turned into rows of an in-memory list, where the VAT letter and the price are
 * decoded, and TStoreItemImporter then writes each row and gathers its failures by barcode. Most
 * tests drive these two steps through the import() helper of the fixture. One test compares
 * importing a whole list with importing record by record, and the last two go through the window,
 * with the choice of terminal, the transfer and the file reader replaced or left out.
 */
#include "terminals_fixture.h"

#include <devices/terminals/StoreImpForm.h>
#include <devices/terminals/StoreItemImport.h>

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/db/fbtransaction.h>

#include <testsupport/storedrows.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using TRecords = std::vector<std::optional<TTerminalItemRecord>>;

// The price is text holding cents, so "0125" means 1.25. The fifth field is the same for each
// record and ends up in the ACC_CODE column of the list.
TTerminalItemRecord Record(const QString &description, const QString &code, const QString &barcode, const QString &price)
{
    return {description, code, barcode, price, QStringLiteral("S1")};
}

// The terminal letters A and B stand for the VAT categories 1 and 2 of
// connector kind 4.
class StoreImportTest : public TerminalsTest
{
protected:
    // The connector kind 4 in these rows must be the one given to the importer, or the letters A
    // and B would find no category. The list gets its columns before it is opened, and it must be
    // open before records are put into it.
    void SetUp() override
    {
        TerminalsTest::SetUp();
        Execute(QStringLiteral("INSERT INTO VATREF (VR_ID, RM_ID, VR_DATA, VAT_ID) VALUES (1, 4, 'A', 1)"));
        Execute(QStringLiteral("INSERT INTO VATREF (VR_ID, RM_ID, VR_DATA, VAT_ID) VALUES (2, 4, 'B', 2)"));
        DefineTerminalItemList(list);
        list.Open();
    }

    // Fills the list with the records and imports every row.
    std::vector<TStoreItemImporter::TError> import(const TRecords &records, bool mainDescription = false,
                                                   bool shortDescription = true)
    {
        // The decoding of letter and price happens here, so the importer sees only list rows and
        // never the raw records.
        FillTerminalItemList(records, list);
        // By default only the short description is taken from the terminal. For a barcode that
        // exists, IT_DESC2 is then updated and IT_DESC stays as it was.
        TStoreItemImporter importer(DataMod->IBTransaction, 4, mainDescription, shortDescription);
        importer.ImportList(list);
        // Commits the rows but keeps the transaction usable, so a test can call import() several
        // times and read the tables in between.
        DataMod->IBTransaction.commitRetaining();
        // Errors are returned by value because the importer ends with this function.
        return importer.Errors();
    }

    TdxMemData list;
};

TEST_F(StoreImportTest, TheListTakesTheVatLetterOffTheDescriptionAndReadsPricesInCents)
{
    // The last character is the VAT letter, whether or not a blank stands before it. Only the
    // letter is removed, so "ΓΑΛΑ 1L A" keeps its trailing blank.
    const TRecords records{Record(QStringLiteral("ΓΑΛΑ 1L A"), QStringLiteral("I1"), QStringLiteral("520001"), QStringLiteral("0125")),
                           std::nullopt,
                           Record(QStringLiteral("ΨΩΜΙB"), QStringLiteral("I2"), QStringLiteral("520002"), QStringLiteral("01A5"))};
    // Three records give two rows: an empty record is passed over and does not leave a blank row
    // in the list.
    ASSERT_EQ(FillTerminalItemList(records, list), 2);
    list.First();
    EXPECT_EQ(list.FieldByName(QStringLiteral("IT_DESC2")).AsString(), QStringLiteral("ΓΑΛΑ 1L "));
    EXPECT_EQ(list.FieldByName(QStringLiteral("VR_DATA")).AsString(), QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(list.FieldByName(QStringLiteral("IP_PRICE")).AsFloat(), 1.25);
    EXPECT_EQ(list.FieldByName(QStringLiteral("ACC_CODE")).AsString(), QStringLiteral("S1"));
    list.Next();
    EXPECT_EQ(list.FieldByName(QStringLiteral("IT_DESC2")).AsString(), QStringLiteral("ΨΩΜΙ"));
    // "01A5" is not a number. The row is kept with price 0 and is not dropped, so the item can
    // still be imported.
    EXPECT_DOUBLE_EQ(list.FieldByName(QStringLiteral("IP_PRICE")).AsFloat(), 0.0);
}

TEST_F(StoreImportTest, NewItemsGetTheirItemAndPriceRow)
{
    // One record has a valid price and the other an unreadable one, so both forms of a new price
    // row are written: 1.25 with a price date, and 0 without one. An unreadable price is not
    // counted as an error.
    const auto errors = import({Record(QStringLiteral("ΓΑΛΑ A"), QStringLiteral("I1"), QStringLiteral("520001"), QStringLiteral("0125")),
                                Record(QStringLiteral("ΨΩΜΙB"), QStringLiteral("I2"), QStringLiteral("520002"), QStringLiteral("01A5"))});
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(Value(QStringLiteral("SELECT VAT_ID FROM ITEM WHERE IT_CODE = 'I1'")).toInt(), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT IT_DESC2 FROM ITEM WHERE IT_CODE = 'I2'")).toString(), QStringLiteral("ΨΩΜΙ"));
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IT_BARCODE = '520001'")).toDouble(), 1.25);
    EXPECT_EQ(Value(QStringLiteral("SELECT VAT_CODE FROM ITEMPRICE WHERE IT_BARCODE = '520001'")).toString(), QStringLiteral("1"));
    EXPECT_EQ(Value(QStringLiteral("SELECT IP_UPDATETYPE FROM ITEMPRICE WHERE IT_BARCODE = '520001'")).toInt(), 8);
    EXPECT_FALSE(Value(QStringLiteral("SELECT IP_PRICEDATE FROM ITEMPRICE WHERE IT_BARCODE = '520001'")).isNull());
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IT_BARCODE = '520002'")).toDouble(), 0.0);
    EXPECT_TRUE(Value(QStringLiteral("SELECT IP_PRICEDATE FROM ITEMPRICE WHERE IT_BARCODE = '520002'")).isNull());
    // The join checks the key that ties the two tables together: the price row has to carry the
    // IT_ID just given to the new item.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE P JOIN ITEM I ON I.IT_ID = P.IT_ID "
                                   "WHERE I.IT_CODE = 'I2' AND P.IT_BARCODE = '520002'")).toInt(), 1);
}

// Letters come and go in any order within one run; each new item keeps its own key.
TEST_F(StoreImportTest, EachRecordOfARunTakesItsOwnLettersCategoryAndItsOwnItem)
{
    // Z has no row in VATREF and gives category 0 with an empty VAT code. The order A, Z, B, A, Z
    // makes a category left over from the record before show up at once: I2 would get 1 and I5
    // would get 1 as well.
    const struct
    {
        const char16_t *Description;
        const char16_t *Code;
        const char16_t *Barcode;
        int VatId;
        const char16_t *VatCode;
    } cases[] = {
        {u"ΓΑΛΑA", u"I1", u"520001", 1, u"1"}, {u"ΨΩΜΙZ", u"I2", u"520002", 0, u""},
        {u"ΤΥΡΙB", u"I3", u"520003", 2, u"2"}, {u"ΜΕΛΙA", u"I4", u"520004", 1, u"1"},
        {u"ΛΑΔΙZ", u"I5", u"520005", 0, u""},
    };
    TRecords records;
    for (const auto &c : cases)
        records.push_back(Record(QString::fromUtf16(c.Description), QString::fromUtf16(c.Code),
                                 QString::fromUtf16(c.Barcode), QStringLiteral("0100")));
    EXPECT_TRUE(import(records).empty());
    for (const auto &c : cases) {
        const QString code = QString::fromUtf16(c.Code);
        const QString barcode = QString::fromUtf16(c.Barcode);
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(Value(QStringLiteral("SELECT VAT_ID FROM ITEM WHERE IT_CODE = '%1'").arg(code)).toInt(), c.VatId);
        // COALESCE and trimmed() make a null, a blank and a padded code compare equal to the
        // expected text, so only the meaning of the code is tested and not its storage.
        EXPECT_EQ(Value(QStringLiteral("SELECT COALESCE(VAT_CODE, '') FROM ITEMPRICE WHERE IT_BARCODE = '%1'").arg(barcode))
                      .toString()
                      .trimmed(),
                  QString::fromUtf16(c.VatCode));
        // Five items are created in one run, so a key reused from an earlier record would tie a
        // barcode to the wrong item.
        EXPECT_EQ(Value(QStringLiteral("SELECT P.IT_ID FROM ITEMPRICE P WHERE P.IT_BARCODE = '%1'").arg(barcode)),
                  Value(QStringLiteral("SELECT IT_ID FROM ITEM WHERE IT_CODE = '%1'").arg(code)));
    }
}

TEST_F(StoreImportTest, AnUnchangedBarcodeWritesNothingAndAChangedOneIsUpdated)
{
    AddItem(1, QStringLiteral("I1"), QStringLiteral("520001"), 1.25, QStringLiteral("ΓΑΛΑ"));
    // The version numbers grow with each write to the tables. Comparing them before and after
    // shows whether anything was written, even where the new values would equal the old ones.
    const TItemVersions before = ReadItemVersions(DataMod->IBTransaction);
    // The record repeats what is stored: the same description and price, and the letter of the
    // category the item already has. It must leave both versions alone.
    EXPECT_TRUE(import({Record(QStringLiteral("ΓΑΛΑA"), QStringLiteral("I1"), QStringLiteral("520001"), QStringLiteral("0125"))}).empty());
    const TItemVersions same = ReadItemVersions(DataMod->IBTransaction);
    EXPECT_EQ(same.PriceVersion, before.PriceVersion);
    EXPECT_EQ(same.ItemVersion, before.ItemVersion);

    // Only the description differs and neither description is chosen: nothing.
    import({Record(QStringLiteral("ΓΑΛΑ ΝΕΟA"), QStringLiteral("I1"), QStringLiteral("520001"), QStringLiteral("0125"))}, false, false);
    EXPECT_EQ(ReadItemVersions(DataMod->IBTransaction).PriceVersion, before.PriceVersion);

    import({Record(QStringLiteral("ΓΑΛΑ ΝΕΟA"), QStringLiteral("I1"), QStringLiteral("520001"), QStringLiteral("0150"))});
    // Here the price goes from 1.25 to 1.5 with the default choice of descriptions, so a write is
    // due. The new price also brings a price date, and the short description changes while the
    // main one stays.
    EXPECT_GT(ReadItemVersions(DataMod->IBTransaction).PriceVersion, before.PriceVersion);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IT_BARCODE = '520001'")).toDouble(), 1.5);
    EXPECT_EQ(Value(QStringLiteral("SELECT IT_DESC2 FROM ITEMPRICE WHERE IT_BARCODE = '520001'")).toString(), QStringLiteral("ΓΑΛΑ ΝΕΟ"));
    EXPECT_EQ(Value(QStringLiteral("SELECT IT_DESC FROM ITEMPRICE WHERE IT_BARCODE = '520001'")).toString(), QStringLiteral("ΓΑΛΑ"));
    EXPECT_FALSE(Value(QStringLiteral("SELECT IP_PRICEDATE FROM ITEMPRICE WHERE IT_BARCODE = '520001'")).isNull());
}

TEST_F(StoreImportTest, TheVatLetterMovesTheItemToItsCategory)
{
    AddItem(1, QStringLiteral("I1"), QStringLiteral("520001"), 1.25, QStringLiteral("ΓΑΛΑ"));
    // Description and price equal the stored ones, so the letter B alone causes the update. The
    // category has to change in two places, VAT_ID of the item and VAT_CODE of its price row.
    EXPECT_TRUE(import({Record(QStringLiteral("ΓΑΛΑB"), QStringLiteral("I1"), QStringLiteral("520001"), QStringLiteral("0125"))}).empty());
    EXPECT_EQ(Value(QStringLiteral("SELECT VAT_ID FROM ITEM WHERE IT_CODE = 'I1'")).toInt(), 2);
    EXPECT_EQ(Value(QStringLiteral("SELECT VAT_CODE FROM ITEMPRICE WHERE IT_BARCODE = '520001'")).toString(), QStringLiteral("2"));
}

TEST_F(StoreImportTest, TwoFailuresOfOneBarcodeGiveOneErrorRow)
{
    // A price of 999,999.99 does not fit the price column.
    AddItem(1, QStringLiteral("I1"), QString(), 0, QStringLiteral("ΓΑΛΑ"));
    const auto errors = import({Record(QStringLiteral("ΓΑΛΑA"), QStringLiteral("I1"), QStringLiteral("520009"), QStringLiteral("99999999")),
                                Record(QStringLiteral("ΓΑΛΑA"), QStringLiteral("I1"), QStringLiteral("520009"), QStringLiteral("99999999")),
                                Record(QStringLiteral("ΤΥΡΙA"), QStringLiteral("I3"), QStringLiteral("520010"), QStringLiteral("0100"))});
    // Errors are keyed by barcode: the second failure of 520009 adds no row. The record after the
    // two failures has to be imported normally.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors.front().Key, QStringLiteral("520009"));
    EXPECT_EQ(errors.front().Comment, QStringLiteral("Σφάλμα κατά την εισαγωγή τιμής (ΓΑΛΑ)"));
    // The rest went in.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IT_BARCODE = '520010'")).toInt(), 1);
}

// Within one run the records switch between the forms of each statement (a new
// price row with and without a price date, an update with and without a new one)
// and between success and failure, in both directions: each record is written by
// its own form, and each failure is listed with its own comment.
TEST_F(StoreImportTest, EachRecordOfARunIsWrittenByItsOwnFormOfTheStatement)
{
    // The columns up to Price are the input, and the rest is what the price row must hold
    // afterwards. Dated tells whether IP_PRICEDATE is filled.
    const struct
    {
        const char16_t *Description;
        const char16_t *Code;
        const char16_t *Barcode;
        const char16_t *Price;
        double StoredPrice;
        bool Dated;
        const char16_t *VatCode;
    } cases[] = {
        // The price changes: a new price date.
        {u"ΓΑΛΑA", u"I1", u"520001", u"0150", 1.50, true, u"1"},
        // Same price, another category: updated without a price date.
        {u"ΨΩΜΙB", u"I2", u"520002", u"0200", 2.00, false, u"2"},
        {u"ΤΥΡΙA", u"I3", u"520003", u"0310", 3.10, true, u"1"},
        // New items, priced and not, in turn.
        {u"ΜΕΛΙA", u"I10", u"521000", u"0100", 1.00, true, u"1"},
        {u"ΛΑΔΙB", u"I11", u"521001", u"01X0", 0.00, false, u"2"},
        {u"ΡΥΖΙA", u"I12", u"521002", u"0120", 1.20, true, u"1"},
        // A price the column cannot hold: the row stays as it was.
        {u"ΑΛΑΤΙA", u"I4", u"520004", u"99999999", 4.00, false, u"1"},
        {u"ΚΑΦΕB", u"I5", u"520005", u"0500", 5.00, false, u"2"},
        {u"ΖΑΧΑΡΗA", u"I6", u"520006", u"0660", 6.60, true, u"1"},
    };
    // Items I1 to I6 get their own number as price, which is what the cases count on. I2 at 2.00
    // and I5 at 5.00 receive the same price again, while I1 goes from 1.00 to 1.50 and I3 from
    // 3.00 to 3.10.
    for (int id = 1; id <= 6; ++id)
        AddItem(id, QStringLiteral("I%1").arg(id), QStringLiteral("52000%1").arg(id), id == 3 ? 3.0 : id,
                QStringLiteral("ΕΙΔΟΣ %1").arg(id));
    TRecords records;
    for (const auto &c : cases)
        records.push_back(Record(QString::fromUtf16(c.Description), QString::fromUtf16(c.Code),
                                 QString::fromUtf16(c.Barcode), QString::fromUtf16(c.Price)));
    // The failing I4 stands between records that succeed. I5 after it needs an update without a
    // date and I6 one with a date, so a statement or value left over from the failure would show
    // in their rows.
    const auto errors = import(records);
    for (const auto &c : cases) {
        const QString barcode = QString::fromUtf16(c.Barcode);
        SCOPED_TRACE(barcode.toStdString());
        const QString where = QStringLiteral(" FROM ITEMPRICE WHERE IT_BARCODE = '%1'").arg(barcode);
        EXPECT_DOUBLE_EQ(Value(u"SELECT IP_PRICE" + where).toDouble(), c.StoredPrice);
        // The items start without a price date. A date therefore means that this run set one,
        // because the price changed or because a new item came with a price.
        EXPECT_EQ(!Value(u"SELECT IP_PRICEDATE" + where).isNull(), c.Dated);
        EXPECT_EQ(Value(u"SELECT VAT_CODE" + where).toString().trimmed(), QString::fromUtf16(c.VatCode));
    }
    std::vector<std::pair<QString, QString>> listed;
    for (const TStoreItemImporter::TError &error : errors)
        listed.emplace_back(error.Key, error.Comment);
    // The price row of I4 already exists, so its comment speaks of an update and not of an
    // insertion. The description in it is the one of the record, not the stored "ΕΙΔΟΣ 4". Whole
    // lists are compared, so an extra error fails the test too.
    const std::vector<std::pair<QString, QString>> expected{
        {QStringLiteral("520004"), QStringLiteral("Σφάλμα κατά την ανανέωση τιμής (ΑΛΑΤΙ)")}};
    EXPECT_EQ(listed, expected);
}

// The stored rows of a run, the item of each price row by its code (keys come
// from sequences), the errors, and how many item and price rows were written.
struct TImportOutcome
{
    QStringList Rows;
    QStringList Errors;
    // Counts how far the version generators moved during the run. Two ways of importing may store
    // equal rows with a different number of writes, which the rows alone would not tell.
    qint64 ItemWrites = 0;
    qint64 PriceWrites = 0;
    bool operator==(const TImportOutcome &) const = default;
};

// Reading the stored rows of a block of records ahead stores exactly what reading
// each record on its own does, whatever the earlier records of the block wrote.
TEST_F(StoreImportTest, ReadingAheadStoresWhatReadingEachRecordStores)
{
    AddItem(1, QStringLiteral("I1"), QStringLiteral("520001"), 1.25, QStringLiteral("ΓΑΛΑ"));
    AddItem(2, QStringLiteral("I2"), QStringLiteral("520002"), 2.00, QStringLiteral("ΨΩΜΙ"));
    // Runs one import from the same starting rows, either through ImportList or one record at a
    // time, collects what it did and then undoes it. The caller can so compare both ways on the
    // same data.
    const auto outcome = [this](const TRecords &records, bool ahead) {
        FillTerminalItemList(records, list);
        // GEN_ID with a step of 0 reads the generator without moving it, so measuring does not
        // change the count.
        const auto generator = [this](const char *name) {
            return Value(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(QLatin1String(name))).toLongLong();
        };
        const qint64 items = generator("ITEM_VER");
        const qint64 prices = generator("ITEMPRICE_VER");
        // Each run has its own importer, so nothing it remembers, errors included, passes to the
        // next run.
        TStoreItemImporter importer(DataMod->IBTransaction, 4, false, true);
        if (ahead) {
            importer.ImportList(list);
        } else {
            for (list.First(); !list.Eof(); list.Next()) {
                try {
                    // A record that cannot be stored throws here. The loop goes on with the next
                    // one, as ImportList does, and the failure is read from Errors() afterwards.
                    importer.Import(TStoreItemImporter::RecordOfRow(list));
                } catch (const std::exception &) {
                }
            }
        }
        TImportOutcome result;
        // The rows are read through the transaction that wrote them, because nothing has been
        // committed. Items are named by code and not by key, since the keys differ from run to
        // run. A price date counts only as set or not set, as its value depends on the time.
        result.Rows = StoredRows(DataMod->IBTransaction,
                                 QStringLiteral("SELECT IT_CODE, IT_DESC, IT_DESC2, VAT_ID, IT_ACTIVE, ITT_ID FROM ITEM "
                                                "ORDER BY IT_CODE"))
                      + StoredRows(DataMod->IBTransaction,
                                   QStringLiteral("SELECT P.IT_BARCODE, I.IT_CODE, P.IT_DESC, P.IT_DESC2, P.VAT_CODE, "
                                                  "P.IP_PRICE, P.IP_UPDATETYPE, P.IP_ACTIVE, IIF(P.IP_PRICEDATE IS "
                                                  "NULL, 0, 1) AS DATED FROM ITEMPRICE P LEFT JOIN ITEM I ON I.IT_ID "
                                                  "= P.IT_ID ORDER BY P.IT_BARCODE, I.IT_CODE"));
        for (const TStoreItemImporter::TError &error : importer.Errors())
            result.Errors << error.Key + u'|' + error.Comment;
        result.ItemWrites = generator("ITEM_VER") - items;
        result.PriceWrites = generator("ITEMPRICE_VER") - prices;
        // Takes the rows back so that the next run starts from I1 and I2 alone. Generators are not
        // undone by a rollback, which is why each run counts its writes from the values it read at
        // the start.
        DataMod->IBTransaction.rollbackRetaining();
        return result;
    };
    // In the first run nearly each record depends on a row that an earlier one wrote or changed.
    // Rows read ahead for the whole block are then out of date when their record's turn comes, and
    // the importer has to take the earlier writes into account.
    const TRecords runs[] = {
        {
            Record(QStringLiteral("ΝΕΟA"), QStringLiteral("I10"), QStringLiteral("521000"), QStringLiteral("0100")),
            // The item the record before created, with another barcode, then its first barcode again.
            Record(QStringLiteral("ΝΕΟ ΔΥΟA"), QStringLiteral("I10"), QStringLiteral("521001"), QStringLiteral("0110")),
            Record(QStringLiteral("ΝΕΟA"), QStringLiteral("I10"), QStringLiteral("521000"), QStringLiteral("0120")),
            // I1 moves to VAT 2; then I2 takes over I1's barcode.
            Record(QStringLiteral("ΓΑΛΑB"), QStringLiteral("I1"), QStringLiteral("520001"), QStringLiteral("0125")),
            Record(QStringLiteral("ΨΩΜΙA"), QStringLiteral("I2"), QStringLiteral("520001"), QStringLiteral("0130")),
            // Another new item over the barcode the record before created (with a trailing blank).
            Record(QStringLiteral("ΤΥΡΙA"), QStringLiteral("I11"), QStringLiteral("521002"), QStringLiteral("0100")),
            Record(QStringLiteral("ΤΥΡΙA"), QStringLiteral("I12"), QStringLiteral("521002 "), QStringLiteral("0140")),
            // A new item over a barcode that exists.
            Record(QStringLiteral("ΧΧA"), QStringLiteral("I13"), QStringLiteral("520002"), QStringLiteral("0150")),
        },
        // A code the database cannot hold fails the block's reading: each record is read on its own.
        {
            Record(QStringLiteral("ΕΝΑA"), QStringLiteral("I20"), QStringLiteral("522000"), QStringLiteral("0100")),
            Record(QStringLiteral("ΔΥΟA"), QStringLiteral("I\u4E2D"), QStringLiteral("522001"), QStringLiteral("0100")),
            Record(QStringLiteral("ΤΡΙΑA"), QStringLiteral("I20"), QStringLiteral("522002"), QStringLiteral("0100")),
        },
    };
    for (const TRecords &records : runs) {
        const TImportOutcome single = outcome(records, false);
        const TImportOutcome ahead = outcome(records, true);
        EXPECT_EQ(ahead.Rows, single.Rows);
        EXPECT_EQ(ahead.Errors, single.Errors);
        EXPECT_EQ(ahead.ItemWrites, single.ItemWrites);
        EXPECT_EQ(ahead.PriceWrites, single.PriceWrites);
        // Without a write in the run, the comparisons above would also pass for two imports that
        // did nothing.
        EXPECT_GT(single.PriceWrites, 0);
    }
    // What the first run stored, as the records say it one after the other.
    const TImportOutcome first = outcome(runs[0], true);
    EXPECT_TRUE(first.Rows.contains(QStringLiteral("IT_BARCODE=521000; IT_CODE=I10; IT_DESC=ΝΕΟ; IT_DESC2=ΝΕΟ; "
                                                   "VAT_CODE=1; IP_PRICE=1.2000; IP_UPDATETYPE=8; IP_ACTIVE=A; DATED=1")))
        << first.Rows.join(u'\n').toStdString();
    EXPECT_TRUE(first.Rows.contains(QStringLiteral("IT_BARCODE=521001; IT_CODE=I10; IT_DESC=ΝΕΟ ΔΥΟ; IT_DESC2=ΝΕΟ ΔΥΟ; "
                                                   "VAT_CODE=1; IP_PRICE=1.1000; IP_UPDATETYPE=8; IP_ACTIVE=A; DATED=1")))
        << first.Rows.join(u'\n').toStdString();
    // Barcode 520001 belonged to I1 and was then sent with I2. Exactly one price row may tie it to
    // I2 at the end.
    EXPECT_EQ(first.Rows.filter(QStringLiteral("IT_BARCODE=520001; IT_CODE=I2;")).size(), 1)
        << first.Rows.join(u'\n').toStdString();
}

TEST_F(StoreImportTest, TheWindowFetchesFromTheChosenTerminalAndImports)
{
    AddTerminal(2, 1001, QStringLiteral("Α"));
    AddTerminal(2, 1001, QStringLiteral("Β"));
    LoadHolders(2, {1001});
    QString readPath;
    // Stands in for the reading of the file: it notes the path the window asks for and supplies
    // two items with an empty record between them.
    const TScopedHook reader{ReadTerminalItemsFile(), [&readPath](const QString &path, TRecords &records, QString &) {
                                 readPath = path;
                                 records = {Record(QStringLiteral("ΓΑΛΑA"), QStringLiteral("I1"), QStringLiteral("520001"),
                                                   QStringLiteral("0125")),
                                            std::nullopt,
                                            Record(QStringLiteral("ΤΥΡΙA"), QStringLiteral("I2"), QStringLiteral("520002"),
                                                   QStringLiteral("0300"))};
                                 return true;
                             }};
    // Has to be the connector kind of the VATREF rows in SetUp, so that the window finds the
    // letter A.
    const TScopedHook kind{TerminalConnectorKind(), [] { return 4; }};
    auto *form = Open<TStoreImpForm>();
    // The lines carry a number counted from 1, but the answer is a place counted from 0, so 1
    // chooses the second terminal, "2-Β".
    form->ChooseTerminal = [](const QStringList &lines) {
        EXPECT_EQ(lines, (QStringList{QStringLiteral("1-Α"), QStringLiteral("2-Β")}));
        return 1;
    };
    // "Λήψη" and OK pressed while the run asks for its confirmation do nothing.
    const MessageAnswerer during([form, this](const MessageRequest &request) {
        // This answerer takes the request itself, so it also has to note it in Answers.Asked for
        // the count below.
        Answers.Asked.append(request);
        // Both handlers are called from inside the running import. If either started again, there
        // would be a second transfer or a second question, and the checks on Fetched and Asked
        // would fail.
        if (form->Busy()) {
            form->BtnGETClick();
            form->BtnOKClick();
        }
        return int(mrYes);
    });
    form->BtnOKClick();
    // Only the chosen terminal is asked for its data, and only once.
    ASSERT_EQ(Transfers.Fetched, std::vector<QString>{QStringLiteral("Β")});
    EXPECT_EQ(Answers.Asked.size(), 1);
    EXPECT_TRUE(readPath.endsWith(QStringLiteral("$items$.001")));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IT_BARCODE IN ('520001', '520002')")).toInt(), 2);
    EXPECT_GT(form->VersionsAfter().PriceVersion, form->VersionsBefore().PriceVersion);
    // isHidden() looks at the state of the button alone and not of its parents, so these checks do
    // not depend on the window being on the screen.
    EXPECT_FALSE(form->BtnUpdates->isHidden());
    EXPECT_FALSE(form->btnItemUpdates->isHidden());
    EXPECT_TRUE(form->ErrorBtn->isHidden());
    EXPECT_TRUE(form->Memo->toPlainText().contains(QStringLiteral("100%")));
    EXPECT_FALSE(form->Busy());
}

TEST_F(StoreImportTest, AFetchWithoutDriverOrReaderFailsAndImportsNothing)
{
    AddTerminal(2, 1001, QStringLiteral("Α"));
    // Loads the row without registering a driver for it, unlike LoadHolders further down, so the
    // fetch has nothing to transfer with.
    Registry->LoadTerminals(2, -1);
    auto *form = Open<TStoreImpForm>();
    form->ChooseTerminal = [](const QStringList &) { return 0; };
    Answers = {mrOk, mrOk, mrNo};
    // The failure has to be shown as an error message, and no transfer may have been started.
    EXPECT_FALSE(form->Fetch());
    ASSERT_FALSE(Answers.Asked.isEmpty());
    EXPECT_EQ(Answers.Asked.front().icon, MessageIcon::Error);

    // With the driver but without the file reader.
    LoadHolders(2, {1001});
    Answers.Asked.clear();
    Answers = {mrOk, mrOk, mrNo};
    EXPECT_FALSE(form->Fetch());
    // Counts both attempts: the first never reached a transfer, while the second did and failed
    // only when its file was to be read. The list stays empty in either case.
    EXPECT_EQ(Transfers.Fetched.size(), 1u);
    EXPECT_EQ(form->ItemMDS->RecordCount(), 0);
}

} // namespace
