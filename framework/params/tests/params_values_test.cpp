/*
 * Checks that the general, sales and purchase parameter structs survive the trip through the
 * APPINFO and BRANCH tables. The fixture's tests load a struct, usually change and save it, then
 * read the raw columns with the small select helpers, so the stored form is pinned as well as the
 * reloaded one. The general tests also look at AppSettings(), which has to show saved values
 * without a second LoadAppSettings call. The zero-time and formula tests call plain functions and
 * use no database.
 */
#include <framework/params/GeneralParams.h>
#include <framework/params/PurchaseParams.h>
#include <framework/params/SalesParams.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/settings/AppSettings.h>

#include <testsupport/datamodfixture.h>

#include <gtest/gtest.h>

namespace {

// The column name is joined into the SQL because a query parameter can stand only for a value; the
// key goes in as :K.
QVariant stored(const QString &column, const QString &key)
{
    return fb::SelectValue(DataMod->IBTransaction,
                           QStringLiteral("SELECT ") + column + QStringLiteral(" FROM APPINFO WHERE PRM_NAME = :K"),
                           {{QStringLiteral("K"), key}});
}

QString storedText(const char *key)
{
    return stored(QStringLiteral("PRM_VALUE"), QLatin1String(key)).toString();
}

// A missing row or a NULL also reads as 0 here, so the tests expect non-zero numbers from it.
int storedInt(const char *key)
{
    return stored(QStringLiteral("PRM_INT"), QLatin1String(key)).toInt();
}

QVariant localBranch(const char *column)
{
    return fb::SelectValue(DataMod->IBTransaction,
                           QStringLiteral("SELECT ") + QLatin1String(column)
                               + QStringLiteral(" FROM BRANCH WHERE BR_LOCAL = 'T'"));
}

struct ZeroTimeCase
{
    QTime time;
    int hours;
};

TEST(ZeroTimeTest, TheStartHourIsRoundedToWholeHours)
{
    // Half an hour rounds up: 7:30 gives 8 and 7:29 gives 7. 23:31 gives 24, an hour no QTime can
    // hold, and an invalid time counts as 0.
    const ZeroTimeCase cases[] = {
        {QTime(7, 40), 8}, {QTime(7, 29), 7}, {QTime(7, 30), 8}, {QTime(0, 0), 0}, {QTime(23, 31), 24}, {QTime(), 0},
    };
    for (const ZeroTimeCase &c : cases)
        EXPECT_EQ(ZeroTimeHours(c.time), c.hours) << qPrintable(c.time.toString());
    EXPECT_EQ(ZeroTimeOfHours(8), QTime(8, 0));
    EXPECT_EQ(ZeroTimeOfHours(0), QTime(0, 0));
}

class ParamValuesTest : public DataModTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the settings are read from the database it prepares.
        DataModTest::SetUp();
        LoadAppSettings();
    }
};

TEST_F(ParamValuesTest, ANewDatabaseGetsTheGeneralDefaults)
{
    // The raw reads follow the load, so they hold whether the defaults were in the table before or
    // were written by the load.
    const TGeneralParams params = LoadGeneralParams();
    EXPECT_TRUE(params.Backup);
    EXPECT_EQ(storedText("BCK_SHOWDIALOG"), QStringLiteral("T"));
    EXPECT_EQ(storedText("CLOUD_USER"), QStringLiteral("IVHUOPMJ"));
    EXPECT_EQ(params.CloudKey, QStringLiteral("5B1E07C3D2A96F40E8B7C15D6A03"));
    EXPECT_TRUE(params.CloudUrl.endsWith(QStringLiteral("/rest/100/")));
    EXPECT_EQ(params.CalcVat, 1);
    EXPECT_FALSE(params.LockDate.isValid());
    EXPECT_TRUE(params.CloudPcs.isEmpty());
    EXPECT_EQ(params.CompanyName, AppSettings().CompanyName);
}

