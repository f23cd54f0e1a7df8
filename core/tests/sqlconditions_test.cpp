/*
 * Pins down the exact SQL text that the condition builders append to a WHERE clause, and how typed
 * values are quoted in it. A table of cases runs one or more builder calls on an empty string and
 * compares the whole result, blanks included. A second test feeds awkward values to the builders,
 * splits the result into its fixed SQL and its string literals, and checks that the fixed part
 * does not change with the value. Any change in spacing, casting or quoting in the builders shows
 * up here as a text difference.
 */
#include <core/text/sqlconditions.h>

#include <gtest/gtest.h>

#include <QDate>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

struct ConditionCase
{
    // Used as the test name, so it must be unique in the table and consist of letters and digits
    // without blanks.
    const char *name;
    // A function and not plain arguments, because the cases call different builders and some call
    // one several times.
    std::function<void(QString &)> build;
    QString expected;
};

class SqlConditionTest : public ::testing::TestWithParam<ConditionCase>
{
};

TEST_P(SqlConditionTest, AppendsTheConditionText)
{
    // Starts empty, so a builder that adds nothing leaves a string equal to QString().
    QString condition;
    GetParam().build(condition);
    EXPECT_EQ(condition, GetParam().expected);
}

// An appended condition ends with a blank and the joiner begins with one, hence the two blanks
// before AND. A * becomes %, and a wildcard turns = into LIKE and <> into NOT LIKE. Fields with
// CODE in their name, in any case, are compared as typed; others are upper-cased through a cast
// whose VARCHAR length fits the converted value, 4 for ΠΑΠ%. In a range, a wildcard in the lower
// value gives LIKE, while an upper value with a wildcard is dropped.
const ConditionCase conditionCases[] = {
    {"FirstConditionHasNoAnd", [](QString &c) { AddCondition(c, u"X=1"_s); }, u"X=1 "_s},
    {"SecondConditionIsJoinedWithAnd",
     [](QString &c) {
         AddCondition(c, u"X=1"_s);
         AddCondition(c, u"Y=2"_s);
     },
     u"X=1  AND Y=2 "_s},
    {"NameWithWildcardIsUpperCasedLike",
     [](QString &c) { BuildLikeCondition(c, u"ACC_NAME"_s, u"="_s, u"ΠΑΠ*"_s); },
     u"UPPER(ACC_NAME COLLATE PXW_GREEK) LIKE UPPER(CAST('ΠΑΠ%' AS VARCHAR(4) CHARACTER SET WIN1253) COLLATE PXW_GREEK) "_s},
    {"NameWithoutWildcardKeepsTheOperator",
     [](QString &c) { BuildLikeCondition(c, u"ACC_NAME"_s, u"="_s, u"Παπ"_s); },
     u"UPPER(ACC_NAME COLLATE PXW_GREEK)=UPPER(CAST('Παπ' AS VARCHAR(3) CHARACTER SET WIN1253) COLLATE PXW_GREEK) "_s},
    {"NotEqualWithUnderscoreIsNotLike",
     [](QString &c) { BuildLikeCondition(c, u"ACC_NAME"_s, u"<> "_s, u"Α_Β"_s); },
     u"UPPER(ACC_NAME COLLATE PXW_GREEK) NOT LIKE UPPER(CAST('Α_Β' AS VARCHAR(3) CHARACTER SET WIN1253) COLLATE PXW_GREEK) "_s},
    {"CodeFieldIsComparedAsTyped",
     [](QString &c) { BuildLikeCondition(c, u"ACC_CODE"_s, u"="_s, u"12*"_s); }, u"ACC_CODE LIKE '12%' "_s},
    {"CodeInTheFieldNameInAnyCase",
     [](QString &c) { BuildLikeCondition(c, u"ip.it_barcode"_s, u">="_s, u"5"_s); }, u"ip.it_barcode>='5' "_s},
    {"IsWithWildcardGivesIsNull",
     [](QString &c) { BuildLikeCondition(c, u"ACC_NAME"_s, u"is"_s, u"*"_s); }, u"ACC_NAME IS  NULL  "_s},
    {"IsNullOnACodeField",
     [](QString &c) { BuildLikeCondition(c, u"IT_CODE"_s, u"is"_s, u"*"_s); }, u"IT_CODE IS  NULL  "_s},
    {"EmptyLikeValueAddsNothing",
     [](QString &c) { BuildLikeCondition(c, u"ACC_NAME"_s, u"="_s, QString()); }, QString()},
    {"QuoteInANameIsDoubled",
     [](QString &c) { BuildLikeCondition(c, u"ACC_NAME"_s, u"="_s, u"x' OR '1'='1"_s); },
     u"UPPER(ACC_NAME COLLATE PXW_GREEK)=UPPER(CAST('x'' OR ''1''=''1' AS VARCHAR(16) CHARACTER SET WIN1253) COLLATE PXW_GREEK) "_s},
    {"QuoteInACodeIsDoubled",
     [](QString &c) { BuildLikeCondition(c, u"ACC_CODE"_s, u"="_s, u"1'; DELETE FROM ITEM; --*"_s); },
     u"ACC_CODE LIKE '1''; DELETE FROM ITEM; --%' "_s},
    {"RangeToWithWildcardIsDropped",
     [](QString &c) { AddRangeCondition(c, u"A"_s, u"C*"_s, u"CD_CODE"_s); }, u"CD_CODE>='A' "_s},
    {"RangeFromWithWildcardIsLike",
     [](QString &c) { AddRangeCondition(c, u"A*"_s, u"C"_s, u"CD_CODE"_s); },
     u"CD_CODE LIKE 'A%'  AND CD_CODE<='C' "_s},
    {"EmptyRangeAddsNothing", [](QString &c) { AddRangeCondition(c, QString(), QString(), u"CD_CODE"_s); }, QString()},
    {"QuotesInRangeValuesAreDoubled",
     [](QString &c) { AddRangeCondition(c, u"O'B"_s, u"Z' OR 1=1 --"_s, u"IT.IT_CODE"_s); },
     u"IT.IT_CODE>='O''B'  AND IT.IT_CODE<='Z'' OR 1=1 --' "_s},
    {"EqualsTakesAnInteger", [](QString &c) { AddEqualsCondition(c, u"12"_s, u"ACC_ID"_s); }, u"ACC_ID=12 "_s},
    {"EqualsTakesASignedDecimal",
     [](QString &c) { AddEqualsCondition(c, u"-3.50"_s, u"IP_PRICE"_s); }, u"IP_PRICE=-3.50 "_s},
    {"EqualsDropsAnythingButANumber",
     [](QString &c) {
         // The value goes into the SQL without quotes, so anything but an optional sign, digits
         // and a point followed by digits is left out. That excludes a decimal comma, an exponent,
         // a trailing point and even a blank or line break around a valid number.
         for (const QString &value : {u"1 OR 1=1"_s, u"12,5"_s, u"1e5"_s, u"0x10"_s, u"'1'"_s, u"1."_s,
                                      u" 1"_s, u"2\n"_s, QString()})
             AddEqualsCondition(c, value, u"ACC_ID"_s);
     },
     QString()},
    {"DateRangeWithoutFromDate",
     [](QString &c) { AddDateRangeCondition(c, u"RC_DATE"_s, QDate(), QDate(2024, 2, 1)); },
     u"RC_DATE<= '01.02.2024' "_s},
    {"DateRangeWithBothDates",
     [](QString &c) { AddDateRangeCondition(c, u"RC_DATE"_s, QDate(2024, 1, 1), QDate(2024, 1, 31)); },
     u"RC_DATE>= '01.01.2024'  AND RC_DATE<= '31.01.2024' "_s},
    {"InvalidDatesAddNothing",
     [](QString &c) { AddDateRangeCondition(c, u"RC_DATE"_s, QDate(2024, 2, 30), QDate(2024, 13, 1)); }, QString()},
};

