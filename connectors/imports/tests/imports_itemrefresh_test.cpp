/*
 * Feeds scripted item and price records to an item refresh and checks what reaches the item, price
 * and feature tables. Records are staged in TMP_IMPORT and applied in batches of 1000, by Run with
 * a connector or, in the first test, by staging them directly and finishing the stream. Items go
 * before prices, so a price can refer to an item of the same run, and one refused as an item is
 * unknown to the prices. Errors and counters gather on the refresh object, which also holds on to
 * the staging table, so a second refresh needs the first one destroyed.
 */
#include "scriptedconnector.h"
#include "importsdb.h"

#include <connectors/imports/ItemRefresh.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <testsupport/datamodfixture.h>
#include <testsupport/heldtable.h>

#include <gtest/gtest.h>

namespace {

// A complete item record whose VAT key is the one the fixture knows. The optional numbers are set
// to -1 because their absence has to be told apart from a real 0. No validity date is set, so
// tests that care about dates add one themselves.
TRemoteItemRecord ItemRecord(const QString &code, const QString &barcode, const QString &vatKey = QStringLiteral("1"),
                             double price = 1.5)
{
    TRemoteItemRecord r;
    r.Code = code;
    r.Barcode = barcode;
    r.Description = QStringLiteral("ΕΙΔΟΣ ") + code;
    r.VatCode = vatKey;
    r.RetailPrice = price;
    r.WholesalePrice = price / 2;
    r.Markup = -1; // absent
    r.IvRatio = -1;
    r.FixQuantity = -1;
    r.StickerPrice = -1;
    r.SuggestedPrice = -1;
    r.Points = -1;
    r.ItemType = -1;
    r.BarcodeType = -1;
    r.Department = -1;
    r.WeighMode = -1;
    r.RetailPrice1 = -1;
    return r;
}

// A price record carries a code and no barcode. It is therefore matched by item code, and its
// errors are listed with an empty barcode.
TRemoteItemRecord PriceRecord(const QString &code, double price, const QDate &from)
{
    TRemoteItemRecord r;
    r.Code = code;
    r.RetailPrice = price;
    r.WholesalePrice = price;
    r.PriceValidFrom = QDateTime(from, QTime());
    return r;
}

class ItemRefreshTest : public ImportsDbTest
{
protected:
    void SetUp() override
    {
        ImportsDbTest::SetUp();
        exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, 'Β', 13, 13)"));
        // VAT keys of incoming records are looked up here for remote 6, the number the refresh is
        // built with. Key 1 leads to VAT_ID 1; key 9, used by the tests for a wrong key, has no
        // row.
        exec(QStringLiteral("INSERT INTO VATREF (VR_ID, RM_ID, VR_DATA, VAT_ID) VALUES (1, 6, '1', 1)"));
        refresh = std::make_unique<TItemRefresh>(DataMod->IBase, 6);
    }
    // An item with one barcode whose base price is valid from the given day.
    void item(int id, const QString &code, const QString &barcode, double price, const QDate &from)
    {
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID) VALUES (%1, '%2', 'ΕΙΔΟΣ "
                            "%2', 'ΕΙΔΟΣ %2', 1)").arg(id).arg(code));
        // The price key is ten times the item's, so item 1 gets row 10 and item 2 row 20. Tests
        // add further rows as 11 or 21 without a clash.
        priceRow(id * 10, id, barcode, price, from);
    }
    // Adds one more price row to an existing item. The price marker appears twice in the statement
    // and one arg call fills both, so retail and wholesale price are equal.
    void priceRow(int ipId, int itId, const QString &barcode, double price, const QDate &from)
    {
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IT_DESC, VAT_CODE, IP_PRICE, IP_WHPRICE, "
                            "IP_DATEVALID1, ACC_PRICEID, IP_ACTIVE) VALUES (%1, %2, '%3', 'ΕΙΔΟΣ', 'Β', %4, %4, '%5', "
                            "0, 'A')")
                 .arg(ipId)
                 .arg(itId)
                 .arg(barcode)
                 .arg(price)
                 .arg(from.toString(Qt::ISODate)));
    }
    QStringList errors() const
    {
        QStringList lines;
        // Joined as barcode|comment, so a line that starts with the bar is an error without a
        // barcode.
        for (const auto &error : refresh->Errors)
            lines << error.Barcode + u'|' + error.Comment;
        return lines;
    }

    TScriptedConnector connector;
    // Held by pointer so that a test can destroy it early and free TMP_IMPORT for another refresh.
    std::unique_ptr<TItemRefresh> refresh;
    // Read once per test, so the dates of its rows and records are offsets from the same day.
    const QDate today = QDate::currentDate();
};

