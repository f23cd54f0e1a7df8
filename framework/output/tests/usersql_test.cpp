#include <framework/output/UserSql.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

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
        SqlCase{"Update", u"UPDATE ITEM SET IT_DESC = 'x'"_s, TUserSqlRefusal::NotOneSelect},
        SqlCase{"ExecuteBlock", u"EXECUTE BLOCK AS BEGIN END"_s, TUserSqlRefusal::NotOneSelect},
        SqlCase{"SecondStatement", u"SELECT 1 FROM DUAL; SELECT 2 FROM DUAL"_s, TUserSqlRefusal::NotOneSelect},
        SqlCase{"SelectAfterAComment", u"/* the report */ SELECT 1 FROM DUAL"_s, TUserSqlRefusal::None},
        SqlCase{"UnclosedLiteral", u"SELECT 'a FROM DUAL"_s, TUserSqlRefusal::NotOneSelect},
        SqlCase{"UnclosedQuotedName", u"SELECT \"A FROM DUAL"_s, TUserSqlRefusal::NotOneSelect},
        SqlCase{"UnclosedComment", u"SELECT 1 FROM DUAL /* GEN_ID"_s, TUserSqlRefusal::NotOneSelect},
        SqlCase{"Empty", u"  \r\n"_s, TUserSqlRefusal::NotOneSelect}),
    [](const auto &info) { return std::string(info.param.name); });

// The database objects a statement names: procedures and functions are read for
// writes and generator calls (also through what they call), views and procedures
// for the secret columns they use.
class UserSqlCatalogTest : public DataModTest, public ::testing::WithParamInterface<SqlCase>
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        for (const QString &sql :
             {u"CREATE PROCEDURE TEST_BUMP RETURNS (N BIGINT) AS BEGIN N = GEN_ID(ITEM_SEQ, 1); SUSPEND; END"_s,
              u"CREATE PROCEDURE TEST_OUTER RETURNS (N BIGINT) AS BEGIN SELECT N FROM TEST_BUMP INTO :N; SUSPEND; END"_s,
              u"CREATE PROCEDURE TEST_TOUCH RETURNS (N INTEGER) AS BEGIN UPDATE ITEM SET IT_DESC = IT_DESC; N = 1; "
              u"SUSPEND; END"_s,
              u"CREATE PROCEDURE TEST_KEYS RETURNS (K VARCHAR(64)) AS BEGIN FOR SELECT USER_KEY FROM USERS INTO :K DO "
              u"SUSPEND; END"_s,
              u"CREATE PROCEDURE TEST_READS RETURNS (N INTEGER) AS BEGIN SELECT COUNT(*) FROM ITEM INTO :N; "
              u"SUSPEND; END"_s,
              u"CREATE FUNCTION TEST_NEXT RETURNS BIGINT AS BEGIN RETURN NEXT VALUE FOR ITEM_SEQ; END"_s,
              u"CREATE VIEW TEST_OPERATORS (CODE, K) AS SELECT USER_CODE, USER_KEY FROM USERS"_s,
              u"CREATE VIEW TEST_OVER_OPERATORS (CODE) AS SELECT CODE FROM TEST_OPERATORS"_s,
              u"CREATE VIEW TEST_CODES (CODE) AS SELECT IT_CODE FROM ITEM"_s,
              u"CREATE VIEW TEST_OPERATOR_CODES (CODE) AS SELECT USER_CODE FROM USERS"_s,
              u"CREATE PACKAGE TEST_PACK AS BEGIN FUNCTION NAME_OF (I INTEGER) RETURNS VARCHAR(29); "
              u"PROCEDURE CODES RETURNS (C VARCHAR(5)); END"_s,
              u"CREATE PACKAGE BODY TEST_PACK AS BEGIN "
              u"FUNCTION NAME_OF (I INTEGER) RETURNS VARCHAR(29) AS BEGIN "
              u"RETURN (SELECT USER_NAME FROM USERS WHERE USER_ID = :I); END "
              u"PROCEDURE CODES RETURNS (C VARCHAR(5)) AS BEGIN FOR SELECT USER_CODE FROM USERS INTO :C DO SUSPEND; "
              u"END END"_s,
              u"CREATE PACKAGE TEST_BUMPS AS BEGIN FUNCTION BUMP RETURNS BIGINT; END"_s,
              u"CREATE PACKAGE BODY TEST_BUMPS AS BEGIN "
              u"FUNCTION BUMP RETURNS BIGINT AS BEGIN RETURN GEN_ID(ITEM_SEQ, 1); END END"_s})
            DataMod->ExecSQL(sql, true);
    }
};

