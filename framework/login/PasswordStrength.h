#pragma once

#include <QColor>
#include <QString>

// How strong a supervisor password is, and whether it meets the minimum rules.
class TPasswordStrength final
{
public:
    // The word and gauge colour the strength meter shows for a score.
    struct TLevel
    {
        QString Label;
        QColor Colour;
    };

    // Score 1 to 100 of the text as typed: additions for length and character
    // classes, deductions for one-class texts, neighbouring characters of one
    // class, rising capital runs and missing requirements.
    static int Score(const QString &text);
    // The score of the password with the blanks and control characters at its two
    // ends left out, as the meter shows it.
    static int PasswordStrength(const QString &password);
    // At least 8 characters, a digit and a Latin letter, and no non-ASCII character.
    static bool MeetsMinimumRules(const QString &password);
    static TLevel Level(int strength);
};
