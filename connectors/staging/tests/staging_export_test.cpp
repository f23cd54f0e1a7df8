#include "stagingpeer.h"

#include <connectors/erp/ConnectorSettings.h>
#include <connectors/odbc/OdbcConnection.h>
#include <connectors/odbc/OdbcStatement.h>

#include <core/data/DataMod.h>

#include <gtest/gtest.h>

using namespace ConnectorSettings;

// A trade document 23-AB-000017 and a retail receipt of 1 December 2026 at
// branch 1 (cash desk 1); item "I1" and an item whose code is too long for the
// peer's SM_I_DocumentRetail (8 characters).
class StagingExportTest : public StagingPeerTest
{
protected:
    void SetUp() override
    {
        StagingPeerTest::SetUp();
        if (IsSkipped())
            return;
        exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, 'A', 24, 24)"));
        exec(QStringLiteral("INSERT INTO VATREF (VR_ID, RM_ID, VR_DATA, VAT_ID) VALUES (1, 7, '1', 1)"));
        exec(QStringLiteral("INSERT INTO CASH (CA_ID, CA_POS, BR_ID) VALUES (1, 1, 1)"));
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_TYPE, ACC_NAME, ACC_VATFLAG) "
                            "VALUES (10, 'C10', 2, 'Πελάτης', 1)"));
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                            "VALUES (1, 'I1', 'Είδος', 'Είδος', 1, CURRENT_DATE)"));
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                            "VALUES (2, 'LONGCODE123', 'Μακρύ', 'Μακρύ', 1, CURRENT_DATE)"));
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1) "
                            "VALUES (1, 1, '111', 5, CURRENT_DATE)"));
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1) "
                            "VALUES (2, 2, '222', 3, CURRENT_DATE)"));
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID) VALUES (7, 'AB', 23)"));
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID) VALUES (8, 'ΑΛ', 0)"));
        document(1, 23, 7, QStringLiteral("000017"));
        line(1, 1, 1, 2, 10, 12.4);
        document(2, 0, 8, QStringLiteral("000001"));
        line(2, 2, 1, 1, 5, 6.2);
        line(3, 2, 2, 1, 3, 3.72);
        storeSettings([](TBinaryRecord &record) {
            record.SetText(ZeuxiSeriesCell(7, 0), Layout::ZeuxiCellCapacity, QStringLiteral("ΤΔΑ"));
        });
        connect();
        exchange->Date1 = exchange->Date2 = QDate(2026, 12, 1);
    }

    static void document(int id, int kind, int series, const QString &number)
    {
        exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, "
                            "RC_STATE, RC_VATFLAG, RC_PRINTED, PA_ID) VALUES (%1, 1, DATE '2026-12-01', '10:00', %2, %3, "
                            "'%4', 10, 0, 1, 'F', 0)")
                 .arg(id)
                 .arg(kind)
                 .arg(series)
                 .arg(number));
    }
    static void line(int id, int document, int priceRow, double quantity, double net, double gross)
    {
        exec(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IP_ID, IS_KIND, IS_QUANT, IS_PRICE, "
                            "IS_NETVALUE, IS_VALUE, VAT_CODE, IS_DATE, IS_TIME, ACC_ID) VALUES (%1, %2, 1, %3, 0, %4, "
                            "5, %5, %6, 'A', DATE '2026-12-01', '10:00', 10)")
                 .arg(id)
                 .arg(document)
                 .arg(priceRow)
                 .arg(quantity)
                 .arg(net)
                 .arg(gross));
    }
};

TEST_F(StagingExportTest, ATradeDocumentGoesOutUnderItsProgramCode)
{
    EXPECT_FALSE(exchange->RunTradeDocumentsExport());
    EXPECT_EQ(pgRows(QStringLiteral("SELECT SiteCode, EntersoftDocType, OrvantaDocCode, CustomerCode, LineNumber, "
                                    "ItemCode, Quantity, CANCEL_DocCode, OrvantaTransDocCode FROM SM_I_DocumentTrade")),
              QStringList{QStringLiteral("1|ΤΔΑ|23-AB-000017|C10|1|I1|2|<null>|")});
}

TEST_F(StagingExportTest, CustomersGoOutWithTheirRegimeAndASecondRunLeavesTheSameRows)
{
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_TYPE, ACC_NAME, ACC_VATFLAG) VALUES "
                        "(11, 'C0', 2, 'Απαλλασσόμενος', 0)"));
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_TYPE, ACC_NAME, ACC_VATFLAG) VALUES "
                        "(12, 'C2', 2, 'Νησιά', 2)"));
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_TYPE, ACC_NAME, ACC_VATFLAG) VALUES "
                        "(13, 'S1', 1, 'Προμηθευτής', 1)"));
    const QStringList expected{QStringLiteral("C0|Απαλλασσόμενος|4"), QStringLiteral("C10|Πελάτης|0"),
                               QStringLiteral("C2|Νησιά|1")};
    for (int run = 0; run < 2; ++run) {
        EXPECT_FALSE(exchange->RunCustomerExport());
        EXPECT_EQ(pgRows(QStringLiteral("SELECT Code, Name, VATStatus FROM SM_I_Customer ORDER BY Code")), expected)
            << "run " << run;
    }
}

