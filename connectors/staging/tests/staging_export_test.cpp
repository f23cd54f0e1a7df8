/*
 * Runs the exchange's exports against a real PostgreSQL peer and compares the staging tables with
 * the exact rows expected. The fixture fills the program's database, stores the settings and
 * connects; a test then adds its own rows or settings, runs an export and reads the result back
 * with pgRows, which joins a row's columns with "|". The program's side is changed with exec and
 * the peer's with pg. Two tests skip the exchange and drive the connector's Clear, Insert and
 * Finish calls directly, to look at the table while a transaction is still open.
 */
#include <testsupport/staging/stagingpeer.h>

#include <connectors/erp/ConnectorSettings.h>
#include <connectors/odbc/OdbcConnection.h>
#include <connectors/odbc/OdbcStatement.h>

#include <core/data/DataMod.h>

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <thread>
#include <tuple>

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
        // A skip in the base SetUp returns only from that function, so without this check the
        // inserts below would run with no peer set up.
        if (IsSkipped())
            return;
        addSiteVat();
        exec(QStringLiteral("INSERT INTO CASH (CA_ID, CA_POS, BR_ID) VALUES (1, 1, 1)"));
        exec(QStringLiteral("UPDATE BRANCH SET BR_SN = 1 WHERE BR_ID = 1"));
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_TYPE, ACC_NAME, ACC_VATFLAG) "
                            "VALUES (10, 'C10', 2, 'Πελάτης', 1)"));
        // The first argument is also the price row that line() refers to: price row 1 sells I1 and
        // price row 2 sells LONGCODE123.
        addItem(1, QStringLiteral("I1"), QStringLiteral("111"), 5);
        addItem(2, QStringLiteral("LONGCODE123"), QStringLiteral("222"), 3);
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID) VALUES (7, 'AB', 23)"));
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID) VALUES (8, 'ΑΛ', 0)"));
        // Document 1 is the trade document, of kind 23. Document 2 is the retail receipt, of kind
        // 0, with two lines: net 5 + 3 = 8 and gross 6.2 + 3.72 = 9.92, totals the retail tests
        // rely on.
        document(1, 23, 7, QStringLiteral("000017"));
        line(1, 1, 1, 2, 10, 12.4);
        document(2, 0, 8, QStringLiteral("000001"));
        line(2, 2, 1, 1, 5, 6.2);
        line(3, 2, 2, 1, 3, 3.72);
        // Stored before connect(), so the connector loads it with its settings. Only series 7 gets
        // a trade reference here.
        storeSettings([](TBinaryRecord &record) {
            record.SetText(ZeuxiSeriesCell(7, 0), Layout::ZeuxiCellCapacity, QStringLiteral("ΤΔΑ"));
        });
        connect();
        // A range of one day, the date that document() and line() write into their rows.
        exchange->Date1 = exchange->Date2 = QDate(2026, 12, 1);
    }

    // The trade document's series not sent ("-"), leaving the export to the rows under test.
    void settingsNoTrade()
    {
        // Changes the record the connector already holds, not the stored settings, so it must come
        // after connect().
        connector->Settings.SetText(ZeuxiSeriesCell(7, 0), Layout::ZeuxiCellCapacity, QStringLiteral("-"));
    }

    // Inserts a receipt of customer C10 at station 1. The station is fixed here, so a test that
    // needs another one updates RC_POS afterwards, as it does for links and warehouses.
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
    // Inserts an ordinary sale line at station 1. IS_PRICE is 5 whatever the amounts are, so net
    // and gross need not agree with quantity times price; a returned or consumed quantity is
    // passed as negative.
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
    // The Run methods return true when something failed, so false is the good outcome. The
    // expected code joins kind 23, series AB and number 000017; the receipt of kind 0 must not
    // appear.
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
    // Flags 0, 1 and 2 become VATStatus 4, 0 and 1. The supplier S1 must be absent. C10 stands
    // before C2 because the codes sort as text.
    const QStringList expected{QStringLiteral("C0|Απαλλασσόμενος|4"), QStringLiteral("C10|Πελάτης|0"),
                               QStringLiteral("C2|Νησιά|1")};
    // The second run must empty the table before it inserts; otherwise six rows would be found
    // instead of three.
    for (int run = 0; run < 2; ++run) {
        EXPECT_FALSE(exchange->RunCustomerExport());
        EXPECT_EQ(pgRows(QStringLiteral("SELECT Code, Name, VATStatus FROM SM_I_Customer ORDER BY Code")), expected)
            << "run " << run;
    }
}

