/*
 * Checks how the evaluator reads literals, groups operators and reports errors, by evaluating
 * short formulas and comparing the value or the error number and position. The parameter tables
 * are split by area and share one test body, which builds a new fixture for each case. A last test
 * compares number literals bit for bit with the C library's conversion.
 */
#include "formulafixture.h"

#include <cstdlib>

// Literals, operators, precedence and the tolerant comparisons of the formula
// language, evaluated as line 0 of a strict set-up.

namespace {

class FormulaGrammar : public ::testing::TestWithParam<FormulaCase>
{
};

TEST_P(FormulaGrammar, Evaluates)
{
    FormulaFixture f;
    ExpectOutcome(GetParam(), f.eval(QString::fromUtf8(GetParam().formula)));
}

// Positions count from 1 and may point just past the text, as 3 does for "5.". A colon ends the
// formula even inside quotes: 'ab:cd' fails at the colon as an unclosed text, and 7:10,R,2 is just
// 7.
INSTANTIATE_TEST_SUITE_P(Literals, FormulaGrammar, ::testing::Values(
    Num("1.5", 1.5),
    Num(".5", 0.5),
    Num("  42  ", 42),
    Num("1 + 2", 3),
    Num("0.1", 0.1),
    Err("1,5", 21, 2),
    Err("5.", 12, 3),
    Err(".", 12, 2),
    Txt("'a b'", "a b"),
    Txt("[abc]", "[abc]"),
    Txt("''", ""),
    Err("'ab:cd'", 17, 4),
    Err("'abc", 17, 5),
    Err("[abc", 17, 5),
    Err("\"a\"", 14, 1),
    Emp("?"),
    Emp(""),
    Emp("   "),
    Num("7:10,R,2", 7),
    Err("#", 21, 1)));

// Division by zero gives 0, not an error. An empty left operand makes a sum empty, whereas an
// empty right one leaves the left value as it is.
INSTANTIATE_TEST_SUITE_P(Arithmetic, FormulaGrammar, ::testing::Values(
    Num("2*3+4", 10),
    Num("2+3*4", 14),
    Num("(2+3)*4", 20),
    Num("10-2-3", 5),
    Num("8/2/2", 2),
    Num("2*3/4", 1.5),
    Num("-(2)", -2),
    Num("-2*3", -6),
    Num("2*-3", -6),
    Num("+4", 4),
    Num("5/0", 0),
    Num("0/0", 0),
    Err("-'a'", 5, 5),
    Err("'a'*2", 5, 6),
    Err("2/'a'", 5, 6),
    Txt("'a'+'b'", "ab"),
    Txt("'a'+'b'+'c'", "abc"),
    Err("'a'-'b'", 5, 8),
    Err("1+'a'", 5, 6),
    Err("'a'+1", 5, 6),
    Emp("?+5"),
    Num("5+?", 5),
    Num("5-?", 5),
    Txt("'a'+?", "a"),
    Num("?*2", 0),
    Err("(1+2", 9, 5),
    Err("(1+2))", 21, 6)));

// Comparisons chain from the left on their 0 or 1 result: 3>2>1 becomes 1>1, which is 0. An empty
// value may stand on the left but not on the right.
INSTANTIATE_TEST_SUITE_P(Comparisons, FormulaGrammar, ::testing::Values(
    Num("1=1", 1),
    Num("1=2", 0),
    Num("1<>2", 1),
    Num("1><1", 0),
    Num("1<=1", 1),
    Num("2=<1", 0),
    Num("2>=2", 1),
    Num("1=>2", 0),
    Num("1 < 2", 1),
    Num("1+1=2", 1),
    Num("1<2<3", 1),
    Num("3>2>1", 0),
    Num("'abc'<'abd'", 1),
    Num("'ab'<'abc'", 1),
    Num("'b'>'abc'", 1),
    Num("'a'='a '", 0),
    Num("'€'<'α'", 1),
    Num("'Ά'<'Α'", 1),
    Num("?='a'", 0),
    Num("?=0", 1),
    Err("1='1'", 5),
    Err("'1'=1", 5),
    Err("1=", 7, 3),
    Err("1<?", 7, 4)));

// With 1 on the left, == accepts a gap of up to 100: 101 and -99 pass, 102 and -100 do not.
// Likewise 1>>100 holds despite the order, but 1>>1000 does not.
INSTANTIATE_TEST_SUITE_P(TolerantComparisons, FormulaGrammar, ::testing::Values(
    Num("5==5", 1),
    Num("1==50", 1),
    Num("1==101", 1),
    Num("1==102", 0),
    Num("1==200", 0),
    Num("1==-99", 1),
    Num("1==-100", 0),
    Num("0==5", 1),
    Num("0==0", 1),
    Num("100>>1", 1),
    Num("1>>100", 1),
    Num("1>>1000", 0),
    Num("1<<100", 1),
    Num("100<<1", 1),
    Num("1000<<1", 0),
    Err("'a'==1", 5),
    Err("1>>'a'", 5)));

// AND and OR share one precedence and group from the left: 1 OR 0 AND 0 is (1 OR 0) AND 0, so 0.
// NOT covers a whole comparison but stops before OR. Operands other than 0, 1 or empty are errors.
INSTANTIATE_TEST_SUITE_P(Logic, FormulaGrammar, ::testing::Values(
    Num("1=1 AND 2>1", 1),
    Num("1 AND 0", 0),
    Num("0 OR 1", 1),
    Num("0 or 0", 0),
    Num("1 XOR 1", 0),
    Num("1 xor 0", 1),
    Num("1 A N D 1", 1),
    Num("1 OR 0 AND 0", 0),
    Num("NOT 0", 1),
    Num("not 1", 0),
    Num("NOT 1=2", 1),
    Num("NOT 1=1 OR 1", 1),
    Num("? AND 1", 0),
    Err("2 AND 1", 5, 8),
    Err("1 AND 0.5", 5),
    Err("'a' OR 1", 5),
    Err("NOT 2", 5, 6),
    Err("NOT NOT 1", 10, 5)));

INSTANTIATE_TEST_SUITE_P(LineKinds, FormulaGrammar, ::testing::Values(
    Err(";comment", 19, 1),
    Err("^ff", 20, 1),
    Err("; 1+1", 19, 1)));

TEST(FormulaNumberLiterals, ReadExactlyAsTheNearestDouble)
{
    // Includes 2^53+1, which no double can hold, and literals with more digits than a double
    // keeps, where building the value digit by digit could miss the last bit.
    const char *const literals[] = {"0.1", "0.3", "2.675", "1234.5678", "0.000001", "123456789012345",
                                    "1234567890123456789", "0.1000000000000000055511151231257827",
                                    "3.14159265358979323846", "9007199254740993"};
    for (const char *literal : literals) {
        const QString text = QString::fromLatin1(literal);
        FormulaFixture f;
        const auto outcome = f.eval(text);
        ASSERT_TRUE(outcome.ok) << literal;
        // Compared exactly on purpose, since a tolerance would hide an error in the last bit.
        EXPECT_EQ(outcome.value.number, std::strtod(text.toLatin1().constData(), nullptr)) << literal;
    }
}

} // namespace
