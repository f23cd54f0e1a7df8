/*
 * Finds the item or card behind a code by trying the code as received, then without leading zeros,
 * then with zeros added in front. Each pass reads the rules afresh and picks the look-ups by the
 * kind found, so the reading handed back belongs to the last text tried.
 */
#include "ItemCodeSearch.h"

#include <core/numbers/NumberText.h>
#include <core/numbers/Rounding.h>

namespace {

// The number in the five characters from position 7 (0-based) of a code, 0
// when they are not one.
double EmbeddedNumber(const QString &code)
{
    const QString digits = code.mid(7, 5);
    return IsNumericText(digits, false) ? digits.toDouble() : 0.0;
}

} // namespace

TCodeReading ReadCodeByRules(const std::vector<TBarcodeRule> &rules, const QString &code)
{
    TCodeReading reading;
    // The order of the rules matters: with "2" ahead of "21", the longer prefix is never reached.
    for (const TBarcodeRule &rule : rules) {
        if (rule.Prefix.isEmpty() || !code.startsWith(rule.Prefix))
            continue;
        reading.Kind = rule.Type;
        // For 2112345012509 the embedded digits are 01250; a factor of 0.001 gives a weight of
        // 1.25.
        if (rule.Type == 1)
            reading.Weight = EmbeddedNumber(code) * rule.Factor;
        else if (rule.Type == 2)
            reading.Value = RoundAmount(EmbeddedNumber(code) * rule.Factor);
        break;
    }
    return reading;
}

double CodeAmount(const TCodeReading &reading, double price)
{
    if (reading.Kind == 1)
        return RoundAmount(reading.Weight * price);
    if (reading.Kind == 2)
        return reading.Value;
    return price;
}

bool SearchItemCode(const QString &code, const std::vector<TBarcodeRule> &rules, const TCodeLookups &lookups,
                    TCodeReading &reading)
{
    QString text = code;
    for (int pass = 0;; ++pass) {
        reading = text.size() > 11 ? ReadCodeByRules(rules, text) : TCodeReading();
        bool found = false;
        switch (reading.Kind) {
        case 1:
        case 2:
            // The item code is the five characters just before the embedded number; failing that,
            // a barcode starting with the first seven will do.
            found = lookups.FindItem(text.mid(2, 5), true) || lookups.FindItem(text.left(7), false);
            break;
        case 4:
            found = lookups.FindCard && lookups.FindCard(text);
            break;
        default:
            found = lookups.FindItem(text, true);
            // Only the code as received gets these looser matches; later passes need an exact one.
            if (!found && pass == 0) {
                if (text.size() == 12)
                    found = lookups.FindItem(text, false);
                else if (text.size() == 13)
                    found = lookups.FindItem(text.left(12), true);
            }
            break;
        }
        if (found)
            return true;
        // "0012" is tried as "0012", "12", "012" and so on up to 13 characters. The text grows by
        // one each pass, so the length check ends the loop.
        if (pass > 0) {
            text.prepend(u'0');
        } else {
            qsizetype zeros = 0;
            while (zeros < text.size() && text.at(zeros) == u'0')
                ++zeros;
            text.remove(0, zeros);
        }
        if (text.size() >= 14)
            return false;
    }
}
