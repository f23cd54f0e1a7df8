/*
 * Opens the document browser, the branch stock search and the order file viewer on test databases
 * and compares their lists, grids and exported text with known rows. A window test writes its
 * rows, opens the form with ShowForm, sets its controls and reads the result datasets through
 * ColumnTexts. File name question, branch connection and order file reader are replaced by
 * functions of the test. Those functions and the data they use end with the test body, while the
 * last window is deleted afterwards in TearDown. Two short tests check the export and path
 * functions without a window.
 */
#include "storefixture.h"

#include <exchange/storeforms/ItemStockForm.h>
#include <exchange/storeforms/StoreExport.h>
#include <exchange/storeforms/StoreInfo2Form.h>
#include <exchange/storeforms/StoreInfoForm.h>
#include <exchange/storeserver/StoreDocuments.h>

#include <testsupport/scopedhook.h>
#include <testsupport/testdatabase.h>

#include <devices/holders/T_DeviceDM.h>
#include <devices/holders/T_TerminalDeviceDM.h>
#include <devices/holders/T_TerminalsDM.h>

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/data/IBData.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/MainState.h>
#include <core/text/environment.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace {

// The holder is what gets the form deleted later. A test that opens a second form must delete the
// first one itself, or the holder loses it.
template <typename Form> Form *ShowForm(QPointer<QWidget> &holder)
{
    auto *form = new Form;
    holder = form;
    form->show();
    QApplication::processEvents();
    return form;
}

// Keeps a picture of the window in the program folder for viewing. The result of saving is not
// checked, so a failed write does not fail the test.
void Grab(QWidget &window, const char *name)
{
    window.grab().save(QDir(ProgramFolder()).filePath(QLatin1String(name)));
}

// Reads the column row by row in the dataset's order and trims the texts, so padding and outer
// blanks do not count in the comparisons.
QStringList ColumnTexts(TDataSet &dataSet, const char *field)
{
    QStringList texts;
    for (int row = 0; row < dataSet.RecordCount(); ++row)
        texts << dataSet.ValueAt(row, dataSet.FieldByName(QLatin1String(field))).toString().trimmed();
    return texts;
}

class StoreWindowsTest : public StoreFormsTest
{
protected:
    void TearDown() override
    {
        // The form's datasets need the database, so the form goes before the base fixture is torn
        // down.
        delete Window.data();
        StoreFormsTest::TearDown();
    }
    QPointer<QWidget> Window;
};

