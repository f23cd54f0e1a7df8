/*
 * Computes a formula's value while reading it, with no tree in between. Each binary level reads
 * its left operand through the next tighter level, then loops over its own operators and folds the
 * right operands into the same FormulaValue. factor ends the descent by choosing on one character,
 * and an opening parenthesis leads back up to expression. Errors are kept in the shared session
 * instead of being thrown, so a level tests failed() after reading an operand and before using it.
 * The session also holds the nesting and step counts that bound the work.
 */
#include "FormulaParser.h"

#include "FormulaText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

char16_t upperAscii(QChar c)
{
    const char16_t u = c.unicode();
    return u >= u'a' && u <= u'z' ? char16_t(u - (u'a' - u'A')) : u;
}

// The comparison operators.
enum Comparison { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Near, FarAbove, FarBelow };

} // namespace

// NaN is caught first because clamp would hand it through, and converting it to int is undefined.
// Clamping before the cast keeps infinities and huge values within int: -2.7 becomes -2 and 1e9
// becomes 32767.
int FormulaParser::whole(double x)
{
    if (std::isnan(x))
        return 0;
    return int(std::clamp(x, -32767.0, 32767.0));
}

FormulaParser::FormulaParser(FormulaSession &session, QStringView text, int &context,
                             const FormulaLineTextCallback &lineText, const FormulaReferenceCallback &reference)
    : m_s(session)
    , m_text(text)
    , m_context(context)
    , m_lineText(lineText)
    , m_reference(reference)
{
    // Anything past m_limit reads as the end mark, so with the tail cut off, an error at the end
    // is reported right behind the last real character.
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == u' ' || text[end - 1] == u'\r'))
        --end;
    m_limit = end;
    readCurrent();
}

void FormulaParser::evaluateLine(FormulaValue &result)
{
    // A valid expression may stop before the text does: "2)3" yields 2 with the parenthesis still
    // current, which is an error. "1:2" is accepted as 1, since the colon reads as the end mark.
    expression(result);
    if (!failed() && m_ch != EndMark)
        raise(FormulaError::EndOfLine);
}

bool FormulaParser::expect(char16_t c, int error)
{
    if (m_ch != c) {
        raise(error);
        return false;
    }
    advance();
    return true;
}

// Looks ahead by non-blank characters, the same unit advance() moves by, so peek(1) sees the "="
// in "<  =". peek(0) is the current character, because m_pos already rests on a non-blank.
QChar FormulaParser::peek(int ahead) const
{
    qsizetype i = m_pos;
    for (int step = 0; step < ahead; ++step) {
        ++i;
        while (i < m_limit && m_text[i] == u' ')
            ++i;
    }
    return rawAt(i);
}

// The keyword must be given in upper case, as only the formula's side is folded. What follows the
// keyword is not examined, and blanks between its letters are ignored.
bool FormulaParser::atKeyword(std::u16string_view keyword) const
{
    for (std::size_t i = 0; i < keyword.size(); ++i) {
        if (upperAscii(peek(int(i))) != keyword[i])
            return false;
    }
    return true;
}

void FormulaParser::skipCharacters(int count)
{
    for (int i = 0; i < count; ++i)
        advance();
}

// Empty passes for every kind, and outside strict mode any kind passes. Callers may therefore read
// the number or text field of a value of another kind.
bool FormulaParser::kindOk(const FormulaValue &v, int kind) const
{
    return kind == AnyKind || v.kind == kind || v.kind == FormulaValue::Empty || !m_s.strict;
}

// Strict mode accepts just 0 and 1 as truth values, so 2 is refused there but counts as true
// otherwise. truth is written even when the result is false.
bool FormulaParser::truthOf(const FormulaValue &v, bool &truth) const
{
    truth = v.number != 0.0;
    if (!m_s.strict)
        return true;
    return (v.kind == FormulaValue::Number || v.kind == FormulaValue::Empty) && (v.number == 0.0 || v.number == 1.0);
}

void FormulaParser::expression(FormulaValue &v)
{
    // The decrement below is reached after a failed expression too, which keeps the count balanced
    // for whoever uses the session next.
    if (m_s.nesting >= FormulaSession::MaxNesting) {
        raise(FormulaError::TooComplex);
        return;
    }
    ++m_s.nesting;
    logical(v);
    --m_s.nesting;
}