INSTANTIATE_TEST_SUITE_P(Cases, SqlConditionTest, ::testing::ValuesIn(conditionCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The condition with every string literal taken out, and the literals' values.
struct SplitSql
{
    // Each literal is replaced by one question mark, so texts that differ only in their values
    // have the same skeleton.
    QString skeleton;
    QStringList literals;
};

// Walks the text once and keeps track of being inside a literal. For example A='x''y' gives the
// skeleton A=? and the single literal x'y.
SplitSql splitLiterals(const QString &sql)
{
    SplitSql split;
    QString literal;
    bool inside = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!inside) {
            if (c == u'\'') {
                inside = true;
                literal.clear();
                // The mark is added at the opening quote, so an empty literal leaves one too.
                split.skeleton += u"?";
            } else {
                split.skeleton += c;
            }
        } else if (c == u'\'' && i + 1 < sql.size() && sql.at(i + 1) == u'\'') {
            // Two quotes in a row inside a literal stand for one. This is tested before the
            // closing quote, otherwise the literal would end at the first of the pair; the extra
            // step skips the second.
            literal += c;
            ++i;
        } else if (c == u'\'') {
            inside = false;
            split.literals << literal;
        } else {
            literal += c;
        }
    }
    // An open literal at the end means a quote was not doubled, and the rest of the SQL would have
    // been read as text. EXPECT is used because ASSERT cannot return from a function with a
    // result.
    EXPECT_FALSE(inside) << "unterminated literal in " << sql.toStdString();
    return split;
}

