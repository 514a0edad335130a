#include "data/sql_numeric.h"

#include <cmath>

int64_t IntPower(int64_t base, int64_t exponent) {
    int64_t result = 1;
    for (int64_t i = 0; i < exponent; ++i)
        result *= base;
    return result;
}

int sql_numeric::Compare(const sql_numeric& other) const {
    if (m_value < other.m_value)
        return -1;
    if (m_value > other.m_value)
        return 1;
    return 0;
}

void sql_numeric::Split(int& sign, uint64_t& scaled, uint64_t& scaleOut) const {
    sign = m_value >= 0.0 ? 1 : -1;
    scaleOut = static_cast<uint64_t>(IntPower(10, 8));
    double magnitude = std::fabs(m_value) * static_cast<double>(scale) + 0.5;
    // 2^64 and above (and infinity) cannot be converted; saturate. NaN has no digits.
    if (std::isnan(magnitude))
        scaled = 0;
    else if (magnitude >= 18446744073709551616.0)
        scaled = UINT64_MAX;
    else
        scaled = static_cast<uint64_t>(magnitude);
}

int sql_numeric::Sign() const {
    return m_value >= 0.0 ? 1 : -1;
}

uint64_t sql_numeric::IntegerPart() const {
    int sign;
    uint64_t scaled, unit;
    Split(sign, scaled, unit);
    return scaled / unit;
}

uint64_t sql_numeric::FractionDigits(int n, int& carry) const {
    int sign;
    uint64_t scaled, unit;
    Split(sign, scaled, unit);
    carry = 0;
    uint64_t f = scaled % unit;
    uint64_t d = unit;
    if (n >= 8) {
        for (int k = 8; k < n && f <= UINT64_MAX / 10; ++k)
            f *= 10;
        return f;
    }
    for (int k = n < 0 ? 0 : n; k <= 7; ++k) {
        if (k == 7)
            f += 5;
        if (f >= d) {
            carry = 1;
            f = 0;
        } else {
            f /= 10;
            d /= 10;
        }
    }
    return f;
}
