/*
 * Checks the window that shows a barcode's stock per branch and warehouse for one fiscal year. The
 * tests put quantities in and out into ITEMPTOTAL with addStock(), open the form directly or
 * through the installed dialog hook, and compare the result query as flat text made by rows(). The
 * fixture adds periods, warehouses and a second barcode, so that each condition of the query has a
 * row it must leave out.
 */
#include <testsupport/docforms/docforms_fixture.h>

#include <documents/forms/BrHouseRemainForm.h>
#include <items/forms/BranchStockDriver.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>

#include <testsupport/scopedhook.h>

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Item 1 with barcodes 11 and 12; warehouses 1 and 2 of branch 1 and 3 of branch 2;
// fiscal year 1 (months 1..12) and year 2 with month 20 and a non-month period 21.
class BrHouseRemainTest : public DocFormsTest
{
protected:
    void SetUp() override
    {
        DocFormsTest::SetUp();
        startDocumentSession();
        execute(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, '1', 24, 13)"));
        addItem();
        for (const int row : {11, 12})
            execute(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE) VALUES (%1, 1, 'B%1', 1)")
                        .arg(row));
        execute(QStringLiteral("INSERT INTO BRANCH (BR_ID, BR_CODE, BR_DESC, BR_LOCAL) VALUES (2, '2', 'Υποκατάστημα', 'F')"));
        execute(QStringLiteral("INSERT INTO WHOUSE (WH_ID, WH_CODE, WH_DESC, BR_ID) VALUES (2, '2', 'Αποθήκη Β', 1)"));
        execute(QStringLiteral("INSERT INTO WHOUSE (WH_ID, WH_CODE, WH_DESC, BR_ID) VALUES (3, '3', 'Υποκ. Αποθήκη', 2)"));
        execute(QStringLiteral("INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) "
                               "VALUES (2, 'Π', 'Παλιά', '2000-01-01', '2000-12-31')"));
        execute(QStringLiteral("INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_NAME) VALUES (20, 2, 1, 1, 'Μήνας')"));
        // This period lies in year 1 but has FP_TYPE 0, so its type is the one thing that can keep
        // its stock out of that year's sums.
        execute(QStringLiteral("INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_NAME) VALUES (21, 1, 0, 0, 'Απογραφή')"));
    }

    void addStock(int priceRow, int period, int warehouse, double in, double out)
    {
        execute(QStringLiteral("INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_Q2) "
                               "VALUES (%1, 1, 1, %2, %3, %4, %5)")
                    .arg(priceRow)
                    .arg(period)
                    .arg(warehouse)
                    .arg(in)
                    .arg(out));
    }

    // "branch code|branch|warehouse code|warehouse|remain" of every row.
    static QStringList rows(TFIBDataSet &query)
    {
        // Walks the query itself, so its cursor ends past the last row. REMAIN is written in short
        // form: 11.5, and 3 rather than 3.000.
        QStringList result;
        for (query.First(); !query.Eof(); query.Next()) {
            QStringList cells;
            for (const char *field : {"BR_CODE", "BR_DESC", "WH_CODE", "WH_DESC"})
                cells << query.FieldByName(QString::fromLatin1(field)).AsString();
            cells << QString::number(query.FieldByName(QStringLiteral("REMAIN")).AsFloat());
            result << cells.join(QLatin1Char('|'));
        }
        return result;
    }
};

TEST_F(BrHouseRemainTest, StockOfTheBarcodePerBranchAndWarehouseInTheYearsMonths)
{
    // Warehouse 1 must give (10 - 2) + (5 - 1.5) = 11.5 over two months, warehouse 2 gives 3, and
    // warehouse 3 gives 1 - 4 = -3, since a negative remainder is listed too. The last three rows
    // would change these sums if they were counted.
    addStock(11, 1, 1, 10, 2);
    addStock(11, 2, 1, 5, 1.5);
    addStock(11, 3, 2, 3, 0);
    addStock(11, 4, 3, 1, 4);
    addStock(11, 20, 1, 100, 0); // another fiscal year
    addStock(11, 21, 2, 50, 0);  // not a month
    addStock(12, 1, 1, 7, 0);    // another barcode of the item

    TBrHouseRemainForm form;
    EXPECT_EQ(form.windowTitle(), u"Σύνολα Α/Χ Καταστημάτων");
    form.Open(11, 1);
    EXPECT_EQ(rows(*form.RemainQry),
              (QStringList{QStringLiteral("1|Κεντρικό Κατάστημα|1|Κεντρική Αποθήκη|11.5"),
                           QStringLiteral("1|Κεντρικό Κατάστημα|2|Αποθήκη Β|3"),
                           QStringLiteral("2|Υποκατάστημα|3|Υποκ. Αποθήκη|-3")}));

    // A barcode without movements in the year shows an empty grid.
    form.Open(12, 2);
    EXPECT_TRUE(form.RemainQry->Active());
    EXPECT_TRUE(form.RemainQry->IsEmpty());
}

TEST_F(BrHouseRemainTest, InstalledDialogShowsWithoutButtonsAndClosesByItsCloseBox)
{
    addStock(11, 1, 3, 4, 1);
    TScopedHook dialog(BranchStockDialog());
    InstallBranchStockDialog();
    ASSERT_TRUE(BranchStockDialog());

    QStringList shown;
    // Starts as true so that the final check fails if the timer never finds the window.
    bool buttonsVisible = true;
    // The hook call below does not return while the dialog is open, so the look inside has to be
    // scheduled beforehand. The timer fires within the dialog's event loop, reads the grid and
    // closes the window, which lets the call return. Without the close the test would hang.
    QTimer::singleShot(100, [&] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<TBrHouseRemainForm *>(window); form && form->isVisible()) {
                shown = rows(*form->RemainQry);
                buttonsVisible = form->PanBottom->isVisible();
                form->close();
            }
    });
    BranchStockDialog()(nullptr, 11, 1);
    EXPECT_EQ(shown, QStringList{QStringLiteral("2|Υποκατάστημα|3|Υποκ. Αποθήκη|3")});
    EXPECT_FALSE(buttonsVisible);
}

} // namespace