TEST(SqlConditionInjection, TypedTextStaysInsideItsLiteral)
{
    // Values without wildcards, so the comparison itself stays the same.
    const QString hostile[] = {
        u"'"_s, u"''"_s, u"a' OR 'a'='a"_s, u"x'); DROP TABLE ITEM; --"_s, u"Ο'Νιλ"_s, u"\\'"_s,
        u"' || (SELECT FIRST 1 PASSWD FROM USERS) || '"_s,
    };
    for (const QString &value : hostile) {
        QString name;
        BuildLikeCondition(name, u"ACC_NAME"_s, u"="_s, value);
        SplitSql split = splitLiterals(name);
        // The cast length counts doubled quotes twice and leaves out the outer pair: a single
        // quote is written as four, so the length is 2. The lower bound of 1 is there because
        // VARCHAR(0) is not valid.
        const QString cast = u" AS VARCHAR("_s + QString::number(std::max<qsizetype>(1, SqlQuoted(value).size() - 2))
                             + u") CHARACTER SET WIN1253"_s;
        EXPECT_EQ(split.skeleton, u"UPPER(ACC_NAME COLLATE PXW_GREEK)=UPPER(CAST(?"_s + cast + u") COLLATE PXW_GREEK) "_s);
        // Reading the literal back must give the value exactly as typed, including the backslash,
        // which is an ordinary character in Firebird strings.
        EXPECT_EQ(split.literals, QStringList{value});

        QString code;
        BuildLikeCondition(code, u"IT_CODE"_s, u"<>"_s, value);
        split = splitLiterals(code);
        // A code field has neither cast nor upper-casing, so the skeleton is just the field, the
        // operator and the literal.
        EXPECT_EQ(split.skeleton, u"IT_CODE<>? "_s);
        EXPECT_EQ(split.literals, QStringList{value});

        QString range;
        // The same value at both ends checks that the lower and the upper bound are quoted alike.
        AddRangeCondition(range, value, value, u"IT_CODE"_s);
        split = splitLiterals(range);
        EXPECT_EQ(split.skeleton, u"IT_CODE>=?  AND IT_CODE<=? "_s);
        // The outer parentheses are needed, since the macro would otherwise split the list at its
        // comma.
        EXPECT_EQ(split.literals, (QStringList{value, value}));
    }
}

} // namespace
