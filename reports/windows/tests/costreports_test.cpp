/*
 * Runs cost report windows against a small database and checks the rows they deliver. A test first
 * inserts items, prices and documents through the fixture's helpers, then opens a window by its
 * class name, sets its parameters and presses OK; the delivered rows end up in Rows and any
 * message boxes in Messages. One test skips the windows and runs the SQL text of PercentOfSumSql
 * on its own. Expected figures follow from the inserted quantities and prices, so changing an
 * insert means recalculating the checks below it.
 */
#include "reportwindowsfixture.h"

#include <reports/forms/ReportColumns.h>
#include <reports/windows/CostReports.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class CostReportsTest : public ReportWindowsTest
{
protected:
    // Returns null when the window did not open or is not a T_PrintForm, so callers assert the
    // result before using it.
    T_PrintForm *OpenForPeriod(const QString &className, const QDate &from, const QDate &to)
    {
        auto *form = qobject_cast<T_PrintForm *>(Open(className));
        if (form) {
            SetParameter(*form, u"DATE1"_s, from);
            SetParameter(*form, u"DATE2"_s, to);
        }
        return form;
    }
};

TEST_F(CostReportsTest, InvoiceMarkupValuesThePurchaseAtTodaysPrice)
{
    Exec(u"INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, REC_VERSION) VALUES (3, 'ΤΔΑ', 'Τιμολόγια - Δελτία Παραλαβής', 23, 0)"_s);
    AddItem(1, u"A1"_s, u"111"_s);
    Exec(u"UPDATE ITEMPRICE SET IP_PRICE = 1.5 WHERE IP_ID = 1"_s);
    AddDocument(1, QDate(2024, 3, 5), u"10:00"_s, 10, 23);
    // Needs no WHERE because only one document exists; it puts that document in the series of kind
    // 23 added above and gives it the number the second half filters on.
    Exec(u"UPDATE RECEIPT SET DS_ID = 3, RC_NO = 'T1'"_s);
    AddLine(1, 1, 1, 23, 10, 10);
    auto *form = OpenForPeriod(u"TPurchCost"_s, QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_TRUE(form);
    form->BtnOKClick();
    ASSERT_EQ(Rows.size(), 1u) << Messages.join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(Rows[0].value(u"TOT_QUANT"_s).toDouble(), 10);
    EXPECT_DOUBLE_EQ(Rows[0].value(u"TOT_VALUE"_s).toDouble(), 10);
    // Ten pieces bought for 10.00 in total are worth 10 * 1.50 = 15.00 at the item's current
    // price, which leaves 15 - 10 = 5.00 as PROFIT.
    EXPECT_DOUBLE_EQ(Rows[0].value(u"OUTVALUE"_s).toDouble(), 15);
    EXPECT_DOUBLE_EQ(Rows[0].value(u"PROFIT"_s).toDouble(), 5);

    SetParameter(*form, u"RC1"_s, u"T2"_s);
    // The first run left its row here, so the list is emptied by hand; the check below then speaks
    // of the second run alone.
    Rows.clear();
    form->BtnOKClick();
    EXPECT_TRUE(Rows.empty());
}

TEST_F(CostReportsTest, CostOfSalesTakesItemBarcodeAndCashDeskConditions)
{
    AddCashDesk(1);
    auto *form = OpenForPeriod(u"TSalesCost"_s, QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_TRUE(form);
    SetParameter(*form, u"ITCODE1"_s, u"A"_s);
    SetParameter(*form, u"ITCODE2"_s, u"Z"_s);
    SetParameter(*form, u"BARCODE1"_s, u"1"_s);
    SetParameter(*form, u"BARCODE2"_s, u"9"_s);
    form->BtnOKClick();
    // No sales are inserted, so the notice of no records is the one message accepted. A statement
    // the database rejects would show up as a different text.
    for (const QString &message : std::as_const(Messages))
        EXPECT_EQ(message, u"Δεν βρέθηκαν Εγγραφές...");
    EXPECT_TRUE(form->PrmCondition.contains(u"F.IT_CODE")) << form->PrmCondition.toStdString();
    EXPECT_TRUE(form->PrmCondition.contains(u"F.IT_BARCODE")) << form->PrmCondition.toStdString();
    EXPECT_EQ(form->ReportSource(), form->ReportFDS);
}

TEST_F(CostReportsTest, ACostSumBelowOneCentDividesByOneCent)
{
    // The one-row inner select supplies PROFIT and the two sum columns under the names the SQL
    // fragments use. Three decimals are needed because 0.004 would be rounded to 0.00 with two.
    fb::Query query(&DataMod->IBTransaction,
                    u"SELECT "_s + PercentOfSumSql(u"TOT_COST"_s) + u", "_s + PercentOfSumSql(u"NETVALUE"_s)
                        + u" FROM (SELECT CAST(0.02 AS NUMERIC(9,3)) AS PROFIT, CAST(0.004 AS NUMERIC(9,3)) AS TOT_COST, "
                          "CAST(0.5 AS NUMERIC(9,3)) AS NETVALUE FROM DUAL)"_s);
    query.execute();
    ASSERT_TRUE(query.next());
    EXPECT_DOUBLE_EQ(query.asDouble(0), 200);  // 0.02 / 0.01 * 100
    EXPECT_DOUBLE_EQ(query.asDouble(1), 4);    // 0.02 / 0.5 * 100
}

// Product P1 of component C2 (3 pieces) and C3 (2 pieces). C2 had 1.00 until the end
// of 2020, costs 2.50 since and will cost 9.00 from next month; C3 costs 4.00.
TEST_F(CostReportsTest, ProductCostValuesEachComponentAtItsPriceInForce)
{
    AddItem(1, u"P1"_s, u"111"_s);
    AddItem(2, u"C2"_s, u"222"_s);
    AddItem(3, u"C3"_s, u"333"_s);
    Exec(u"UPDATE ITEMPRICE SET IP_PRICE = 1, IP_DATEVALID2 = '2020-12-31' WHERE IP_ID = 2"_s);
    Exec(u"INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1) VALUES "
         "(20, 2, '222', 2.5, '2021-01-01')"_s);
    // Valid only from a month after today, so the test keeps its meaning on whatever day it runs.
    // Were this price taken, C2 would be worth 3 * 9 = 27.
    Exec(u"INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1) VALUES "
         "(21, 2, '222', 9, DATEADD(1 MONTH TO CURRENT_DATE))"_s);
    Exec(u"UPDATE ITEMPRICE SET IP_PRICE = 4 WHERE IP_ID = 3"_s);
    Exec(u"INSERT INTO ITEMCOMPONENT (IC_ID, IT_ID, IT_ID2, IC_QUANT) VALUES (1, 1, 2, 3)"_s);
    Exec(u"INSERT INTO ITEMCOMPONENT (IC_ID, IT_ID, IT_ID2, IC_QUANT) VALUES (2, 1, 3, 2)"_s);
    auto *form = qobject_cast<T_PrintForm *>(Open(u"TRepItCostForm"_s));
    ASSERT_TRUE(form);
    // The product's value is a hidden column the user shows.
    TReportColumn *value = FindColumn(form->Columns, u"TOTALVAL"_s);
    ASSERT_TRUE(value);
    value->VISIBLE = true;
    form->BtnOKClick();
    ASSERT_EQ(Rows.size(), 2u) << Messages.join(u'|').toStdString();
    for (const QVariantMap &row : Rows) {
        SCOPED_TRACE(row.value(u"IT_CODE"_s).toString().toStdString());
        EXPECT_EQ(row.value(u"PROION_CODE"_s).toString(), u"P1"_s);
        // C2 gives 3 * 2.50 = 7.50 and C3 gives 2 * 4.00 = 8.00. Both component rows repeat the
        // product's total of 15.50.
        EXPECT_DOUBLE_EQ(row.value(u"MATVALUE"_s).toDouble(), row.value(u"IT_CODE"_s).toString() == u"C2" ? 7.5 : 8.0);
        EXPECT_DOUBLE_EQ(row.value(u"TOTALVAL"_s).toDouble(), 15.5);
    }
}

} // namespace