// AND, OR and XOR share one precedence and group from the left: "1 OR 0 AND 0" is (1 OR 0) AND 0,
// thus 0. The right operand is evaluated even when the left one settles the result, so its errors
// and variable stores take effect.
void FormulaParser::logical(FormulaValue &v)
{
    negation(v);
    while (!failed()) {
        const char16_t initial = upperAscii(m_ch);
        if (initial != u'A' && initial != u'O' && initial != u'X')
            return;
        int op;
        if (atKeyword(u"AND"))
            op = 0;
        else if (atKeyword(u"OR"))
            op = 1;
        else if (atKeyword(u"XOR"))
            op = 2;
        else
            return;
        skipCharacters(op == 1 ? 2 : 3);
        FormulaValue right;
        negation(right);
        if (failed())
            return;
        bool a;
        bool b;
        if (!truthOf(v, a) || !truthOf(right, b)) {
            raise(FormulaError::WrongKind);
            return;
        }
        const bool result = op == 0 ? (a && b) : op == 1 ? (a || b) : (a != b);
        v.setNumber(result ? 1.0 : 0.0);
    }
}

// NOT covers one whole comparison: "NOT 1=2" negates the 0 of 1=2 and gives 1. It binds tighter
// than AND, so "NOT 0 AND 0" is 0.
void FormulaParser::negation(FormulaValue &v)
{
    if (upperAscii(m_ch) != u'N' || !atKeyword(u"NOT")) {
        comparison(v);
        return;
    }
    skipCharacters(3);
    comparison(v);
    if (failed())
        return;
    bool truth;
    if (!truthOf(v, truth)) {
        raise(FormulaError::WrongKind);
        return;
    }
    v.setNumber(truth ? 0.0 : 1.0);
}

// Chains run from the left on the 0 or 1 of the previous step: "3>2>1" becomes 1>1, which is 0.
void FormulaParser::comparison(FormulaValue &v)
{
    sum(v);
    while (!failed()) {
        const QChar next = peek(1);
        int op;
        int length = 2;
        if (m_ch == u'=') {
            // Two-character operators are accepted in either order, so "=<" means the same as "<="
            // and "><" the same as "<>".
            op = next == u'<' ? LessEqual : next == u'>' ? GreaterEqual : next == u'=' ? Near : Equal;
        } else if (m_ch == u'<') {
            op = next == u'>' ? NotEqual : next == u'=' ? LessEqual : next == u'<' ? FarBelow : Less;
        } else if (m_ch == u'>') {
            op = next == u'<' ? NotEqual : next == u'=' ? GreaterEqual : next == u'>' ? FarAbove : Greater;
        } else {
            return;
        }
        if (op == Equal || op == Less || op == Greater)
            length = 1;
        skipCharacters(length);
        FormulaValue right;
        sum(right);
        if (failed())
            return;
        // factor leaves its value alone when no operand starts at the current character, so a
        // formula ending in "1=" arrives here with an Empty right side.
        if (right.kind == FormulaValue::Empty) {
            raise(FormulaError::TooFewArguments);
            return;
        }
        bool truth = false;
        if (!compare(v, right, op, truth)) {
            raise(FormulaError::WrongKind);
            return;
        }
        v.setNumber(truth ? 1.0 : 0.0);
    }
}

