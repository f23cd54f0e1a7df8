#include "formulafixture.h"

#include <core/formula/Eval.h>

// Line references and ranges, user functions and their parameters, data
// references, variables, statistics and the result cache.

namespace {

class FormulaReferences : public ::testing::Test, public FormulaFixture
{
};

TEST_F(FormulaReferences, LineReferenceEvaluatesTheLineAndKeepsItsErrorPosition)
{
    lines[1] = QStringLiteral("2*3");
    lines[2] = QStringLiteral("@1+1");
    lines[5] = QStringLiteral("1+'a'");
    lines[6] = QStringLiteral(";text line");
    lines[7] = QStringLiteral("^esc");

    ExpectOutcome(Num("@2*2", 14), eval(QStringLiteral("@2*2")));
    ExpectOutcome(Num("@[1+1]", 7), eval(QStringLiteral("@[1+1]")));
    ExpectOutcome(Num("@[-5]", 6), eval(QStringLiteral("@[-5]")));
    ExpectOutcome(Emp("@4"), eval(QStringLiteral("@4")));
    ExpectOutcome(Err("@5", 5, 6), eval(QStringLiteral("3+@5")));
    ExpectOutcome(Err("@6", 19, 1), eval(QStringLiteral("@6")));
    ExpectOutcome(Err("@7", 20, 1), eval(QStringLiteral("@7")));
    ExpectOutcome(Err("@0", 2, 3), eval(QStringLiteral("@0")));
    ExpectOutcome(Err("@201", 2, 5), eval(QStringLiteral("@201")));
    ExpectOutcome(Err("@x", 21, 2), eval(QStringLiteral("@x")));
    ExpectOutcome(Err("@[1", 4, 4), eval(QStringLiteral("@[1")));
    ExpectOutcome(Err("@['a']", 5), eval(QStringLiteral("@['a']")));
}

TEST_F(FormulaReferences, CircularReferencesAreCaught)
{
    lines[3] = QStringLiteral("@4");
    lines[4] = QStringLiteral("@3");
    lines[8] = QStringLiteral("1+@8");
    ExpectOutcome(Err("line 3", 1), evalLine(3));
    ExpectOutcome(Err("@8", 1, 5), eval(QStringLiteral("@8")));

    lines[1] = QStringLiteral("5");
    ExpectOutcome(Num("after the cycle", 5), eval(QStringLiteral("@1")));
}

TEST_F(FormulaReferences, RangesAddNumbersAndJoinTexts)
{
    lines[1] = QStringLiteral("'a'");
    lines[2] = QStringLiteral("'b'");
    lines[3] = QStringLiteral("'c'");
    // The first two texts are joined directly; the last is set off by two dots.
    ExpectOutcome(Txt("@1..@3", "ab..c"), eval(QStringLiteral("@1..@3")));
    ExpectOutcome(Txt("@1..@1", "a"), eval(QStringLiteral("@1..@1")));
    ExpectOutcome(Err("@1.@3", 13, 4), eval(QStringLiteral("@1.@3")));
    ExpectOutcome(Err("@1..3", 14, 5), eval(QStringLiteral("@1..3")));

    lines[1] = QStringLiteral("1");
    lines[2] = QStringLiteral("2");
    lines[3] = QStringLiteral("3");
    lines[4] = QStringLiteral("?");
    ExpectOutcome(Num("@1..@3", 6), eval(QStringLiteral("@1..@3")));
    ExpectOutcome(Num("@1..@999", 6), eval(QStringLiteral("@1..@999")));
    ExpectOutcome(Emp("@3..@1"), eval(QStringLiteral("@3..@1")));

    lines[2] = QStringLiteral("'x'");
    ExpectOutcome(Err("mixed kinds", 5), eval(QStringLiteral("@1..@3")));
}

TEST_F(FormulaReferences, RangeTextsKeepTheLengthRule)
{
    lines[1] = QStringLiteral("'%1'").arg(QString(200, u'a'));
    lines[2] = QStringLiteral("'%1'").arg(QString(100, u'b'));
    lines[3] = QStringLiteral("'cc'");
    const auto outcome = eval(QStringLiteral("@1..@3"));
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.value.text, QString(200, u'a') + QString(54, u'b'));

