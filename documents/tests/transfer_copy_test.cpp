#include "documentsfixture.h"

#include <documents/model/PendingDocuments.h>
#include <documents/model/TransferCopy.h>

#include <core/data/DataMod.h>

#include <gtest/gtest.h>

namespace {


// Warehouse 1 (branch 1, whose account is the store account 30) and warehouse 2
// of branch 2 (account 31); transfers are sales documents from 1 to 2.
class TransferCopyTest : public DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (30, 6, 'K1', 'Κατάστημα Α')"));
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (31, 6, 'K2', 'Κατάστημα Β')"));
        exec(QStringLiteral("UPDATE BRANCH SET ACC_ID = 30 WHERE BR_ID = 1"));
        exec(QStringLiteral("INSERT INTO BRANCH (BR_ID, BR_CODE, BR_DESC, ACC_ID) VALUES (2, '2', 'Β', 31)"));
        exec(QStringLiteral("UPDATE WHOUSE SET BR_ID = 2 WHERE WH_ID = 2"));
    }

    // A saved transfer of quantity from warehouse 1 to 2 with one payment; its RC_ID.
    int transfer(double quantity)
    {
        const TDocumentSaveResult saved = saveNew(*station, 10, March, {{11, quantity, 10 * quantity}},
                                                  {{41, 12.4 * quantity}}, 0, 1);
        EXPECT_TRUE(saved.Saved) << saved.Message.toStdString();
        const int id = lastDocument();
        exec(QStringLiteral("UPDATE RECEIPT SET WH_ID2 = 2 WHERE RC_ID = %1").arg(id));
        return id;
    }

    TTransferCopyResult run()
    {
        TTransferCopy copy(station->Connection, 1);
        return copy.Run();
    }

    static int copies() { return value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE RC_STATE = 4")).toInt(); }
};

TEST_F(TransferCopyTest, ATransferIsCopiedOnceForTheReceivingSideWithTheWarehousesSwapped)
{
    const int source = transfer(3);
    const TTransferCopyResult first = run();
    ASSERT_FALSE(first.Failed) << first.Error.toStdString();
    EXPECT_EQ(first.Copied, 1);
    EXPECT_EQ(value(QStringLiteral("SELECT WH_ID || '|' || WH_ID2 || '|' || ACC_ID || '|' || RC_REFDOC || '|' || "
                                   "RC_PRINTED || '|' || RC_POS FROM RECEIPT WHERE RC_STATE = 4"))
                  .toString(),
              QStringLiteral("2|1|30|ΤΠ000042|F|1"));
    EXPECT_EQ(value(QStringLiteral("SELECT LIST(S.IT_BARCODE || ':' || S.IS_QUANT) FROM ITEMSALE S JOIN RECEIPT R "
                                   "ON R.RC_ID = S.RC_ID AND R.RC_POS = S.IS_POS WHERE R.RC_STATE = 4"))
                  .toString(),
              QStringLiteral("B11:3.000"));
    EXPECT_EQ(value(QStringLiteral("SELECT LIST(P.ACC_ID || ':' || P.PT_VALUE) FROM PAYMENT P JOIN RECEIPT R "
                                   "ON R.RC_ID = P.RC_ID AND R.RC_POS = P.PT_POS WHERE R.RC_STATE = 4"))
                  .toString(),
              QStringLiteral("30:37.200"));
    EXPECT_EQ(value(QStringLiteral("SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = 'LAST_PENDINGDOCID'")).toInt(),
              value(QStringLiteral("SELECT REC_VERSION FROM RECEIPT WHERE RC_STATE = 4")).toInt());

    const TTransferCopyResult second = run();
    EXPECT_EQ(second.Copied, 0) << "a second run creates nothing";
    // An edited source rises above the watermark again, but its copy is there: not copied twice.
    exec(QStringLiteral("UPDATE RECEIPT SET RC_COMMENT = 'Διορθώθηκε' WHERE RC_ID = %1").arg(source));
    const TTransferCopyResult edited = run();
    EXPECT_EQ(edited.Sources, 1);
    EXPECT_EQ(edited.Skipped, 1);
    EXPECT_EQ(edited.Copied, 0);
    EXPECT_EQ(copies(), 1);
}

TEST_F(TransferCopyTest, AnErrorOnTheThirdOfFiveTransfersKeepsNoCopyOfThatRun)
{
    for (int i = 1; i <= 5; ++i)
        transfer(i);
    exec(QStringLiteral("CREATE TRIGGER TEST_FAILING_COPY FOR ITEMSALE ACTIVE BEFORE INSERT POSITION 9 AS "
                        "BEGIN IF (NEW.IS_QUANT = 3 AND NEW.IS_POS = 1 AND EXISTS (SELECT 1 FROM RECEIPT R "
                        "WHERE R.RC_ID = NEW.RC_ID AND R.RC_STATE = 4)) THEN NEW.IS_QUANT = 1 / 0; END"));
    int reported = 0;
    TTransferCopy copy(station->Connection, 1);
    copy.Progress = [&](int done, int total) {
        reported = done;
        EXPECT_EQ(total, 5);
    };
    const TTransferCopyResult failed = copy.Run();
    EXPECT_TRUE(failed.Failed);
    EXPECT_FALSE(failed.Error.isEmpty());
    EXPECT_EQ(reported, 2);
    EXPECT_EQ(copies(), 0);
    EXPECT_TRUE(value(QStringLiteral("SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = 'LAST_PENDINGDOCID'")).isNull());

    exec(QStringLiteral("DROP TRIGGER TEST_FAILING_COPY"));
    const TTransferCopyResult repeated = run();
    EXPECT_FALSE(repeated.Failed) << repeated.Error.toStdString();
    EXPECT_EQ(repeated.Copied, 5);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE S JOIN RECEIPT R ON R.RC_ID = S.RC_ID "
                                   "AND R.RC_POS = S.IS_POS WHERE R.RC_STATE = 4"))
                  .toInt(),
              5);
}

TEST_F(TransferCopyTest, AListedDocumentWhoseHeaderCannotBeDeletedKeepsItsLinesAndPayments)
{
    const int kept = transfer(1);
    const int gone = transfer(2);
    exec(QStringLiteral("CREATE TRIGGER TEST_FAILING_DELETE FOR RECEIPT ACTIVE BEFORE DELETE POSITION 9 AS "
                        "DECLARE X INTEGER; BEGIN IF (OLD.RC_ID = %1) THEN X = 1 / 0; END")
             .arg(kept));
    fb::Transaction &transaction = station->Transaction;
    const QStringList left = DeleteListedDocuments(
        transaction, {{kept, 1, QStringLiteral("ΤΠ000042")}, {gone, 1, QStringLiteral("ΤΠ000043")}});
    transaction.commit();
    EXPECT_EQ(left, QStringList{QStringLiteral("ΤΠ000042")});
    for (const char *table : {"RECEIPT WHERE RC_ID = %1", "ITEMSALE WHERE RC_ID = %1", "PAYMENT WHERE RC_ID = %1"}) {
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table).arg(kept)).toInt(), 1)
            << table;
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table).arg(gone)).toInt(), 0)
            << table;
    }
}

} // namespace
