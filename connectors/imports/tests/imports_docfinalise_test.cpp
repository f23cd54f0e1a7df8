/*
 * Turns a temporary document into a final one on a small database and checks the rows it leaves
 * behind. The fixture stores one receipt with a line and a payment under position 9, and the call
 * moves the three to position 3 under a new receipt key. The caller owns the transaction: it
 * starts it before the call, then commits, or rolls back when the call throws.
 */
#include <connectors/imports/DocFinalise.h>
#include "importsdb.h"

#include <documents/model/DocumentPosting.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <testsupport/datamodfixture.h>
#include <testsupport/fiscalyear.h>

#include <gtest/gtest.h>

namespace {

class DocFinaliseTest : public ImportsDbTest
{
protected:
    void SetUp() override
    {
        ImportsDbTest::SetUp();
        AddFiscalYear([this](const QString &sql) { exec(sql); }, 90, 2026);
        // Receipt 77 starts as temporary: RC_STATE 4 and kind 0, on the receipt and its line
        // alike. Its series 501 has DK_ID 42, which is where the final kind must come from. No
        // totals are inserted, so those found later come from the posting.
        for (const char *sql : {
                 "INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, 'Β', 13, 13)",
                 "INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID) VALUES (1, 'A1', 'Α1', 'Α1', 1)",
                 "INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE) VALUES (10, 1, '5201')",
                 "INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID) VALUES (501, 'ΤΔΑ', 42)",
                 "INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (700, 2, 'K1', 'ΠΕΛΑΤΗΣ')",
                 "INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, RC_STATE, "
                 "CA_POS, RC_VALUE, RC_TOTNV1, RC_VATFLAG, PA_ID) VALUES (77, 9, '2026-03-02', '10:00', 0, 501, "
                 "'000123', 700, 4, 9, 33.9, 30, 1, 1)",
                 "INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IS_QUANT, IS_VALUE, IS_NETVALUE, IS_DATE, "
                 "IS_TIME, ACC_ID) VALUES (1, 77, 9, 0, 10, 3, 33.9, 30, '2026-03-02', '10:00', 700)",
                 "INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID) VALUES (1, 77, "
                 "9, 1, 10, '2026-03-02', '10:00', 700)"})
            exec(QString::fromUtf8(sql));
    }
};

TEST_F(DocFinaliseTest, ATemporaryDocumentTakesANewKeyOfThisSiteBecomesFinalAndIsPostedOnce)
{
    fb::Transaction transaction(&DataMod->IBase);
    transaction.start();
    const TFinalisedKey key = FinaliseTemporaryDocument(transaction, 77, 9, 3, TPostingSwitches::All());
    transaction.commit();
    EXPECT_NE(key.RcId, 77);
    EXPECT_EQ(key.RcPos, 3);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE RC_ID = 77")).toInt(), 0);
    // Number and series are kept. Both positions go from 9 to 3, the state from 4 to 0, and the
    // kind from 0 to the 42 of the series.
    EXPECT_EQ(value(QStringLiteral("SELECT RC_NO || '|' || DS_ID || '|' || RC_POS || '|' || CA_POS || '|' || RC_STATE "
                                   "|| '|' || RC_KIND FROM RECEIPT WHERE RC_ID = %1").arg(key.RcId))
                  .toString(),
              QStringLiteral("000123|501|3|3|0|42"));
    EXPECT_EQ(value(QStringLiteral("SELECT IS_POS || '|' || IS_KIND FROM ITEMSALE WHERE IS_ID = 1")).toString(),
              QStringLiteral("3|42"));
    // The payment keeps its own key and follows the receipt to the new one.
    EXPECT_EQ(value(QStringLiteral("SELECT RC_ID || '|' || PT_POS FROM PAYMENT WHERE PT_ID = 1")).toString(),
              QStringLiteral("%1|3").arg(key.RcId));
    // Absolute values are summed so that neither the sign nor the column posted to matters. The
    // line's net value is 30; posting it twice would give 60.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT SUM(ABS(ITL_V1) + ABS(ITL_V2)) FROM ITEMPTOTAL WHERE IP_ID = 10 AND "
                                          "FP_ID = 3")).toDouble(),
                     30)
        << "the line's net value is posted once";
    EXPECT_GT(value(QStringLiteral("SELECT COUNT(*) FROM ACCOUNTTOTAL WHERE ACC_ID = 700")).toInt(), 0);
}

TEST_F(DocFinaliseTest, AMissingDocumentChangesNothing)
{
    fb::Transaction transaction(&DataMod->IBase);
    transaction.start();
    // No receipt 78 exists, and the call reports that by throwing. The rollback is left to the
    // caller.
    EXPECT_THROW(FinaliseTemporaryDocument(transaction, 78, 9, 3, TPostingSwitches::All()), std::exception);
    transaction.rollback();
    EXPECT_EQ(value(QStringLiteral("SELECT RC_STATE FROM RECEIPT WHERE RC_ID = 77")).toInt(), 4);
}

} // namespace
