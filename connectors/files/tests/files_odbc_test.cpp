/*
 * Checks the ERP connectors at three levels. The first tests compare generated SQL and connection
 * strings and need no database. The next ones use the local database to store settings, then check
 * what happens with an unknown ODBC alias and how the holder creates connectors. The last ones run
 * real imports and exports against a PostgreSQL server and are skipped when HESTOVA_ODBC_TEST is
 * empty. There a connector reads its settings, opens its link into a schema made for that one
 * test, and does its work, while a separate admin connection prepares the tables and reads back
 * the result.
 */
#include <connectors/files/AtlDM.h>
#include <connectors/files/ExchangeFiles.h>
#include <connectors/files/AsciiDM.h>
#include <connectors/files/FileConnectors.h>
#include <connectors/files/Kef3DM.h>
#include <connectors/files/SmileDM.h>

#include <connectors/erp/ConnectorSettings.h>
#include <connectors/erp/ErpConnectorHolder.h>
#include <connectors/erp/RemoteRow.h>
#include <connectors/odbc/OdbcConnection.h>
#include <connectors/odbc/OdbcStatement.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/settings/MainState.h>
#include <testsupport/datamodfixture.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace ConnectorSettings;

TEST(ErpStatementsTest, TheItemMaskBecomesOneParameterWithEqualityOrLike)
{
    // An empty mask gives no WHERE at all, a mask with a star becomes LIKE with % in its place,
    // and other text is compared with =. Key field 0 searches sCode and 1 the alternative column.
    // The last case shows that quotes and dashes stay in the bound value and never enter the SQL
    // text.
    struct Case
    {
        QString mask;
        int keyField;
        QString condition;
        QVariantList params;
    } cases[] = {{QStringLiteral("*"), 0, QStringLiteral(" WHERE sCode LIKE ?"), {QStringLiteral("%")}},
                 {QString(), 0, QString(), {}},
                 {QStringLiteral("A1"), 0, QStringLiteral(" WHERE sCode = ?"), {QStringLiteral("A1")}},
                 {QStringLiteral("52*'--"), 1, QStringLiteral(" WHERE sAlt LIKE ?"), {QStringLiteral("52%'--")}}};
    for (const Case &c : cases) {
        QVariantList params;
        EXPECT_EQ(TKEF3RwDM::ItemSelect(QStringLiteral("sAlt"), c.keyField, c.mask, params),
                  QStringLiteral("SELECT sCode, sAlt, sName, sRetailPr, sVATCode, sSuplCode FROM StockItem") + c.condition)
            << c.mask.toStdString();
        EXPECT_EQ(params, c.params);
    }
    QVariantList params;
    // Parameters are bound by position, so the day must come before the mask, as their question
    // marks do. Here key field 1 means SubstituteCode.
    EXPECT_EQ(TAtlantisDM::ItemSelect(36529, QStringLiteral("A*"), 1, params),
              QStringLiteral("SELECT * FROM Z1_MATERIAL_KESTRANO WHERE UPDDATE >= ? AND SubstituteCode LIKE ?"));
    EXPECT_EQ(params, (QVariantList{36529, QStringLiteral("A%")}));
}

// A column name can't be bound as a parameter and has to be written into the SQL. Text that is
// empty or not an identifier therefore falls back to sFactCode, while a trailing blank is just
// trimmed.
TEST(ErpStatementsTest, OnlyAPlainIdentifierIsTakenAsTheAlternativeCodeColumn)
{
    EXPECT_EQ(TKEF3RwDM::AlternativeCodeColumn(QString()), QStringLiteral("sFactCode"));
    EXPECT_EQ(TKEF3RwDM::AlternativeCodeColumn(QStringLiteral("sBarCode ")), QStringLiteral("sBarCode"));
    EXPECT_EQ(TKEF3RwDM::AlternativeCodeColumn(QStringLiteral("1;DROP TABLE x")), QStringLiteral("sFactCode"));
}

