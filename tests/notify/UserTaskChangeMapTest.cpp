// The map of the task-assignment notice: one entry per user, kept in unsigned user order,
// whose lists survive a second Add for the same user.
#include "notify/VUserTaskChangeMap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint32_t> UsersInOrder(VUserTaskChangeMap& map) {
    std::vector<uint32_t> users;
    for (auto* entry = map.First(); entry; entry = map.Next())
        users.push_back(entry->userId);
    return users;
}

std::vector<int> Tasks(const VIntPointerArray& list) {
    std::vector<int> tasks;
    for (unsigned int i = 0; i < list.GetCount(); ++i)
        tasks.push_back(list.GetWord(i));
    return tasks;
}

} // namespace

TEST(VUserTaskChangeMap, VisitsUsersInAscendingUnsignedOrder) {
    VUserTaskChangeMap map;
    EXPECT_EQ(nullptr, map.First());
    // Ids beyond the signed range sort after the small ones.
    for (uint32_t user : {7u, 3u, 4000000000u, 12u, 2147483648u})
        EXPECT_TRUE(map.Add(user));
    EXPECT_EQ((std::vector<uint32_t>{3, 7, 12, 2147483648u, 4000000000u}), UsersInOrder(map));
    EXPECT_EQ(nullptr, map.Find(8));
    ASSERT_NE(nullptr, map.Find(4000000000u));
    EXPECT_EQ(4000000000u, map.Find(4000000000u)->userId);
    // A lookup reorders the tree, never the visit.
    EXPECT_EQ((std::vector<uint32_t>{3, 7, 12, 2147483648u, 4000000000u}), UsersInOrder(map));
}

TEST(VUserTaskChangeMap, AddingAPresentUserKeepsItsLists) {
    VUserTaskChangeMap map;
    ASSERT_TRUE(map.Add(5));
    auto* entry = map.Find(5);
    ASSERT_NE(nullptr, entry);
    EXPECT_TRUE(entry->change.added.IsEmpty());
    EXPECT_TRUE(entry->change.removed.IsEmpty());
    // More tasks than the lists' first capacity.
    for (int task = 1; task <= 40; ++task)
        entry->change.added.AppendCopy(task);
    entry->change.removed.AppendCopy(99);

    EXPECT_FALSE(map.Add(5));
    entry = map.Find(5);
    ASSERT_NE(nullptr, entry);
    std::vector<int> expected;
    for (int task = 1; task <= 40; ++task)
        expected.push_back(task);
    EXPECT_EQ(expected, Tasks(entry->change.added));
    EXPECT_EQ(std::vector<int>{99}, Tasks(entry->change.removed));
    EXPECT_EQ(std::vector<uint32_t>{5}, UsersInOrder(map));
}