TEST_F(StoreWindowsTest, DocumentBrowserShowsTheTypesDocumentsByOperatorAndExportsTheirLines)
{
    addItem(1, QStringLiteral("I1"));
    addPrice(10, 1, QStringLiteral("5201"));
    addDocument(1, QStringLiteral("Count of admin"), sdtStockCounts, 50, QStringLiteral("08:00:00"));
    // The blanks, the dots and both kinds of slash are there for the file name proposed at the
    // export.
    addDocument(2, QStringLiteral("  ..\\up/Count of operator "), sdtStockCounts, 51, QStringLiteral("09:00:00"));
    addDocument(3, QStringLiteral("Prices"), sdtPriceLists, 51, QStringLiteral("10:00:00"));
    addDocumentLine(20, 2, QStringLiteral("5201"), QStringLiteral("3.5"), QStringLiteral("1234.5"));
    addDocumentLine(21, 2, QStringLiteral("NOPRICE"), QStringLiteral("1"), QStringLiteral("1"));
    addDocumentLine(30, 3, QStringLiteral("5201"), QStringLiteral("3.5"), QStringLiteral("7"));

    CurrentLoginSession().UserId = 50;
    auto *admin = ShowForm<TStoreInfo2Form>(Window);
    // The index is the place of the type in ListedTypes, not the type's own number, so it is
    // looked up.
    admin->TypeList->setCurrentIndex(TStoreInfo2Form::ListedTypes().indexOf(sdtStockCounts));
    EXPECT_EQ(ColumnTexts(*admin->StoreDocumentsQry, "SD_NAME"),
              (QStringList{QStringLiteral("..\\up/Count of operator"), QStringLiteral("Count of admin")}));
    // Deleting the form empties Window, which then takes the operator's form.
    delete admin;

    CurrentLoginSession().UserId = 51;
    auto *form = ShowForm<TStoreInfo2Form>(Window);
    Grab(*form, "storeinfo2form.png");
    form->TypeList->setCurrentIndex(TStoreInfo2Form::ListedTypes().indexOf(sdtStockCounts));
    ASSERT_EQ(ColumnTexts(*form->StoreDocumentsQry, "SD_NAME"),
              QStringList{QStringLiteral("..\\up/Count of operator")});
    // The NOPRICE line has no ITEMPRICE row and is not shown.
    EXPECT_EQ(ColumnTexts(*form->StoreDocItemsQry, "SDI_BARCODE"), QStringList{QStringLiteral("5201")});

    QTemporaryDir folder;
    QString proposed;
    // Answers the file name question with a path in the temporary folder and notes the name that
    // the form proposed.
    const TScopedHook asker(AskExportFileName(), [&](QWidget *, const QString &name) {
        proposed = name;
        return folder.filePath(QStringLiteral("out.txt"));
    });
    form->ExportClick();
    EXPECT_EQ(proposed, QStringLiteral("Count of operator"));
    QFile written(folder.filePath(QStringLiteral("out.txt")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The barcode is padded to 25 places and the quantity 1234.5 gets three decimals in 9 places,
    // 34 characters before the line end.
    EXPECT_EQ(written.readAll(), QByteArray("5201                      1234,500\r\n"));

    form->TypeList->setCurrentIndex(TStoreInfo2Form::ListedTypes().indexOf(sdtPriceLists));
    // A price list exports the price, 3.5, where the stock count exported the quantity; the 7 does
    // not appear.
    EXPECT_EQ(form->ExportLines(), QStringList{QStringLiteral("5201                         3,500")});
}

TEST(StoreExport, LinesCutLongBarcodesAndFileNamesLoseTheirFolders)
{
    // Unlike the picker's text, the export cuts: 29 digits become 25, so that the number keeps its
    // column. The sign counts within the 9 places.
    EXPECT_EQ(StoreExportLine(QStringLiteral("12345678901234567890123456789"), -2.25),
              QStringLiteral("1234567890123456789012345   -2,250"));
    // Either kind of slash ends a folder, whichever system the name comes from, and a name without
    // one stays whole.
    EXPECT_EQ(ProposedExportName(QStringLiteral(" C:\\temp\\list ")), QStringLiteral("list"));
    EXPECT_EQ(ProposedExportName(QStringLiteral("/etc/passwd")), QStringLiteral("passwd"));
    EXPECT_EQ(ProposedExportName(QStringLiteral("Plain")), QStringLiteral("Plain"));
}

TEST(ItemStock, TheSitesOwnBranchIsReachedThroughLocalhost)
{
    // When the branch number equals the site's own, 1000, the server name "far" is ignored. Branch
    // 2000 differs and keeps it.
    EXPECT_EQ(BranchDatabasePath(1000, 1000, QStringLiteral("far"), QStringLiteral("/db/a.fdb")),
              QStringLiteral("Localhost:/db/a.fdb"));
    EXPECT_EQ(BranchDatabasePath(2000, 1000, QStringLiteral("far"), QStringLiteral("/db/b.fdb")),
              QStringLiteral("far:/db/b.fdb"));
}

// The stock of a barcode in a database: an item with the barcode, a fiscal year
// around today and the quantity in a warehouse; run executes and commits.
void AddStock(const std::function<void(const QString &)> &run, const QString &barcode, int warehouse, double quantity)
{
    // UPDATE OR INSERT lets the year and its period be written again over existing rows. The item
    // and price below are plain inserts with the ids 5 and 50, so a database can take only one
    // barcode this way.
    run(QStringLiteral("UPDATE OR INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) "
                       "VALUES (91, 'FY91', 'Χρήση', CURRENT_DATE - 60, CURRENT_DATE + 60) MATCHING (FY_ID)"));
    run(QStringLiteral("UPDATE OR INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_NAME, FP_DATE1, FP_DATE2) "
                       "VALUES (910, 91, 1, 1, 'Περίοδος', CURRENT_DATE - 60, CURRENT_DATE + 60) MATCHING (FP_ID)"));
    // Without a barcode the database still gets its fiscal year and period, but no item to find.
    if (barcode.isEmpty())
        return;
    run(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                       "VALUES (5, 'C5', 'Item five', 'Item five', 1, CURRENT_DATE)"));
    run(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IT_DESC, IP_PRICE, IP_DATEVALID1) "
                       "VALUES (50, 5, '%1', 'Item five', 1, CURRENT_DATE)")
            .arg(barcode));
    // The quantity goes to ITL_Q1 and the other totals are 0, so the stock expected later is this
    // number itself. Period 910 is the one around today.
    run(QStringLiteral("INSERT INTO ITEMPTOTAL (FP_ID, IP_ID, IT_ID, WH_ID, ITL_TYPE, ITL_Q1, ITL_Q2, ITL_V1, "
                       "ITL_V2) VALUES (910, 50, 5, %1, 1, %2, 0, 0, 0)")
            .arg(warehouse)
            .arg(quantity));
}

