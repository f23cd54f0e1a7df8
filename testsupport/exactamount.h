#pragma once

#include <QString>
#include <QtGlobal>

#include <cmath>
#include <cstdlib>

// Exact amounts for the tests' own computations of what the program computes in
// doubles: rationals over 128-bit integers (numerator, denominator above 0, kept
// reduced), enough for a document's quantities, prices, percents and VAT
// divisors. A test works its figures out here, never with the program's code,
// and compares.
class TExact
{
public:
    TExact() = default;
    // units / 10^decimals.
    static TExact Decimal(qint64 units, int decimals)
    {
        __int128 d = 1;
        for (int i = 0; i < decimals; ++i)
            d *= 10;
        return TExact(units, d);
    }
    static TExact Whole(qint64 value) { return TExact(value, 1); }
    // A double that holds a decimal of at most `decimals` digits (a stored or
    // generated amount), read as that decimal.
    static TExact OfDecimalDouble(double value, int decimals)
    {
        return Decimal(std::llround(value * std::pow(10.0, decimals)), decimals);
    }

    friend TExact operator+(TExact a, TExact b)
    {
        return TExact(a.m_n * b.m_d + b.m_n * a.m_d, a.m_d * b.m_d);
    }
    friend TExact operator-(TExact a, TExact b)
    {
        return TExact(a.m_n * b.m_d - b.m_n * a.m_d, a.m_d * b.m_d);
    }
    friend TExact operator*(TExact a, TExact b) { return TExact(a.m_n * b.m_n, a.m_d * b.m_d); }
    friend TExact operator/(TExact a, TExact b) { return TExact(a.m_n * b.m_d, a.m_d * b.m_n); }
    TExact operator-() const { return TExact(-m_n, m_d); }
    TExact &operator+=(TExact b) { return *this = *this + b; }
    TExact &operator-=(TExact b) { return *this = *this - b; }
    friend bool operator==(TExact a, TExact b) { return a.m_n == b.m_n && a.m_d == b.m_d; }
    friend bool operator<(TExact a, TExact b) { return a.m_n * b.m_d < b.m_n * a.m_d; }
    int Sign() const { return m_n > 0 ? 1 : m_n < 0 ? -1 : 0; }
    bool IsZero() const { return m_n == 0; }

    // Rounded to `decimals` half away from zero, in units of 10^-decimals. A value
    // exactly on a half (the program rounds the double it holds, which may lie on
    // either side of it) has the other neighbour as its second admissible answer.
    struct TRounded
    {
        qint64 Units = 0;
        bool Tie = false;
        qint64 Other = 0;
        bool Admits(qint64 units) const { return units == Units || (Tie && units == Other); }
    };
    TRounded Round(int decimals) const
    {
        __int128 scale = 1;
        for (int i = 0; i < decimals; ++i)
            scale *= 10;
        const __int128 n = m_n * scale;
        const __int128 magnitude = n < 0 ? -n : n;
        const __int128 whole = magnitude / m_d;
        const __int128 rest2 = (magnitude % m_d) * 2;
        TRounded r;
        const __int128 up = rest2 >= m_d ? whole + 1 : whole;
        r.Tie = rest2 == m_d;
        const __int128 other = whole;
        r.Units = qint64(n < 0 ? -up : up);
        r.Other = qint64(n < 0 ? -other : other);
        return r;
    }
    // Rounded as Round, the tie taken the way `preferred` took it when it is one of
    // the admissible answers.
    TExact RoundedLike(int decimals, double preferred) const
    {
        const TRounded r = Round(decimals);
        const qint64 program = std::llround(preferred * std::pow(10.0, decimals));
        return Decimal(r.Admits(program) ? program : r.Units, decimals);
    }
    // The value in units of 10^-decimals, when it has no finer digits.
    qint64 Units(int decimals) const { return Round(decimals).Units; }
    QString Text(int decimals) const
    {
        const qint64 units = Units(decimals);
        const qint64 scale = qint64(std::pow(10.0, decimals));
        return QStringLiteral("%1%2.%3")
            .arg(units < 0 ? QStringLiteral("-") : QString())
            .arg(std::llabs(units) / scale)
            .arg(std::llabs(units) % scale, decimals, 10, QLatin1Char('0'));
    }

private:
    TExact(__int128 n, __int128 d)
    {
        if (d < 0) {
            n = -n;
            d = -d;
        }
        const __int128 g = Gcd(n < 0 ? -n : n, d);
        m_n = g > 1 ? n / g : n;
        m_d = g > 1 ? d / g : d;
    }
    static __int128 Gcd(__int128 a, __int128 b)
    {
        while (b != 0) {
            const __int128 t = a % b;
            a = b;
            b = t;
        }
        return a == 0 ? 1 : a;
    }
    __int128 m_n = 0;
    __int128 m_d = 1;
};
