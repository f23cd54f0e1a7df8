/*
 * Evaluates the built-in functions while the parser moves through the formula text. function reads
 * the name and the first argument into v; applyFunction then picks a handler, which reads any
 * further arguments from the current character on and overwrites v with the result. Names without
 * a parenthesis take a separate path, which also serves the statistics of numbered lines. Errors
 * are flagged in the session and not thrown, so a step that can fail must be followed by a check
 * before its value is used.
 */
#include "FormulaParser.h"

#include "FormulaFunctionTable.h"
#include "FormulaText.h"

#include <core/numbers/NumberText.h>
#include <core/numbers/Rounding.h>
#include <core/numbers/TextHelpers.h>
#include <core/text/textparsers.h>

#include <QDate>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

using namespace FormulaFunctionTable;

namespace {

// Counts the arguments after the first, so SUM accepts up to 26 values.
constexpr int maxListArguments = 25;

// x truncated towards zero, saturated to the int range.
int truncated(double x)
{
    // clamp lets a NaN through, and converting one to int is undefined, so it is caught first.
    // Otherwise 2.9 gives 2, -2.9 gives -2 and 1e12 gives 2147483647.
    if (std::isnan(x))
        return 0;
    return int(std::clamp(x, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// Position and length of a part of a text of length size, clamped as COPY does.
qsizetype clampedStart(double p, qsizetype size)
{
    // Positions count from 1, and size + 1 is allowed so that a start beyond the end yields empty
    // text. For 5 characters, 0 becomes 1 and 9 becomes 6.
    return std::clamp<qsizetype>(FormulaParser::whole(p), 1, size + 1);
}

qsizetype clampedLength(double l, qsizetype size)
{
    // For 5 characters, -1 becomes 0 and 99 becomes 5. Start and length together may still run
    // past the end; the string calls that use them stop there.
    return std::clamp<qsizetype>(FormulaParser::whole(l), 0, size);
}

qint32 today()
{
    // Dates are day numbers counted from 30 December 1899, so 1 January 1900 is 2.
    return qint32(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
}

// The n-th line (from 1) of a text whose lines end with carriage return and line feed.
QString lineOf(const QString &text, int n)
{
    if (n < 1)
        return QString();
    qsizetype start = 0;
    for (int i = 1; i < n; ++i) {
        const qsizetype end = text.indexOf(u"\r\n", start);
        if (end < 0)
            return QString();
        start = end + 2;
    }
    const qsizetype end = text.indexOf(u"\r\n", start);
    // The last line may lack a line end; a length of -1 then takes the rest of the text.
    return text.mid(start, end < 0 ? -1 : end - start);
}


// 1-based position of needle in haystack, 0 when absent or when needle is empty.
qsizetype positionOf(const QString &needle, const QString &haystack)
{
    // indexOf gives -1 when nothing is found, which becomes 0. It would find an empty needle at
    // index 0, hence the separate test.
    return needle.isEmpty() ? 0 : haystack.indexOf(needle) + 1;
}

// kind, not the values themselves, decides which field is compared, so both must hold that field.
// listFunction tests the result for exactly -1 or 1.
int order(const FormulaValue &a, const FormulaValue &b, int kind)
{
    switch (kind) {
    case FormulaValue::Text:
        return CompareCp1253(a.text, b.text);
    case FormulaValue::Date:
    case FormulaValue::Integer:
        return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
    default:
        return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
    }
}

} // namespace

// In ROUND(2.345,2) the name takes 5 characters, expression reads 2.345 and stops at the comma,
// the handler reads the 2, and the closing parenthesis is checked last.
void FormulaParser::function(FormulaValue &v)
{
    qsizetype nameLength = 0;
    // The text offered ends at m_limit, so a name cannot extend beyond the part being parsed.
    const int code = Recognise(m_text.sliced(m_pos, m_limit - m_pos), nameLength);
    if (code < 0) {
        raise(FormulaError::UnknownFunction);
        return;
    }
    moveTo(m_pos + nameLength);
    if (m_ch != u'(') {
        zeroArgumentFunction(code, v);
        return;
    }
    advance();
    expression(v);
    if (failed())
        return;
    applyFunction(code, v);
    if (!failed())
        expect(u')', FormulaError::MissingCloseParenthesis);
}

// Handles names with no parenthesis after them. DATE( goes through applyFunction instead, which
// rejects it.
void FormulaParser::zeroArgumentFunction(int code, FormulaValue &v)
{
    switch (code) {
    case FnDate:
        v = FormulaValue::fromDate(today());
        return;
    case FnTime:
        v = FormulaValue::fromText(QString());
        return;
    case FnFDate:
    case FnLDate:
        v = FormulaValue::fromDate(0);
        return;
    case FnPage:
    case FnLPage:
        callReference(code == FnPage ? 1 : 2, 0, QString(), position(), v);
        // The callback may supply a value of another kind; that becomes empty text, so PAGE and
        // LPAGE give text whenever they succeed.
        if (!failed())
            v = FormulaValue::fromText(v.kind == FormulaValue::Text ? v.text : QString());
        return;
    case FnTrue:
        v = FormulaValue::fromNumber(1.0);
        return;
    case FnFalse:
        v = FormulaValue::fromNumber(0.0);
        return;
    case FnMin:
    case FnMax:
    case FnAvg:
    case FnSum:
    case FnCount:
        statisticsForm(code, v);
        return;
    default:
        raise(FormulaError::MissingOpenParenthesis);
        return;
    }
}

void FormulaParser::statisticsForm(int code, FormulaValue &v)
{
    // MIN and its relatives without a parenthesis mean line statistics. When these are off, strict
    // checking reports the missing parenthesis, while lenient checking goes on with default
    // values.
    if (!m_s.statisticsOn && m_s.strict) {
        raise(FormulaError::MissingOpenParenthesis);
        return;
    }
    if (code == FnCount) {
        v = FormulaValue::fromNumber(m_s.recordCounter);
        return;
    }
    int n = 0;
    if (!expect(u'@', FormulaError::MissingOpenParenthesis) || !readCheckedLine(n))
        return;
    if (m_s.underEvaluation[n]) {
        raise(FormulaError::CircularReference);
        return;
    }
    FormulaSession::LineStatistics line;
    if (m_s.statisticsOn && !m_s.statistics.empty())
        line = m_s.statistics[n];
    // AVG divides by the records counted with countRecord, not by how often the line was
    // evaluated: a sum of 90 over 3 records gives 30, and no records give 0.
    double value = line.sum;
    if (code == FnMin)
        value = line.minimum;
    else if (code == FnMax)
        value = line.maximum;
    else if (code == FnAvg)
        value = m_s.recordCounter > 0 ? line.sum / m_s.recordCounter : 0.0;
    v = FormulaValue::fromNumber(value);
}

// Reads the arguments after the first, each introduced by a comma, and checks their kind. The
// limits and args leave out the one already in v: ROUND passes 0 and 1 because its second argument
// is optional. On success the current character is the one after the last argument.
bool FormulaParser::readFurther(int minimum, int maximum, int kind, Arguments &args)
{
    while (int(args.size()) < maximum && m_ch == u',') {
        advance();
        FormulaValue arg;
        expression(arg);
        if (failed())
            return false;
        if (!kindOk(arg, kind)) {
            raise(FormulaError::WrongKind);
            return false;
        }
        // Must come before the move, which may leave arg without its text.
        chargeText(arg);
        args.append(std::move(arg));
    }
    if (int(args.size()) < minimum) {
        raise(FormulaError::TooFewArguments);
        return false;
    }
    // The loop stops at a comma only when maximum is reached, so one still standing means an
    // argument too many, as in MOD(7,3,1).
    if (m_ch == u',') {
        raise(FormulaError::TooManyArguments);
        return false;
    }
    return true;
}

// Raises WrongKind after any failure of readFurther, wrong argument counts included, in addition
// to the error already raised there.
bool FormulaParser::readTextGroupFurther(int minimum, int maximum, int kind, Arguments &args)
{
    if (readFurther(minimum, maximum, kind, args))
        return true;
    raise(FormulaError::WrongKind);
    return false;
}

bool FormulaParser::requireNumber(const FormulaValue &v)
{
    if (kindOk(v, FormulaValue::Number))
        return true;
    raise(FormulaError::WrongKind);
    return false;
}

// On entry v holds the first argument and the current character is the one after it. A handler
// that succeeds must leave the parser at the closing parenthesis, which function checks.
void FormulaParser::applyFunction(int code, FormulaValue &v)
{
    switch (code) {
    case FnIf: {
        bool condition;
        if (!truthOf(v, condition)) {
            raise(FormulaError::WrongKind);
            return;
        }
        // Both branches are evaluated before one is chosen, so an error in the branch not taken
        // still fails the formula. A true condition takes args[0], a false one args[1].
        Arguments args;
        if (readFurther(2, 2, AnyKind, args))
            v = std::move(args[condition ? 0 : 1]);
        return;
    }
    case FnAbs: case FnSqrt: case FnSqr: case FnSin: case FnCos: case FnArcTan: case FnLn: case FnLog:
    case FnExp: case FnFact: case FnTrunc: case FnChar: case FnYesNo: case FnBlanks: case FnBreak:
        numberFunction(code, v);
        return;
    case FnMin: case FnMax: case FnAvg: case FnSum:
        listFunction(code, v);
        return;
    case FnCopy: case FnMid: case FnLeft: case FnRight: case FnLine: case FnConcat: case FnDelete:
    case FnInsert: case FnIncl: case FnFind: case FnMatch: case FnLength: case FnLen: case FnPos:
    case FnAscii: case FnSStrip: case FnTrim: case FnUpCase: case FnUpper: case FnDDate0: case FnDDate1:
    case FnPage: case FnLPage:
        textFunction(code, v);
        return;
    case FnRecord:
        recordFunction(v);
        return;
    case FnStr:
        strFunction(v);
        return;
    case FnVal:
        valFunction(v);
        return;
    case FnSpell: case FnDtStr: case FnDPeriod: case FnWeekDay:
        return;
    case FnRound: {
        if (!requireNumber(v))
            return;
        Arguments args;
        if (!readFurther(0, 1, FormulaValue::Number, args))
            return;
        // A missing, zero or negative count becomes 1, so ROUND(x) and ROUND(x,0) both keep one
        // decimal.
        int decimals = args.isEmpty() ? 0 : truncated(args[0].number);
        if (decimals <= 0)
            decimals = 1;
        v = FormulaValue::fromNumber(RoundDecimals(std::min(decimals, 308), v.number));
        return;
    }
    case FnMod: {
        if (!kindOk(v, FormulaValue::Number))
            return;
        Arguments args;
        if (!readFurther(1, 1, AnyKind, args))
            return;
        // Both operands are made whole before the division: MOD(7.6,3.2) works on 8 and 3 and
        // gives 2.
        const double a = std::nearbyint(v.number);
        const double b = std::nearbyint(args[0].number);
        // A zero divisor gives 0. fmod takes the sign of the dividend, so -7 and 3 give -1, and
        // adding 0.0 turns the negative zero of -6 and 3 into a plain zero.
        v = FormulaValue::fromNumber(b == 0.0 ? 0.0 : std::fmod(a, b) + 0.0);
        return;
    }
    case FnLoop:
        loopFunction(v);
        return;
    case FnToHex:
        toHexFunction(v);
        return;
    default:
        // COUNT, DATE, TIME, FDATE, LDATE, TRUE and FALSE take no arguments;
        // ESCAPE, EXACT, ISNUMBER, ISTEXT and ISBLANK are not implemented.
        raise(FormulaError::WrongKind);
        return;
    }
}

void FormulaParser::numberFunction(int code, FormulaValue &v)
{
    if (!requireNumber(v))
        return;
    const double x = v.number;
    switch (code) {
    case FnAbs: v = FormulaValue::fromNumber(std::fabs(x)); return;
    // A negative argument comes back unchanged, so SQRT(-4) gives -4 and not a NaN.
    case FnSqrt: v = FormulaValue::fromNumber(x < 0.0 ? x : std::sqrt(x)); return;
    case FnSqr: v = FormulaValue::fromNumber(x * x); return;
    case FnSin: v = FormulaValue::fromNumber(std::sin(x)); return;
    case FnCos: v = FormulaValue::fromNumber(std::cos(x)); return;
    case FnArcTan: v = FormulaValue::fromNumber(std::atan(x)); return;
    // Zero and negative arguments give 0 here and in LOG, which keeps infinity and NaN out of
    // later arithmetic.
    case FnLn: v = FormulaValue::fromNumber(x > 0.0 ? std::log(x) : 0.0); return;
    case FnLog: v = FormulaValue::fromNumber(x > 0.0 ? std::log(x) / std::log(10.0) : 0.0); return;
    case FnExp: v = FormulaValue::fromNumber(std::exp(x)); return;
    case FnTrunc: v = FormulaValue::fromNumber(std::trunc(x)); return;
    case FnFact: {
        // Arguments above 25 give the factorial of 25. For 0, 1 and negatives the loop does not
        // run and the result is 1.
        const int k = std::min(25, whole(x));
        double product = 1.0;
        for (int i = 2; i <= k; ++i)
            product *= i;
        v = FormulaValue::fromNumber(product);
        return;
    }
    case FnChar:
        v = FormulaValue::fromText(QString(Cp1253Char(uchar((whole(x) % 255) & 0xFF))));
        return;
    case FnYesNo:
        v = FormulaValue::fromText(x != 0.0 ? QStringLiteral("Ναι") : QStringLiteral("Όχι"));
        return;
    case FnBlanks: {
        // One space more than the argument: BLANKS(3) gives 4, and zero or a negative gives 1.
        // Widening before the addition keeps the largest int from overflowing.
        const qsizetype count = std::min<qsizetype>(qsizetype(std::max(truncated(x), 0)) + 1, FormulaValue::MaxText);
        v = FormulaValue::fromText(QString(count, u' '));
        return;
    }
    default: // BREAK
        return;
    }
}

// Handles the functions that take a list of values. The first argument sets the kind the others
// must have; if it is empty, they may be of any kind.
void FormulaParser::listFunction(int code, FormulaValue &v)
{
    const bool arithmetic = code == FnSum || code == FnAvg;
    // Dates need their own test because requireNumber rejects them under strict checking. MIN and
    // MAX skip it, since they also compare texts.
    if (arithmetic && v.kind != FormulaValue::Date && !requireNumber(v))
        return;
    Arguments args;
    if (!readFurther(0, maxListArguments, v.kind == FormulaValue::Empty ? AnyKind : v.kind, args))
        return;

    if (arithmetic) {
        // A date keeps its day number in the integer field, so adding up number would miss it.
        auto amount = [](const FormulaValue &x) { return x.kind == FormulaValue::Date ? double(x.integer) : x.number; };
        double total = amount(v);
        for (const FormulaValue &x : args)
            total += amount(x);
        // The first value is in v and not in args, hence the 1 added: AVG(2,4,9) divides 15 by 2 +
        // 1 and gives 5.
        v = FormulaValue::fromNumber(code == FnAvg ? total / double(args.size() + 1) : total);
        return;
    }

    int kind = v.kind;
    // The first kind that is not Empty decides how the values are compared; if there is none, they
    // are compared as numbers.
    for (const FormulaValue &x : args) {
        if (kind == FormulaValue::Empty)
            kind = x.kind;
    }
    // MIN(5,3,8) starts with 5, takes 3 because order gives -1, and keeps it against 8. Of equal
    // values the earlier one stays.
    const int wanted = code == FnMin ? -1 : 1;
    for (FormulaValue &x : args) {
        if (order(x, v, kind) == wanted)
            v = std::move(x);
    }
}

void FormulaParser::textFunction(int code, FormulaValue &v)
{
    const bool acceptsNumber = code == FnDDate0 || code == FnDDate1;
    if (acceptsNumber && v.kind == FormulaValue::Number) {
        v = FormulaValue::fromText(QString());
        return;
    }
    if (!kindOk(v, FormulaValue::Text))
        return;
    chargeText(v);

    // Keeps the first argument's text at hand after v has been overwritten with a result.
    const QString s = v.text;
    const qsizetype size = s.size();
    Arguments args;
    switch (code) {
    case FnCopy:
    case FnMid:
        if (readTextGroupFurther(2, 2, FormulaValue::Number, args)) {
            // COPY('ABCDE',2,3) starts at index 1 and gives BCD.
            const qsizetype start = clampedStart(args[0].number, size);
            v = FormulaValue::fromText(s.mid(start - 1, clampedLength(args[1].number, size)));
        }
        return;
    case FnLeft:
    case FnRight:
        if (readTextGroupFurther(1, 1, FormulaValue::Number, args)) {
            // A negative length must become 0 first, because left and right return the whole
            // string for one.
            const qsizetype length = clampedLength(args[0].number, size);
            v = FormulaValue::fromText(code == FnLeft ? s.left(length) : s.right(length));
        }
        return;
    case FnLine:
        if (readTextGroupFurther(1, 1, FormulaValue::Number, args))
            v = FormulaValue::fromText(lineOf(s, whole(args[0].number)));
        return;
    case FnConcat:
        if (readTextGroupFurther(1, maxListArguments, FormulaValue::Text, args)) {
            QString joined = s;
            for (const FormulaValue &x : args)
                AppendLimited(joined, x.text);
            v = FormulaValue::fromText(joined);
        }
        return;
    case FnDelete:
        if (readTextGroupFurther(2, 2, FormulaValue::Number, args)) {
            QString rest = s;
            // With empty text the upper bound would be 0, below the lower bound of 1, which clamp
            // does not allow. DELETE('ABCDE',2,3) leaves AE.
            if (size > 0)
                rest.remove(std::clamp<qsizetype>(whole(args[0].number), 1, size) - 1,
                            clampedLength(args[1].number, size));
            v = FormulaValue::fromText(rest);
        }
        return;
    case FnInsert:
        // The two arguments differ in kind, so they are read unchecked and tested afterwards. The
        // first argument is the text to insert, the next one the target: INSERT('X','ABC',2) gives
        // AXBC.
        if (readTextGroupFurther(2, 2, AnyKind, args)) {
            if (!kindOk(args[0], FormulaValue::Text) || !kindOk(args[1], FormulaValue::Number)) {
                raise(FormulaError::WrongKind);
                return;
            }
            QString target = args[0].text;
            const qsizetype at = clampedStart(args[1].number, target.size());
            // The target is kept whole and the inserted text is cut to the room left: a target of
            // 250 characters takes 5 more. max prevents a negative length, for which left would
            // return everything.
            target.insert(at - 1, s.left(std::max<qsizetype>(0, FormulaValue::MaxText - target.size())));
            v = FormulaValue::fromText(target);
        }
        return;
    case FnIncl:
    // The text looked for comes first: INCL('B','ABC') gives 1. POS uses the same order but gives
    // the place, so POS('C','ABC') is 3.
    case FnFind:
        if (readTextGroupFurther(1, 1, FormulaValue::Text, args))
            v = FormulaValue::fromNumber(positionOf(s, args[0].text) > 0 ? 1.0 : 0.0);
        return;
    case FnPos:
        if (readTextGroupFurther(1, 1, FormulaValue::Text, args))
            v = FormulaValue::fromNumber(double(positionOf(s, args[0].text)));
        return;
    case FnMatch:
        if (readTextGroupFurther(1, 2, AnyKind, args)) {
            if (!kindOk(args[0], FormulaValue::Text) || (args.size() > 1 && !kindOk(args[1], FormulaValue::Number))) {
                raise(FormulaError::WrongKind);
                return;
            }
            v = FormulaValue::fromNumber(MatchesWildcard(args[0].text, s) ? 1.0 : 0.0);
        }
        return;
    case FnSStrip:
        if (readTextGroupFurther(1, 2, FormulaValue::Text, args)) {
            // The characters to strip sorted once: a search per character of s.
            std::u16string strip(reinterpret_cast<const char16_t *>(args[0].text.utf16()), args[0].text.size());
            // binary_search relies on this order. SSTRIP('A1-B1','1-') leaves AB.
            std::sort(strip.begin(), strip.end());
            QString stripped;
            stripped.reserve(size);
            for (const QChar c : s) {
                if (!std::binary_search(strip.begin(), strip.end(), c.unicode()))
                    stripped.append(c);
            }
            v = FormulaValue::fromText(stripped);
        }
        return;
    case FnLength:
    case FnLen:
        v = FormulaValue::fromNumber(double(size));
        return;
    case FnAscii:
        // at(0) must not be called on empty text, which gives 0 instead.
        v = FormulaValue::fromNumber(size > 0 ? double(Cp1253Byte(s.at(0))) : 0.0);
        return;
    case FnTrim:
        v = FormulaValue::fromText(TrimControls(s));
        return;
    case FnUpCase:
    case FnUpper:
        v = FormulaValue::fromText(FormulaUpperCase(s));
        return;
    default: // DDATE0, DDATE1, PAGE and LPAGE give their text back
        v = FormulaValue::fromText(s);
        return;
    }
}

// Gives part of the current record's text. The arguments are read before the record is asked for,
// so a malformed call never reaches the callback.
void FormulaParser::recordFunction(FormulaValue &v)
{
    if (!kindOk(v, FormulaValue::Number))
        return;
    Arguments args;
    if (!readFurther(1, 1, FormulaValue::Number, args))
        return;
    FormulaValue record;
    callReference(0, 0, QString(), position(), record);
    if (failed())
        return;
    // A position or length left blank, as in RECORD(,), takes the whole record.
    const QString &text = record.text;
    // For a record ABCDEF, RECORD(4,2) starts at index 3 and gives DE.
    const qsizetype start = v.kind == FormulaValue::Empty ? 1 : clampedStart(v.number, text.size());
    const qsizetype length =
        args[0].kind == FormulaValue::Empty ? text.size() : clampedLength(args[0].number, text.size());
    v = FormulaValue::fromText(text.mid(start - 1, length));
}

void FormulaParser::strFunction(FormulaValue &v)
{
    if (v.kind != FormulaValue::Date && !requireNumber(v))
        return;
    Arguments args;
    if (!readFurther(0, 2, FormulaValue::Number, args))
        return;
    // Width defaults to 1 and is held to 1 to 80; decimals default to 0 and are held to 0 to 9.
    // STR(3.14159,8,2) formats with width 8 and 2 decimals, and a date is written as its day
    // number.
    const int width = args.size() > 0 ? std::clamp(whole(args[0].number), 1, 80) : 1;
    const int decimals = args.size() > 1 ? std::clamp(whole(args[1].number), 0, 9) : 0;
    const double value = v.kind == FormulaValue::Date ? double(v.integer) : v.number;
    v = FormulaValue::fromText(FormatFixed(value, width, decimals));
}

void FormulaParser::valFunction(FormulaValue &v)
{
    if (!kindOk(v, FormulaValue::Text)) {
        raise(FormulaError::WrongKind);
        return;
    }
    const QString digits = RemoveSpaces(v.text);
    bool separatorSeen = false;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const QChar c = digits.at(i);
        if (c >= u'0' && c <= u'9')
            continue;
        // One dot or comma is accepted in all, so 1.234,5 fails at the comma, position 6. A sign
        // fails as well.
        if ((c == u'.' || c == u',') && !separatorSeen) {
            separatorSeen = true;
            continue;
        }
        // The position counts within the text without its spaces, so '1 2x' fails at 3. It is
        // raised on the session directly because the parser's own position refers to the formula.
        m_s.raise(FormulaError::NoNumber, int(i) + 1);
        return;
    }
    v = FormulaValue::fromNumber(digits.isEmpty() ? 0.0 : TextToFloat(digits));
}

// Evaluates its second argument again and again by moving the parser back to where that argument
// starts, and joins the texts. The first evaluation checks the argument, finds its end and shows
// whether it depends on outside data; its value is used only if it does not.
void FormulaParser::loopFunction(FormulaValue &v)
{
    if (!requireNumber(v))
        return;
    if (m_ch != u',') {
        raise(FormulaError::TooFewArguments);
        return;
    }
    advance();
    const qsizetype start = m_pos;
    m_s.loopCounter = 0;
    // Comparing this count before and after an evaluation shows whether anything outside was read
    // in between.
    const quint64 readsBefore = m_s.outsideReads;
    FormulaValue first;
    expression(first);
    if (failed())
        return;
    if (!kindOk(first, FormulaValue::Text)) {
        raise(FormulaError::WrongKind);
        return;
    }
    if (m_ch == u',') {
        raise(FormulaError::TooManyArguments);
        return;
    }
    // A failed pass can stop anywhere in the argument, so the end is noted while it is known.
    const qsizetype end = m_pos;

    // Passes run only while they can change the result: until the text holds
    // its 255 characters, and one by one only while they read data references
    // or variables. A pass that reads neither sees nothing the loop counter or
    // an earlier pass changes, so every later pass gives its value again; the
    // first evaluation is such a pass when it reads neither. Passes that read
    // them are limited per evaluation (MaxLoopPasses, nested loops included).
    QString joined;
    const int passes = truncated(v.number);
    // LOOP(3,'ab') runs this from 1 to 3 and gives ababab. Without the test for empty text, a huge
    // count would loop on without joined ever growing.
    const auto repeat = [&](const FormulaValue &value, int from) {
        for (int i = from; i <= passes && joined.size() < FormulaValue::MaxText && !value.text.isEmpty(); ++i)
            joined += value.text;
    };
    if (m_s.outsideReads == readsBefore) {
        repeat(first, 1);
    } else {
        for (int i = 1; i <= passes && joined.size() < FormulaValue::MaxText; ++i) {
            // Reaching the limit is not an error: the text joined so far is the result.
            if (m_s.loopPasses >= FormulaSession::MaxLoopPasses)
                break;
            ++m_s.loopPasses;
            m_s.loopCounter = i;
            moveTo(start);
            const quint64 passReads = m_s.outsideReads;
            FormulaValue pass;
            expression(pass);
            // This must come before the error is cleared below; otherwise running out of work
            // would pass for an ordinary failed pass and the loop would go on.
            if (workExhausted()) {
                m_s.loopCounter = 0;
                raise(FormulaError::TooComplex);
                return;
            }
            const bool passFailed = failed();
            // A failed pass adds nothing and does not fail the formula; the passes after it still
            // run if this one read outside data.
            if (passFailed)
                m_s.clearError();
            else
                joined += pass.text;
            // The remaining passes would repeat this one, so its text is added for them from i + 1
            // on. If it failed, they would fail too and the loop just ends.
            if (m_s.outsideReads == passReads) {
                if (!passFailed)
                    repeat(pass, i + 1);
                break;
            }
        }
    }
    m_s.loopCounter = 0;
    // Back to just after the argument, where function expects the closing parenthesis.
    moveTo(end);
    v = FormulaValue::fromText(joined);
}

// Writes each character as its code page 1253 byte in two hexadecimal digits, with the second
// argument in front of each: TOHEX('AB','$') gives $41$42.
void FormulaParser::toHexFunction(FormulaValue &v)
{
    Arguments args;
    if (!readFurther(1, 1, FormulaValue::Text, args))
        return;
    if (!kindOk(v, FormulaValue::Text)) {
        raise(FormulaError::WrongKind);
        return;
    }
    const QString &prefix = args[0].text;
    QString hex;
    for (const QChar c : std::as_const(v.text)) {
        hex += prefix;
        // The padding keeps each byte at two digits, so a line feed gives 0A and not A.
        hex += QString::number(Cp1253Byte(c), 16).toUpper().rightJustified(2, u'0');
        if (hex.size() >= FormulaValue::MaxText)
            break;
    }
    v = FormulaValue::fromText(hex);
}
