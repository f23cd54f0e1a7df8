/*
 * Checks the financial page of an item and the lists it opens: year figures, stock value by cost
 * mode, stock per warehouse and barcode, supplier price lists and offers, latest purchases and the
 * branch stock dialog. The fixture seeds one item with three barcodes, then show builds the page
 * over an item dataset and its dependent price rows, places both and calls PageShown. Lists run
 * modally, so a test arranges with whenShown what to read from the open dialog before it makes the
 * call that opens it. Fiscal year and cost mode are global state that TearDown resets.
 */
#include "itemform_fixture.h"

#include <items/forms/BranchStockDriver.h>
#include <items/forms/ItemFinancialPage.h>
#include <items/forms/PurchaseLastPrice.h>
#include <items/parties/PostingNotes.h>

#include <framework/recordforms/ListForm.h>

#include <core/data/datasource.h>
#include <core/data/displayformat.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/data/AppInfo.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>

#include <testsupport/scopedhook.h>

#include <QApplication>
#include <QDate>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <QLabel>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs action on the dialog of class Dialog once it is shown modally, then closes
// it; a dialog that never shows is a failure.
template <class Dialog>
void whenShown(std::function<void(Dialog &)> action, int attempts = 100)
{
    // A modal dialog holds its caller in an event loop of its own, so this timer has to be armed
    // before the dialog is opened and fires inside that loop. Each miss arms a new timer with one
    // attempt fewer: 100 retries of 10 ms wait about a second before the failure is recorded.
    QTimer::singleShot(10, [action, attempts] {
        Dialog *dialog = nullptr;
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows)
            if (auto *candidate = qobject_cast<Dialog *>(window); candidate && candidate->isVisible())
                dialog = candidate;
        if (!dialog) {
            if (attempts > 0)
                whenShown<Dialog>(action, attempts - 1);
            else
                ADD_FAILURE() << "the dialog was not shown";
            return;
        }
        // The action runs while the dialog is still open and its dataset filled; reject then ends
        // the modal loop and lets the opening call return. Locals that the action captured by
        // reference stay valid, as the test is waiting in that call.
        action(*dialog);
        dialog->reject();
    });
}

QStringList columnTexts(TDataSet &dataSet, const char *field)
{
    QStringList texts;
    for (int row = 0; row < dataSet.RecordCount(); ++row)
        texts << dataSet.ValueAt(row, dataSet.FieldByName(QLatin1String(field))).toString().trimmed();
    return texts;
}

