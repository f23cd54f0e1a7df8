/*
 * Finds the built-in function whose name a text begins with. An index built on first use groups
 * the codes by initial letter, so Recognise compares only the names that share the text's first
 * letter, and table order settles which of several matches wins.
 */
#include "FormulaFunctionTable.h"

#include <array>
#include <vector>

namespace FormulaFunctionTable {

namespace {

// A name's place is its Code, so both lists must change together: DATE is entry 16, as FnDate is.
// Each name must start with A to Z, because the index is built from that letter.
constexpr std::array<std::u16string_view, CodeCount> names = {
    u"IF", u"ABS", u"SQRT", u"SQR", u"SIN", u"COS", u"ARCTAN", u"LN", u"LOG", u"EXP",
    u"FACT", u"MIN", u"MAX", u"AVG", u"SUM", u"COUNT", u"DATE", u"TIME", u"COPY", u"MID",
    u"LEFT", u"RIGHT", u"LINE", u"RECORD", u"CONCAT", u"DELETE", u"INSERT", u"INCL", u"FIND", u"MATCH",
    u"STR", u"VAL", u"LENGTH", u"LEN", u"SPELL", u"FDATE", u"LDATE", u"BREAK", u"ROUND", u"TRUNC",
    u"DTSTR", u"CHAR", u"POS", u"ASCII", u"DPERIOD", u"SSTRIP", u"TRIM", u"YESNO", u"UPCASE", u"UPPER",
    u"DDATE0", u"DDATE1", u"WEEKDAY", u"PAGE", u"LPAGE", u"ESCAPE", u"EXACT", u"ISNUMBER", u"ISTEXT", u"ISBLANK",
    u"TRUE", u"FALSE", u"MOD", u"LOOP", u"BLANKS", u"TOHEX",
};

char16_t upperAscii(char16_t c)
{
    // Letters outside a to z, Greek ones included, come back unchanged and so match no name.
    return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}

// The codes of the names starting with each capital letter, in table order.
const std::array<std::vector<int>, 26> &codesByInitial()
{
    static const auto index = [] {
        std::array<std::vector<int>, 26> byInitial;
        // Codes go in ascending, so under S the list starts 2, 3, 4: SQRT, SQR, SIN.
        for (int code = 0; code < CodeCount; ++code)
            byInitial[names[code][0] - u'A'].push_back(code);
        return byInitial;
    }();
    return index;
}

} // namespace

int Recognise(QStringView text, qsizetype &nameLength)
{
    if (text.isEmpty())
        return -1;
    const char16_t initial = upperAscii(text[0].unicode());
    if (initial < u'A' || initial > u'Z')
        return -1;
    for (const int code : codesByInitial()[initial - u'A']) {
        const std::u16string_view name = names[code];
        // Skipping names longer than the text also keeps the comparison below from reading past
        // its end.
        if (qsizetype(name.size()) > text.size())
            continue;
        bool match = true;
        // The index has already matched the first letter. What follows the name is not looked at:
        // MAXIMUM gives MAX with nameLength 3.
        for (std::size_t i = 1; i < name.size() && match; ++i)
            match = upperAscii(text[qsizetype(i)].unicode()) == name[i];
        if (match) {
            nameLength = qsizetype(name.size());
            return code;
        }
    }
    return -1;
}

} // namespace FormulaFunctionTable