TEST(ErpStatementsTest, ConnectionStringsIncludeTheLoginAsTheSettingsSay)
{
    EXPECT_EQ(TKEF3RwDM::ConnectionStringFor(QStringLiteral("KEF")), QStringLiteral("DSN=KEF"));
    // A semicolon ends an attribute in an ODBC connection string, so the password p;w is put in
    // braces. A password without a user is dropped, a user without a password gives UID alone, and
    // a blank source gives an empty string whatever the login.
    struct Case
    {
        QString source, user, password, result;
    } cases[] = {{QStringLiteral("Atlantis "), QStringLiteral("sa"), QStringLiteral("p;w"),
                  QStringLiteral("DSN=Atlantis;UID=sa;PWD={p;w}")},
                 {QStringLiteral("Atlantis"), QString(), QStringLiteral("pw"), QStringLiteral("DSN=Atlantis")},
                 {QStringLiteral("Atlantis"), QStringLiteral("sa"), QString(), QStringLiteral("DSN=Atlantis;UID=sa")},
                 {QStringLiteral("  "), QStringLiteral("sa"), QStringLiteral("pw"), QString()}};
    for (const Case &c : cases)
        EXPECT_EQ(TAtlantisDM::ConnectionStringFor(c.source, c.user, c.password), c.result);
    // The existence check comes first in the same statement, so a customer whose code is already
    // there is not inserted again. The first parameter bound is the code for that check.
    EXPECT_TRUE(TAtlantisDM::CustomerInsertSql().startsWith(
        QStringLiteral("IF NOT EXISTS (SELECT CODE FROM Z1_CUSTOMER_KESTRANO WHERE CODE = ?) INSERT INTO "
                       "Z1_CUSTOMER_KESTRANO (CODE, NAME, STREET1, ZIPCODE, DISTRICT1, PHONE11, OCCUP, AFM, DOY, "
                       "FPASTATUS) VALUES (")));
}

class ErpLinkTest : public DataModTest
{
};

// LoadSettings succeeds because the settings could be read; the failed link shows only in
// IsConnected. Two calls on each connector must still give a single warning, and its text names
// the alias but not the login.
TEST_F(ErpLinkTest, AnUnknownAliasWarnsOnceAndLeavesTheLinkClosed)
{
    TBinaryRecord kef = DefaultRecord(Kef);
    kef.SetText(Layout::KefPath, Layout::TextCapacity, QStringLiteral("NoSuchHestovaAlias"));
    WriteRemoteData(DataMod->IBTransaction, Kef, kef.Bytes());
    TBinaryRecord atlantis = DefaultRecord(Atlantis);
    atlantis.SetText(Layout::AtlantisPath, Layout::TextCapacity, QStringLiteral("NoSuchAtlantis"));
    atlantis.SetText(Layout::AtlantisUser, Layout::TextCapacity, QStringLiteral("sa"));
    atlantis.SetText(Layout::AtlantisPassword, Layout::TextCapacity, QStringLiteral("s3cret-word"));
    WriteRemoteData(DataMod->IBTransaction, Atlantis, atlantis.Bytes());
    // The settings have to be stored before the connectors load them below.
    DataMod->IBTransaction.commitRetaining();

    QStringList warnings;
    TKEF3RwDM kef3;
    TAtlantisDM atl;
    for (TRemoteDbaseDM *connector : std::initializer_list<TRemoteDbaseDM *>{&kef3, &atl}) {
        connector->Warn = [&](const QString &text) { warnings << text; };
        bool ok = false;
        connector->LoadSettings(ok);
        EXPECT_TRUE(ok);
        connector->IsConnected(ok);
        EXPECT_FALSE(ok);
    }
    EXPECT_EQ(warnings, (QStringList{QStringLiteral("Άγνωστο ODBC Alias: NoSuchHestovaAlias"),
                                     QStringLiteral("Άγνωστο ODBC Alias: NoSuchAtlantis")}));
}