TEST_F(ItemRefreshTest, ItemRecordsApplyInBatchesOf1000AndAtTheEndOfTheStream)
{
    refresh->Start();
    // A full batch waits for the record after it. When at is 1000, the first 1000 records are
    // staged and the item count is still 0; staging record 1001 applies them and the count becomes
    // 1000. The same happens at 2000, and the last 500 wait for FinishItems.
    for (int at = 0; at < 2500; ++at) {
        if (at == 1000 || at == 2000) {
            EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM")).toInt(), at - 1000)
                << "nothing of the batch is applied before its last record";
        }
        // Zero padding gives codes and barcodes of a fixed length: at 7 makes C00007 and 52000007,
        // the two looked up at the end.
        const QString code = QStringLiteral("C%1").arg(at, 5, 10, QLatin1Char('0'));
        refresh->StageItemRecord(ItemRecord(code, QStringLiteral("52%1").arg(at, 6, 10, QLatin1Char('0'))));
        if (at == 1000 || at == 2000) {
            EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM")).toInt(), at)
                << "the batch before record " << at + 1 << " is applied";
        }
    }
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM")).toInt(), 2000);
    refresh->FinishItems();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM")).toInt(), 2500);
    EXPECT_EQ(refresh->Count.Records[TItemRefresh::Items], 2500);
    EXPECT_EQ(refresh->Count.Inserted[TItemRefresh::Items], 2500);
    EXPECT_EQ(refresh->Count.Inserted[TItemRefresh::Prices], 2500);
    // A batch clears the table before staging its own rows, and nothing clears it after the last
    // one, which here has 2500 - 2000 = 500 rows.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TMP_IMPORT")).toInt(), 500)
        << "the table keeps the last batch";
    EXPECT_EQ(value(QStringLiteral("SELECT VAT_ID FROM ITEM WHERE IT_CODE = 'C00007'")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT VAT_CODE FROM ITEMPRICE WHERE IT_BARCODE = '52000007'")).toString(),
              QStringLiteral("Β"));
}

TEST_F(ItemRefreshTest, IncompleteAndWrongVatRecordsAreListedAndCreateNothing)
{
    TRemoteItemRecord noCode = ItemRecord(QString(), QStringLiteral("5201"));
    noCode.Description = QStringLiteral("ΧΩΡΙΣ ΚΩΔΙΚΟ");
    // Five records for five outcomes: no code, an unknown VAT key, nothing filled at all, a new
    // code, and the same code again on a second barcode.
    connector.Items = {noCode, ItemRecord(QStringLiteral("W1"), QStringLiteral("5202"), QStringLiteral("9")),
                       ItemRecord(QString(), QString(), QString()),
                       ItemRecord(QStringLiteral("N1"), QStringLiteral("5203")),
                       ItemRecord(QStringLiteral("N1"), QStringLiteral("5204"))};
    // The helper puts a prefix into the description even for an empty code, so it is cleared here
    // to make the record truly blank. Such a record is counted as received but not listed as an
    // error, which is why five records give two errors.
    connector.Items[2].Description.clear();
    refresh->Run(connector, QStringLiteral("*"), 0);

    EXPECT_EQ(errors(), (QStringList{QStringLiteral("5201|Ελλειπή στοιχεία είδους ( ΧΩΡΙΣ ΚΩΔΙΚΟ)"),
                                     QStringLiteral("5202|Λανθασμένα στοιχεία (Κωδ. ΦΠΑ) W1 ΕΙΔΟΣ W1")}));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_CODE = 'W1'")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_CODE = 'N1'")).toInt(), 1)
        << "a new code on two barcodes is created once";
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IT_BARCODE IN ('5203', '5204')")).toInt(), 2);
    EXPECT_EQ(refresh->Count.Records[TItemRefresh::Items], 5) << "every received record counts";
    EXPECT_EQ(refresh->Count.Errors[TItemRefresh::Items], 2);
    EXPECT_EQ(connector.LastMask, QStringLiteral("*"));
}

