/*
 * Runs the staging imports against a PostgreSQL peer and a Firebird site database, then compares
 * stored rows, counters and error lines with literal values. The fixtures build on each other: the
 * peer, the site's VAT category, then warehouses, series and delivery notes. A test stores
 * settings before it connects, since the connection string is among them, fills the SM_O_ tables
 * through pg() and runs an import on the shared exchange. A repeated import follows reopen() or
 * connect(), and its counters are expected to be its own. The last two tests need no database.
 */
#include <testsupport/staging/stagingpeer.h>

#include <connectors/erp/ConnectorSettings.h>

#include <core/data/DataMod.h>
#include <core/db/fbtransaction.h>

#include <testsupport/storedrows.h>

#include <QDate>
#include <QThread>

#include <testsupport/heldinserts.h>

#include <gtest/gtest.h>


using namespace ConnectorSettings;

namespace {

// The 20 values after VALUES go by position, so they must keep this order. Most numbers travel as
// text, which lets a test store '12,50', 'abc' or 'NaN' where a number is expected.
const QString ItemColumns = QStringLiteral(
    "INSERT INTO SM_O_Item (Code, AlternativeCode, Description, AlternativeDescription, Barcode, MainMU, VATCategory, "
    "RetailPrice, Price, AltMURelation, Inactive, SupplierCode, SupplierItemCode, PriceCost, WeightMU, "
    "WeightMURelation, PLU, FamilyCode, Marketing, Points) VALUES ");

// One SM_O_Item row: code, barcode, retail price, inactive flag.
QString itemRow(const QString &code, const QString &barcode, const QString &price, int inactive = 0)
{
    // The three texts are filled in one pass, each %1 with the code; the later arg() then takes
    // the only mark left, %4. Code I1 gives PI1 as its alternative code.
    return ItemColumns
           + QStringLiteral("('%1', 'P%1', 'Είδος %1', 'Δεύτερη %1', '%2', '01', '1', '%3', '2.00', '1', %4, '', "
                            "'', '0', '', '0', NULL, '', '', NULL)")
                 .arg(code, barcode, price)
                 .arg(inactive);
}

} // namespace

// The site's VAT category A, known to the ERP as "1".
class StagingSiteTest : public StagingPeerTest
{
protected:
    void SetUp() override
    {
        StagingPeerTest::SetUp();
        // A skip in the base set-up returns only from there, so without this test the VAT row
        // would still be written.
        if (IsSkipped())
            return;
        addSiteVat();
    }
};

