/*
 * Runs the copying of transfers between two branches, and the deletion of listed documents,
 * against a real database and compares the stored rows. Each test first saves transfers through
 * the fixture, then calls TTransferCopy or DeleteListedDocuments and reads back headers, lines and
 * payments with SQL. Copies are recognised by RC_STATE = 4, and progress between runs is kept in
 * the LAST_PENDINGDOCID row of APPINFO. Two tests install a trigger that divides by zero, to see
 * what remains when one document fails halfway.
 */
#include "documentsfixture.h"

#include <documents/model/PendingDocuments.h>
#include <documents/model/TransferCopy.h>

#include <core/data/DataMod.h>

#include <testsupport/storedrows.h>

#include <gtest/gtest.h>

namespace {

// Warehouse 1 (branch 1, whose account is the store account 30) and warehouse 2
// of branch 2 (account 31); transfers are sales documents from 1 to 2.
class TransferCopyTest : public DocumentsTest
{
protected:
    // The base set-up comes first, as the statements below change rows such as branch 1 and
    // warehouse 2 that it has to provide. The accounts are inserted before the branches that refer
    // to them.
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
        // The figures scale with the quantity: 3 pieces give a net value of 30 and a payment of
        // 12.4 x 3 = 37.2, which the expected rows below rely on.
        const TDocumentSaveResult saved = saveNew(*station, 10, March, {{11, quantity, 10 * quantity}},
                                                  {{41, 12.4 * quantity}}, 0, 1);
        EXPECT_TRUE(saved.Saved) << saved.Message.toStdString();
        const int id = lastDocument();
        // The second warehouse is set on the stored row after saving, and it is what makes this
        // sales document a transfer from 1 to 2.
        exec(QStringLiteral("UPDATE RECEIPT SET WH_ID2 = 2 WHERE RC_ID = %1").arg(id));
        return id;
    }

    // Builds a new copier for each call, so nothing held in the object of an earlier run carries
    // over to the next.
    TTransferCopyResult run()
    {
        TTransferCopy copy(station->Connection, 1);
        return copy.Run();
    }

