/*
 * Drives the mass change windows the way a user would and checks what reaches the test database. A
 * test opens a window, sets its fields or feeds it lines, queues the answers to the coming
 * questions and then compares both the messages and the stored rows. Answers are used up in the
 * order of the questions, so each queue has to match the window's path exactly. The leaflet tests
 * build on the same fixture and add helpers for entering a leaflet and counting its offers.
 * Screenshots are taken along the way at points where a window has settled.
 */
#include "massformsfixture.h"

#include <items/massforms/ChangeItemForm.h>
#include <items/massforms/PriceForm.h>
#include <items/massforms/PricesListForm.h>
#include <items/massforms/LeafletForm.h>
#include <items/massforms/ReUpdateItemPriceForm.h>
#include <items/massforms/ReUpdateVatForm.h>
#include <items/massforms/VatChangeForm.h>
#include <items/massforms/VatRateRows.h>

#include <core/data/AppInfo.h>
#include <core/data/fibdataset.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <devices/terminals/StoreTerminalDM.h>
#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/VatForm.h>
#include <testsupport/scopedhook.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Adds numbered text files in a temporary directory, which is removed together with the fixture.
class MassWindowsTest : public MassFormsTest
{
protected:
    QString file(const QByteArray &text)
    {
        // The counter gives every call a new name, so a later file does not overwrite an earlier
        // one in the same test.
        const QString name = dir.filePath(QStringLiteral("lines%1.txt").arg(++files));
        QFile out(name);
        out.open(QIODevice::WriteOnly);
        out.write(text);
        return name;
    }
    QTemporaryDir dir;
    int files = 0;
};

// Goes through two refusals, no filter and then no change ticked, before a VAT change is accepted.
TEST_F(MassWindowsTest, ItemChangeNeedsAChangeAndAppliesTheCheckedOnes)
{
    TChangeItemForm &window = open<TChangeItemForm>("TChangeItemForm");
    grab(window, QStringLiteral("changeitem"));
    window.Code1->setText(QStringLiteral("A1"));
    window.Code2->setText(QStringLiteral("A1"));
    window.ApplyListFilters();
    ASSERT_EQ(window.ListedRows().size(), 2);
    window.MarkupBox->setChecked(false);
    window.RetailMarkupBox->setChecked(true);
    window.BtnOKClick();
    // "Markup Λιανικής" alone passes the check and changes no markup.
    EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join(u'|').toStdString();
    EXPECT_TRUE(value(QStringLiteral("SELECT IT_MARKUP FROM ITEM WHERE IT_ID = 1")).isNull());
    EXPECT_FALSE(window.isVisible());

    TChangeItemForm &second = open<TChangeItemForm>("TChangeItemForm");
    second.BtnOKClick();
    EXPECT_EQ(answers.Texts().value(0), QStringLiteral("Δεν έχουν επιλεχθεί φίλτρα"));
    second.Code1->setText(QStringLiteral("A2"));
    second.ApplyListFilters();
    second.BtnOKClick();
    // Texts() keeps growing here because the messages are not cleared between the two clicks, so
    // the second refusal stands at index 1.
    EXPECT_EQ(answers.Texts().value(1), QStringLiteral("Δεν έχουν επιλεχθεί αλλαγές"));
    second.VatBox->setChecked(true);
    second.NewVat.Code->setCurrentIndex(second.NewVat.Code->findText(QStringLiteral("B")));
    second.BtnOKClick();
    EXPECT_EQ(committed(QStringLiteral("SELECT VAT_ID FROM ITEM WHERE IT_ID = 2")).toInt(), 2);
    // The change reaches the VAT code on the item's price rows as well as the item itself; row 11
    // of the unlisted item A1 keeps its code.
    EXPECT_EQ(committed(QStringLiteral("SELECT VAT_CODE FROM ITEMPRICE WHERE IP_ID = 21")).toString(), QStringLiteral("B"));
    EXPECT_EQ(committed(QStringLiteral("SELECT VAT_CODE FROM ITEMPRICE WHERE IP_ID = 11")).toString(), QStringLiteral("A"));
}

