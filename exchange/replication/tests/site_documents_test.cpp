#include "transferfixture.h"

#include <documents/import/HeadlessDocument.h>

#include <testsupport/datamodfixture.h>

#include <QDate>

#include <memory>
#include <utility>

namespace {

// A branch (site 17, slot 1) and its head office (site 1, slot 2), each with the same
// item, customer and sales series, and the head office's DataMod. Documents saved at
// each site through the headless save of the retail-chain import travel to the head
// office by the transfer of the sales documents.
class SiteDocumentsTest : public TransferTest
{
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        dataMod = std::make_unique<ScopedDataMod>(targetDb.path());
        for (const auto &[db, site] :
            { std::pair<TIBData *, int> { &source, 17 }, std::pair<TIBData *, int> { &target, 1 } }) {
            Exec(*db,
                QStringLiteral("UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_INT) VALUES ('SERIALID', %1) "
                               "MATCHING (PRM_NAME)")
                    .arg(site));
            Exec(*db,
                QStringLiteral(
                    "INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, '1', 24, 13)"));
            Exec(*db,
                QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                               "VALUES (1, 'I1', 'Είδος', 'Είδος', 1, CURRENT_DATE)"));
            Exec(*db,
                QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1) "
                               "VALUES (11, 1, 'B11', 10, CURRENT_DATE - 1)"));
            Exec(*db,
                QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) "
                               "VALUES (60, 2, 'C001', 'Πελάτης')"));
            Exec(*db,
                QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, "
                               "DS_FLAG, DS_PRINTMODE) VALUES (10, 'ΤΠ', 'Τιμολόγιο', 1, 0, 'T', 0, 4)"));
        }
    }

    void TearDown() override
    {
        dataMod.reset();
        TransferTest::TearDown();
    }

    // A sale of quantity pieces of B11 saved at the site; its RC_ID.
    static int SaveSale(TIBData &db, double quantity)
    {
        THeadlessDocument document(db.IBTransaction, 2);
        document.StartDocument(QDate(2026, 3, 10), QStringLiteral("ΤΠ"), QString(), QStringLiteral("C001"));
        EXPECT_TRUE(document.EnterBarcode(QStringLiteral("B11")));
        document.SetQuantity(quantity);
        document.PostLine();
        QString message;
        EXPECT_TRUE(document.SaveDocument(message)) << message.toStdString();
        if (db.IBTransaction.isActive())
            db.IBTransaction.commitRetaining();
        return Count(db, QStringLiteral("SELECT MAX(RC_ID) FROM RECEIPT"));
    }

    // "RC_POS value lines" of a stored document, its lines' quantities summed.
    static QString Stored(TIBData &db, int rcId, int rcPos)
    {
        return Value(db,
            QStringLiteral("SELECT R.RC_POS || ' ' || CAST(R.RC_VALUE AS NUMERIC(12,2)) || ' ' || "
                           "(SELECT CAST(SUM(S.IS_QUANT) AS NUMERIC(12,3)) FROM ITEMSALE S "
                           "WHERE S.RC_ID = R.RC_ID AND S.IS_POS = R.RC_POS) "
                           "FROM RECEIPT R WHERE R.RC_ID = %1 AND R.RC_POS = %2")
                .arg(rcId)
                .arg(rcPos))
            .toString();
    }

    std::unique_ptr<ScopedDataMod> dataMod;
};

// Each site's documents carry its own number: a branch document whose RC_ID is a head
// office sale's arrives beside it, and the head office's next sale is not refused by
// the branch document that holds its next RC_ID.
TEST_F(SiteDocumentsTest, BranchDocumentsNeitherOverwriteNorBlockTheHeadOfficesSales)
{
    const int headSale = SaveSale(target, 3);
    const QString headBefore = Stored(target, headSale, 1);
    ASSERT_TRUE(headBefore.startsWith(QStringLiteral("1 "))) << headBefore.toStdString();

    // The branch's counter stands where the head office's does.
    Exec(source, QStringLiteral("ALTER SEQUENCE RECEIPT_SEQ RESTART WITH %1").arg(headSale - 1));
    ASSERT_EQ(SaveSale(source, 1), headSale);
    ASSERT_EQ(SaveSale(source, 2), headSale + 1);
    const QString branchFirst = Stored(source, headSale, 17);
    const QString branchSecond = Stored(source, headSale + 1, 17);
    ASSERT_TRUE(branchFirst.startsWith(QStringLiteral("17 ")))
        << "saved as the branch's: " << branchFirst.toStdString();
    ASSERT_TRUE(branchSecond.startsWith(QStringLiteral("17 "))) << branchSecond.toStdString();

    Select(QStringLiteral("RECEIPT,2"));
    ASSERT_TRUE(RunOk());
    EXPECT_EQ(Stored(target, headSale, 1), headBefore) << "the head office's sale is untouched";
    EXPECT_EQ(Stored(target, headSale, 17), branchFirst);
    EXPECT_EQ(Stored(target, headSale + 1, 17), branchSecond);
    EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM RECEIPT")), 3);
    EXPECT_FALSE(HasMessageStarting(QStringLiteral("  Μεταβολή"))) << Messages();

    // The head office's next sale takes the RC_ID the branch's second document has.
    EXPECT_EQ(SaveSale(target, 4), headSale + 1);
    EXPECT_TRUE(Stored(target, headSale + 1, 1).startsWith(QStringLiteral("1 ")));
    EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM RECEIPT")), 4);
}

} // namespace