TEST_F(ItemRefreshTest, AnotherConnectionHoldingTheImportTableStopsTheRunBeforeStaging)
{
    // Another workstation holds TMP_IMPORT with its own columns.
    HeldWorkTable other(db.path(), QStringLiteral("TMP_IMPORT"), QStringLiteral("IT_CODE VARCHAR(3)"));
    connector.Items = {ItemRecord(QStringLiteral("H1"), QStringLiteral("5401")),
                       ItemRecord(QStringLiteral("H2"), QStringLiteral("5402"))};
    // The failure does leave Run, unlike that of a single pass, because without its own staging
    // table the refresh cannot take in records.
    EXPECT_THROW(refresh->Run(connector, QStringLiteral("*"), 0), StagingTableError);
    EXPECT_EQ(connector.ImportCalls, 0) << "no record is read into a table of another layout";
    const QStringList lines = errors();
    ASSERT_EQ(lines.size(), 1);
    // The line uses the table's name in place of a barcode and names the user who holds it. Just
    // the start is compared, since the rest is not fixed by this test.
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("TMP_IMPORT|Σε χρήση από SYSDBA"))) << qPrintable(lines.first());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_CODE IN ('H1', 'H2')")).toInt(), 0);
}

TEST_F(ItemRefreshTest, AnExistingItemWithAWrongVatKeyIsLeftUntouched)
{
    item(1, QStringLiteral("E1"), QStringLiteral("5301"), 2, today.addDays(-10));
    // The record differs from the item in description and price as well, so the checks below show
    // that a wrong VAT key holds back the whole record and not just the VAT.
    TRemoteItemRecord record = ItemRecord(QStringLiteral("E1"), QStringLiteral("5301"), QStringLiteral("9"), 7);
    record.Description = QStringLiteral("ΑΛΛΗ ΠΕΡΙΓΡΑΦΗ");
    connector.Items = {record};
    refresh->Run(connector, QStringLiteral("*"), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT IT_DESC FROM ITEM WHERE IT_ID = 1")).toString(), QStringLiteral("ΕΙΔΟΣ E1"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 10")).toDouble(), 2);
    EXPECT_EQ(refresh->Count.Changed[TItemRefresh::Items], 0);
}

