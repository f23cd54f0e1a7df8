#include "reportwindowsfixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST_F(ReportWindowsTest, ThePurchaseListShowsPurchaseDocumentsOnly)
{
    AddDocument(1, QDate(2024, 3, 5), u"10:00"_s, 100, 23);
    AddDocument(2, QDate(2024, 3, 5), u"11:00"_s, 40);
    QStringList zero;
    for (int n = 2; n <= 8; ++n)
        zero << u"RC_TOTNV%1 = 0, RC_TOTFV%1 = 0"_s.arg(n);
    Exec(u"UPDATE RECEIPT SET "_s + zero.join(u", "_s));
    TReportFormBase *form = Open(u"TReportPurchase1"_s);
    ASSERT_TRUE(form);
    SetParameter(*form, u"DATE1"_s, QDate(2024, 3, 1));
    SetParameter(*form, u"DATE2"_s, QDate(2024, 3, 31));
    Run(*form);
    ASSERT_EQ(Rows.size(), 1u) << Messages.join(u'|').toStdString();
    EXPECT_EQ(Rows[0].value(u"RC_NO"_s).toString(), u"A1");
    EXPECT_DOUBLE_EQ(Rows[0].value(u"TOT_VALUE"_s).toDouble(), 100);
    EXPECT_DOUBLE_EQ(Rows[0].value(u"NET_VALUE"_s).toDouble(), 80);
    EXPECT_DOUBLE_EQ(Rows[0].value(u"VAT_VALUE"_s).toDouble(), 20);
}

} // namespace
