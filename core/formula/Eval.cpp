/*
 * Forwards plain function calls to one FormulaEvaluator shared by the program, so its tables and
 * counters carry over from call to call until the next EvalInit or EvalDone.
 */
#include "Eval.h"

namespace {

FormulaEvaluator &programEvaluator()
{
    static FormulaEvaluator evaluator;
    return evaluator;
}

} // namespace

bool EvalInit(bool cacheResults, bool keepStatistics, bool useVariables, bool strict, int lineCount)
{
    return programEvaluator().init(cacheResults, keepStatistics, useVariables, strict, lineCount);
}

bool EvalLine(const QString &text, int lineNumber, FormulaValue &result, int &errorPosition, QString &errorText,
              int &context, const FormulaLineTextCallback &lineText, const FormulaReferenceCallback &reference)
{
    FormulaError error;
    const bool ok = programEvaluator().evaluate(text, lineNumber, result, error, context, lineText, reference);
    errorPosition = error.position;
    // On success errorText keeps whatever the caller had in it; test the return value or
    // errorPosition, not the text.
    if (!ok)
        errorText = error.text;
    return ok;
}

void EvalDone()
{
    programEvaluator().done();
}

void EvalSetStatistics(bool on)
{
    programEvaluator().setStatistics(on);
}

void EvalCountRecord()
{
    programEvaluator().countRecord();
}
