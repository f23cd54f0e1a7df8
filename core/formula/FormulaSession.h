#pragma once

#include "FormulaEvaluator.h"
#include "FormulaValue.h"

#include <QStringView>

#include <array>
#include <bitset>
#include <vector>

// The state of one evaluator set-up, shared by the nested evaluations of its
// lines (line references, ranges and user-function calls).
struct FormulaSession final
{
    static constexpr int MaxLines = 1023;
    static constexpr int ParameterSlots = 30;
    static constexpr int VariableCount = 127;
    // Limits of one top-level evaluation, nested lines and loops included: the
    // nesting of expressions (parentheses, arguments, line references), the
    // steps of work (a factor read, or 32 characters handed to a function), and
    // the passes of LOOP that read data references or variables (the passes of
    // any other loop are not run one by one).
    static constexpr int MaxNesting = 400;
    static constexpr qint64 MaxSteps = 50000;
    static constexpr int MaxLoopPasses = 1000;

    struct LineStatistics
    {
        double sum = 0.0;
        double minimum = 0.0;
        double maximum = 0.0;
    };

    int lineCount = 0;
    bool strict = true;
    double p = 0.01; // the constant of the tolerant comparisons

    int depth = 0;       // nesting of line evaluations
    int loopCounter = 0; // the pass of LOOP, 0 outside it
    int nesting = 0;     // expressions open, across nested lines
    qint64 steps = 0;    // factors read
    int loopPasses = 0;  // LOOP passes run
    // Reference callbacks and variable reads and stores so far: a stretch of
    // evaluation that leaves it unchanged depends on nothing but its text.
    quint64 outsideReads = 0;
    std::bitset<MaxLines + 1> underEvaluation;

    // User-function arguments: a call pushes its last argument first, so that
    // argument n of the current call is parameters[nextFree - n].
    std::array<FormulaValue, ParameterSlots> parameters;
    int frameStart = 0;
    int nextFree = 0;

    bool statisticsOn = false;
    std::vector<LineStatistics> statistics; // by line number; empty without statistics
    qint32 recordCounter = 0;

    std::vector<FormulaValue> variables; // 1..VariableCount; empty without variables
    std::bitset<VariableCount + 1> variableSet;

    std::vector<FormulaValue> cache; // by line number; empty without the cache
    std::vector<bool> cacheValid;

    int errorNumber = 0;
    int errorPosition = 0;

    bool failed() const { return errorPosition != 0; }
    void raise(int number, int position)
    {
        errorNumber = number;
        errorPosition = position > 0 ? position : 1;
    }
    void clearError()
    {
        errorNumber = 0;
        errorPosition = 0;
    }
    bool validLine(int line) const { return line >= 1 && line <= lineCount; }

    void reset();

    // One line evaluation, top-level or nested: the text-line and command-line
    // checks, the cache, the grammar and the statistics.
    void evaluateLine(QStringView text, int lineNumber, FormulaValue &result, int &context,
                      const FormulaLineTextCallback &lineText, const FormulaReferenceCallback &reference);
};
