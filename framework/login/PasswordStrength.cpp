/*
 * Rates a password from 1 to 100 and maps the number to a label and a colour. Score adds points
 * for length and variety, then takes some off for monotony, counting characters and neighbours
 * through predicates. MeetsMinimumRules is a separate yes or no: "abcdefg1" passes it although it
 * scores only 1.
 */
#include "PasswordStrength.h"

#include <core/security/SLib.h>
#include <core/text/textparsers.h>

#include <QCoreApplication>

#include <algorithm>
#include <functional>

namespace {

int countIf(const QString &text, const std::function<bool(QChar)> &test)
{
    return int(std::count_if(text.cbegin(), text.cend(), test));
}

// Pairs overlap: four matching characters in a row make three pairs.
int neighbourPairs(const QString &text, const std::function<bool(QChar)> &test)
{
    int pairs = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (test(text.at(i)) && test(text.at(i + 1)))
            ++pairs;
    }
    return pairs;
}

// Runs overlap as well, so "ABCD" counts twice, for ABC and BCD.
int risingCapitalRuns(const QString &text)
{
    int runs = 0;
    for (qsizetype i = 0; i + 2 < text.size(); ++i) {
        const int code = text.at(i).unicode();
        if (IsUpperLatinLetter(text.at(i)) && text.at(i + 1).unicode() == code + 1
            && text.at(i + 2).unicode() == code + 2)
            ++runs;
    }
    return runs;
}


} // namespace

int TPasswordStrength::Score(const QString &text)
{
    const int length = int(text.size());
    const int capitals = countIf(text, IsUpperLatinLetter);
    const int smalls = countIf(text, IsLowerLatinLetter);
    const int digits = countIf(text, IsDigitChar);
    const int symbols = countIf(text, IsPasswordSymbol);

    int score = 0;
    // The length points jump between bands: 7 characters give 7, 8 give 16, 9 give 27, 12 give 36
    // and 13 give 52.
    if (length < 8)
        score += length;
    else if (length == 8)
        score += 16;
    else if (length <= 12)
        score += 3 * length;
    else
        score += 4 * length;
    // Rewards the characters that are not capitals, so text made of capitals alone gains nothing
    // here.
    if (capitals > 0)
        score += 2 * (length - capitals);
    if (smalls > 0)
        score += 2 * (length - smalls);
    score += 4 * digits + 6 * symbols;

    const int missing = (digits == 0) + (symbols == 0) + (smalls == 0) + (capitals == 0) + (length < 8);
    if (missing == 0)
        score += 10;

    if (countIf(text, IsLatinLetter) == length)
        score -= length;
    if (digits == length)
        score -= length;
    score -= 3 * neighbourPairs(text, IsUpperLatinLetter);
    score -= 3 * neighbourPairs(text, IsLowerLatinLetter);
    score -= 3 * neighbourPairs(text, IsDigitChar);
    score -= 3 * risingCapitalRuns(text);
    score -= 2 * missing;

    // "Abcdef12" gets 16 for length, 14 and 6 for mixed case and 8 for digits, less 12 and 3 for
    // pairs and 2 for the missing symbol, which makes 27. Empty text falls to -10 and is raised to
    // 1.
    return std::clamp(score, 1, 100);
}

int TPasswordStrength::PasswordStrength(const QString &password)
{
    return Score(TrimControls(password));
}

bool TPasswordStrength::MeetsMinimumRules(const QString &password)
{
    return password.size() >= 8 && countIf(password, IsDigitChar) > 0 && countIf(password, IsLatinLetter) > 0
           && countIf(password, IsNonAsciiChar) == 0;
}

TPasswordStrength::TLevel TPasswordStrength::Level(int strength)
{
    // Upper bounds are inclusive: 20 is still the lowest level, 21 the next.
    if (strength <= 20)
        return {QCoreApplication::translate("TSuperVisorForm", "Πολύ αδύναμος"), QColor(0xFF, 0x00, 0x00)};
    if (strength <= 49)
        return {QCoreApplication::translate("TSuperVisorForm", "Αδύναμος"), QColor(0xFB, 0x4F, 0x04)};
    if (strength <= 65)
        return {QCoreApplication::translate("TSuperVisorForm", "Καλός"), QColor(0xA2, 0xC1, 0x24)};
    if (strength <= 80)
        return {QCoreApplication::translate("TSuperVisorForm", "Δυνατός"), QColor(0x00, 0x80, 0x00)};
    return {QCoreApplication::translate("TSuperVisorForm", "Πολύ δυνατός"), QColor(0x00, 0x62, 0xBB)};
}
