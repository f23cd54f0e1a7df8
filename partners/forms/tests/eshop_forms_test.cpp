/*
 * Drives the shop synchronisation window and the shop settings window through their real buttons,
 * against a test database and a stubbed shop server. A test first commits its rows, then opens a
 * window, picks a task and presses OK: the first press fills the grid and the second asks before
 * it sends or stores. Message boxes are answered from the fixture's scripted list, which also
 * records the questions, so a test can compare the exact texts. Results are then read back from
 * the database with committed().
 */
#include <partners/forms/EShopParamForm.h>
#include <partners/forms/EShopSyncForm.h>

#include <partners/eshop/EShopLink.h>

#include <testsupport/net/shopstub.h>

#include <connectors/forms/VatRefRows.h>
#include <framework/maintenance/PrintDestination.h>
#include <framework/recordcycle/GenBase.h>

#include <core/appfolder.h>
#include <core/data/dataset.h>
#include <core/data/field.h>
#include <core/data/fibdataset.h>
#include <core/ModalResult.h>

#include <testsupport/itemsfixture.h>
#include <testsupport/scriptedanswers.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QScopeGuard>
#include <QTabWidget>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The answers object lives as long as the fixture, so questions pile up in it across button
// presses. A test that must prove a later press is silent clears Asked first.
class EShopFormsTest : public ItemsTest
{
protected:
    template <typename Form> std::unique_ptr<Form> open()
    {
        // The unique_ptr owns the window. With WA_DeleteOnClose left on, closing the window would
        // delete it a second time behind the pointer's back.
        auto form = std::make_unique<Form>();
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->show();
        form->EnsureCreated();
        return form;
    }

    TScriptedAnswers answers;
};

TEST_F(EShopFormsTest, SendItemsListsTheMarkedItemsAndSendsNothingWithoutAShop)
{
    // The shop row exists but its domain is blank, which is the case under test: the list can be
    // built, yet there is nowhere to send it.
    exec(u"INSERT INTO ESHOP (ES_ID, ES_DESC, ES_DOMAIN) VALUES (1, 'Κατάστημα', '')"_s);
    exec(u"INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, ESHOP_ID, REC_DATE) "
         "VALUES (9001, 'N1', 'Νέο είδος', 'x', 1, 999, CURRENT_DATE)"_s);
    addPrice(9001, 9001, u"B1"_s, {}, {}, u"12.5"_s);
    DataMod->IBTransaction.commit();
    auto form = open<TMagentoForm>();
    EXPECT_EQ(form->windowTitle(), u"Ενημέρωση Magento"_s);
    EXPECT_EQ(form->Tasks->checkedId(), -1);

    // setChecked() emits no clicked signal, so the click handler is called by hand after it.
    form->Tasks->button(TMagentoForm::SendItems)->setChecked(true);
    form->RadioGroup1Click();
    // The first OK fills the grid without a question. The second one, further down, asks and then
    // tries to send.
    form->BtnOK->click();
    ASSERT_EQ(form->DBGrid->model()->rowCount(), 1);
    EXPECT_EQ(form->DBGrid->model()->index(0, 1).data().toString(), u"N1"_s);
    EXPECT_EQ(form->DBGrid->model()->index(0, 3).data().toString(), u"12,50"_s);
    form->grab().save(ProgramFolder() + u"/h83-magento-form.png"_s);

    answers = {mrYes};
    form->BtnOK->click();
    EXPECT_EQ(answers.Texts(), QStringList{u"Να σταλούν οι εγγραφές;"_s});
    // ESHOP_ID still holds the 999 it was inserted with, so answering Yes without a shop address
    // left the item as it was.
    EXPECT_EQ(committed(u"SELECT ESHOP_ID FROM ITEM WHERE IT_ID = 9001"_s).toInt(), 999);
}

namespace {

// An order of the shop stub: one address, one line per sku.
std::string ShopOrder(int id, const std::vector<std::string> &skus)
{
    // The increment number is 100000000 plus the id, so order 6 gets 100000006. The customer id is
    // left empty, and the totals stay 12.5 however many lines the order has.
    std::string body = "<magento_api><entity_id>" + std::to_string(id)
        + "</entity_id><created_at>2017-03-05 14:07:09</created_at><increment_id>" + std::to_string(100000000 + id)
        + "</increment_id><discount_amount>0</discount_amount><grand_total>12.5</grand_total><customer_id>"
          "</customer_id><addresses><data_item><firstname>Άννα</firstname><lastname>Π</lastname><street>Οδός 1"
          "</street></data_item></addresses><order_items>";
    for (const std::string &sku : skus)
        // "HUGE" is ordered in a quantity the line's column cannot hold: its write fails.
        body += "<data_item><sku>" + sku + "</sku><qty_ordered>" + (sku == "HUGE" ? "99999999" : "2")
            + "</qty_ordered><price_incl_tax>6.25</price_incl_tax><discount_amount>0</discount_amount>"
              "<row_total_incl_tax>12.5</row_total_incl_tax></data_item>";
    return body + "</order_items></magento_api>";
}

std::string ShopOrderCount(int count)
{
    return "<magento_api><total_count>" + std::to_string(count) + "</total_count></magento_api>";
}

} // namespace