TEST_F(StagingExportTest, ARowTooLongForItsColumnIsListedAndTheOthersGoIn)
{
    // LONGCODE123 has 11 characters and the column takes 8, so the peer refuses that row. The run
    // reports the failure, yet I1 is still committed.
    EXPECT_TRUE(exchange->RunRetailSalesExport());
    EXPECT_EQ(pgRows(QStringLiteral("SELECT SiteCode, RetailType, ItemCode, Quantity, NetValue, VATCAtegoryCode "
                                    "FROM SM_I_DocumentRetail")),
              QStringList{QStringLiteral("1|0|I1|1|5|1")});
    // Asserted rather than expected, because the next lines read Errors[0] and must not run on an
    // empty list.
    ASSERT_EQ(exchange->Errors.size(), 1);
    // The error's Barcode field carries the key of the refused row, here its item code.
    EXPECT_EQ(exchange->Errors[0].Barcode, QStringLiteral("LONGCODE123"));
    EXPECT_FALSE(exchange->Errors[0].Comment.isEmpty());
}

TEST_F(StagingExportTest, ATableThatCannotBeEmptiedGetsNoRows)
{
    pg(QStringLiteral("INSERT INTO SM_I_Customer (Code, Name, VATStatus) VALUES ('OLD', 'Παλιός', 0)"));
    pg(QStringLiteral("CREATE FUNCTION %1.refuse_delete() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'locked'; END $$ "
                      "LANGUAGE plpgsql")
           .arg(schema));
    // A statement trigger fires once for each DELETE, even one that matches no rows, and the
    // exception makes the whole statement fail. The export therefore stops at its emptying step.
    pg(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON SM_I_Customer FOR EACH STATEMENT "
                      "EXECUTE FUNCTION %1.refuse_delete()")
           .arg(schema));
    EXPECT_TRUE(exchange->RunCustomerExport());
    // The old row is still there and no customer was added, although C10 was ready to be sent.
    EXPECT_EQ(pgRows(QStringLiteral("SELECT Code FROM SM_I_Customer")), QStringList{QStringLiteral("OLD")});
    ASSERT_EQ(exchange->Errors.size(), 1);
    // No single row is to blame here, so the table's name takes the place of the row key.
    EXPECT_EQ(exchange->Errors[0].Barcode, QStringLiteral("SM_I_Customer"));
}

TEST_F(StagingExportTest, WhileAnExportRunsOtherConnectionsSeeThePreviousContent)
{
    pg(QStringLiteral("INSERT INTO SM_I_DocumentRetail_Z (SiteCode, VatCode) VALUES ('OLD', '1')"));
    ASSERT_TRUE(connector->ClearDocumentRetailZ());
    // The <= makes 501 records: the first 500 fill a batch and are sent, and the last waits in the
    // buffer. The check below therefore runs while new rows are already on the server but not
    // committed.
    for (int i = 0; i <= TZeuxiRemoteDbaseDM::BatchRows; ++i)
        connector->InsertDocumentRetailZ(TZDocumentRetailZRec{QStringLiteral("NEW"), QDate(2026, 12, 1),
                                                              QStringLiteral("1"), 1, 2});
    // Read over another connection. It must neither see the uncommitted rows nor be blocked, so
    // the export's table lock has to let plain reads through.
    EXPECT_EQ(pgRows(QStringLiteral("SELECT SiteCode, COUNT(*) FROM SM_I_DocumentRetail_Z GROUP BY SiteCode")),
              QStringList{QStringLiteral("OLD|1")});
    EXPECT_TRUE(connector->FinishExport());
    // FinishExport sends the one buffered record and commits, so OLD disappears and all 501 new
    // rows appear together.
    EXPECT_EQ(pgRows(QStringLiteral("SELECT SiteCode, COUNT(*) FROM SM_I_DocumentRetail_Z GROUP BY SiteCode")),
              QStringList{QStringLiteral("NEW|%1").arg(TZeuxiRemoteDbaseDM::BatchRows + 1)});
}