// Checks the layout by geometry: everything fits at the normal size, the extra filters enlarge the
// window, and a small main window brings up vertical scrolling.
TEST_F(MassWindowsTest, ItemChangeWindowShowsEveryFieldWithoutScrollingSideways)
{
    TChangeItemForm &window = open<TChangeItemForm>("TChangeItemForm");
    window.VatBox->setChecked(true);
    window.MarkupBox->setChecked(true);
    window.Tabs->setCurrentIndex(window.Tabs->indexOf(window.RetailMarkup->parentWidget()));
    QApplication::processEvents();
    const QScrollBar &across = *window.PageScroll->horizontalScrollBar();
    const QScrollBar &down = *window.PageScroll->verticalScrollBar();
    // A control counts as seen only when its whole rectangle, mapped into the scroll viewport,
    // lies inside it; a partly cut control fails.
    const auto seen = [&window](QWidget *control) {
        const QRect shown = window.PageScroll->viewport()->rect();
        const QRect at(control->mapTo(window.PageScroll->viewport(), QPoint(0, 0)), control->size());
        return shown.contains(at);
    };
    // A maximum of 0 means the scroll bar has nowhere to go, so the page fits completely.
    EXPECT_EQ(across.maximum(), 0);
    EXPECT_EQ(down.maximum(), 0);
    for (QWidget *control : std::initializer_list<QWidget *>{window.BtnFilters, window.Desc, window.Code2, window.ItemTypeBox,
                                                            window.FeatureBoxes[3], window.WholesaleMarkup})
        EXPECT_TRUE(seen(control)) << control->metaObject()->className();
    grab(window, QStringLiteral("changeitem"));

    // "Λοιπά Φίλτρα" grows the window by the panel, which shows whole; hiding it gives the room back.
    const int height = window.height();
    window.BtnFilters->click();
    QApplication::processEvents();
    EXPECT_GT(window.height(), height);
    EXPECT_EQ(across.maximum(), 0);
    EXPECT_EQ(down.maximum(), 0);
    EXPECT_TRUE(seen(window.PriceList.Desc));
    EXPECT_TRUE(seen(window.ItemType.Desc));
    grab(window, QStringLiteral("changeitem-filters"));
    window.BtnFilters->click();
    QApplication::processEvents();
    // The height has to return exactly, otherwise opening and closing the panel repeatedly would
    // make the window creep.
    EXPECT_EQ(window.height(), height);

    // In a low main window the controls scroll up and down instead of being squeezed.
    QMdiArea area;
    // Only 320 high, too low for the page, yet wide enough that no sideways scrolling is needed.
    area.resize(760, 320);
    area.show();
    auto *small = qobject_cast<TChangeItemForm *>(registry.Create(QStringLiteral("TChangeItemForm")));
    ASSERT_NE(small, nullptr);
    QMdiSubWindow *sub = area.addSubWindow(small);
    sub->show();
    QApplication::processEvents();
    EXPECT_TRUE(area.viewport()->rect().contains(sub->geometry()));
    // The page scrolls while the grid and the tabs keep at least their minimum heights, checked
    // just below.
    EXPECT_GT(small->PageScroll->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(small->PageScroll->horizontalScrollBar()->maximum(), 0);
    EXPECT_GE(small->Grid->height(), small->Grid->minimumHeight());
    EXPECT_GE(small->Tabs->height(), small->Tabs->minimumSizeHint().height());
}

// Runs the repricing twice: the first pass raises rates and prices, the second finds both rate
// columns equal and stops before asking anything.
TEST_F(MassWindowsTest, RepricingWindowRaisesOnceAndThenHasNothingToDo)
{
    // A QPointer turns null if the window is deleted, so the assertion further down also proves
    // that the VAT window survived the dialog's closing.
    QPointer<TVatForm> rates;
    // ShowNewVatRates deletes its window when the registry does not show it, so a shower is
    // installed that shows the window and remembers it.
    FormRegistry().SetChildShower([&rates](QWidget *shown, int) {
        rates = qobject_cast<TVatForm *>(shown);
        shown->show();
        return shown;
    });
    // The shower refers to a local variable, so it has to be taken out even when an assertion
    // leaves the test early.
    const auto noShower = qScopeGuard([] { FormRegistry().SetChildShower(nullptr); });
    TReUpdateItemPriceForm form;
    form.show();
    QApplication::processEvents();
    grab(form, QStringLiteral("reupdateitemprice"));
    EXPECT_FALSE(form.NothingToChange());
    EXPECT_EQ(form.Rates->Rates2[0]->text(), QStringLiteral("13"));
    // Yes to the warning about changing prices, then OK to the closing message, which is therefore
    // the second text.
    answers = {mrYes, mrOk};
    form.BtnOkClick();
    EXPECT_EQ(answers.Texts().value(1), QStringLiteral("Επιβεβαίωση αλλαγής ΦΠΑ"));
    // Price and VAT table are checked together, since a new rate without new prices, or the
    // reverse, would leave the data inconsistent.
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 11")).toDouble(), 10.18);
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT VAT_DATA FROM VAT WHERE VAT_ID = 1")).toDouble(), 13);
    // The VAT table shows the new rates and cannot be changed from there.
    ASSERT_TRUE(rates);
    windows.append(rates.data());
    EXPECT_TRUE(rates->PanButton->isHidden());
    EXPECT_TRUE(rates->MasterGrid->ReadOnly());

    // A new window reads the table again. The stored 13 now stands in both columns, so OK returns
    // without a question.
    TReUpdateItemPriceForm again;
    again.show();
    QApplication::processEvents();
    EXPECT_TRUE(again.NothingToChange());
    answers.Asked.clear();
    again.BtnOkClick();
    EXPECT_TRUE(answers.Asked.isEmpty());
}

// The line is stored with rate 0 under code B, so the 17 read back afterwards shows that the run
// filled it in.
TEST_F(MassWindowsTest, LineVatWindowStoresTheRatesAndMarksTheJob)
{
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, ACC_VATFLAG) VALUES (102, 'I', 'I', 2, 2)"));
    exec(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IS_QUANT, IS_VALUE, IS_DATE, IS_TIME, "
                        "ACC_ID, VAT_CODE, VAT_DATA) VALUES (1, 1, 1, 1, 11, 1, 0, CURRENT_DATE, CURRENT_TIME, 102, 'B', 0)"));
    // The window works in a transaction of its own, which sees only committed rows;
    // commitRetaining publishes them and keeps this transaction usable.
    DataMod->IBTransaction.commitRetaining();
    TReUpdateVatForm form;
    form.show();
    QApplication::processEvents();
    grab(form, QStringLiteral("reupdatevat"));
    // One day to each side of today keeps the line inside the range even if the date turns while
    // the test runs.
    form.Date1->setDate(QDate::currentDate().addDays(-1));
    form.Date2->setDate(QDate::currentDate().addDays(1));
    answers.Asked.clear();
    form.BtnOkClick();
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT VAT_DATA FROM ITEMSALE WHERE IS_ID = 1")).toDouble(), 17);
    // The default asked for is "F", so "T" can only come from a stored value.
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("VATDATASTOREDONITEMSALE"), QStringLiteral("F")), QStringLiteral("T"));
    // The user is told the job has finished, as by the other re-updates.
    EXPECT_EQ(answers.Texts(), QStringList { QStringLiteral("Η επανενημέρωση ολοκληρώθηκε.") });
    ASSERT_FALSE(answers.Asked.isEmpty());
    EXPECT_EQ(answers.Asked.last().icon, MessageIcon::Information);
}