TEST_F(ErpLinkTest, TheHolderMakesEachKindsConnectorAndNamesTheKefLinkOdbcdb)
{
    // A copy, not a reference: RegisterFileConnectors changes the global factory, and the saved
    // one is put back at the end for the tests that follow.
    const auto saved = ErpConnectorFactory();
    RegisterFileConnectors();
    TErpConnectorHolder holder;
    QStringList warnings;
    holder.Warn = [&](const QString &text) { warnings << text; };
    EXPECT_NE(qobject_cast<TAsciiDbaseDM *>(holder.Create(Ascii)), nullptr);
    EXPECT_EQ(holder.OdbcDatabase(QStringLiteral("odbcdb")), nullptr) << "files have no link";
    EXPECT_NE(qobject_cast<TAtlantisDM *>(holder.Create(Atlantis)), nullptr);
    EXPECT_NE(qobject_cast<TSmileDBaseDM *>(holder.Smile()), nullptr);
    auto *kef = qobject_cast<TKEF3RwDM *>(holder.Create(Kef));
    ASSERT_NE(kef, nullptr);
    bool ok = false;
    kef->LoadSettings(ok);
    // The test sets Warn on the holder only, so this text shows that a connector made by the
    // holder reports through it.
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Άγνωστο ODBC Alias: ")}) << "the holder's warning box";
    ASSERT_NE(kef->Kef3DB, nullptr);
    // The link's name is matched without regard to case, and the holder hands out the connector's
    // own connection object, which exists even though the alias is unknown.
    EXPECT_EQ(holder.OdbcDatabase(QStringLiteral("ODBCdb")), kef->Kef3DB.get());
    EXPECT_EQ(holder.OdbcDatabase(QStringLiteral("other")), nullptr);
    ErpConnectorFactory() = saved;
}

