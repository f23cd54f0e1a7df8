/*
 * Checks how settings travel between the database and the process-wide objects that the program
 * reads them from. A test writes rows through exec or the SetAppInfo helpers, calls a loader such
 * as LoadAppSettings, then compares the cached object and, in some tests, the rows the loader
 * wrote back. Further tests cover the working date, bonus dates, fiscal years and printer lists,
 * where MainState supplies the date offset and the current fiscal year. The tests share the
 * DataMod connection, and the fixtures reset global objects after a test, so a test must load or
 * set what it needs before reading it.
 */
#include <core/data/displayformat.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/numbers/NumberFormat.h>
#include <core/settings/AppSettings.h>
#include <core/settings/FiscalYear.h>
#include <core/settings/MainState.h>
#include <core/settings/PrintLists.h>
#include <core/settings/RegionalSettings.h>

#include <testsupport/datamodfixture.h>

#include <gtest/gtest.h>

namespace {

// Reads through DataMod->IBTransaction, the same transaction exec writes through, so a test sees
// its own changes at once.
QVariant selectValue(const QString &sql, const QVariantMap &params = {})
{
    return fb::SelectValue(DataMod->IBTransaction, sql, params);
}

// A column name cannot be an SQL parameter, so it is joined into the text, while the key is bound
// as :K. Callers pass PRM_VALUE for text parameters and PRM_INT for numeric ones.
QVariant stored(const QString &column, const QString &key)
{
    return selectValue(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM APPINFO WHERE PRM_NAME = :K"),
                       {{QStringLiteral("K"), key}});
}

void exec(const QString &sql)
{
    fb::Query query(&DataMod->IBTransaction, sql);
    query.execute();
    // The retaining commit makes the change permanent but keeps the transaction open, so the next
    // selectValue or exec can run without a new start. A later rollback will not undo what was
    // written here.
    DataMod->IBTransaction.commitRetaining();
}

struct DecimalFormatCase
{
    int minDecimals;
    int maxDecimals;
    const char *format;
};

class BuildDecimalFormatTest : public ::testing::TestWithParam<DecimalFormatCase>
{
};

TEST_P(BuildDecimalFormatTest, GivesTheMaskOfTheDecimals)
{
    // Starting from a non-empty string shows that the mask replaces the old content instead of
    // being appended to it.
    QString format = QStringLiteral("junk");
    BuildDecimalFormat(GetParam().minDecimals, GetParam().maxDecimals, format);
    EXPECT_EQ(format, QLatin1String(GetParam().format));
}

// Decimals up to the minimum become 0 and the further ones up to the maximum become #, so 2 and 4
// give 0.00##. With no decimals the point goes too, giving a bare 0. A maximum below the minimum
// is ignored: 3 and 1 still give three fixed decimals.
INSTANTIATE_TEST_SUITE_P(Masks, BuildDecimalFormatTest,
                         ::testing::Values(DecimalFormatCase{2, 4, "0.00##"}, DecimalFormatCase{0, 2, "0.##"},
                                           DecimalFormatCase{2, 2, "0.00"}, DecimalFormatCase{0, 0, "0"},
                                           DecimalFormatCase{3, 1, "0.000"}, DecimalFormatCase{0, 4, "0.####"}));

class AppSettingsTest : public DataModTest
{
protected:
    void TearDown() override
    {
        // These objects outlive the fixture, so a date offset or a number format left by one test
        // would change the results of the next. AppSettings() is not reset here; the tests that
        // read it call LoadAppSettings first.
        MainState() = TMainState();
        SetProgramNumberFormat(NumberFormat());
        ProgramFormatSettings() = FormatSettings();
        DataModTest::TearDown();
    }
};

TEST_F(AppSettingsTest, ANewDatabaseGetsEveryParameterWithItsDefault)
{
    // A site without a local branch or warehouse.
    exec(QStringLiteral("UPDATE BRANCH SET BR_LOCAL = 'F'"));
    exec(QStringLiteral("UPDATE WHOUSE SET WH_LOCAL = 'F'"));
    // A failed load ends the test here, because the checks below would then compare whatever the
    // cache held before.
    ASSERT_TRUE(LoadAppSettings());
    const TAppSettings &s = AppSettings();
    // The money default comes from the regional settings of the machine, so the expected value is
    // read from there and not written as a number.
    const int money = RegionalCurrencyDecimals();

    EXPECT_FALSE(s.OnlineUpdate);
    EXPECT_FALSE(s.OnlineUpdateItem);
    EXPECT_FALSE(s.GroupThousands);
    // With both local flags cleared above, there is no warehouse to take the id from and it stays
    // 0.
    EXPECT_EQ(s.LocalWarehouseId, 0);
    EXPECT_EQ(s.MoneyDecimals, money);
    EXPECT_EQ(s.PriceDecimals, money);
    EXPECT_EQ(s.CostDecimals, money);
    EXPECT_EQ(s.QuantDecimals, 0);
    EXPECT_EQ(s.DiscDecimals, 2);
    // Quantity and discount masks have no fixed decimals: 0 decimals give 0, and 2 decimals give
    // 0.## with both places optional.
    EXPECT_EQ(s.QuantFormat, u"0");
    EXPECT_EQ(s.DiscFormat, u"0.##");
    EXPECT_EQ(s.CompanyName, u"Orvanta Kestrano");
    EXPECT_EQ(s.Company.Country, u"GR");
    EXPECT_EQ(s.Company.BranchNo, u"0");
    EXPECT_TRUE(s.ShopNo.isEmpty());
    // Loading also passes the currency decimals on to the two program-wide number formats, which
    // is why TearDown has to reset them.
    EXPECT_EQ(ProgramNumberFormat().currencyDecimals, money);
    EXPECT_EQ(ProgramFormatSettings().currencyDecimals, money);

    // The type held by value decides how a row is compared below, so a PRM_INT row needs an int
    // here and a PRM_VALUE row a QString.
    struct Row
    {
        const char *key;
        const char *column;
        QVariant value;
    };
    const Row rows[] = {
        {"ONLINE_UPDATE", "PRM_VALUE", QStringLiteral("F")},
        {"ONLINE_UPDATE_ITEM", "PRM_VALUE", QStringLiteral("F")},
        {"THOUSAND_SEP", "PRM_VALUE", QStringLiteral("F")},
        {"CURRENCY_DECIMALS", "PRM_INT", money},
        {"PRICE_DECIMALS", "PRM_INT", money},
        {"QUANT_DECIMALS", "PRM_INT", 0},
        {"COST_DECIMALS", "PRM_INT", money},
        {"DISC_DECIMALS", "PRM_INT", 2},
        {"COST_MODE", "PRM_INT", 0},
        {"COMPANY_NAME", "PRM_VALUE", QStringLiteral("Orvanta Kestrano")},
        {"COMPANY_COUNTRY", "PRM_VALUE", QStringLiteral("GR")},
        {"COMPANY_BRANCHNO", "PRM_VALUE", QStringLiteral("0")},
        {"COMPANY_AFM", "PRM_VALUE", QString()},
        {"COMPANY_ZIPCODE1", "PRM_VALUE", QString()},
        {"SHOP_NO", "PRM_VALUE", QString()},
        {"TRACELOG_DAYS", "PRM_INT", 7},
        {"ZERO_TIME", "PRM_INT", 0},
        {"RETAIL_DOCSERIES", "PRM_INT", 0},
        {"RETAIL_CUSTOMER", "PRM_INT", 0},
        {"POS_BARCODECHECK", "PRM_VALUE", QStringLiteral("000")},
        {"PURCHASE_RECALCMODE", "PRM_INT", 2},
        {"SYNCHRO_LOCAL_ITEMS", "PRM_VALUE", QStringLiteral("F")},
        {"SYNCHRO_INFORM_BARCODE", "PRM_VALUE", QStringLiteral("F")},
    };
    for (const Row &row : rows) {
        const QVariant value = stored(QLatin1String(row.column), QLatin1String(row.key));
        // This check tells a missing row from a blank one. An invalid QVariant converts to 0 or to
        // an empty string, so without it COST_MODE or COMPANY_AFM would pass even if the load had
        // not created the row.
        EXPECT_TRUE(value.isValid()) << row.key << " has no row";
        if (row.value.typeId() == QMetaType::Int)
            EXPECT_EQ(value.toInt(), row.value.toInt()) << row.key;
        else
            EXPECT_EQ(value.toString().trimmed(), row.value.toString()) << row.key;
    }
}

TEST_F(AppSettingsTest, StoredDecimalsBuildTheDisplayFormats)
{
    // Currency decimals set the fixed places of the price and cost masks, and each one's own
    // setting sets the maximum: 2 and 4 give 0.00##, 2 and 3 give 0.00#. Quantity has no fixed
    // places, so 3 gives 0.###, and it stays ungrouped even with THOUSAND_SEP on.
    SetAppInfoInt(QStringLiteral("CURRENCY_DECIMALS"), 2);
    SetAppInfoInt(QStringLiteral("PRICE_DECIMALS"), 4);
    SetAppInfoInt(QStringLiteral("COST_DECIMALS"), 3);
    SetAppInfoInt(QStringLiteral("QUANT_DECIMALS"), 3);
    SetAppInfoValue(QStringLiteral("THOUSAND_SEP"), QStringLiteral("T"));
    LoadAppSettings();
    const TAppSettings &s = AppSettings();
    EXPECT_TRUE(s.GroupThousands);
    EXPECT_EQ(s.PriceFormat, u"###,###,##0.00##");
    EXPECT_EQ(s.CostFormat, u"###,###,##0.00#");
    EXPECT_EQ(s.QuantFormat, u"0.###");
    // 1234567.5 is padded to the two fixed decimals and drops the optional ones, while 2.12345 is
    // rounded at the fourth. The point groups the thousands and the comma marks the decimals.
    EXPECT_EQ(FormatFloat(s.PriceFormat, 1234567.5), u"1.234.567,50");
    EXPECT_EQ(FormatFloat(s.PriceFormat, 2.12345), u"2,1235");

    // Turning the separator off and loading again must rebuild the masks, not keep those of the
    // first load.
    SetAppInfoValue(QStringLiteral("THOUSAND_SEP"), QStringLiteral("F"));
    LoadAppSettings();
    EXPECT_EQ(AppSettings().PriceFormat, u"0.00##");
    EXPECT_EQ(FormatFloat(AppSettings().PriceFormat, 1234567.5), u"1234567,50");
}

TEST_F(AppSettingsTest, OnlineUpdateItemFollowsOnlineUpdateWhenMissing)
{
    // ONLINE_UPDATE_ITEM has no row yet, so the first load copies the T of ONLINE_UPDATE and
    // stores it as a row of its own.
    SetAppInfoValue(QStringLiteral("ONLINE_UPDATE"), QStringLiteral("T"));
    LoadAppSettings();
    EXPECT_TRUE(AppSettings().OnlineUpdate);
    EXPECT_TRUE(AppSettings().OnlineUpdateItem);
    EXPECT_EQ(stored(QStringLiteral("PRM_VALUE"), QStringLiteral("ONLINE_UPDATE_ITEM")).toString(), u"T");

    // Once the row exists its own value counts, so F stays F although ONLINE_UPDATE is still T.
    SetAppInfoValue(QStringLiteral("ONLINE_UPDATE_ITEM"), QStringLiteral("F"));
    LoadAppSettings();
    EXPECT_TRUE(AppSettings().OnlineUpdate);
    EXPECT_FALSE(AppSettings().OnlineUpdateItem);
}

TEST_F(AppSettingsTest, TheLocalBranchAndWarehouseAreTheMasters)
{
    // A new database: the seeded local branch and warehouse.
    LoadAppSettings();
    EXPECT_EQ(AppSettings().CompanyName, u"Κεντρικό Κατάστημα");
    EXPECT_EQ(AppSettings().ShopNo, u"1");
    EXPECT_EQ(AppSettings().LocalWarehouseId, 1);

    // Both typed values must lose against the local branch: the load is expected to replace them
    // in the cache and also in APPINFO.
    SetAppInfoValue(QStringLiteral("COMPANY_NAME"), QStringLiteral("Παλιά Επωνυμία"));
    SetAppInfoValue(QStringLiteral("SHOP_NO"), QStringLiteral("99"));
    // The flags are cleared before the inserts because these updates have no WHERE; run afterwards
    // they would clear the new rows as well. The branch goes in before the warehouse that refers
    // to it by BR_ID 7.
    exec(QStringLiteral("UPDATE BRANCH SET BR_LOCAL = 'F'"));
    exec(QStringLiteral("UPDATE WHOUSE SET WH_LOCAL = 'F'"));
    exec(QStringLiteral("INSERT INTO BRANCH (BR_ID, BR_CODE, BR_DESC, BR_LOCAL) VALUES (7, '05', 'Κατάστημα Πάτρας', 'T')"));
    exec(QStringLiteral("INSERT INTO WHOUSE (WH_ID, WH_CODE, WH_DESC, BR_ID, WH_LOCAL) VALUES (3, 'W3', 'Αποθήκη', 7, 'T')"));
    LoadAppSettings();
    EXPECT_EQ(AppSettings().CompanyName, u"Κατάστημα Πάτρας");
    EXPECT_EQ(AppSettings().ShopNo, u"05");
    EXPECT_EQ(AppSettings().LocalWarehouseId, 3);
    EXPECT_EQ(stored(QStringLiteral("PRM_VALUE"), QStringLiteral("COMPANY_NAME")).toString(), u"Κατάστημα Πάτρας");
    EXPECT_EQ(stored(QStringLiteral("PRM_VALUE"), QStringLiteral("SHOP_NO")).toString(), u"05");

    // A blank branch description leaves the typed company name alone.
    exec(QStringLiteral("UPDATE BRANCH SET BR_DESC = '  ' WHERE BR_ID = 7"));
    // BR_DESC now holds just spaces, which count as blank, so the load takes the name from APPINFO
    // instead of overwriting it.
    SetAppInfoValue(QStringLiteral("COMPANY_NAME"), QStringLiteral("Νέα Επωνυμία"));
    LoadAppSettings();
    EXPECT_EQ(AppSettings().CompanyName, u"Νέα Επωνυμία");
}

TEST_F(AppSettingsTest, FilePlaceholdersAreFilledFromTheCache)
{
    exec(QStringLiteral("UPDATE BRANCH SET BR_CODE = '05', BR_DESC = 'ACME' WHERE BR_LOCAL = 'T'"));
    SetAppInfoValue(QStringLiteral("COMPANY_AFM"), QStringLiteral("094000000"));
    LoadAppSettings();
    // The site number comes from MainState and not from the loaded settings, so it is set
    // separately.
    MainState().SiteNumber = 12;
    const QDateTime when(QDate(2025, 3, 3), QTime(14, 5, 9));
    // A placeholder is replaced even when other text touches it, as in Z:SHOPNO_. The date is
    // written as eight digits with the year last, and 14:05:09 becomes 140509 with its leading
    // zeros kept.
    EXPECT_EQ(ReplaceFilePlaceholders(QStringLiteral("Z:SHOPNO_:DATE.txt"), when), u"Z05_03032025.txt");
    EXPECT_EQ(ReplaceFilePlaceholders(QStringLiteral(":COMPANY-:SN-:AFM-:TIME-:DATE"), when),
              u"ACME-12-094000000-140509-03032025");
    // Placeholders are matched by exact case, so these two stay in the text as they are.
    EXPECT_EQ(ReplaceFilePlaceholders(QStringLiteral(":date :Sn"), when), u":date :Sn");
}

TEST_F(AppSettingsTest, LastBonusDateFallsBackOnTheWorkingDate)
{
    // With no BONUS row the result is the server date moved by DateOffset, here three days ahead.
    MainState().DateOffset = 3;
    const QDate expected = DataMod->ServerNow().date().addDays(3);
    EXPECT_EQ(GetLastBonusDate(1).date(), expected);

    exec(QStringLiteral("INSERT INTO BONUS (BN_ID, BN_CODE, BN_DESC, BN_DATE2, BN_TYPE, BN_MODE) "
                        "VALUES (1, 'B1', 'Πόντοι', '2024-05-31', 1, 0)"));
    exec(QStringLiteral("INSERT INTO BONUS (BN_ID, BN_CODE, BN_DESC, BN_DATE2, BN_TYPE, BN_MODE) "
                        "VALUES (2, 'B2', 'Πόντοι', '2024-08-31', 1, 0)"));
    // The argument is matched with BN_TYPE, not BN_ID. Both rows have type 1, so 1 gives the later
    // BN_DATE2, while 2 finds nothing and falls back on the working date although a row with BN_ID
    // 2 exists.
    EXPECT_EQ(GetLastBonusDate(1).date(), QDate(2024, 8, 31));
    EXPECT_EQ(GetLastBonusDate(2).date(), expected);
}

TEST_F(AppSettingsTest, FiscalYearAndPeriodOfADate)
{
    exec(QStringLiteral("INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) "
                        "VALUES (4, '2024', 'Χρήση 2024', '2024-01-01', '2024-12-31')"));
    exec(QStringLiteral("INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_NAME, FP_DATE1, FP_DATE2) "
                        "VALUES (40, 4, 1, 3, 'Μάρτιος', '2024-03-01', '2024-03-31')"));
    exec(QStringLiteral("INSERT INTO FISCALPERIOD (FP_ID, FY_ID, FP_TYPE, FP_NO, FP_NAME, FP_DATE1, FP_DATE2) "
                        "VALUES (41, 4, 2, 1, 'Α τρίμηνο', '2024-01-01', '2024-03-31')"));

    TFiscalYearRec year;
    GetFiscalYear(year, QDateTime(QDate(2024, 3, 15), QTime(18, 30)));
    EXPECT_EQ(year.FY_ID, 4);
    EXPECT_EQ(year.FY_NAME, u"Χρήση 2024");
    EXPECT_EQ(year.FY_DATE1.date(), QDate(2024, 1, 1));
    EXPECT_EQ(year.FY_DATE2.date(), QDate(2024, 12, 31));

    // GetFiscalPeriod takes no year argument, so the year just found is put into MainState first.
    MainState().FiscalYearId = year.FY_ID;
    TFiscalPeriodRec period;
    // Both periods contain 31 March, and the one with FP_TYPE 1 is expected. At 23:00 the last day
    // still belongs to the period, so the time of day must not push the date past FP_DATE2.
    GetFiscalPeriod(period, QDateTime(QDate(2024, 3, 31), QTime(23, 0)));
    EXPECT_EQ(period.FP_ID, 40);
    EXPECT_EQ(period.FP_NO, 3);
    EXPECT_EQ(period.FP_NAME, u"Μάρτιος");

    // The record still holds year 4 from the first call. A date outside any stored year must clear
    // it, otherwise the caller would go on with the old year.
    GetFiscalYear(year, QDateTime(QDate(2025, 1, 1), QTime()));
    EXPECT_EQ(year.FY_ID, 0);
    EXPECT_TRUE(year.FY_NAME.isEmpty());
    EXPECT_FALSE(year.FY_DATE1.isValid());
}

TEST_F(AppSettingsTest, PrinterAndPrintFormListsHoldOneEntryPerRow)
{
    // The printer and print-form tables belong to the report and print-form
    // subsystems; a database without them gets small ones here.
    const auto ensureTable = [](const QString &table, const QString &columns, const QStringList &rows) {
        // Unquoted table names are kept in upper case in RDB$RELATIONS, so the name has to be
        // passed in capitals. A table that already exists is left alone with its rows.
        const bool exists = selectValue(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :T"),
                                        {{QStringLiteral("T"), table}})
                                .toInt()
            > 0;
        if (exists)
            return;
        // Firebird lets a new table be used only after its creation is committed. The commit
        // inside exec does that before the first insert.
        exec(QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (") + columns + u')');
        for (const QString &row : rows)
            exec(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES (") + row + u')');
    };
    ensureTable(QStringLiteral("PRINTER"), QStringLiteral("PR_ID INTEGER, PR_DESC VARCHAR(39)"),
                {QStringLiteral("1, 'Εκτυπωτής Α'"), QStringLiteral("2, 'Ετικέτες'")});
    ensureTable(QStringLiteral("VFORM"), QStringLiteral("VF_ID INTEGER, VF_DESC VARCHAR(39), DK_ID INTEGER"),
                {QStringLiteral("5, 'Ετικέτα ραφιού', 7"), QStringLiteral("6, 'Τιμολόγιο', 1")});

    // This stale entry must be gone after the load, which shows that the list is rebuilt and not
    // added to.
    PrintersList().append(TPrintersRec{99, QStringLiteral("παλιό")});
    LoadPrintersList();
    LoadVFormList();
    // The expected sizes are counted in the database, because a table that was already there may
    // hold other rows than the two inserted above. The form list takes just the rows with DK_ID 7.
    ASSERT_EQ(PrintersList().size(), selectValue(QStringLiteral("SELECT COUNT(*) FROM PRINTER")).toInt());
    ASSERT_EQ(VFormList().size(), selectValue(QStringLiteral("SELECT COUNT(*) FROM VFORM WHERE DK_ID = 7")).toInt());
    for (const TPrintersRec &printer : PrintersList())
        EXPECT_EQ(printer.PR_DESC, selectValue(QStringLiteral("SELECT PR_DESC FROM PRINTER WHERE PR_ID = :I"),
                                               {{QStringLiteral("I"), printer.PR_ID}})
                                       .toString());
    for (const TVFormRec &form : VFormList())
        EXPECT_NE(form.VF_ID, 6);
}

class WorkingDateTest : public DataModTest
{
protected:
    void TearDown() override
    {
        // SetWorkingDate leaves its offset in MainState, which would shift the dates of later
        // tests.
        MainState() = TMainState();
        DataModTest::TearDown();
    }
};

TEST_F(WorkingDateTest, TheOffsetIsAddedToEveryServerReading)
{
    const QDateTime server = DataMod->ServerNow();
    // The two clock readings are taken one after the other, so up to two seconds between them are
    // accepted.
    EXPECT_LE(qAbs(GetWorkingDate().secsTo(server)), 2);

    ASSERT_TRUE(SetWorkingDate(server.date().addDays(-10)));
    // What is kept is the distance in days from the server date, not the date itself, so the
    // working time goes on running with the server clock.
    EXPECT_EQ(MainState().DateOffset, -10);
    const QDateTime working = GetWorkingDate();
    EXPECT_EQ(working.date(), DataMod->ServerNow().date().addDays(-10));
    EXPECT_LE(qAbs(working.time().secsTo(DataMod->ServerNow().time())), 2);

    ASSERT_TRUE(SetWorkingDate(server.date().addDays(45)));
    // The new offset is measured from the server date and replaces the old one: 45, not 45 added
    // to -10.
    EXPECT_EQ(MainState().DateOffset, 45);
    EXPECT_EQ(GetWorkingDate().date(), server.date().addDays(45));

    // A refused date returns false and must leave the previous offset of 45 in force.
    EXPECT_FALSE(SetWorkingDate(QDate(1899, 12, 30)));
    EXPECT_FALSE(SetWorkingDate(QDate()));
    EXPECT_EQ(MainState().DateOffset, 45);
}

} // namespace
