// The rights mask of approval requests and history rows.
#include "business/approval/VBLApproverPermissions.h"

#include <gtest/gtest.h>

TEST(VBLAccessMask, TestAddAndClear) {
    VBLAccessMask mask(0x3);
    EXPECT_TRUE(mask.Test(0x2));
    EXPECT_FALSE(mask.Test(0x6));
    EXPECT_TRUE(mask.Test(0));
    mask.Add(VBLAccessMask(0x200000));
    EXPECT_EQ(0x200003u, mask.GetMask());
    mask.Clear();
    EXPECT_EQ(0u, mask.GetMask());
}
