/*
 * Builds a throwaway copy of an ERP staging database on a PostgreSQL server, one schema for each
 * test, and joins the program's connector and exchange to it. Two databases are in play: pg and
 * pgRows work on the peer through the admin connection, while exec, value and the add helpers work
 * on the program's own through DataMod->IBTransaction. A test fills both sides, calls
 * storeSettings and then connect, runs the exchange and compares rows. The connector reaches the
 * schema over the string from connectionString, not over admin.
 */
#include "stagingpeer.h"

#include <connectors/erp/ConnectorSettings.h>
#include <connectors/erp/RemoteRow.h>
#include <connectors/odbc/OdbcStatement.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Each entry is a table name with its columns, which SetUp completes to a CREATE TABLE in the
// test's schema. The widths matter: PostgreSQL refuses an overlong VARCHAR value instead of
// cutting it, so a nine-character ItemCode fits SM_I_DocumentTrade (25) but fails in
// SM_I_DocumentRetail (8). Unquoted names fold to lower case, so the mixed case here need not
// match the queries.
const char *const PeerTables[] = {
    "SM_O_Item (Code VARCHAR(40), AlternativeCode VARCHAR(40), Description VARCHAR(60), "
    "AlternativeDescription VARCHAR(60), Barcode VARCHAR(40), MainMU VARCHAR(5), VATCategory VARCHAR(10), "
    "RetailPrice VARCHAR(20), Price VARCHAR(20), AltMURelation VARCHAR(20), Inactive INTEGER, "
    "SupplierCode VARCHAR(20), SupplierItemCode VARCHAR(20), PriceCost VARCHAR(20), WeightMU VARCHAR(5), "
    "WeightMURelation VARCHAR(20), PLU VARCHAR(10), FamilyCode VARCHAR(20), GroupCode VARCHAR(20), "
    "CategoryCode VARCHAR(20), SubCategoryCode VARCHAR(20), SubSubCategoryCode VARCHAR(20), Type "
    "VARCHAR(20), "
    "Marketing VARCHAR(30), Characteristic VARCHAR(20), ReferenceUnitRelation DOUBLE PRECISION, "
    "ReferenceUnitCode VARCHAR(20), Points VARCHAR(10))",
    "SM_O_ItemFamily (Code VARCHAR(20), Description VARCHAR(60))",
    "SM_O_ItemGroup (Code VARCHAR(20), Description VARCHAR(60))",
    "SM_O_ItemCategory (Code VARCHAR(20), Description VARCHAR(60))",
    "SM_O_ItemSubCategory (Code VARCHAR(20), Description VARCHAR(60))",
    "SM_O_ItemSubSubCategory (Code VARCHAR(20), Description VARCHAR(60))",
    "SM_O_ItemType (Code VARCHAR(20), Description VARCHAR(60))",
    "SM_O_ItemCharacteristic (Code VARCHAR(20), Description VARCHAR(60))",
    "SM_O_TradeAccountCity (Code VARCHAR(20), Description VARCHAR(60))",
    "SM_O_TradeAccountPostalCode (Code VARCHAR(20), Description VARCHAR(60))",
    "SM_O_TradeAccountDistrict (Code VARCHAR(20), Description VARCHAR(60))",
    "SM_O_TradeAccountRegion (Code VARCHAR(20), Description VARCHAR(60))",
    "SM_O_TradeAccountCountry (Code VARCHAR(20), Description VARCHAR(60))",
    "SM_O_TradeAccountGroup (Code VARCHAR(20), Description VARCHAR(60))",
    "SM_O_TradeAccountTaxOffice (Code VARCHAR(20), Description VARCHAR(60))",
    "SM_O_TradeAccountProffession (Code VARCHAR(20), Description VARCHAR(60))",
    "SM_O_Supplier (Code VARCHAR(20), Name VARCHAR(60), AlternativeName VARCHAR(60), TaxRegNum VARCHAR(20), "
    "VATStatus INTEGER, Address1 VARCHAR(40), Address2 VARCHAR(40), Telephone1 VARCHAR(20), "
    "Telephone2 VARCHAR(20), City VARCHAR(20), PostalCode VARCHAR(20), District VARCHAR(20), Region "
    "VARCHAR(20), "
    "Country VARCHAR(20), Mobile VARCHAR(20), Email VARCHAR(80), GroupCode VARCHAR(20), TOCode VARCHAR(20), "
    "Proffession VARCHAR(20))",
    "SM_O_Customer (Code VARCHAR(20), Name VARCHAR(60), AlternativeName VARCHAR(60), TaxRegNum VARCHAR(20), "
    "VATStatus INTEGER, Address1 VARCHAR(40), Address2 VARCHAR(40), Telephone1 VARCHAR(20), "
    "Telephone2 VARCHAR(20), City VARCHAR(20), PostalCode VARCHAR(20), District VARCHAR(20), Region "
    "VARCHAR(20), "
    "Country VARCHAR(20), Mobile VARCHAR(20), Email VARCHAR(80), GroupCode VARCHAR(20), TOCode VARCHAR(20), "
    "Proffession VARCHAR(20))",
    "SM_O_StockLines (DocCode VARCHAR(30), FromCode VARCHAR(20), DocSeries VARCHAR(10), DocNumber INTEGER, "
    "RegDate DATE, ToCode VARCHAR(20), ItemCode VARCHAR(25), BarCode VARCHAR(25), Quantity DOUBLE PRECISION)",
    "SM_I_Customer (Code VARCHAR(15), Name VARCHAR(39), AlternativeName VARCHAR(39), TaxRegNum VARCHAR(15), "
    "VATStatus INTEGER, Address1 VARCHAR(23), Address2 VARCHAR(23), Telephone1 VARCHAR(15), "
    "Telephone2 VARCHAR(15), City VARCHAR(16), PostalCode VARCHAR(16), District VARCHAR(16), Region "
    "VARCHAR(16), "
    "Country VARCHAR(16), Mobile VARCHAR(15), Email VARCHAR(63), GroupCode VARCHAR(16), TOCode VARCHAR(16), "
    "Proffession VARCHAR(16))",
    "SM_I_DocumentRetail (SiteCode VARCHAR(15), RegDate TIMESTAMP, RetailType INTEGER, LineNumber INTEGER, "
    "ItemCode VARCHAR(8), Quantity DOUBLE PRECISION, NetValue DOUBLE PRECISION, VATCAtegoryCode VARCHAR(10))",
    "SM_I_DocumentRetail_Z (SiteCode VARCHAR(15), RegDate TIMESTAMP, VatCode VARCHAR(10), "
    "VATValue DOUBLE PRECISION, NetValue DOUBLE PRECISION)",
    "SM_I_DocumentRetail_C (SiteCode VARCHAR(15), RegDate TIMESTAMP, Value DOUBLE PRECISION, "
    "PaymentMethodCode VARCHAR(10))",
    "SM_I_DocumentTrade (SiteCode VARCHAR(15), EntersoftDocType VARCHAR(10), OrvantaDocCode VARCHAR(30), "
    "RegDate TIMESTAMP, CustomerCode VARCHAR(15), PaymentMethodCode VARCHAR(10), CANCEL_DocCode VARCHAR(30), "
    "CANCEL_DocNumber VARCHAR(10), CANCEL_DocRegDate TIMESTAMP, LineNumber INTEGER, ItemCode VARCHAR(25), "
    "Quantity DOUBLE PRECISION, Price DOUBLE PRECISION, DiscountPerc1 DOUBLE PRECISION, "
    "NetValue DOUBLE PRECISION, OrvantaTransDocCode VARCHAR(30))",
    "SM_I_DocumentCash_Payments (SiteCode VARCHAR(15), OrvantaDocCode VARCHAR(30), RegDate TIMESTAMP, "
    "CustomerCode VARCHAR(15), TotalAmount DOUBLE PRECISION)",
    "SM_I_DocumentStock (EntersoftDocCode VARCHAR(30), OrvantaDocCode VARCHAR(30), EntersoftDocType "
    "VARCHAR(10), "
    "RegDate TIMESTAMP, FromSiteCode VARCHAR(15), ToSiteCode VARCHAR(15), LineNumber INTEGER, "
    "ItemCode VARCHAR(25), Quantity DOUBLE PRECISION)",
    "SM_I_DocumentAdjustment (SiteCode VARCHAR(15), EntersoftDocType VARCHAR(10), OrvantaDocCode "
    "VARCHAR(30), "
    "RegDate TIMESTAMP, ItemCode VARCHAR(25), ItemCode_To VARCHAR(25), Quantity DOUBLE PRECISION)",
    "SM_I_RetailItemStats (SiteCode VARCHAR(15), RegDate TIMESTAMP, CustomerCode VARCHAR(15), RetailType "
    "INTEGER, "
    "ItemCode VARCHAR(25), Quantity DOUBLE PRECISION, NetValue DOUBLE PRECISION)",
};

