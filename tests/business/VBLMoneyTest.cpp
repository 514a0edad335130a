// The rounding of amounts to the currency's places.
#include "business/money/VBLMoney.h"
#include "business/BusinessTestValues.h"

#include <gtest/gtest.h>

TEST(VBLMoneyRounding, RoundsHalfAwayFromZeroAsTheMoneyFormatShows) {
    const struct {
        double amount, rounded;
    } cases[] = {{0.1 + 0.2, 0.3},    {2.005, 2.01},   {0.996, 1.0},     {-2.005, -2.01},
                 {1234.565, 1234.57}, {0.004999, 0.0}, {-0.0051, -0.01}, {1e9 + 0.125, 1e9 + 0.13}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.rounded, RoundMoney(c.amount)) << c.amount;
        EXPECT_EQ(M(c.amount).ToString(), M(RoundMoney(c.amount)).ToString())
            << "stored as shown: " << c.amount;
    }
    EXPECT_EQ(2.1, RoundMoney(2.05, 1));
    // Past the formatter's fixed point the double is rounded as it is.
    EXPECT_EQ(1e12 + 0.13, RoundMoney(1e12 + 0.125));
    EXPECT_EQ(0.0, RoundMoney(-0.0049));
}
