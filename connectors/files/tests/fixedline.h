#pragma once

#include <QString>

#include <initializer_list>
#include <utility>

// A fixed-width line of an exchange file with each text placed from its column
// (counted from 1), blanks between.
inline QString FixedLine(std::initializer_list<std::pair<int, QString>> fields)
{
    QString line;
    for (const auto &[first, text] : fields) {
        if (line.size() < first - 1 + text.size())
            line = line.leftJustified(first - 1 + int(text.size()), u' ');
        line.replace(first - 1, text.size(), text);
    }
    return line;
}