// Returns false when the kinds cannot be compared, which the caller turns into an error; truth
// counts only when it returns true.
bool FormulaParser::compare(const FormulaValue &left, const FormulaValue &right, int op, bool &truth)
{
    if (op == Near || op == FarAbove || op == FarBelow) {
        if (!kindOk(left, FormulaValue::Number) || !kindOk(right, FormulaValue::Number))
            return false;
        const double a = left.number;
        const double b = right.number;
        const double p = m_s.p;
        if (op == Near) {
            // Near tests the ratio of the two sides against a tolerance of 1/p. With p = 100, 200
            // and 201 give 1.005, inside 0.99 to 1.01. When a is 0 the quotient is turned round,
            // so nothing is divided by zero.
            const double r = a != 0.0 ? b / a : b != 0.0 ? a / b : 0.0;
            truth = r >= 1.0 - 1.0 / p && r <= 1.0 + 1.0 / p;
        } else if (op == FarAbove) {
            truth = a >= p * b;
        } else {
            truth = b >= p * a;
        }
        return true;
    }

    // The left side sets the kind. An Empty left side borrows the kind of the right, which
    // comparison() has already checked not to be Empty.
    const int kind = left.kind == FormulaValue::Empty ? right.kind : left.kind;
    if (!kindOk(right, kind))
        return false;
    int order;
    switch (kind) {
    case FormulaValue::Number:
        order = left.number < right.number ? -1 : left.number > right.number ? 1 : 0;
        break;
    case FormulaValue::Text:
        order = CompareCp1253(left.text, right.text);
        break;
    case FormulaValue::Date:
    case FormulaValue::Integer:
        order = left.integer < right.integer ? -1 : left.integer > right.integer ? 1 : 0;
        break;
    default:
        // Kinds without an order are an error in strict mode. Otherwise truth keeps the false set
        // by the caller and the comparison yields 0.
        return !m_s.strict;
    }
    switch (op) {
    case Equal: truth = order == 0; break;
    case NotEqual: truth = order != 0; break;
    case Less: truth = order < 0; break;
    case LessEqual: truth = order <= 0; break;
    case Greater: truth = order > 0; break;
    default: truth = order >= 0; break;
    }
    return true;
}

void FormulaParser::sum(FormulaValue &v)
{
    term(v);
    while (!failed() && (m_ch == u'+' || m_ch == u'-')) {
        const QChar op = m_ch;
        advance();
        FormulaValue right;
        term(right);
        if (failed())
            return;
        addTo(v, right, op);
    }
}

// The left side's kind decides what the operator means and stays the result's kind, except that
// Integer minus Integer becomes a Number.
void FormulaParser::addTo(FormulaValue &left, const FormulaValue &right, QChar op)
{
    const bool plus = op == u'+';
    switch (left.kind) {
    case FormulaValue::Number:
        if (!kindOk(right, FormulaValue::Number)) {
            raise(FormulaError::WrongKind);
            return;
        }
        left.number = plus ? left.number + right.number : left.number - right.number;
        return;
    case FormulaValue::Text:
        if (!plus || !kindOk(right, FormulaValue::Text)) {
            raise(FormulaError::WrongKind);
            return;
        }
        AppendLimited(left.text, right.text);
        return;
    case FormulaValue::Integer:
        if (right.kind == FormulaValue::Number) {
            // The number is cut to a whole step first, so 1.9 moves by 1. Unsigned arithmetic
            // makes an overflow wrap round where signed overflow would be undefined; a negative
            // step still works modulo 2^32.
            const quint32 step = quint32(whole(right.number));
            left.integer = qint32(plus ? quint32(left.integer) + step : quint32(left.integer) - step);
        } else if (right.kind == FormulaValue::Integer) {
            if (plus)
                left.integer = qint32(quint32(left.integer) + quint32(right.integer));
            else
                left = FormulaValue::fromNumber(double(left.integer) - double(right.integer));
        }
        return;
    default:
        // Empty, Date and TextBlock left sides keep their value.
        return;
    }
}

void FormulaParser::term(FormulaValue &v)
{
    signedFactor(v);
    while (!failed() && (m_ch == u'*' || m_ch == u'/')) {
        const bool times = m_ch == u'*';
        advance();
        FormulaValue right;
        signedFactor(right);
        if (failed())
            return;
        if (!kindOk(v, FormulaValue::Number) || !kindOk(right, FormulaValue::Number)) {
            raise(FormulaError::WrongKind);
            return;
        }
        const double a = v.number;
        const double b = right.number;
        // Division by zero gives 0 and raises no error.
        v.setNumber(times ? a * b : b == 0.0 ? 0.0 : a / b);
    }
}

// Takes at most one sign, which binds tighter than * and /. As term() reads its right operands
// here as well, "2*-3" is valid.
void FormulaParser::signedFactor(FormulaValue &v)
{
    if (m_ch != u'+' && m_ch != u'-') {
        factor(v);
        return;
    }
    const bool minus = m_ch == u'-';
    advance();
    factor(v);
    if (failed())
        return;
    if (!kindOk(v, FormulaValue::Number)) {
        raise(FormulaError::WrongKind);
        return;
    }
    if (minus)
        v.number = -v.number;
}

