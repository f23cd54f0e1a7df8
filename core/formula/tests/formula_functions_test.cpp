/*
 * Evaluates formulas through a test fixture and compares each outcome with an expected number,
 * text, or error number and, where given, error position. Plain cases sit in parameter tables, and
 * each gets a fixture of its own, so no case sees the state of another. Cases that need reference
 * answers, other formula lines or a count of callback calls set up the fixture by hand. The last
 * part checks that huge loops, deep nesting and exponential line references stop within the limits
 * of FormulaSession.
 */
#include "formulafixture.h"

#include <core/formula/FormulaSession.h>

#include <QDate>

#include <cmath>

// The built-in functions: results, argument counts and kinds.

namespace {

class FormulaFunctions : public ::testing::TestWithParam<FormulaCase>
{
};

TEST_P(FormulaFunctions, Evaluates)
{
    FormulaFixture f;
    ExpectOutcome(GetParam(), f.eval(QString::fromUtf8(GetParam().formula)));
}

// Several results pin down edge rules. BLANKS(n) gives n+1 blanks, at least one and at most 255.
// CHAR wraps at 256, so -56 is byte 200, Θ. ROUND takes a missing or zero count of decimals as
// one, and rounds -2.675 to -2.68 although the nearest double lies just short of the half. MOD
// rounds its operands first, halves to even: 2.5 becomes 2 and 3.5 becomes 4, so both leave 0 when
// divided by 2.
INSTANTIATE_TEST_SUITE_P(Numbers, FormulaFunctions, ::testing::Values(
    Txt("IF(1,'a','b')", "a"),
    Txt("IF(0,'a','b')", "b"),
    Num("IF(2>1,10,20)+1", 11),
    Txt("if(?,'a','b')", "b"),
    Err("IF(2,'a','b')", 5),
    Err("IF(1,'a')", 7),
    Err("IF(0,'a','b','c')", 6),
    Err("IF('a',1,2)", 5),
    Num("ABS(-2.5)", 2.5),
    Num("SQRT(16)", 4),
    Num("SQRT(-4)", -4),
    Num("SQR(3)", 9),
    Num("SIN(0)", 0),
    Num("COS(0)", 1),
    Num("ARCTAN(1)*4", M_PI),
    Num("LN(1)", 0),
    Num("LOG(1000)", 3),
    Num("EXP(0)", 1),
    Num("FACT(5)", 120),
    Num("FACT(0)", 1),
    Num("FACT(-3)", 1),
    Num("FACT(30)", 15511210043330985984000000.0),
    Num("TRUNC(-2.7)", -2),
    Num("TRUNC(2.7)", 2),
    Txt("CHAR(65)", "A"),
    Txt("CHAR(193)", "Α"),
    Txt("CHAR(-56)", "Θ"),
    Num("ASCII(CHAR(255))", 0),
    Num("LEN(CHAR(255))", 1),
    Txt("YESNO(1)", "Ναι"),
    Txt("YESNO(0)", "Όχι"),
    Txt("BLANKS(3)", "    "),
    Txt("BLANKS(0)", " "),
    Txt("BLANKS(-5)", " "),
    Num("LEN(BLANKS(300))", 255),
    Num("BREAK(3)", 3),
    Err("BREAK('a')", 5),
    Err("ABS('a')", 5),
    Err("SQRT(1,2)", 9),
    Num("ROUND(1.25,1)", 1.3),
    Num("ROUND(2.26)", 2.3),
    Num("ROUND(2.26,0)", 2.3),
    Num("ROUND(-2.675,2)", -2.68),
    Num("ROUND(1234.5678,3)", 1234.568),
    Err("ROUND('a')", 5),
    Err("ROUND(1,'a')", 5),
    Err("ROUND(1,2,3)", 6),
    Num("MOD(7,3)", 1),
    Num("MOD(-7,3)", -1),
    Num("MOD(7.4,3)", 1),
    Num("MOD(2.5,2)", 0),
    Num("MOD(3.5,2)", 0),
    Err("MOD(7)", 7),
    Err("MOD(7,3,1)", 6),
    Num("TRUE", 1),
    Num("FALSE", 0),
    Num("TRUE AND FALSE", 0),
    Txt("TIME", ""),
    Err("TRUE(1)", 5),
    Err("DATE(1)", 5),
    Err("COUNT(1)", 5),
    Err("ESCAPE(1)", 5),
    Err("ISBLANK('a')", 5),
    Err("ISBLANK", 8),
    Err("EXACT", 8),
    Err("ABS", 8),
    Err("NOSUCH(1)", 10, 1),
    Err("1+X", 10, 3),
    Num("SPELL(5)", 5),
    Txt("WEEKDAY('x')", "x")));

// MIN and MAX take numbers or texts but no mix of them, and order texts by code-page byte, which
// puts α above €. An empty argument adds 0 to a SUM. A list of 26 arguments passes; the longer one
// ends with error 6.
INSTANTIATE_TEST_SUITE_P(Lists, FormulaFunctions, ::testing::Values(
    Num("MIN(3,1,2)", 1),
    Num("MAX(3,1,2)", 3),
    Num("MAX(5)", 5),
    Txt("MAX('b','a','c')", "c"),
    Txt("MIN('b','a','c')", "a"),
    Txt("MAX('α','€')", "α"),
    Num("AVG(1,2,6)", 3),
    Num("SUM(1,2,3)", 6),
    Num("SUM(1,?)", 1),
    Err("MAX(3,'a')", 5),
    Err("SUM('a')", 5),
    Err("SUM(1,'a')", 5),
    Num("SUM(1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1)", 26),
    Err("SUM(1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1)", 6)));

// Positions out of range are clamped rather than refused: DELETE at 9 in 'abc' removes the last
// character, and INSERT at 9 appends. STR rounds halves away from zero, stops at nine decimals and
// at 80 characters. VAL skips blanks and takes a comma or a point as the decimal separator. TOHEX
// puts the separator before each byte, so 201 blanks would need 603 characters and are cut to 255.
INSTANTIATE_TEST_SUITE_P(Texts, FormulaFunctions, ::testing::Values(
    Txt("COPY('abcdef',2,3)", "bcd"),
    Txt("MID('abcdef',2,3)", "bcd"),
    Txt("COPY('abc',0,9)", "abc"),
    Txt("COPY('abc',5,1)", ""),
    Txt("LEFT('abc',2)", "ab"),
    Txt("RIGHT('abc',2)", "bc"),
    Txt("RIGHT('abc',5)", "abc"),
    Txt("LEFT('abc',-1)", ""),
    Txt("CONCAT('a','b','c')", "abc"),
    Txt("DELETE('abcdef',2,2)", "adef"),
    Txt("DELETE('abc',9,1)", "ab"),
    Txt("INSERT('XY','abc',2)", "aXYbc"),
    Txt("INSERT('XY','abc',0)", "XYabc"),
    Txt("INSERT('XY','abc',9)", "abcXY"),
    Num("INCL('b','abc')", 1),
    Num("FIND('z','abc')", 0),
    Num("POS('c','abc')", 3),
    Num("POS('','abc')", 0),
    Num("LENGTH('abc')", 3),
    Num("LEN('')", 0),
    Num("LEN(?)", 0),
    Num("ASCII('A')", 65),
    Num("ASCII('Ω')", 217),
    Num("ASCII('')", 0),
    Txt("SSTRIP('a-b.c','-.')", "abc"),
    Txt("SSTRIP('a-b','-','ignored')", "ab"),
    Txt("TRIM('  a b  ')", "a b"),
    Txt("UPCASE('άλφα ς')", "ΑΛΦΑ Σ"),
    Txt("UPPER('abc')", "ABC"),
    Txt("UPCASE('ϊΐϋΰ Άέ µ')", "ΪΪΫΫ ΆΕ µ"),
    Txt("DDATE0('x')", "x"),
    Txt("PAGE('p')", "p"),
    Txt("STR(3.14159,8,2)", "    3.14"),
    Txt("STR(-0.001,5,2)", " 0.00"),
    Txt("STR(2)", "2"),
    Txt("STR(2.5)", "3"),
    Txt("STR(-1.5,1,0)", "-2"),
    Txt("STR(1,0,12)", "1.000000000"),
    Num("LEN(STR(7,99))", 80),
    Txt("STR(FDATE)", "0"),
    Num("VAL(' 1 234,5 ')", 1234.5),
    Num("VAL('1.5')", 1.5),
    Num("VAL('')", 0),
    Txt("TOHEX('AB','')", "4142"),
    Txt("TOHEX('AB',' ')", " 41 42"),
    Txt("TOHEX('Α','')", "C1"),
    Num("LEN(TOHEX(BLANKS(200),'.'))", 255),
    Err("LEN('abc'", 9),
    Err("LEN('abc',1)", 9),
    Err("LEFT(5,2)", 9),
    Err("COPY('abc',1)", 5),
    Err("COPY('abc',1,2,3)", 5),
    Err("COPY('abc','x',1)", 5),
    Err("CONCAT('a')", 5),
    Err("CONCAT('a',1)", 5),
    Err("LEFT('abc',NOSUCH(1))", 5),
    Err("INSERT('a',1,1)", 5),
    Err("INSERT('a','b','c')", 5),
    Err("MATCH('a',1)", 5),
    Err("MATCH('a','b','c')", 5),
    Err("STR('a')", 5),
    Err("STR(1,'a')", 5),
    Err("STR(1,2,3,4)", 6),
    Err("VAL(1)", 5),
    Err("TOHEX('a')", 7),
    Err("TOHEX(1,'a')", 5)));

// A name is recognised by its beginning: SUMX reads as SUM, and the error falls on the X at
// position 4, where the parenthesis should be. SQRT therefore has to be tried before SQR, and
// LENGTH before LEN. Case does not matter and a blank may precede the parenthesis, but a blank
// inside the name breaks it.
TEST(FormulaFunctionsRecognition, TableOrderDecidesBetweenPrefixes)
{
    FormulaFixture f;
    ExpectOutcome(Num("SQRT(9)", 3), f.eval(QStringLiteral("SQRT(9)")));
    ExpectOutcome(Num("SQR(9)", 81), f.eval(QStringLiteral("SQR(9)")));
    ExpectOutcome(Num("LENGTH('ab')", 2), f.eval(QStringLiteral("LENGTH('ab')")));
    ExpectOutcome(Num("sqrt (9)", 3), f.eval(QStringLiteral("sqrt (9)")));
    ExpectOutcome(Err("S QRT(9)", 10, 1), f.eval(QStringLiteral("S QRT(9)")));
    ExpectOutcome(Err("SUMX(1)", 8, 4), f.eval(QStringLiteral("SUMX(1)")));
}

// A failed conversion leaves error number 0, so only the position tells that the evaluation
// failed, which is also what FormulaSession::failed() tests.
TEST(FormulaFunctionsVal, ConversionErrorHasAPositionButNoText)
{
    FormulaFixture f;
    const auto sign = f.eval(QStringLiteral("VAL('-1')"));
    ASSERT_FALSE(sign.ok);
    EXPECT_EQ(sign.error.position, 1);
    EXPECT_EQ(sign.error.number, 0);
    EXPECT_TRUE(sign.error.text.isEmpty());

    // The position counts within the argument with its blanks removed: in "1.2,3" the second
    // separator is character 4.
    const auto secondSeparator = f.eval(QStringLiteral("VAL(' 1.2 ,3')"));
    ASSERT_FALSE(secondSeparator.ok);
    EXPECT_EQ(secondSeparator.error.position, 4);

    // As an argument of another function, the failed conversion is reported as a wrong argument,
    // error 5, with a position in the whole formula.
    ExpectOutcome(Err("a text-group argument", 5, 17), f.eval(QStringLiteral("LEFT('a',VAL('x'))")));
}

TEST(FormulaFunctionsDate, DateIsTodaysDayNumber)
{
    FormulaFixture f;
    const auto outcome = f.eval(QStringLiteral("DATE"));
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.value.kind, FormulaValue::Date);
    EXPECT_EQ(outcome.value.integer, QDate(1899, 12, 30).daysTo(QDate::currentDate()));