    lines[2] = QStringLiteral("'%1'").arg(QString(52, u'b'));
    // Now 200 + 52 is 252, the dots make 254 and one c fills it to 255; the second c is dropped.
    const auto joined = eval(QStringLiteral("@1..@3"));
    ASSERT_TRUE(joined.ok);
    EXPECT_EQ(joined.value.text, QString(200, u'a') + QString(52, u'b') + QStringLiteral("..c"));
}

TEST_F(FormulaReferences, UserFunctionsTakeTheirArgumentsAsParameters)
{
    lines[2] = QStringLiteral("%1*2");
    // A plain reference passes no parameters and the line is Empty; a call gives 21*2 with the
    // argument and 0 without one.
    ExpectOutcome(Emp("@2"), eval(QStringLiteral("@2")));
    ExpectOutcome(Num("$@2(21)", 42), eval(QStringLiteral("$@2(21)")));
    ExpectOutcome(Num("$@2", 0), eval(QStringLiteral("$@2")));
    ExpectOutcome(Emp("%1"), eval(QStringLiteral("%1")));

    lines[1] = QStringLiteral("%1+%2");
    lines[3] = QStringLiteral("$@1(%1*10, 5)+%2");
    ExpectOutcome(Num("nested frames", 42), eval(QStringLiteral("$@3(3, 7)")));
    ExpectOutcome(Txt("text arguments", "ab"), eval(QStringLiteral("$@1('a','b')")));
    ExpectOutcome(Err("$1", 11, 2), eval(QStringLiteral("$1")));
    ExpectOutcome(Err("$@2(1", 9, 6), eval(QStringLiteral("$@2(1")));
    ExpectOutcome(Err("$@0", 2), eval(QStringLiteral("$@0")));
}

TEST_F(FormulaReferences, UserFunctionArgumentLimits)
{
    lines[1] = QStringLiteral("%24");
    QStringList args;
    for (int i = 1; i <= 24; ++i)
        args << QString::number(i);
    // This %1 is the placeholder of QString::arg, replaced by 1,2,...,24 before the evaluator sees
    // the formula; the line then returns its last parameter.
    ExpectOutcome(Num("24 arguments", 24), eval(QStringLiteral("$@1(%1)").arg(args.join(u','))));
    args << QStringLiteral("25");
    ExpectOutcome(Err("25 arguments", 6), eval(QStringLiteral("$@1(%1)").arg(args.join(u','))));

    // The 30 parameter slots are shared by nested calls.
    lines[2] = QStringLiteral("$@3(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16)");
    lines[3] = QStringLiteral("%16");
    ExpectOutcome(Num("16 slots", 16), eval(QStringLiteral("$@3(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16)")));
    ExpectOutcome(Err("32 slots", 6), eval(QStringLiteral("$@2(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16)")));
}