TEST_P(UserSqlCatalogTest, NamedObjectsAreLookedInto)
{
    fb::Transaction transaction(&DataMod->IBase);
    transaction.setParams({u"read"_s, u"read_committed"_s, u"rec_version"_s});
    transaction.start();
    const qint64 before = fb::SelectValue(transaction, u"SELECT GEN_ID(ITEM_SEQ, 0) FROM DUAL"_s).toLongLong();
    EXPECT_EQ(RefusalName(CheckUserSql(transaction, GetParam().sql)), RefusalName(GetParam().expected));
    EXPECT_EQ(fb::SelectValue(transaction, u"SELECT GEN_ID(ITEM_SEQ, 0) FROM DUAL"_s).toLongLong(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserSqlCatalogTest,
    ::testing::Values(
        SqlCase{"ProcedureCallingAGenerator", u"SELECT N FROM TEST_BUMP"_s, TUserSqlRefusal::Forbidden},
        SqlCase{"ProcedureCallingOneThatDoes", u"SELECT N FROM TEST_OUTER"_s, TUserSqlRefusal::Forbidden},
        SqlCase{"ProcedureThatUpdates", u"SELECT N FROM TEST_TOUCH"_s, TUserSqlRefusal::Forbidden},
        SqlCase{"FunctionCallingAGenerator", u"SELECT TEST_NEXT() FROM DUAL"_s, TUserSqlRefusal::Forbidden},
        SqlCase{"ProcedureReadingASecret", u"SELECT K FROM TEST_KEYS"_s, TUserSqlRefusal::Secret},
        SqlCase{"ViewOverASecret", u"SELECT CODE FROM TEST_OPERATORS"_s, TUserSqlRefusal::Secret},
        SqlCase{"ViewOverAViewOverASecret", u"SELECT CODE FROM test_over_operators"_s, TUserSqlRefusal::Secret},
        SqlCase{"ReadingProcedure", u"SELECT N FROM TEST_READS"_s, TUserSqlRefusal::None},
        SqlCase{"ViewWithoutSecrets", u"SELECT CODE FROM TEST_CODES"_s, TUserSqlRefusal::None},
        SqlCase{"ViewOverTheOperatorsCodesOnly", u"SELECT CODE FROM TEST_OPERATOR_CODES"_s, TUserSqlRefusal::Secret},
        SqlCase{"PackagedFunctionReadingTheOperators", u"SELECT TEST_PACK.NAME_OF(1) FROM DUAL"_s,
                TUserSqlRefusal::Secret},
        SqlCase{"PackagedFunctionCallingAGenerator", u"SELECT TEST_BUMPS.BUMP() FROM DUAL"_s,
                TUserSqlRefusal::Forbidden},
        SqlCase{"ProgramsOwnProcedure", u"SELECT * FROM GETWHPRICE(1)"_s, TUserSqlRefusal::None},
        SqlCase{"ProgramsOwnView", u"SELECT IT_BARCODE FROM CURRPRICE"_s, TUserSqlRefusal::None}),
    [](const auto &info) { return std::string(info.param.name); });

// What decides is every table the server reads for the statement, whatever the
// result columns are: the guard of a run (the text and named objects, then the
// prepared statement's plan) over statements that hide a secret table and
// reports that must still run.
class UserSqlReadTest : public UserSqlCatalogTest
{
};

TEST_P(UserSqlReadTest, EveryTableReadIsLookedAt)
{
    fb::Transaction transaction(&DataMod->IBase);
    transaction.setParams({u"read"_s, u"read_committed"_s, u"rec_version"_s});
    transaction.start();
    TUserSqlRefusal refusal = CheckUserSql(transaction, GetParam().sql);
    if (refusal == TUserSqlRefusal::None) {
        fb::Query query(&transaction, GetParam().sql);
        query.prepare();
        refusal = CheckReadRelations(query);
    }
    EXPECT_EQ(RefusalName(refusal), RefusalName(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserSqlReadTest,
    ::testing::Values(
        SqlCase{"HashThroughADerivedTable",
                u"SELECT C3 || '' AS K FROM (SELECT * FROM USERS) T(C0, C1, C2, C3, C4, C5, C6, C7, C8, C9)"_s,
                TUserSqlRefusal::Secret},
        SqlCase{"CommonTableExpression", u"WITH O AS (SELECT * FROM USERS) SELECT O.USER_CODE FROM O"_s,
                TUserSqlRefusal::Secret},
        SqlCase{"ViewOverTheOperators", u"SELECT V.CODE FROM TEST_OPERATOR_CODES V"_s, TUserSqlRefusal::Secret},
        SqlCase{"SubSelectInTheCondition",
                u"SELECT IT_CODE FROM ITEM WHERE (SELECT FIRST 1 SUBSTRING(C3 FROM 1 FOR 1) FROM (SELECT * FROM "
                u"USERS) T(C0, C1, C2, C3, C4, C5, C6, C7, C8, C9)) = 'a'"_s,
                TUserSqlRefusal::Secret},
        SqlCase{"Union", u"SELECT IT_CODE FROM ITEM UNION SELECT USER_CODE FROM USERS"_s, TUserSqlRefusal::Secret},
        SqlCase{"OperatorCodesAndNames", u"SELECT USER_CODE, USER_NAME FROM USERS"_s, TUserSqlRefusal::Secret},
        SqlCase{"EveryColumnOfTheOperators", u"SELECT U.* FROM USERS U"_s, TUserSqlRefusal::Secret},
        SqlCase{"EveryColumnOfTheFtpSites", u"SELECT F.* FROM FTP F"_s, TUserSqlRefusal::Secret},
        SqlCase{"ServerUsers", u"SELECT SEC$USER_NAME FROM SEC$USERS"_s, TUserSqlRefusal::Secret},
        SqlCase{"Attachments", u"SELECT MON$REMOTE_ADDRESS, MON$USER FROM MON$ATTACHMENTS"_s,
                TUserSqlRefusal::Secret},
        SqlCase{"PackagedProcedure", u"SELECT P.C FROM TEST_PACK.CODES P"_s, TUserSqlRefusal::Secret},
        SqlCase{"Items", u"SELECT IT.IT_CODE, IT.IT_DESC FROM ITEM IT"_s, TUserSqlRefusal::None},
        SqlCase{"ItemsThroughADerivedTableAndACommonTableExpression",
                u"WITH S AS (SELECT IT_ID, IT_CODE FROM ITEM) SELECT D.C FROM (SELECT IT_CODE FROM S) D(C)"_s,
                TUserSqlRefusal::None},
        SqlCase{"ItemsWithASubSelect",
                u"SELECT IT_CODE FROM ITEM WHERE IT_ID IN (SELECT IT_ID FROM ITEM WHERE IT_CODE > '1')"_s,
                TUserSqlRefusal::None},
        SqlCase{"ItemsUnionView", u"SELECT IT_CODE FROM ITEM UNION ALL SELECT CODE FROM TEST_CODES"_s,
                TUserSqlRefusal::None},
        SqlCase{"ProgramsOwnProcedure", u"SELECT * FROM GETWHPRICE(1)"_s, TUserSqlRefusal::None},
        SqlCase{"ProgramsOwnView", u"SELECT IT_BARCODE FROM CURRPRICE"_s, TUserSqlRefusal::None},
        SqlCase{"ProgramsViewOverItsSettings", u"SELECT COUNT(*) FROM FINANCIAL1"_s, TUserSqlRefusal::None},
        SqlCase{"Catalog", u"SELECT RDB$RELATION_NAME FROM RDB$RELATIONS"_s, TUserSqlRefusal::None}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(UserSqlWords, ForbiddenWordsStandAloneWhateverSurroundsThem)
{
    EXPECT_TRUE(IsQueryAllowed(u"SELECT UPDATED_AT, DROPS FROM T"_s));
    EXPECT_TRUE(IsQueryAllowed(u"SELECT 'DROP' FROM T"_s));
    EXPECT_FALSE(IsQueryAllowed(u"SELECT (DROP) FROM T"_s));
    EXPECT_FALSE(IsQueryAllowed(u"SELECT \"CONFIG\".X FROM T"_s));
    EXPECT_FALSE(IsQueryAllowed(u"SELECT A FROM\nAPPINFO"_s));
}

} // namespace