// Four barcodes go in and two rows come out: the one whose price starts tomorrow and the unknown
// one add nothing.
TEST_F(MassWindowsTest, VatChangeTerminalBarcodesNeedAPriceTodayInTheTerminalItemList)
{
    // 4001 has only a row that starts tomorrow; 9999 is unknown.
    addPrice(41, 2, QStringLiteral("4001"));
    exec(QStringLiteral("UPDATE ITEMPRICE SET IP_DATEVALID1 = CURRENT_DATE + 1 WHERE IP_ID = 41"));
    DataMod->IBTransaction.commitRetaining();
    TStoreTerminalDM terminal;
    // Puts the terminal's own look-up behind the hook for the length of this test. It refers to
    // terminal, which is declared before it and so outlives it.
    const TScopedHook priced(MassTerminalSources().BarcodesPricedToday,
        [&terminal](const QStringList &barcodes) { return BarcodesPricedToday(terminal, barcodes); });
    TVATChange &window = open<TVATChange>("TVATChange");
    window.AppendTerminalBarcodes({QStringLiteral("4001"), QStringLiteral("9999"), QStringLiteral("3001"),
                                   QStringLiteral("1002")});
    ASSERT_EQ(window.itemmds->RecordCount(), 2);
    const auto cell = [&window](int row, const char *name) {
        return window.itemmds->ValueAt(row, window.itemmds->FieldByName(QLatin1String(name))).toString();
    };
    // 3001 was passed before 1002, but the list is sorted by barcode.
    EXPECT_EQ(cell(0, "barcode"), QStringLiteral("1002"));
    EXPECT_EQ(cell(0, "code"), QStringLiteral("A1"));
    EXPECT_EQ(cell(1, "barcode"), QStringLiteral("3001"));
    EXPECT_EQ(cell(1, "code"), QStringLiteral("O'N"));
    EXPECT_EQ(cell(1, "vat"), QStringLiteral("A"));
}

