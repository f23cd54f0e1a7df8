/*
 * Exercises the refresh of customers and suppliers from a connector, and the export of customers
 * back to one, against a test database. The connector is scripted: a test fills its Parties list,
 * runs a TPartyRefresh, then compares the refresh's counters with the rows in ACCOUNT and the
 * counts left in the program's INI file. The export test goes the other way and gathers what
 * TCustomerExport hands to a recording connector.
 */
#include "scriptedconnector.h"
#include "importsdb.h"

#include <connectors/imports/PartyRefresh.h>
#include <connectors/imports/RunRecord.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <testsupport/datamodfixture.h>

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TRemoteCustomerRecord Party(const QString &code, const QString &name = QStringLiteral("ΠΕΛΑΤΗΣ"), int priceList = 0)
{
    TRemoteCustomerRecord r;
    r.Code = code;
    r.Name = name;
    r.PriceList = priceList;
    return r;
}

class PartyRefreshTest : public ImportsDbTest
{
protected:
    // The INI path is redirected into the temporary directory before a refresh runs, because a run
    // writes its counts to that file. Each test therefore reads only its own counts.
    void SetUp() override
    {
        ImportsDbTest::SetUp();
        SetProgramIniPath(QDir(dir.path()).filePath(QStringLiteral("hestova.INI")));
    }
    void TearDown() override
    {
        SetProgramIniPath(QString());
        ImportsDbTest::TearDown();
    }
    // The callback makes the connector deliver its parties while Run is in progress. It is the
    // same for customers and suppliers: the account type comes from the TPartyRefresh constructor,
    // and section only picks the INI group for the counts.
    void run(TPartyRefresh &refresh, const QString &section)
    {
        refresh.Run(connector, [this] { connector.ImportCustomers(QStringLiteral("*"), 0); }, section);
    }

    QTemporaryDir dir;
    TScriptedConnector connector;
};

TEST_F(PartyRefreshTest, ExactlyTwoThousandRecordsApplyTheSecondBatchTwice)
{
    // Padding to five digits gives the distinct codes C00000 to C01999, so no two records fall on
    // the same account.
    for (int at = 0; at < 2000; ++at)
        connector.Parties << Party(QStringLiteral("C%1").arg(at, 5, 10, QLatin1Char('0')));
    connector.Parties[5].Code.clear(); // received, not staged
    TPartyRefresh refresh(DataMod->IBase, 2);
    run(refresh, QStringLiteral("CUSTOMERS"));
    EXPECT_EQ(refresh.Received, 2000);
    EXPECT_EQ(refresh.New, 1999);
    // The cleared code at index 5 falls in the first batch of 1,000, leaving 999 there. The second
    // batch adds 1,000 and its repeat another 1,000, giving 2,999.
    EXPECT_EQ(refresh.Updated, 999 + 1000 + 1000)
        << "each batch rewrites its parties, new ones included, and the repeat the same 1,000 again";
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ACCOUNT WHERE ACC_TYPE = 2")).toInt(), 1999);
    QSettings ini(ProgramIniPath(), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("CUSTOMERS/NEW_CUSTOMERS")).toString(), QStringLiteral("1999"));
    EXPECT_EQ(ini.value(QStringLiteral("CUSTOMERS/UPDATE_CUSTOMERS")).toString(), QStringLiteral("2999"));
    EXPECT_FALSE(ini.value(QStringLiteral("CUSTOMERS/SERVER_UPDATE")).toString().isEmpty());
}

