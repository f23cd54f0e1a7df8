/*
 * Runs the KEF item export against a scratch database and checks which items, codes and prices
 * reach the connector. The fixture stores one VAT category, its mapping and a supplier account,
 * and each test then adds items and calls Run. The connector keeps each record in memory, so the
 * assertions compare the exporter's counters with what was really handed over.
 */
#include <connectors/files/KefItemExport.h>

#include <connectors/erp/RdbDM.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <framework/output/ReportListForm.h>
#include <testsupport/datamodfixture.h>

#include <gtest/gtest.h>

namespace {

// A connector that records what the export sends and how often the link reopens.
class RecordingConnector final : public TRemoteDbaseDM
{
public:
    RecordingConnector() : TRemoteDbaseDM(2) {}
    void LoadSettings(bool &ok) override { ok = true; ++reloads; }
    // The number of records sent so far marks where in the stream the link was reopened.
    void Disconnect() override { events << QStringLiteral("reconnect at %1").arg(sent.size()); }
    int ExportItem(const TRemoteItemRecord &record) override
    {
        sent << record;
        return record.Code == u"REFUSED" ? 0 : 1;
    }
    QList<TRemoteItemRecord> sent;
    QStringList events;
    int reloads = 0;
};

class KefItemExportTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) VALUES (1, 'A', 24, 24, 1)"));
        // Maps VAT category 1 to the code 130 for kind 2, the kind that the tests pass to Run.
        exec(QStringLiteral("INSERT INTO VATREF (VR_ID, RM_ID, VAT_ID, VR_DATA) VALUES (1, 2, 1, '130')"));
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_TYPE) VALUES (900, '00173', 1)"));
        exporter = std::make_unique<TKefItemExport>(DataMod->IBase, connector);
        exporter->IsSingleSelect = &TReportListForm::IsSingleSelectText;
    }
    void exec(const QString &sql)
    {
        fb::ExecuteWrite(DataMod->IBTransaction, sql);
        // The exporter is given the database and not this transaction, so the rows are committed
        // before Run.
        DataMod->IBTransaction.commitRetaining();
    }
    // Items K0001.. with a supplier account and one active price row each.
    void addItems(int count)
    {
        // One block inserts all the rows on the server. I = 1 gives item 10001 with code K0001 and
        // barcode 521. LPAD cuts longer numbers to four digits, so codes repeat once count passes
        // 9999.
        fb::Query block(&DataMod->IBTransaction, QStringLiteral(
                 "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (:I <= %1) DO BEGIN "
                 "INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, ACC_ID, IT_ACTIVE) VALUES "
                 "(10000 + :I, 'K' || LPAD(:I, 4, '0'), 'ITEM', 'ITEM', 1, 900, 'A'); "
                 "INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_ACTIVE, IP_DATEVALID1) VALUES "
                 "(10000 + :I, 10000 + :I, '52' || :I, 1, 'A', DATE '2024-01-01'); I = :I + 1; END END")
                 .arg(count));
        block.setParamCheck(false);
        block.execute();
        DataMod->IBTransaction.commitRetaining();
    }

    // Declared before the exporter, which uses it, so that it is destroyed after it.
    RecordingConnector connector;
    std::unique_ptr<TKefItemExport> exporter;
};

TEST_F(KefItemExportTest, With4000ItemsTheLinkIsReopenedTwiceBeforeThoseItemsAreSent)
{
    addItems(4000);
    ASSERT_TRUE(exporter->Run(QStringLiteral("IT_ACTIVE = 'A'"), 2)) << exporter->ErrorText.toStdString();
    EXPECT_EQ(exporter->Read, 4000);
    EXPECT_EQ(exporter->Added, 4000);
    // The 2000th and 4000th items each trigger a reopening before they are sent, hence 1999 and
    // 3999 records by then.
    EXPECT_EQ(connector.events, (QStringList{QStringLiteral("reconnect at 1999"), QStringLiteral("reconnect at 3999")}));
    EXPECT_EQ(connector.reloads, 2);
    ASSERT_FALSE(connector.sent.isEmpty());
    EXPECT_EQ(connector.sent[0].VatCode, QStringLiteral("130")) << "VAT code A matched through its Greek look-alike";
    EXPECT_EQ(connector.sent[0].SupplierCode, QStringLiteral("00173"));
}

TEST_F(KefItemExportTest, AnItemGoesWithItsLatestActivePriceRowAndOneWithoutIsNotSent)
{
    addItems(2);
    exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_ACTIVE, IP_DATEVALID1) VALUES "
                        "(20001, 10001, 'LATEST', 2.5, 'A', DATE '2024-06-01')"));
    // The newest row by date, but closed, so the June row at 2.5 must win.
    exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_ACTIVE, IP_DATEVALID1) VALUES "
                        "(20002, 10001, 'CLOSED', 9, 'C', DATE '2025-01-01')"));
    // K0002 loses its only active price: it still counts as read but is not sent.
    exec(QStringLiteral("UPDATE ITEMPRICE SET IP_ACTIVE = 'C' WHERE IT_ID = 10002"));
    exec(QStringLiteral("UPDATE VATREF SET RM_ID = 6"));
    ASSERT_TRUE(exporter->Run(QStringLiteral("1 = 1"), 2));
    EXPECT_EQ(exporter->Read, 2);
    ASSERT_EQ(connector.sent.size(), 1);
    EXPECT_EQ(connector.sent[0].Barcode, QStringLiteral("LATEST"));
    EXPECT_DOUBLE_EQ(connector.sent[0].RetailPrice, 2.5);
    EXPECT_TRUE(connector.sent[0].VatCode.isEmpty()) << "the category has no VATREF row of kind 2";
}

// An empty text is refused like the two with a second statement, and the same exporter can still
// run afterwards.
TEST_F(KefItemExportTest, ACriteriaTextWithASecondStatementIsRefusedAndNothingIsSent)
{
    addItems(1);
    const QString criteria[] = {QStringLiteral("1 = 1; DELETE FROM ITEM"), QString(),
                                QStringLiteral("IT_CODE = 'K0001' ; UPDATE ITEM SET IT_DESC = 'X'")};
    for (const QString &text : criteria) {
        EXPECT_FALSE(exporter->Run(text, 2)) << text.toStdString();
        EXPECT_FALSE(exporter->ErrorText.isEmpty());
    }
    EXPECT_TRUE(connector.sent.isEmpty());
    EXPECT_EQ(fb::SelectValue(DataMod->IBTransaction, QStringLiteral("SELECT COUNT(*) FROM ITEM WHERE IT_CODE = 'K0001'"))
                  .toInt(),
              1);
    EXPECT_TRUE(exporter->Run(TKefItemExport::DefaultCriteria(), 2)) << "the default criteria run";
}

} // namespace