TEST_F(ItemRefreshTest, ItemRecordsChangeDescriptionsClassificationAndThePriceInForce)
{
    item(1, QStringLiteral("E1"), QStringLiteral("5301"), 2, today.addDays(-10));
    // Feature 100 is the existing sector S1, kept under IF_TBNO 1. The rayon R9 is left out on
    // purpose: it belongs to IF_TBNO 2 and the run has to create it.
    exec(QStringLiteral("INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE) VALUES (100, 1, 'S1')"));
    TRemoteItemRecord record = ItemRecord(QStringLiteral("E1"), QStringLiteral("5301"), QStringLiteral("1"), 3);
    record.Description = QStringLiteral("ΝΕΑ ΠΕΡΙΓΡΑΦΗ");
    record.Sector = QStringLiteral("S1");
    record.Rayon = QStringLiteral("R9");
    connector.Items = {record};
    refresh->Run(connector, QStringLiteral("*"), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT IT_DESC || '|' || IT_DESC2 FROM ITEM WHERE IT_ID = 1")).toString(),
              QStringLiteral("ΝΕΑ ΠΕΡΙΓΡΑΦΗ|ΝΕΑ ΠΕΡΙΓΡΑΦΗ"));
    EXPECT_EQ(value(QStringLiteral("SELECT IF1_ID FROM ITEM WHERE IT_ID = 1")).toInt(), 100);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMFEATURE WHERE IF_TBNO = 2 AND IF_CODE = 'R9'")).toInt(), 1)
        << "a missing feature value is created";
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 10")).toDouble(), 3);
    // The record has no validity date, so its price goes into the row in force and no second row
    // appears.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE")).toInt(), 1);
    EXPECT_EQ(refresh->Count.Changed[TItemRefresh::Prices], 1);
    // The marks are taken before and after the run; both must have moved, as an item and a price
    // changed.
    EXPECT_GT(refresh->PriceMarkAfter, refresh->PriceMarkBefore);
    EXPECT_GT(refresh->ItemMarkAfter, refresh->ItemMarkBefore);

    // Unticked price updates keep the price while descriptions still change. The
    // first refresh is done: its statements over TMP_IMPORT go with it (a refresh
    // still holding the table would stop the second one, as another connection's would).
    refresh.reset();
    TItemRefresh second(DataMod->IBase, 6);
    second.Option.UpdatePrices = false;
    // The scripted record is changed in place and sent again, now with a price that must be
    // ignored and a description that must not.
    connector.Items[0].RetailPrice = 9;
    connector.Items[0].Description = QStringLiteral("ΤΡΙΤΗ");
    second.Run(connector, QStringLiteral("*"), 0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 10")).toDouble(), 3);
    EXPECT_EQ(value(QStringLiteral("SELECT IT_DESC FROM ITEM WHERE IT_ID = 1")).toString(), QStringLiteral("ΤΡΙΤΗ"));
}

TEST_F(ItemRefreshTest, APriceDatedTomorrowIsScheduledOrOverwritesThePreviousPrice)
{
    // Both items have a price valid from today. P2 also has an older one, row 21, and that alone
    // makes the two end differently.
    item(1, QStringLiteral("P1"), QStringLiteral("5401"), 2, today);
    item(2, QStringLiteral("P2"), QStringLiteral("5402"), 2, today);
    priceRow(21, 2, QStringLiteral("5402"), 1, today.addDays(-30)); // the previous price of 5402
    connector.Prices = {PriceRecord(QStringLiteral("P1"), 4, today.addDays(1)),
                        PriceRecord(QStringLiteral("P2"), 5, today.addDays(1)),
                        PriceRecord(QStringLiteral("NOPE"), 5, today)};
    refresh->Run(connector, QStringLiteral("*"), 0);

    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IT_BARCODE = '5401'")).toInt(), 2);
    // P1 has no older row to reuse, so tomorrow's price is added as a second row.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IT_BARCODE = '5401' AND "
                                          "IP_DATEVALID1 = CURRENT_DATE + 1")).toDouble(), 4);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 10")).toDouble(), 2)
        << "today's price stays in force";
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IT_BARCODE = '5402'")).toInt(), 2)
        << "no row is added beside a previous price";
    // For P2 the older row takes the new date and price, 5 from tomorrow, while its row for today
    // is left alone and the barcode keeps two rows.
    EXPECT_EQ(value(QStringLiteral("SELECT IP_DATEVALID1 FROM ITEMPRICE WHERE IP_ID = 21")).toDate(), today.addDays(1));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 21")).toDouble(), 5);
    EXPECT_EQ(refresh->Count.Inserted[TItemRefresh::Prices], 1);
    EXPECT_EQ(refresh->Count.Changed[TItemRefresh::Prices], 1)
        << "the new scheduled row of 5401 already holds its price; only 5402's previous row changes";
    EXPECT_EQ(refresh->Count.Records[TItemRefresh::Prices], 3);
    // Code NOPE belongs to no item, so its price is listed and counted among the price errors, and
    // the other two are still applied.
    EXPECT_EQ(errors(), QStringList{QStringLiteral("|Άγνωστο είδος NOPE")});
    EXPECT_EQ(refresh->Count.Errors[TItemRefresh::Prices], 1);
}

