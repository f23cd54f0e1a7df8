/*
 * Tests two purchase windows: the list of purchase documents and the statistics per purchased
 * item. The first must leave out a sale of the same day, the second must assign a purchase made in
 * the small hours to the day before for as long as its date box is checked. Both use the shared
 * fixture directly and insert their own documents before opening the window.
 */
#include "reportwindowsfixture.h"

#include <QCheckBox>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST_F(ReportWindowsTest, ThePurchaseListShowsPurchaseDocumentsOnly)
{
    AddDocument(1, QDate(2024, 3, 5), u"10:00"_s, 100, 23);
    AddDocument(2, QDate(2024, 3, 5), u"11:00"_s, 40);
    QStringList zero;
    // Starts at class 2, so the amounts AddDocument put into class 1 remain. They alone make up
    // the 80 net and 20 VAT expected for the purchase of 100.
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

TEST_F(ReportWindowsTest, PurchaseItemStatisticsFollowTheStatisticalDateWhenTheDayStartsLater)
{
    // Makes the statistical day begin at six. MATCHING on the name lets the statement work whether
    // or not the setting already has a row.
    Exec(u"UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_INT) VALUES ('ZERO_TIME', 6) MATCHING (PRM_NAME)"_s);
    AddCashDesk(1);
    AddItem(1, u"A1"_s, u"111"_s);
    // Bought before six in the morning: it counts for the day before.
    AddDocument(1, QDate(2024, 3, 5), u"05:30"_s, 10, 23);
    AddLine(1, 1, 1, 23, 1, 10);
    AddDocument(2, QDate(2024, 3, 5), u"07:00"_s, 20, 23);
    AddLine(2, 2, 1, 23, 2, 20);
    auto *form = qobject_cast<T_PrintForm *>(Open(u"TPurchaseItem"_s));
    ASSERT_TRUE(form);
    auto *box = form->findChild<QCheckBox *>(u"zDateCbox"_s);
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->isChecked());
    SetParameter(*form, u"DATE1"_s, QDate(2024, 3, 5));
    SetParameter(*form, u"DATE2"_s, QDate(2024, 3, 5));
    // Adds up a column over all delivered rows, so the checks hold however the window groups the
    // two purchases.
    const auto totals = [this](const char *name) {
        double total = 0;
        for (const QVariantMap &row : Rows)
            total += row.value(QLatin1String(name)).toDouble();
        return total;
    };
    form->BtnOKClick();
    // The purchase of 05:30 belongs to 4 March, so only the 2 pieces for 20.00 bought at 07:00
    // remain in the period of 5 March.
    EXPECT_DOUBLE_EQ(totals("TOT_QUANT"), 2) << Messages.join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(totals("IS_NETVALUE"), 20);

    // Without the check mark the calendar date counts and both purchases fall on 5 March: 1 + 2 =
    // 3 pieces and 10 + 20 = 30 in value.
    box->click();
    form->BtnOKClick();
    EXPECT_DOUBLE_EQ(totals("TOT_QUANT"), 3) << Messages.join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(totals("IS_NETVALUE"), 30);
}

} // namespace
