#include "massformsfixture.h"

#include <items/massforms/ChangeItemForm.h>
#include <items/massforms/PriceForm.h>
#include <items/massforms/PricesListForm.h>
#include <items/massforms/LeafletForm.h>
#include <items/massforms/ReUpdateItemPriceForm.h>
#include <items/massforms/ReUpdateVatForm.h>
#include <items/massforms/VatChangeForm.h>
#include <items/massforms/VatRateRows.h>

#include <core/data/field.h>
#include <core/data/fibdataset.h>
#include <devices/terminals/StoreTerminalDM.h>
#include <core/data/memdata.h>
#include <core/data/AppInfo.h>
#include <core/datacontrols/dbgrid.h>
#include <framework/recordforms/VatForm.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class MassWindowsTest : public MassFormsTest
{
protected:
    QString file(const QByteArray &text)
    {
        const QString name = dir.filePath(QStringLiteral("lines%1.txt").arg(++files));
        QFile out(name);
        out.open(QIODevice::WriteOnly);
        out.write(text);
        return name;
    }
    QTemporaryDir dir;
    int files = 0;
};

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
    EXPECT_EQ(answers.Texts().value(1), QStringLiteral("Δεν έχουν επιλεχθεί αλλαγές"));
    second.VatBox->setChecked(true);
    second.NewVat.Code->setCurrentIndex(second.NewVat.Code->findText(QStringLiteral("B")));
    second.BtnOKClick();
    EXPECT_EQ(committed(QStringLiteral("SELECT VAT_ID FROM ITEM WHERE IT_ID = 2")).toInt(), 2);
    EXPECT_EQ(committed(QStringLiteral("SELECT VAT_CODE FROM ITEMPRICE WHERE IP_ID = 21")).toString(), QStringLiteral("B"));
    EXPECT_EQ(committed(QStringLiteral("SELECT VAT_CODE FROM ITEMPRICE WHERE IP_ID = 11")).toString(), QStringLiteral("A"));
}

TEST_F(MassWindowsTest, RepricingWindowRaisesOnceAndThenHasNothingToDo)
{
    QPointer<TVatForm> rates;
    FormRegistry().SetChildShower([&rates](QWidget *shown, int) {
        rates = qobject_cast<TVatForm *>(shown);
        shown->show();
        return shown;
    });
    const auto noShower = qScopeGuard([] { FormRegistry().SetChildShower(nullptr); });
    TReUpdateItemPriceForm form;
    form.show();
    QApplication::processEvents();
    grab(form, QStringLiteral("reupdateitemprice"));
    EXPECT_FALSE(form.NothingToChange());
    EXPECT_EQ(form.Rates->Rates2[0]->text(), QStringLiteral("13"));
    answers = {mrYes, mrOk};
    form.BtnOkClick();
    EXPECT_EQ(answers.Texts().value(1), QStringLiteral("Επιβεβαίωση αλλαγής ΦΠΑ"));
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 11")).toDouble(), 10.18);
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT VAT_DATA FROM VAT WHERE VAT_ID = 1")).toDouble(), 13);
    // The VAT table shows the new rates and cannot be changed from there.
    ASSERT_TRUE(rates);
    windows.append(rates.data());
    EXPECT_TRUE(rates->PanButton->isHidden());
    EXPECT_TRUE(rates->MasterGrid->ReadOnly());

    TReUpdateItemPriceForm again;
    again.show();
    QApplication::processEvents();
    EXPECT_TRUE(again.NothingToChange());
    answers.Asked.clear();
    again.BtnOkClick();
    EXPECT_TRUE(answers.Asked.isEmpty());
}

TEST_F(MassWindowsTest, LineVatWindowStoresTheRatesAndMarksTheJob)
{
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, ACC_VATFLAG) VALUES (102, 'I', 'I', 2, 2)"));
    exec(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IS_QUANT, IS_VALUE, IS_DATE, IS_TIME, "
                        "ACC_ID, VAT_CODE, VAT_DATA) VALUES (1, 1, 1, 1, 11, 1, 0, CURRENT_DATE, CURRENT_TIME, 102, 'B', 0)"));
    DataMod->IBTransaction.commitRetaining();
    TReUpdateVatForm form;
    form.show();
    QApplication::processEvents();
    grab(form, QStringLiteral("reupdatevat"));
    form.Date1->setDate(QDate::currentDate().addDays(-1));
    form.Date2->setDate(QDate::currentDate().addDays(1));
    form.BtnOkClick();
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT VAT_DATA FROM ITEMSALE WHERE IS_ID = 1")).toDouble(), 17);
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("VATDATASTOREDONITEMSALE"), QStringLiteral("F")), QStringLiteral("T"));
}