// Follows the window through its whole cycle of search, change, import and cancel, with the empty
// list as the turning point between the meanings of OK and Cancel.
TEST_F(MassWindowsTest, VatChangeSearchesThenChangesAndCancelEmpties)
{
    TVATChange &window = open<TVATChange>("TVATChange");
    grab(window, QStringLiteral("vatchange"));
    // Yes to refreshing the list, then OK to the warning that follows because no filter is set.
    answers = {mrYes, mrOk};
    window.OkClick();
    EXPECT_EQ(answers.Texts().value(1), QStringLiteral("Πρέπει να ορίστούν φίλτρα"));
    window.Code1->setText(QStringLiteral("O'N"));
    window.Code2->setText(QStringLiteral("O'N"));
    answers = {mrYes};
    window.OkClick();
    ASSERT_EQ(window.itemmds->RecordCount(), 1);
    // The list is filled now, so this OK means a change; it stops at once because no new VAT has
    // been chosen.
    answers = {mrOk};
    window.OkClick();
    EXPECT_EQ(answers.Texts().last(), QStringLiteral("Πρέπει να ορίστεί νέο Φ.Π.Α."));
    window.NewVat.Code->setCurrentIndex(window.NewVat.Code->findText(QStringLiteral("B")));
    answers = {mrYes, mrOk};
    window.OkClick();
    EXPECT_EQ(answers.Texts().last(), QStringLiteral("Η αλλαγή των Φ.Π.Α έγινε επιτυχώς"));
    EXPECT_EQ(committed(QStringLiteral("SELECT VAT_ID FROM ITEM WHERE IT_ID = 3")).toInt(), 2);
    // Item 1 was not in the list and keeps its category, so the change went by the listed codes
    // alone.
    EXPECT_EQ(committed(QStringLiteral("SELECT VAT_ID FROM ITEM WHERE IT_ID = 1")).toInt(), 1);
    EXPECT_TRUE(window.itemmds->IsEmpty());
    window.ImportFile(file("1001\r\n9999\r\n"));
    // 9999 finds no row and is passed over, leaving only 1001.
    EXPECT_EQ(window.itemmds->RecordCount(), 1);
    window.CancelClick();
    // The first Cancel empties the list and leaves the window open; the second one closes it.
    EXPECT_TRUE(window.itemmds->IsEmpty());
    EXPECT_TRUE(window.isVisible());
    window.CancelClick();
    EXPECT_FALSE(window.isVisible());
}