// Item 1 (standard cost 2) with the barcodes F1 (row 10), F2 (11) and F3 (12), a
// fiscal year around today with one monthly period, the local branch's warehouse
// K1 and the warehouse Y1 of a branch that is not local, suppliers S1 and S2, a
// customer C1 and series of a purchase invoice, a production note, a stock count
// and a retail receipt.
class ItemSideFinancialTest : public ItemFormTest
{
protected:
    void SetUp() override
    {
        ItemFormTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it is checked
        // here before any SQL runs on a fixture that is not ready.
        if (HasFatalFailure())
            return;
        // Dates are relative to today, so the year, its single period and the documents a few days
        // old fit together on whatever day the tests run. MATCHING updates a row that already has
        // the id instead of failing on it.
        exec(QStringLiteral("UPDATE OR INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) "
                            "VALUES (91, 'FY91', 'Χρήση', CURRENT_DATE - 60, CURRENT_DATE + 60) MATCHING (FY_ID)"));
        exec(QStringLiteral("INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_NAME, FP_DATE1, FP_DATE2) "
                            "VALUES (910, 91, 1, 1, 'Περίοδος', CURRENT_DATE - 60, CURRENT_DATE + 60)"));
        MainState().FiscalYearId = 91;
        exec(QStringLiteral("INSERT INTO BRANCH (BR_ID, BR_CODE, BR_DESC, BR_LOCAL) VALUES (92, '2', 'Υποκατάστημα', 'F')"));
        exec(QStringLiteral("UPDATE OR INSERT INTO WHOUSE (WH_ID, WH_CODE, WH_DESC, BR_ID) VALUES (71, 'K1', 'Κεντρική', 1) "
                            "MATCHING (WH_ID)"));
        exec(QStringLiteral("UPDATE OR INSERT INTO WHOUSE (WH_ID, WH_CODE, WH_DESC, BR_ID) VALUES (72, 'Y1', 'Υποκ. Αποθήκη', "
                            "92) MATCHING (WH_ID)"));
        for (const char *account : {"81, 'S1', 'Προμηθευτής Α', 1", "82, 'S2', 'Προμηθευτής Β', 1",
                                    "83, 'C1', 'Πελάτης', 2"})
            exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE) VALUES (%1)")
                     .arg(QString::fromUtf8(account)));
        for (const char *series : {"81, 'ΤΑ', 22", "82, 'ΔΠ', 180", "83, 'ΦΑ', 211", "84, 'ΑΛ', 46"})
            exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID) VALUES (%1)").arg(QString::fromUtf8(series)));
        addItem(1, QStringLiteral("F1"), QStringLiteral("IT_SUGGCOST"), QStringLiteral("2"));
        addPrice(10, 1, QStringLiteral("F1"));
        addPrice(11, 1, QStringLiteral("F2"));
        addPrice(12, 1, QStringLiteral("F3"));
    }

    void TearDown() override
    {
        // Taken down from the user to the used: the page works on the datasets, the price rows
        // follow the item through itemSource, and itemSource points at item.
        page.reset();
        prices.reset();
        itemSource.reset();
        item.reset();
        MainState().FiscalYearId = 0;
        setCostMode(0);
        ItemFormTest::TearDown();
    }

    static void setCostMode(int mode)
    {
        SetAppInfoInt(QStringLiteral("COST_MODE"), mode);
        LoadAppSettings();
    }

    // Movements of the year's period: a price row's quantities and values in (q1, v1)
    // and out (q2, v2) in a warehouse.
    static void addStock(int priceRow, int warehouse, double q1, double q2, double v1, double v2)
    {
        // The item id comes from the price row itself, so a movement cannot disagree with its
        // barcode. An unknown price row selects nothing and inserts nothing, without an error.
        exec(QStringLiteral("INSERT INTO ITEMPTOTAL (FP_ID, IP_ID, IT_ID, WH_ID, ITL_TYPE, ITL_Q1, ITL_Q2, ITL_V1, "
                            "ITL_V2) SELECT 910, IP_ID, IT_ID, %2, 1, %3, %4, %5, %6 FROM ITEMPRICE WHERE IP_ID = %1")
                 .arg(priceRow)
                 .arg(warehouse)
                 .arg(q1)
                 .arg(q2)
                 .arg(v1)
                 .arg(v2));
    }

    // A document of a series (its kind given) with one line of a price row, daysAgo days before today.
    static void addDocument(int id, int series, int kind, int account, int daysAgo, int priceRow, double quantity,
        double price, double netValue)
    {
        exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, "
                            "RC_STATE, RC_VATFLAG, RC_PRINTED, PA_ID) VALUES (%1, 1, CURRENT_DATE - %2, CURRENT_TIME, "
                            "%3, %4, '%1', %5, 0, 1, 'F', 0)")
                 .arg(id)
                 .arg(daysAgo)
                 .arg(kind)
                 .arg(series)
                 .arg(account));
        // The document's id serves as IS_ID and RC_ID alike, so each document has one line and a
        // second call needs a new id.
        exec(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IT_BARCODE, IS_QUANT, "
                            "IS_PRICE, IS_NETVALUE, IS_VALUE, IS_DATE, IS_TIME, ACC_ID) SELECT %1, %1, 1, %2, IP_ID, "
                            "IT_BARCODE, %3, %4, %5, %5, CURRENT_DATE - %6, CURRENT_TIME, %7 FROM ITEMPRICE "
                            "WHERE IP_ID = %8")
                 .arg(id)
                 .arg(kind)
                 .arg(quantity)
                 .arg(price)
                 .arg(netValue)
                 .arg(daysAgo)
                 .arg(account)
                 .arg(priceRow));
    }

    // Two purchases from S1 (6 for 15, then 4 for 15: average 3, last 3.75) and two
    // retail sales (2 for 8, then 2 for 12: average 5, last 6): stock 6 in K1.
    static void addPurchasesAndSales()
    {
        // Totals and documents are separate tables and have to agree: 6 + 4 = 10 in for 15 + 15 =
        // 30, and 2 + 2 = 4 out for 8 + 12 = 20. The averages follow as 30 / 10 = 3 and 20 / 4 =
        // 5, while the last prices can come from the newest documents alone.
        addStock(10, 71, 10, 4, 30, 20);
        addDocument(101, 81, 22, 81, 2, 10, 6, 2.5, 15);
        addDocument(102, 81, 22, 81, 1, 10, 4, 3.75, 15);
        addDocument(103, 84, 46, 83, 2, 10, 2, 4, 8);
        addDocument(104, 84, 46, 83, 1, 10, 2, 6, 12);
    }

    // The page on item 1 with the barcode row priceRow in use, after it came into view.
    TItemFinancialPage &show(int priceRow = 10)
    {
        // The page is built on the first call and reused afterwards, so a second call acts as a
        // user who moves to another barcode and comes back to the page.
        if (!page) {
            item = std::make_unique<TFIBDataSet>();
            item->SetSelectSQL(QStringLiteral("SELECT * FROM ITEM ORDER BY IT_ID"));
            itemSource = std::make_unique<TDataSource>();
            itemSource->SetDataSet(item.get());
            prices = std::make_unique<TFIBDataSet>();
            prices->SetSelectSQL(QStringLiteral("SELECT * FROM ITEMPRICE WHERE IT_ID = :IT_ID ORDER BY IP_ID"));
            // This link feeds the :IT_ID parameter of the price query from the item's current row,
            // so item is opened before prices.
            prices->SetDataSource(itemSource.get());
            item->Open();
            prices->Open();
            TItemSideContext context;
            context.Item = item.get();
            context.Prices = prices.get();
            page = std::make_unique<TItemFinancialPage>(context);
        }
        // Both positions are set before PageShown, because the page reads for the item and barcode
        // current at that moment.
        EXPECT_TRUE(item->Locate(QStringLiteral("IT_ID"), 1));
        EXPECT_TRUE(prices->Locate(QStringLiteral("IP_ID"), priceRow));
        page->PageShown();
        return *page;
    }

    static double number(TDataSet &dataSet, const char *field)
    {
        return dataSet.FieldByName(QLatin1String(field)).AsFloat();
    }

    std::unique_ptr<TFIBDataSet> item;
    std::unique_ptr<TDataSource> itemSource;
    std::unique_ptr<TFIBDataSet> prices;
    std::unique_ptr<TItemFinancialPage> page;
};

