#pragma once

#include <QString>

#include <array>

// The value of a formula, a formula line or a function argument. A fresh value
// is Empty with a zero payload; wherever the language checks a kind, an Empty
// value passes and counts as the number 0 or the empty text.
struct FormulaValue final
{
    enum Kind : quint8 {
        Empty = 0,
        Number = 1,
        Text = 2,
        Date = 3,      // day number, day 0 = 30 December 1899
        Integer = 4,
        TextBlock = 5, // up to five printed lines of a long field
    };

    // The longest text a value holds.
    static constexpr qsizetype MaxText = 255;

    Kind kind = Empty;
    double number = 0.0;
    qint32 integer = 0; // the day number of a Date, the value of an Integer
    QString text;
    std::array<QString, 5> block;

    static FormulaValue fromNumber(double value);
    // The text cut to MaxText characters.
    static FormulaValue fromText(QString value);
    static FormulaValue fromDate(qint32 dayNumber);
    static FormulaValue fromInteger(qint32 value);
    // Characters 1-200, 201-400, 401-600, 601-800 and 801-1000 of a long text.
    static FormulaValue fromTextBlock(const QString &value);

    // Makes the value the Number value, dropping any other payload.
    void setNumber(double value);
};
