/*
 * Checks the colour and size page of the item form against the price rows of one item. Rows are
 * inserted by SQL before edit() builds the form, because the form loads them from the database.
 * The page shows them as a matrix with a line per colour and a column per size, and rowsOf()
 * flattens that matrix into strings to compare. The first test turns empty cells into new barcodes
 * and follows them into ITEMPRICE; the second reads stock figures for the fiscal year held in
 * MainState().
 */
#include "itemform_fixture.h"

#include <items/variants/TCSDataSet.h>
#include <items/variants/TCSGrid.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/data/AppInfo.h>
#include <core/settings/MainState.h>

#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

class ItemColourTest : public ItemFormTest
{
protected:
    // Item 1 of the size scale S, M with the barcode row 10 ("5201", RED, S).
    static void addSizedItem()
    {
        exec(QStringLiteral("INSERT INTO SIZES (SZ_ID, SZ_CODE) VALUES (1, 'G1')"));
        exec(QStringLiteral("INSERT INTO SIZEDETAIL (SD_ID, SZ_ID, SD_CODE) VALUES (11, 1, 'S')"));
        exec(QStringLiteral("INSERT INTO SIZEDETAIL (SD_ID, SZ_ID, SD_CODE) VALUES (12, 1, 'M')"));
        // The last two arguments are a column list and a value list that addItem splices into its
        // INSERT, so they must match in number and order.
        addItem(1, QStringLiteral("K1"), QStringLiteral("SZ_ID"), QStringLiteral("1"));
        addPrice(10, 1, QStringLiteral("5201"), QStringLiteral("IP_DATEVALID1, IP_COLOR, IP_SIZE"),
                 QStringLiteral("CURRENT_DATE, 'RED', 'S'"));
    }
};

// The barcode matrix as "COLOUR:cell|cell|..." lines.
QStringList rowsOf(const TCSDataSet &cs)
{
    QStringList lines;
    TdxMemData &m = cs.Matrix();
    for (int row = 0; row < m.RecordCount(); ++row) {
        QStringList cells;
        // Size columns count from 1. An empty cell still adds its separator, so "RED:5201|" means
        // S holds 5201 and M has no barcode.
        for (int c = 1; c <= cs.ColumnCount(); ++c)
            cells.append(m.ValueAt(row, cs.CellField(QStringLiteral("DATA"), c)).toString());
        lines.append(m.ValueAt(row, m.FieldByName(QStringLiteral("COLCODE"))).toString() + QLatin1Char(':')
                     + cells.join(QLatin1Char('|')));
    }
    return lines;
}

TEST_F(ItemColourTest, ColourPageShowsTheBarcodeRowsAndCreatedBarcodesBecomeNewRows)
{
    // The option is set before edit() constructs the form, and the test cannot go on without
    // TabColours.
    SetAppInfoValue(QStringLiteral("COLOR_ENABLE"), QStringLiteral("T"));
    addSizedItem();
    TItemForm &f = edit(1);
    ASSERT_NE(f.TabColours, nullptr);
    f.MainPgCtrl->setCurrentWidget(f.TabColours);
    EXPECT_EQ(rowsOf(*f.BarCodeCDS), QStringList{QStringLiteral("RED:5201|")});

    f.CreateBarcodesClick();
    EXPECT_EQ(rowsOf(*f.BarCodeCDS), QStringList{QStringLiteral("RED:5201|2000100000014")});
    // The new barcode is looked for among the price rows after the page has changed. By then the M
    // cell has become a second ITEMPRICE row beside 5201, carrying its own colour and size.
    f.MainPgCtrl->setCurrentWidget(f.TabPrices);
    ASSERT_EQ(f.ItemPriceFDS->RecordCount(), 2);
    ASSERT_TRUE(f.ItemPriceFDS->Locate(QStringLiteral("IT_BARCODE"), QStringLiteral("2000100000014")));
    EXPECT_EQ(f.ItemPriceFDS->FieldByName(QStringLiteral("IP_COLOR")).AsString(), QStringLiteral("RED"));
    EXPECT_EQ(f.ItemPriceFDS->FieldByName(QStringLiteral("IP_SIZE")).AsString(), QStringLiteral("M"));
    ASSERT_TRUE(save()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT IP_SIZE FROM ITEMPRICE WHERE IT_BARCODE = '2000100000014' AND IT_ID = 1"))
                  .toString(),
              QStringLiteral("M"));
}

TEST_F(ItemColourTest, StockGridShowsTheMonthlyTotalsOfTheYearPerColourAndSize)
{
    const int fiscalYear = MainState().FiscalYearId;
    // Must equal the FY_ID inserted below, since the periods and through them the totals belong to
    // that year.
    MainState().FiscalYearId = 25;
    SetAppInfoValue(QStringLiteral("COLOR_ENABLE"), QStringLiteral("T"));
    exec(QStringLiteral("INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) "
                        "VALUES (25, '2025', '2025', '2025-01-01', '2025-12-31')"));
    exec(QStringLiteral("INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_NAME) VALUES (2501, 25, 1, 1, 'Μ1')"));
    exec(QStringLiteral("INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_NAME) VALUES (2502, 25, 1, 2, 'Μ2')"));
    exec(QStringLiteral("INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_NAME) VALUES (2521, 25, 2, 1, 'Τ1')"));
    addSizedItem();
    addPrice(11, 1, QStringLiteral("5202"), QStringLiteral("IP_DATEVALID1, IP_COLOR, IP_SIZE"),
             QStringLiteral("CURRENT_DATE, 'RED', 'M'"));
    // IP_ID, ITL_TYPE, FP_ID, ITL_Q1, ITL_Q2: two months of type 0 and 1 count; the quarter and type 2 do not.
    const char *totals[] = {"10, 0, 2501, 10, 3", "10, 1, 2502, 5, 2", "10, 0, 2521, 100, 0", "11, 2, 2501, 50, 0",
                            "11, 0, 2501, 4, 4"};
    // The expected cells are sums of ITL_Q1 minus ITL_Q2. Row 10 gives (10 - 3) + (5 - 2) = 10 for
    // S, and row 11 gives 4 - 4 = 0 for M. Counting the quarter 2521 would add 100 to S, and
    // counting type 2 would add 50 to M.
    for (const char *row : totals)
        exec(QStringLiteral("INSERT INTO ITEMPTOTAL (IP_ID, ITL_TYPE, FP_ID, ITL_Q1, ITL_Q2, IT_ID) VALUES (%1, 1)")
                 .arg(QString::fromUtf8(row)));
    TItemForm &f = edit(1);
    f.MainPgCtrl->setCurrentWidget(f.TabColours);
    f.ColourPages->setCurrentWidget(f.RemainGrid);
    EXPECT_EQ(rowsOf(*f.RemainCDS), QStringList{QStringLiteral("RED:10|0")});
    // Leaving the stock grid stores nothing into the barcode rows.
    f.ColourPages->setCurrentWidget(f.BarCodeGrid);
    EXPECT_EQ(rowsOf(*f.BarCodeCDS), QStringList{QStringLiteral("RED:5201|5202")});
    ASSERT_TRUE(save()) << texts().join(QLatin1Char('|')).toStdString();
    // Still the two rows inserted above: neither showing the stock figures nor saving afterwards
    // made further barcode rows.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IT_ID = 1")).toInt(), 2);
    MainState().FiscalYearId = fiscalYear;
}

} // namespace