    // A date keeps its kind and its day number when a number is added, and it compares only with
    // another date, as the last line of this test shows.
    const auto sum = f.eval(QStringLiteral("DATE+5"));
    ASSERT_TRUE(sum.ok);
    EXPECT_EQ(sum.value.kind, FormulaValue::Date);
    EXPECT_EQ(sum.value.integer, outcome.value.integer) << "adding leaves a date unchanged";
    ExpectOutcome(Num("DATE=DATE", 1), f.eval(QStringLiteral("DATE=DATE")));
    ExpectOutcome(Num("FDATE<DATE", 1), f.eval(QStringLiteral("FDATE<DATE")));
    ExpectOutcome(Err("DATE=1", 5), f.eval(QStringLiteral("DATE=1")));
}

TEST(FormulaFunctionsCallback, RecordPageLineAndLoopAskTheCallback)
{
    FormulaFixture f;
    f.references[0] = FormulaValue::fromText(QStringLiteral("abcdef"));
    f.references[2] = FormulaValue::fromText(QStringLiteral("12"));
    f.references[7] = FormulaValue::fromText(QStringLiteral("a\r\nb"));

    ExpectOutcome(Txt("RECORD(2,3)", "bcd"), f.eval(QStringLiteral("RECORD(2,3)")));
    // A missing or zero start counts as 1, and a missing length takes the rest of the text.
    ExpectOutcome(Txt("RECORD(,)", "abcdef"), f.eval(QStringLiteral("RECORD(,)")));
    ExpectOutcome(Txt("RECORD(3,)", "cdef"), f.eval(QStringLiteral("RECORD(3,)")));
    ExpectOutcome(Txt("RECORD(,2)", "ab"), f.eval(QStringLiteral("RECORD(,2)")));
    ExpectOutcome(Txt("RECORD(0,2)", "ab"), f.eval(QStringLiteral("RECORD(0,2)")));
    ExpectOutcome(Txt("LPAGE", "12"), f.eval(QStringLiteral("LPAGE")));
    // LINE splits at the line break and counts from 1; a number outside the text gives an empty
    // text, not an error.
    ExpectOutcome(Txt("LINE(x,2)", "b"), f.eval(QStringLiteral("LINE(\\7\\,2)")));
    ExpectOutcome(Txt("LINE(x,1)", "a"), f.eval(QStringLiteral("LINE(\\7\\,1)")));
    ExpectOutcome(Txt("LINE(x,3)", ""), f.eval(QStringLiteral("LINE(\\7\\,3)")));
    ExpectOutcome(Txt("LINE(x,0)", ""), f.eval(QStringLiteral("LINE(\\7\\,0)")));
    ExpectOutcome(Txt("RECORD('x')", "x"), f.eval(QStringLiteral("RECORD('x')")));
    ExpectOutcome(Err("RECORD(1)", 7), f.eval(QStringLiteral("RECORD(1)")));

    f.loopAnswers = true;
    // Drops the calls recorded so far, so that the count below covers this loop alone.
    f.calls.clear();
    ExpectOutcome(Txt("LOOP(3,\\N,1\\+'-')", "1-2-3-"), f.eval(QStringLiteral("LOOP(3,\\N,1\\+'-')")));
    // Four calls for three passes: the body is first evaluated once with the counter at 0, and
    // that result does not enter the text.
    ASSERT_EQ(f.calls.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f.calls[i].loopCounter, i);
    ExpectOutcome(Txt("loop counter back to 0", "xx0"), f.eval(QStringLiteral("LOOP(2,'x')+\\N,1\\")));
    ExpectOutcome(Txt("LOOP(0,'x')", ""), f.eval(QStringLiteral("LOOP(0,'x')")));
    ExpectOutcome(Num("LEN(LOOP(300,'ab'))", 255), f.eval(QStringLiteral("LEN(LOOP(300,'ab'))")));
    ExpectOutcome(Err("LOOP('a','b')", 5), f.eval(QStringLiteral("LOOP('a','b')")));
    ExpectOutcome(Err("LOOP(2)", 7), f.eval(QStringLiteral("LOOP(2)")));
    ExpectOutcome(Err("LOOP(2,1)", 5), f.eval(QStringLiteral("LOOP(2,1)")));
    ExpectOutcome(Err("LOOP(2,'a','b')", 6), f.eval(QStringLiteral("LOOP(2,'a','b')")));
}

