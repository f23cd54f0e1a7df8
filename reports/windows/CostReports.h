#pragma once

#include <QString>

// Profit over a divisor column as a percentage rounded to two decimals, the
// divisor's sum never below 0.01: "Markup %" divides by TOT_COST, "Margin %"
// by NETVALUE.
QString PercentOfSumSql(const QString &divisor);
