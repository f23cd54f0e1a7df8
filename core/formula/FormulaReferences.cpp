/*
 * Evaluates the operands that reach outside the current formula text. Line references and user
 * functions both end in referLine, which has the session evaluate another line and guards against
 * cycles; a user function first pushes its arguments onto the session's parameter stack, where %
 * references find them. Data and numbered references are reduced to a number and a name and handed
 * to the reference callback. Nearly all of them read their number through readLineNumber, whose
 * result still needs a range check before it is used as an index.
 */
#include "FormulaParser.h"

#include "FormulaText.h"

#include <algorithm>

// Line references and ranges, user-function calls with their parameters,
// variables and data references.

namespace {

constexpr int maxUserArguments = 24;

} // namespace

// n is set only for Digits and Computed. A bracketed value goes through whole(), so "[2.9]" gives
// 2.
FormulaParser::LineNumberForm FormulaParser::readLineNumber(int &n, bool noneAllowed)
{
    constexpr int saturation = 1000000000;
    if (isDigit(m_ch)) {
        n = 0;
        while (isDigit(m_ch)) {
            // Sticks at the saturation value instead of overflowing int: the largest n still
            // multiplied is 99999999, which gives at most 999999999.
            n = n >= saturation / 10 ? saturation : n * 10 + (m_ch.unicode() - u'0');
            advance();
        }
        return LineNumberForm::Digits;
    }
    if (m_ch == u'[') {
        advance();
        FormulaValue e;
        expression(e);
        if (failed())
            return LineNumberForm::Failed;
        if (!kindOk(e, FormulaValue::Number)) {
            raise(FormulaError::WrongKind);
            return LineNumberForm::Failed;
        }
        if (!expect(u']', FormulaError::MissingCloseBracket))
            return LineNumberForm::Failed;
        n = whole(e.number);
        return LineNumberForm::Computed;
    }
    if (noneAllowed)
        return LineNumberForm::None;
    raise(FormulaError::MissingOpenBracket);
    return LineNumberForm::Failed;
}

bool FormulaParser::checkLineRange(int &n, LineNumberForm form)
{
    if (form == LineNumberForm::Computed && m_s.lineCount >= 1)
        n = std::clamp(n, 1, m_s.lineCount);
    if (m_s.validLine(n))
        return true;
    raise(FormulaError::LineOutOfRange);
    return false;
}

bool FormulaParser::readCheckedLine(int &n)
{
    const LineNumberForm form = readLineNumber(n, false);
    return form != LineNumberForm::Failed && checkLineRange(n, form);
}

void FormulaParser::lineReference(FormulaValue &v)
{
    advance();
    int n = 0;
    const LineNumberForm form = readLineNumber(n, true);
    // An @ without a number is no error and leaves v as it is.
    if (form == LineNumberForm::None || form == LineNumberForm::Failed || !checkLineRange(n, form))
        return;
    if (m_ch == u'.')
        lineRange(n, v);
    else
        referLine(n, true, v);
}

// Entered on the first dot of "@2..@5". Numbers are added up and texts are joined; Empty lines are
// passed over, and the first line that is not Empty sets the kind of the result.
void FormulaParser::lineRange(int first, FormulaValue &v)
{
    advance();
    if (!expect(u'.', FormulaError::MissingDot) || !expect(u'@', FormulaError::NotRecognised))
        return;
    int last = 0;
    const LineNumberForm form = readLineNumber(last, false);
    if (form == LineNumberForm::Failed)
        return;
    // The end of a range may lie past the last line and is cut back, even when written as digits.
    // If it then lies before first, the loop does not run and v is left alone.
    last = std::min(last, m_s.lineCount);
    if (!checkLineRange(last, form))
        return;

    const bool severalLines = last > first;
    for (int line = first; line <= last; ++line) {
        FormulaValue x;
        referLine(line, true, x);
        if (failed())
            return;
        if (x.kind == FormulaValue::Empty)
            continue;
        if (v.kind == FormulaValue::Empty) {
            v.kind = x.kind;
        } else if (x.kind != v.kind) {
            // Outside strict mode a line of another kind is left out of the result.
            if (m_s.strict) {
                raise(FormulaError::WrongKind);
                return;
            }
            continue;
        }
        if (v.kind == FormulaValue::Number) {
            v.number += x.number;
        } else if (v.kind == FormulaValue::Text) {
            // The last line is set off by two dots: "ab", "cd" and "ef" give "abcd..ef". The text
            // holds at most 256 characters before the cut to MaxText, and once 254 are reached the
            // last line is dropped together with its dots.
            if (severalLines && line == last) {
                const qsizetype joined = v.text.size();
                if (joined < 254) {
                    v.text += u"..";
                    v.text += QStringView(x.text).left(254 - joined);
                    v.text.truncate(FormulaValue::MaxText);
                }
            } else {
                AppendLimited(v.text, x.text);
            }
        }
    }
}