TEST_F(StoreWindowsTest, ItemStockReportsEachBranchHoldingTheBarcodeAndSkipsTheOthers)
{
    // This site (1000) is branch A on the main database, whose server name would
    // not answer; branch B (2000) lacks the barcode; branch C (3000) has it.
    TestDatabase databaseB;
    TestDatabase databaseC;
    // This state is shared by the whole program, so the last line of the test sets it back to 0.
    MainState().SiteNumber = 1000;
    exec(QStringLiteral("INSERT INTO BRANCH (BR_ID, BR_CODE, BR_DESC, BR_SERVER, BR_DATABASE, BR_SN) "
                        "VALUES (201, 'A', 'Branch A', 'nowhere', '%1', 1000)")
             .arg(db.path()));
    exec(QStringLiteral("INSERT INTO BRANCH (BR_ID, BR_CODE, BR_DESC, BR_SERVER, BR_DATABASE, BR_SN) "
                        "VALUES (202, 'B', 'Branch B', 'srvb', '%1', 2000)")
             .arg(databaseB.path()));
    exec(QStringLiteral("INSERT INTO BRANCH (BR_ID, BR_CODE, BR_DESC, BR_SERVER, BR_DATABASE, BR_SN) "
                        "VALUES (203, 'C', 'Branch C', 'srvc', '%1', 3000)")
             .arg(databaseC.path()));
    // The main database has a warehouse for each of the three branches. The codes WB and WC return
    // below in the branches' own databases, where the warehouse has the id 77: the code is the
    // same on both sides, the id is not.
    for (const char *row : {"301, 'WA', 'Store A', 201", "302, 'WB', 'Store B', 202", "303, 'WC', 'Store C', 203"})
        exec(QStringLiteral("INSERT INTO WHOUSE (WH_ID, WH_CODE, WH_DESC, BR_ID) VALUES (%1)").arg(QLatin1String(row)));
    AddStock(exec, QStringLiteral("777"), 301, 4);
    for (const auto &[path, barcode, code] : {std::tuple{databaseB.path(), QString(), QStringLiteral("WB")},
                                              std::tuple{databaseC.path(), QStringLiteral("777"), QStringLiteral("WC")}}) {
        TIBData branch;
        branch.SetDatabaseName(path);
        branch.SetConnected(true);
        const auto run = [&branch](const QString &sql) {
            // Committed at once, so that the form's own connection sees the rows later.
            fb::Query statement(&branch.IBTransaction, sql);
            statement.execute();
            branch.IBTransaction.commitRetaining();
        };
        // Database B gets the warehouse but an empty barcode; C gets the barcode 777 with a stock
        // of 6.
        run(QStringLiteral("INSERT INTO WHOUSE (WH_ID, WH_CODE, WH_DESC, BR_ID) VALUES (77, '%1', 'W', 1)").arg(code));
        AddStock(run, barcode, 77, 6);
        // Closed here, so the form has to open the branch itself through ConnectBranch.
        branch.SetConnected(false);
    }

    auto *form = ShowForm<TItemStockForm>(Window);
    QStringList asked;
    // Replaces the real connection to a branch and notes the paths asked for, in their order.
    form->ConnectBranch = [&](TIBData &module, const QString &path) {
        // The template's own branch has no database to open.
        if (path.endsWith(u':'))
            return false;
        asked << path;
        // Every branch lies on this machine: the server part only names it.
        module.SetDatabaseName(path.mid(path.indexOf(u':') + 1));
        module.SetConnected(true);
        return module.GetConnected();
    };
    form->BARCODE1->setText(QStringLiteral("777"));
    form->Search(QStringLiteral("777"));
    Grab(*form, "itemstockform.png");
    // Branch A is asked through Localhost although its row names the server "nowhere", because its
    // number is the site's own. B is asked too.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Localhost:") + db.path(), QStringLiteral("srvb:") + databaseB.path(),
                                  QStringLiteral("srvc:") + databaseC.path()}));
    // B was reached but lacks the barcode, so it gives no row rather than one with 0. The stocks 4
    // and 6 come from the main database and from C.
    EXPECT_EQ(ColumnTexts(*form->ResultMDS, "IT_BRANCH"), (QStringList{QStringLiteral("Branch A"), QStringLiteral("Branch C")}));
    EXPECT_EQ(ColumnTexts(*form->ResultMDS, "IT_STOCK"), (QStringList{QStringLiteral("4"), QStringLiteral("6")}));
    EXPECT_EQ(ColumnTexts(*form->ResultMDS, "IT_CODE"), (QStringList{QStringLiteral("C5"), QStringLiteral("C5")}));
    MainState().SiteNumber = 0;
}