// Two stations exporting one staging table at the same time: the second's export
// waits for the first's commit and then replaces what the first wrote, so the
// table holds one export's rows, never both.
TEST_F(StagingExportTest, TwoExportsOfOneTableAtOnceLeaveOneExportsRows)
{
    pg(QStringLiteral("INSERT INTO SM_I_DocumentRetail_Z (SiteCode, VatCode) VALUES ('OLD', '1')"));
    // The second station's connection, named so that its waits can be seen.
    const QString second = schema + QStringLiteral("_second");
    TZeuxiRemoteDbaseDM other;
    bool loaded = false;
    other.LoadSettings(loaded);
    // Replaced after LoadSettings, which would otherwise bring back the stored connection string;
    // Open() then connects again with this one. The search_path points at the test's schema, and
    // application_name is what the polling query looks for.
    other.Settings.SetText(Layout::ZeuxiPath, Layout::ZeuxiPathCapacity,
                           qEnvironmentVariable("HESTOVA_ODBC_TEST") + QStringLiteral(";ConnSettings={SET search_path TO ")
                               + schema + QStringLiteral("; SET application_name TO '") + second
                               + QStringLiteral("'};Protocol=7.4-2"));
    other.Open();
    // 100 records are fewer than a batch, so they stay buffered until FinishExport. Each has
    // NetValue 2, which makes 200 for a whole export.
    const auto fill = [](TZeuxiRemoteDbaseDM &connector, const QString &site) {
        for (int i = 0; i < 100; ++i)
            connector.InsertDocumentRetailZ(TZDocumentRetailZRec{site, QDate(2026, 12, 1), QStringLiteral("1"), 1, 2});
    };
    // The first export takes its lock before the thread starts, so which of the two has to wait is
    // not left to chance.
    ASSERT_TRUE(connector->ClearDocumentRetailZ());
    fill(*connector, QStringLiteral("FIRST"));
    // Atomic because the polling loop reads it while the thread runs. secondStored can be a plain
    // bool, since it is read only after join().
    std::atomic<bool> done{false};
    bool secondStored = false;
    std::thread thread([&] {
        if (other.ClearDocumentRetailZ()) {
            fill(other, QStringLiteral("SECOND"));
            secondStored = other.FinishExport();
        }
        done = true;
    });
    // Polls until the server shows the second connection waiting for a lock. The done flag ends
    // the loop if that export runs through without waiting, so a missing lock fails the test
    // instead of hanging it.
    bool waited = false;
    while (!waited && !done) {
        waited = !pgRows(QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE application_name = '%1' AND "
                                        "wait_event_type = 'Lock'")
                             .arg(second))
                      .isEmpty();
        QThread::msleep(5);
    }
    // Must come before join(): the thread is waiting for this commit, and joining first would
    // block both for good. It is an EXPECT because an ASSERT would return with the thread still
    // joinable, which ends the program.
    EXPECT_TRUE(connector->FinishExport());
    thread.join();
    EXPECT_TRUE(waited) << "the second export waits for the first";
    EXPECT_TRUE(secondStored) << other.LastError().toStdString();
    // One site with 100 rows and a sum of 200 shows that the second export removed the first one's
    // rows; a mixture would give a FIRST group as well.
    EXPECT_EQ(pgRows(QStringLiteral("SELECT SiteCode, COUNT(*), SUM(NetValue) FROM SM_I_DocumentRetail_Z "
                                    "GROUP BY SiteCode")),
              QStringList{QStringLiteral("SECOND|100|200")});
}

