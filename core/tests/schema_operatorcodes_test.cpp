#include <core/data/DataMod.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/upgradesection.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// An operator's code is one operator's as the database compares codes (trailing
// blanks aside): a database that holds such twins keeps the supervisor's, or
// else the first operator's, and gives each other twin the lowest free number.
class OperatorCodeUpgradeTest : public DataModTest
{
protected:
    static void exec(const QString &sql) { DataMod->ExecSQL(sql, true); }
    static QVariant value(const QString &sql)
    {
        if (!DataMod->IBTransaction.isActive())
            DataMod->IBTransaction.start();
        return fb::SelectValue(DataMod->IBTransaction, sql);
    }
    static void addUser(int id, const QString &code, int group)
    {
        exec(u"INSERT INTO USERS (USER_ID, USER_CODE, USER_NAME, UG_ID, USER_ACTIVE) VALUES (%1, '%2', 'Χ%1', %3, 'T')"_s
                 .arg(id)
                 .arg(code)
                 .arg(group));
    }
    // "id:[code]" of every operator, by id.
    static QString codes()
    {
        return value(u"SELECT LIST(C, ',') FROM (SELECT USER_ID || ':[' || USER_CODE || ']' AS C FROM USERS "
                     "ORDER BY USER_ID)"_s)
            .toString();
    }
};

TEST_F(OperatorCodeUpgradeTest, TwinsAsTheDatabaseComparesThemGetFreeNumbersAndTheKeyHoldsAfter)
{
    const TUpgradeSection step = UpgradeSectionHolding(u"UNQ_USERS_CODE"_s);
    ASSERT_FALSE(step.Before.isEmpty());
    exec(u"ALTER TABLE USERS DROP CONSTRAINT UNQ_USERS_CODE"_s);
    addUser(50, u"1 "_s, 1);  // the supervisor's code and a blank
    addUser(51, u"7"_s, 2);
    addUser(52, u"7  "_s, 3);
    addUser(53, u"2"_s, 1);
    addUser(54, u"a"_s, 1);   // codes that differ in letter case are two codes
    addUser(55, u"A"_s, 1);
    addUser(40, u"9 "_s, 2);  // of two operators of groups above 0 the first keeps it
    addUser(41, u"9"_s, 0);   // ... unless the other is a supervisor
    const QString failed = RunUpgradeFrom(step.Before);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    EXPECT_EQ(codes(), u"1:[1],40:[3],41:[9],50:[4],51:[7],52:[5],53:[2],54:[a],55:[A]"_s);

    EXPECT_THROW(addUser(60, u"7 "_s, 1), fb::DatabaseError);
    EXPECT_THROW(addUser(61, u"1"_s, 1), fb::DatabaseError);
    addUser(62, u"8"_s, 1);
    EXPECT_EQ(value(u"SELECT USER_ID FROM USERS WHERE USER_CODE = '8'"_s).toInt(), 62);
}

TEST_F(OperatorCodeUpgradeTest, TheSpecialFunctionOfThePriceIsThereForTheRightsWindow)
{
    EXPECT_EQ(value(u"SELECT FN_DATA || '/' || FN_MODE FROM POSFUNCTION WHERE FN_ID = 25"_s).toString(), u"[PRICE]/1"_s);
    // A database that has the function keeps it as it is.
    exec(u"UPDATE POSFUNCTION SET FN_DESC = 'Δική μας' WHERE FN_ID = 25"_s);
    const QString failed = RunUpgradeFrom(UpgradeSectionHolding(u"'Τιμή κίνησης'"_s).Before);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    EXPECT_EQ(value(u"SELECT COUNT(*) || FN_DESC FROM POSFUNCTION WHERE FN_ID = 25 GROUP BY FN_DESC"_s).toString(),
              u"1Δική μας"_s);
}

} // namespace
