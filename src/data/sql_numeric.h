// The exact-looking number of NUMERIC and MONEY datums.
//
// It is held, compared and added as a double. Only its text form treats it as a fixed-point
// number: Split parts the magnitude into its whole units (exact, as a double holds them) and
// the rest rounded half up to eight decimals, and FractionDigits rounds that rest to fewer
// decimals with integer arithmetic, so the formatter decides the rounding once and carries it
// into the whole units (2.005 shows as 2.01 at two decimals, 0.996 as 1.00). Every finite
// value has a text form; infinity and NaN have none and are refused.
#pragma once

#include <cstdint>
#include <string>

// base to the power exponent by repeated multiplication; 1 for an exponent of 0 or less.
int64_t IntPower(int64_t base, int64_t exponent);

// The decimal digits of a whole, non-negative, finite double: the shortest that read back as
// the same double ("1e20" gives "100000000000000000000").
std::string WholeNumberDigits(double whole);

class sql_numeric {
public:
    // 10^8: the decimals are kept in units of 10^-8.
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

    // sign: 1 for a value >= 0.0, else -1. whole: the whole units of the magnitude after
    // rounding at eight decimals; fraction: the rest in units of 10^-8 (below 10^8). Throws
    // VSQLHardException 267 for infinity and NaN, which have no digits.
    void Split(int& sign, double& whole, uint64_t& fraction) const;
    int Sign() const;
    // The digits of the whole units plus carry (0 or 1, from FractionDigits).
    std::string WholeDigits(int carry = 0) const;
    // The first n decimals of the rounded magnitude as an integer, the next decimal rounding
    // half up. When that rounding reaches the next whole number, carry is 1 and the result 0.
    uint64_t FractionDigits(int n, int& carry) const;

private:
    double m_value = 0.0;
};