// remainValue is the stock at cost and remainValue2 the stock at sale price. With 6 in stock, mode
// 0 uses the averages (6 * 3 = 18, 6 * 5 = 30), mode 1 the last prices (6 * 3.75 = 22.5, 6 * 6 =
// 36), mode 2 the standard cost with the last sale price (12 and 36), and mode 3 gives 0 for both.
struct TStockValueCase
{
    int costMode;
    double remainValue;
    double remainValue2;
};

// Stock 6: average buy 3, last buy 3.75, standard cost 2, average sale 5, last sale 6.
const TStockValueCase StockValueCases[] = {
    {0, 18, 30},
    {1, 22.5, 36},
    {2, 12, 36},
    {3, 0, 0},
};

TEST_F(ItemSideFinancialTest, FiguresOfTheYearAndTheStockValueByCostMode)
{
    addPurchasesAndSales();
    for (const TStockValueCase &c : StockValueCases) {
        SCOPED_TRACE(c.costMode);
        setCostMode(c.costMode);
        // The same page serves the whole loop, so PageShown must take up the new mode without the
        // page being rebuilt. Quantities, averages and last prices do not depend on the mode; the
        // two stock values do.
        TItemFinancialPage &p = show();
        TFIBDataSet &fin = *p.ItemFinFDS;
        ASSERT_TRUE(fin.Active());
        EXPECT_DOUBLE_EQ(number(fin, "IT_INQUANT"), 10);
        EXPECT_DOUBLE_EQ(number(fin, "IT_INVALUE"), 30);
        EXPECT_DOUBLE_EQ(number(fin, "IT_OUTQUANT"), 4);
        EXPECT_DOUBLE_EQ(number(fin, "IT_OUTVALUE"), 20);
        EXPECT_DOUBLE_EQ(number(fin, "IT_REMAIN"), 6);
        EXPECT_DOUBLE_EQ(number(fin, "IT_ABUYPRICE"), 3);
        EXPECT_DOUBLE_EQ(number(fin, "IT_ASALEPRICE"), 5);
        TFIBDataSet &fin2 = *p.ItemFin2FDS;
        EXPECT_DOUBLE_EQ(number(fin2, "IT_LBUYPRICE"), 3.75);
        EXPECT_DOUBLE_EQ(number(fin2, "IT_LSALEPRICE"), 6);
        EXPECT_EQ(fin2.FieldByName(QStringLiteral("IT_LBUYDATE")).AsDateTime().date(),
                  QDate::currentDate().addDays(-1));
        EXPECT_DOUBLE_EQ(p.RemainValue(), c.remainValue);
        EXPECT_DOUBLE_EQ(p.RemainValue2(), c.remainValue2);
        EXPECT_EQ(p.EdRemainValue->text(), FormatFloat(AppSettings().PriceFormat, c.remainValue));
    }

    // A new database posts no stock on save: the page says its figures wait for a re-update.
    EXPECT_EQ(page->PostingNoteLbl->text(), StockPostingNote());
    EXPECT_TRUE(page->PostingNoteLbl->text().contains(QStringLiteral("Επανενημέρωση Αποθήκης")));

    page->ItemChanged();
    EXPECT_FALSE(page->ItemFinFDS->Active());
    EXPECT_FALSE(page->ItemFin2FDS->Active());
    EXPECT_DOUBLE_EQ(page->RemainValue(), 0);
    EXPECT_TRUE(page->EdRemainValue->text().isEmpty());
}

