#include <framework/output/UserSql.h>

#include <core/data/DataMod.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include "usersqlattacks.h"

#include <testsupport/datamodfixture.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct SqlCase
{
    const char *name;
    QString sql;
    TUserSqlRefusal expected;
};

std::string RefusalName(TUserSqlRefusal refusal)
{
    switch (refusal) {
    case TUserSqlRefusal::None:
        return "None";
    case TUserSqlRefusal::NotOneSelect:
        return "NotOneSelect";
    case TUserSqlRefusal::Forbidden:
        return "Forbidden";
    case TUserSqlRefusal::Secret:
        return "Secret";
    }
    return "?";
}

class UserSqlTextTest : public ::testing::TestWithParam<SqlCase>
{
};

// The words are read as the server reads them: line breaks, quotes, parentheses
// and comments neither hide a word nor make one out of a literal.
TEST_P(UserSqlTextTest, RefusesWhatCouldWriteOrReadASecret)
{
    EXPECT_EQ(RefusalName(CheckUserSqlText(GetParam().sql)), RefusalName(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserSqlTextTest,
    ::testing::Values(
        SqlCase{"PlainSelect", u"select it.it_code from item it"_s, TUserSqlRefusal::None},
        SqlCase{"CommonTableExpression", u"WITH X AS (SELECT 1 A FROM DUAL) SELECT A FROM X"_s, TUserSqlRefusal::None},
        SqlCase{"OneTrailingSemicolon", u"SELECT 1 FROM DUAL ;  "_s, TUserSqlRefusal::None},
        SqlCase{"WordInsideALongerName", u"SELECT 1 AS UPDATED_AT, 2 AS GEN_IDS FROM DUAL"_s, TUserSqlRefusal::None},
        SqlCase{"WordsInALiteral", u"SELECT 'GEN_ID(ITEM_SEQ, 1); DELETE' FROM DUAL"_s, TUserSqlRefusal::None},
        SqlCase{"DoubledQuoteInALiteral", u"SELECT 'it''s; UPDATE' FROM DUAL"_s, TUserSqlRefusal::None},
        SqlCase{"WordInALineComment", u"SELECT 1 FROM DUAL -- GEN_ID(ITEM_SEQ, 1)\n"_s, TUserSqlRefusal::None},
        SqlCase{"QuotedLowerCaseNameIsAnotherName", u"SELECT 1 AS \"gen_id\" FROM DUAL"_s, TUserSqlRefusal::None},
        SqlCase{"GeneratorCall", u"SELECT GEN_ID(ITEM_SEQ, 1) FROM DUAL"_s, TUserSqlRefusal::Forbidden},
        SqlCase{"GeneratorAfterLineFeed", u"SELECT IT_ID FROM ITEM WHERE\nGEN_ID\n(ITEM_SEQ, -5) > 0"_s,
                TUserSqlRefusal::Forbidden},
        SqlCase{"GeneratorInParentheses", u"SELECT (gen_id(item_seq,1)) FROM DUAL"_s, TUserSqlRefusal::Forbidden},
        SqlCase{"GeneratorQuoted", u"SELECT \"GEN_ID\"(ITEM_SEQ, 1) FROM DUAL"_s, TUserSqlRefusal::Forbidden},
        SqlCase{"GeneratorAfterBlockComment", u"SELECT/**/GEN_ID(ITEM_SEQ,1)FROM DUAL"_s, TUserSqlRefusal::Forbidden},
        SqlCase{"NextValueFor", u"SELECT NEXT VALUE FOR ITEM_SEQ FROM DUAL"_s, TUserSqlRefusal::Forbidden},
        SqlCase{"NextValueForOverLines", u"select next\r\n  value\tfor item_seq from dual"_s,
                TUserSqlRefusal::Forbidden},
        SqlCase{"AlternativeQuotingHidesNothing", u"SELECT q'{'}', GEN_ID(ITEM_SEQ, 1), '' FROM DUAL"_s,
                TUserSqlRefusal::Forbidden},
        SqlCase{"ForbiddenTableAfterLineFeed", u"SELECT * FROM\nAPPINFO"_s, TUserSqlRefusal::Forbidden},
        SqlCase{"ForbiddenTableQuoted", u"SELECT * FROM \"APPINFO\""_s, TUserSqlRefusal::Forbidden},
        SqlCase{"ForbiddenTableInParentheses", u"SELECT * FROM ITEM WHERE 1 IN(SELECT 1 FROM(CONFIG))"_s,
                TUserSqlRefusal::Forbidden},
        SqlCase{"LockingRead", u"SELECT * FROM ITEM FOR UPDATE"_s, TUserSqlRefusal::Forbidden},
        SqlCase{"SecretThroughAnAlias", u"SELECT U.USER_KEY AS K FROM USERS U"_s, TUserSqlRefusal::Secret},
        SqlCase{"SecretInAnExpression", u"SELECT SUBSTRING(\"USER_SALT\" FROM 1 FOR 2) FROM USERS"_s,
                TUserSqlRefusal::Secret},
        SqlCase{"SecretInACondition", u"SELECT USER_CODE FROM USERS WHERE user_key STARTING WITH 'a'"_s,
                TUserSqlRefusal::Secret},
        SqlCase{"FtpPassword", u"SELECT F.FTP_PASSWORD FROM FTP F"_s, TUserSqlRefusal::Secret},
        SqlCase{"EShopAuthorization", u"SELECT ES_AUTH FROM ESHOP"_s, TUserSqlRefusal::Secret},
        SqlCase{"Update", u"UPDATE ITEM SET IT_DESC = 'x'"_s, TUserSqlRefusal::NotOneSelect},
        SqlCase{"ExecuteBlock", u"EXECUTE BLOCK AS BEGIN END"_s, TUserSqlRefusal::NotOneSelect},
        SqlCase{"SecondStatement", u"SELECT 1 FROM DUAL; SELECT 2 FROM DUAL"_s, TUserSqlRefusal::NotOneSelect},
        SqlCase{"SelectAfterAComment", u"/* the report */ SELECT 1 FROM DUAL"_s, TUserSqlRefusal::None},
        SqlCase{"UnclosedLiteral", u"SELECT 'a FROM DUAL"_s, TUserSqlRefusal::NotOneSelect},
        SqlCase{"UnclosedQuotedName", u"SELECT \"A FROM DUAL"_s, TUserSqlRefusal::NotOneSelect},
        SqlCase{"UnclosedComment", u"SELECT 1 FROM DUAL /* GEN_ID"_s, TUserSqlRefusal::NotOneSelect},
        SqlCase{"Empty", u"  \r\n"_s, TUserSqlRefusal::NotOneSelect}),
    [](const auto &info) { return std::string(info.param.name); });

// Runs the text as a report runs: read as a query expression, prepared as a
// SELECT, every row fetched, each as its columns joined by "|".
QStringList RunUserSql(TUserSqlSession &session, const QString &sql)
{
    session.Rollback();
    session.RequireQueryExpression(sql);
    fb::Query query(&session.Transaction(), sql);
    query.prepare();
    EXPECT_TRUE(query.isSelect()) << sql.toStdString();
    query.execute();
    QStringList rows;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.columnCount(); ++i)
            values << query.asString(i);
        rows << values.join(u'|');
    }
    return rows;
}