// Each operand costs a step, and the count is not reset here, so the limit holds across everything
// that shares the session. A character that starts no operand is neither consumed nor reported; v
// stays as passed in and the levels above decide what that means.
void FormulaParser::factor(FormulaValue &v)
{
    if (++m_s.steps > FormulaSession::MaxSteps) {
        raise(FormulaError::TooComplex);
        return;
    }
    const QChar c = m_ch;
    if (isDigit(c) || c == u'.') {
        numberLiteral(v);
    } else if (c == u'\'' || c == u'[') {
        textLiteral(v);
    } else if (c == u'"') {
        raise(FormulaError::NotRecognised);
    } else if (c == u'?') {
        advance();
    } else if (c == u'(') {
        advance();
        expression(v);
        if (failed() || !expect(u')', FormulaError::MissingCloseParenthesis))
            return;
    } else if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) {
        function(v);
    } else if (c == u'@') {
        lineReference(v);
    } else if (c == u'$') {
        userFunctionCall(v);
    } else if (c == u'%') {
        parameterReference(v);
    } else if (c == u'!') {
        variableRead(v);
    } else if (c == u'\\') {
        dataReference(v);
    } else if (c == u'&') {
        numberedReference(v);
    }
    // A store applies to the factor just read, not to the sum around it: "2+5|!3" puts 5 into
    // variable 3 and still yields 7. The sign in "-5|!3" is applied after the store, so 5 is
    // stored there too.
    if (failed() || m_ch != u'|')
        return;
    advance();
    if (m_ch == u'!')
        variableStore(v);
}

void FormulaParser::numberLiteral(FormulaValue &v)
{
    // With at most 15 significant digits and 22 decimals, mantissa / 10^decimals
    // of two exact doubles is the correctly rounded value; longer literals go
    // through from_chars.
    static constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const qsizetype start = m_pos;
    quint64 mantissa = 0;
    int significant = 0;
    int decimals = 0;
    const auto take = [&](bool fraction) {
        const int digit = m_ch.unicode() - u'0';
        // Leading zeros are not significant: "0.05" ends with mantissa 5, one significant digit
        // and two decimals, giving 5 / 100.
        if (significant > 0 || digit != 0)
            ++significant;
        // Stopping at 15 digits keeps the mantissa from overflowing; a longer literal is read
        // again below and ignores it.
        if (significant <= 15)
            mantissa = mantissa * 10 + quint64(digit);
        if (fraction)
            ++decimals;
        advance();
    };
    while (isDigit(m_ch))
        take(false);
    if (m_ch == u'.') {
        advance();
        if (!isDigit(m_ch)) {
            raise(FormulaError::MissingDecimals);
            return;
        }
        while (isDigit(m_ch))
            take(true);
    }
    if (significant <= 15 && decimals <= 22) {
        v.setNumber(double(mantissa) / powersOfTen[decimals]);
        return;
    }
    std::string digits;
    // advance() skips blanks inside a number, so "1 000" is one literal, and the blanks must be
    // dropped before from_chars sees the digits.
    for (qsizetype i = start; i < m_pos; ++i) {
        if (m_text[i] != u' ')
            digits += char(m_text[i].unicode());
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec == std::errc::result_out_of_range)
        value = std::numeric_limits<double>::infinity();
    v.setNumber(value);
}

void FormulaParser::textLiteral(FormulaValue &v)
{
    const bool bracket = m_ch == u'[';
    const QChar close = bracket ? u']' : u'\'';
    qsizetype i = m_pos + 1;
    // Scanning with rawAt instead of advance() keeps the blanks of the literal. A colon reads as
    // the end mark here as well, so it leaves the literal unclosed.
    while (rawAt(i) != close && rawAt(i) != EndMark)
        ++i;
    if (rawAt(i) != close) {
        m_s.raise(FormulaError::MissingQuote, int(i) + 1);
        return;
    }
    // Square brackets stay part of the value while quotes are removed: [ab] gives four characters,
    // 'ab' gives two.
    const QStringView content = bracket ? m_text.sliced(m_pos, i - m_pos + 1) : m_text.sliced(m_pos + 1, i - m_pos - 1);
    v = FormulaValue::fromText(content.left(FormulaValue::MaxText).toString());
    // Continues behind the closing mark even if the text was cut to MaxText.
    moveTo(i + 1);
}
