/*
 * Tests the dialog that creates items missing from an import, and the small preview of raw import
 * rows. The dialog takes a list of TNewItemRow, lets the user correct it through the ItmMDS data
 * set and, once confirmed, writes items and prices to the database. Creation is all or nothing: a
 * used barcode or a failed insert leaves the dialog open with no item stored.
 */
#include <testsupport/docforms/docforms_fixture.h>

#include <documents/forms/ItemImportForm.h>

#include <core/data/dataseterror.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/ModalResult.h>

#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

class ItemImportFormTest : public DocFormsTest
{
protected:
    void SetUp() override
    {
        DocFormsTest::SetUp();
        execute(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, '1', 24, 13)"));
        execute(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                               "VALUES (1, 'I1', 'Είδος', 'Είδος', 1, CURRENT_DATE)"));
        execute(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1) "
                               "VALUES (1, 1, 'B11', 1, CURRENT_DATE)"));
        // The rows above use id 1 directly; starting the generators at 100 keeps the ids of
        // created items and prices from colliding with them.
        execute(QStringLiteral("SET GENERATOR ITEM_SEQ TO 100"));
        execute(QStringLiteral("SET GENERATOR ITEMPRICE_SEQ TO 100"));
    }
    static TNewItemRow row(const QString &code, const QString &barcode)
    {
        TNewItemRow r;
        r.Code = code;
        r.Barcode = barcode;
        r.Description = QStringLiteral("Νέο");
        r.VatId = 1;
        return r;
    }
};

TEST_F(ItemImportFormTest, UsedBarcodeIsRedAndNoLeavesTheDialogOpenWithNothingCreated)
{
    // B11 already belongs to item I1, so the second row is the one in conflict. The list must
    // outlive the dialog, which writes the corrected values back into it.
    QList<TNewItemRow> rows{row("N1", "U1"), row("N2", "B11")};
    TItemImportForm dialog(rows);
    EXPECT_TRUE(dialog.BarcodeMarked(1));
    EXPECT_FALSE(dialog.BarcodeMarked(0));
    EXPECT_EQ(dialog.ItmMDS->FieldByName(QStringLiteral("VAT_CODE")).AsString(), QStringLiteral("1"));
    answers = {mrYes, mrNo}; // confirm, then keep the dialog open
    dialog.BtnOkClick();
    EXPECT_EQ(dialog.result(), 0);
    // The cursor is left on the offending row. RecNo counts from 1, while BarcodeMarked and the
    // list count from 0, so record 2 is row 1.
    EXPECT_EQ(dialog.ItmMDS->RecNo(), 2);
    // N1 has no conflict of its own, yet it is not created either.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_CODE = 'N1'")).toInt(), 0);

    // Corrected in the grid, the run creates both items and closes with OK.
    dialog.ItmMDS->Edit();
    dialog.ItmMDS->FieldByName(QStringLiteral("IT_BARCODE")).SetText(QStringLiteral("U2"));
    dialog.ItmMDS->Post();
    EXPECT_FALSE(dialog.BarcodeMarked(1));
    answers = {mrYes};
    dialog.BtnOkClick();
    EXPECT_EQ(dialog.result(), mrOk);
    EXPECT_EQ(rows.at(1).Barcode, QStringLiteral("U2"));
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IT_BARCODE IN ('U1', 'U2')")).toInt(), 2);
}