TEST_F(StagingPeerTest, ItemRowsAreReadByNameCutToTheirWidthsAndStopAtAnUnreadableColumn)
{
    storeSettings();
    connect();
    ASSERT_TRUE(exchange->Connected) << warnings.join(u'|').toStdString();
    // The code has 30 characters and the field holds 25, so Z1234 is cut off. The other odd values
    // each try one conversion: a comma in the price, an 'x' for a relation, a NULL PLU and points
    // that are no number.
    pg(ItemColumns + QStringLiteral(
           "('ABCDEFGHIJKLMNOPQRSTUVWXYZ1234', 'PARENT', 'Γάλα', NULL, '520', '02', '1', '12,50', '3.25', 'x', 1, "
           "'S1', 'SC', '1.5', 'KG', '2', NULL, 'F1', 'M', 'abc')"));
    pg(ItemColumns + QStringLiteral("('B', '', 'Ψωμί', 'Άρτος', '521', '01', '1', '1', '1', '1', 0, 'S2', '', '0', "
                                    "'', 'x', '7', 'F2', 'M', '5')"));
    QList<TZItemRec> rows;
    int done = 0;
    // The connector hands over each row in its one ItemRec, so the handler has to copy it before
    // the next row arrives.
    connector->OnItem = [&](TRemoteDbaseDM &) { rows << connector->ItemRec; };
    connector->OnReadDone = [&](TRemoteDbaseDM &) { ++done; };
    connector->ReadItems();
    EXPECT_EQ(done, 1);
    ASSERT_EQ(rows.size(), 2);
    const TZItemRec &weighed = rows[0];
    EXPECT_EQ(weighed.Code, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"));
    EXPECT_EQ(weighed.Description2, QStringLiteral("Γάλα")) << "NULL AlternativeDescription";
    EXPECT_EQ(weighed.ItemType, 2);
    EXPECT_EQ(weighed.RetailPrice, 12.5) << "number from text with a comma";
    EXPECT_EQ(weighed.Price, 3.25);
    EXPECT_EQ(weighed.AltMURelation, 0) << "not a number";
    // Inactive 1 in the staging row becomes the site's letter C; 0 becomes A.
    EXPECT_EQ(weighed.Active, QStringLiteral("C"));
    EXPECT_EQ(weighed.SecondUnitCode, QStringLiteral("10"));
    EXPECT_EQ(weighed.PLU, 0) << "NULL PLU";
    EXPECT_EQ(weighed.Points, 0) << "Points not a number";
    EXPECT_EQ(weighed.FamilyCode, QStringLiteral("F1"));
    // An unreadable WeightMURelation leaves it and every later field zero; the row still arrives.
    const TZItemRec &broken = rows[1];
    EXPECT_EQ(broken.Description2, QStringLiteral("Άρτος"));
    EXPECT_EQ(broken.ItemType, 0);
    // SupplierCode stands before the unreadable column and is kept. PLU 7, family F2 and points 5
    // stand after it in the staging row and are lost. An 'x' in AltMURelation, as in the first
    // row, zeroes that field alone.
    EXPECT_EQ(broken.SupplierCode, QStringLiteral("S2"));
    EXPECT_EQ(broken.WeightMURelation, 0);
    EXPECT_EQ(broken.PLU, 0);
    EXPECT_EQ(broken.FamilyCode, QString());
    EXPECT_EQ(broken.Points, 0);
}

TEST_F(StagingPeerTest, ReadersWithoutAHandlerOrWithoutATableStillEndTheirRead)
{
    storeSettings();
    connect();
    pg(itemRow(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("1")));
    int done = 0;
    connector->OnReadDone = [&](TRemoteDbaseDM &) { ++done; };
    // With no handler the rows have nowhere to go, yet the read must still report its end: a
    // caller may be waiting on OnReadDone.
    connector->OnItem = nullptr;
    EXPECT_NO_THROW(connector->ReadItems());
    EXPECT_EQ(done, 1);
    pg(QStringLiteral("DROP TABLE SM_O_ItemFamily"));
    // A handler is set this time, so that the error below comes from the dropped table and not
    // from an absent handler.
    connector->OnItemFeature[0] = [](TRemoteDbaseDM &) {};
    EXPECT_ANY_THROW(connector->ReadItemFamilies());
    // The second call to OnReadDone came although the read threw, and Running was put back, so a
    // failed read does not leave the connector looking busy.
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(connector->Running);
}

TEST_F(StagingPeerTest, WithoutRemoteRowSevenTheDriverWarnsAndNothingRuns)
{
    // No settings were stored before this, which is what leaves the driver without its row.
    connect();
    EXPECT_FALSE(exchange->Connected);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_FALSE(warnings[0].isEmpty());
    // A Run method returns true when it failed. Here it returns false though nothing was done, so
    // a caller has to look at Connected to tell the two apart.
    EXPECT_FALSE(exchange->RunItemImport()) << "the item import needs the connection and reports nothing";
    EXPECT_EQ(exchange->Counter[10], 0);
}

TEST_F(StagingPeerTest, TheConnectionStringReachesNoWarning)
{
    storeSettings([](TBinaryRecord &record) {
        // No data source has this name, so connecting fails and a warning is raised. The string
        // holds a password, which must not travel into that text.
        record.SetText(Layout::ZeuxiPath, Layout::ZeuxiPathCapacity,
                       QStringLiteral("DSN=NoSuchStagingSource;UID=u;PWD=secret-staging-word"));
    });
    connect();
    EXPECT_FALSE(exchange->Connected);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_FALSE(warnings[0].contains(QStringLiteral("secret-staging-word")));
}

TEST_F(StagingSiteTest, TwoBarcodesOfOneCodeMakeOneItemAndASecondRunWritesNothing)
{
    storeSettings();
    connect();
    // Two staging rows share code I1 and differ in barcode: the first makes the item, the second
    // only adds a price row to it.
    pg(itemRow(QStringLiteral("I1"), QStringLiteral("111"), QStringLiteral("10")));
    pg(itemRow(QStringLiteral("I1"), QStringLiteral("112"), QStringLiteral("0")));
    EXPECT_FALSE(exchange->RunItemImport()) << exchange->Errors.value(0).Comment.toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_CODE='I1'")).toInt(), 1);
    // A price of 0 leaves IP_PRICEDATE empty. IIF over 'no' and 'yes' gives a text of fixed width
    // three, hence the blank after "no" in the expected row.
    EXPECT_EQ(StoredRows(DataMod->IBTransaction,
                         QStringLiteral("SELECT IT_BARCODE, IP_PRICE, VAT_CODE, IP_ACTIVE, IP_UPDATETYPE, "
                                        "IIF(IP_PRICEDATE IS NULL, 'no', 'yes') AS DATED FROM ITEMPRICE ORDER BY 1")),
              (QStringList{QStringLiteral("IT_BARCODE=111; IP_PRICE=10.0000; VAT_CODE=A; IP_ACTIVE=A; IP_UPDATETYPE=7; DATED=yes"),
                           QStringLiteral("IT_BARCODE=112; IP_PRICE=0.0000; VAT_CODE=A; IP_ACTIVE=A; IP_UPDATETYPE=7; DATED=no ")}));
    // Counters 0 and 10 tell what was read, one item and two barcodes; 1 and 11 tell what was
    // written. The repeated run below shows the difference: the first two come out the same, the
    // others stay at 0.
    EXPECT_EQ(exchange->Counter[0], 1);
    EXPECT_EQ(exchange->Counter[10], 2);
    EXPECT_EQ(exchange->Counter[1], 1);
    EXPECT_EQ(exchange->Counter[11], 2);

    reopen();
    EXPECT_FALSE(exchange->RunItemImport());
    EXPECT_EQ(exchange->Counter[0], 1);
    EXPECT_EQ(exchange->Counter[10], 2);
    // These are the counters of written or changed rows; a single one above 0 would mean that
    // unchanged data was stored again.
    for (int written : {1, 2, 9, 11, 12, 13, 19, 4, 14})
        EXPECT_EQ(exchange->Counter[size_t(written)], 0) << "counter " << written;
}

TEST_F(StagingSiteTest, AChangedRetailPriceUpdatesEveryRowOfTheBarcodeUnderPrices)
{
    storeSettings();
    connect();
    pg(itemRow(QStringLiteral("I1"), QStringLiteral("111"), QStringLiteral("10")));
    ASSERT_FALSE(exchange->RunItemImport());
    // An older price row of the barcode, no longer in force.
    exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1, IP_DATEVALID2) "
                        "SELECT 900, IT_ID, '111', 8, DATE '2020-01-01', DATE '2020-12-31' FROM ITEM WHERE IT_CODE='I1'"));
    // Emptied first, so that a "yes" in the result can only come from the update.
    exec(QStringLiteral("UPDATE ITEMPRICE SET IP_PRICEDATE = NULL"));
    pg(QStringLiteral("UPDATE SM_O_Item SET RetailPrice = '12.5'"));
    reopen();
    EXPECT_FALSE(exchange->RunItemImport());
    // The counter goes up once for the barcode, although two ITEMPRICE rows change from 10 and 8
    // to 12.5.
    EXPECT_EQ(exchange->Counter[13], 1);
    EXPECT_EQ(exchange->Counter[12], 0);
    EXPECT_EQ(StoredRows(DataMod->IBTransaction,
                         QStringLiteral("SELECT IP_PRICE, IIF(IP_PRICEDATE IS NULL, 'no', 'yes') AS DATED "
                                        "FROM ITEMPRICE WHERE IT_BARCODE='111' ORDER BY IP_ID")),
              (QStringList{QStringLiteral("IP_PRICE=12.5000; DATED=yes"), QStringLiteral("IP_PRICE=12.5000; DATED=yes")}));
}

