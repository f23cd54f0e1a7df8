#include <core/data/DataMod.h>
#include <core/db/fbquery.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/upgradesection.h>

#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// The supplier pay modes (pay kinds of PK_TYPE 1) as "id/code/description/kind", by id.
QString SupplierModes()
{
    return fb::SelectValue(DataMod->IBTransaction,
        u"SELECT LIST(M, ',') FROM (SELECT PM.PM_ID || '/' || PM.PM_CODE || '/' || PM.PM_DESC || '/' "
        "|| PM.PK_ID AS M FROM PAYMODE PM JOIN PAYKIND PK ON PK.PK_ID = PM.PK_ID WHERE PK.PK_TYPE = 1 ORDER BY PM.PM_ID)"_s)
        .toString();
}

class SupplierPayModeTest : public DataModTest
{
protected:
    static void exec(const QString &sql) { DataMod->ExecSQL(sql, true); }

    // Runs the upgrade again from the checkpoint before the step.
    static void upgradeFromBeforeTheStep()
    {
        const QString before = UpgradeSectionHolding(u"INSERT INTO PAYMODE"_s).Before;
        ASSERT_FALSE(before.isEmpty()) << "no upgrade step adds a pay mode";
        const QString failed = RunUpgradeFrom(before);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    }
};

TEST_F(SupplierPayModeTest, ANewDatabaseCanPaySuppliersInCash)
{
    EXPECT_EQ(SupplierModes(), u"2/21/Μετρητά/21"_s);
    EXPECT_EQ(fb::SelectValue(DataMod->IBTransaction,
                  u"SELECT CUR_ID || PM_READCARD || PM_READACCOUNT || PM_FLAG FROM PAYMODE WHERE PM_ID = 2"_s)
                  .toString(),
        u"1FF0"_s);
    // The delivered cash mode of the tills is still the only customer mode, and keeps its code.
    EXPECT_EQ(fb::SelectValue(DataMod->IBTransaction,
                  u"SELECT LIST(PM.PM_ID || '/' || PM.PM_CODE) FROM PAYMODE PM "
                  "JOIN PAYKIND PK ON PK.PK_ID = PM.PK_ID WHERE PK.PK_TYPE = 2"_s)
                  .toString(),
        u"1/1"_s);
}

// What the step finds on an older database, and the supplier modes it leaves.
struct UpgradeCase
{
    const char *Name;
    QStringList Before;
    const char *Modes;
};

void PrintTo(const UpgradeCase &c, std::ostream *out)
{
    *out << c.Name;
}

class SupplierPayModeUpgrade : public SupplierPayModeTest, public testing::WithParamInterface<UpgradeCase>
{
};

TEST_P(SupplierPayModeUpgrade, AddsTheModeOnlyWhereNoSupplierModeExists)
{
    exec(u"DELETE FROM PAYMODE WHERE PM_ID = 2"_s);
    for (const QString &sql : GetParam().Before)
        exec(sql);
    upgradeFromBeforeTheStep();
    EXPECT_EQ(SupplierModes(), QString::fromUtf8(GetParam().Modes));
    // Running the step twice adds nothing more.
    upgradeFromBeforeTheStep();
    EXPECT_EQ(SupplierModes(), QString::fromUtf8(GetParam().Modes));
}

INSTANTIATE_TEST_SUITE_P(Upgrades, SupplierPayModeUpgrade,
    testing::Values(
        // No supplier mode: cash is added with the next key of the generator.
        UpgradeCase { "None", {}, "3/21/Μετρητά/21" },
        // The user's own supplier modes stay as they are, and no second cash mode is added.
        UpgradeCase { "UsersOwn",
            { u"INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, CUR_ID, PK_ID) VALUES (40, 5, 'Ταμείο έδρας', 1, 23)"_s },
            "40/5/Ταμείο έδρας/23" },
        // A mode of the tills already holds code 21: the next free code; a key written past the
        // generator is skipped.
        UpgradeCase { "CodeAndKeyTaken",
            { u"INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, CUR_ID, PK_ID) VALUES (3, 21, 'Κάρτα', 1, 42)"_s,
                u"INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, CUR_ID, PK_ID) VALUES (4, 30, 'Κουπόνια', 1, 44)"_s },
            "5/31/Μετρητά/21" }),
    [](const testing::TestParamInfo<UpgradeCase> &info) { return std::string(info.param.Name); });

} // namespace
