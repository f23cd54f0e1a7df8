/*
 * Pins down, character by character, the text that the store server's JSON helpers produce and
 * read. Rows selected from the test database go through the two writers, one for general result
 * sets and one for the login answer, while plain strings go through the parameter reader and the
 * small text helpers. Expected values are whole strings, so a change in spacing, quoting or line
 * ends fails a test even where the JSON stays valid.
 */
#include <exchange/storeserver/StoreJson.h>

#include <testsupport/datamodfixture.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>

#include <QJsonDocument>
#include <QJsonParseError>

#include <gtest/gtest.h>

namespace {

// Whether a text is JSON that a standard reader accepts.
bool IsValidJson(const QString &text)
{
    QJsonParseError error;
    QJsonDocument::fromJson(text.toUtf8(), &error);
    return error.error == QJsonParseError::NoError;
}

class StoreJsonRows : public DataModTest
{
protected:
    std::unique_ptr<fb::Query> select(const QString &sql)
    {
        return fb::SelectRows(DataMod->IBTransaction, sql);
    }
};

TEST_F(StoreJsonRows, WritesEachKindOfColumnAsTheHandheldsReadIt)
{
    // The C++ literal's double backslash reaches SQL as one, and comes out as a slash, just as the
    // double quote becomes an apostrophe and the tab a space. Types differ on purpose: BIGINT 3 is
    // bare but SMALLINT 7 is quoted, and a null INTEGER gives "0" where a null BIGINT, date or
    // text gives an empty string. The decimal sign is a comma and dates put the day first.
    auto query = select(QStringLiteral(
        "SELECT CAST('C:\\a\"b' AS VARCHAR(10)) AS T, CAST(NULL AS INTEGER) AS NI, CAST(NULL AS BIGINT) AS NB,"
        " CAST(3 AS BIGINT) AS B, CAST(7 AS SMALLINT) AS S, CAST(1.25 AS NUMERIC(9,2)) AS P,"
        " CAST('2026-03-04' AS DATE) AS D, CAST('07:08:09' AS TIME) AS TM, CAST(NULL AS DATE) AS ND,"
        " CAST(NULL AS VARCHAR(5)) AS NT, CAST('a' || ASCII_CHAR(9) || 'b' AS VARCHAR(5)) AS TAB"
        " FROM RDB$DATABASE"));
    const QString json = DataSetToJson(*query);
    EXPECT_TRUE(IsValidJson(json));
    EXPECT_EQ(json.toStdString(),
              "[\r\n{\r\n\"T\":\"C:/a'b\"\r\n,\"NI\":\"0\"\r\n,\"NB\":\"\"\r\n,\"B\":3\r\n,\"S\":\"7\"\r\n"
              ",\"P\":\"1,25\"\r\n,\"D\":\"04-03-2026\"\r\n,\"TM\":\"07:08:09\"\r\n,\"ND\":\"\"\r\n,\"NT\":\"\"\r\n"
              ",\"TAB\":\"a b\"\r\n}\r\n]\r\n");
}

TEST_F(StoreJsonRows, WritesLaterRowsAfterACommaAndNoRowsAsAnEmptyArray)
{
    auto two = select(QStringLiteral("SELECT 1 AS A FROM RDB$DATABASE UNION ALL SELECT 2 FROM RDB$DATABASE"));
    EXPECT_EQ(DataSetToJson(*two).toStdString(), "[\r\n{\r\n\"A\":\"1\"\r\n}\r\n,{\r\n\"A\":\"2\"\r\n}\r\n]\r\n");
    auto none = select(QStringLiteral("SELECT 1 AS A FROM RDB$DATABASE WHERE 1=0"));
    EXPECT_EQ(DataSetToJson(*none).toStdString(), "[\r\n]\r\n");
}

TEST_F(StoreJsonRows, LoginAnswerIsOneLineOfValidJsonWhateverTheUserName)
{
    // Both rows carry the same user, whose fields are written once; each row then adds one entry
    // to USER_RIGHTS. The null UR_ACTIVE becomes an empty string, so the answer stays valid JSON.
    auto query = select(QStringLiteral(
        "SELECT 5 AS USER_ID, CAST('Ann \"Bo\"' AS VARCHAR(20)) AS USER_NAME, 201 AS JOB_ID, 1 AS UR_ACTIVE"
        " FROM RDB$DATABASE UNION ALL SELECT 5, 'Ann \"Bo\"', 202, NULL FROM RDB$DATABASE"));
    const QString json = LoginRowsToJson(*query);
    EXPECT_TRUE(IsValidJson(json));
    EXPECT_EQ(json.toStdString(),
              "{\"USER_ID\":5,\"USER_NAME\":\"Ann 'Bo'\",\"USER_RIGHTS\":[{\"JOB_ID\":201,\"UR_ACTIVE\":1},"
              "{\"JOB_ID\":202,\"UR_ACTIVE\":\"\"}]}");
}

struct ParamLinesCase
{
    const char *json;
    const char *lines;
};

class JsonToParamLinesCases : public ::testing::TestWithParam<ParamLinesCase>
{};

TEST_P(JsonToParamLinesCases, ReadsMembersAsLines)
{
    EXPECT_EQ(JsonToParamLines(QString::fromUtf8(GetParam().json)).toStdString(), GetParam().lines);
}

// Colons, commas and brackets inside quoted text must not split a member. An array gives one
// numbered line per object, and the escaped backslash in a member name stays as two characters.
INSTANTIATE_TEST_SUITE_P(
    StoreJson, JsonToParamLinesCases,
    ::testing::Values(ParamLinesCase{R"({"a":"x","b":2})", "a=x\r\nb=2"},
                      ParamLinesCase{R"(  { "a" : "x" , "b" : 2 }  )", "a=x\r\nb=2"},
                      ParamLinesCase{R"({"sd_name":"A, B"})", "sd_name=A, B"},
                      ParamLinesCase{R"({"t":"a:b{c}[d]"})", "t=a:b{c}[d]"},
                      ParamLinesCase{R"([{"a":"x","b":2},{"a":"y","b":3}])", "1. a=x, b=2\r\n2. a=y, b=3"},
                      ParamLinesCase{R"({"c:\\d":"e"})", "c:\\\\d=e"},
                      ParamLinesCase{"", ""}));

TEST(StoreJson, ReplacesEveryMarkerOfItsNumberOnly)
{
    // FLD10 begins with the same characters as FLD1, so the match must include the closing mark;
    // it also respects letter case.
    EXPECT_EQ(ReplaceFieldMarker(1, QStringLiteral("X"), QStringLiteral("a /*FLD1*/ b /*FLD10*/ c /*FLD1*/ /*fld1*/"))
                  .toStdString(),
              "a X b /*FLD10*/ c X /*fld1*/");
}

TEST(StoreJson, SmallTextHelpers)
{
    EXPECT_EQ(JsonSafeText(QStringLiteral("C:\\a\"b\tc\r\nd")).toStdString(), "C:/a'b c  d");
    for (const char *name : {"userid", "wh_id", "docid"})
        EXPECT_TRUE(IsIdParamName(QString::fromLatin1(name))) << name;
    for (const char *name : {"USER_ID", "barcode"})
        EXPECT_FALSE(IsIdParamName(QString::fromLatin1(name))) << name;
    EXPECT_EQ(StripParamQuotes(QStringLiteral("'5'")).toStdString(), "5");
    // An opening quote alone is enough: the last character goes too, whatever it is.
    EXPECT_EQ(StripParamQuotes(QStringLiteral("'ab")).toStdString(), "a");
    EXPECT_EQ(StripParamQuotes(QStringLiteral("''")).toStdString(), "''");
    EXPECT_EQ(StripParamQuotes(QStringLiteral("abc")).toStdString(), "abc");
    // Types come out sorted and without duplicates, and 12 is dropped; when none remains the list
    // is "0".
    EXPECT_EQ(StoreDocTypeList({8, 1, 1, 12}).toStdString(), "1,8");
    EXPECT_EQ(StoreDocTypeList({}).toStdString(), "0");
    EXPECT_EQ(StoreDocTypeList({0, 9}).toStdString(), "0");
}

} // namespace