TEST_F(ItemSideFinancialTest, WarehouseListShowsEveryBranchAndGreysWarehousesWithoutFigures)
{
    // Stock goes to the warehouse of the branch that is not local, so K1 is the grey row and Y1
    // the one with a cost value: 5 at an average of 3 = 15.
    addStock(10, 72, 5, 0, 15, 0);
    TItemFinancialPage &p = show();

    QString title;
    QStringList codes;
    QList<bool> grey;
    QList<double> costValues;
    for (int button : {4, 7}) {
        SCOPED_TRACE(button);
        whenShown<T_ListForm>([&](T_ListForm &list) {
            title = list.windowTitle();
            codes = columnTexts(*p.WhouseFDS, "WH_CODE");
            // Cleared because the loop runs this action once per button, and rows left from the
            // first pass would shift the indexes of the second.
            grey.clear();
            costValues.clear();
            for (int row = 0; row < codes.size(); ++row) {
                grey << p.WarehouseRowGrey(row);
                costValues << p.WhouseFDS->ValueAt(row, p.WhouseFDS->FieldByName(QStringLiteral("REMAINVALUE")))
                                  .toDouble();
            }
        });
        ASSERT_TRUE(p.OpenWarehouseAnalysis(button));
        EXPECT_EQ(title, u"Ανάλυση ανά Αποθηκευτικό Χώρο");
        const qsizetype local = codes.indexOf(QStringLiteral("K1"));
        const qsizetype other = codes.indexOf(QStringLiteral("Y1"));
        ASSERT_GE(local, 0);
        ASSERT_GT(other, local);
        EXPECT_TRUE(grey.at(local));
        EXPECT_FALSE(grey.at(other));
        EXPECT_DOUBLE_EQ(costValues.at(other), 15);
    }
}

TEST_F(ItemSideFinancialTest, BarcodeAnalysisLeavesOutBarcodesWithoutStock)
{
    // F1 holds 8 - 2 in K1 plus 1 in Y1 = 7, summed over the warehouses. F3 moved 5 in and 5 out,
    // which leaves 0 and drops it; F2 has no movement at all.
    addStock(10, 71, 8, 2, 16, 10);
    addStock(10, 72, 1, 0, 2, 0);
    addStock(12, 71, 5, 5, 10, 12);
    TItemFinancialPage &p = show();

    QString title;
    QStringList barcodes;
    QStringList stock;
    whenShown<T_ListForm>([&](T_ListForm &list) {
        title = list.windowTitle();
        barcodes = columnTexts(*p.BarcodeRemainFDS, "IT_BARCODE");
        stock = columnTexts(*p.BarcodeRemainFDS, "IT_REMAIN");
    });
    ASSERT_TRUE(p.OpenBarcodeAnalysis());
    EXPECT_EQ(title, u"Ανάλυση Υπολοίπου ανά Barcode");
    EXPECT_EQ(barcodes, QStringList{QStringLiteral("F1")});
    ASSERT_EQ(stock.size(), 1);
    EXPECT_DOUBLE_EQ(stock.at(0).toDouble(), 7);
}