TEST_F(FormulaReferences, DataReferencesCallTheCallback)
{
    references[2] = FormulaValue::fromNumber(21);
    references[5] = FormulaValue::fromText(QStringLiteral("five"));
    referenceContext = 3;

    // Two backslashes in the literal are one in the formula. Reference 2 answers 21, and the
    // callback's context must come out with the result.
    const auto named = eval(QStringLiteral("\\NAME,2\\*2"));
    ExpectOutcome(Num("\\NAME,2\\*2", 42), named);
    EXPECT_EQ(named.context, 3);
    ExpectOutcome(Txt("\\5\\", "five"), eval(QStringLiteral("\\5\\")));
    ExpectOutcome(Txt("&5", "five"), eval(QStringLiteral("&5")));
    ExpectOutcome(Num("&[1+1]", 21), eval(QStringLiteral("&[1+1]")));

    struct Expected
    {
        const char *formula;
        int number;
        const char *name;
    };
    // The number is worked out as a formula, cut to a whole number (2.9 becomes 2) and held
    // between 0 and 32767; a missing or ? number arrives as -1. The name keeps its spaces and, in
    // the rows with ^, its commas, the last comma separating the number.
    const Expected expected[] = {
        {"\\NAME,2\\", 2, "NAME"},
        {"\\5\\", 5, ""},
        {"\\ NAME ,1+1\\", 2, " NAME "},
        {"\\NAME,\\", -1, "NAME"},
        {"\\N,-3\\", 0, "N"},
        {"\\N,99999\\", 32767, "N"},
        {"\\N,2.9\\", 2, "N"},
        {"\\^A,^B,C,3\\", 3, "^A,^B,C"},
        {"\\^A,B,3\\", 3, "^A,B"},
        {"\\N,?\\", -1, "N"},
        {"&5\\3", 5, "3"},
        {"&99999", 32767, ""},
    };
    for (const Expected &e : expected) {
        // The log grows across evaluations, so it is emptied for each row; the size check then
        // protects the access to calls[0].
        calls.clear();
        const auto outcome = eval(QString::fromUtf8(e.formula));
        ASSERT_TRUE(outcome.ok) << e.formula << " error " << outcome.error.number;
        ASSERT_EQ(calls.size(), 1) << e.formula;
        EXPECT_EQ(calls[0].number, e.number) << e.formula;
        EXPECT_EQ(calls[0].name, QString::fromUtf8(e.name)) << e.formula;
        EXPECT_EQ(calls[0].loopCounter, 0) << e.formula;
    }
}

TEST_F(FormulaReferences, DataReferenceErrors)
{
    ExpectOutcome(Err("\\X\\", 10, 2), eval(QStringLiteral("\\X\\")));
    ExpectOutcome(Err("\\NAME,'a'\\", 5), eval(QStringLiteral("\\NAME,'a'\\")));
    ExpectOutcome(Err("\\NAME,2", 16, 8), eval(QStringLiteral("\\NAME,2")));
    ExpectOutcome(Err("\\NAME,1:2\\", 16, 8), eval(QStringLiteral("\\NAME,1:2\\")));
    ExpectOutcome(Err("\\N,1 'a'\\", 21, 6), eval(QStringLiteral("\\N,1 'a'\\")));
    ExpectOutcome(Err("&x", 3, 2), eval(QStringLiteral("&x")));
    // The malformed references above must fail before the callback is asked.
    EXPECT_TRUE(calls.isEmpty());

    // A nonzero offset from the callback rejects the reference. It starts at position 3, and the
    // offset 2 moves the error to 5.
    badReferenceOffset = 2;
    ExpectOutcome(Err("bad reference", 15, 5), eval(QStringLiteral("1+\\N,1\\")));
}

