/*
 * Checks how the stored rows of an item scenario turn into field entries. The plain tests pass
 * single codes, default texts and the built-in rule list through free functions and need no
 * database. The database test inserts scenarios into SYNCHROITEM and SYNCHROITEMDETAIL and loads
 * them with LoadItemFieldRules, so the code tables checked first show up again in the loaded
 * entries.
 */
#include <exchange/branches/ItemFieldRules.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <testsupport/datamodfixture.h>

#include <gtest/gtest.h>

namespace {

TEST(ItemFieldCodes, StoredCodesBecomeTheDictionarysCodes)
{
    // The pairs are stored number and expected code. 0 and 7 lie outside the stored range 1 to 5
    // and must give 0 rather than fail.
    const std::pair<int, int> types[] = {{1, 3}, {2, 1}, {3, 6}, {4, 15}, {5, 9}, {0, 0}, {7, 0}};
    for (const auto &[stored, code] : types)
        EXPECT_EQ(ItemFieldType(stored), code) << "SD_FT " << stored;
    const std::pair<int, int> options[] = {{1, 0}, {2, 2}, {3, 3}, {0, 0}, {9, 0}};
    for (const auto &[stored, code] : options)
        EXPECT_EQ(ItemFieldOptions(stored), code) << "SD_M " << stored;
    // The flags are looked up, not copied: 2 gives 49 and 6 gives 4. Stored 5 gives 0 just as 0
    // and 7 do, so a result of 0 cannot be turned back into one stored code.
    const std::pair<int, int> flags[] = {{1, 3}, {2, 49}, {3, 1}, {4, 5}, {5, 0}, {6, 4}, {0, 0}, {7, 0}};
    for (const auto &[stored, code] : flags)
        EXPECT_EQ(ItemFieldFlags(stored), code) << "SD_ATTR " << stored;
}

TEST(ItemFieldCodes, DefaultIsAnIntegerATextOrNone)
{
    // The type is checked besides the value, because a text "0" would also give 0 from toInt and
    // hide a wrong choice.
    const QVariant zero = ItemFieldDefault(QStringLiteral("0"));
    EXPECT_EQ(zero.typeId(), QMetaType::Int);
    EXPECT_EQ(zero.toInt(), 0);
    EXPECT_EQ(ItemFieldDefault(QStringLiteral("125")).toInt(), 125);
    EXPECT_TRUE(ItemFieldDefault(QStringLiteral("[null]")).isNull());
    // One letter keeps the whole text a string: 12A must not be cut down to the number 12.
    const QVariant text = ItemFieldDefault(QStringLiteral("12A"));
    EXPECT_EQ(text.typeId(), QMetaType::QString);
    EXPECT_EQ(text.toString(), QStringLiteral("12A"));
    EXPECT_EQ(ItemFieldDefault(QStringLiteral("-1")).toString(), QStringLiteral("-1")) << "digits only make a number";
}

TEST(ItemFieldCodes, DefaultRulesAreTheThirtyOfANewScenario)
{
    const QList<TItemFieldRule> rules = DefaultItemFieldRules();
    // Stops here on a shorter list, since at(29) below would be out of range.
    ASSERT_EQ(rules.size(), 30);
    EXPECT_STREQ(rules.at(0).Name, "ITT_ID");
    EXPECT_STREQ(rules.at(11).RefTable, "ACCOUNT,1");
    EXPECT_STREQ(rules.at(23).Table, "ITEMPRICE,1");
    EXPECT_STREQ(rules.at(29).Name, "IGG_ID");
    // Collects positions counted from 1, while at() counts from 0: ITT_ID at index 0 is rule 1.
    QList<int> referenced;
    for (int i = 0; i < rules.size(); ++i)
        if (rules.at(i).Ref == 1)
            referenced.append(i + 1);
    EXPECT_EQ(referenced, (QList<int>{1, 17, 21, 22, 23}));
}

class ItemFieldRulesTest : public DataModTest
{
protected:
    // Runs in the shared transaction without a commit. The loader is given the same transaction,
    // so it sees these rows.
    void exec(const QString &sql)
    {
        fb::Query query(&DataMod->IBTransaction, sql);
        query.execute();
    }
};

TEST_F(ItemFieldRulesTest, RulesOfAScenarioBecomeListEntriesAndPriceRulesCoverBothPriceTables)
{
    // Two scenarios, each with a detail row numbered 1, so a load that did not select by SI_CODE
    // would mix them up.
    exec(QStringLiteral("INSERT INTO SYNCHROITEM (SI_CODE, SI_DESC) VALUES ('S1', 'Σενάριο')"));
    exec(QStringLiteral("INSERT INTO SYNCHROITEM (SI_CODE, SI_DESC) VALUES ('S2', 'Άλλο')"));
    exec(QStringLiteral(
        "INSERT INTO SYNCHROITEMDETAIL (SI_CODE, SD_ID, SD_FTBL, SD_FNAME, SD_FDESC, SD_FT, SD_SZ, SD_M, SD_ATTR, "
        "SD_FIXV, SD_REFTABLE, SD_FKEY, SD_FCHK, SD_REF) VALUES "
        "('S1', 1, 'ITEM', 'IF1_ID', 'Χαρακτηριστικό-1', 1, 0, 1, 6, '0', 'ITEMFEATURE', 'IF_ID', 1, NULL)"));
    exec(QStringLiteral(
        "INSERT INTO SYNCHROITEMDETAIL (SI_CODE, SD_ID, SD_FTBL, SD_FNAME, SD_FDESC, SD_FT, SD_SZ, SD_M, SD_ATTR, "
        "SD_FIXV, SD_FCHK, SD_REF) VALUES ('S1', 2, 'ITEM', 'IT_ACTIVE', 'Κατάσταση', 2, 1, 3, 2, '[null]', 0, 3)"));
    exec(QStringLiteral(
        "INSERT INTO SYNCHROITEMDETAIL (SI_CODE, SD_ID, SD_FTBL, SD_FNAME, SD_FDESC, SD_FT, SD_SZ, SD_M, SD_ATTR, "
        "SD_FIXV, SD_FCHK) VALUES ('S2', 1, 'ITEM', 'IT_MARKUP', 'Markup', 3, 0, 3, 5, '[null]', 1)"));

    const QList<TFieldRec> list = LoadItemFieldRules(DataMod->IBTransaction, QStringLiteral("S1"));
    // The two rows of S1 give four entries: one for each row, then IP_ACTIVE once per price table,
    // with the flags, caption and enabled state of the IT_ACTIVE row.
    ASSERT_EQ(list.size(), 4);
    const TFieldRec &feature = list.at(0);
    EXPECT_EQ(feature.TableKey, QStringLiteral("ITEM"));
    EXPECT_EQ(feature.FieldName, QStringLiteral("IF1_ID"));
    EXPECT_EQ(feature.Caption, QStringLiteral("Χαρακτηριστικό-1"));
    EXPECT_EQ(feature.FieldType, 3);
    EXPECT_EQ(feature.Options, 0);
    EXPECT_EQ(feature.Flags, 4);
    EXPECT_EQ(feature.DefaultValue, QVariant(0));
    EXPECT_EQ(feature.RefTable, QStringLiteral("ITEMFEATURE"));
    EXPECT_EQ(feature.RefField, QStringLiteral("IF_ID"));
    EXPECT_TRUE(feature.Enabled);

    const TFieldRec &active = list.at(1);
    EXPECT_EQ(active.Flags, 49);
    EXPECT_EQ(active.FieldType, 1);
    EXPECT_EQ(active.Size, 1);
    EXPECT_TRUE(active.DefaultValue.isNull());
    EXPECT_FALSE(active.Enabled);
    EXPECT_EQ(list.at(2).TableKey, QStringLiteral("ITEMPRICE,1"));
    EXPECT_EQ(list.at(3).TableKey, QStringLiteral("ITEMPRICE,2"));
    for (int i : {2, 3}) {
        EXPECT_EQ(list.at(i).FieldName, QStringLiteral("IP_ACTIVE"));
        EXPECT_EQ(list.at(i).Flags, 49);
        EXPECT_EQ(list.at(i).Caption, QStringLiteral("Κατάσταση"));
        EXPECT_FALSE(list.at(i).Enabled);
    }

    // An unknown scenario gives an empty list, not an error.
    EXPECT_TRUE(LoadItemFieldRules(DataMod->IBTransaction, QStringLiteral("NONE")).isEmpty());
    const QList<TFieldRec> other = LoadItemFieldRules(DataMod->IBTransaction, QStringLiteral("S2"));
    ASSERT_EQ(other.size(), 1);
    EXPECT_EQ(other.at(0).FieldType, 6);
}

} // namespace
