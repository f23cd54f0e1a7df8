/*
 * Opens each listed report window by its class name, runs it on the template database and checks
 * the messages that come out. A new window is covered by adding its registered name to the value
 * list at the end.
 */
#include "reportwindowsfixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Every analysis window opens and runs on the template database: its query is one the server takes.
class EveryAnalysisWindowTest : public ReportWindowsTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(EveryAnalysisWindowTest, OpensAndRunsWithoutAFailure)
{
    TReportFormBase *form = Open(QString::fromLatin1(GetParam()));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->objectName(), QString::fromLatin1(GetParam()));
    Run(*form);
    // Having no records is no failure, so that one message is accepted; any other fails the test
    // and prints the window's name. A run without messages passes too.
    for (const QString &message : std::as_const(Messages))
        EXPECT_EQ(message, u"Δεν βρέθηκαν Εγγραφές...") << GetParam();
    // After the run the form must offer the data set that ReportSrc is attached to.
    EXPECT_EQ(form->ReportSource(), form->ReportSrc->DataSet());
}

INSTANTIATE_TEST_SUITE_P(Windows, EveryAnalysisWindowTest,
                         ::testing::Values("TSalesReportTop", "TReportSalesColorTop", "TReportSalesItemGroup", "TRVATDetailSales",
                                           "TReportSalesDepartment", "TReportSalesScaleGroup", "TRep2HFS", "TSalesCommition", "TRepHFS", "TReportPayment01", "TPurchaseSales",
                                           "TReportPurchase1", "TReportPurchaseJournal", "TReportPurchaseOrder",
                                           "TPurchaseItem",
                                           "TSalesCost", "TPurchCost", "TReportSaleBranch", "TReportBarcodeBranch", "TReportLoycard",
                                           "TReportLoyJournal", "TReportLoyStatement", "TReportLoyStatement2"));

} // namespace
