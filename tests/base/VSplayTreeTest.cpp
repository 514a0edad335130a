#include "base/VSplayTree.h"
#include "base/VIntMap.h"

#include "base/ContainerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <set>

namespace {

// A set of counted objects keyed by their id.
class CountedSet : public VSplayTree {
public:
    ~CountedSet() override { DeleteAll(); }
    int Compare(const void* key, const void* item) const override {
        const int a = *static_cast<const int*>(key);
        const int b = static_cast<const Counted*>(item)->id;
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    void DeleteItem(void* item) override { delete static_cast<Counted*>(item); }
    const void* GetItemKey(const void* item) const override {
        return &static_cast<const Counted*>(item)->id;
    }
    Counted* Find(int id) { return static_cast<Counted*>(VSplayTree::Find(&id)); }
};

std::vector<int> InOrder(CountedSet& set) {
    std::vector<int> ids;
    for (void* item = set.First(); item; item = set.Next())
        ids.push_back(static_cast<Counted*>(item)->id);
    return ids;
}

} // namespace

TEST(VSplayTree, FirstNextVisitsInAscendingOrder) {
    DestroyLog log;
    CountedSet set;
    EXPECT_EQ(nullptr, set.First());
    EXPECT_EQ(nullptr, set.Last());
    EXPECT_EQ(nullptr, set.Next());
    EXPECT_EQ(nullptr, set.Current());
    EXPECT_TRUE(set.IsEmpty());

    std::vector<int> ids(200);
    for (int i = 0; i < 200; ++i)
        ids[i] = i * 3;
    std::shuffle(ids.begin(), ids.end(), std::mt19937(7));
    for (int id : ids)
        ASSERT_TRUE(set.Insert(new Counted(id, log)));
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, InOrder(set));
    EXPECT_EQ(nullptr, set.Next()) << "still at the end";

    EXPECT_EQ(597, static_cast<Counted*>(set.Last())->id);
    EXPECT_EQ(0, static_cast<Counted*>(set.First())->id);
    EXPECT_EQ(0, static_cast<Counted*>(set.Current())->id);

    ASSERT_NE(nullptr, set.Find(300));
    EXPECT_EQ(300, static_cast<Counted*>(set.Current())->id) << "a found item becomes the root";
    EXPECT_EQ(303, static_cast<Counted*>(set.Next())->id);
    EXPECT_EQ(nullptr, set.Find(301));
}

TEST(VSplayTree, DuplicatesAreRefused) {
    DestroyLog log;
    CountedSet set;
    auto* stored = new Counted(5, log);
    ASSERT_TRUE(set.Insert(stored));
    ASSERT_TRUE(set.Insert(new Counted(2, log)));
    Counted duplicate(5, log);
    EXPECT_FALSE(set.Insert(&duplicate));
    EXPECT_EQ(stored, set.Find(5));
    EXPECT_EQ((std::vector<int>{2, 5}), InOrder(set));
    EXPECT_TRUE(log.ids.empty());
}

TEST(VSplayTree, RemoveUnlinksAndDeleteDestroysOnce) {
    DestroyLog log;
    CountedSet set;
    for (int id : {4, 1, 9, 6, 3})
        set.Insert(new Counted(id, log));

    Counted* six = set.Find(6);
    int key = 6;
    EXPECT_TRUE(set.Remove(&key));
    EXPECT_FALSE(set.Remove(&key));
    EXPECT_TRUE(log.ids.empty()) << "Remove does not destroy";
    EXPECT_EQ(nullptr, set.Find(6));
    delete six;
    log.ids.clear();

    EXPECT_TRUE(set.Delete(set.Find(4)));
    EXPECT_EQ((std::vector<int>{4}), log.ids);
    EXPECT_EQ((std::vector<int>{1, 3, 9}), InOrder(set));

    // An equal item that is not the stored one: the stored one goes, the argument stays.
    Counted nine(9, log);
    EXPECT_TRUE(set.Delete(&nine));
    EXPECT_EQ((std::vector<int>{4, 9}), log.ids);
    EXPECT_EQ(9, nine.id);
    Counted absent(8, log);
    EXPECT_FALSE(set.Delete(&absent));
    EXPECT_EQ((std::vector<int>{1, 3}), InOrder(set));
}

TEST(VSplayTree, DeleteAllDestroysEveryItemOnce) {
    DestroyLog log;
    {
        CountedSet set;
        // Ascending insertion leaves a long left spine: DeleteAll must not recurse on it.
        for (int i = 0; i < 100000; ++i)
            set.Insert(new Counted(i, log));
        set.DeleteAll();
        EXPECT_TRUE(set.IsEmpty());
        EXPECT_EQ(100000u, log.ids.size());
        set.Insert(new Counted(-1, log));
    } // the destructor empties the tree again
    std::sort(log.ids.begin(), log.ids.end());
    for (int i = -1; i < 100000; ++i)
        ASSERT_EQ(i, log.ids[i + 1]);
}

TEST(VSplayTree, MatchesAnOrderedSetUnderRandomOperations) {
    DestroyLog log;
    CountedSet set;
    std::set<int> model;
    std::mt19937 random(11);
    for (int step = 0; step < 20000; ++step) {
        const int id = static_cast<int>(random() % 500);
        switch (random() % 3) {
        case 0: {
            auto* item = new Counted(id, log);
            const bool inserted = set.Insert(item);
            ASSERT_EQ(model.insert(id).second, inserted);
            if (!inserted)
                delete item;
            break;
        }
        case 1:
            if (Counted* item = set.Find(id)) {
                ASSERT_TRUE(model.count(id));
                set.Delete(item);
                model.erase(id);
            } else {
                ASSERT_FALSE(model.count(id));
            }
            break;
        default:
            ASSERT_EQ(model.count(id) != 0, set.Find(id) != nullptr);
        }
    }
    EXPECT_EQ(std::vector<int>(model.begin(), model.end()), InOrder(set));
}

TEST(VIntMap, KeysOrderAsUnsignedNumbers) {
    VIntMap map;
    for (int key : {-1, 1, INT_MIN, 0, INT_MAX})
        EXPECT_TRUE(map.Insert(key, key / 2));
    EXPECT_FALSE(map.Insert(1, 100));
    EXPECT_EQ(0, map.Find(1)->value) << "a refused insertion changes nothing";

    std::vector<int> keys;
    for (VIntPair* pair = map.First(); pair; pair = map.Next())
        keys.push_back(pair->key);
    EXPECT_EQ((std::vector<int>{0, 1, INT_MAX, INT_MIN, -1}), keys);

    ASSERT_NE(nullptr, map.Find(-1));
    EXPECT_EQ(0, map.Find(-1)->value);
    EXPECT_TRUE(map.Delete(INT_MIN));
    EXPECT_FALSE(map.Delete(INT_MIN));
    EXPECT_EQ(nullptr, map.Find(INT_MIN));
    EXPECT_EQ(-1, map.Last()->key);
}
