/*
 * Wraps an evaluator for tests, so that a formula can be evaluated in one call and its outcome
 * compared with an expected row. Tests fill the line table and the reference answers first; eval
 * hands both to the evaluator through callbacks and gathers value, error and context in an
 * Outcome. ExpectOutcome then checks that Outcome against a row built by Num, Txt, Emp or Err.
 */
#pragma once

#include <core/formula/FormulaEvaluator.h>

#include <QList>
#include <QMap>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>

// An evaluator with numbered lines and a data-reference callback that answers
// from a table and records every call.
class FormulaFixture
{
public:
    struct Call
    {
        int number;
        int loopCounter;
        QString name;
    };

    struct Outcome
    {
        bool ok = false;
        FormulaValue value;
        FormulaError error;
        int context = 0;
    };

    FormulaFixture() { evaluator.init(false, true, true, true, 200); }

    Outcome eval(const QString &text, int lineNumber = 0)
    {
        Outcome outcome;
        // The impossible -1 makes it visible when the evaluator does not set the context.
        outcome.context = -1;
        outcome.ok = evaluator.evaluate(
            text, lineNumber, outcome.value, outcome.error, outcome.context,
            [this](int line) { return lines.value(line); },
            [this](int number, int loopCounter, const QString &name, FormulaValue &result, int &errorOffset,
                   int &context) {
                // The call is logged before it is answered, so rejected references show up too. A
                // number without an entry in the table answers with a default-constructed value.
                calls.append({number, loopCounter, name});
                if (number == 1 && loopAnswers)
                    result = FormulaValue::fromText(QString::number(loopCounter));
                else
                    result = references.value(number);
                errorOffset = badReferenceOffset;
                context = referenceContext;
            });
        return outcome;
    }

    // Evaluates line n from the line table.
    Outcome evalLine(int n) { return eval(lines.value(n), n); }

    FormulaEvaluator evaluator;
    QMap<int, QString> lines;
    QMap<int, FormulaValue> references;
    QList<Call> calls;
    bool loopAnswers = false; // reference 1 answers its loop counter as text
    int badReferenceOffset = 0;
    int referenceContext = 0;
};

// One row of a formula table: the expected value, or the expected error.
struct FormulaCase
{
    const char *formula;
    FormulaValue::Kind kind;
    double number;
    const char *text;
    // 0 means that a value is expected; any other number makes the kind, number and text of the
    // row irrelevant.
    int error;
    int position;
};

inline FormulaCase Num(const char *formula, double value)
{
    return {formula, FormulaValue::Number, value, "", 0, 0};
}

inline FormulaCase Txt(const char *formula, const char *text)
{
    return {formula, FormulaValue::Text, 0.0, text, 0, 0};
}

inline FormulaCase Emp(const char *formula)
{
    return {formula, FormulaValue::Empty, 0.0, "", 0, 0};
}

// position 0: any position.
inline FormulaCase Err(const char *formula, int error, int position = 0)
{
    return {formula, FormulaValue::Empty, 0.0, "", error, position};
}

inline void PrintTo(const FormulaCase &c, std::ostream *os)
{
    *os << c.formula;
}

// Checks one row against an outcome.
inline void ExpectOutcome(const FormulaCase &c, const FormulaFixture::Outcome &outcome)
{
    SCOPED_TRACE(c.formula);
    if (c.error != 0) {
        // A failed ASSERT leaves this function but not the calling test, so the rows after it are
        // still checked.
        ASSERT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.error.number, c.error);
        EXPECT_EQ(outcome.error.text, FormulaError::textOf(c.error));
        if (c.position != 0) {
            EXPECT_EQ(outcome.error.position, c.position);
        }
        return;
    }
    ASSERT_TRUE(outcome.ok) << "error " << outcome.error.number << " at " << outcome.error.position;
    EXPECT_EQ(outcome.error.position, 0);
    // The kind is settled before the content is compared. The row builders cover Number, Text and
    // Empty, so tests check Integer, Date and TextBlock results themselves.
    ASSERT_EQ(int(outcome.value.kind), int(c.kind));
    if (c.kind == FormulaValue::Number) {
        EXPECT_DOUBLE_EQ(outcome.value.number, c.number);
    }
    if (c.kind == FormulaValue::Text) {
        EXPECT_EQ(outcome.value.text, QString::fromUtf8(c.text));
    }
}