// Covers the retail price window from import to saving: prices go to the offer in force where
// there is one, and barcodes that cannot be used are reported.
TEST_F(MassWindowsTest, RetailPriceLinesUpdateTheOfferInForceAndNameUnknownBarcodes)
{
    // Row 13 is an offer for 1001 that runs from three days ago to five days ahead, beside the
    // regular row 11. It should win over the regular row.
    exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1, IP_DATEVALID2) "
                        "VALUES (13, 1, '1001', 8, CURRENT_DATE - 3, CURRENT_DATE + 5)"));
    exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1, IP_DATEVALID2) "
                        "VALUES (14, 1, '1009', 8, CURRENT_DATE - 3, CURRENT_DATE + 5)"));
    DataMod->IBTransaction.commitRetaining();
    TPriceForm &window = open<TPriceForm>("TPriceForm");
    answers = {mrNo};
    // A comma price, a barcode that has only an offer, and a price of 0. The first and the last
    // become lines, while 1009 ends up in the message.
    window.ImportFile(file("1001 7,5\r\n1009 3\r\n2001 0\r\n"));
    EXPECT_EQ(answers.Texts().value(0).section(u'\n', 0, 0).trimmed(), QStringLiteral("Δεν βρέθηκαν/αναγνώστηκαν εγγραφές"));
    ASSERT_EQ(window.ItemPriceFDS->RecordCount(), 2);
    grab(window, QStringLiteral("priceform"));
    // A typed code is looked up in the rows in force; an unknown one leaves an empty line.
    TFIBDataSet &lines = *window.ItemPriceFDS;
    lines.Append();
    lines.FieldByName(QStringLiteral("IT_CODE")).SetText(QStringLiteral("O'N"));
    EXPECT_EQ(lines.FieldByName(QStringLiteral("IP_ID")).AsInteger(), 31);
    EXPECT_DOUBLE_EQ(lines.FieldByName(QStringLiteral("IP_PRICE")).AsFloat(), 7);
    lines.FieldByName(QStringLiteral("IP_PRICE")).SetValue(6.5);
    lines.Append();
    answers = {mrOk};
    EXPECT_THROW(lines.FieldByName(QStringLiteral("IT_BARCODE")).SetText(QStringLiteral("9999")), std::exception);
    // The refused barcode leaves the new row in insert state with the field still empty, so the
    // user could type again; the test cancels it instead.
    EXPECT_EQ(lines.State(), dsInsert);
    EXPECT_TRUE(lines.FieldByName(QStringLiteral("IT_BARCODE")).IsNull());
    lines.Cancel();
    // Two imported lines and the typed one; the cancelled row is not counted.
    ASSERT_EQ(lines.RecordCount(), 3);
    // Saved by the record engine's save, then the label question.
    answers.Asked.clear();
    answers = {mrYes, mrNo};
    window.BtnOK->click();
    EXPECT_EQ(answers.Texts().value(1), QStringLiteral("Εκτύπωση αλλαγών τιμών;")) << answers.Texts().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(price(31), 6.5);
    EXPECT_DOUBLE_EQ(price(13), 7.5);
    // The regular row keeps 10, because 7,5 went to the offer in force for the same barcode.
    EXPECT_DOUBLE_EQ(price(11), 10);
    // The offer began three days ago and now starts today, which shows that saving also moved its
    // start date.
    EXPECT_EQ(committed(QStringLiteral("SELECT IP_DATEVALID1 - CURRENT_DATE FROM ITEMPRICE WHERE IP_ID = 13")).toInt(), 0);
    // The line with price 0 keeps the price it was looked up with, and still gets a new version.
    EXPECT_DOUBLE_EQ(price(21), 4);
    EXPECT_EQ(committed(QStringLiteral("SELECT IP_UPDATETYPE FROM ITEMPRICE WHERE IP_ID = 21")).toInt(), 2);
}

// Some pixel of the cell is painted exactly in the colour (the text of a bold cell).
bool DrawnIn(TDBGrid &grid, int row, int column, const QColor &colour)
{
    // Lets pending changes and repaints finish first, so the picture shows the current state of
    // the grid.
    QApplication::processEvents();
    const QImage cell = grid.viewport()->grab(grid.visualRect(grid.model()->index(row, column))).toImage();
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x)
            if (cell.pixelColor(x, y) == colour)
                return true;
    return false;
}