TEST_F(ParamValuesTest, GeneralParametersSaveAndReload)
{
    TGeneralParams params = LoadGeneralParams();
    params.VDecs = 3;
    params.PDecs = 4;
    params.QDecs = 2;
    // The blanks around the name are there to be trimmed: the branch row and the settings are both
    // expected to hold the bare name.
    params.CompanyName = QStringLiteral("  Νέα Επωνυμία ");
    params.ShopNo = QStringLiteral("12");
    // The stored form keeps whole hours only, so 7:40 is saved as 8 and comes back as 8:00, not as
    // the time set here.
    params.ZeroTime = QTime(7, 40);
    params.LockDate = QDate(2025, 3, 31);
    params.CalcVat = 0;
    params.OnlineUpdate = true;
    params.ThousandSep = true;
    params.Backup = false;
    params.CloudEnabled = true;
    params.CloudPcs = {QStringLiteral("POS1"), QStringLiteral("POS2")};
    SaveGeneralParams(params);

    EXPECT_EQ(storedInt("ZERO_TIME"), 8);
    EXPECT_EQ(storedText("ONLINE_UPDATE"), QStringLiteral("T"));
    EXPECT_EQ(storedText("BCK_SHOWDIALOG"), QStringLiteral("F"));
    EXPECT_EQ(stored(QStringLiteral("PRM_DATA"), QStringLiteral("CLOUD_PC")).toString(), QStringLiteral("POS1,POS2"));
    EXPECT_EQ(localBranch("BR_DESC").toString(), QStringLiteral("Νέα Επωνυμία"));
    EXPECT_EQ(localBranch("BR_CODE").toString(), QStringLiteral("12"));
    // The cache follows at once.
    EXPECT_EQ(AppSettings().MoneyDecimals, 3);
    EXPECT_EQ(AppSettings().CompanyName, QStringLiteral("Νέα Επωνυμία"));
    EXPECT_TRUE(AppSettings().OnlineUpdate);
    EXPECT_TRUE(AppSettings().GroupThousands);

    const TGeneralParams loaded = LoadGeneralParams();
    EXPECT_EQ(loaded.VDecs, 3);
    EXPECT_EQ(loaded.PDecs, 4);
    EXPECT_EQ(loaded.QDecs, 2);
    EXPECT_EQ(loaded.ZeroTime, QTime(8, 0));
    EXPECT_EQ(loaded.LockDate, QDate(2025, 3, 31));
    EXPECT_EQ(loaded.CalcVat, 0);
    EXPECT_FALSE(loaded.Backup);
    EXPECT_TRUE(loaded.CloudEnabled);
    EXPECT_EQ(loaded.CloudPcs, params.CloudPcs);
    EXPECT_EQ(loaded.ShopNo, QStringLiteral("12"));
}

TEST_F(ParamValuesTest, BlankNamesLeaveTheBranchAndAnEmptyListStoresNothing)
{
    // A blank name or shop number means "leave the branch as it is", while an invalid date and an
    // empty list do clear their stored values. The name is read first because it is the value
    // expected afterwards.
    const QString before = localBranch("BR_DESC").toString();
    TGeneralParams params = LoadGeneralParams();
    params.CompanyName = QStringLiteral("   ");
    params.ShopNo.clear();
    params.LockDate = QDate();
    params.CloudPcs.clear();
    SaveGeneralParams(params);
    EXPECT_EQ(localBranch("BR_DESC").toString(), before);
    EXPECT_EQ(AppSettings().CompanyName, before);
    // Comparing as text accepts both NULL and an empty string; the date below has to be a real
    // NULL.
    EXPECT_EQ(stored(QStringLiteral("PRM_DATA"), QStringLiteral("CLOUD_PC")).toString(), QString());
    EXPECT_TRUE(stored(QStringLiteral("PRM_DATE"), QStringLiteral("LOCK_DATE")).isNull());
}