TEST_F(ItemSideFinancialTest, SupplierListsHoldOnlyTheBarcodeInUse)
{
    exec(QStringLiteral("INSERT INTO PRICELIST (PL_ID, PL_CODE, PL_NAME, PL_ACTIVE, PL_DATE1, PL_DATE2, ACC_ID) VALUES "
                        "(1, 'PL1', 'Κατάλογος Α', 'T', CURRENT_DATE - 10, CURRENT_DATE + 10, 81)"));
    exec(QStringLiteral("INSERT INTO PRICELIST (PL_ID, PL_CODE, PL_NAME, PL_ACTIVE, PL_DATE1, PL_DATE2, ACC_ID) VALUES "
                        "(2, 'PL2', 'Ανενεργός', 'F', CURRENT_DATE - 10, CURRENT_DATE + 10, 81)"));
    exec(QStringLiteral("INSERT INTO PRICELIST (PL_ID, PL_CODE, PL_NAME, PL_ACTIVE, PL_DATE1, PL_DATE2, ACC_ID) VALUES "
                        "(3, 'PL3', 'Παλιός', 'T', CURRENT_DATE - 30, CURRENT_DATE - 20, 82)"));
    // Of the four rows, the first alone is on F1 in an active list whose dates include today. The
    // others fall out by the active flag, the dates and the barcode in turn.
    for (const char *row : {"1, 1, 'F1'", "2, 2, 'F1'", "3, 3, 'F1'", "4, 1, 'F2'"})
        exec(QStringLiteral("INSERT INTO PRICELISTDATA (PLD_ID, PL_ID, IT_BARCODE, PLD_BUYPRICE, PLD_UPDDATE) "
                            "VALUES (%1, 2.4, CURRENT_DATE)")
                 .arg(QString::fromUtf8(row)));
    // F1: valid today, starting later, inactive, expired; F2: valid today.
    for (const char *row : {"1, 3, 'F1', 'T', -5, 5, 81", "2, 1, 'F1', 'T', 5, 10, 82", "3, 0, 'F1', 'F', -5, 5, 81",
                            "4, 0, 'F1', 'T', -10, -5, 81", "5, 0, 'F2', 'T', -5, 5, 82"}) {
        // The parts are id, days since the update, barcode, active flag, first and last day
        // relative to today, and supplier. Barcode and flag bring their SQL quotes with them, and
        // the parentheses round the day offsets allow for negative ones such as -5.
        const QStringList v = QString::fromUtf8(row).split(QStringLiteral(", "));
        exec(QStringLiteral("INSERT INTO DISCOUNT (DSC_ID, DSC_UPDDATE, DSC_DATE1, DSC_DATE2, DSC_ACTIVE, IT_BARCODE, "
                            "DSC_DISCP, ACC_ID) VALUES (%1, CURRENT_DATE - %2, CURRENT_DATE + (%5), CURRENT_DATE + (%6), "
                            "%4, %3, 10, %7)")
                 .arg(v.at(0), v.at(1), v.at(2), v.at(3), v.at(4), v.at(5), v.at(6)));
    }

    TItemFinancialPage &p = show(10);
    EXPECT_EQ(columnTexts(*p.PriceListFDS, "PL_NAME"), QStringList{QStringLiteral("Κατάλογος Α")});
    // Two offers pass, the current one and the one that starts in 5 days; the inactive and the
    // expired one are left out. The later update comes first: S2's offer was updated 1 day ago,
    // S1's 3 days ago.
    EXPECT_EQ(columnTexts(*p.OfferFDS, "ACC_NAME"),
              (QStringList{QStringLiteral("Προμηθευτής Β"), QStringLiteral("Προμηθευτής Α")}));
    for (const auto &[open, title] : {std::pair{&TItemFinancialPage::OpenSupplierPriceList, "Τιμοκατάλογος Προμηθευτή"},
                                      std::pair{&TItemFinancialPage::OpenSupplierOffers, "Προσφορές Προμηθευτή"}}) {
        QString shown;
        whenShown<T_ListForm>([&](T_ListForm &list) { shown = list.windowTitle(); });
        EXPECT_TRUE((p.*open)());
        EXPECT_EQ(shown, QString::fromUtf8(title));
    }

    // p still refers to the same page, so moving to F2 must refresh the list that was read for F1.
    show(11);
    EXPECT_EQ(columnTexts(*p.OfferFDS, "ACC_NAME"), QStringList{QStringLiteral("Προμηθευτής Β")});

    // A barcode without price-list rows or offers opens neither list.
    show(12);
    bool listShown = false;
    // Should a list open after all, the calls below would block on it. This timer then notes it
    // and closes it, so the test fails instead of hanging.
    QTimer::singleShot(200, [&] {
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows)
            if (auto *list = qobject_cast<T_ListForm *>(window); list && list->isVisible()) {
                listShown = true;
                list->reject();
            }
    });
    EXPECT_FALSE(p.OpenSupplierPriceList());
    EXPECT_FALSE(p.OpenSupplierOffers());
    // Waiting 300 ms in a loop lets the 200 ms timer fire even when nothing opened. It has to fire
    // before listShown is checked and before that local, captured by reference, goes out of scope.
    QEventLoop wait;
    QTimer::singleShot(300, &wait, &QEventLoop::quit);
    wait.exec();
    EXPECT_FALSE(listShown);
}