int schemaCounter = 0;

} // namespace

void StagingPeerTest::SetUp()
{
    const QString target = qEnvironmentVariable("HESTOVA_ODBC_TEST");
    // The skip returns before the base fixture is set up. GoogleTest still calls TearDown
    // afterwards, with admin never opened.
    if (target.isEmpty())
        GTEST_SKIP() << "HESTOVA_ODBC_TEST is not set (scripts/postgres-server)";
    DataModTest::SetUp();
    // Process id and counter keep test processes that share a server, and tests within one
    // process, apart: the first test of process 4711 gets stg_4711_1.
    schema = QStringLiteral("stg_%1_%2").arg(QCoreApplication::applicationPid()).arg(++schemaCounter);
    admin.Open(target);
    // Process ids are reused, so a run that died before its TearDown may have left a schema of
    // this name.
    pg(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
    pg(QStringLiteral("CREATE SCHEMA %1").arg(schema));
    for (const char *table : PeerTables)
        pg(QStringLiteral("CREATE TABLE %1.").arg(schema) + QString::fromLatin1(table));
}

void StagingPeerTest::TearDown()
{
    // The exchange holds a bare pointer to the connector, so it goes first. Both go before the
    // drop, since DROP SCHEMA waits for any other connection's open transaction that has touched
    // the tables.
    exchange.reset();
    connector.reset();
    if (admin.IsOpen()) {
        // With autocommit on, the drop takes effect without a commit, even if a test had switched
        // it off.
        admin.SetAutoCommit(true);
        odbc::Statement drop(admin);
        drop.ExecDirect(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
    }
    DataModTest::TearDown();
}

// Sets the search path on every call, because PostgreSQL undoes a SET when its transaction rolls
// back. It also accepts a path to a schema that does not exist yet, which SetUp's first two calls
// rely on.
void StagingPeerTest::pg(const QString &sql)
{
    odbc::Statement statement(admin);
    statement.ExecDirect(QStringLiteral("SET search_path TO ") + schema);
    statement.ExecDirect(sql);
}

// Gives each row as one string for easy comparison: 'A1', NULL and 2 become "A1|<null>|2", so NULL
// stays distinct from an empty text. Without an ORDER BY in the query the order of the rows is not
// fixed.
QStringList StagingPeerTest::pgRows(const QString &sql)
{
    odbc::Statement statement(admin);
    statement.ExecDirect(QStringLiteral("SET search_path TO ") + schema);
    statement.ExecDirect(sql);
    QStringList rows;
    while (statement.Next()) {
        QStringList cells;
        for (int i = 0; i < statement.ColumnCount(); ++i) {
            const QVariant v = statement.Value(i);
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        rows << cells.join(u'|');
    }
    return rows;
}

void StagingPeerTest::exec(const QString &sql)
{
    DataMod->ExecSQL(sql, true);
    // Leaves a transaction active whatever ExecSQL did with it, as value and the exchange use the
    // same one.
    if (!DataMod->IBTransaction.isActive())
        DataMod->IBTransaction.start();
}

QVariant StagingPeerTest::value(const QString &sql)
{
    return fb::SelectValue(DataMod->IBTransaction, sql);
}

// Adds the VAT row with id 1 and code 'A' that the rows of addItem refer to.
void StagingPeerTest::addSiteVat()
{
    exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, 'A', 24, 24)"));
    exec(QStringLiteral("INSERT INTO VATREF (VR_ID, RM_ID, VR_DATA, VAT_ID) VALUES (1, 7, '1', 1)"));
}

// One id serves the item, its price row and the link between them: addItem(5, "A5", "520", 2.5)
// gives ITEM 5 and ITEMPRICE 5 for item 5. The price is written with a decimal point whatever the
// locale, as SQL needs.
void StagingPeerTest::addItem(int id, const QString &code, const QString &barcode, double price)
{
    exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                        "VALUES (%1, '%2', 'Είδος %2', 'Είδος %2', 1, CURRENT_DATE)")
             .arg(id)
             .arg(code));
    exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, VAT_CODE, IP_PRICE, IP_DATEVALID1) "
                        "VALUES (%1, %1, '%2', 'A', %3, CURRENT_DATE)")
             .arg(id)
             .arg(barcode)
             .arg(price));
}