TEST_F(MassWindowsTest, VatChangeTerminalBarcodesNeedAPriceTodayInTheTerminalItemList)
{
    // 4001 has only a row that starts tomorrow; 9999 is unknown.
    addPrice(41, 2, QStringLiteral("4001"));
    exec(QStringLiteral("UPDATE ITEMPRICE SET IP_DATEVALID1 = CURRENT_DATE + 1 WHERE IP_ID = 41"));
    DataMod->IBTransaction.commitRetaining();
    TStoreTerminalDM terminal;
    TVATChange &window = open<TVATChange>("TVATChange");
    window.TerminalItems = &terminal;
    window.AppendTerminalBarcodes({QStringLiteral("4001"), QStringLiteral("9999"), QStringLiteral("3001"),
                                   QStringLiteral("1002")});
    ASSERT_EQ(window.itemmds->RecordCount(), 2);
    const auto cell = [&window](int row, const char *name) {
        return window.itemmds->ValueAt(row, window.itemmds->FieldByName(QLatin1String(name))).toString();
    };
    EXPECT_EQ(cell(0, "barcode"), QStringLiteral("1002"));
    EXPECT_EQ(cell(0, "code"), QStringLiteral("A1"));
    EXPECT_EQ(cell(1, "barcode"), QStringLiteral("3001"));
    EXPECT_EQ(cell(1, "code"), QStringLiteral("O'N"));
    EXPECT_EQ(cell(1, "vat"), QStringLiteral("A"));
}

TEST_F(MassWindowsTest, VatChangeSearchesThenChangesAndCancelEmpties)
{
    TVATChange &window = open<TVATChange>("TVATChange");
    grab(window, QStringLiteral("vatchange"));
    answers = {mrYes, mrOk};
    window.OkClick();
    EXPECT_EQ(answers.Texts().value(1), QStringLiteral("Πρέπει να ορίστούν φίλτρα"));
    window.Code1->setText(QStringLiteral("O'N"));
    window.Code2->setText(QStringLiteral("O'N"));
    answers = {mrYes};
    window.OkClick();
    ASSERT_EQ(window.itemmds->RecordCount(), 1);
    answers = {mrOk};
    window.OkClick();
    EXPECT_EQ(answers.Texts().last(), QStringLiteral("Πρέπει να ορίστεί νέο Φ.Π.Α."));
    window.NewVat.Code->setCurrentIndex(window.NewVat.Code->findText(QStringLiteral("B")));
    answers = {mrYes, mrOk};
    window.OkClick();
    EXPECT_EQ(answers.Texts().last(), QStringLiteral("Η αλλαγή των Φ.Π.Α έγινε επιτυχώς"));
    EXPECT_EQ(committed(QStringLiteral("SELECT VAT_ID FROM ITEM WHERE IT_ID = 3")).toInt(), 2);
    EXPECT_EQ(committed(QStringLiteral("SELECT VAT_ID FROM ITEM WHERE IT_ID = 1")).toInt(), 1);
    EXPECT_TRUE(window.itemmds->IsEmpty());
    window.ImportFile(file("1001\r\n9999\r\n"));
    EXPECT_EQ(window.itemmds->RecordCount(), 1);
    window.CancelClick();
    EXPECT_TRUE(window.itemmds->IsEmpty());
    EXPECT_TRUE(window.isVisible());
    window.CancelClick();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(MassWindowsTest, RetailPriceLinesUpdateTheOfferInForceAndNameUnknownBarcodes)
{
    exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1, IP_DATEVALID2) "
                        "VALUES (13, 1, '1001', 8, CURRENT_DATE - 3, CURRENT_DATE + 5)"));
    exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1, IP_DATEVALID2) "
                        "VALUES (14, 1, '1009', 8, CURRENT_DATE - 3, CURRENT_DATE + 5)"));
    DataMod->IBTransaction.commitRetaining();
    TPriceForm &window = open<TPriceForm>("TPriceForm");
    answers = {mrNo};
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
    EXPECT_EQ(lines.State(), dsInsert);
    EXPECT_TRUE(lines.FieldByName(QStringLiteral("IT_BARCODE")).IsNull());
    lines.Cancel();
    ASSERT_EQ(lines.RecordCount(), 3);
    // Saved by the record engine's save, then the label question.
    answers.Asked.clear();
    answers = {mrYes, mrNo};
    window.BtnOK->click();
    EXPECT_EQ(answers.Texts().value(1), QStringLiteral("Εκτύπωση αλλαγών τιμών;")) << answers.Texts().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(price(31), 6.5);
    EXPECT_DOUBLE_EQ(price(13), 7.5);
    EXPECT_DOUBLE_EQ(price(11), 10);
    EXPECT_EQ(committed(QStringLiteral("SELECT IP_DATEVALID1 - CURRENT_DATE FROM ITEMPRICE WHERE IP_ID = 13")).toInt(), 0);
    // The line with price 0 keeps the price it was looked up with, and still gets a new version.
    EXPECT_DOUBLE_EQ(price(21), 4);
    EXPECT_EQ(committed(QStringLiteral("SELECT IP_UPDATETYPE FROM ITEMPRICE WHERE IP_ID = 21")).toInt(), 2);
}