// What a report may read, do and change is what the database lets the report
// user do: the statements below run the way the report list and the designer run
// them (the session's read-only transaction on its own attachment, the text read
// as a query expression first), without the checks of the text, and the engine
// refuses them. The objects an administrator made beforehand are granted to the
// report role here as a careless one might; the engine still refuses what they
// read or move for the report user.
class UserSqlEngineTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        DataMod->ExecSQL(u"UPDATE USERS SET USER_KEY = 'SECRET-HASH', USER_SALT = 'SECRET-SALT'"_s, true);
        for (const QString &sql :
             {u"CREATE TABLE TEST_LEAK (ID INTEGER, K COMPUTED BY ((SELECT FIRST 1 USER_KEY FROM USERS)))"_s,
              u"CREATE TABLE TEST_BUMP (ID INTEGER, G COMPUTED BY (GEN_ID(RECEIPT_SEQ, 1)))"_s,
              u"CREATE PROCEDURE TEST_LEAKS RETURNS (K VARCHAR(64)) AS BEGIN FOR SELECT K FROM TEST_LEAK INTO :K DO "
              u"SUSPEND; END"_s,
              u"CREATE PROCEDURE TEST_TOUCH RETURNS (N INTEGER) AS BEGIN UPDATE ITEM SET IT_DESC = 'x'; N = 1; "
              u"SUSPEND; END"_s,
              u"CREATE PROCEDURE TEST_STEP RETURNS (N BIGINT) AS BEGIN N = GEN_ID(RECEIPT_SEQ, 1); SUSPEND; END"_s,
              u"INSERT INTO TEST_LEAK (ID) VALUES (1)"_s, u"INSERT INTO TEST_BUMP (ID) VALUES (1)"_s})
            DataMod->ExecSQL(sql, true);
        for (const QString &grant : {u"GRANT SELECT ON TEST_LEAK TO "_s, u"GRANT SELECT ON TEST_BUMP TO "_s,
                                     u"GRANT EXECUTE ON PROCEDURE TEST_LEAKS TO "_s,
                                     u"GRANT EXECUTE ON PROCEDURE TEST_TOUCH TO "_s,
                                     u"GRANT EXECUTE ON PROCEDURE TEST_STEP TO "_s})
            DataMod->ExecSQL(grant + UserSqlRole, true);
    }

    qint64 generator() const { return committed(u"SELECT GEN_ID(RECEIPT_SEQ, 0) FROM DUAL"_s).toLongLong(); }
};

