#include "data/VSQLException.h"
#include "data/sql_numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

TEST(Numeric, IntPower) {
    EXPECT_EQ(100000000, IntPower(10, 8));
    EXPECT_EQ(1, IntPower(10, 0));
    EXPECT_EQ(1, IntPower(10, -3));
    EXPECT_EQ(-8, IntPower(-2, 3));
}

TEST(Numeric, Split) {
    int sign;
    double whole;
    uint64_t fraction;
    sql_numeric(-2.5).Split(sign, whole, fraction);
    EXPECT_EQ(-1, sign);
    EXPECT_EQ(2.0, whole);
    EXPECT_EQ(50000000u, fraction);
    sql_numeric(0.0).Split(sign, whole, fraction);
    EXPECT_EQ(1, sign);
    EXPECT_EQ(0.0, whole);
    EXPECT_EQ(0u, fraction);
    // Rounded half up at the eighth decimal, into the whole units when it reaches one.
    sql_numeric(0.123456785).Split(sign, whole, fraction);
    EXPECT_EQ(12345679u, fraction);
    sql_numeric(4.999999999).Split(sign, whole, fraction);
    EXPECT_EQ(5.0, whole);
    EXPECT_EQ(0u, fraction);
}

// Magnitudes whose count of 10^-8 units needs more than 64 bits keep every digit; infinity
// and NaN have none and are refused rather than written as some other number.
TEST(Numeric, LargeAndNonFiniteValues) {
    struct Case {
        double value;
        std::string whole;
        uint64_t twoDecimals;
    } cases[] = {
        {184467440737.25, "184467440737", 25},
        {-184467440738.5, "184467440738", 50},
        {123456789012345.75, "123456789012345", 75},
        {999999999999999.25, "999999999999999", 25},
        {1e15, "1000000000000000", 0},
        {1e23, "100000000000000000000000", 0}, // the digits written, not the binary value
        {1e20, "100000000000000000000", 0},
        {1e300, "1" + std::string(300, '0'), 0},
    };
    for (const Case& c : cases) {
        int carry = -1;
        EXPECT_EQ(c.twoDecimals, sql_numeric(c.value).FractionDigits(2, carry)) << c.whole;
        EXPECT_EQ(0, carry) << c.whole;
        EXPECT_EQ(c.whole, sql_numeric(c.value).WholeDigits()) << c.whole;
    }
    EXPECT_EQ("184467440738", sql_numeric(184467440737.999999999).WholeDigits(0));
    EXPECT_EQ("1000001", sql_numeric(1000000.5).WholeDigits(1));
    EXPECT_EQ("9007199254740992", WholeNumberDigits(9007199254740992.0));

    for (double bad : {std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity(), std::nan("")}) {
        int carry;
        EXPECT_THROW(sql_numeric(bad).FractionDigits(2, carry), VSQLHardException) << bad;
        EXPECT_THROW(sql_numeric(bad).WholeDigits(), VSQLHardException) << bad;
    }
}

// Sign, integer part and decimals with the carry, as the two- and four-decimal text forms use
// them: the text is sign, integer part + carry, decimal character, decimals.
TEST(Numeric, RoundingForText) {
    struct Case {
        double value;
        int n;
        int sign;
        const char* integer;
        uint64_t digits;
        int carry;
    } cases[] = {
        {2.005, 2, 1, "2", 1, 0},            // 2.01
        {-2.5, 2, -1, "2", 50, 0},           // -2.50
        {0.996, 2, 1, "0", 0, 1},            // 1.00
        {2.996, 2, 1, "2", 0, 1},            // 3.00
        {0.12499999999, 2, 1, "0", 13, 0},   // rounded at eight decimals first
        {0.1249, 2, 1, "0", 12, 0},          // 0.12
        {0.125, 2, 1, "0", 13, 0},           // half up
        {-0.001, 2, -1, "0", 0, 0},          // -0.00
        {1234.56789, 4, 1, "1234", 5679, 0}, // 1234.5679
        {1234.56789, 8, 1, "1234", 56789000, 0},
        {1234.56789, 10, 1, "1234", 5678900000, 0},
        {2.5, 0, 1, "2", 0, 1},        // 3 with no decimals
        {2.4, 0, 1, "2", 0, 0},        // 2
        {0.99999999, 7, 1, "0", 0, 1}, // 1.0000000
        {19.995, 2, 1, "19", 0, 1},    // 20.00
        {1e-9, 2, 1, "0", 0, 0},
    };
    for (const Case& c : cases) {
        sql_numeric v(c.value);
        int carry = -1;
        EXPECT_EQ(c.digits, v.FractionDigits(c.n, carry)) << c.value << " n=" << c.n;
        EXPECT_EQ(c.carry, carry) << c.value << " n=" << c.n;
        EXPECT_EQ(c.sign, v.Sign()) << c.value;
        EXPECT_EQ(c.integer, v.WholeDigits()) << c.value;
    }
}

TEST(Numeric, CompareAndAdd) {
    EXPECT_EQ(-1, sql_numeric(1.5).Compare(sql_numeric(2.0)));
    EXPECT_EQ(1, sql_numeric(-1.0).Compare(sql_numeric(-2.0)));
    EXPECT_EQ(0, sql_numeric(2.25).Compare(sql_numeric(2.25)));
    // Unordered values compare equal.
    EXPECT_EQ(0, sql_numeric(std::nan("")).Compare(sql_numeric(1.0)));
    sql_numeric sum(2.25);
    sum += sql_numeric(-0.75);
    EXPECT_EQ(1.5, sum.Value());
    EXPECT_EQ(0.0, sql_numeric().Value());
}