TEST_F(StagingSiteTest, AnItemTheErpNoLongerListsBecomesInactiveWithItsPriceRows)
{
    exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, IT_ACTIVE, REC_DATE) "
                        "VALUES (500, 'OLD', 'Παλιό', 'Παλιό', 1, 'A', CURRENT_DATE)"));
    exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_ACTIVE, IP_DATEVALID1) "
                        "VALUES (500, 500, '999', 1, 'A', CURRENT_DATE)"));
    storeSettings();
    connect();
    // The ERP must list at least one item, or the import would leave OLD alone, as the next test
    // shows.
    pg(itemRow(QStringLiteral("I1"), QStringLiteral("111"), QStringLiteral("10")));
    EXPECT_FALSE(exchange->RunItemImport());
    EXPECT_EQ(value(QStringLiteral("SELECT IT_ACTIVE FROM ITEM WHERE IT_ID=500")).toString(), QStringLiteral("C"));
    EXPECT_EQ(value(QStringLiteral("SELECT IP_ACTIVE FROM ITEMPRICE WHERE IP_ID=500")).toString(), QStringLiteral("C"));
    // Counter 4 is for the item and 14 for its price row, the same step of ten as between 1 and
    // 11.
    EXPECT_EQ(exchange->Counter[4], 1);
    EXPECT_EQ(exchange->Counter[14], 1);
    EXPECT_EQ(value(QStringLiteral("SELECT IT_ACTIVE FROM ITEM WHERE IT_CODE='I1'")).toString(), QStringLiteral("A"));
}

TEST_F(StagingSiteTest, NoItemIsMadeInactiveWhenTheErpGaveNoRowOrTheWorkTableFailed)
{
    // OLD is the item at risk: it is active and the ERP never lists it in this test.
    exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, IT_ACTIVE, REC_DATE) "
                        "VALUES (500, 'OLD', 'Παλιό', 'Παλιό', 1, 'A', CURRENT_DATE)"));
    storeSettings();
    connect();
    // SM_O_Item being refilled: empty.
    EXPECT_FALSE(exchange->RunItemImport());
    EXPECT_EQ(value(QStringLiteral("SELECT IT_ACTIVE FROM ITEM WHERE IT_ID=500")).toString(), QStringLiteral("A"));
    // An empty table would make each item of the site look dropped by the ERP, so the step is left
    // out and one line says so. Its Barcode field carries the table's name, since there is no
    // barcode to give.
    ASSERT_EQ(exchange->Errors.size(), 1);
    EXPECT_EQ(exchange->Errors[0].Barcode, QStringLiteral("SM_O_Item"));

    // A work table that refuses rows (a read-only view in its place).
    exec(QStringLiteral("DROP TABLE TMP_IMPORT"));
    // A view with DISTINCT cannot be written through, so each insert into the work table fails
    // while the table's name still exists.
    exec(QStringLiteral("CREATE VIEW TMP_IMPORT (IT_CODE, IT_ACTIVE) AS SELECT DISTINCT IT_CODE, IT_ACTIVE FROM ITEM"));
    pg(itemRow(QStringLiteral("I1"), QStringLiteral("111"), QStringLiteral("10")));
    reopen();
    EXPECT_FALSE(exchange->RunItemImport());
    EXPECT_EQ(value(QStringLiteral("SELECT IT_ACTIVE FROM ITEM WHERE IT_ID=500")).toString(), QStringLiteral("A"));
    // Only the inactivation is held back; the item that was read is stored as usual. Without a
    // full list in the work table the import could not tell a dropped item from one it failed to
    // note down.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_CODE='I1'")).toInt(), 1);
    ASSERT_EQ(exchange->Errors.size(), 1);
    EXPECT_EQ(exchange->Errors[0].Barcode, QStringLiteral("SM_O_Item"));
}