// n must have passed checkLineRange, since it indexes underEvaluation directly.
void FormulaParser::referLine(int n, bool percentGivesEmpty, FormulaValue &v)
{
    if (m_s.underEvaluation[n]) {
        raise(FormulaError::CircularReference);
        return;
    }
    const QString text = m_lineText ? m_lineText(n) : QString();
    m_s.underEvaluation[n] = true;
    int context = 0;
    m_s.evaluateLine(text, n, v, context, m_lineText, m_reference);
    // Cleared after a failure too, or the line would look circular to later references in this
    // session.
    m_s.underEvaluation[n] = false;
    // A plain reference to a line containing % anywhere yields Empty, as its parameters come from
    // a call. The line has been evaluated by then, so its errors and variable stores stand.
    if (!failed() && percentGivesEmpty && text.contains(u'%'))
        v = FormulaValue();
}

void FormulaParser::userFunctionCall(FormulaValue &v)
{
    advance();
    int n = 0;
    if (!expect(u'@', FormulaError::BadFunctionReference) || !readCheckedLine(n))
        return;

    // Arguments are gathered locally before the stack is touched. A % inside them thus still means
    // the caller's parameters, and a nested call can push and pop its own frame in between.
    QVarLengthArray<FormulaValue, 4> args;
    if (m_ch == u'(') {
        advance();
        for (;;) {
            FormulaValue arg;
            expression(arg);
            if (failed())
                return;
            args.append(std::move(arg));
            if (args.size() > maxUserArguments) {
                raise(FormulaError::TooManyArguments);
                return;
            }
            if (m_ch != u',')
                break;
            advance();
        }
        if (!expect(u')', FormulaError::MissingCloseParenthesis))
            return;
    }
    if (m_s.nextFree + args.size() > FormulaSession::ParameterSlots) {
        raise(FormulaError::TooManyArguments);
        return;
    }

    const int savedFrame = m_s.frameStart;
    const int savedNext = m_s.nextFree;
    // Pushed last to first, so that parameter n lies at nextFree - n. For (a,b,c) with nextFree at
    // 10, c goes to 10, b to 11 and a to 12; nextFree is then 13 and %1 finds a at 12.
    for (qsizetype i = args.size() - 1; i >= 0; --i)
        m_s.parameters[m_s.nextFree++] = std::move(args[i]);
    m_s.frameStart = savedNext;
    referLine(n, false, v);
    // Restored whether or not the call failed, which releases the frame.
    m_s.frameStart = savedFrame;
    m_s.nextFree = savedNext;
}

void FormulaParser::parameterReference(FormulaValue &v)
{
    advance();
    int n = 0;
    if (readLineNumber(n, false) == LineNumberForm::Failed)
        return;
    // A number outside the current frame raises no error and leaves v unchanged.
    const int count = m_s.nextFree - m_s.frameStart;
    if (m_s.strict && n >= 1 && n <= count)
        v = m_s.parameters[m_s.nextFree - n];
}

void FormulaParser::variableRead(FormulaValue &v)
{
    advance();
    int n = 0;
    if (readLineNumber(n, false) == LineNumberForm::Failed)
        return;
    if (m_s.variables.empty() || n < 1 || n > FormulaSession::VariableCount) {
        raise(FormulaError::BadReference);
        return;
    }
    ++m_s.outsideReads;
    if (!m_s.variableSet[n]) {
        if (m_s.strict) {
            raise(FormulaError::BadReference);
            return;
        }
        // Outside strict mode the first read creates the variable as Empty, and it counts as set
        // from then on.
        m_s.variables[n] = FormulaValue();
        m_s.variableSet[n] = true;
    }
    v = m_s.variables[n];
}

