/*
 * Holds the state of a desk calculator and changes it key by key through Press. The number on
 * display is either typed text in m_entry or, when that is empty, m_value; current() hides the
 * difference. An operator key stores the left operand in m_total and itself in m_pending, and the
 * calculation happens at the next operator or at "=". m_fresh tells whether a new operand has come
 * since. An error stays until Press or Enter rebuilds the object, keeping only the separator and
 * the memory.
 */
#include "Calculator.h"

#include "NumberText.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// Digits an entry may hold, as many as a double keeps exactly.
constexpr int maxDigits = 15;

} // namespace

TCalculator::TCalculator(QChar separator)
    : m_separator(separator)
{
}

void TCalculator::Press(TCalcKey key)
{
    if (m_error && key != TCalcKey::MemoryClear) {
        // The comparison relies on the digits and Decimal being the first keys of the enum.
        // MemoryClear skips this block: it empties the memory and leaves the error showing.
        const bool startsAnew = key <= TCalcKey::Decimal || key == TCalcKey::Clear
            || key == TCalcKey::ClearEntry || key == TCalcKey::MemoryRecall;
        if (!startsAnew)
            return;
        *this = TCalculator(m_separator, m_memory);
    }
    switch (key) {
    case TCalcKey::Decimal:
        typeDecimal();
        break;
    case TCalcKey::Add:
        binary(Op::Add);
        break;
    case TCalcKey::Subtract:
        binary(Op::Subtract);
        break;
    case TCalcKey::Multiply:
        binary(Op::Multiply);
        break;
    case TCalcKey::Divide:
        binary(Op::Divide);
        break;
    case TCalcKey::Equals:
        equals();
        break;
    case TCalcKey::Percent:
        percent();
        break;
    case TCalcKey::SquareRoot:
        if (current() < 0)
            fail();
        else
            show(std::sqrt(current()));
        break;
    case TCalcKey::Reciprocal:
        if (current() == 0.0)
            fail();
        else
            show(1.0 / current());
        break;
    case TCalcKey::ChangeSign:
        // A computed number is negated directly, typed text by its sign character. A plain "0"
        // gets no sign, but "0." becomes "-0.".
        if (m_entry.isEmpty())
            m_value = -m_value;
        else if (m_entry.startsWith(u'-'))
            m_entry.remove(0, 1);
        else if (m_entry != u"0")
            m_entry.prepend(u'-');
        break;
    case TCalcKey::Back:
        // Only typed digits can be taken back; a result stays as it is. "-5" would leave a bare
        // "-", so it becomes "0".
        if (!m_entry.isEmpty()) {
            m_entry.chop(1);
            if (m_entry.isEmpty() || m_entry == u"-")
                m_entry = QStringLiteral("0");
        }
        break;
    case TCalcKey::ClearEntry:
        // m_total and m_pending are kept, so 5 + 3 CE 4 = gives 9.
        m_entry = QStringLiteral("0");
        m_fresh = true;
        break;
    case TCalcKey::Clear:
        *this = TCalculator(m_separator, m_memory);
        break;
    case TCalcKey::MemoryClear:
        m_memory = 0.0;
        break;
    case TCalcKey::MemoryRecall:
        show(m_memory);
        break;
    case TCalcKey::MemoryStore:
        m_memory = current();
        // With the entry empty, the next digit starts a new number instead of extending the stored
        // one.
        m_entry.clear();
        m_value = m_memory;
        break;
    case TCalcKey::MemoryAdd:
        m_memory += current();
        // Must come before the entry is cleared, or current() would return the old m_value.
        m_value = current();
        m_entry.clear();
        break;
    default:
        // Needs Digit0 to Digit9 to be consecutive in the enum. A new key without its own case
        // would land here as a digit.
        typeDigit(int(key) - int(TCalcKey::Digit0));
        break;
    }
}

TCalculator::TCalculator(QChar separator, double memory)
    : m_separator(separator)
    , m_memory(memory)
{
}

