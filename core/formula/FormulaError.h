#pragma once

#include <QString>

// Where and why a formula failed. A non-zero position is the one sign of
// failure; a failed VAL conversion has a position but neither number nor text.
struct FormulaError final
{
    enum Number : int {
        NoNumber = 0,
        CircularReference = 1,
        LineOutOfRange = 2,
        MissingOpenBracket = 3,
        MissingCloseBracket = 4,
        WrongKind = 5,
        TooManyArguments = 6,
        TooFewArguments = 7,
        MissingOpenParenthesis = 8,
        MissingCloseParenthesis = 9,
        UnknownFunction = 10,
        BadFunctionReference = 11,
        MissingDecimals = 12,
        MissingDot = 13,
        NotRecognised = 14,
        BadReference = 15,
        MissingBackslash = 16,
        MissingQuote = 17,
        TextLineReference = 19,
        CommandLineReference = 20,
        EndOfLine = 21,
        // Deeper nesting or more work than any print form needs (a formula that
        // would otherwise hold the program for minutes or overflow the stack).
        TooComplex = 22,
    };

    int number = NoNumber;
    int position = 0; // 1-based index of the character in the text being scanned
    QString text;

    bool failed() const { return position != 0; }

    // The message of an error number; empty for NoNumber and unknown numbers.
    static QString textOf(int number);
};