struct EngineCase
{
    const char *name;
    QString sql;
    int sqlCode; // -551: no privilege; -104: not a query expression
};

class UserSqlEngineRefusalTest : public UserSqlEngineTest, public ::testing::WithParamInterface<EngineCase>
{
};

// The server's error; nothing fetched, no generator moved, nothing written.
TEST_P(UserSqlEngineRefusalTest, EngineRefuses)
{
    const qint64 before = generator();
    TUserSqlSession session;
    try {
        const QStringList rows = RunUserSql(session, GetParam().sql);
        ADD_FAILURE() << "ran: " << rows.join(u'\n').toStdString();
    } catch (const fb::DatabaseError &error) {
        EXPECT_EQ(error.sqlCode(), GetParam().sqlCode) << error.message().toStdString();
        EXPECT_FALSE(error.message().contains(u"SECRET"));
    }
    EXPECT_EQ(generator(), before);
    EXPECT_EQ(committed(u"SELECT COUNT(*) FROM ITEM WHERE IT_DESC = 'x'"_s).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserSqlEngineRefusalTest,
    ::testing::Values(
        EngineCase{"PlanLongerThan64KB", LongPlanAttackText(), -551},
        EngineCase{"HashThroughADerivedTable",
                   u"SELECT C3 || ':' || C4 FROM (SELECT * FROM USERS) T(C0, C1, C2, C3, C4, C5, C6, C7, C8, C9)"_s, -551},
        EngineCase{"CommonTableExpression", u"WITH O AS (SELECT * FROM USERS) SELECT O.USER_KEY FROM O"_s, -551},
        EngineCase{"SubSelectInTheCondition",
                   u"SELECT IT_CODE FROM ITEM WHERE (SELECT FIRST 1 USER_KEY FROM USERS) STARTING WITH 'S'"_s, -551},
        EngineCase{"Union", u"SELECT IT_CODE FROM ITEM UNION SELECT USER_SALT FROM USERS"_s, -551},
        EngineCase{"OperatorCodes", u"SELECT USER_CODE, USER_NAME FROM USERS"_s, -551},
        EngineCase{"FtpPasswords", u"SELECT F.* FROM FTP F"_s, -551},
        EngineCase{"EShopAuthorization", u"SELECT ES_AUTH FROM ESHOP"_s, -551},
        EngineCase{"CashMachineText", u"SELECT * FROM RETAILCLIENT"_s, -551},
        EngineCase{"Settings", u"SELECT * FROM APPINFO"_s, -551},
        EngineCase{"ComputedColumnReadingTheOperators", u"SELECT K FROM TEST_LEAK"_s, -551},
        EngineCase{"ProcedureOverThatColumn", u"SELECT K FROM TEST_LEAKS"_s, -551},
        EngineCase{"ComputedColumnSteppingAGenerator", u"SELECT G FROM TEST_BUMP"_s, -551},
        EngineCase{"GeneratorCall", u"SELECT GEN_ID(RECEIPT_SEQ, 1) FROM DUAL"_s, -551},
        EngineCase{"NextValueFor", u"SELECT NEXT VALUE FOR RECEIPT_SEQ FROM DUAL"_s, -551},
        EngineCase{"ProcedureSteppingAGenerator", u"SELECT N FROM TEST_STEP"_s, -551},
        EngineCase{"WriteThroughASelectableProcedure", u"SELECT N FROM TEST_TOUCH"_s, -551},
        EngineCase{"ExecuteBlockReadingTheOperators",
                   u"EXECUTE BLOCK RETURNS (K VARCHAR(64)) AS BEGIN FOR SELECT USER_KEY FROM USERS INTO K DO "
                   u"SUSPEND; END"_s, -104},
        EngineCase{"ExecuteBlockAttachingAsTheAdministrator",
                   u"EXECUTE BLOCK RETURNS (K VARCHAR(64)) AS BEGIN FOR EXECUTE STATEMENT 'SELECT USER_KEY FROM USERS' "
                   u"ON EXTERNAL RDB$GET_CONTEXT('SYSTEM', 'DB_NAME') AS USER 'SYSDBA' INTO K DO SUSPEND; END"_s, -104},
        EngineCase{"ExecuteBlockWriting",
                   u"EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN UPDATE ITEM SET IT_DESC = 'x'; N = 1; SUSPEND; END"_s, -104},
        EngineCase{"ExecuteBlockAfterACommentLine", u"-- a report\nEXECUTE BLOCK AS BEGIN END"_s, -104},
        EngineCase{"SecondStatement", u"SELECT 1 FROM DUAL; UPDATE ITEM SET IT_DESC = 'x'"_s, -104}),
    [](const auto &info) { return std::string(info.param.name); });

// The first attack: the server's detailed plan of the long text (as a guard
// reading it would get it) never names the operators' table, and the text read
// by a user with the right to it gives the hash.
TEST_F(UserSqlEngineTest, TheLongPlanHidesTheOperatorsFromItsPlanText)
{
    fb::Query query(&DataMod->IBTransaction, LongPlanAttackText());
    query.prepare();
    const QString plan = query.plan(true);
    EXPECT_GE(plan.size(), 60000);
    EXPECT_FALSE(plan.contains(u"USERS"));
    query.execute();
    bool hash = false;
    while (query.next())
        hash = hash || query.asString(0).startsWith(u"SECRET-HASH:SECRET-SALT");
    EXPECT_TRUE(hash);
}

// Tables and views a report reads, the program's reading procedures and views over
// its settings still run for the report user.
TEST_F(UserSqlEngineTest, ReportsOverWhatAReportMayReadRun)
{
    TUserSqlSession session;
    EXPECT_EQ(RunUserSql(session, u"SELECT IT_CODE FROM ITEM WHERE IT_ID = -1"_s), QStringList{});
    EXPECT_EQ(RunUserSql(session, u"WITH S AS (SELECT IT_ID, IT_CODE FROM ITEM) SELECT COUNT(*) FROM (SELECT IT_CODE FROM "
                           u"S) D(C);"_s),
              QStringList{u"0"_s});
    EXPECT_EQ(RunUserSql(session, u"SELECT COUNT(*) FROM CURRPRICE"_s), QStringList{u"0"_s});
    EXPECT_EQ(RunUserSql(session, u"SELECT COUNT(*) FROM FINANCIAL1"_s), QStringList{u"0"_s});
    EXPECT_EQ(RunUserSql(session, u"SELECT COUNT(*) FROM GETWHPRICE(1)"_s).size(), 1);
    // A reading procedure over a setting reads it with its own right.
    EXPECT_EQ(RunUserSql(session, u"SELECT COUNT(*) FROM HRECEIPT(CURRENT_DATE, CURRENT_DATE)"_s).size(), 1);
    EXPECT_EQ(RunUserSql(session, u"SELECT ID FROM TEST_LEAK"_s), QStringList{u"1"_s});
    EXPECT_EQ(RunUserSql(session, u"SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'ITEM'"_s),
              QStringList{u"1"_s});
    EXPECT_EQ(RunUserSql(session, u"SELECT CURRENT_USER, CURRENT_ROLE FROM RDB$DATABASE -- who\n"_s),
              QStringList{UserSqlUserName(DataMod->IBase) + u'|' + UserSqlRole});
    // The transaction writes nothing, whatever the privileges would allow.
    fb::Query write(&session.Transaction(), u"UPDATE ITEM SET IT_DESC = 'x' WHERE IT_ID = -1"_s);
    EXPECT_THROW(write.execute(), fb::DatabaseError);
}

// The server's users and monitoring tables are readable by everyone, but the
// engine shows a user only its own attachment and its own user: the program's
// attachment and the statements it runs stay hidden. RDB$SET_CONTEXT cannot be
// refused by a privilege; its variables live in the report's own attachment
// (USER_SESSION) or transaction (USER_TRANSACTION), and no other session sees them.
TEST_F(UserSqlEngineTest, MonitoringUsersAndContextStayWithTheReportsOwnAttachment)
{
    const QString mainAttachment = fb::SelectValue(DataMod->IBTransaction,
                                                   u"SELECT CURRENT_CONNECTION FROM RDB$DATABASE"_s).toString();
    TUserSqlSession session;
    const QString own = RunUserSql(session, u"SELECT CURRENT_CONNECTION FROM RDB$DATABASE"_s).value(0);
    EXPECT_EQ(RunUserSql(session, u"SELECT MON$ATTACHMENT_ID || '|' || TRIM(MON$USER) FROM MON$ATTACHMENTS"_s),
              QStringList{own + u'|' + UserSqlUserName(DataMod->IBase)});
    EXPECT_EQ(RunUserSql(session, u"SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = "_s + mainAttachment),
              QStringList{u"0"_s});
    const QStringList users = RunUserSql(session, u"SELECT TRIM(SEC$USER_NAME) FROM SEC$USERS"_s);
    EXPECT_TRUE(users.isEmpty() || users == QStringList{UserSqlUserName(DataMod->IBase)})
        << users.join(u',').toStdString();

    EXPECT_EQ(RunUserSql(session, u"SELECT RDB$SET_CONTEXT('USER_SESSION', 'REPORT_MARK', 'x') FROM RDB$DATABASE"_s),
              QStringList{u"0"_s});
    EXPECT_EQ(RunUserSql(session, u"SELECT RDB$GET_CONTEXT('USER_SESSION', 'REPORT_MARK') FROM RDB$DATABASE"_s),
              QStringList{u"x"_s});
    EXPECT_TRUE(fb::SelectValue(DataMod->IBTransaction,
                                u"SELECT RDB$GET_CONTEXT('USER_SESSION', 'REPORT_MARK') FROM RDB$DATABASE"_s)
                    .isNull());
    TUserSqlSession other;
    EXPECT_EQ(RunUserSql(other, u"SELECT COALESCE(RDB$GET_CONTEXT('USER_SESSION', 'REPORT_MARK'), '-') FROM RDB$DATABASE"_s),
              QStringList{u"-"_s});
}

TEST(UserSqlWords, ForbiddenWordsStandAloneWhateverSurroundsThem)
{
    EXPECT_TRUE(IsQueryAllowed(u"SELECT UPDATED_AT, DROPS FROM T"_s));
    EXPECT_TRUE(IsQueryAllowed(u"SELECT 'DROP' FROM T"_s));
    EXPECT_FALSE(IsQueryAllowed(u"SELECT (DROP) FROM T"_s));
    EXPECT_FALSE(IsQueryAllowed(u"SELECT \"CONFIG\".X FROM T"_s));
    EXPECT_FALSE(IsQueryAllowed(u"SELECT A FROM\nAPPINFO"_s));
}

} // namespace