// v is only copied, so the stored factor remains the operand's value in the surrounding formula.
void FormulaParser::variableStore(const FormulaValue &v)
{
    advance();
    int n = 0;
    if (readLineNumber(n, false) == LineNumberForm::Failed)
        return;
    if (m_s.variables.empty() || n < 1 || n > FormulaSession::VariableCount) {
        raise(FormulaError::BadReference);
        return;
    }
    ++m_s.outsideReads;
    m_s.variables[n] = v;
    m_s.variableSet[n] = true;
}

void FormulaParser::dataReference(FormulaValue &v)
{
    const qsizetype start = m_pos;
    const qsizetype bodyStart = start + 1;
    qsizetype close = bodyStart;
    while (rawAt(close) != u'\\' && rawAt(close) != EndMark)
        ++close;
    if (rawAt(close) != u'\\') {
        m_s.raise(FormulaError::MissingBackslash, int(close) + 1);
        return;
    }

    const QStringView body = m_text.sliced(bodyStart, close - bodyStart);
    // A name beginning with ^ may itself contain commas, so one or two ^ parts are stepped over
    // before the comma that ends the name is sought. "x,5" gives name "x", "^a,b,5" gives "^a,b"
    // and "^a,^b,c,5" gives "^a,^b,c", each with the expression 5.
    qsizetype searchFrom = 0;
    if (body.startsWith(u'^')) {
        const qsizetype firstComma = body.indexOf(u',');
        if (firstComma >= 0) {
            searchFrom = firstComma + 1;
            if (body.sliced(searchFrom).startsWith(u'^')) {
                const qsizetype secondComma = body.indexOf(u',', searchFrom);
                if (secondComma >= 0)
                    searchFrom = secondComma + 1;
            }
        }
        if (searchFrom == 0)
            searchFrom = body.size();
    }
    const qsizetype nameEnd = body.indexOf(u',', searchFrom);
    QString name;
    qsizetype expressionStart = bodyStart;
    if (nameEnd >= 0) {
        name = body.left(nameEnd).toString();
        expressionStart = bodyStart + nameEnd + 1;
    }

    const qsizetype outerLimit = m_limit;
    // Narrowing the limit makes the closing backslash read as the end mark, so the body is parsed
    // like a formula of its own while error positions still count from the start of the whole
    // text. The limit is put back before the failure test and before moveTo, which has to read
    // past the backslash.
    m_limit = close;
    moveTo(expressionStart);
    FormulaValue e;
    expression(e);
    if (!failed() && m_ch != EndMark)
        raise(FormulaError::EndOfLine);
    m_limit = outerLimit;
    if (failed())
        return;

    // -1 tells the callback that no number was given. Negative results are raised to 0 so that
    // they cannot be mistaken for it.
    int number = -1;
    if (e.kind != FormulaValue::Empty) {
        if (!kindOk(e, FormulaValue::Number)) {
            raise(FormulaError::WrongKind);
            return;
        }
        number = std::max(whole(e.number), 0);
    }
    moveTo(close + 1);
    callReference(number, m_s.loopCounter, name, int(start) + 1, v);
}

void FormulaParser::numberedReference(FormulaValue &v)
{
    const int start = position();
    advance();
    int n = 0;
    if (readLineNumber(n, false) == LineNumberForm::Failed)
        return;
    QString name;
    if (m_ch == u'\\') {
        advance();
        int m = 0;
        if (readLineNumber(m, false) == LineNumberForm::Failed)
            return;
        name = QString::number(m);
    }
    // Written digits can reach 1000000000 and a bracketed value can be negative, hence the clamp;
    // -1 is never passed from here.
    callReference(std::clamp(n, 0, 32767), m_s.loopCounter, name, start, v);
}

void FormulaParser::callReference(int number, int loopCounter, const QString &name, int startPosition,
                                  FormulaValue &v)
{
    // The callback starts from an Empty value, which is also the result when no callback is set.
    if (v.kind != FormulaValue::Empty)
        v = FormulaValue();
    int errorOffset = 0;
    ++m_s.outsideReads;
    if (m_reference)
        m_reference(number, loopCounter, name, v, errorOffset, m_context);
    // The callback reports an error as a nonzero offset from the start of the reference: offset 3
    // for a reference at position 5 is reported at 8.
    if (errorOffset != 0)
        m_s.raise(FormulaError::BadReference, startPosition + errorOffset);
}