TEST_F(StagingSiteTest, SuppliersAndCustomersOfOneCodeAreTwoAccountsWithTheirOwnVatRegime)
{
    storeSettings();
    connect();
    // One column list serves both tables, so the two rows differ only in name, tax number and the
    // table they lie in.
    const QString columns = QStringLiteral(" (Code, Name, AlternativeName, TaxRegNum, VATStatus, City) VALUES ");
    pg(QStringLiteral("INSERT INTO SM_O_Supplier") + columns + QStringLiteral("('P1', 'Προμηθευτής', '', '1', 3, 'ATH')"));
    pg(QStringLiteral("INSERT INTO SM_O_Customer") + columns + QStringLiteral("('P1', 'Πελάτης', '', '2', 3, 'ATH')"));
    pg(QStringLiteral("INSERT INTO SM_O_TradeAccountCity VALUES ('ATH', 'Αθήνα')"));
    EXPECT_FALSE(exchange->RunSupplierImport());
    EXPECT_FALSE(exchange->RunCustomerImport());
    // VATStatus 3 gives flag 0 to a supplier and 1 to a customer. The city ATH is stored twice as
    // well, once for each account type, so each account must join to the feature of its own type.
    EXPECT_EQ(StoredRows(DataMod->IBTransaction,
                         QStringLiteral("SELECT A.ACC_TYPE, A.ACC_NAME, A.ACC_VATFLAG, F.ACC_TYPE AS CITY_TYPE, "
                                        "F.AF_DESC FROM ACCOUNT A JOIN ACCOUNTFEATURE F ON F.AF_ID=A.AF1_ID "
                                        "WHERE A.ACC_CODE='P1' ORDER BY 1")),
              (QStringList{QStringLiteral("ACC_TYPE=1; ACC_NAME=Προμηθευτής; ACC_VATFLAG=0; CITY_TYPE=1; AF_DESC=Αθήνα"),
                           QStringLiteral("ACC_TYPE=2; ACC_NAME=Πελάτης; ACC_VATFLAG=1; CITY_TYPE=2; AF_DESC=Αθήνα")}));
    EXPECT_EQ(exchange->Counter[21], 1);
    EXPECT_EQ(exchange->Counter[31], 1);
}

TEST_F(StagingSiteTest, AMissingStagingTableEndsThatOperationOnly)
{
    storeSettings();
    connect();
    pg(QStringLiteral("DROP TABLE SM_O_Supplier"));
    pg(QStringLiteral("INSERT INTO SM_O_Customer (Code, Name, VATStatus) VALUES ('C1', 'Πελάτης', 1)"));
    // The failure is reported as true, and the customer run that follows on the same exchange must
    // not be touched by it.
    EXPECT_TRUE(exchange->RunSupplierImport());
    EXPECT_FALSE(exchange->RunCustomerImport());
    // VATStatus 1 becomes flag 2. The columns left out of the insert are NULL and do not stop the
    // account from being stored.
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_VATFLAG FROM ACCOUNT WHERE ACC_CODE='C1' AND ACC_TYPE=2")).toInt(), 2);
}

// Delivery notes for branch 1 under series "ΔΑ"; branch 2 has no series reference.
class StagingDeliveryTest : public StagingSiteTest
{
protected:
    // The main transaction anew, reading what the runs committed.
    static void readCommitted()
    {
        // A transaction that keeps the view from its start would not show rows committed later by
        // an import, so the old one is ended before the reading.
        if (DataMod->IBTransaction.isActive())
            DataMod->IBTransaction.commit();
        DataMod->IBTransaction.start();
    }