TEST_F(EShopFormsTest, AnOrderThatIsNoXmlIsReportedAndOffersNothingToStore)
{
    TShopStub shop;
    exec(u"INSERT INTO ESHOP (ES_ID, ES_DOMAIN) VALUES (1, '%1')"_s.arg(shop.Domain()));
    DataMod->IBTransaction.commit();
    // The count is 7, and orders 6 and 7 are the ones given an answer in this test. Order 6 is
    // good and order 7 is not, so the failure comes with a readable order beside it.
    shop.Set("GET", "/api/rest/softweb/orders/info", 200, ShopOrderCount(7));
    shop.Set("GET", "/api/rest/orders/6", 200, ShopOrder(6, {"B1"}));
    // The html and body tags are never closed, so an XML parser must reject this text even though
    // the HTTP status is 200.
    shop.Set("GET", "/api/rest/orders/7", 200, "<html><body>Fatal error");
    auto form = open<TMagentoForm>();
    form->Tasks->button(TMagentoForm::GetOrders)->setChecked(true);
    form->RadioGroup1Click();
    answers = {mrOk};
    form->BtnOK->click();
    ASSERT_EQ(answers.Texts().size(), 1);
    EXPECT_TRUE(answers.Texts().front().startsWith(u"XML Load error:"_s)) << answers.Texts().front().toStdString();
    EXPECT_GT(form->DBGrid->model()->rowCount(), 0) << "the order read before stays listed";
    // The load error is already on record. Clearing it makes the next check speak for the second
    // OK alone, which must neither ask to store nor report again.
    answers.Asked.clear();
    form->BtnOK->click();
    EXPECT_TRUE(answers.Asked.isEmpty());
    EXPECT_EQ(committed(u"SELECT COUNT(*) FROM RECEIPT WHERE ESHOP_ID IS NOT NULL"_s).toInt(), 0);
}

TEST_F(EShopFormsTest, OrdersThatCannotBeStoredAreListedAfterTheOthersAreStored)
{
    TShopStub shop;
    exec(u"INSERT INTO ESHOP (ES_ID, ES_DOMAIN) VALUES (1, '%1')"_s.arg(shop.Domain()));
    DataMod->IBTransaction.commit();
    shop.Set("GET", "/api/rest/softweb/orders/info", 200, ShopOrderCount(7));
    // Order 6 mixes a good line with one whose write fails, while order 7 is good throughout. This
    // shows both that a failure takes its whole order with it and that it does not stop the next
    // order.
    shop.Set("GET", "/api/rest/orders/6", 200, ShopOrder(6, {"B1", "HUGE"}));
    shop.Set("GET", "/api/rest/orders/7", 200, ShopOrder(7, {"B2"}));
    auto form = open<TMagentoForm>();
    form->Tasks->button(TMagentoForm::GetOrders)->setChecked(true);
    form->RadioGroup1Click();
    form->BtnOK->click();
    EXPECT_TRUE(answers.Asked.isEmpty()) << answers.Texts().join(u'|').toStdString();
    form->grab().save(ProgramFolder() + u"/h83c-magento-orders.png"_s);

    answers = {mrYes};
    QString listTitle;
    QStringList listed;
    // PrintDestinationDialog() gives access to a shared hook. Its present value is copied before
    // the replacement goes in, so that it can be put back.
    const TPrintDestinationDialog reports = PrintDestinationDialog();
    PrintDestinationDialog() = [&](TDataSet &data, const QString &title, QWidget *, TPrintDestination) {
        listTitle = title;
        for (data.First(); !data.Eof(); data.Next())
            listed << data.FieldByName(u"MAGENTO_ID"_s).AsString();
    };
    // The replacement captures locals by reference and must not outlive this test. The guard
    // restores the hook on every way out of the function.
    const auto restore = qScopeGuard([&reports] { PrintDestinationDialog() = reports; });
    form->BtnOK->click();
    EXPECT_EQ(answers.Texts(), QStringList{u"Να καταχωρηθούν οι εγγραφές;"_s});
    EXPECT_EQ(listTitle, u"Ενημέρωση Magento - Κατάσταση λαθών"_s);
    EXPECT_EQ(listed, QStringList{u"6"_s});
    // The B1 line of order 6 was storable, yet no receipt remains for the order: it is stored
    // whole or not at all.
    EXPECT_EQ(committed(u"SELECT COUNT(*) FROM RECEIPT WHERE ESHOP_ID = 6"_s).toInt(), 0);
    EXPECT_EQ(committed(u"SELECT COUNT(*) FROM RECEIPT WHERE ESHOP_ID = 7"_s).toInt(), 1);
}