// Tests on the PostgreSQL peer (scripts/postgres-server), each in a schema of its
// own that the connectors reach through their connection string.
class ErpPeerTest : public DataModTest
{
protected:
    // GTEST_SKIP returns from this function alone, so a derived SetUp has to test IsSkipped before
    // it goes on. When skipped, neither the base fixture nor the admin connection has been set up.
    void SetUp() override
    {
        target = qEnvironmentVariable("HESTOVA_ODBC_TEST");
        if (target.isEmpty())
            GTEST_SKIP() << "HESTOVA_ODBC_TEST is not set (scripts/postgres-server)";
        DataModTest::SetUp();
        static int serial = 0;
        // Process id and serial together keep test programs running at the same time on one server
        // apart, and tests within one program too.
        schema = QStringLiteral("erpfiles_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        admin.Open(target);
        // Removes what an interrupted run with the same process id may have left behind.
        run(QStringLiteral("DROP SCHEMA IF EXISTS ") + schema + QStringLiteral(" CASCADE"));
        run(QStringLiteral("CREATE SCHEMA ") + schema);
        run(QStringLiteral("SET search_path TO ") + schema);
    }
    // GoogleTest calls this after a skipped SetUp as well. The schema is dropped only if admin is
    // open, and before it closes, and the base is torn down only if a target was set, as that is
    // when it was set up.
    void TearDown() override
    {
        if (admin.IsOpen()) {
            run(QStringLiteral("DROP SCHEMA IF EXISTS ") + schema + QStringLiteral(" CASCADE"));
            admin.Close();
        }
        if (!target.isEmpty())
            DataModTest::TearDown();
    }
    void run(const QString &sql, const QVariantList &values = {})
    {
        odbc::Statement statement(admin);
        statement.ExecDirect(sql, values);
    }
    // Reads the whole result into memory, so the statement is finished before the caller looks at
    // it. Indexes count from zero: rows(sql)[1][4] is the fifth column of the second row.
    QList<QVariantList> rows(const QString &sql)
    {
        odbc::Statement statement(admin);
        statement.ExecDirect(sql);
        QList<QVariantList> found;
        while (statement.Next()) {
            QVariantList row;
            for (int column = 0; column < statement.ColumnCount(); ++column)
                row << statement.Value(column);
            found << row;
        }
        return found;
    }
    // The peer's connection string with this test's schema first on the search path.
    QString link() const { return target + QStringLiteral(";ConnSettings={SET search_path TO ") + schema + u'}'; }

    QString target;
    QString schema;
    odbc::Connection admin;
};

namespace {

// Replaces only the connection string, so settings, SQL and transactions are those of TKEF3RwDM.
// The alias passed in is ignored and the link leads to the test's schema.
class PeerKef final : public TKEF3RwDM
{
public:
    explicit PeerKef(QString link) : m_link(std::move(link)) {}

protected:
    QString connectionString(const QString &) const override { return m_link; }

private:
    QString m_link;
};

// Does the same for TAtlantisDM, whose connectionString takes no argument.
class PeerAtlantis final : public TAtlantisDM
{
public:
    explicit PeerAtlantis(QString link) : m_link(std::move(link)) {}

protected:
    QString connectionString() const override { return m_link; }

private:
    QString m_link;
};

class KefPeerTest : public ErpPeerTest
{
protected:
    void SetUp() override
    {
        ErpPeerTest::SetUp();
        // The skip ended only the base SetUp; without this check the statements below would run on
        // a closed connection.
        if (IsSkipped())
            return;
        run(QStringLiteral(
            "CREATE TABLE StockItem (sFileId SERIAL PRIMARY KEY, sCode VARCHAR(25), sFactCode VARCHAR(25), "
            "sName VARCHAR(60), sRetailPr NUMERIC(12,4), sVATCode VARCHAR(3), sSuplCode VARCHAR(25), "
            "sSupplier VARCHAR(15), sStandcost NUMERIC(14,4), sChngPrice TIMESTAMP, sFeature1 VARCHAR(11), "
            "sFeature2 VARCHAR(11), sUsrDates01 TIMESTAMP, sRelCode VARCHAR(12), sUnitOM VARCHAR(3), "
            "sUnitsRel INTEGER, sUsrNums01 NUMERIC(14,4), sUsrNums02 NUMERIC(14,4), sUsrNums04 NUMERIC(14,4), "
            "sUsrStrs03 VARCHAR(10), sUsrStrs04 VARCHAR(1), sUsrTbl1 INTEGER, sInsDate TIMESTAMP)"));
        run(QStringLiteral("CREATE TABLE VAT (FpaId INTEGER, FpaCode VARCHAR(3), Fpadata NUMERIC(5,2))"));
        run(QStringLiteral(
            "CREATE TABLE StockTrans (sFileId INTEGER, stDate TIMESTAMP, stLocation INTEGER, stTransKind INTEGER, "
            "stQuant NUMERIC(14,3), stValue NUMERIC(14,2), stPrice NUMERIC(14,4), stInsDate TIMESTAMP, "
            "stTime TIMESTAMP, stVATid INTEGER, stFCPrice NUMERIC(14,4), stFCValue NUMERIC(14,2), stUserId INTEGER)"));
        // Code 1 is what the items carry, 5 is the id expected in the stock lines, and 24 is the
        // rate used to work out net values.
        run(QStringLiteral("INSERT INTO VAT VALUES (5, '1', 24)"));
        // A1 and A10 share a beginning, so a test can tell equality from a prefix search.
        for (const char *code : {"A1", "A10", "B2"})
            run(QStringLiteral("INSERT INTO StockItem (sCode, sFactCode, sName, sRetailPr, sVATCode) "
                               "VALUES (?, ?, 'TOP', 1.5, '1')"),
                {QString::fromLatin1(code), QString(QStringLiteral("52") + QString::fromLatin1(code))});
        TBinaryRecord kef = DefaultRecord(Kef);
        kef.SetText(Layout::KefPath, Layout::TextCapacity, QStringLiteral("HestovaTest"));
        // Only kind 2 is mapped, to 72. Kind 1 keeps its default, which lets the stock test see
        // both cases.
        kef.SetInt16(DocKindCell(Layout::KefDocKinds, 2), 72);
        WriteRemoteData(DataMod->IBTransaction, Kef, kef.Bytes());
        DataMod->IBTransaction.commitRetaining();
        kef3 = std::make_unique<PeerKef>(link());
        bool ok = false;
        kef3->LoadSettings(ok);
        kef3->IsConnected(ok);
        ASSERT_TRUE(ok);
    }
    // Collects code, barcode and description of each item that ImportItems reports. The handler
    // refers to this call's list, so each call installs a new one, and a test that calls
    // ImportItems directly has to set its own.
    QStringList imported(const QString &mask)
    {
        QStringList codes;
        kef3->OnItem = [&](TRemoteDbaseDM &dm) { codes << dm.RemoteItemRecord.Code + u'|' + dm.RemoteItemRecord.Barcode + u'|' + dm.RemoteItemRecord.Description; };
        kef3->ImportItems(mask, 0);
        return codes;
    }
    std::unique_ptr<PeerKef> kef3;
};

TEST_F(KefPeerTest, TheMaskSelectsEveryItemNoneOrOneByEquality)
{
    EXPECT_EQ(imported(QStringLiteral("*")).size(), 3);
    EXPECT_EQ(imported(QString()).size(), 3);
    // Equality leaves A10 out. The name was stored as Latin TOP and comes back in the Greek
    // capitals that look the same, while the code stays as it was.
    EXPECT_EQ(imported(QStringLiteral("A1")), QStringList{QStringLiteral("A1|52A1|ΤΟΡ")});
    EXPECT_EQ(imported(QStringLiteral("A*")).size(), 2);
    EXPECT_TRUE(imported(QStringLiteral("A1' OR '1'='1")).isEmpty()) << "the mask is a value, not SQL";
    EXPECT_EQ(kef3->OdbcDatabase(), kef3->Kef3DB.get());
}

TEST_F(KefPeerTest, AStockLineOfQuantityZeroWritesPriceZero)
{
    int keyField = -1;
    kef3->BeginStockExport(keyField);
    EXPECT_EQ(keyField, 0);
    bool ok = false;
    const QDateTime day(QDate(2024, 3, 15), QTime(0, 0));
    // With quantity 0 there is nothing to divide by, so the price is written as 0. The value is
    // still 12.4 / 1.24 = 10, and negative for kind 2.
    kef3->ExportStockLine(QStringLiteral("A1"), QString(), day, 0, 12.4, 10, 2, 3, ok);
    EXPECT_TRUE(ok);
    // Here the price is 12.4 / 2 = 6.2, with VAT still included.
    kef3->ExportStockLine(QStringLiteral("A1"), QString(), day, 2, 12.4, 10, 1, 3, ok);
    EXPECT_TRUE(ok);
    // An unknown item clears ok but doesn't end the run: the two lines before it are still
    // committed.
    kef3->ExportStockLine(QStringLiteral("NONE"), QString(), day, 1, 1, 1, 1, 3, ok);
    EXPECT_FALSE(ok) << "an item the ERP lacks";
    kef3->EndStockExport();
    // The admin connection is a separate one and sees only committed rows. EndStockExport alone
    // doesn't commit; CommitExportRun does.
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM StockTrans")).isEmpty()) << "nothing before the run commits";
    QString error;
    ASSERT_TRUE(kef3->CommitExportRun(error)) << error.toStdString();
    // Sorting by quantity puts the line with quantity 0 first, which the row indexes below rely
    // on.
    const auto written = rows(QStringLiteral(
        "SELECT stTransKind, stQuant, stPrice, stValue, stFCValue, stLocation, stVATid, stUserId FROM StockTrans "
        "ORDER BY stQuant"));
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written[0][0].toInt(), 72) << "the mapped kind";
    EXPECT_DOUBLE_EQ(written[0][2].toDouble(), 0);
    EXPECT_DOUBLE_EQ(written[0][3].toDouble(), -10) << "kind 2 negative, net of 24% VAT";
    EXPECT_EQ(written[1][0].toInt(), 1);
    EXPECT_DOUBLE_EQ(written[1][2].toDouble(), 6.2);
    EXPECT_DOUBLE_EQ(written[1][4].toDouble(), 10);
    EXPECT_EQ(written[1][5].toInt(), 3);
    EXPECT_EQ(written[1][6].toInt(), 5);
    EXPECT_EQ(written[1][7].toInt(), 1);
}

// ExportItem answers 1 for an insert, 2 for an update and -1 when the stored row already matches.
// The repeated calls show that what was just written compares as equal, so an unchanged item
// causes no further update.
TEST_F(KefPeerTest, ItemExportInsertsThenUpdatesOnlyWhatChanged)
{
    TRemoteItemRecord item;
    item.Code = QStringLiteral("N1");
    item.Barcode = QStringLiteral("5201");
    item.Description = QStringLiteral("TOP");
    item.VatCode = QStringLiteral("1");
    item.Sector = QStringLiteral("3X");
    item.SupplierPrice = 1.25;
    item.LotSize = 6.7;
    item.RecordDate = QDateTime(QDate(2024, 3, 1), QTime(8, 0));
    kef3->BeginItemExport();
    EXPECT_EQ(kef3->ExportItem(item), 1);
    EXPECT_EQ(kef3->ExportItem(item), -1) << "nothing differs (TOP against its Greek look-alikes)";
    item.SupplierPrice = 1.30;
    EXPECT_EQ(kef3->ExportItem(item), 2) << "a changed supplier cost alone";
    EXPECT_EQ(kef3->ExportItem(item), -1);
    kef3->EndItemExport();
    // No CommitExportRun is needed here, unlike the stock export: the admin connection sees the
    // item once EndItemExport has returned. The supplier price lands in two columns, lot size 6.7
    // is cut to 6, and sector 3X is stored as its leading number 3.
    const auto stored = rows(QStringLiteral("SELECT sStandcost, sUsrNums01, sUnitsRel, sUsrTbl1, sName FROM StockItem "
                                            "WHERE sCode = 'N1'"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_DOUBLE_EQ(stored[0][0].toDouble(), 1.3);
    EXPECT_DOUBLE_EQ(stored[0][1].toDouble(), 1.3);
    EXPECT_EQ(stored[0][2].toInt(), 6);
    EXPECT_EQ(stored[0][3].toInt(), 3);
    EXPECT_EQ(stored[0][4].toString(), QStringLiteral("ΤΟΡ")) << "the update writes the Greek look-alikes";
}

class AtlantisPeerTest : public ErpPeerTest
{
protected:
    void SetUp() override
    {
        ErpPeerTest::SetUp();
        if (IsSkipped())
            return;
        run(QStringLiteral(
            "CREATE TABLE Z1_MATERIAL_KESTRANO (Code VARCHAR(25), SubstituteCode VARCHAR(25), Description "
            "VARCHAR(60), rtlPrice NUMERIC(12,4), vtcid VARCHAR(3), mainszlid VARCHAR(3), mu1 VARCHAR(3), ictid "
            "VARCHAR(11), igpid VARCHAR(11), igsid VARCHAR(11), igtid VARCHAR(11), size VARCHAR(5), colorcode "
            "VARCHAR(7), whsprice NUMERIC(12,4), suggprice NUMERIC(12,4), UPDDATE INTEGER)"));
        // The days lie around the first import's limit of 36529: OLD is one day too early, FIRST
        // is exactly on it, and NEW lies far ahead. The price has five decimals so that rounding
        // to 1.23 can be seen.
        for (const auto &[code, day] : {std::pair{"OLD", 36528}, std::pair{"FIRST", 36529}, std::pair{"NEW", 60000}})
            run(QStringLiteral("INSERT INTO Z1_MATERIAL_KESTRANO (Code, Description, whsprice, UPDDATE) "
                               "VALUES (?, 'X', 1.23456, ?)"),
                {QString::fromLatin1(code), day});
        const QString document = QStringLiteral(
            " (DSRID VARCHAR(5), TRADECODE VARCHAR(60), DSRNUMBER INTEGER, DATE INTEGER, ACCCODE VARCHAR(17), BRAID "
            "VARCHAR(10), ITEMCODE VARCHAR(16), COLORCODE VARCHAR(15), PRICE FLOAT, PRCDISC1 FLOAT, QTY FLOAT, %1, SEQ "
            "INTEGER)");
        QStringList sizes;
        // Builds the columns SIZE1 to SIZE20, which take the place of %1 in the table text.
        for (int size = 1; size <= 20; ++size)
            sizes << QStringLiteral("SIZE%1 FLOAT").arg(size);
        run(QStringLiteral("CREATE TABLE Z1_SALESIMP_KESTRANO") + document.arg(sizes.join(QStringLiteral(", "))));
        run(QStringLiteral("CREATE TABLE Z1_RECEIPT_KESTRANO (DSRID INTEGER, TRADECODE VARCHAR(50), FTRDATE INTEGER, "
                           "BRAID INTEGER, CUSCODE VARCHAR(17), TRNID INTEGER, BLLID VARCHAR(16), LINEVALUE FLOAT, "
                           "CREDITCARDNUM VARCHAR(30), ISCREDITCARD INTEGER, INSTALLMENTS INTEGER, DUEDATE INTEGER, "
                           "LINENUM INTEGER)"));
        TBinaryRecord record = DefaultRecord(Atlantis);
        record.SetText(Layout::AtlantisPath, Layout::TextCapacity, QStringLiteral("HestovaTest"));
        // These 3 days are added to day numbers on import and export alike, and the tests below
        // count on them.
        record.SetInt32(Layout::AtlantisDateDiff, 3);
        WriteRemoteData(DataMod->IBTransaction, Atlantis, record.Bytes());
        DataMod->IBTransaction.commitRetaining();
        atlantis = std::make_unique<PeerAtlantis>(link());
        bool ok = false;
        atlantis->LoadSettings(ok);
        atlantis->IsConnected(ok);
        ASSERT_TRUE(ok);
    }
    // Records the code before it calls extra, so an item whose callback stops the import is still
    // in the list. The mask is empty, which leaves the day as the only filter.
    QStringList importItems(const std::function<void(TRemoteDbaseDM &)> &extra = {})
    {
        QStringList codes;
        atlantis->OnItem = [&](TRemoteDbaseDM &dm) {
            codes << dm.RemoteItemRecord.Code;
            if (extra)
                extra(dm);
        };
        atlantis->ImportItems(QString(), 0);
        return codes;
    }
    std::unique_ptr<PeerAtlantis> atlantis;
};

TEST_F(AtlantisPeerTest, AFirstImportStartsAt2000PlusTheDayDifferenceAndAnUnfinishedReadKeepsTheMark)
{
    const int today = ExchangeFiles::DayNumber(GetWorkingDate().date());
    // NEW must stay at or above today plus 3, or the third import would find nothing.
    ASSERT_LT(today, 60000 - 3);
    // With no mark stored, reading starts at 36526, which is 1 January 2000, plus 3, so 36529.
    // Clearing Running stops after the first item, and the mark stays at 36526, without the
    // difference.
    EXPECT_EQ(importItems([](TRemoteDbaseDM &dm) { dm.Running = false; }), QStringList{QStringLiteral("FIRST")});
    EXPECT_EQ(GetAppInfoInt(QStringLiteral("LDATEUPDITM"), 0), 36526) << "the read stopped before its end";

    // The unfinished read is repeated from the same mark, so FIRST arrives a second time. Only
    // this complete read moves the mark to the working day.
    EXPECT_EQ(importItems(), (QStringList{QStringLiteral("FIRST"), QStringLiteral("NEW")}));
    EXPECT_DOUBLE_EQ(atlantis->RemoteItemRecord.WholesalePrice, 1.23);
    EXPECT_EQ(GetAppInfoInt(QStringLiteral("LDATEUPDITM"), 0), today);
    EXPECT_EQ(importItems(), QStringList{QStringLiteral("NEW")}) << "only rows changed since the working day";

    run(QStringLiteral("DROP TABLE Z1_MATERIAL_KESTRANO"));
    // A value other than today, so that a mark moved by the failed read would show.
    SetAppInfoInt(QStringLiteral("LDATEUPDITM"), 40000);
    EXPECT_TRUE(importItems().isEmpty());
    EXPECT_EQ(GetAppInfoInt(QStringLiteral("LDATEUPDITM"), 0), 40000) << "a failed read keeps the mark";
}

TEST_F(AtlantisPeerTest, PaymentsNumberTheirLinesPerDocumentAndLettersGiveNumberZero)
{
    atlantis->BeginPaymentExport(2);
    const QDateTime day(QDate(2000, 1, 1), QTime(0, 0));
    for (const char *number : {"7", "7", "8"}) {
        TRemoteDbaseDM::Payment payment;
        payment.SeriesCode = QStringLiteral("ΑΛΠ");
        payment.DocNumber = QString::fromLatin1(number);
        payment.Date = day;
        payment.Value = 5;
        payment.CardNumber = number[0] == '8' ? QStringLiteral(" 4111 ") : QStringLiteral("  ");
        bool ok = false;
        atlantis->ExportPayment(payment, ok);
        EXPECT_TRUE(ok);
    }
    atlantis->EndPaymentExport();
    QString error;
    ASSERT_TRUE(atlantis->CommitExportRun(error)) << error.toStdString();
    const auto payments =
        rows(QStringLiteral("SELECT TRADECODE, LINENUM, FTRDATE, ISCREDITCARD FROM Z1_RECEIPT_KESTRANO ORDER BY TRADECODE, LINENUM"));
    ASSERT_EQ(payments.size(), 3);
    EXPECT_EQ(payments[0][1].toInt(), 1);
    EXPECT_EQ(payments[1][1].toInt(), 2);
    EXPECT_EQ(payments[2][0].toString(), QStringLiteral("ΑΛΠ8"));
    EXPECT_EQ(payments[2][1].toInt(), 1);
    // 1 January 2000 is day 36526, and the day difference is added on export too.
    EXPECT_EQ(payments[0][2].toInt(), 36526 + 3);
    EXPECT_EQ(payments[0][3].toInt(), 0);
    EXPECT_EQ(payments[2][3].toInt(), 1);

    // An existing row with SEQ 41 makes the new lines continue at 42 and 43 instead of starting
    // over.
    run(QStringLiteral("INSERT INTO Z1_SALESIMP_KESTRANO (TRADECODE, SEQ) VALUES ('OLD', 41)"));
    atlantis->BeginDocumentExport(2);
    // DSRNUMBER is an integer column, so 12A gives 0 and its full text survives only in TRADECODE,
    // while 0045 becomes 45.
    for (const char *number : {"12A", "0045"}) {
        TRemoteDbaseDM::DocumentLine line;
        line.SeriesCode = QStringLiteral("ΤΔΑ");
        line.DocNumber = QString::fromLatin1(number);
        line.Date = day;
        line.Quantity = 2;
        // The size index picks the column, so the quantity 2 goes into SIZE3.
        line.SizeIndex = 3;
        bool ok = false;
        atlantis->ExportDocumentLine(line, ok);
        EXPECT_TRUE(ok);
    }
    TRemoteDbaseDM::DocumentLine tooLarge;
    // The table ends at SIZE20, so index 21 must throw. The two lines exported before it are still
    // committed.
    tooLarge.SizeIndex = 21;
    bool ok = false;
    EXPECT_ANY_THROW(atlantis->ExportDocumentLine(tooLarge, ok));
    atlantis->EndDocumentExport();
    ASSERT_TRUE(atlantis->CommitExportRun(error)) << error.toStdString();
    // Leaves out the row with SEQ 41 that was there before the export.
    const auto lines = rows(QStringLiteral(
        "SELECT TRADECODE, DSRNUMBER, SEQ, SIZE3, SIZE1 FROM Z1_SALESIMP_KESTRANO WHERE SEQ > 41 ORDER BY SEQ"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0][0].toString(), QStringLiteral("ΤΔΑ12A"));
    EXPECT_EQ(lines[0][1].toInt(), 0);
    EXPECT_EQ(lines[0][2].toInt(), 42);
    EXPECT_DOUBLE_EQ(lines[0][3].toDouble(), 2);
    EXPECT_DOUBLE_EQ(lines[0][4].toDouble(), 0);
    EXPECT_EQ(lines[1][1].toInt(), 45);
    EXPECT_EQ(lines[1][2].toInt(), 43);
}

} // namespace
