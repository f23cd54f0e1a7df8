#pragma once

#include "FormulaEvaluator.h"

#include <QString>

// The program's one evaluator set-up, used from the user-interface thread by
// print forms, the print-form designer, the sales engine's calculator and key
// macros, the macro form and the record-import forms. Callers pair EvalInit
// with EvalDone.

bool EvalInit(bool cacheResults, bool keepStatistics, bool useVariables, bool strict, int lineCount);
// Catches callers that pass the line count fourth.
bool EvalInit(bool, bool, bool, int, bool) = delete;

// Evaluates text as line lineNumber (0: no numbered line). On success
// errorPosition is 0 and result holds the value; on failure errorPosition and
// errorText tell where and why. context is cleared, then left to the reference
// callback.
bool EvalLine(const QString &text, int lineNumber, FormulaValue &result, int &errorPosition, QString &errorText,
              int &context, const FormulaLineTextCallback &lineText, const FormulaReferenceCallback &reference);

void EvalDone();
void EvalSetStatistics(bool on);
void EvalCountRecord();