TEST_F(StagingExportTest, TheRetailExportsGroupByDayBranchAndCategory)
{
    // Widened from 8 characters so that LONGCODE123 fits and both receipt lines count.
    pg(QStringLiteral("ALTER TABLE SM_I_DocumentRetail ALTER COLUMN ItemCode TYPE VARCHAR(25)"));
    // Pays receipt 2 in full: 6.2 + 3.72 = 9.92, by payment method 3, which is given the code ΜΕΤ
    // below.
    exec(QStringLiteral("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PM_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID) "
                        "VALUES (1, 2, 1, 1, 3, 9.92, DATE '2026-12-01', '10:00', 10)"));
    TBinaryRecord &settings = connector->Settings;
    settings.SetText(ZeuxiPayModeCell(3), Layout::ZeuxiCellCapacity, QStringLiteral("ΜΕΤ"));
    EXPECT_FALSE(exchange->RunRetailSalesExport());
    EXPECT_FALSE(exchange->RunRetailVatExport());
    EXPECT_FALSE(exchange->RunRetailCollectionsExport());
    EXPECT_EQ(pgRows(QStringLiteral("SELECT LineNumber, ItemCode FROM SM_I_DocumentRetail ORDER BY ItemCode")),
              (QStringList{QStringLiteral("1|I1"), QStringLiteral("2|LONGCODE123")}));
    // Both lines fall into one row: VAT (6.2 - 5) + (3.72 - 3) = 1.92 and net 5 + 3 = 8. The trade
    // document's amounts are not in it. The cast is there because PostgreSQL's ROUND with a number
    // of decimals takes numeric.
    EXPECT_EQ(pgRows(QStringLiteral("SELECT SiteCode, RegDate, VatCode, ROUND(VATValue::numeric, 2), NetValue "
                                    "FROM SM_I_DocumentRetail_Z")),
              QStringList{QStringLiteral("1|2026-12-01T00:00:00.000|1|1.92|8")});
    EXPECT_EQ(pgRows(QStringLiteral("SELECT SiteCode, Value, PaymentMethodCode FROM SM_I_DocumentRetail_C")),
              QStringList{QStringLiteral("1|9.92|ΜΕΤ")});
}

