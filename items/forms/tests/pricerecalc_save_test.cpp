#include <items/forms/PriceRecalcForm.h>

#include <core/db/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ui/MessageAnswerer.h>

#include <testsupport/datamodfixture.h>

#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

// A purchase document (1, 1) whose lines are re-priced by the window; message
// boxes are answered from a queue (Yes when empty) and their texts kept.
class PriceRecalcSaveTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        m_answerer = std::make_unique<MessageAnswerer>([this](const MessageRequest &request) {
            texts.append(request.text);
            return answers.isEmpty() ? int(mrYes) : answers.takeFirst();
        });
    }
    void TearDown() override
    {
        m_answerer.reset();
        DataModTest::TearDown();
    }

    static void exec(const QString &sql)
    {
        fb::Query query(&DataMod->IBTransaction, sql);
        query.execute();
        DataMod->IBTransaction.commitRetaining();
    }
    static QVariant value(const QString &sql) { return fb::SelectValue(DataMod->IBTransaction, sql); }

    // The line these cases share: net 8.00 for 2 pieces, line discount 20, VAT 24.
    static void addLine(int id, double markup)
    {
        exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) "
                            "SELECT 9900, 'Q', 24, 0, 1 FROM RDB$DATABASE "
                            "WHERE NOT EXISTS (SELECT 1 FROM VAT WHERE VAT_ID = 9900)"));
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE, IT_MARKUP, "
                            "IT_WHMARKUP) VALUES (%1, 'R%1', 'Είδος %1', 'Είδος %1', 9900, CURRENT_DATE, %2, 10)")
                 .arg(id)
                 .arg(markup));
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_WHPRICE, IT_DESC, IT_DESC2, "
                            "IP_DATEVALID1) VALUES (%1, %1, 'B%1', 2.5, 1, 'Είδος %1', 'Είδος %1', CURRENT_DATE)")
                 .arg(id));
        exec(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IS_QUANT, IS_VALUE, "
                            "IS_NETVALUE, IS_PRICE, IS_DISCP, VAT_CODE, IS_DATE, IS_TIME, ACC_ID) "
                            "VALUES (%1, 1, 1, 1, %1, 2, 10, 8, 5, 20, 'Q', CURRENT_DATE, CURRENT_TIME, 1)")
                 .arg(id));
    }

    // The window on document (1, 1) without the profitability view after the save.
    std::unique_ptr<TReCalcPriceForm> open()
    {
        auto form = std::make_unique<TReCalcPriceForm>();
        TRecalcOptions options = form->Options();
        options.ShowFinancial = false;
        form->SetOptions(options);
        form->Open(1, 1);
        return form;
    }

    QList<int> answers;
    QStringList texts;

private:
    std::unique_ptr<MessageAnswerer> m_answerer;
};

TEST_F(PriceRecalcSaveTest, ShowsTheRecalculatedPricesAndFollowsEdits)
{
    addLine(9201, 50);
    const auto form = open();
    EXPECT_EQ(form->windowTitle(), u"Επανακοστολόγηση Τιμών Λιανικής Πώλησης");
    ASSERT_EQ(form->Lines().size(), 1);
    EXPECT_DOUBLE_EQ(form->Lines().at(0).Cost, 5.0);
    EXPECT_DOUBLE_EQ(form->Lines().at(0).Update.NewPrice, 9.30);
    EXPECT_EQ(form->LinesModel->item(0, TReCalcPriceForm::ColNewPrice)->text(), u"9.30");

    form->LinesModel->item(0, TReCalcPriceForm::ColMarkup)->setText(QStringLiteral("20"));
    EXPECT_DOUBLE_EQ(form->Lines().at(0).Update.NewPrice, 7.44);
    form->LinesModel->item(0, TReCalcPriceForm::ColNewPrice)->setText(QStringLiteral("9.30"));
    EXPECT_NEAR(form->Lines().at(0).Update.Markup, 50, 1e-9);
}

TEST_F(PriceRecalcSaveTest, SavedPricesAndMarkupsAreReadBack)
{
    addLine(9211, 50);
    const auto form = open();
    form->SetNewWhPrice(0, 6);
    ASSERT_TRUE(form->Save());
    EXPECT_EQ(texts, QStringList{QStringLiteral("Να καταχωρηθούν οι μεταβολές;")});
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 9211")).toDouble(), 9.30);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IP_WHPRICE FROM ITEMPRICE WHERE IP_ID = 9211")).toDouble(), 6);
    EXPECT_EQ(value(QStringLiteral("SELECT IP_UPDATETYPE FROM ITEMPRICE WHERE IP_ID = 9211")).toInt(), 3);
    EXPECT_NEAR(value(QStringLiteral("SELECT IT_WHMARKUP FROM ITEM WHERE IT_ID = 9211")).toDouble(), 20, 1e-3);
}

TEST_F(PriceRecalcSaveTest, AnsweringNoWritesNothing)
{
    addLine(9221, 50);
    const auto form = open();
    answers = {mrNo};
    EXPECT_FALSE(form->Save());
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 9221")).toDouble(), 2.5);
}

TEST_F(PriceRecalcSaveTest, AFailedUpdateIsReportedAndNothingIsSaved)
{
    addLine(9231, 50);
    addLine(9232, 50);
    const auto form = open();
    form->SetMarkup(1, 1e14); // beyond the columns' range: the server refuses it
    EXPECT_FALSE(form->Save());
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts.at(1).startsWith(u"Οι τιμές δεν καταχωρήθηκαν:"));
    EXPECT_TRUE(texts.at(1).contains(u"B9232"));
    EXPECT_FALSE(texts.at(1).contains(u"B9231"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 9231")).toDouble(), 2.5);
    EXPECT_NEAR(value(QStringLiteral("SELECT IT_WHMARKUP FROM ITEM WHERE IT_ID = 9231")).toDouble(), 10, 1e-3);
}

} // namespace