    void SetUp() override
    {
        StagingSiteTest::SetUp();
        if (IsSkipped())
            return;
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID) VALUES (5, 'ΔΑ', 26)"));
        // Branch 2 exists so that note ΔΑ-18 finds its branch and fails only for want of a series.
        exec(QStringLiteral("INSERT INTO BRANCH (BR_ID, BR_CODE, BR_DESC, BR_SN, ACC_ID) VALUES (2, 'B2', 'Δεύτερο', 2, 1)"));
        exec(QStringLiteral("UPDATE BRANCH SET ACC_ID = 1 WHERE BR_ID = 1"));
        exec(QStringLiteral("INSERT INTO WHOUSE (WH_ID, WH_CODE, WH_DESC, BR_ID) VALUES (2, 'ERP', 'Κεντρική ERP', 1)"));
        addItem(1, QStringLiteral("I1"), QStringLiteral("111"), 1);
        // The next receipt number is then 42, which the tests expect as RC_ID and at the end of
        // RC_BARCODE.
        exec(QStringLiteral("SET GENERATOR RECEIPT_SEQ TO 41"));
        storeSettings([](TBinaryRecord &record) {
            record.SetText(ZeuxiIdleSeriesCell(1), Layout::ZeuxiCellCapacity, QStringLiteral("ΔΑ"));
        });
        const QString columns = QStringLiteral(
            "INSERT INTO SM_O_StockLines (DocCode, FromCode, DocSeries, DocNumber, RegDate, ToCode, ItemCode, BarCode, "
            "Quantity) VALUES ");
        // Two rows with one DocCode make one note of two lines, 5 + 3 = 8 units. The third row is
        // a note of its own for branch 2.
        pg(columns + QStringLiteral("('ΔΑ-17', 'ERP', 'A', 17, DATE '2026-12-01', '1', 'I1', '111', 5)"));
        pg(columns + QStringLiteral("('ΔΑ-17', 'ERP', 'A', 17, DATE '2026-12-01', '1', 'I1', '111', 3)"));
        pg(columns + QStringLiteral("('ΔΑ-18', 'ERP', 'A', 18, DATE '2026-12-01', 'B2', 'I1', '111', 1)"));
    }
};

TEST_F(StagingDeliveryTest, ANoteIsWrittenOnceWithItsBarcodeAndANoteWithoutSeriesIsListedEveryRun)
{
    connect();
    // Returns false even though ΔΑ-18 is turned down: a refused note is listed and does not make
    // the run a failure.
    EXPECT_FALSE(exchange->RunDeliveryNoteImport());
    // The number 17 is padded to six digits. The receiving branch's warehouse goes to WH_ID and
    // the sender ERP to WH_ID2.
    EXPECT_EQ(StoredRows(DataMod->IBTransaction,
                         QStringLiteral("SELECT RC_ID, RC_POS, RC_KIND, RC_NO, DS_ID, RC_STATE, WH_ID, WH_ID2, RC_BARCODE, "
                                        "RC_REFDOC, (SELECT COUNT(*) FROM ITEMSALE S WHERE S.RC_ID=R.RC_ID) AS LINES, "
                                        "(SELECT SUM(IS_QUANT) FROM ITEMSALE S WHERE S.RC_ID=R.RC_ID) AS QUANT "
                                        "FROM RECEIPT R")),
              QStringList{QStringLiteral("RC_ID=42; RC_POS=1; RC_KIND=26; RC_NO=000017; DS_ID=5; RC_STATE=1; WH_ID=1; "
                                         "WH_ID2=2; RC_BARCODE=R99999999900000042; RC_REFDOC=ΔΑ-17; LINES=2; QUANT=8.000")});
    ASSERT_EQ(exchange->Errors.size(), 1);
    EXPECT_EQ(exchange->Errors[0].Barcode, QStringLiteral("ΔΑ-18"));
    // Both notes and all three lines are counted as read, the refused ones too; 49 is 1 with ΔΑ-18
    // the only note left out.
    EXPECT_EQ(exchange->Counter[40], 2);
    EXPECT_EQ(exchange->Counter[50], 3);
    EXPECT_EQ(exchange->Counter[49], 1);

    reopen();
    EXPECT_FALSE(exchange->RunDeliveryNoteImport());
    // ΔΑ-17 is recognised as stored and passed over without a line in the list, while ΔΑ-18 is
    // tried and listed again.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE")).toInt(), 2);
    ASSERT_EQ(exchange->Errors.size(), 1);
    EXPECT_EQ(exchange->Errors[0].Barcode, QStringLiteral("ΔΑ-18"));
}