// Documents of a station with no cash desk go without a site code (trade documents)
// or not at all (retail sales): the exchange says so once, naming the desk, however
// many exports meet them.
TEST_F(StagingExportTest, DocumentsWithoutACashDeskAreWarnedAboutOnceNamingTheDesk)
{
    pg(QStringLiteral("ALTER TABLE SM_I_DocumentRetail ALTER COLUMN ItemCode TYPE VARCHAR(25)"));
    exec(QStringLiteral("DELETE FROM CASH"));
    EXPECT_FALSE(exchange->RunRetailSalesExport());
    EXPECT_FALSE(exchange->RunRetailVatExport());
    EXPECT_FALSE(exchange->RunTradeDocumentsExport());
    EXPECT_EQ(pgRows(QStringLiteral("SELECT COUNT(*) FROM SM_I_DocumentRetail")), QStringList{QStringLiteral("0")});
    // COALESCE makes a NULL and an empty site code look alike. One empty result still proves that
    // a trade row went out, since an empty table would return no row.
    EXPECT_EQ(pgRows(QStringLiteral("SELECT DISTINCT COALESCE(SiteCode, '') FROM SM_I_DocumentTrade")),
              QStringList{QString()});
    // Three exports met the missing desk, and the count must still be one.
    ASSERT_EQ(warnings.size(), 1) << warnings.join(u'\n').toStdString();
    EXPECT_EQ(warnings.front(),
              QStringLiteral("Δεν υπάρχει ταμείο με ESN 1 (με το υποκατάστημά του): τα παραστατικά του σταθμού 1 "
                             "στέλνονται χωρίς κωδικό καταστήματος (SiteCode) και οι λιανικές του πωλήσεις δεν "
                             "εξάγονται. Ορίστε το ταμείο στο Βοηθητικά / Παράμετροι / \"Ταμεία\"."));
    // With its desk the station's documents are sent whole, and nothing is said.
    exec(QStringLiteral("INSERT INTO CASH (CA_ID, CA_POS, BR_ID) VALUES (1, 1, 1)"));
    warnings.clear();
    // Comes after the desk is back in CASH, so that the reopened exchange finds it; the dates are
    // then set again. The warnings were cleared first, so one raised while reopening would also
    // fail the test.
    reopen();
    exchange->Date1 = exchange->Date2 = QDate(2026, 12, 1);
    EXPECT_FALSE(exchange->RunRetailSalesExport());
    EXPECT_EQ(pgRows(QStringLiteral("SELECT COUNT(*) FROM SM_I_DocumentRetail")), QStringList{QStringLiteral("2")});
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

TEST_F(StagingExportTest, TwoPaymentModesSendEachLineTwiceAndACreditNoteNamesWhatItCancels)
{
    TBinaryRecord &settings = connector->Settings;
    settings.SetText(ZeuxiPayModeCell(1), Layout::ZeuxiCellCapacity, QStringLiteral("ΜΕΤ"));
    settings.SetText(ZeuxiPayModeCell(2), Layout::ZeuxiCellCapacity, QStringLiteral("ΚΑΡ"));
    settings.SetText(ZeuxiSeriesCell(9, 0), Layout::ZeuxiCellCapacity, QStringLiteral("ΠΙΣ"));
    // The two payments, 5 and 7.4, add up to the document's gross of 12.4.
    exec(QStringLiteral("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PM_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID) "
                        "VALUES (1, 1, 1, 1, 1, 5, DATE '2026-12-01', '10:00', 10)"));
    exec(QStringLiteral("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PM_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID) "
                        "VALUES (2, 1, 1, 1, 2, 7.4, DATE '2026-12-01', '10:00', 10)"));
    // A credit note of a kind that cancels (DK_CANC_F -1) pointing at document 1.
    exec(QStringLiteral("INSERT INTO DOCKIND (DK_ID, DK_DESC, DK_TYPE, DK_CANC_F) VALUES (95, 'Πιστωτικό', 2, -1)"));
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID) VALUES (9, 'ΠΙ', 95)"));
    document(3, 95, 9, QStringLiteral("000002"));
    // Links the credit note to document 1 at station 1; document() leaves these columns out.
    exec(QStringLiteral("UPDATE RECEIPT SET RC2_ID = 1, RC2_POS = 1 WHERE RC_ID = 3"));
    line(4, 3, 1, -1, -5, -6.2);
    EXPECT_FALSE(exchange->RunTradeDocumentsExport());
    // Document 1 has one sale line but two payment methods, so that line goes out twice, numbered
    // 1 and 2. The credit note has no payment, hence "-", and its CANCEL_ columns hold document
    // 1's full code, bare number and date.
    EXPECT_EQ(pgRows(QStringLiteral("SELECT OrvantaDocCode, PaymentMethodCode, LineNumber, CANCEL_DocCode, "
                                    "CANCEL_DocNumber, CANCEL_DocRegDate, OrvantaTransDocCode FROM SM_I_DocumentTrade "
                                    "ORDER BY OrvantaDocCode, LineNumber")),
              (QStringList{QStringLiteral("23-AB-000017|ΜΕΤ|1|<null>|<null>|<null>|"),
                           QStringLiteral("23-AB-000017|ΚΑΡ|2|<null>|<null>|<null>|"),
                           QStringLiteral("95-ΠΙ-000002|-|1|23-AB-000017|000017|2026-12-01T00:00:00.000|")}));
}