TEST_F(StagingExportTest, ARowTooLongForItsColumnIsListedAndTheOthersGoIn)
{
    EXPECT_TRUE(exchange->RunRetailSalesExport());
    EXPECT_EQ(pgRows(QStringLiteral("SELECT SiteCode, RetailType, ItemCode, Quantity, NetValue, VATCAtegoryCode "
                                    "FROM SM_I_DocumentRetail")),
              QStringList{QStringLiteral("1|0|I1|1|5|1")});
    ASSERT_EQ(exchange->Errors.size(), 1);
    EXPECT_EQ(exchange->Errors[0].Barcode, QStringLiteral("LONGCODE123"));
    EXPECT_FALSE(exchange->Errors[0].Comment.isEmpty());
}

TEST_F(StagingExportTest, ATableThatCannotBeEmptiedGetsNoRows)
{
    pg(QStringLiteral("INSERT INTO SM_I_Customer (Code, Name, VATStatus) VALUES ('OLD', 'Παλιός', 0)"));
    pg(QStringLiteral("CREATE FUNCTION %1.refuse_delete() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'locked'; END $$ "
                      "LANGUAGE plpgsql")
           .arg(schema));
    pg(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON SM_I_Customer FOR EACH STATEMENT "
                      "EXECUTE FUNCTION %1.refuse_delete()")
           .arg(schema));
    EXPECT_TRUE(exchange->RunCustomerExport());
    EXPECT_EQ(pgRows(QStringLiteral("SELECT Code FROM SM_I_Customer")), QStringList{QStringLiteral("OLD")});
    ASSERT_EQ(exchange->Errors.size(), 1);
    EXPECT_EQ(exchange->Errors[0].Barcode, QStringLiteral("SM_I_Customer"));
}

TEST_F(StagingExportTest, WhileAnExportRunsOtherConnectionsSeeThePreviousContent)
{
    pg(QStringLiteral("INSERT INTO SM_I_DocumentRetail_Z (SiteCode, VatCode) VALUES ('OLD', '1')"));
    ASSERT_TRUE(connector->ClearDocumentRetailZ());
    for (int i = 0; i <= TZeuxiRemoteDbaseDM::BatchRows; ++i)
        connector->InsertDocumentRetailZ(TZDocumentRetailZRec{QStringLiteral("NEW"), QDate(2026, 12, 1),
                                                              QStringLiteral("1"), 1, 2});
    EXPECT_EQ(pgRows(QStringLiteral("SELECT SiteCode, COUNT(*) FROM SM_I_DocumentRetail_Z GROUP BY SiteCode")),
              QStringList{QStringLiteral("OLD|1")});
    EXPECT_TRUE(connector->FinishExport());
    EXPECT_EQ(pgRows(QStringLiteral("SELECT SiteCode, COUNT(*) FROM SM_I_DocumentRetail_Z GROUP BY SiteCode")),
              QStringList{QStringLiteral("NEW|%1").arg(TZeuxiRemoteDbaseDM::BatchRows + 1)});
}

TEST_F(StagingExportTest, TheRetailExportsGroupByDayBranchAndCategory)
{
    pg(QStringLiteral("ALTER TABLE SM_I_DocumentRetail ALTER COLUMN ItemCode TYPE VARCHAR(25)"));
    exec(QStringLiteral("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PM_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID) "
                        "VALUES (1, 2, 1, 1, 3, 9.92, DATE '2026-12-01', '10:00', 10)"));
    TBinaryRecord &settings = connector->Settings;
    settings.SetText(ZeuxiPayModeCell(3), Layout::ZeuxiCellCapacity, QStringLiteral("ΜΕΤ"));
    EXPECT_FALSE(exchange->RunRetailSalesExport());
    EXPECT_FALSE(exchange->RunRetailVatExport());
    EXPECT_FALSE(exchange->RunRetailCollectionsExport());
    EXPECT_EQ(pgRows(QStringLiteral("SELECT LineNumber, ItemCode FROM SM_I_DocumentRetail ORDER BY ItemCode")),
              (QStringList{QStringLiteral("1|I1"), QStringLiteral("2|LONGCODE123")}));
    EXPECT_EQ(pgRows(QStringLiteral("SELECT SiteCode, RegDate, VatCode, ROUND(VATValue::numeric, 2), NetValue "
                                    "FROM SM_I_DocumentRetail_Z")),
              QStringList{QStringLiteral("1|2026-12-01T00:00:00.000|1|1.92|8")});
    EXPECT_EQ(pgRows(QStringLiteral("SELECT SiteCode, Value, PaymentMethodCode FROM SM_I_DocumentRetail_C")),
              QStringList{QStringLiteral("1|9.92|ΜΕΤ")});
}