// Every column of the rows a delivery note stores; the times are those of the reading.
TEST_F(StagingDeliveryTest, TheStoredRowsOfANoteKeepEveryColumn)
{
    connect();
    EXPECT_FALSE(exchange->RunDeliveryNoteImport());
    // 42 and 1 are the note's RC_ID and RC_POS. The two time columns vary from run to run and are
    // compared only as set; any other column that the import begins to fill differently will show
    // here. The quantities are the only amounts of the note, its prices and totals stay 0.
    EXPECT_EQ(StoredDocumentRows(
                  DataMod->IBTransaction, 42, 1, { QStringLiteral("RC_TIME"), QStringLiteral("IS_TIME") }),
        (QStringList {
            "RECEIPT: RC_ID=42; RC_POS=1; RC_DATE=2026-12-01; RC_TIME=<set>; RC_KIND=26; DS_ID=5; "
            "RC_NO=000017; ACC_ID=1; RC_STATE=1; RC_VALUE=0.000; RC_DISC=0.000; RC_TOTNV1=0.000; "
            "RC_TOTNV2=0.000; RC_TOTNV3=0.000; RC_TOTNV4=0.000; RC_TOTNV5=0.000; RC_TOTNV6=0.000; "
            "RC_TOTNV7=0.000; RC_TOTNV8=0.000; RC_TOTFV1=0.000; RC_TOTFV2=0.000; RC_TOTFV3=0.000; "
            "RC_TOTFV4=0.000; RC_TOTFV5=0.000; RC_TOTFV6=0.000; RC_TOTFV7=0.000; RC_TOTFV8=0.000; "
            "RC_VATFLAG=1; RC_PRINTED=F; RC_TRANSD=F; RC_REFDOC=ΔΑ-17; CA_POS=1; PA_ID=0; SD_ID=0; WH_ID=1; "
            "WH_ID2=2; RC_BARCODE=R99999999900000042; RC_CARDNUM=0; REC_VERSION=1",
            "ITEMSALE: IS_ID=1; RC_ID=42; IS_POS=1; IS_KIND=0; IP_ID=1; IT_BARCODE=111; IS_QUANT=5.000; "
            "IS_QUANT2=0.00; IS_PRICE=0.0000; IS_DISCP=0; IS_DISC=0; IS_NETVALUE=0.000; IS_VALUE=0.00; "
            "VAT_CODE=A; IS_DATE=2026-12-01; IS_TIME=<set>; ACC_ID=1; REC_VERSION=1",
            "ITEMSALE: IS_ID=2; RC_ID=42; IS_POS=1; IS_KIND=0; IP_ID=1; IT_BARCODE=111; IS_QUANT=3.000; "
            "IS_QUANT2=0.00; IS_PRICE=0.0000; IS_DISCP=0; IS_DISC=0; IS_NETVALUE=0.000; IS_VALUE=0.00; "
            "VAT_CODE=A; IS_DATE=2026-12-01; IS_TIME=<set>; ACC_ID=1; REC_VERSION=2" }));
}

// A staging number that is not finite counts as 0, as a text that is not a number:
// a NaN quantity, and NaN or infinite prices and costs of an item, which stores.
TEST_F(StagingDeliveryTest, NumbersThatAreNotFiniteCountAsZero)
{
    // Quantity 3 picks the second line of ΔΑ-17, so the line of 5 shows that its neighbour is
    // stored as usual.
    pg(QStringLiteral("UPDATE SM_O_StockLines SET Quantity = 'NaN' WHERE Quantity = 3"));
    // By position the values fall on RetailPrice (NaN), Price (inf), PriceCost (-Infinity) and
    // WeightMURelation (NaN).
    pg(ItemColumns + QStringLiteral("('I9', 'PI9', 'Είδος', 'Δεύτερη', '999', '01', '1', 'NaN', 'inf', '1', 0, '', '', "
                                    "'-Infinity', '', 'NaN', NULL, '', '', NULL)"));
    // New rows then start at 101, clear of the low ids in use: the fixture's price row already has
    // IP_ID 1.
    exec(QStringLiteral("SET GENERATOR ITEM_SEQ TO 100"));
    exec(QStringLiteral("SET GENERATOR ITEMPRICE_SEQ TO 100"));
    connect();
    EXPECT_FALSE(exchange->RunDeliveryNoteImport());
    EXPECT_EQ(StoredRows(DataMod->IBTransaction, QStringLiteral("SELECT IS_QUANT FROM ITEMSALE ORDER BY IS_QUANT")),
              (QStringList{QStringLiteral("IS_QUANT=0.000"), QStringLiteral("IS_QUANT=5.000")}));
    EXPECT_FALSE(exchange->RunItemImport());
    EXPECT_EQ(exchange->Errors.size(), 1) << exchange->Errors.constLast().Comment.toStdString();
    // The main transaction is begun anew so that the item and price just stored are seen.
    readCommitted();
    EXPECT_EQ(StoredRows(DataMod->IBTransaction,
                         QStringLiteral("SELECT P.IP_PRICE, P.IP_WHPRICE, I.IT_SUGGCOST, I.IT_STOCKVALUE3 FROM ITEMPRICE "
                                        "P JOIN ITEM I ON I.IT_ID = P.IT_ID WHERE P.IT_BARCODE = '999'")),
              QStringList{QStringLiteral("IP_PRICE=0.0000; IP_WHPRICE=0.0000; IT_SUGGCOST=0.0000; IT_STOCKVALUE3=0.000")});
}

