#pragma once

#include "FormulaError.h"
#include "FormulaValue.h"

#include <QString>

#include <functional>
#include <memory>

struct FormulaSession;

// The formula text of a numbered line (empty when there is none).
using FormulaLineTextCallback = std::function<QString(int lineNumber)>;

// Supplies the value of a data reference ("\NAME,n\", "&n\m", RECORD, PAGE,
// LPAGE): writes it into result, which arrives Empty. A non-zero errorOffset
// marks the reference as bad; context is the caller's small status integer (a
// suggested number of decimals, for instance).
using FormulaReferenceCallback = std::function<void(int number, int loopCounter, const QString &name,
                                                    FormulaValue &result, int &errorOffset, int &context)>;

// One evaluator set-up: the numbered lines, strict or lenient checking, and the
// statistics, variables and result cache that accumulate over its lines. A
// formula is interpreted straight from its text on every call.
class FormulaEvaluator final
{
public:
    FormulaEvaluator();
    ~FormulaEvaluator();
    FormulaEvaluator(const FormulaEvaluator &) = delete;
    FormulaEvaluator &operator=(const FormulaEvaluator &) = delete;

    // Starts a set-up of lineCount lines (1 to 1,023): clears everything (the
    // record counter only with statistics) and allocates the tables asked for.
    // Lenient checking (strict false) lets every kind check pass, for formulas
    // checked without data. False when memory ran out.
    bool init(bool cacheResults, bool keepStatistics, bool useVariables, bool strict, int lineCount);
    // Catches callers that pass the line count fourth.
    bool init(bool, bool, bool, int, bool) = delete;
    // Frees the tables; statistics are off afterwards. The line count, the
    // checking and the record counter stay.
    void done();

    // Evaluates text as the formula of line lineNumber (0: no numbered line).
    // True with the value in result; false with error filled. context is cleared
    // first and then left to the reference callback.
    bool evaluate(const QString &text, int lineNumber, FormulaValue &result, FormulaError &error, int &context,
                  const FormulaLineTextCallback &lineText, const FormulaReferenceCallback &reference);

    // Switches the recording of line statistics on or off, keeping what was
    // recorded; only in a set-up opened with statistics.
    void setStatistics(bool on);
    // Adds 1 to the record counter read by COUNT and AVG@n.
    void countRecord();

private:
    std::unique_ptr<FormulaSession> m_session;
};
