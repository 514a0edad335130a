#include "data/sql_numeric.h"

#include "data/VSQLException.h"

#include <charconv>
#include <cmath>

int64_t IntPower(int64_t base, int64_t exponent) {
    int64_t result = 1;
    for (int64_t i = 0; i < exponent; ++i)
        result *= base;
    return result;
}

std::string WholeNumberDigits(double whole) {
    // Below 10^15 a double holds every whole number, and its shortest form is its digits.
    if (whole < 1e15) {
        char text[24];
        const auto end = std::to_chars(text, text + sizeof(text), static_cast<uint64_t>(whole));
        return std::string(text, end.ptr);
    }
    // The shortest scientific text that reads back as the same double gives the digits a
    // user wrote (1e23 stays 1 and 23 zeros, where the binary value ends in ...991611392); a
    // whole number's shortest form has no more digits than its integer part, so the exponent
    // says how many zeros follow them.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof(text), whole, std::chars_format::scientific);
    std::string digits;
    const char* p = text;
    for (; p != end.ptr && *p != 'e'; ++p)
        if (*p != '.')
            digits.push_back(*p);
    int exponent = 0;
    if (p != end.ptr)
        std::from_chars(p + (p[1] == '+' ? 2 : 1), end.ptr, exponent);
    if (exponent + 1 > static_cast<int>(digits.size()))
        digits.append(static_cast<size_t>(exponent + 1) - digits.size(), '0');
    return digits;
}

int sql_numeric::Compare(const sql_numeric& other) const {
    if (m_value < other.m_value)
        return -1;
    if (m_value > other.m_value)
        return 1;
    return 0;
}

void sql_numeric::Split(int& sign, double& whole, uint64_t& fraction) const {
    if (!std::isfinite(m_value))
        throw VSQLHardException(SQL_ERROR_CANNOT_ASSIGN,
                                u"sql_numeric::Split: the value is not a finite number");
    sign = m_value >= 0.0 ? 1 : -1;
    const double magnitude = std::fabs(m_value);
    // Both parts are exact; only the rest is scaled, so no magnitude runs out of bits.
    whole = std::floor(magnitude);
    fraction = static_cast<uint64_t>((magnitude - whole) * static_cast<double>(scale) + 0.5);
    if (fraction >= scale) {
        whole += 1.0; // a rest rounds up only below 2^52, where whole + 1 is exact
        fraction = 0;
    }
}

int sql_numeric::Sign() const {
    return m_value >= 0.0 ? 1 : -1;
}

std::string sql_numeric::WholeDigits(int carry) const {
    int sign;
    double whole;
    uint64_t fraction;
    Split(sign, whole, fraction);
    return WholeNumberDigits(whole + carry);
}

uint64_t sql_numeric::FractionDigits(int n, int& carry) const {
    int sign;
    double whole;
    uint64_t f;
    Split(sign, whole, f);
    carry = 0;
    uint64_t d = scale;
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
