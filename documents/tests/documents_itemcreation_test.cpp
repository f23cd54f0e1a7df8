/*
 * Runs the check and the creation of imported items against a real database and reads the result
 * back with SQL. FirstInvalidNewItem and BarcodesInUse judge the rows inside the station's open
 * transaction, while CreateImportedItems is handed the station's connection and answers with a
 * Committed flag and a list of errors. SetUp prepares the VAT row and the sequences that these
 * calls rely on.
 */
#include "documentsfixture.h"

#include <documents/import/ItemCreation.h>

#include <core/data/DataMod.h>

#include <gtest/gtest.h>

namespace {

class ItemCreationTest : public DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        // row() gives its items VatId 1, so this VAT row must exist or the rows meant to be valid
        // would be refused.
        exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) VALUES (1, '1', 13, 0, 1)"));
        // The fixture's items and barcodes take their keys by hand.
        exec(QStringLiteral("SET GENERATOR ITEM_SEQ TO 100"));
        exec(QStringLiteral("SET GENERATOR ITEMPRICE_SEQ TO 100"));
        // Started after the seed statements; the checking functions are handed this transaction.
        station->Transaction.start();
    }
    // Builds a row that passes the check unless an argument spoils it. GlGroup -1 and StockUnit 0
    // mean that nothing was chosen: the creation test expects NULL in IGG_ID and SU_ID for them.
    static TNewItemRow row(const QString &code, const QString &barcode, const QString &description = QStringLiteral("Νέο"))
    {
        TNewItemRow r;
        r.Code = code;
        r.Barcode = barcode;
        r.Description = description;
        r.VatId = 1;
        r.GlGroup = -1;
        r.StockUnit = 0;
        return r;
    }
};

TEST_F(ItemCreationTest, RowsAreCheckedBeforeAnythingIsCreated)
{
    // Two equal rows in one import are no fault: -1 says that no row is invalid.
    const QList<TNewItemRow> good{row("N1", "U1"), row("N1", "U1")};
    EXPECT_EQ(FirstInvalidNewItem(station->Transaction, good), -1);
    QList<TNewItemRow> rows = good;
    rows.append(row("N2", "B11")); // barcode in use
    // The result is the zero-based index of the first bad row: the two good rows are 0 and 1, the
    // appended one is 2.
    EXPECT_EQ(FirstInvalidNewItem(station->Transaction, rows), 2);
    EXPECT_EQ(BarcodesInUse(station->Transaction, rows), QSet<QString>{QStringLiteral("B11")});
    TNewItemRow noVat = row("N3", "U3");
    noVat.VatId = 9;
    EXPECT_EQ(FirstInvalidNewItem(station->Transaction, {noVat}), 0);
    // A description of blanks alone counts as missing.
    EXPECT_EQ(FirstInvalidNewItem(station->Transaction, {row("N3", "U3", QStringLiteral("  "))}), 0);
    EXPECT_EQ(FirstInvalidNewItem(station->Transaction, {row("", "U3")}), 0);
}

