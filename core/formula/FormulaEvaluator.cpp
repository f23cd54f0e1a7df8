/*
 * Runs formulas within a set-up and keeps what must outlast a single one: the result cache, line
 * statistics, variables and record counter. init sizes the tables, evaluate clears the state of
 * the previous formula and calls FormulaSession::evaluateLine, and that runs a parser over the
 * text. Errors are recorded in the session during the run and copied to the caller's FormulaError
 * at the end.
 */
#include "FormulaEvaluator.h"

#include "FormulaParser.h"
#include "FormulaSession.h"

#include <algorithm>
#include <new>

void FormulaSession::reset()
{
    lineCount = 0;
    strict = true;
    p = 0.01;
    depth = 0;
    loopCounter = 0;
    nesting = 0;
    steps = 0;
    loopPasses = 0;
    outsideReads = 0;
    underEvaluation.reset();
    parameters.fill(FormulaValue());
    frameStart = 0;
    nextFree = 0;
    statisticsOn = false;
    statistics = {};
    recordCounter = 0;
    variables = {};
    variableSet.reset();
    cache = {};
    cacheValid = {};
    clearError();
}

void FormulaSession::evaluateLine(QStringView text, int lineNumber, FormulaValue &result, int &context,
                                  const FormulaLineTextCallback &lineText, const FormulaReferenceCallback &reference)
{
    ++depth;
    // Lines starting with ';' are text and those with '^' are commands; neither has a value, and
    // position 1 points at the mark itself.
    if (text.startsWith(u';')) {
        raise(FormulaError::TextLineReference, 1);
    } else if (text.startsWith(u'^')) {
        raise(FormulaError::CommandLineReference, 1);
    } else {
        // Text containing '%' is interpreted again on every call. Other numbered lines keep their
        // first good result until init or done clears the cache.
        const bool cacheable = !cache.empty() && validLine(lineNumber) && !text.contains(u'%');
        if (cacheable && cacheValid[lineNumber]) {
            result = cache[lineNumber];
        } else {
            FormulaParser parser(*this, text, context, lineText, reference);
            parser.evaluateLine(result);
            if (!failed() && cacheable) {
                cache[lineNumber] = result;
                cacheValid[lineNumber] = true;
            }
        }
        // depth is 1 only for the line the caller asked for, so a line evaluated from within
        // another formula adds nothing to its statistics. A result taken from the cache is counted
        // like a fresh one.
        if (!failed() && statisticsOn && depth == 1 && validLine(lineNumber) && result.kind == FormulaValue::Number) {
            LineStatistics &s = statistics[lineNumber];
            s.sum += result.number;
            if (result.number < s.minimum)
                s.minimum = result.number;
            if (result.number > s.maximum)
                s.maximum = result.number;
        }
    }
    --depth;
}

FormulaEvaluator::FormulaEvaluator()
    : m_session(std::make_unique<FormulaSession>())
{
}

FormulaEvaluator::~FormulaEvaluator() = default;

bool FormulaEvaluator::init(bool cacheResults, bool keepStatistics, bool useVariables, bool strict, int lineCount)
{
    FormulaSession &s = *m_session;
    // reset zeroes the counter, so it is saved first. With statistics it stays at zero, which
    // makes AVG@n divide by the records of this set-up alone.
    const qint32 recordCounter = s.recordCounter;
    s.reset();
    if (!keepStatistics)
        s.recordCounter = recordCounter;
    // A count of 0 becomes 1, and one above MaxLines becomes MaxLines.
    s.lineCount = std::clamp(lineCount, 1, FormulaSession::MaxLines);
    s.strict = strict;
    try {
        if (keepStatistics) {
            // Line numbers start at 1 and index the tables directly, so 10 lines need 11 elements.
            s.statistics.resize(s.lineCount + 1);
            s.statisticsOn = true;
        }
        if (cacheResults) {
            s.cache.resize(s.lineCount + 1);
            s.cacheValid.assign(s.lineCount + 1, false);
        }
        if (useVariables)
            s.variables.resize(FormulaSession::VariableCount + 1);
    } catch (const std::bad_alloc &) {
        // Tables allocated before the failure stay until the next init or done.
        return false;
    }
    return true;
}

void FormulaEvaluator::done()
{
    FormulaSession &s = *m_session;
    const int lines = s.lineCount;
    const bool strict = s.strict;
    const qint32 recordCounter = s.recordCounter;
    s.reset();
    s.lineCount = lines;
    s.strict = strict;
    s.recordCounter = recordCounter;
}

bool FormulaEvaluator::evaluate(const QString &text, int lineNumber, FormulaValue &result, FormulaError &error,
                                int &context, const FormulaLineTextCallback &lineText,
                                const FormulaReferenceCallback &reference)
{
    FormulaSession &s = *m_session;
    context = 0;
    // Success clears the position alone, which is what FormulaError::failed tests; number and text
    // keep their old contents.
    error.position = 0;
    s.clearError();
    // Nothing may carry over from an earlier evaluation: a mark left in underEvaluation, for one,
    // would read as a circular reference.
    s.depth = 0;
    s.loopCounter = 0;
    s.nesting = 0;
    s.steps = 0;
    s.loopPasses = 0;
    s.frameStart = 0;
    s.nextFree = 0;
    s.underEvaluation.reset();
    s.evaluateLine(text, lineNumber, result, context, lineText, reference);
    if (!s.failed())
        return true;
    error.number = s.errorNumber;
    error.position = s.errorPosition;
    error.text = FormulaError::textOf(s.errorNumber);
    s.clearError();
    return false;
}

void FormulaEvaluator::setStatistics(bool on)
{
    // evaluateLine indexes the statistics table whenever the switch is on, so it must stay off
    // while the table is empty.
    if (!m_session->statistics.empty())
        m_session->statisticsOn = on;
}

void FormulaEvaluator::countRecord()
{
    ++m_session->recordCounter;
}