TEST_F(FormulaReferences, IntegerDateAndTextBlockOperandsFromTheCallback)
{
    references[1] = FormulaValue::fromInteger(10);
    references[2] = FormulaValue::fromInteger(3);
    references[3] = FormulaValue::fromDate(45000);
    references[4] = FormulaValue::fromTextBlock(QString(450, u'x'));

    const auto plusNumber = eval(QStringLiteral("&1+2.9"));
    ASSERT_TRUE(plusNumber.ok);
    EXPECT_EQ(plusNumber.value.kind, FormulaValue::Integer);
    EXPECT_EQ(plusNumber.value.integer, 12);
    // The limit applies to the right operand, not to the sum: 100000 becomes 32767 and the result
    // is 32777.
    EXPECT_EQ(eval(QStringLiteral("&1+100000")).value.integer, 10 + 32767);
    EXPECT_EQ(eval(QStringLiteral("&1+&2")).value.integer, 13);
    ExpectOutcome(Num("&1-&2", 7), eval(QStringLiteral("&1-&2")));
    EXPECT_EQ(eval(QStringLiteral("&1+'a'")).value.integer, 10);
    ExpectOutcome(Num("&1>&2", 1), eval(QStringLiteral("&1>&2")));
    ExpectOutcome(Err("&1=3", 5), eval(QStringLiteral("&1=3")));

    // A Date on the left stays as it is, whatever is subtracted or added here.
    const auto date = eval(QStringLiteral("&3-&3+5"));
    ASSERT_TRUE(date.ok);
    EXPECT_EQ(date.value.kind, FormulaValue::Date);
    EXPECT_EQ(date.value.integer, 45000);
    ExpectOutcome(Txt("STR(&3,6)", " 45000"), eval(QStringLiteral("STR(&3,6)")));
    ExpectOutcome(Num("SUM(&3,&3)", 90000), eval(QStringLiteral("SUM(&3,&3)")));

    // 450 characters are split into 200, 200 and 50, and adding a number leaves them alone. A
    // block on the right of a text is error 5.
    const auto block = eval(QStringLiteral("&4+1"));
    ASSERT_TRUE(block.ok);
    ASSERT_EQ(block.value.kind, FormulaValue::TextBlock);
    EXPECT_EQ(block.value.block[0], QString(200, u'x'));
    EXPECT_EQ(block.value.block[2], QString(50, u'x'));
    EXPECT_TRUE(block.value.block[3].isEmpty());
    ExpectOutcome(Err("'a'+&4", 5), eval(QStringLiteral("'a'+&4")));
    ExpectOutcome(Err("&4*2", 5), eval(QStringLiteral("&4*2")));
}

TEST_F(FormulaReferences, VariablesStoreAndRead)
{
    ExpectOutcome(Num("5|!1", 5), eval(QStringLiteral("5|!1")));
    ExpectOutcome(Num("!1+1", 6), eval(QStringLiteral("!1+1")));
    ExpectOutcome(Txt("'a'|![2+1]", "a"), eval(QStringLiteral("'a'|![2+1]")));
    ExpectOutcome(Txt("!3", "a"), eval(QStringLiteral("!3")));
    // The store comes before the multiplication: 3 goes into variable 4, then 3*2 gives 6, so the
    // next row reads 3.
    ExpectOutcome(Num("(1+2)|!4*2", 6), eval(QStringLiteral("(1+2)|!4*2")));
    ExpectOutcome(Num("!4", 3), eval(QStringLiteral("!4")));
    ExpectOutcome(Num("7|x", 7), eval(QStringLiteral("7|")));
    ExpectOutcome(Err("!5", 15), eval(QStringLiteral("!5")));
    ExpectOutcome(Err("!0", 15), eval(QStringLiteral("!0")));
    ExpectOutcome(Err("1|!128", 15), eval(QStringLiteral("1|!128")));

    // With the third argument false there are no variables, so even variable 1, which held 5, can
    // be neither read nor written.
    evaluator.init(false, false, false, true, 1);
    ExpectOutcome(Err("!1 without variables", 15), eval(QStringLiteral("!1")));
    ExpectOutcome(Err("1|!1 without variables", 15), eval(QStringLiteral("1|!1")));
}