// ConnSettings is run by the driver on connecting, so the connector's unqualified table names
// resolve to this test's schema.
QString StagingPeerTest::connectionString() const
{
    // Statement-level rollback lets a transaction go on after a refused row, as SQL Server does.
    return qEnvironmentVariable("HESTOVA_ODBC_TEST") + QStringLiteral(";ConnSettings=SET search_path TO ")
        + schema + QStringLiteral(";Protocol=7.4-2");
}

void StagingPeerTest::storeSettings(const std::function<void(TBinaryRecord &)> &edit)
{
    TBinaryRecord record = ConnectorSettings::DefaultRecord(ConnectorSettings::Zeuxi);
    record.SetText(ConnectorSettings::Layout::ZeuxiPath, ConnectorSettings::Layout::ZeuxiPathCapacity,
        connectionString());
    // Runs after the path is set, so a test can override any field, the path included. An empty
    // function is skipped, as calling it would throw.
    if (edit)
        edit(record);
    WriteRemoteData(DataMod->IBTransaction, ConnectorSettings::Zeuxi, record.Bytes());
    // The commit makes the settings visible to other transactions, along with whatever exec had
    // left uncommitted; the new start keeps a transaction active for the helpers.
    DataMod->IBTransaction.commit();
    DataMod->IBTransaction.start();
}

void StagingPeerTest::reopen()
{
    // Without this reset the new exchange would be built while the old one still lived. The
    // connector is kept, so connect must have run before.
    exchange.reset();
    exchange = std::make_unique<TStagingExchange>(DataMod->IBTransaction);
    exchange->Connector = connector.get();
    connector->IsConnected(exchange->Connected);
    exchange->SiteNumber = 1;
}

void StagingPeerTest::connect()
{
    connector = std::make_unique<TZeuxiRemoteDbaseDM>();
    // Hooked up before LoadSettings, so that warnings given while loading are collected too.
    connector->Warning = [this](const QString &text) { warnings << text; };
    bool ok = false;
    connector->LoadSettings(ok);
    // A failure here returns from connect alone: reopen is not reached, and the calling test runs
    // on unless it checks for the fatal failure.
    ASSERT_TRUE(ok);
    reopen();
}
