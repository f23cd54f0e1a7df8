#include <partners/forms/EShopParamForm.h>
#include <partners/forms/EShopSyncForm.h>

#include <partners/eshop/EShopLink.h>

#include <connectors/forms/VatRefRows.h>

#include <core/data/fibdataset.h>
#include <core/ui/ModalResult.h>

#include <testsupport/itemsfixture.h>
#include <testsupport/scriptedanswers.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

class EShopFormsTest : public ItemsTest
{
protected:
    template <typename Form> std::unique_ptr<Form> open()
    {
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
    exec(u"INSERT INTO ESHOP (ES_ID, ES_DESC, ES_DOMAIN) VALUES (1, 'Κατάστημα', '')"_s);
    exec(u"INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, ESHOP_ID, REC_DATE) "
         "VALUES (9001, 'N1', 'Νέο είδος', 'x', 1, 999, CURRENT_DATE)"_s);
    addPrice(9001, 9001, u"B1"_s, {}, {}, u"12.5"_s);
    DataMod->IBTransaction.commit();
    auto form = open<TMagentoForm>();
    EXPECT_EQ(form->windowTitle(), u"Ενημέρωση Magento"_s);
    EXPECT_EQ(form->Tasks->checkedId(), -1);

    form->Tasks->button(TMagentoForm::SendItems)->setChecked(true);
    form->RadioGroup1Click();
    form->BtnOK->click();
    ASSERT_EQ(form->DBGrid->model()->rowCount(), 1);
    EXPECT_EQ(form->DBGrid->model()->index(0, 1).data().toString(), u"N1"_s);
    EXPECT_EQ(form->DBGrid->model()->index(0, 3).data().toString(), u"12,50"_s);
    form->grab().save(u"/tmp/h83-magento-form.png"_s);

    answers = {mrYes};
    form->BtnOK->click();
    EXPECT_EQ(answers.Texts(), QStringList{u"Να σταλούν οι εγγραφές;"_s});
    EXPECT_EQ(committed(u"SELECT ESHOP_ID FROM ITEM WHERE IT_ID = 9001"_s).toInt(), 999);
}

TEST_F(EShopFormsTest, OkWithoutATaskNeverFetchesAfterwards)
{
    exec(u"INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, ESHOP_ID, REC_DATE) "
         "VALUES (9001, 'N1', 'Νέο είδος', 'x', 1, 999, CURRENT_DATE)"_s);
    DataMod->IBTransaction.commit();
    auto form = open<TMagentoForm>();
    form->BtnOK->click();
    form->Tasks->button(TMagentoForm::SendItems)->setChecked(true);
    form->RadioGroup1Click();
    form->BtnOK->click();
    EXPECT_EQ(form->DBGrid->model()->rowCount(), 0);
    EXPECT_TRUE(answers.Asked.isEmpty());
}

TEST_F(EShopFormsTest, SettingsWindowKeepsTheShopRows)
{
    auto form = open<TEShopForm>();
    EXPECT_EQ(form->windowTitle(), u"Παράμετροι E-Shop"_s);
    form->grab().save(u"/tmp/h83-eshop-settings.png"_s);
    EXPECT_EQ(form->VatGrid->rowCount(), value(u"SELECT COUNT(*) FROM VAT"_s).toInt());
}
