#pragma once

#include <QtGlobal>

#include <span>

// Half away from zero on the (decimals + 1)-th decimal digit of the value as it
// is stored; 2.675 gives 2.68, 0.285 gives 0.28. 0 when the scaled value does
// not fit a 64-bit integer or is not a number.
double RoundDecimals(int decimals, double value);

// RoundDecimals with the currency decimals of the program's number format.
double RoundAmount(double value);

// The rounded value times the scale (0 counts as 1), as the nearest integer:
// with the scale 10^decimals, the amount in its smallest unit.
qint32 RoundToScaledInteger(int decimals, int scale, double value);

// Splits total over the items in proportion to weights; the rounded shares add
// up to the total. Nothing is written when the weights sum to zero. shares must
// be at least as long as weights and may be the same array.
void DistributeAmount(int decimals, std::span<const double> weights, std::span<double> shares, double total);

// 1 above 0.0001, -1 below -0.0001, else 0; 0.0001 itself counts as positive.
int SignWithTolerance(double value);
