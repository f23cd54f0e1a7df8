/*
 * Checks how the rows of a filter become the text of an SQL condition, calling the static
 * functions of T_FilterForm without creating a form. StoredValue() turns typed text into the value
 * kept for a criterion, and BuildCondition() joins field, operator and value into SQL. Most checks
 * compare that text exactly, blanks included; the last test runs both steps in turn and counts the
 * rows that the database finds.
 */
#include <framework/recordforms/FilterForm.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <testsupport/datamodfixture.h>

#include <gtest/gtest.h>

namespace {

using Fields = QList<T_FilterForm::TFieldRow>;
using Criteria = QList<T_FilterForm::TCriterionRow>;

// The operator is given both as item text and as index, taken from the same position so that they
// agree. fieldRow is a position in the field list passed to BuildCondition().
T_FilterForm::TCriterionRow criterion(int fieldRow, int operatorIndex, const QString &value)
{
    return {QStringLiteral("caption"), T_FilterForm::OperatorItems().at(operatorIndex), value, fieldRow,
            operatorIndex};
}

struct ConditionCase
{
    const char *name;
    int typeCode;
    const char *column;
    // Position in OperatorItems(): 0 is =, 1 is >=, 2 is >, 3 is <=, 4 is <, 5 is <> and 6 is the
    // null test, which ignores the value.
    int operatorIndex;
    const char *value;
    const char *expected;
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of ConditionCase.
void PrintTo(const ConditionCase &c, std::ostream *os)
{
    *os << c.name;
}

class FilterConditionTest : public testing::TestWithParam<ConditionCase>
{
};

TEST_P(FilterConditionTest, OneCriterionGivesItsCondition)
{
    const ConditionCase &c = GetParam();
    const Fields fields{{QStringLiteral("Πεδίο"), QString::fromUtf8(c.column), c.typeCode}};
    // The value goes in as typed, without StoredValue(), so these cases show what BuildCondition()
    // does by itself with quotes and with text that is no number.
    const QString condition =
        T_FilterForm::BuildCondition(fields, {criterion(0, c.operatorIndex, QString::fromUtf8(c.value))});
    EXPECT_EQ(condition.toStdString(), std::string(c.expected));
}

// A decimal comma becomes a point, and a day-first date is turned round: 01/02/2024 gives
// 2024-02-01. A star becomes % and turns = into LIKE. The VARCHAR length counts the characters
// between the outer quotes, so γάλα needs 4 and γάλα% needs 5; a doubled quote counts as two, so
// a'b also needs 4.
INSTANTIATE_TEST_SUITE_P(
    Types, FilterConditionTest,
    testing::Values(
        ConditionCase{"FloatWithComma", T_FilterForm::tcFloat, "IT_PRICE", 1, "12,50", "IT_PRICE>=12.50 "},
        ConditionCase{"DateGreater", T_FilterForm::tcDate, "RC_DATE", 2, "01/02/2024", "RC_DATE>'2024-02-01' "},
        ConditionCase{"DateTimeLess", T_FilterForm::tcDateTime, "RC_TIME", 4, "31/12/2023",
                      "RC_TIME<'2023-12-31' "},
        ConditionCase{"TimeEquals", T_FilterForm::tcTime, "RC_HOUR", 0, "10:30", "RC_HOUR='10:30' "},
        ConditionCase{"IntegerIsNull", T_FilterForm::tcInteger, "IT_ID", 6, "", "IT_ID IS NULL  "},
        ConditionCase{"DateIsNullIgnoresValue", T_FilterForm::tcDate, "RC_DATE", 6, "01/02/2024",
                      "RC_DATE IS NULL  "},
        ConditionCase{"StringIsNull", T_FilterForm::tcString, "IT_DESC", 6, "abc", "IT_DESC IS  NULL  "},
        ConditionCase{"StringUpperGreek", T_FilterForm::tcString, "IT_DESC", 0, "γάλα",
                      "UPPER(IT_DESC COLLATE PXW_GREEK)=UPPER(CAST('γάλα' AS VARCHAR(4) CHARACTER SET WIN1253) COLLATE PXW_GREEK) "},
        ConditionCase{"StringWildcardIsLike", T_FilterForm::tcString, "IT_DESC", 0, "γάλα*",
                      "UPPER(IT_DESC COLLATE PXW_GREEK) LIKE UPPER(CAST('γάλα%' AS VARCHAR(5) CHARACTER SET WIN1253) COLLATE PXW_GREEK) "},
        ConditionCase{"CodeColumnAsTyped", T_FilterForm::tcString, "ACC_CODE", 5, "O'Brien",
                      "ACC_CODE<>'O''Brien' "},
        ConditionCase{"DigitInsideText", T_FilterForm::tcDigitInText, "IT_FLAGS", 0, "3",
                      "UPPER(IT_FLAGS COLLATE PXW_GREEK) LIKE UPPER(CAST('%3%' AS VARCHAR(3) CHARACTER SET WIN1253) COLLATE PXW_GREEK) "},
        ConditionCase{"NegativeInteger", T_FilterForm::tcSmallint, "IT_QTY", 3, "-5", "IT_QTY<=-5 "},
        ConditionCase{"LargeintNumberAsIs", T_FilterForm::tcLargeint, "IT_ID", 0, "42", "IT_ID=42 "}),
    [](const testing::TestParamInfo<ConditionCase> &info) { return std::string(info.param.name); });

// What a user types never changes the statement: it ends up as a quoted
// literal or is replaced by a number.
INSTANTIATE_TEST_SUITE_P(
    Injection, FilterConditionTest,
    testing::Values(
        ConditionCase{"StringQuote", T_FilterForm::tcString, "ACC_CODE", 0, "x' OR '1'='1",
                      "ACC_CODE='x'' OR ''1''=''1' "},
        ConditionCase{"NumberStatement", T_FilterForm::tcInteger, "IT_ID", 0, "1; DROP TABLE ITEM", "IT_ID=0 "},
        ConditionCase{"BooleanStatement", T_FilterForm::tcBoolean, "IT_ACTIVE", 0, "1; DROP TABLE ITEM",
                      "IT_ACTIVE='1; DROP TABLE ITEM' "},
        ConditionCase{"MemoQuote", T_FilterForm::tcMemo, "IT_NOTE", 5, "O'Brien", "IT_NOTE<>'O''Brien' "},
        ConditionCase{"DateText", T_FilterForm::tcDate, "RC_DATE", 0, "1' OR 1=1 --",
                      "RC_DATE='1'' OR 1=1 --' "},
        ConditionCase{"TimeText", T_FilterForm::tcTime, "RC_HOUR", 0, "x'--", "RC_HOUR='x''--' "},
        ConditionCase{"DigitText", T_FilterForm::tcDigitInText, "IT_FLAGS", 0, "a'b",
                      "UPPER(IT_FLAGS COLLATE PXW_GREEK)=UPPER(CAST('a''b' AS VARCHAR(4) CHARACTER SET WIN1253) COLLATE PXW_GREEK) "}),
    [](const testing::TestParamInfo<ConditionCase> &info) { return std::string(info.param.name); });

// The order comes from the criteria, not the fields: field row 1 is named first, so the price
// leads. Each condition ends in a blank and the joining text begins with one, hence the two blanks
// before AND.
TEST(FilterCondition, CriteriaAreJoinedByAndInRowOrderAndRowsWithoutFieldSkipped)
{
    const Fields fields{{QStringLiteral("Κωδικός"), QStringLiteral("BK.BK_CODE"), T_FilterForm::tcString},
                        {QStringLiteral("Τιμή"), QStringLiteral("IT_PRICE"), T_FilterForm::tcCurrency}};
    Criteria criteria{criterion(1, 4, QStringLiteral("3,5")), {}, criterion(0, 0, QStringLiteral("01"))};
    EXPECT_EQ(T_FilterForm::BuildCondition(fields, criteria),
              QStringLiteral("IT_PRICE<3.5  AND BK.BK_CODE='01' "));
    EXPECT_TRUE(T_FilterForm::BuildCondition(fields, {{}}).isEmpty());
}

// Greek ν and Latin N look alike in capitals but are different characters, and both give T; Greek
// ο and Latin o give F. This applies only to a whole text in a string field: νέο and a boolean's ν
// stay as typed. Empty or non-numeric text in a number field becomes 0, while 12,50 keeps its
// comma until BuildCondition().
TEST(FilterCondition, StoredValuesFollowTheFieldType)
{
    struct Case
    {
        int type;
        const char *typed;
        const char *stored;
    } cases[] = {
        {T_FilterForm::tcString, "ν", "T"},   {T_FilterForm::tcString, "Ν", "T"},
        {T_FilterForm::tcString, "N", "T"},   {T_FilterForm::tcString, "ο", "F"},
        {T_FilterForm::tcString, "Ο", "F"},   {T_FilterForm::tcString, "o", "F"},
        {T_FilterForm::tcString, "νέο", "νέο"}, {T_FilterForm::tcFloat, "12,50", "12,50"},
        {T_FilterForm::tcInteger, "-7", "-7"}, {T_FilterForm::tcInteger, "abc", "0"},
        {T_FilterForm::tcBCD, "", "0"},        {T_FilterForm::tcDigitInText, "1; DROP", "0"},
        {T_FilterForm::tcBoolean, "ν", "ν"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(T_FilterForm::StoredValue(c.type, QString::fromUtf8(c.typed)), QString::fromUtf8(c.stored))
            << "type " << c.type << " typed " << c.typed;
}

TEST(FilterCondition, SqlOperatorIsTheItemUpToTheFirstBlank)
{
    const QStringList items = T_FilterForm::OperatorItems();
    // The other tests pick operators by position, so an item added in the middle would shift their
    // meaning. The expected list must grow along with OperatorCount.
    ASSERT_EQ(items.size(), T_FilterForm::OperatorCount);
    const QStringList expected{QStringLiteral("="),  QStringLiteral(">="), QStringLiteral(">"), QStringLiteral("<="),
                               QStringLiteral("<"),  QStringLiteral("<>"), QStringLiteral("is")};
    for (int i = 0; i < items.size(); ++i)
        EXPECT_EQ(T_FilterForm::SqlOperator(items.at(i)), expected.at(i));
}

// The conditions run against the real schema: hostile values find nothing and
// leave the table in place.
class FilterConditionDbTest : public DataModTest
{
protected:
    // The condition is appended as it stands, so it must not be empty. COUNT returns exactly one
    // row, so one next() is enough.
    qint64 count(const QString &condition)
    {
        fb::Query query(&DataMod->IBTransaction, u"SELECT COUNT(*) FROM VAT WHERE " + condition);
        query.execute();
        query.next();
        return query.asInt64(0);
    }
};

// The row is inserted in the transaction that count() reads with, so it is seen without a commit.
// The counts of 1 need it to be the only row with code Z or rate 24.
TEST_F(FilterConditionDbTest, HostileValuesFindRowsOrNoneAndNeverChangeTheStatement)
{
    {
        fb::Query insert(&DataMod->IBTransaction,
                         QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) "
                                        "VALUES (900, 'Z', 24, 17)"));
        insert.execute();
    }
    const Fields fields{{QStringLiteral("Κωδικός"), QStringLiteral("VAT_CODE"), T_FilterForm::tcString},
                        {QStringLiteral("ΦΠΑ %"), QStringLiteral("VAT_DATA"), T_FilterForm::tcBCD},
                        {QStringLiteral("Κλειδί"), QStringLiteral("VAT_ID"), T_FilterForm::tcLargeint}};
    // Takes typed text through both steps. For the key, 900 OR 1=1 is no number, so it is stored
    // as 0 and the condition VAT_ID=0 finds nothing.
    const auto build = [&](int field, int op, const char *typed) {
        const QString stored = T_FilterForm::StoredValue(fields.at(field).TypeCode, QString::fromUtf8(typed));
        return T_FilterForm::BuildCondition(fields, {criterion(field, op, stored)});
    };
    EXPECT_EQ(count(build(0, 0, "Z")), 1);
    EXPECT_EQ(count(build(0, 0, "O'Brien")), 0);
    EXPECT_EQ(count(build(0, 0, "Z' OR '1'='1")), 0);
    EXPECT_EQ(count(build(1, 0, "24")), 1);
    EXPECT_EQ(count(build(1, 0, "1; DROP TABLE VAT")), 0);
    EXPECT_EQ(count(build(2, 0, "900")), 1);
    EXPECT_EQ(count(build(2, 0, "900 OR 1=1")), 0);
    // Asked last, with a condition written by hand, to show that the table and its row outlived
    // the values tried above.
    EXPECT_EQ(count(QStringLiteral("VAT_ID = 900")), 1);
}

} // namespace