    // Counts the copies of all runs, so a document copied twice shows up even if the result of the
    // last run looks right.
    static int copies() { return value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE RC_STATE = 4")).toInt(); }
};

TEST_F(TransferCopyTest, ATransferIsCopiedOnceForTheReceivingSideWithTheWarehousesSwapped)
{
    const int source = transfer(3);
    const TTransferCopyResult first = run();
    ASSERT_FALSE(first.Failed) << first.Error.toStdString();
    EXPECT_EQ(first.Copied, 1);
    // Read in order: from warehouse 2, to warehouse 1, account 30 of the sending branch, the
    // source's series and number as reference, not printed, position 1. In SQL a NULL in any part
    // makes the whole joined text NULL, so this also proves that every one of the six columns is
    // filled.
    EXPECT_EQ(value(QStringLiteral("SELECT WH_ID || '|' || WH_ID2 || '|' || ACC_ID || '|' || RC_REFDOC || '|' || "
                                   "RC_PRINTED || '|' || RC_POS FROM RECEIPT WHERE RC_STATE = 4"))
                  .toString(),
              QStringLiteral("2|1|30|ΤΠ000042|F|1"));
    EXPECT_EQ(value(QStringLiteral("SELECT LIST(S.IT_BARCODE || ':' || S.IS_QUANT) FROM ITEMSALE S JOIN RECEIPT R "
                                   "ON R.RC_ID = S.RC_ID AND R.RC_POS = S.IS_POS WHERE R.RC_STATE = 4"))
                  .toString(),
              QStringLiteral("B11:3.000"));
    // The payment moves to account 30 together with the header; its value stays that of the
    // source, 12.4 x 3.
    EXPECT_EQ(value(QStringLiteral("SELECT LIST(P.ACC_ID || ':' || P.PT_VALUE) FROM PAYMENT P JOIN RECEIPT R "
                                   "ON R.RC_ID = P.RC_ID AND R.RC_POS = P.PT_POS WHERE R.RC_STATE = 4"))
                  .toString(),
              QStringLiteral("30:37.200"));
    // The watermark ends on the version of the copy itself, not of the source. The copy is
    // therefore not above the mark when the next run looks for new documents.
    EXPECT_EQ(value(QStringLiteral("SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = 'LAST_PENDINGDOCID'")).toInt(),
              value(QStringLiteral("SELECT REC_VERSION FROM RECEIPT WHERE RC_STATE = 4")).toInt());

    const TTransferCopyResult second = run();
    EXPECT_EQ(second.Copied, 0) << "a second run creates nothing";
    // An edited source rises above the watermark again, but its copy is there: not copied twice.
    exec(QStringLiteral("UPDATE RECEIPT SET RC_COMMENT = 'Διορθώθηκε' WHERE RC_ID = %1").arg(source));
    const TTransferCopyResult edited = run();
    // The edited document is read as a source again and counted as skipped, so Sources equals
    // Copied plus Skipped here: 1 = 0 + 1.
    EXPECT_EQ(edited.Sources, 1);
    EXPECT_EQ(edited.Skipped, 1);
    EXPECT_EQ(edited.Copied, 0);
    EXPECT_EQ(copies(), 1);
}

// Every column of the copy's rows, from a source whose rows hold a value in every
// column: what the copy takes from the source, what it sets itself and what it leaves
// to the table's defaults.
TEST_F(TransferCopyTest, TheCopiedRowsKeepEveryColumn)
{
    const int source = transfer(3);
    // The values differ from what the copy is expected to set itself, for example RC_TRANSD = 'T'
    // against F and RC_CARDNUM = 3 against 0. A column wrongly taken from the source thus changes
    // the text compared below.
    exec(QStringLiteral(
             "UPDATE RECEIPT SET ACC2_ID = 10, ACC3_ID = 10, RC_OPERATOR = 5, RC_DISC = 1.5, RC_TOTNV2 = 2, "
             "RC_TOTNV3 = 3, RC_TOTNV4 = 4, RC_TOTNV5 = 5, RC_TOTNV6 = 6, RC_TOTNV7 = 7, RC_TOTNV8 = 8, "
             "RC_TOTFV1 = 11, RC_TOTFV2 = 12, RC_TOTFV3 = 13, RC_TOTFV4 = 14, RC_TOTFV5 = 15, RC_TOTFV6 = 16, "
             "RC_TOTFV7 = 17, RC_TOTFV8 = 18, RC_CURRENCY = 2, RC_CURRVALUE = 36.6, RC_TRANSD = 'T', RC2_ID = 99, "
             "RC2_POS = 2, RC_COMMENT = 'Μεταφορά', RC_MEMO = 'Σημείωμα', RC_CDATA = 'ΚΔ1', CA_POS = 3, SD_ID = 4, "
             "SL_ID = 6, TR_ID = 7, DLV_ID = 8, RC_DATE2 = '2026-03-12', RC_VEHICLE = 'ΙΚΑ1234', "
             "RC_BARCODE = 'RB1', RC_CARDNO = 'C77', RC_PTDEB = 1.25, RC_PTDEB2 = 2.25, RC_PTCRED = 3.25, "
             "RC_PTCRED2 = 4.25, RC_CARDNUM = 3, RC_CARDCNT = 'T', RC_REFMARK = 'ΑΝΑΦ', RC_AAHT = 'AAHT1', "
             "RC_ADAM = 'ADAM1', RC_BUDGET_TYPE = 2, RC_BUDGET_ID = 'BG1', RC_ORGUNIT_NAME = 'Μονάδα', "
             "RC_ORGUNIT_CODE = 'OU1', RC_UPDTIME = '2026-03-10 11:00:00', RC_UPLOADED = 1, ESHOP_ID = 9 "
             "WHERE RC_ID = %1")
             .arg(source));
    exec(QStringLiteral(
             "UPDATE ITEMSALE SET IS_QUANT2 = 1.5, IS_QUANT3 = 2.5, IS_QUANT4 = 3.5, IS_QUANT5 = 4.5, "
             "IS_STQUANT = 5.5, IS_PRICE = 10.25, IS_DISCP = 2.5, IS_DISC = 0.75, IS_TEMPDISCP1 = 1, "
             "IS_TEMPDISCP2 = 2, IS_TEMPDISCP3 = 3, IS_TEMPDISCP4 = 4, IS_TEMPVALUE = 29.5, VAT_CODE = '1', "
             "VAT_DATA = 24, SL_ID = 6, IS_COMMENT = 'Γραμμή', IS_REFDOC = 'ΤΠ41', IS_PFLAG = 2, "
             "IS_ADDONS = x'0102', IS_UPDTIME = '2026-03-10 11:00:00' WHERE RC_ID = %1")
             .arg(source));
    // The card and cheque columns are expected in the copy, but the PT_TRANSACTIONINFO,
    // PT_TERMINALINFO and PT_PRV_ columns are not: those details stay with the original payment.
    exec(QStringLiteral(
             "UPDATE PAYMENT SET PM_ID = 2, PT_CURRVALUE = 36.6, BK_ID = 3, PT_CHECKDATE = '2026-04-01', "
             "PT_CARDNO = '4111', PT_CARDNAME = 'VISA', PT_INSTALMENT = 3, CC_ID = 4, "
             "PT_TRANSACTIONINFO = 'TI', PT_TERMINALINFO = 'TE', PT_PRV_SIGNATURE = 'SIG', "
             "PT_PRV_TRANSACTIONID = 'TX', PT_PRV_TERMINALID = 'TID' WHERE RC_ID = %1")
             .arg(source));

    const TTransferCopyResult copied = run();
    ASSERT_FALSE(copied.Failed) << copied.Error.toStdString();
    // Stops the test here if there is no copy, since the RC_ID read next would be meaningless.
    ASSERT_EQ(copied.Copied, 1);
    const int copy = value(QStringLiteral("SELECT RC_ID FROM RECEIPT WHERE RC_STATE = 4")).toInt();
    // The whole rows are compared as text, so a newly copied column has to be added here in its
    // place. The header and payment take account 30, while the line keeps the source's account 10.
    // RC_NO stays 000042 and RC_REFDOC repeats it with the series. Columns filled in the source
    // but absent here, such as RC_BARCODE, IS_QUANT3 or RC2_ID, are not carried over. The update
    // times show only as <set>, which is why they are checked separately below.
    EXPECT_EQ(StoredDocumentRows(DataMod->IBTransaction, copy, 1),
              (QStringList{
                  QStringLiteral(
                      "RECEIPT: RC_ID=2; RC_POS=1; RC_DATE=2026-03-10; RC_TIME=10:00:00.000; RC_KIND=1; DS_ID=10; "
                      "RC_NO=000042; ACC_ID=30; ACC2_ID=10; RC_OPERATOR=5; RC_STATE=4; RC_VALUE=37.200; RC_DISC=1.500; "
                      "RC_TOTNV1=30.000; RC_TOTNV2=2.000; RC_TOTNV3=3.000; RC_TOTNV4=4.000; RC_TOTNV5=5.000; "
                      "RC_TOTNV6=6.000; RC_TOTNV7=7.000; RC_TOTNV8=8.000; RC_TOTFV1=11.000; RC_TOTFV2=12.000; "
                      "RC_TOTFV3=13.000; RC_TOTFV4=14.000; RC_TOTFV5=15.000; RC_TOTFV6=16.000; RC_TOTFV7=17.000; "
                      "RC_TOTFV8=18.000; RC_CURRENCY=2; RC_CURRVALUE=36.600; RC_VATFLAG=1; RC_PRINTED=F; "
                      "RC_TRANSD=F; RC_REFDOC=ΤΠ000042; RC_COMMENT=Μεταφορά; RC_MEMO=Σημείωμα; RC_CDATA=ΚΔ1; "
                      "CA_POS=3; PA_ID=0; SD_ID=4; SL_ID=6; WH_ID=2; WH_ID2=1; TR_ID=7; DLV_ID=8; "
                      "RC_DATE2=2026-03-12; RC_VEHICLE=ΙΚΑ1234; RC_CARDNO=C77; RC_PTDEB=1.25; RC_PTDEB2=2.25; "
                      "RC_PTCRED=3.25; RC_PTCRED2=4.25; RC_CARDNUM=0; RC_UPDTIME=<set>; REC_VERSION=4"),
                  QStringLiteral(
                      "ITEMSALE: IS_ID=2; RC_ID=2; IS_POS=1; IS_KIND=1; IP_ID=11; IT_BARCODE=B11; IS_QUANT=3.000; "
                      "IS_QUANT2=1.50; IS_PRICE=10.2500; IS_DISCP=2.5; IS_DISC=0.75; IS_NETVALUE=30.000; "
                      "IS_VALUE=37.20; VAT_CODE=1; IS_DATE=2026-03-10; IS_TIME=10:00:00.000; ACC_ID=10; "
                      "IS_COMMENT=Γραμμή; IS_PFLAG=2; IS_ADDONS=0102; IS_UPDTIME=<set>; REC_VERSION=3"),
                  QStringLiteral(
                      "PAYMENT: PT_ID=2; RC_ID=2; PT_POS=1; PK_ID=41; PM_ID=2; PT_VALUE=37.200; PT_CURRVALUE=36.600; "
                      "PT_DATE=2026-03-10; PT_TIME=10:00:00.000; ACC_ID=30; BK_ID=3; PT_CHECKDATE=2026-04-01; "
                      "PT_CARDNO=4111; PT_CARDNAME=VISA; PT_INSTALMENT=3; CC_ID=4; REC_VERSION=3")}));
    // The time stamps are the source's, not the server's.
    EXPECT_EQ(StoredRows(DataMod->IBTransaction,
                         QStringLiteral("SELECT R.RC_UPDTIME, S.IS_UPDTIME FROM RECEIPT R JOIN ITEMSALE S "
                                        "ON S.RC_ID = R.RC_ID AND S.IS_POS = R.RC_POS WHERE R.RC_ID = :RC_ID"),
                         {{QStringLiteral("RC_ID"), copy}}),
              QStringList{QStringLiteral("RC_UPDTIME=2026-03-10T11:00:00.000; IS_UPDTIME=2026-03-10T11:00:00.000")});
}

// Proves that a run is all or nothing: the two copies made before the error must vanish with the
// third, and the watermark must not move, or the next run would pass over those documents.
TEST_F(TransferCopyTest, AnErrorOnTheThirdOfFiveTransfersKeepsNoCopyOfThatRun)
{
    for (int i = 1; i <= 5; ++i)
        transfer(i);
    // Quantities 1 to 5 identify the transfers, so the error strikes the third. The EXISTS test
    // limits it to lines whose header is already stored with state 4, which means the copier has
    // to write the header before its lines.
    exec(QStringLiteral("CREATE TRIGGER TEST_FAILING_COPY FOR ITEMSALE ACTIVE BEFORE INSERT POSITION 9 AS "
                        "BEGIN IF (NEW.IS_QUANT = 3 AND NEW.IS_POS = 1 AND EXISTS (SELECT 1 FROM RECEIPT R "
                        "WHERE R.RC_ID = NEW.RC_ID AND R.RC_STATE = 4)) THEN NEW.IS_QUANT = 1 / 0; END"));
    int reported = 0;
    TTransferCopy copy(station->Connection, 1);
    // The callback refers to the local counter, so both must live until Run returns. The total is
    // known from the start and stays 5 in each call.
    copy.Progress = [&](int done, int total) {
        reported = done;
        EXPECT_EQ(total, 5);
    };
    const TTransferCopyResult failed = copy.Run();
    EXPECT_TRUE(failed.Failed);
    EXPECT_FALSE(failed.Error.isEmpty());
    // Progress is reported after a document is copied: 1 and 2 arrive, and the failing third is
    // never announced.
    EXPECT_EQ(reported, 2);
    EXPECT_EQ(copies(), 0);
    EXPECT_TRUE(value(QStringLiteral("SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = 'LAST_PENDINGDOCID'")).isNull());

    // With the trigger gone the same five sources are found again, which shows that the failed run
    // left no trace that would hide them.
    exec(QStringLiteral("DROP TRIGGER TEST_FAILING_COPY"));
    const TTransferCopyResult repeated = run();
    EXPECT_FALSE(repeated.Failed) << repeated.Error.toStdString();
    EXPECT_EQ(repeated.Copied, 5);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE S JOIN RECEIPT R ON R.RC_ID = S.RC_ID "
                                   "AND R.RC_POS = S.IS_POS WHERE R.RC_STATE = 4"))
                  .toInt(),
              5);
}