// The read of the staging table stops in the middle of a note: its connection
// ends while the note's first line is being stored. The note goes back whole and
// is listed, and the next run brings it in whole.
TEST_F(StagingDeliveryTest, AReadThatStopsTakesTheNoteItWasReadingBackWhole)
{
    // The reader's connection, named so that it can be ended; it fetches row by row, as a long table comes.
    const QString reader = schema + QStringLiteral("_reader");
    // The settings are written again with a new path, so the series cell is given again too;
    // without it ΔΑ-17 would be refused for its series and never reach the insert.
    storeSettings([this, &reader](TBinaryRecord &record) {
        record.SetText(ZeuxiIdleSeriesCell(1), Layout::ZeuxiCellCapacity, QStringLiteral("ΔΑ"));
        // With one row for each fetch the second line of the note is still on the server when the
        // connection is ended. If the driver had read the whole result at once, the import would
        // finish without noticing.
        record.SetText(Layout::ZeuxiPath, Layout::ZeuxiPathCapacity,
                       qEnvironmentVariable("HESTOVA_ODBC_TEST") + QStringLiteral(";ConnSettings={SET search_path TO ")
                           + schema + QStringLiteral("; SET application_name TO '") + reader
                           + QStringLiteral("'};Protocol=7.4-2;UseDeclareFetch=1;Fetch=1"));
    });
    const QString notes = QStringLiteral(
        "SELECT R.RC_NO, (SELECT COUNT(*) FROM ITEMSALE S WHERE S.RC_ID = R.RC_ID AND S.IS_POS = R.RC_POS) AS LINES, "
        "(SELECT SUM(S.IS_QUANT) FROM ITEMSALE S WHERE S.RC_ID = R.RC_ID AND S.IS_POS = R.RC_POS) AS QUANT "
        "FROM RECEIPT R ORDER BY R.RC_NO");
    connect();
    const QString path = DataMod->IBase.databaseName();
    const QStringList params = DataMod->IBase.params();
    {
        THeldInserts held(path, params, QStringLiteral("ITEMSALE"));
        // The attachment number tells the helpers which connection to hold and to watch. It is
        // taken, and the hold set, before the thread starts, or the insert could slip through.
        const qint64 attachment = AttachmentOf(DataMod->IBTransaction);
        held.Hold(attachment);
        bool failed = false;
        TStationThread run([&] { failed = exchange->RunDeliveryNoteImport(); });
        // Ends with false if the run finishes without being seen in the insert, so the test cannot
        // wait forever on an import that went another way.
        const bool standing = WaitUntilRunning(path, params, attachment, {QStringLiteral("INSERT INTO ITEMSALE")},
                                               [&run] { return run.Done(); });
        // The order decides the case: the reader is ended while the first line waits in its
        // insert, and only then is the insert let go. The next fetch, for the line of 3, is the
        // one that fails.
        pg(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = '%1'")
               .arg(reader));
        held.Release();
        run.Join();
        // Checked only after Release and Join, because a failed ASSERT leaves the function at once
        // and the thread must not still be running then.
        ASSERT_TRUE(standing) << "the import stands in a line's insert";
        EXPECT_TRUE(failed) << "the read ended with an error";
    }
    readCommitted();
    // The header and the line of 5 had already been sent, so an empty result shows that both were
    // taken back.
    EXPECT_EQ(StoredRows(DataMod->IBTransaction, notes), QStringList{}) << "no part of the note stays";
    ASSERT_EQ(exchange->Errors.size(), 1);
    EXPECT_EQ(exchange->Errors[0].Barcode, QStringLiteral("ΔΑ-17"));
    EXPECT_EQ(exchange->Errors[0].Comment, QStringLiteral("Η ανάγνωση του παραστατικού διακόπηκε: δεν καταχωρήθηκε"));

    // A new connection is needed, as the reader's was ended. This run must store 5 and 3 together,
    // which it can do only if nothing of the first try still marks the note as taken.
    connect();
    EXPECT_FALSE(exchange->RunDeliveryNoteImport());
    readCommitted();
    EXPECT_EQ(StoredRows(DataMod->IBTransaction, notes), QStringList{QStringLiteral("RC_NO=000017; LINES=2; QUANT=8.000")});
}

// Two stations importing the delivery notes at the same time: the first stands
// inside the insert of its note's header when the second comes to the note. The
// second waits for the first's commit, then lists the note as stored by another
// import; the note is there once.
TEST_F(StagingDeliveryTest, TwoImportsAtOnceStoreEachNoteOnce)
{
    connect();
    const QString path = DataMod->IBase.databaseName();
    const QStringList params = DataMod->IBase.params();
    THeldInserts held(path, params, QStringLiteral("RECEIPT"));
    // The second station has a connection, transaction, connector and exchange of its own; sharing
    // any of them would make the two runs one station. The transaction parameters are copied, so
    // both work under the same isolation.
    fb::Connection otherConnection;
    otherConnection.setDatabaseName(path);
    otherConnection.setParams(params);
    otherConnection.open();
    fb::Transaction otherTransaction(&otherConnection);
    otherTransaction.setParams(DataMod->IBTransaction.params());
    TZeuxiRemoteDbaseDM otherConnector;
    bool loaded = false;
    otherConnector.LoadSettings(loaded);
    TStagingExchange other(otherTransaction);
    other.Connector = &otherConnector;
    otherConnector.IsConnected(other.Connected);
    other.SiteNumber = 1;

    // Two numbers are needed, one to hold the first station and one to see where the second one
    // stops.
    const qint64 firstAttachment = AttachmentOf(DataMod->IBTransaction);
    const qint64 secondAttachment = AttachmentOf(otherTransaction);
    held.Hold(firstAttachment);
    TStationThread first([&] { exchange->RunDeliveryNoteImport(); });
    // The second thread starts only after the first is seen in its header insert, which makes the
    // meeting certain instead of a matter of luck.
    const bool standing = WaitUntilRunning(path, params, firstAttachment, {QStringLiteral("INSERT INTO RECEIPT")},
                                           [&first] { return first.Done(); });
    TStationThread second([&] { other.RunDeliveryNoteImport(); });
    // The second station must be seen in a statement on DOCCLAIM, so it is stopped there before it
    // writes a header of its own.
    const bool waited = WaitUntilRunning(path, params, secondAttachment, {QStringLiteral("DOCCLAIM")},
                                         [&second] { return second.Done(); });
    // Lets the first station commit, which in turn frees the second. The checks wait until both
    // threads have ended.
    held.Release();
    first.Join();
    second.Join();
    ASSERT_TRUE(standing) << "the first import stands in its note's insert";
    EXPECT_TRUE(waited) << "the second import waits for the first";
    readCommitted();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt(), 1);
    // 5 + 3 = 8; a note stored twice would give 16.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT SUM(IS_QUANT) FROM ITEMSALE")).toDouble(), 8);
    ASSERT_FALSE(other.Errors.isEmpty());
    // Only the first line is compared, because ΔΑ-18 has no series and is listed as well.
    EXPECT_EQ(other.Errors[0].Barcode, QStringLiteral("ΔΑ-17"));
    EXPECT_EQ(other.Errors[0].Comment, QStringLiteral("Το παραστατικό καταχωρήθηκε από άλλη εισαγωγή"));
}