// A store terminal whose order file is "received" by the test's reader.
class OrderFileDriver final : public T_DeviceDM
{
public:
    // Only notes the kind and reports success; the documents themselves come from the reader set
    // in the test.
    bool ReceiveData(qint32 kind) override
    {
        Kinds << kind;
        return true;
    }
    QList<int> Kinds;
};

TEST_F(StoreWindowsTest, OrderFileViewerShowsTheChosenTerminalsDocumentsOfAKind)
{
    // The later id is inserted first, so that the order in the terminal box cannot come from the
    // order of insertion. The rows carry this computer's name.
    for (const auto &[id, name] : {std::pair{901, "Second"}, std::pair{900, "First"}}) {
        exec(QStringLiteral("INSERT INTO TERMINAL (TR_ID, TR_KIND, TR_DESC, TR_TYPE, TR_PCNAME, TR_ENABLE) "
                            "VALUES (%1, 2, '%2', 1, '%3', 'T')")
                 .arg(id)
                 .arg(QLatin1String(name), GetPCName()));
    }
    addItem(1, QStringLiteral("I1"));
    addPrice(10, 1, QStringLiteral("5201"));
    exec(QStringLiteral("UPDATE ITEMPRICE SET IT_DESC = 'Είδος I1' WHERE IP_ID = 10"));
    TTerminalDevicesDM registry;
    QList<OrderFileDriver *> drivers;
    for (const int id : {900, 901}) {
        auto holder = std::make_unique<T_TerminalDeviceDM>();
        // The same id as the TERMINAL row, which ties the holder to the terminal shown in the box.
        holder->RowId = id;
        auto driver = std::make_unique<OrderFileDriver>();
        // Gives 1 for terminal 900 and 2 for 901; the 2 comes back in the file name checked below.
        driver->DeviceNumber = id - 899;
        // The raw pointer is kept for the checks, as ownership passes to the holder and then to
        // the registry, which keeps the driver alive.
        drivers << driver.get();
        holder->Driver = std::move(driver);
        registry.Terminals.push_back(std::move(holder));
    }
    // Declared after the registry, so it ends first and the global pointer does not outlast what
    // it points to.
    const TScopedHook devices(TerminalDevicesDM, &registry);
    QStringList files;
    // Gives the same two documents for whatever file is asked, the order ahead of the price list,
    // and notes the file's name.
    const TScopedHook reader(ReadPalmOrderFile(), [&](const QString &file, QList<TTerminalOrder> &orders, QString &) {
        files << QFileInfo(file).fileName();
        TTerminalOrder prices{TerminalRecordKind::PriceLists, QDate(2026, 3, 4), QStringLiteral("Shelf prices"), {}};
        // The values are in thousandths: 1234 is shown as 1.23 and 20 as 0.02. The line with a
        // blank barcode is to be dropped, while 9999, which has no item, is to stay.
        prices.Lines = {{QStringLiteral("5201"), {}, 1234, 0}, {QStringLiteral("   "), {}, 5000, 0},
                        {QStringLiteral("9999"), {}, 20, 0}};
        TTerminalOrder order{TerminalRecordKind::Orders, QDate(2026, 3, 5), QStringLiteral("Order"), {}};
        order.Lines = {{QStringLiteral("5201"), {}, 3000, 0}};
        orders = {order, prices};
        return true;
    });

    auto *form = ShowForm<TStoreInfoForm>(Window);
    ASSERT_EQ(form->TerminalChoice->count(), 2);
    EXPECT_EQ(form->TerminalChoice->itemText(1), QStringLiteral("Second"));
    form->TerminalChoice->setCurrentIndex(1);
    form->KindList->setCurrentRow(TStoreInfoForm::ListedKinds().indexOf(TerminalRecordKind::PriceLists));
    Grab(*form, "storeinfoform.png");
    // Both the terminal and the kind were changed, yet the second terminal was asked for its data
    // only once.
    EXPECT_EQ(drivers[1]->Kinds, QList<int>{1});
    // The extension is the device number in three digits, 2 for terminal 901.
    EXPECT_EQ(files.last(), QStringLiteral("$orders$.002"));
    // The reader gave two documents, and only the one of the chosen kind is listed.
    ASSERT_EQ(form->DocumentList->count(), 1);
    EXPECT_EQ(form->DocumentList->item(0)->text(), QStringLiteral("04/03/2026   ") + QStringLiteral("Shelf prices").leftJustified(26, u' '));
    EXPECT_EQ(form->LinesGrid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Τιμή"));
    EXPECT_EQ(ColumnTexts(*form->LinesMDS, "IT_BARCODE"), (QStringList{QStringLiteral("5201"), QStringLiteral("9999")}));
    EXPECT_EQ(ColumnTexts(*form->LinesMDS, "IT_VALUE"), (QStringList{QStringLiteral("1.23"), QStringLiteral("0.02")}));
    // The unknown barcode 9999 keeps its line with an empty description, unlike in the document
    // browser, where such a line is missing.
    EXPECT_EQ(ColumnTexts(*form->LinesMDS, "IT_DESC"), (QStringList{QStringLiteral("Είδος I1"), QString()}));

    form->KindList->setCurrentRow(TStoreInfoForm::ListedKinds().indexOf(TerminalRecordKind::Orders));
    // The same column changes its heading with the kind, from price to quantity, and 3000
    // thousandths show as 3.
    EXPECT_EQ(form->LinesGrid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Ποσότητα"));
    EXPECT_EQ(ColumnTexts(*form->LinesMDS, "IT_VALUE"), QStringList{QStringLiteral("3")});
}

} // namespace
