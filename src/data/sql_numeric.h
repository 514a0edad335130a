// The exact-looking number of NUMERIC and MONEY datums.
//
// It is held, compared and added as a double. Only its text form treats it as a fixed-point
// number: Split rounds the magnitude half up to eight decimals once, as a 64-bit count of
// 10^-8 units, and FractionDigits rounds that count to fewer decimals with integer arithmetic,
// so the formatter decides the rounding once and carries it into the integer part
// (2.005 shows as 2.01 at two decimals, 0.996 as 1.00).
#pragma once

#include <cstdint>

// base to the power exponent by repeated multiplication; 1 for an exponent of 0 or less.
int64_t IntPower(int64_t base, int64_t exponent);

class sql_numeric {
public:
    // 10^8: the text form works in units of 10^-8.
    static constexpr uint64_t scale = 100000000;

    constexpr sql_numeric() = default;
    constexpr sql_numeric(double value) : m_value(value) {}

    double Value() const { return m_value; }
    void SetValue(double value) { m_value = value; }

    // -1 when less, 1 when greater, otherwise 0 (so two unordered values compare equal).
    int Compare(const sql_numeric& other) const;
    bool operator==(const sql_numeric& other) const { return Compare(other) == 0; }
    bool operator!=(const sql_numeric& other) const { return Compare(other) != 0; }
    bool operator<(const sql_numeric& other) const { return Compare(other) < 0; }
    sql_numeric& operator+=(const sql_numeric& other) {
        m_value += other.m_value;
        return *this;
    }

    // sign: 1 for a value >= 0.0, else -1. scaled: |value| rounded half up to eight decimals,
    // in units of 10^-8 (a magnitude too large for 64 bits gives the largest count, a value
    // that is not a number gives 0). scaleOut: 10^8.
    void Split(int& sign, uint64_t& scaled, uint64_t& scaleOut) const;
    int Sign() const;
    // The whole units of the rounded magnitude (without the carry of FractionDigits).
    uint64_t IntegerPart() const;
    // The first n decimals of the rounded magnitude as an integer, the next decimal rounding
    // half up. When that rounding reaches the next whole number, carry is 1 and the result 0.
    uint64_t FractionDigits(int n, int& carry) const;

private:
    double m_value = 0.0;
};