// Treats the comparison as a scratch list: rows can be looked up, added and deleted, and
// confirming it leaves the stored prices alone.
TEST_F(MassWindowsTest, PriceListComparisonIsTheCodeTablesMemoryMasterAndStoresNothing)
{
    TPricesListForm &window = open<TPricesListForm>("TPricesListForm");
    ASSERT_NE(window.Controller(), nullptr);
    EXPECT_EQ(window.MasterSource().DataSet(), window.PricesMemData1);
    EXPECT_EQ(window.GetLayout(), fmGrid);
    EXPECT_TRUE(window.ToolPrintButton->isVisibleTo(&window));
    for (QWidget *hidden : std::initializer_list<QWidget *>{window.ToolNew, window.ToolEdit, window.ToolDelete,
                                                           window.ToolShortcut, window.ErrorBtn})
        EXPECT_FALSE(hidden->isVisibleTo(&window)) << hidden->objectName().toStdString();

    // Terminal price equal to the stored one, terminal price below it, and an unknown barcode, in
    // that order.
    window.InsertLines({QStringLiteral("1001 10"), QStringLiteral("2001 3.5"), QStringLiteral("7777 1")});
    TdxMemData &list = *window.PricesMemData1;
    ASSERT_EQ(list.RecordCount(), 3);
    const auto cell = [&list](int row, const char *name) { return list.ValueAt(row, list.FieldByName(QLatin1String(name))); };
    EXPECT_EQ(cell(0, "DESCRIPTION").toString(), QStringLiteral("Περιγραφή 1001"));
    EXPECT_DOUBLE_EQ(cell(0, "PRICE").toDouble(), 10);
    EXPECT_DOUBLE_EQ(cell(1, "PRICETERM").toDouble(), 3.5);
    // An unknown barcode stays in the list without description and is an error too.
    EXPECT_TRUE(cell(2, "DESCRIPTION").toString().isEmpty());
    ASSERT_EQ(window.ErrorMDS->RecordCount(), 1);
    EXPECT_EQ(window.ErrorMDS->FieldByName(QStringLiteral("COMMENT")).AsString(), QStringLiteral("Άγνωστο barcode"));
    EXPECT_TRUE(window.ErrorBtn->isVisibleTo(&window));
    // The terminal price equal to the system's is red, a lower one green.
    const QColor red(255, 0, 0);
    const QColor green(0, 128, 0);
    // Each cell is tested for both colours, so a cell painted with the wrong colour, or with both,
    // fails.
    EXPECT_TRUE(DrawnIn(*window.MasterGrid, 0, 4, red));
    EXPECT_FALSE(DrawnIn(*window.MasterGrid, 0, 4, green));
    EXPECT_TRUE(DrawnIn(*window.MasterGrid, 1, 4, green));
    EXPECT_FALSE(DrawnIn(*window.MasterGrid, 1, 4, red));
    grab(window, QStringLiteral("priceslist"));

    // The base's delete removes the current line from the list only.
    list.Last();
    answers = {mrYes};
    window.GoDelete();
    EXPECT_EQ(answers.Texts().value(0), QStringLiteral("Να διαγραφεί η εγγραφή ;"));
    ASSERT_EQ(list.RecordCount(), 2);
    EXPECT_EQ(cell(1, "BARCODE").toString(), QStringLiteral("2001"));
    // A barcode typed into the list is looked up the same way.
    list.Append();
    list.FieldByName(QStringLiteral("BARCODE")).SetText(QStringLiteral("3001"));
    EXPECT_EQ(list.FieldByName(QStringLiteral("IT_CODE")).AsString(), QStringLiteral("O'N"));
    EXPECT_DOUBLE_EQ(list.FieldByName(QStringLiteral("PRICE")).AsFloat(), 7);
    list.Post();
    ASSERT_EQ(list.RecordCount(), 3);
    // Confirming stores nothing and closes the window.
    answers = {mrYes};
    window.AFormOKClick();
    QApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
    // The list held 3.5 for barcode 2001, yet its stored price is still 4 after confirming.
    EXPECT_DOUBLE_EQ(price(11), 10);
    EXPECT_DOUBLE_EQ(price(21), 4);
}

// Adds what the leaflet tests share: opening the window, typing a leaflet's header and counting
// the stored offers.
class LeafletWindowTest : public MassWindowsTest
{
protected:
    TProspectusForm &openLeaflets()
    {
        TProspectusForm &window = open<TProspectusForm>("TProspectusForm");
        // An exception is used because the fatal assertions of googletest cannot leave a function
        // that returns a value.
        if (!window.Controller())
            throw std::runtime_error("the leaflet window has no record cycle");
        return window;
    }

    // A new leaflet typed into the record, as a user enters one.
    static void newLeaflet(TProspectusForm &window, const char *code, const QDate &start, const QDate &end)
    {
        window.GoInsert();
        TFIBDataSet &leaflet = *window.ProspectusFDS;
        leaflet.FieldByName(QStringLiteral("PRS_CODE")).SetAsString(QLatin1String(code));
        leaflet.FieldByName(QStringLiteral("PRS_DESC")).SetAsString(QStringLiteral("Πάσχα"));
        leaflet.FieldByName(QStringLiteral("PRS_DATESTART")).SetValue(start);
        leaflet.FieldByName(QStringLiteral("PRS_DATEEND")).SetValue(end);
    }

