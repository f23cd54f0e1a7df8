#pragma once

#include <QChar>
#include <QString>

// The keys of the desk calculator.
enum class TCalcKey {
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Decimal,
    Add,
    Subtract,
    Multiply,
    Divide,
    Equals,
    Percent,
    SquareRoot,
    Reciprocal,
    ChangeSign,
    Back,
    ClearEntry,
    Clear,
    MemoryClear,
    MemoryRecall,
    MemoryStore,
    MemoryAdd
};

// A desk calculator as a pocket one works: operations run left to right as
// their keys come ("2 + 3 × 4 =" gives 20), "=" again repeats the last
// operation, "%" turns the entry into a percentage of the running total for
// "+" and "−" (200 + 10 % = 220) and into a fraction for "×" and "÷"
// (50 × 10 % = 5). Division by zero, the root of a negative number or an
// overflow shows the error text until the next entry or "C".
class TCalculator final
{
public:
    // Numbers are shown with separator as their decimal mark.
    explicit TCalculator(QChar separator = u'.');

    void Press(TCalcKey key);

    // What the display shows.
    QString Display() const;
    // The number on the display (0 in the error state).
    double Value() const;
    bool HasError() const { return m_error; }
    // Whether the memory holds a number other than 0.
    bool HasMemory() const { return m_memory != 0.0; }
    // Puts a number on the display as if it was typed (a paste); false when
    // the text is not a number.
    bool Enter(const QString &text);

private:
    enum class Op { None, Add, Subtract, Multiply, Divide };

    // A cleared calculator that keeps the memory.
    TCalculator(QChar separator, double memory);

    void typeDigit(int digit);
    void typeDecimal();
    void binary(Op op);
    void equals();
    void percent();
    // Shows a computed number as a new operand; the error state when it is not finite.
    void show(double value);
    void fail();
    double apply(double left, Op op, double right);
    double current() const;

    QChar m_separator;
    // The digits being typed ('.' as decimal mark), empty when the display shows m_value.
    QString m_entry;
    double m_value = 0.0;
    double m_total = 0.0;
    Op m_pending = Op::None;
    // The display holds a new operand since the last operation key.
    bool m_fresh = true;
    Op m_lastOp = Op::None;
    double m_lastOperand = 0.0;
    double m_memory = 0.0;
    bool m_error = false;
};