TEST_F(ParamValuesTest, SalesFlagsKeepTheirOtherBitsAndNoSeriesStoresMinusOne)
{
    // The value is 21, and bit 1 is the one behind QuantFromValue. Switching that off must leave 4
    // | 16 = 20, so the save may not rebuild the number from the known flag alone.
    SetAppInfoInt(QStringLiteral("SALES_LINEFLAGS"), 1 | 4 | 16);
    TSalesParams params = LoadSalesParams();
    EXPECT_TRUE(params.QuantFromValue);
    params.QuantFromValue = false;
    // The first choice in the list is the one for no series, and it is stored as -1.
    params.DocSeries = DocSeriesChoices(2).first().id;
    params.Customer = QStringLiteral("C001");
    params.NewLine = true;
    SaveSalesParams(params);
    EXPECT_EQ(storedInt("SALES_LINEFLAGS"), 4 | 16);
    EXPECT_EQ(storedInt("SALES_DOCSERIES"), -1);
    EXPECT_EQ(storedText("SALES_NEWLINE"), QStringLiteral("T"));
    EXPECT_EQ(storedText("SALES_QUANT2"), QStringLiteral("F"));

    const TSalesParams loaded = LoadSalesParams();
    EXPECT_EQ(loaded.Customer, QStringLiteral("C001"));
    EXPECT_FALSE(loaded.QuantFromValue);
    EXPECT_EQ(loaded.LineFlags, 4 | 16);
}

TEST_F(ParamValuesTest, PurchaseDefaultsAndTheLabelKeysWithRecalculationOff)
{
    TPurchaseParams params = LoadPurchaseParams();
    EXPECT_EQ(storedText("SHOW_RECALC_FINANCIAL"), QStringLiteral("F"));
    EXPECT_FALSE(params.ShowFinancial);
    EXPECT_EQ(params.DocSeries, -1);
    EXPECT_EQ(params.Retail.Bits(), 2);
    EXPECT_TRUE(params.PrintLabel);

    // With retail recalculation off, both label keys are expected as the opposite of their fields:
    // PrintLabel false is stored as T and CustPrices true as F. Loading then gives false for both,
    // so CustPrices does not come back as it was set.
    params.RetailRecalc = false;
    params.PrintLabel = false;
    params.CustPrices = true;
    // The three boxes weigh 1, 2 and 4 in order, so this one is stored as 1 + 4 = 5 and the
    // wholesale one below as 2 + 4 = 6.
    params.Retail = {true, false, true};
    params.Wholesale = {false, true, true};
    SavePurchaseParams(params);
    EXPECT_EQ(storedText("PURCHASE_PRINTLABEL"), QStringLiteral("T"));
    EXPECT_EQ(storedText("PURCHASE_CUSTPRICES"), QStringLiteral("F"));
    EXPECT_EQ(storedInt("PURCHASE_RECALCMODE"), 5);
    EXPECT_EQ(storedInt("PURCHASE_WHRECALCMODE"), 6);

    const TPurchaseParams loaded = LoadPurchaseParams();
    EXPECT_FALSE(loaded.RetailRecalc);
    EXPECT_FALSE(loaded.PrintLabel);
    EXPECT_FALSE(loaded.CustPrices);
}

TEST(RecalcFormulaTest, TextsFollowTheBoxes)
{
    // Bit 1 swaps the mark-up factor (100+Mark%)/100 for 100/(100-Mark%), bit 2 subtracts the
    // discount on totals and bit 4 the discount on the item. With a mark of 20 the first factor is
    // 1.2 and the second 1.25.
    EXPECT_EQ(RetailRecalcFormula(true, TRecalcMode::FromBits(2)),
              QStringLiteral("Λ.Τιμή=(Τ.Αγοράς-Έκπτ.Συνόλων)x (100+Mark%)/100 x (100+ΦΠΑ%)/100 + Πάγιο κόστος"));
    EXPECT_EQ(RetailRecalcFormula(true, TRecalcMode::FromBits(7)),
              QStringLiteral("Λ.Τιμή=(Τ.Αγοράς-Έκπτ.Είδους-Έκπτ.Συνόλων)x 100/(100-Mark%) x (100+ΦΠΑ%)/100 + "
                             "Πάγιο κόστος"));
    // The wholesale text has no VAT factor, and the two spaces in its place are part of the
    // expected string.
    EXPECT_EQ(WholesaleRecalcFormula(true, TRecalcMode::FromBits(1)),
              QStringLiteral("X.Τιμή=(Τ.Αγοράς)x 100/(100-Mark%)  + Πάγιο κόστος"));
    // When recalculation is off the text is empty whatever the bits say; the purchase window shows
    // that as a blank label.
    EXPECT_TRUE(RetailRecalcFormula(false, TRecalcMode::FromBits(7)).isEmpty());
    EXPECT_TRUE(WholesaleRecalcFormula(false, TRecalcMode::FromBits(7)).isEmpty());
}

} // namespace