// Deletion is all or nothing for each document, not for the list: the failure of one header
// restores its own lines and payments, and the next document is still deleted.
TEST_F(TransferCopyTest, AListedDocumentWhoseHeaderCannotBeDeletedKeepsItsLinesAndPayments)
{
    const int kept = transfer(1);
    const int gone = transfer(2);
    // Only the header of the first document refuses deletion; its lines and payments could be
    // removed, and would be lost if that part were not undone.
    exec(QStringLiteral("CREATE TRIGGER TEST_FAILING_DELETE FOR RECEIPT ACTIVE BEFORE DELETE POSITION 9 AS "
                        "DECLARE X INTEGER; BEGIN IF (OLD.RC_ID = %1) THEN X = 1 / 0; END")
             .arg(kept));
    fb::Transaction &transaction = station->Transaction;
    // The texts given here come back for the documents that could not be deleted, so the caller
    // can name them to the user.
    const QStringList left = DeleteListedDocuments(
        transaction, {{kept, 1, QStringLiteral("ΤΠ000042")}, {gone, 1, QStringLiteral("ΤΠ000043")}});
    // The caller commits, and the transaction must still be usable after the failed delete for the
    // second document's removal to be kept.
    transaction.commit();
    EXPECT_EQ(left, QStringList{QStringLiteral("ΤΠ000042")});
    // Each transfer has one header, one line and one payment, so the count is 1 in all three
    // tables for the kept document and 0 for the deleted one.
    for (const char *table : {"RECEIPT WHERE RC_ID = %1", "ITEMSALE WHERE RC_ID = %1", "PAYMENT WHERE RC_ID = %1"}) {
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table).arg(kept)).toInt(), 1)
            << table;
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table).arg(gone)).toInt(), 0)
            << table;
    }
}

} // namespace