TEST_F(MassWindowsTest, PriceListComparisonKeepsUnknownBarcodesAndListsThemAsErrors)
{
    TPricesListForm &window = open<TPricesListForm>("TPricesListForm");
    window.InsertLines({QStringLiteral("1001 10"), QStringLiteral("2001 3.5"), QStringLiteral("7777 1")});
    ASSERT_EQ(window.PricesMemData1->RecordCount(), 3);
    EXPECT_EQ(window.ErrorMDS->RecordCount(), 1);
    EXPECT_TRUE(window.ErrorBtn->isVisibleTo(&window));
    EXPECT_DOUBLE_EQ(window.PricesMemData1->ValueAt(1, window.PricesMemData1->FieldByName(QStringLiteral("PRICETERM"))).toDouble(),
                     3.5);
    grab(window, QStringLiteral("priceslist"));
}

TEST_F(MassWindowsTest, ExportedLeafletImportsBackAsANewLeafletRefusedWhileTheOldCodeExists)
{
    TProspectusForm &window = open<TProspectusForm>("TProspectusForm");
    window.EdCode->setText(QStringLiteral("P1"));
    window.EdDesc->setText(QStringLiteral("Πάσχα"));
    window.EdStart->setDate(QDate(2026, 4, 1));
    window.EdEnd->setDate(QDate(2026, 4, 20));
    window.ImportProspectusLines({QStringLiteral("1001 1.5 2"), QStringLiteral("2001 -2"), QStringLiteral("7777 1")},
                                 QLatin1Char(' '), true);
    ASSERT_EQ(window.OfferRows().size(), 2);
    EXPECT_DOUBLE_EQ(window.OfferRows()[1].value(QStringLiteral("IP_PRICE")).toDouble(), 4);
    answers = {mrNo};
    ASSERT_TRUE(window.SaveLeafletClick());
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IP_DATEVALID2 = '2026-04-20'")).toInt(), 2);
    grab(window, QStringLiteral("prospectus"));
    // Retyping "Λήξη" with the value it holds asks nothing.
    answers.Asked.clear();
    window.ItemPriceMDS->First();
    window.ItemPriceMDS->Edit();
    window.ItemPriceMDS->FieldByName(QStringLiteral("IP_DATEVALID2")).SetValue(QDate(2026, 4, 20));
    window.ItemPriceMDS->Cancel();
    EXPECT_TRUE(answers.Asked.isEmpty());

    const QString exported = dir.filePath(QStringLiteral("Προσφορές_P1.txt"));
    ASSERT_TRUE(window.ExportFile(exported));
    window.ImportFile(exported);
    EXPECT_EQ(window.Header().Code, QStringLiteral("P1"));
    EXPECT_EQ(window.OfferRows().size(), 2);
    answers = {mrOk};
    EXPECT_FALSE(window.SaveLeafletClick());
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM PROSPECTUS")).toInt(), 1);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IP_DATEVALID2 = '2026-04-20'")).toInt(), 2);
}

} // namespace