TEST_F(ItemRefreshTest, ABarcodeOfAnotherItemIsListedOnceAndEndsOnTheImportsItem)
{
    item(1, QStringLiteral("OLD"), QStringLiteral("5501"), 2, today.addDays(-5));
    // The barcode has two price rows on the item OLD. A check that went row by row would list the
    // conflict twice, while one line is expected.
    priceRow(11, 1, QStringLiteral("5501"), 2, today.addDays(-50));
    item(2, QStringLiteral("NEW"), QStringLiteral("5599"), 2, today.addDays(-5));
    connector.Items = {ItemRecord(QStringLiteral("NEW"), QStringLiteral("5501"))};
    refresh->Run(connector, QStringLiteral("*"), 0);
    EXPECT_EQ(errors(), QStringList{QStringLiteral("5501|αναφέρεται σε δύο είδη :NEW,OLD")});
    EXPECT_EQ(refresh->Count.Errors[TItemRefresh::Prices], 1);
    // Row 10 is the barcode's price row on OLD; it is moved to item 2, the item the record names,
    // rather than copied.
    EXPECT_EQ(value(QStringLiteral("SELECT IT_ID FROM ITEMPRICE WHERE IP_ID = 10")).toInt(), 2);
}

TEST_F(ItemRefreshTest, AFailingPassCountsNothingAndTheRunGoesOn)
{
    TRemoteItemRecord bad = ItemRecord(QStringLiteral("F1"), QStringLiteral("5601"));
    bad.Department = 70000; // beyond the item's SMALLINT: the new-items statement fails
    item(1, QStringLiteral("P1"), QStringLiteral("5401"), 2, today.addDays(-3));
    connector.Items = {bad};
    // Dated today, this price goes into the row in force. Nothing about it depends on the item
    // pass that fails before it.
    connector.Prices = {PriceRecord(QStringLiteral("P1"), 8, today)};
    refresh->Run(connector, QStringLiteral("*"), 0);
    // Run returns normally, and the failed statement leaves neither an item nor a count behind.
    EXPECT_EQ(refresh->Count.Inserted[TItemRefresh::Items], 0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_CODE = 'F1'")).toInt(), 0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 10")).toDouble(), 8)
        << "the price stream still runs";
}

TEST_F(ItemRefreshTest, AnEmptyMaskRunsNothing)
{
    // A record is waiting in the connector, so a run that ignored the empty mask would show up as
    // an import call and as an item.
    connector.Items = {ItemRecord(QStringLiteral("X"), QStringLiteral("1"))};
    refresh->Run(connector, QString(), 0);
    EXPECT_EQ(connector.ImportCalls, 0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM")).toInt(), 0);
}

TEST_F(ItemRefreshTest, EachBatchAppliesOnlyItsOwnRowsAcrossStreams)
{
    // A wrong VAT key in the first and in the second batch of items (so C00005 is
    // also unknown to the prices), and an unknown code in each batch of prices:
    // every error is listed once, by the batch that staged it, and no batch
    // applies the rows of the one before.
    for (int at = 0; at < 2100; ++at) {
        const QString code = QStringLiteral("C%1").arg(at, 5, 10, QLatin1Char('0'));
        // Record 5 lies in the first batch of items and record 1500 in the second; the third holds
        // the last 100.
        const bool wrongVat = at == 5 || at == 1500;
        connector.Items << ItemRecord(code, QStringLiteral("53%1").arg(at, 6, 10, QLatin1Char('0')),
                                      wrongVat ? QStringLiteral("9") : QStringLiteral("1"));
    }
    // The prices make two batches, 1000 and 200, with the unknown U10 in the first and U1100 in
    // the second. The codes stop at C01199, so the refused C01500 does not appear among them.
    for (int at = 0; at < 1200; ++at)
        connector.Prices << PriceRecord(at == 10 || at == 1100 ? QStringLiteral("U%1").arg(at)
                                                               : QStringLiteral("C%1").arg(at, 5, 10, QLatin1Char('0')),
                                        7, today);
    refresh->Run(connector, QStringLiteral("*"), 0);

    EXPECT_EQ(errors(), (QStringList{QStringLiteral("53000005|Λανθασμένα στοιχεία (Κωδ. ΦΠΑ) C00005 ΕΙΔΟΣ C00005"),
                                     QStringLiteral("53001500|Λανθασμένα στοιχεία (Κωδ. ΦΠΑ) C01500 ΕΙΔΟΣ C01500"),
                                     QStringLiteral("|Άγνωστο είδος C00005"), QStringLiteral("|Άγνωστο είδος U10"),
                                     QStringLiteral("|Άγνωστο είδος U1100")}));
    // 2100 items less the two with a wrong VAT key, each with one price row.
    EXPECT_EQ(refresh->Count.Inserted[TItemRefresh::Items], 2098);
    EXPECT_EQ(refresh->Count.Inserted[TItemRefresh::Prices], 2098);
    // 1200 prices less U10, U1100 and the refused C00005 leave 1197. A batch that applied the rows
    // before it again would count more.
    EXPECT_EQ(refresh->Count.Changed[TItemRefresh::Prices], 1197) << "every known code's price changes once";
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IP_PRICE = 7")).toInt(), 1197);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TMP_IMPORT")).toInt(), 200)
        << "the table keeps the price stream's last batch";
    // Price records have no barcode, so an empty one in all 200 rows shows that no item row is
    // left among them.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TMP_IMPORT WHERE IT_BARCODE = ''")).toInt(), 200);
}