// The VAT code, the department and the item type are chosen from their tables: a
// key no row has is refused and the row keeps its choice; a known key shows its text.
TEST_F(ItemImportFormTest, LookUpsRefuseKeysTheirTablesLack)
{
    // DP_ID and DP_NO differ on purpose: the row is looked up by, and stores, the number 3 and not
    // the id 71.
    execute(QStringLiteral("INSERT INTO DEPARTMENT (DP_ID, DP_NO, DP_DESC) VALUES (71, 3, 'Τρόφιμα')"));
    execute(QStringLiteral("INSERT INTO ITEMTYPE (ITT_ID, ITT_DESC) VALUES (72, 'Ζυγιζόμενο')"));
    struct Case
    {
        const char *key;
        int unknown;
        int known;
        const char *shown;
        QString text;
    };
    const Case cases[] = {{"VAT_ID", 9, 1, "VAT_CODE", QStringLiteral("1")},
                          {"DP_NO", 4, 3, "DP_DESC", QStringLiteral("Τρόφιμα")},
                          {"ITT_ID", 73, 72, "ITT_DESC", QStringLiteral("Ζυγιζόμενο")}};
    QList<TNewItemRow> rows{row("N1", "U1")};
    TItemImportForm dialog(rows);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        TField &key = dialog.ItmMDS->FieldByName(QLatin1String(c.key));
        dialog.ItmMDS->Edit();
        // The known key is set first, so that after the refused one the check can show the earlier
        // choice is still there.
        key.SetValue(c.known);
        EXPECT_THROW(key.SetValue(c.unknown), DataSetError);
        dialog.ItmMDS->Post();
        EXPECT_EQ(key.AsInteger(), c.known);
        EXPECT_EQ(dialog.ItmMDS->FieldByName(QLatin1String(c.shown)).AsString(), c.text);
    }
    // A code typed as a pattern takes the next free code.
    dialog.ItmMDS->Edit();
    // I1 is taken, so the pattern I* becomes I2.
    dialog.ItmMDS->FieldByName(QStringLiteral("IT_CODE")).SetText(QStringLiteral("I*"));
    dialog.ItmMDS->Post();
    EXPECT_EQ(dialog.ItmMDS->FieldByName(QStringLiteral("IT_CODE")).AsString(), QStringLiteral("I2"));

    answers = {mrYes};
    dialog.BtnOkClick();
    EXPECT_EQ(dialog.result(), mrOk);
    // The joined text proves that the chosen keys reach the stored item: code I2, department
    // number 3, item type 72.
    EXPECT_EQ(committed(QStringLiteral("SELECT IT_CODE || ' ' || DP_NO || ' ' || ITT_ID FROM ITEM WHERE IT_CODE = 'I2'"))
                  .toString(),
              QStringLiteral("I2 3 72"));
}

TEST_F(ItemImportFormTest, FailedCreationStaysOpenWithItsErrors)
{
    TNewItemRow refused = row("N6", "U6");
    refused.DpNo = 99999; // beyond the column: the insert fails
    // The good row comes first, so its item has to be undone when the second insert fails; the
    // count of 0 for N5 checks that.
    QList<TNewItemRow> rows{row("N5", "U5"), refused};
    TItemImportForm dialog(rows);
    answers = {mrYes};
    dialog.BtnOkClick();
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(dialog.ErrorBtn->isVisibleTo(&dialog));
    ASSERT_EQ(dialog.Errors.size(), 1);
    // An error line starts with the code of the item it is about, so the user can find the row.
    EXPECT_TRUE(dialog.Errors.first().startsWith(QStringLiteral("N6 ")));
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_CODE = 'N5'")).toInt(), 0);
}

TEST_F(ItemImportFormTest, PreviewShowsTheFirstFourFields)
{
    // Character 30 separates the fields within one raw row.
    const QChar rs(30);
    TPrevirewForm preview({QStringList({"123", "2", "1,5", "10"}).join(rs)});
    ASSERT_EQ(preview.StringGrid->rowCount(), 1);
    QStringList cells;
    // Five cells for four fields: column 0 holds the row number, counted from 1, and the fields
    // follow unchanged, so "1,5" keeps its comma.
    for (int column = 0; column < 5; ++column)
        cells.append(preview.StringGrid->item(0, column)->text());
    EXPECT_EQ(cells, QStringList({"1", "123", "2", "1,5", "10"}));
}
