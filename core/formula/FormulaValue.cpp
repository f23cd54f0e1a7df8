/*
 * Builds values of each kind but Empty by setting the kind and its payload on a fresh value, so
 * the other payloads stay at their defaults.
 */
#include "FormulaValue.h"

FormulaValue FormulaValue::fromNumber(double value)
{
    FormulaValue v;
    v.kind = Number;
    v.number = value;
    return v;
}

FormulaValue FormulaValue::fromText(QString value)
{
    FormulaValue v;
    v.kind = Text;
    if (value.size() > MaxText)
        value.truncate(MaxText);
    v.text = std::move(value);
    return v;
}

FormulaValue FormulaValue::fromDate(qint32 dayNumber)
{
    FormulaValue v;
    v.kind = Date;
    v.integer = dayNumber;
    return v;
}

FormulaValue FormulaValue::fromInteger(qint32 value)
{
    FormulaValue v;
    v.kind = Integer;
    v.integer = value;
    return v;
}

FormulaValue FormulaValue::fromTextBlock(const QString &value)
{
    constexpr qsizetype partLength = 200;
    FormulaValue v;
    v.kind = TextBlock;
    // 450 characters give parts of 200, 200 and 50 and two empty ones; whatever lies past
    // character 1000 is dropped.
    for (qsizetype i = 0; i < qsizetype(v.block.size()); ++i)
        v.block[i] = value.mid(i * partLength, partLength);
    return v;
}

void FormulaValue::setNumber(double value)
{
    // A Number or Empty value is taken to hold no other payload, so it skips the reset.
    if (kind != Number && kind != Empty)
        *this = FormulaValue();
    kind = Number;
    number = value;
}