TEST_F(FormulaReferences, LenientModeLetsKindsAndUnknownsPass)
{
    // The fourth argument false selects the lenient mode, and the second leaves statistics off.
    // Mixed kinds, an unset variable and SUM without statistics then give a value, where strict
    // mode gives an error.
    evaluator.init(false, false, true, false, 200);
    lines[2] = QStringLiteral("%1*2");
    ExpectOutcome(Num("1+'a'", 1), eval(QStringLiteral("1+'a'")));
    ExpectOutcome(Num("1='1'", 0), eval(QStringLiteral("1='1'")));
    ExpectOutcome(Emp("%1"), eval(QStringLiteral("%1")));
    // The argument 21 has no effect in this mode: the line gives 0, like a strict call without
    // arguments.
    ExpectOutcome(Num("$@2(21)", 0), eval(QStringLiteral("$@2(21)")));
    ExpectOutcome(Emp("!9"), eval(QStringLiteral("!9")));
    ExpectOutcome(Num("SUM@1", 0), eval(QStringLiteral("SUM@1")));
    ExpectOutcome(Num("COUNT", 0), eval(QStringLiteral("COUNT")));
    ExpectOutcome(Err("'a'-'b'", 5), eval(QStringLiteral("'a'-'b'")));
    ExpectOutcome(Err("NOSUCH", 10), eval(QStringLiteral("NOSUCH")));
}

TEST_F(FormulaReferences, StatisticsAccumulateTopLevelNumberLines)
{
    lines[1] = QStringLiteral("\\N,2\\");
    references[2] = FormulaValue::fromNumber(3);
    // Counting a record and evaluating a line are separate steps: the first raises the divisor of
    // AVG, the second adds to the line's total. Two records with 3 and 4 give SUM 7 and AVG 7/2 =
    // 3.5.
    evaluator.countRecord();
    ASSERT_TRUE(evalLine(1).ok);
    references[2] = FormulaValue::fromNumber(4);
    evaluator.countRecord();
    ASSERT_TRUE(evalLine(1).ok);
    ASSERT_TRUE(eval(QStringLiteral("@1")).ok); // line 1 nested: not recorded
    ASSERT_TRUE(eval(QStringLiteral("'t'"), 1).ok); // not a Number: not recorded

    ExpectOutcome(Num("SUM@1", 7), eval(QStringLiteral("SUM@1")));
    // The minimum starts at 0, so 3 and 4 do not move it.
    ExpectOutcome(Num("MIN@1", 0), eval(QStringLiteral("MIN@1")));
    ExpectOutcome(Num("MAX@1", 4), eval(QStringLiteral("MAX@1")));
    ExpectOutcome(Num("AVG@1", 3.5), eval(QStringLiteral("AVG@1")));
    ExpectOutcome(Num("COUNT", 2), eval(QStringLiteral("COUNT")));
    ExpectOutcome(Num("SUM@2", 0), eval(QStringLiteral("SUM@2")));
    ExpectOutcome(Num("sum@[1]", 7), eval(QStringLiteral("sum@[1]")));
    ExpectOutcome(Err("SUM", 8), eval(QStringLiteral("SUM")));
    ExpectOutcome(Err("SUM@0", 2), eval(QStringLiteral("SUM@0")));
    // A line that asks for its own total while being evaluated counts as a circular reference.
    lines[3] = QStringLiteral("SUM@3");
    ExpectOutcome(Err("SUM@3 inside line 3", 1), eval(QStringLiteral("@3")));

    // Switched off, the statistics cannot be read and do not take in the next 4, but they are
    // kept: back on, the sum is 7, not 11.
    evaluator.setStatistics(false);
    ASSERT_TRUE(evalLine(1).ok);
    ExpectOutcome(Err("SUM@1 with statistics off", 8), eval(QStringLiteral("SUM@1")));
    ExpectOutcome(Err("COUNT with statistics off", 8), eval(QStringLiteral("COUNT")));
    evaluator.setStatistics(true);
    ExpectOutcome(Num("SUM@1 after switching back", 7), eval(QStringLiteral("SUM@1")));
}

