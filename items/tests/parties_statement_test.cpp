/*
 * Checks an account's yearly balance, its running statement and the choice of a window for a
 * document type. SetUp stores the movements twice, as period totals in ACCOUNTTOTAL and as
 * documents in RECEIPT, and the expected figures show which source counts. The balance comes from
 * the totals, while the statement runs through the documents after the opening amount.
 */
#include "partiesfixture.h"

#include <items/parties/AccountFinance.h>
#include <items/parties/AccountRules.h>

#include <gtest/gtest.h>

namespace {

// A customer with an opening debit of 100 in January 2025, an invoice of 50 in
// March, a receipt of 30 in April and an invoice of 20 in May.
class AccountStatementTest : public PartiesTest
{
protected:
    void SetUp() override
    {
        PartiesTest::SetUp();
        addYear2025();
        addDocumentKinds();
        addAccount(7, atCustomer, QStringLiteral("001"));
        // Type 0 holds the opening amount and type 1 the movements of a period; V1 is debit and V2
        // credit. Period 2503 carries both invoices, 50 + 20 = 70, which suits a balance for the
        // whole year.
        exec(QStringLiteral("INSERT INTO ACCOUNTTOTAL (ACC_ID, ATL_TYPE, FP_ID, ATL_V1, ATL_V2, ATL_TZR) VALUES (7, 0, 2501, 100, 0, 0)"));
        exec(QStringLiteral("INSERT INTO ACCOUNTTOTAL (ACC_ID, ATL_TYPE, FP_ID, ATL_V1, ATL_V2, ATL_TZR) VALUES (7, 1, 2503, 70, 0, 70)"));
        exec(QStringLiteral("INSERT INTO ACCOUNTTOTAL (ACC_ID, ATL_TYPE, FP_ID, ATL_V1, ATL_V2, ATL_TZR) VALUES (7, 1, 2504, 0, 30, 0)"));
        addDocument(1, 7, 901, QDate(2025, 3, 10), 50, QStringLiteral("11"));
        addDocument(2, 7, 902, QDate(2025, 4, 2), 30, QStringLiteral("5"));
        addDocument(3, 7, 901, QDate(2025, 5, 20), 20, QStringLiteral("12"));
    }
};

TEST_F(AccountStatementTest, TheBalanceAddsTheOpeningToTheYearsMovements)
{
    const TAccountFinance finance = ReadAccountFinance(DataMod->IBTransaction, 7, 25);
    EXPECT_DOUBLE_EQ(finance.Debit0, 100);
    EXPECT_DOUBLE_EQ(finance.Debit, 70);
    EXPECT_DOUBLE_EQ(finance.Credit, 30);
    // The P figures include the opening: 100 + 70 = 170 debit against 30 credit leaves 140. The
    // remainder stands on the debit side, so CredRemain is 0.
    EXPECT_DOUBLE_EQ(finance.DebitP(), 170);
    EXPECT_DOUBLE_EQ(finance.CreditP(), 30);
    EXPECT_DOUBLE_EQ(finance.DebRemain, 140);
    EXPECT_DOUBLE_EQ(finance.CredRemain, 0);
    EXPECT_DOUBLE_EQ(finance.Turnover, 70);
}

TEST_F(AccountStatementTest, TheStatementRunsTheBalanceFromTheAmountBroughtForward)
{
    const QList<TStatementRow> rows = ReadAccountStatement(DataMod->IBTransaction, 7, QDate(2025, 4, 1), QDate(2025, 12, 31), 0);
    ASSERT_EQ(rows.size(), 3);
    // Opening 100 and the March invoice come forward on a row without a document.
    EXPECT_TRUE(rows.at(0).RcId.isNull());
    // 100 opening + 50 from the March document. The period total of 70 would have given 170.
    EXPECT_DOUBLE_EQ(rows.at(0).Debit, 150);
    EXPECT_DOUBLE_EQ(rows.at(0).Remain, 150);
    // The document name is the series code followed by the number. The receipt lowers the balance,
    // 150 - 30 = 120, and the May invoice raises it to 140.
    EXPECT_EQ(rows.at(1).Doc, QStringLiteral("ΑΕ5"));
    EXPECT_DOUBLE_EQ(rows.at(1).Credit, 30);
    EXPECT_DOUBLE_EQ(rows.at(1).Remain, 120);
    EXPECT_EQ(rows.at(1).DkType.toInt(), 4);
    EXPECT_EQ(rows.at(2).Doc, QStringLiteral("ΤΠ12"));
    EXPECT_DOUBLE_EQ(rows.at(2).Remain, 140);

    // A last argument of 1 counts credit less debit, so the same movements end at -140.
    const QList<TStatementRow> credit = ReadAccountStatement(DataMod->IBTransaction, 7, QDate(2025, 4, 1), QDate(2025, 12, 31), 1);
    ASSERT_EQ(credit.size(), 3);
    EXPECT_DOUBLE_EQ(credit.at(2).Remain, -140);
}

TEST(StatementDocFormTest, OnlyTheFourDocumentTypesOpenAWindow)
{
    EXPECT_EQ(StatementDocForm(1).ClassName, QStringLiteral("TPurchaseDocForm"));
    EXPECT_EQ(StatementDocForm(2).RightId, 40001);
    EXPECT_EQ(StatementDocForm(3).ClassName, QStringLiteral("TReceiptSupplierForm"));
    EXPECT_EQ(StatementDocForm(4).RightId, 40003);
    // An unknown type and a null type both give an empty class name, which a caller can test
    // before opening anything.
    EXPECT_TRUE(StatementDocForm(9).ClassName.isEmpty());
    EXPECT_TRUE(StatementDocForm(QVariant()).ClassName.isEmpty());
}

} // namespace