// A barcode's price rows before an item record dated D arrives, and whether the
// new-price-rows pass adds a row for it.
struct NewPriceRowCase
{
    // Becomes the last part of the test's name, so it has to be unique and made of letters and
    // digits.
    const char *name;
    int pastDays;   // a base row valid since today - pastDays (-1: none)
    int futureDays; // a base row valid from today + futureDays (0: none)
    bool undated;   // a row without a validity date
    int importDays; // the import date, today + importDays
    bool added;
};

// Takes the database and helpers of ItemRefreshTest and adds a parameter, so each case starts from
// its own fresh fixture.
class NewPriceRowTest : public ItemRefreshTest, public testing::WithParamInterface<NewPriceRowCase>
{
};

TEST_P(NewPriceRowTest, FollowsTheRuleOfThePriceInForceAndTheScheduledRow)
{
    const NewPriceRowCase c = GetParam();
    // The item goes in without a price row, unlike with the item helper, because the case decides
    // which rows exist.
    exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID) VALUES (1, 'K1', 'ΕΙΔΟΣ K1', "
                        "'ΕΙΔΟΣ K1', 1)"));
    if (c.pastDays >= 0)
        priceRow(11, 1, QStringLiteral("5801"), 2, today.addDays(-c.pastDays));
    if (c.futureDays > 0)
        priceRow(12, 1, QStringLiteral("5801"), 3, today.addDays(c.futureDays));
    if (c.undated)
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IT_DESC, VAT_CODE, IP_PRICE, ACC_PRICEID, "
                            "IP_ACTIVE) VALUES (13, 1, '5801', 'ΕΙΔΟΣ', 'Β', 4, 0, 'A')"));
    const int before = value(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE")).toInt();
    // The price is 2, the same as that of the past row, so the outcome turns on the dates and not
    // on a price difference.
    TRemoteItemRecord record = ItemRecord(QStringLiteral("K1"), QStringLiteral("5801"), QStringLiteral("1"), 2);
    record.PriceValidFrom = QDateTime(today.addDays(c.importDays), QTime());
    connector.Items = {record};
    refresh->Run(connector, QStringLiteral("*"), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE")).toInt() - before, c.added ? 1 : 0);
    EXPECT_EQ(refresh->Count.Inserted[TItemRefresh::Prices], c.added ? 1 : 0);
    if (c.added) {
        // The three keys a case can insert are excluded, so the row found is one the run created,
        // and it must carry the import date.
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IT_BARCODE = '5801' AND IP_ID NOT IN "
                                       "(11, 12, 13) AND IP_DATEVALID1 = '%1'")
                            .arg(today.addDays(c.importDays).toString(Qt::ISODate)))
                      .toInt(),
                  1);
    }
}