TEST(StagingErrorListTest, ARepeatedKeyInARowGivesOneLineAndTextsAreCut)
{
    // The transaction has no connection and is never started: AddError only works on the list in
    // memory.
    fb::Transaction unused;
    TStagingExchange exchange(unused);
    EXPECT_FALSE(exchange.AddError(QString(), QStringLiteral("κενό"))) << "the empty list reads as an empty key";
    EXPECT_TRUE(exchange.AddError(QStringLiteral("A"), QStringLiteral("πρώτο")));
    // A key is compared with that of the last line alone. The repeated A is dropped and the first
    // text stays, but after B the same A makes a third line.
    EXPECT_FALSE(exchange.AddError(QStringLiteral("A"), QStringLiteral("δεύτερο")));
    EXPECT_TRUE(exchange.AddError(QStringLiteral("B"), QString(120, u'x')));
    EXPECT_TRUE(exchange.AddError(QStringLiteral("A"), QStringLiteral("ξανά")));
    ASSERT_EQ(exchange.Errors.size(), 3);
    EXPECT_EQ(exchange.Errors[0].Comment, QStringLiteral("πρώτο"));
    // A text of 120 characters is cut to 100.
    EXPECT_EQ(exchange.Errors[1].Comment.size(), 100);
    EXPECT_EQ(exchange.Errors[2].Barcode, QStringLiteral("A"));
}

TEST(StagingConversionTest, NumbersFromTextTakeEitherSeparatorAndAnythingElseIsZero)
{
    struct Case
    {
        const char *text;
        double value;
    };
    // A value that is not a finite number is no number either.
    for (const Case &c : {Case{"12.50", 12.5}, Case{"12,50", 12.5}, Case{" 3 ", 3}, Case{"", 0}, Case{"abc", 0},
                          Case{"1.234,5", 0}, Case{"NaN", 0}, Case{"nan", 0}, Case{"inf", 0}, Case{"-inf", 0},
                          Case{"Infinity", 0}, Case{"1e400", 0}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TZeuxiRemoteDbaseDM::StrToFloatOrZero(QString::fromUtf8(c.text)), c.value);
    }
    EXPECT_EQ(TZeuxiRemoteDbaseDM::StrToIntOrZero(QStringLiteral("42")), 42);
    // Digits followed by anything else give 0, not the leading 4.
    EXPECT_EQ(TZeuxiRemoteDbaseDM::StrToIntOrZero(QStringLiteral("4x")), 0);
    // VATStatus to ACC_VATFLAG for suppliers and customers, and the customer export's way back.
    const int statuses[][3] = {{0, 1, 1}, {1, 2, 2}, {2, 1, 1}, {3, 0, 1}, {4, 0, 0}, {9, 0, 0}};
    for (const auto &row : statuses) {
        EXPECT_EQ(TZeuxiRemoteDbaseDM::VatFlagOfStatus(row[0], 1), row[1]) << row[0];
        EXPECT_EQ(TZeuxiRemoteDbaseDM::VatFlagOfStatus(row[0], 2), row[2]) << row[0];
    }
    // The way back is not an exact inverse: a customer's status 2 becomes flag 1, which goes out
    // as status 0. An unknown flag such as 7 also gives 0.
    EXPECT_EQ(TZeuxiRemoteDbaseDM::StatusOfVatFlag(0), 4);
    EXPECT_EQ(TZeuxiRemoteDbaseDM::StatusOfVatFlag(1), 0);
    EXPECT_EQ(TZeuxiRemoteDbaseDM::StatusOfVatFlag(2), 1);
    EXPECT_EQ(TZeuxiRemoteDbaseDM::StatusOfVatFlag(7), 0);
}
