/*
 * Runs two sales report windows against test data: each test inserts items and documents, opens a
 * window by its class name, sets the dates for March 2024, runs it and compares the resulting
 * Rows.
 */
#include "reportwindowsfixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class VatReportsTest : public ReportWindowsTest
{
protected:
    // Returns null when the window cannot be opened, so each test asserts the result before
    // running it.
    TReportFormBase *OpenForMarch(const QString &className)
    {
        TReportFormBase *form = Open(className);
        if (form) {
            SetParameter(*form, u"DATE1"_s, QDate(2024, 3, 1));
            SetParameter(*form, u"DATE2"_s, QDate(2024, 3, 31));
        }
        return form;
    }
};

TEST_F(VatReportsTest, ADepartmentDayShowsItsFirstAndLastDocument)
{
    AddItem(1, u"A1"_s, u"111"_s);
    // Gives every price row the same DP_NO, so the three sales fall into one row.
    Exec(u"UPDATE ITEMPRICE SET DP_NO = 1"_s);
    // Three documents of 10 on one day: the total must be 30, with A1 as first and A3 as last
    // number.
    for (int id = 1; id <= 3; ++id) {
        AddDocument(id, QDate(2024, 3, 5), u"10:00"_s, 10);
        AddLine(id, id, 1, 0, 1, 10);
    }
    TReportFormBase *form = OpenForMarch(u"TReportSalesDepartment"_s);
    ASSERT_TRUE(form);
    Run(*form);
    ASSERT_EQ(Rows.size(), 1u) << Messages.join(u'|').toStdString();
    EXPECT_EQ(Rows[0].value(u"RC_NO1"_s).toString(), u"A1");
    EXPECT_EQ(Rows[0].value(u"RC_NO2"_s).toString(), u"A3");
    EXPECT_DOUBLE_EQ(Rows[0].value(u"TOT_VALUE"_s).toDouble(), 30);
}

TEST_F(VatReportsTest, WeighingGroupsLeaveOutOtherItemsAndFollowThePluRange)
{
    Exec(u"INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC) VALUES (1201, 12, 'Z1', 'Τυριά')"_s);
    AddItem(1, u"A1"_s, u"111"_s);
    AddItem(2, u"B2"_s, u"222"_s);
    AddItem(3, u"C3"_s, u"333"_s);
    // Items 1 and 3 join the group; item 2 does not, so three lines give two rows.
    Exec(u"UPDATE ITEM SET IF12_ID = 1201, IT_WGTM = 10 WHERE IT_ID = 1"_s);
    Exec(u"UPDATE ITEM SET IF12_ID = 1201, IT_WGTM = 30 WHERE IT_ID = 3"_s);
    AddDocument(1, QDate(2024, 3, 5), u"10:00"_s, 30);
    AddLine(1, 1, 1, 0, 1, 10);
    AddLine(2, 1, 2, 0, 1, 10);
    AddLine(3, 1, 3, 0, 1, 10);
    TReportFormBase *form = OpenForMarch(u"TReportSalesScaleGroup"_s);
    ASSERT_TRUE(form);
    Run(*form);
    EXPECT_EQ(Rows.size(), 2u) << Messages.join(u'|').toStdString();
    // The range 10 to 20 keeps item 1 (10) and drops item 3 (30).
    SetParameter(*form, u"PLU1"_s, 10);
    SetParameter(*form, u"PLU2"_s, 20);
    Run(*form);
    ASSERT_EQ(Rows.size(), 1u);
    EXPECT_EQ(Rows[0].value(u"IT_WGTM"_s).toInt(), 10);
}

} // namespace