TEST(FormulaFunctionsCallback, LoopSkipsPassesThatFail)
{
    FormulaFixture f;
    f.lines[1] = QStringLiteral("'a'");
    f.lines[2] = QStringLiteral(";text line");
    f.lines[3] = QStringLiteral("'c'");
    f.loopAnswers = true;
    ExpectOutcome(Txt("LOOP over a failing pass", "ac"), f.eval(QStringLiteral("LOOP(3,@[VAL(\\N,1\\)])")));
}

} // namespace

namespace {

// Formulas that would run for minutes or nest without end: each ends at once
// with the value the language gives, or with error 22 where no value can be had
// within the evaluator's limits.
class FormulaLimits : public ::testing::TestWithParam<FormulaCase>
{
};

TEST_P(FormulaLimits, EndWithAStatedResult)
{
    FormulaFixture f;
    ExpectOutcome(GetParam(), f.eval(QString::fromUtf8(GetParam().formula)));
}

// With MaxNesting at 400, 500 levels end in TooComplex while 100 evaluate normally.
const std::string deepParentheses = std::string(500, '(') + "1" + std::string(500, ')');
const std::string ordinaryParentheses = std::string(100, '(') + "7" + std::string(100, ')');

// These loop bodies read neither data references nor variables, so their passes need not be run
// one by one and a count of two thousand million ends at once. A body that is wrong in itself,
// such as 'a'+1, still yields its error 5 instead of an empty text.
INSTANTIATE_TEST_SUITE_P(Loops, FormulaLimits, ::testing::Values(
    Txt("LOOP(2000000000,'')", ""),
    Num("LEN(LOOP(2000000000,'ab'))", 255),
    Txt("LOOP(2000000000,LOOP(2000000000,''))", ""),
    Txt("LOOP(2000000000,LOOP(2000000000,LOOP(2000000000,LOOP(2000000000,''))))", ""),
    Num("LEN(LOOP(2000000000,LOOP(2000000000,'x')))", 255),
    Txt("LOOP(3,LOOP(2,'ab')+'-')", "abab-abab-abab-"),
    Txt("LOOP(2000000000,LEFT('abc',0)+TRIM(' '))", ""),
    Txt("LOOP(2000000000,@[1])", ""),
    Txt("LEFT(LOOP(2000000000,STR(2)),5)", "22222"),
    Err("LOOP(2000000000,'a'+1)", 5),
    Num("SUM(LEN(BLANKS(2000000000)),LEN(BLANKS(-2000000000)))", 256),
    Num(ordinaryParentheses.c_str(), 7),
    Err(deepParentheses.c_str(), FormulaError::TooComplex)));

TEST(FormulaLimitsCallback, LoopsReadingDataEndAfterTheirPassLimit)
{
    FormulaFixture f;
    // Reference 5 answers Empty: every pass reads it and adds nothing.
    ExpectOutcome(Txt("LOOP(2000000000,\\5\\)", ""), f.eval(QStringLiteral("LOOP(2000000000,\\5\\)")));
    // Exact, because an empty result never fills the text: only the pass limit can end this loop.
    EXPECT_EQ(f.calls.size(), 1 + FormulaSession::MaxLoopPasses) << "the first evaluation and the passes";

    f.calls.clear();
    ExpectOutcome(Txt("nested", ""), f.eval(QStringLiteral("LOOP(2000000000,LOOP(2000000000,\\5\\)+\\5\\)")));
    // If each loop had a limit of its own, the inner one would start afresh in every outer pass
    // and the calls would approach a million.
    EXPECT_LE(f.calls.size(), 3 + FormulaSession::MaxLoopPasses) << "nested loops share the limit";

    f.loopAnswers = true;
    f.calls.clear();
    ExpectOutcome(Num("passes that add text end at 255 characters", 255),
                  f.eval(QStringLiteral("LEN(LOOP(2000000000,\\N,1\\))")));
    // Counters from 10 on add two or more characters a pass, so a loop that stops once its text is
    // full ends long before the pass limit.
    EXPECT_LT(f.calls.size(), 256);
}

// The body changes what it reads, so its first result cannot stand for the passes: repeating "a"
// three times would give 3 characters instead of 2+3+4 = 9.
TEST(FormulaLimitsCallback, LoopsOverVariablesRunEveryPass)
{
    FormulaFixture f;
    // The first evaluation stores "a"; the three passes then give "aa", "aaa" and "aaaa".
    ExpectOutcome(Txt("each pass reads what the one before stored", "aaaaaaaaa"),
                  f.eval(QStringLiteral("(''|!1)+LOOP(3,(!1+'a')|!1)")));
}

TEST(FormulaLimitsLines, LongChainsPassAndExponentialReferencesStop)
{
    FormulaFixture f;
    for (int n = 1; n < 200; ++n)
        f.lines[n] = QStringLiteral("@%1+1").arg(n + 1);
    f.lines[200] = QStringLiteral("0");
    ExpectOutcome(Num("a chain of 200 lines", 199), f.evalLine(1));

    for (int n = 1; n <= 40; ++n)
        f.lines[n] = QStringLiteral("@%1+@%1").arg(n + 1);
    f.lines[41] = QStringLiteral("1");
    ExpectOutcome(Err("2^40 line evaluations", FormulaError::TooComplex), f.evalLine(1));
    ExpectOutcome(Num("the next evaluation starts afresh", 1024), f.evalLine(31));
}

} // namespace
