#pragma once

#include <core/data/displayformat.h>

// The program's number format (decimal ",", thousands ".", the currency
// decimals) is the one of the display formats; these names read and set it.
using NumberFormat = FormatSettings;

inline const NumberFormat &ProgramNumberFormat()
{
    return ProgramFormatSettings();
}

inline void SetProgramNumberFormat(const NumberFormat &format)
{
    ProgramFormatSettings() = format;
}
