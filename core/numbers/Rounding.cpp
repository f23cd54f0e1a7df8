#include "Rounding.h"

#include "NumberFormat.h"

#include <cmath>
#include <cstdint>

double RoundDecimals(int decimals, double value)
{
    // Each step is rounded to a double before the next, so the digit read below
    // is the one of the stored value: 2.675 scales to exactly 2675, 1.005 to
    // just under 1005.
    double scaled = value;
    for (int i = 0; i <= decimals; ++i)
        scaled = scaled * 10.0;

    constexpr double int64Limit = 9223372036854775808.0;
    if (!std::isfinite(scaled) || scaled >= int64Limit || scaled < -int64Limit)
        return 0.0;

    const std::int64_t truncated = static_cast<std::int64_t>(scaled);
    const std::int64_t digit = std::abs(truncated % 10);
    std::int64_t quotient = truncated / 10;
    if (digit >= 5)
        quotient += scaled >= 0.0 ? 1 : -1;

    double result = static_cast<double>(quotient);
    for (int i = 1; i <= decimals; ++i)
        result = result / 10.0;
    return result;
}

double RoundAmount(double value)
{
    return RoundDecimals(ProgramNumberFormat().currencyDecimals, value);
}

qint32 RoundToScaledInteger(int decimals, int scale, double value)
{
    const double scaled = RoundDecimals(decimals, value) * (scale == 0 ? 1 : scale);
    return static_cast<qint32>(std::llrint(scaled));
}

void DistributeAmount(int decimals, std::span<const double> weights, std::span<double> shares, double total)
{
    Q_ASSERT(shares.size() >= weights.size());
    double sum = 0.0;
    for (const double weight : weights)
        sum += weight;
    if (SignWithTolerance(sum) == 0)
        return;

    double remainingTotal = total;
    double remainingWeight = sum;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const double weight = weights[i];
        const double share = SignWithTolerance(remainingWeight) != 0 ? weight * remainingTotal / remainingWeight
                                                                     : weight * total / sum;
        const double rounded = RoundDecimals(decimals, share);
        shares[i] = rounded;
        remainingTotal -= rounded;
        remainingWeight -= weight;
    }
}

int SignWithTolerance(double value)
{
    // The thresholds are 0.0001 held in extended precision, just below the
    // double nearest to 0.0001; for doubles that is the same as comparing with
    // that double inclusively.
    constexpr double tolerance = 0.0001;
    if (value >= tolerance)
        return 1;
    if (value <= -tolerance)
        return -1;
    return 0;
}