    // Counts offers by their end date alone, so leaflets that are to be told apart need different
    // end dates.
    int offers(const char *end) const
    {
        return committed(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IP_DATEVALID2 = '%1'").arg(QLatin1String(end)))
            .toInt();
    }

    QString said() const { return answers.Texts().join(u'|'); }
};

// Stores a leaflet, exports it and imports the file again. The copy is refused while its code
// exists, and accepted under a new one.
TEST_F(LeafletWindowTest, ExportedLeafletImportsBackAsANewLeafletRefusedWhileTheOldCodeExists)
{
    TProspectusForm &window = openLeaflets();
    newLeaflet(window, "P1", QDate(2026, 4, 1), QDate(2026, 4, 20));
    // 7777 is unknown and gives no row. The negative price for 2001 is not taken over, so that
    // offer shows 4, the item's regular price.
    window.ImportProspectusLines({QStringLiteral("1001 1.5 2"), QStringLiteral("2001 -2"), QStringLiteral("7777 1")},
                                 QLatin1Char(' '), true);
    ASSERT_EQ(window.OfferRows().size(), 2);
    EXPECT_DOUBLE_EQ(window.OfferRows()[1].value(QStringLiteral("IP_PRICE")).toDouble(), 4);
    // The record cycle's save with its question, then the offer labels are offered.
    answers.Asked.clear();
    answers = {mrYes, mrNo};
    ASSERT_TRUE(window.SaveRecord()) << said().toStdString();
    EXPECT_EQ(answers.Texts().value(0), QStringLiteral("Να καταχωρηθεί η εγγραφή;"));
    EXPECT_EQ(answers.Texts().value(1), QStringLiteral("Εκτύπωση αλλαγών τιμών φυλλαδίου;"));
    EXPECT_EQ(offers("2026-04-20"), 2);
    EXPECT_EQ(committed(QStringLiteral("SELECT PRS_CODE FROM PROSPECTUS")).toString(), QStringLiteral("P1"));
    grab(window, QStringLiteral("prospectus"));

    // Retyping "Λήξη" with the value it holds asks nothing; another date is put back.
    answers.Asked.clear();
    TFIBDataSet &rows = *window.ItemPriceFDS;
    rows.First();
    rows.Edit();
    TField &end = rows.FieldByName(QStringLiteral("IP_DATEVALID2"));
    // Writing back the field's own text goes through the same path as typing, and must not trigger
    // the date question when nothing changes.
    end.SetText(end.Text());
    EXPECT_TRUE(answers.Asked.isEmpty()) << said().toStdString();
    answers = {mrOk};
    end.SetValue(QDate(2026, 4, 21));
    EXPECT_EQ(answers.Texts().value(0), QStringLiteral("Η ημερομηνία δεν αντιστοιχεί με την ημερομηνία του φυλλαδίου."));
    // The other date was rejected and the leaflet's own end date restored, so an offer cannot run
    // past its leaflet.
    EXPECT_EQ(end.AsDate(), QDate(2026, 4, 20));
    rows.Cancel();

    const QString exported = dir.filePath(QStringLiteral("Προσφορές_P1.txt"));
    ASSERT_TRUE(window.ExportFile(exported));
    answers.Asked.clear();
    answers = {mrYes};
    window.ImportFile(exported);
    // The import opens a new leaflet in insert state instead of changing the stored P1.
    EXPECT_EQ(window.GetState(), T_GenBase::fsInsert) << said().toStdString();
    EXPECT_EQ(window.Header().Code, QStringLiteral("P1"));
    EXPECT_EQ(window.Header().End, QDate(2026, 4, 20));
    EXPECT_EQ(window.OfferRows().size(), 2);
    answers.Asked.clear();
    answers = {mrYes, mrOk};
    EXPECT_FALSE(window.SaveRecord());
    EXPECT_TRUE(answers.Texts().value(1).startsWith(QStringLiteral("Η εγγραφή υπάρχει στο αρχείο"))) << said().toStdString();
    // The refused save left no trace: still one leaflet and its two offers.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM PROSPECTUS")).toInt(), 1);
    EXPECT_EQ(offers("2026-04-20"), 2);
    // The refused leaflet is still there to correct: under another code it is stored.
    EXPECT_EQ(window.GetState(), T_GenBase::fsInsert);
    window.ProspectusFDS->FieldByName(QStringLiteral("PRS_CODE")).SetAsString(QStringLiteral("P2"));
    answers.Asked.clear();
    answers = {mrYes, mrNo};
    ASSERT_TRUE(window.SaveRecord()) << said().toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM PROSPECTUS")).toInt(), 2);
    // Both leaflets end on the same day, so two offers from each add up to 4.
    EXPECT_EQ(offers("2026-04-20"), 4);
}

// A typed barcode brings in the data of the regular price row, while the offer's dates come from
// the leaflet. The regular row itself must stay unchanged.
TEST_F(LeafletWindowTest, TypedBarcodeCopiesTheRegularRowIntoANewOfferRow)
{
    TProspectusForm &window = openLeaflets();
    newLeaflet(window, "P3", QDate(2026, 5, 1), QDate(2026, 5, 10));
    TFIBDataSet &rows = *window.ItemPriceFDS;
    rows.Append();
    rows.FieldByName(QStringLiteral("IT_BARCODE")).SetText(QStringLiteral("3001"));
    // Gives work queued by the look-up a chance to run before the row is read.
    QApplication::processEvents();
    EXPECT_EQ(rows.FieldByName(QStringLiteral("IT_CODE")).AsString(), QStringLiteral("O'N"));
    EXPECT_DOUBLE_EQ(rows.FieldByName(QStringLiteral("PRICE")).AsFloat(), 7);
    // IPID points back to the regular row 31, and PRICE holds its price beside the offer's own
    // IP_PRICE.
    EXPECT_EQ(rows.FieldByName(QStringLiteral("IPID")).AsInteger(), 31);
    EXPECT_EQ(rows.FieldByName(QStringLiteral("IP_DATEVALID1")).AsDate(), QDate(2026, 5, 1));
    EXPECT_EQ(rows.FieldByName(QStringLiteral("IP_UPDATETYPE")).AsInteger(), 6);
    rows.FieldByName(QStringLiteral("IP_PRICE")).SetValue(5.5);
    // Of a leaflet not stored yet an offer may be deleted.
    rows.Append();
    rows.FieldByName(QStringLiteral("IT_BARCODE")).SetText(QStringLiteral("2001"));
    QApplication::processEvents();
    rows.Post();
    // Deletes the current row, the offer for 2001 just posted, and leaves the one for 3001.
    window.MenuDeleteDetailClick();
    EXPECT_EQ(rows.RecordCount(), 1);
    answers = {mrYes, mrNo};
    ASSERT_TRUE(window.SaveRecord()) << said().toStdString();
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_DATEVALID2 = '2026-05-10'")).toDouble(), 5.5);
    // The regular row it was copied from is left as it was.
    EXPECT_DOUBLE_EQ(price(31), 7);
    // An invalid QDate stands for null here: the regular row still has no end date.
    EXPECT_EQ(committed(QStringLiteral("SELECT IP_DATEVALID2 FROM ITEMPRICE WHERE IP_ID = 31")).toDate(), QDate());
    // Of a stored leaflet it may not.
    answers.Asked.clear();
    answers = {mrOk};
    window.MenuDeleteDetailClick();
    EXPECT_EQ(answers.Texts().value(0), QStringLiteral("Η προρφορά δεν μπορεί να διαγραφή"));
    // The same menu call that removed a row before saving now gives only the refusal, and the
    // offer stays.
    EXPECT_EQ(rows.RecordCount(), 1);
}

// Stores two leaflets for the same two items and deletes one, to show that the offers go by
// leaflet and not by item.
TEST_F(LeafletWindowTest, DeletingALeafletRemovesItsOffersAndKeepsTheOthers)
{
    TProspectusForm &window = openLeaflets();
    // The end dates differ so that offers() can tell the leaflets apart; each starts ten days
    // before its end, the first on 10 June.
    for (const auto &[code, end] : {std::pair{"P1", QDate(2026, 6, 20)}, std::pair{"P2", QDate(2026, 7, 20)}}) {
        newLeaflet(window, code, end.addDays(-10), end);
        window.ImportProspectusLines({QStringLiteral("1001 1"), QStringLiteral("2001 2")}, QLatin1Char(' '), true);
        answers = {mrYes, mrNo};
        ASSERT_TRUE(window.SaveRecord()) << said().toStdString();
    }
    ASSERT_EQ(offers("2026-06-20"), 2);
    ASSERT_TRUE(window.ProspectusFDS->Locate(QStringLiteral("PRS_CODE"), QStringLiteral("P1")));
    // Moving to P1 makes the offer rows follow; the events have to run before those rows are
    // counted or deleted.
    QApplication::processEvents();
    ASSERT_EQ(window.ItemPriceFDS->RecordCount(), 2);
    answers.Asked.clear();
    answers = {mrYes, mrYes};
    window.GoDelete();
    QApplication::processEvents();
    EXPECT_EQ(answers.Texts().value(0), QStringLiteral("Να διαγραφεί η εγγραφή ;"));
    // Stored with the window's OK, as every deletion of the list.
    window.SaveRecord();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM PROSPECTUS WHERE PRS_CODE = 'P1'")).toInt(), 0) << said().toStdString();
    EXPECT_EQ(offers("2026-06-20"), 0);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM PROSPECTUS WHERE PRS_CODE = 'P2'")).toInt(), 1);
    // P2 offers the same barcodes, so its two remaining rows show that the deletion did not reach
    // past P1.
    EXPECT_EQ(offers("2026-07-20"), 2);
    // The regular rows the offers were copied from stay.
    EXPECT_DOUBLE_EQ(price(11), 10);
    EXPECT_DOUBLE_EQ(price(21), 4);
}

} // namespace
