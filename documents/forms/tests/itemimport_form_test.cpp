#include "docforms_fixture.h"

#include <documents/forms/ItemImportForm.h>

#include <core/ui/ModalResult.h>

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
    QList<TNewItemRow> rows{row("N1", "U1"), row("N2", "B11")};
    TItemImportForm dialog(rows);
    EXPECT_EQ(dialog.Grid->item(1, 1)->foreground().color(), QColor(Qt::red));
    EXPECT_NE(dialog.Grid->item(0, 1)->foreground().color(), QColor(Qt::red));
    answers = {mrYes, mrNo}; // confirm, then keep the dialog open
    dialog.BtnOkClick();
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(dialog.Grid->currentRow(), 1);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_CODE = 'N1'")).toInt(), 0);

    // Corrected in the grid, the run creates both items and closes with OK.
    dialog.Grid->item(1, 1)->setText(QStringLiteral("U2"));
    EXPECT_NE(dialog.Grid->item(1, 1)->foreground().color(), QColor(Qt::red));
    answers = {mrYes};
    dialog.BtnOkClick();
    EXPECT_EQ(dialog.result(), mrOk);
    EXPECT_EQ(rows.at(1).Barcode, QStringLiteral("U2"));
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IT_BARCODE IN ('U1', 'U2')")).toInt(), 2);
}

TEST_F(ItemImportFormTest, FailedCreationStaysOpenWithItsErrors)
{
    TNewItemRow refused = row("N6", "U6");
    refused.DpNo = 99999; // beyond the column: the insert fails
    QList<TNewItemRow> rows{row("N5", "U5"), refused};
    TItemImportForm dialog(rows);
    answers = {mrYes};
    dialog.BtnOkClick();
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(dialog.ErrorBtn->isVisibleTo(&dialog));
    ASSERT_EQ(dialog.Errors.size(), 1);
    EXPECT_TRUE(dialog.Errors.first().startsWith(QStringLiteral("N6 ")));
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_CODE = 'N5'")).toInt(), 0);
}

TEST_F(ItemImportFormTest, PreviewShowsTheFirstFourFields)
{
    const QChar rs(30);
    TPrevirewForm preview({QStringList({"123", "2", "1,5", "10"}).join(rs)});
    ASSERT_EQ(preview.StringGrid->rowCount(), 1);
    QStringList cells;
    for (int column = 0; column < 5; ++column)
        cells.append(preview.StringGrid->item(0, column)->text());
    EXPECT_EQ(cells, QStringList({"1", "123", "2", "1,5", "10"}));
}