QString TCalculator::Display() const
{
    if (m_error)
        return QCoreApplication::translate("TCalculator", "Σφάλμα");
    // Typed text is shown as it stands, so "1.50" keeps its final zero and "3." its mark.
    if (!m_entry.isEmpty())
        return QString(m_entry).replace(u'.', m_separator);
    return FloatToStrWithSeparator(m_value == 0.0 ? 0.0 : m_value, m_separator);
}

double TCalculator::Value() const
{
    return m_error ? 0.0 : current();
}

bool TCalculator::Enter(const QString &text)
{
    bool ok = false;
    const double value = QString(text.trimmed()).replace(u',', u'.').toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    if (m_error)
        *this = TCalculator(m_separator, m_memory);
    show(value);
    return true;
}

void TCalculator::typeDigit(int digit)
{
    // After an operator, "=" or a shown result, the digit starts a new number.
    if (m_entry.isEmpty() || !m_fresh) {
        m_entry = QStringLiteral("0");
        m_fresh = true;
    }
    qsizetype digits = 0;
    for (const QChar c : std::as_const(m_entry))
        digits += c.isDigit() ? 1 : 0;
    if (digits >= maxDigits)
        return;
    const bool negative = m_entry.startsWith(u'-');
    // A lone zero is replaced so that no leading zero stays: "0" then 5 gives "5", "-0" then 5
    // gives "-5".
    if (m_entry == u"0" || m_entry == u"-0")
        m_entry = negative ? QStringLiteral("-") : QString();
    m_entry.append(QChar(u'0' + digit));
}

void TCalculator::typeDecimal()
{
    if (m_entry.isEmpty() || !m_fresh) {
        m_entry = QStringLiteral("0");
        m_fresh = true;
    }
    if (!m_entry.contains(u'.'))
        m_entry.append(u'.');
}

void TCalculator::binary(Op op)
{
    // In 2 + 3 × the second operator first turns m_total into 5. Without a new operand nothing is
    // calculated and the operator is merely exchanged: 5 + × 2 = gives 10.
    const double operand = current();
    if (m_pending == Op::None)
        m_total = operand;
    else if (m_fresh)
        m_total = apply(m_total, m_pending, operand);
    if (m_error)
        return;
    m_entry.clear();
    m_value = m_total;
    m_pending = op;
    m_fresh = false;
}

void TCalculator::equals()
{
    double result;
    // Operator and operand are remembered for repeated "=": 2 + 3 = gives 5, and the next "=" adds
    // 3 again for 8. If no second operand was typed, the display serves as one, so 5 + = gives 10.
    if (m_pending != Op::None) {
        m_lastOp = m_pending;
        m_lastOperand = current();
        result = apply(m_total, m_pending, m_lastOperand);
    } else if (m_lastOp != Op::None) {
        result = apply(current(), m_lastOp, m_lastOperand);
    } else {
        result = current();
    }
    if (m_error)
        return;
    m_pending = Op::None;
    m_entry.clear();
    m_value = result;
    m_fresh = false;
}

void TCalculator::percent()
{
    const double entry = current();
    // The result becomes the right operand and the operation stays pending: 80 − 25 % shows 20,
    // and "=" then gives 60.
    if (m_pending == Op::Add || m_pending == Op::Subtract)
        show(m_total * entry / 100.0);
    else
        show(entry / 100.0);
}

void TCalculator::show(double value)
{
    if (!std::isfinite(value)) {
        fail();
        return;
    }
    m_entry.clear();
    m_value = value;
    m_fresh = true;
}

void TCalculator::fail()
{
    m_error = true;
    m_entry.clear();
    m_pending = Op::None;
    m_lastOp = Op::None;
}

// On failure the returned number is meaningless, so callers must test m_error before they store
// it.
double TCalculator::apply(double left, Op op, double right)
{
    double result = left;
    switch (op) {
    case Op::None:
        result = right;
        break;
    case Op::Add:
        result = left + right;
        break;
    case Op::Subtract:
        result = left - right;
        break;
    case Op::Multiply:
        result = left * right;
        break;
    case Op::Divide:
        if (right == 0.0) {
            fail();
            return 0.0;
        }
        result = left / right;
        break;
    }
    if (!std::isfinite(result))
        fail();
    return result;
}

double TCalculator::current() const
{
    return m_entry.isEmpty() ? m_value : m_entry.toDouble();
}