TEST_F(StagingExportTest, GiftLinesOfTwoBranchesOnOneDayAreTwoGiftDocuments)
{
    exec(QStringLiteral("INSERT INTO BRANCH (BR_ID, BR_CODE, BR_DESC, BR_SN) VALUES (2, 'B2', 'Δεύτερο', 2)"));
    document(4, 0, 8, QStringLiteral("000002"));
    exec(QStringLiteral("UPDATE RECEIPT SET RC_POS = 2 WHERE RC_ID = 4"));
    for (const auto &[id, doc, pos] : {std::tuple{5, 2, 1}, std::tuple{6, 2, 1}, std::tuple{7, 4, 2}})
        exec(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IP_ID, IS_KIND, IS_QUANT, IS_NETVALUE, "
                            "IS_DATE, IS_TIME, ACC_ID) VALUES (%1, %2, %3, 1, 8, 1, 0, DATE '2026-12-01', '10:00', 10)")
                 .arg(id)
                 .arg(doc)
                 .arg(pos));
    // Keeps document 1 out of the same table, leaving only the gift rows.
    settingsNoTrade();
    EXPECT_FALSE(exchange->RunTradeDocumentsExport());
    EXPECT_EQ(pgRows(QStringLiteral("SELECT SiteCode, EntersoftDocType, OrvantaDocCode, CustomerCode, LineNumber, "
                                    "ItemCode, Quantity, Price FROM SM_I_DocumentTrade ORDER BY OrvantaDocCode")),
              (QStringList{QStringLiteral("1|ΑΥΤ|OV001|21-001|1|I1|2|0"), QStringLiteral("B2|ΑΥΤ|OV002|21-001|1|I1|1|0")}));
}

TEST_F(StagingExportTest, TransformationsGoInPairsAndTransfersFromTheErpSwapTheirSites)
{
    settingsNoTrade();
    TBinaryRecord &settings = connector->Settings;
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID) VALUES (10, 'ΜΤ', 111)"));
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID) VALUES (11, 'ΔΔ', 26)"));
    // Each export reads its own cell of a series: 2 for adjustments and 1 for stock transfers, as
    // 0 is for trade documents.
    settings.SetText(ZeuxiSeriesCell(10, 2), Layout::ZeuxiCellCapacity, QStringLiteral("ΜΕΤ"));
    settings.SetText(ZeuxiSeriesCell(11, 1), Layout::ZeuxiCellCapacity, QStringLiteral("ΔΙΑ"));
    // A transformation: 2 of I1 produced from LONGCODE123, then a lone produced line.
    document(5, 111, 10, QStringLiteral("000003"));
    line(10, 5, 1, 2, 0, 0);
    line(11, 5, 2, -2, 0, 0);
    line(12, 5, 1, 1, 0, 0);
    // A delivery note from the ERP, now in state 0: from the ERP's warehouse to ours.
    exec(QStringLiteral("INSERT INTO WHOUSE (WH_ID, WH_CODE, WH_DESC, BR_ID) VALUES (2, 'ERP', 'ERP', 1)"));
    document(6, 26, 11, QStringLiteral("000004"));
    // WH_ID is our warehouse and WH_ID2 the ERP's, so the export must swap them to give
    // FromSiteCode ERP and ToSiteCode 1. RC_REFDOC goes out as EntersoftDocCode.
    exec(QStringLiteral("UPDATE RECEIPT SET WH_ID = 1, WH_ID2 = 2, RC_REFDOC = 'ΔΑ-17' WHERE RC_ID = 6"));
    line(13, 6, 1, 5, 0, 0);
    EXPECT_FALSE(exchange->RunAdjustmentsExport());
    // The lone line keeps its row with an empty ItemCode, which sorts first; an empty text is
    // expected there, not NULL.
    EXPECT_EQ(pgRows(QStringLiteral("SELECT SiteCode, EntersoftDocType, OrvantaDocCode, ItemCode, ItemCode_To, Quantity "
                                    "FROM SM_I_DocumentAdjustment ORDER BY ItemCode")),
              (QStringList{QStringLiteral("1|ΜΕΤ|111-ΜΤ-000003||I1|1"),
                           QStringLiteral("1|ΜΕΤ|111-ΜΤ-000003|LONGCODE123|I1|2")}));
    EXPECT_FALSE(exchange->RunStockTransfersExport());
    EXPECT_EQ(pgRows(QStringLiteral("SELECT EntersoftDocCode, OrvantaDocCode, EntersoftDocType, FromSiteCode, "
                                    "ToSiteCode, LineNumber, ItemCode, Quantity FROM SM_I_DocumentStock")),
              QStringList{QStringLiteral("ΔΑ-17|26-ΔΔ-000004|ΔΙΑ|ERP|1|1|I1|5")});
}