TEST_F(ItemSideFinancialTest, LastPurchasesKeepEachSuppliersLatestLine)
{
    addPurchasesAndSales();
    // S2: an older production note whose line has no quantity.
    addDocument(105, 82, 180, 82, 5, 11, 0, 2.125, 4);

    TItemFinancialPage &p = show();
    QString title;
    QStringList suppliers;
    whenShown<TPurchaceLastPriceForm>([&](TPurchaceLastPriceForm &form) {
        title = form.windowTitle();
        suppliers = columnTexts(*form.LPriceMDS, "ACC_CODE");
    });
    ASSERT_TRUE(p.OpenLastPurchases());
    EXPECT_EQ(title, u"Τελευταίες Αγορές");
    EXPECT_EQ(suppliers, (QStringList{QStringLiteral("S1"), QStringLiteral("S2")}));

    // This second form is filled but not shown, so its rows can be walked here instead of inside a
    // modal loop.
    TDataSource source;
    source.SetDataSet(item.get());
    TPurchaceLastPriceForm form;
    form.Fill(&source);
    TdxMemData &rows = *form.LPriceMDS;
    ASSERT_EQ(rows.RecordCount(), 2);
    rows.First();
    EXPECT_EQ(rows.FieldByName(QStringLiteral("ACC_NAME")).AsString(), u"Προμηθευτής Α");
    EXPECT_EQ(rows.FieldByName(QStringLiteral("DATE")).AsDateTime().date(), QDate::currentDate().addDays(-1));
    // S1 has two purchases and its newer one stays, document 102: unit price 3.75 and cost 15 / 4
    // = 3.75.
    EXPECT_DOUBLE_EQ(number(rows, "LPRICE"), 3.75);
    EXPECT_DOUBLE_EQ(number(rows, "Cost"), 3.75);
    EXPECT_EQ(rows.FieldByName(QStringLiteral("RC_ID")).AsInteger(), 102);
    EXPECT_EQ(rows.FieldByName(QStringLiteral("Type")).AsInteger(), 1);
    rows.Next();
    EXPECT_EQ(rows.FieldByName(QStringLiteral("ACC_CODE")).AsString(), u"S2");
    // The price 2.125 is rounded to two decimals, 2.13. The line has no quantity, so its value of
    // 4 cannot be turned into a unit cost and the cost is 0.
    EXPECT_DOUBLE_EQ(number(rows, "LPRICE"), 2.13);
    EXPECT_DOUBLE_EQ(number(rows, "Cost"), 0);
    EXPECT_EQ(rows.FieldByName(QStringLiteral("Type")).AsInteger(), 9);

    // The production window is not part of this build: the user is told so.
    EXPECT_FALSE(form.DBGrid1DblClick());
    // The current row is still S2's production note, so the double click asks for the production
    // window and the refusal is the last message in answers.
    ASSERT_FALSE(answers.Asked.isEmpty());
    EXPECT_EQ(answers.Asked.last().text, u"Η φόρμα δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση");
}

} // namespace

namespace {

TEST_F(ItemSideFinancialTest, BranchStockButtonOpensTheDialogOnTheCurrentPriceRow)
{
    struct TCall
    {
        QWidget *Parent;
        int PriceRow;
        int FiscalYear;
    };
    QList<TCall> calls;
    // The hook puts a recorder in place of the dialog, so the click returns at once and leaves its
    // arguments in calls.
    const TScopedHook dialog(BranchStockDialog(), [&](QWidget *parent, int priceRow, int fiscalYear) {
        calls.append({parent, priceRow, fiscalYear});
    });
    TItemFinancialPage &p = show(11);
    ASSERT_NE(p.BrRemainBtn, nullptr);
    p.BrRemainBtn->click();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.at(0).Parent, &p);
    EXPECT_EQ(calls.at(0).PriceRow, 11);
    EXPECT_EQ(calls.at(0).FiscalYear, 91);

    // Without the dialog installed the button opens nothing.
    const TScopedHook none(BranchStockDialog(), TBranchStockDialog());
    EXPECT_FALSE(p.OpenBranchStock());
    EXPECT_EQ(calls.size(), 1);
}

} // namespace
