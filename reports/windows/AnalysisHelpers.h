#pragma once

#include <QString>

// The sum of the eight VAT-class columns of a document header, as
// "(R.<column>1+...+R.<column>8)" (RC_TOTNV: net values, RC_TOTFV: VAT).
QString HeaderClassSum(const char *column);