TEST_F(FormulaReferences, RecordCounterIsClearedOnlyByASetUpWithStatistics)
{
    evaluator.countRecord();
    evaluator.countRecord();
    // The fourth argument must be false here, because in strict mode COUNT without statistics is
    // error 8 and the kept 2 could not be read.
    evaluator.init(false, false, false, false, 200);
    ExpectOutcome(Num("COUNT after a set-up without statistics", 2), eval(QStringLiteral("COUNT")));
    evaluator.done();
    evaluator.init(false, true, false, true, 200);
    ExpectOutcome(Num("COUNT after a set-up with statistics", 0), eval(QStringLiteral("COUNT")));
}

TEST_F(FormulaReferences, NegativeValuesMoveTheMinimum)
{
    lines[1] = QStringLiteral("\\N,2\\");
    references[2] = FormulaValue::fromNumber(-2);
    ASSERT_TRUE(evalLine(1).ok);
    // -2 is below the starting 0, while the maximum stays at its own starting 0. No record was
    // counted, so AVG has no divisor and gives 0.
    ExpectOutcome(Num("MIN@1", -2), eval(QStringLiteral("MIN@1")));
    ExpectOutcome(Num("MAX@1", 0), eval(QStringLiteral("MAX@1")));
    ExpectOutcome(Num("AVG@1 without records", 0), eval(QStringLiteral("AVG@1")));
}

TEST_F(FormulaReferences, CacheKeepsLineResultsExceptParameterisedLines)
{
    evaluator.init(true, false, false, true, 200);
    lines[1] = QStringLiteral("\\N,2\\+1");
    lines[2] = QStringLiteral("\\N,2\\+%1");
    references[2] = FormulaValue::fromNumber(1);
    ExpectOutcome(Num("first", 2), evalLine(1));
    references[2] = FormulaValue::fromNumber(10);
    // A new evaluation would give 10+1 = 11; the stored 2 is used here and by the reference in the
    // next row.
    ExpectOutcome(Num("cached", 2), evalLine(1));
    ExpectOutcome(Num("cached through a reference", 4), eval(QStringLiteral("@1*2")));
    ExpectOutcome(Num("line 0 is not cached", 11), eval(lines[1]));
    // The result depends on the argument, so the line is worked out at each call: 10+5, then 20+5.
    ExpectOutcome(Num("parameterised", 15), eval(QStringLiteral("$@2(5)")));
    references[2] = FormulaValue::fromNumber(20);
    ExpectOutcome(Num("parameterised again", 25), eval(QStringLiteral("$@2(5)")));
}

TEST(FormulaModule, EvalLineUsesTheProgramSetUp)
{
    ASSERT_TRUE(EvalInit(false, true, false, true, 200));
    const FormulaLineTextCallback lineText = [](int line) {
        return line == 7 ? QStringLiteral("6*7") : QString();
    };
    const FormulaReferenceCallback reference;

    FormulaValue result;
    // These start values show which outputs a call writes: position and context become 0 on
    // success, while the text is left alone.
    int position = -1;
    QString text = QStringLiteral("unchanged");
    int context = 9;
    EXPECT_TRUE(EvalLine(QStringLiteral("@7+0"), 1, result, position, text, context, lineText, reference));
    EXPECT_EQ(result.number, 42);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(context, 0);
    EXPECT_EQ(text, QStringLiteral("unchanged"));

    EvalCountRecord();
    EXPECT_TRUE(EvalLine(QStringLiteral("COUNT+SUM@1"), 0, result, position, text, context, lineText, reference));
    EXPECT_EQ(result.number, 43);

    EvalSetStatistics(false);
    EXPECT_FALSE(EvalLine(QStringLiteral("NOSUCH(1)"), 0, result, position, text, context, lineText, reference));
    EXPECT_EQ(position, 1);
    EXPECT_EQ(text, QStringLiteral("Λάθος συνάρτηση"));
    EXPECT_TRUE(EvalLine(QStringLiteral("1+\\N,1\\"), 0, result, position, text, context, lineText, reference))
        << "a reference without a callback is Empty";
    EXPECT_EQ(result.number, 1);
    EvalDone();
}

} // namespace