TEST_F(ItemCreationTest, CreatesOneItemPerCodeAndKeepsNoValueForNone)
{
    // 45 characters are more than the description keeps: the stored text is expected to be cut to
    // 39, not refused.
    const QString longName(45, u'Α');
    const QList<TNewItemRow> rows{row("N1", "U1", longName), row("N1", "U1", longName), row("I1", "U9")};
    const TItemCreationResult result = CreateImportedItems(station->Connection, rows);
    EXPECT_TRUE(result.Committed);
    EXPECT_TRUE(result.Errors.isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_CODE = 'N1'")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IT_BARCODE = 'U1'")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT CHAR_LENGTH(IT_DESC) FROM ITEM WHERE IT_CODE = 'N1'")).toInt(), 39);
    EXPECT_EQ(value(QStringLiteral("SELECT IT_ACTIVE FROM ITEM WHERE IT_CODE = 'N1'")).toString(), QStringLiteral("A"));
    EXPECT_TRUE(value(QStringLiteral("SELECT IGG_ID FROM ITEM WHERE IT_CODE = 'N1'")).isNull());
    EXPECT_TRUE(value(QStringLiteral("SELECT SU_ID FROM ITEM WHERE IT_CODE = 'N1'")).isNull());
    // The four columns are joined to compare them at once: update type 9, active A, VAT code 1 and
    // price 0 read as "9A10".
    EXPECT_EQ(value(QStringLiteral("SELECT IP_UPDATETYPE || IP_ACTIVE || VAT_CODE || CAST(IP_PRICE AS INTEGER) "
                                   "FROM ITEMPRICE WHERE IT_BARCODE = 'U1'"))
                  .toString(),
              QStringLiteral("9A10"));
    // An existing code gets the barcode only.
    EXPECT_EQ(value(QStringLiteral("SELECT IT_ID FROM ITEMPRICE WHERE IT_BARCODE = 'U9'")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_CODE = 'I1'")).toInt(), 1);
}

// The import numbered "P0001" for a new item; before the items are created another
// station stores an item of its own with that code. With the item codes' key and
// without it, the new item takes the next free code and the other station's item
// gets no barcode; a code given whole still names the existing item.
TEST_F(ItemCreationTest, ANumberedCodeTakenMeanwhileIsNumberedAgain)
{
    // The pass with the key has to come first, because the second one drops the constraint for the
    // rest of the test.
    for (const bool withKey : {true, false}) {
        SCOPED_TRACE(withKey ? "with the key" : "without the key");
        if (!withKey) {
            // SetUp moved both sequences to 100, so keys above 100 belong to the first pass and
            // the fixture's own rows stay.
            exec(QStringLiteral("DELETE FROM ITEMPRICE WHERE IP_ID > 100"));
            exec(QStringLiteral("DELETE FROM ITEM WHERE IT_ID > 100"));
            exec(QStringLiteral("ALTER TABLE ITEM DROP CONSTRAINT UNQ_ITEM_CODE"));
        }
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC2, VAT_ID, REC_DATE, REC_VERSION) "
                            "VALUES (GEN_ID(ITEM_SEQ, 1), 'P0001', 'Άλλου σταθμού', 1, CURRENT_DATE, 0)"));
        TNewItemRow numbered = row("P0001", "U21");
        // The pattern is what marks the code as numbered by the import. Row I1 below has none, so
        // its code names the stored item.
        numbered.CodePattern = QStringLiteral("P*");
        // Both rows carry P0001 and must move to P0002 together: one new item, not P0002 and
        // P0003.
        TNewItemRow sameBarcodeRow = numbered;
        const TItemCreationResult result =
            CreateImportedItems(station->Connection, {numbered, sameBarcodeRow, row("I1", "U22")});
        EXPECT_TRUE(result.Committed);
        EXPECT_TRUE(result.Errors.isEmpty());
        EXPECT_EQ(value(QStringLiteral("SELECT I.IT_CODE FROM ITEMPRICE P JOIN ITEM I ON I.IT_ID = P.IT_ID "
                                       "WHERE P.IT_BARCODE = 'U21'"))
                      .toString(),
                  QStringLiteral("P0002"));
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_CODE = 'P0001'")).toInt(), 1);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_CODE = 'P0002'")).toInt(), 1);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE P JOIN ITEM I ON I.IT_ID = P.IT_ID "
                                       "WHERE I.IT_CODE = 'P0001'"))
                      .toInt(),
                  0);
        EXPECT_EQ(value(QStringLiteral("SELECT IT_ID FROM ITEMPRICE WHERE IT_BARCODE = 'U22'")).toInt(), 1);
    }
}

TEST_F(ItemCreationTest, AFailedRunKeepsNothing)
{
    TNewItemRow refused = row("N6", "U6");
    refused.DpNo = 99999; // beyond SMALLINT: the insert fails
    const TItemCreationResult result = CreateImportedItems(station->Connection, {row("N4", "U4"), refused});
    EXPECT_FALSE(result.Committed);
    // Only the refused row is reported, under its item code.
    ASSERT_EQ(result.Errors.size(), 1);
    EXPECT_EQ(result.Errors.first().Key, QStringLiteral("N6"));
    EXPECT_TRUE(result.Errors.first().Comment.startsWith(QStringLiteral("Σφάλμα κατά την εισαγωγή είδους (")));
    // N4 was valid and came first, yet it must be gone too: one failing row undoes the whole run.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_CODE IN ('N4', 'N6')")).toInt(), 0);
    // An empty list is not committed either, so a false Committed alone does not prove that a row
    // failed.
    EXPECT_FALSE(CreateImportedItems(station->Connection, {}).Committed);
}

} // namespace