TEST_F(EShopFormsTest, OkWithoutATaskNeverFetchesAfterwards)
{
    exec(u"INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, ESHOP_ID, REC_DATE) "
         "VALUES (9001, 'N1', 'Νέο είδος', 'x', 1, 999, CURRENT_DATE)"_s);
    DataMod->IBTransaction.commit();
    auto form = open<TMagentoForm>();
    // OK is pressed with no task chosen, and the same window is then used on. A fresh window would
    // lose the state this early press leaves behind, which is what the test is about.
    form->BtnOK->click();
    form->Tasks->button(TMagentoForm::SendItems)->setChecked(true);
    form->RadioGroup1Click();
    form->BtnOK->click();
    EXPECT_EQ(form->DBGrid->model()->rowCount(), 0);
    EXPECT_TRUE(answers.Asked.isEmpty());
}

TEST_F(EShopFormsTest, SettingsWindowKeepsTheShopsOneRow)
{
    // Opens a window of its own, saves and hands the window back. The callers drop the result, so
    // that window is destroyed before the next statement reads the database.
    const auto saveWith = [this](const QString &domain) {
        auto form = open<TEShopForm>();
        EXPECT_EQ(form->windowTitle(), u"Παράμετροι E-Shop"_s);
        EXPECT_EQ(form->VatGrid->rowCount(), value(u"SELECT COUNT(*) FROM VAT"_s).toInt());
        // The record is put into edit mode before the fields are assigned, as the dataset takes
        // new values only while editing.
        EXPECT_TRUE(form->Controller()->RunAction(T_GenBase::acEdit, T_GenBase::pgKeep));
        form->PrmFDS->FieldByName(u"ES_DESC"_s).SetAsString(u"Κατάστημα"_s);
        form->PrmFDS->FieldByName(u"ES_DOMAIN"_s).SetAsString(domain);
        form->PrmFDS->FieldByName(u"ES_AUTH"_s).SetAsString(u"Basic eDp6"_s);
        form->PrmFDS->FieldByName(u"DS_ID"_s).SetAsInteger(27);
        if (domain == u"shop.example") {
            form->grab().save(ProgramFolder() + u"/h83c-eshop-settings.png"_s);
            form->Pages->setCurrentIndex(1);
            form->grab().save(ProgramFolder() + u"/h83c-eshop-settings-vat.png"_s);
        }
        answers = {mrYes};
        form->BtnOK->click();
        EXPECT_EQ(answers.Texts(), QStringList{u"Να καταχωρηθούν οι μεταβολές;"_s});
        // The check above compares the whole list of questions, so the record is emptied for the
        // next save.
        answers.Asked.clear();
        return form;
    };
    saveWith(u"shop.example"_s);
    EXPECT_EQ(committed(u"SELECT COUNT(*) FROM ESHOP"_s).toInt(), 1);
    // In SQL a NULL operand makes the whole concatenation NULL, so one comparison also proves that
    // none of the four columns was left unset.
    EXPECT_EQ(committed(u"SELECT ES_DESC || '|' || ES_DOMAIN || '|' || ES_AUTH || '|' || DS_ID FROM ESHOP"_s).toString(),
              u"Κατάστημα|shop.example|Basic eDp6|27"_s);

    // A second save reads the row back and writes over it.
    auto second = open<TEShopForm>();
    EXPECT_EQ(second->PrmFDS->FieldByName(u"ES_DOMAIN"_s).AsString(), u"shop.example"_s);
    second.reset();
    saveWith(u"other.example/shop"_s);
    // Still one row after a save with another domain: the settings are overwritten, not added to.
    EXPECT_EQ(committed(u"SELECT COUNT(*) FROM ESHOP"_s).toInt(), 1);
    EXPECT_EQ(committed(u"SELECT ES_DOMAIN FROM ESHOP"_s).toString(), u"other.example/shop"_s);
}