TEST_F(PartyRefreshTest, ASupplierCodeEqualToACustomersCreatesASupplierAndLargePriceListsStay)
{
    // Account 900 is a customer holding the code that arrives below for a supplier. It must keep
    // its name, which shows that matching uses type and code together.
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (900, 2, 'X1', 'ΠΕΛΑΤΗΣ Χ')"));
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (901, 1, 'X2', 'ΠΑΛΙΟ')"));
    connector.Parties = {Party(QStringLiteral("X1"), QStringLiteral("ΠΡΟΜΗΘΕΥΤΗΣ Χ")),
                         Party(QStringLiteral("X2"), QStringLiteral("ΝΕΟ ΟΝΟΜΑ"), 3)};
    TPartyRefresh refresh(DataMod->IBase, 1);
    run(refresh, QStringLiteral("SUPPLIERS"));
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_NAME FROM ACCOUNT WHERE ACC_ID = 900")).toString(), QStringLiteral("ΠΕΛΑΤΗΣ Χ"));
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_NAME FROM ACCOUNT WHERE ACC_TYPE = 1 AND ACC_CODE = 'X1'")).toString(),
              QStringLiteral("ΠΡΟΜΗΘΕΥΤΗΣ Χ"));
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_NAME FROM ACCOUNT WHERE ACC_ID = 901")).toString(), QStringLiteral("ΝΕΟ ΟΝΟΜΑ"));
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_PRICEID FROM ACCOUNT WHERE ACC_ID = 901")).toInt(), 3);
    QSettings ini(ProgramIniPath(), QSettings::IniFormat);
    // Only X1 counts as new, since X2 matched account 901. The key says CUSTOMERS even in the
    // suppliers' section.
    EXPECT_EQ(ini.value(QStringLiteral("SUPPLIERS/NEW_CUSTOMERS")).toString(), QStringLiteral("1"));

    // 40000 is above 32767, the largest SMALLINT. The check reads the staging table TMP_CIMPORT,
    // whose rows are still there after the run.
    connector.Parties = {Party(QStringLiteral("X3"), QStringLiteral("ΜΕΓΑΛΟΣ ΤΙΜΟΚΑΤΑΛΟΓΟΣ"), 40000)};
    TPartyRefresh second(DataMod->IBase, 1);
    run(second, QStringLiteral("SUPPLIERS"));
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_PRICEID FROM TMP_CIMPORT WHERE ACC_CODE = 'X3'")).toInt(), 40000)
        << "a price-list id beyond SMALLINT is staged, not dropped";
}

// Keeps each exported customer as "code|name" and notes whether the export was closed, so a test
// can check both content and completion.
class CustomerSink : public TScriptedConnector
{
public:
    QStringList Sent;
    bool Ended = false;
    int ExportCustomer(const TRemoteCustomerRecord &record) override
    {
        Sent << record.Code + u'|' + record.Name;
        return 1;
    }
    void EndCustomerExport() override { Ended = true; }
};

TEST_F(PartyRefreshTest, TheCustomerExportSendsEveryCustomerWithAZeroPaddedLabel)
{
    fb::Query insert(&DataMod->IBTransaction, QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, "
                                                             "ACC_NAME) VALUES (:ID, 2, :CODE, :NAME)"));
    // Ids run from 1000 to 1986, clear of the supplier's id 5 inserted below.
    for (int at = 0; at < 987; ++at) {
        insert.setParam(QStringLiteral("ID"), 1000 + at);
        insert.setParam(QStringLiteral("CODE"), QStringLiteral("K%1").arg(at));
        insert.setParam(QStringLiteral("NAME"), QStringLiteral("ΠΕΛΑΤΗΣ %1").arg(at));
        insert.execute();
    }
    // A supplier (type 1) that must stay out of the export: the count remains 987.
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (5, 1, 'S', 'ΠΡΟΜ')"));
    CustomerSink sink;
    TCustomerExport exporter(DataMod->IBase, sink);
    EXPECT_EQ(exporter.Count(), 987);
    // Before Run the position is 0, shown with three digits; afterwards it equals the total.
    EXPECT_EQ(exporter.Label(), QStringLiteral("000 / 987"));
    exporter.Run();
    EXPECT_EQ(sink.Sent.size(), 987);
    EXPECT_TRUE(sink.Sent.contains(QStringLiteral("K7|ΠΕΛΑΤΗΣ 7")));
    EXPECT_EQ(exporter.Label(), QStringLiteral("987 / 987"));
    EXPECT_TRUE(sink.Ended);
}

} // namespace