// No row is added when one already has the import date, or when the import is for today and a
// dated price is in force. So with a price from 3 days ago, an import for today adds nothing and
// one for tomorrow does. With a further row 2 days ahead, an import for that day adds nothing and
// one for day 4 does. An undated row does not count as a price in force.
INSTANTIATE_TEST_SUITE_P(
    ItemRefresh, NewPriceRowTest,
    testing::Values(NewPriceRowCase{"NoRowsToday", -1, 0, false, 0, true},
                    NewPriceRowCase{"NoRowsTomorrow", -1, 0, false, 1, true},
                    NewPriceRowCase{"OnlyAnUndatedRow", -1, 0, true, 0, true},
                    NewPriceRowCase{"OnlyAFutureRowImportToday", -1, 5, false, 0, true},
                    NewPriceRowCase{"OnlyAFutureRowOfTheSameDate", -1, 5, false, 5, false},
                    NewPriceRowCase{"InForceImportToday", 3, 0, false, 0, false},
                    NewPriceRowCase{"InForceImportTomorrow", 3, 0, false, 1, true},
                    NewPriceRowCase{"InForceAndTheSameFutureDate", 3, 2, false, 2, false},
                    NewPriceRowCase{"InForceAndAnotherFutureDate", 3, 2, false, 4, true}),
    [](const testing::TestParamInfo<NewPriceRowCase> &info) { return std::string(info.param.name); });

TEST_F(ItemRefreshTest, ARecordTheTableRefusesIsLeftOutAndItsNeighboursAreApplied)
{
    // The third record's price is beyond the staged NUMERIC(12,4); the records
    // written with it in one block are staged and applied all the same, and a
    // sector met in the first batch links the second batch's items to it.
    for (int at = 0; at < 1025; ++at) {
        const QString code = QStringLiteral("C%1").arg(at, 5, 10, QLatin1Char('0'));
        TRemoteItemRecord record = ItemRecord(code, QStringLiteral("52%1").arg(at, 6, 10, QLatin1Char('0')));
        if (at == 2)
            record.RetailPrice = 1e20;
        record.Sector = QStringLiteral("S7");
        connector.Items << record;
    }
    refresh->Run(connector, QStringLiteral("*"), 0);
    // The refused record still counts as received, which makes the difference of one to the 1024
    // inserted.
    EXPECT_EQ(refresh->Count.Records[TItemRefresh::Items], 1025);
    EXPECT_EQ(refresh->Count.Inserted[TItemRefresh::Items], 1024);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_CODE = 'C00002'")).toInt(), 0);
    // The two batches share one S7 feature; a second batch that did not find the first one's row
    // would leave two.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMFEATURE WHERE IF_TBNO = 1 AND IF_CODE = 'S7'")).toInt(), 1);
    // Reads the refused record's two neighbours, one further on and the last of the second batch,
    // each with price and sector. The price column has four decimals, so 1.5 comes out as 1.5000.
    EXPECT_EQ(value(QStringLiteral("SELECT LIST(X) FROM (SELECT I.IT_CODE || '=' || P.IP_PRICE || '/' || F.IF_CODE AS X "
                                   "FROM ITEM I JOIN ITEMPRICE P ON P.IT_ID = I.IT_ID JOIN ITEMFEATURE F ON F.IF_ID = "
                                   "I.IF1_ID WHERE I.IT_CODE IN ('C00001', 'C00003', 'C00019', 'C01024') ORDER BY "
                                   "I.IT_CODE)"))
                  .toString(),
              QStringLiteral("C00001=1.5000/S7,C00003=1.5000/S7,C00019=1.5000/S7,C01024=1.5000/S7"));
}

} // namespace
