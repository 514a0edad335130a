/*
 * Checks a set that owns its objects, finds them by an int key and also hands them out by
 * position. The objects write their id to a DestroyLog when they are destroyed, so the tests can
 * tell what was freed and when. Reads by position are mixed with insertions and removals, because
 * the order must follow each change.
 */
#include "base/VKeyedObjectSet.h"

#include "base/ContainerTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

class CountedKeyedSet : public VKeyedObjectSet {
public:
    ~CountedKeyedSet() override { RemoveAll(); }
    void DestroyObject(void* object) override { delete static_cast<Counted*>(object); }
    bool Add(int key, DestroyLog& log) {
        // The set takes ownership only if Insert succeeds. After a refusal the object must be
        // deleted here, which is why a duplicate key leaves its id in the log.
        auto* object = new Counted(key, log);
        if (Insert(key, object))
            return true;
        delete object;
        return false;
    }
    // The index must be below the count, since GetAt gives null beyond it and the result is
    // dereferenced.
    int IdAt(unsigned int index) { return static_cast<Counted*>(GetAt(index))->id; }
};

} // namespace

TEST(VKeyedObjectSet, PositionsFollowUnsignedKeyOrder) {
    DestroyLog log;
    {
        CountedKeyedSet set;
        EXPECT_EQ(nullptr, set.GetAt(0));
        // Compared as unsigned, -2 is 0xFFFFFFFE, so the order is 10, 20, 30, -2.
        for (int key : {30, -2, 10, 20})
            EXPECT_TRUE(set.Add(key, log));
        EXPECT_FALSE(set.Add(10, log));
        EXPECT_EQ((std::vector<int>{10}), log.ids) << "a refused object stays the caller's";
        log.ids.clear();

        ASSERT_EQ(4u, set.GetCount());
        EXPECT_EQ(10, set.IdAt(0));
        EXPECT_EQ(20, set.IdAt(1));
        EXPECT_EQ(-2, set.IdAt(3));
        EXPECT_EQ(nullptr, set.GetAt(4));

        // Changes after a read show at the next read.
        set.Add(15, log);
        // INT_MIN is 0x80000000 as unsigned. The order becomes 10, 15, 20, 30, INT_MIN, -2, and
        // removing 20 later brings 30 to position 2.
        set.Add(INT_MIN, log);
        EXPECT_EQ(15, set.IdAt(1));
        EXPECT_EQ(INT_MIN, set.IdAt(4));
        EXPECT_TRUE(set.Remove(20));
        EXPECT_FALSE(set.Remove(20));
        EXPECT_EQ((std::vector<int>{20}), log.ids);
        EXPECT_EQ(30, set.IdAt(2));
        EXPECT_EQ(nullptr, set.GetAt(5));

        EXPECT_EQ(15, static_cast<Counted*>(set.Find(15))->id);
        EXPECT_EQ(nullptr, set.Find(16));
        EXPECT_TRUE(set.Contains(-2));
        log.ids.clear();
    }
    // Sorted first so that the test does not depend on the order of destruction.
    std::sort(log.ids.begin(), log.ids.end());
    EXPECT_EQ((std::vector<int>{INT_MIN, -2, 10, 15, 30}), log.ids);
}

TEST(VKeyedObjectSet, RemoveAllEmptiesSetAndIndex) {
    DestroyLog log;
    CountedKeyedSet set;
    set.Add(1, log);
    set.Add(2, log);
    // This read comes before RemoveAll so that positions have already been in use; a stale one
    // would still lead to a destroyed object.
    EXPECT_EQ(1, set.IdAt(0));
    set.RemoveAll();
    EXPECT_EQ(2u, log.ids.size());
    EXPECT_EQ(0u, set.GetCount());
    EXPECT_EQ(nullptr, set.GetAt(0));
    set.Add(3, log);
    EXPECT_EQ(3, set.IdAt(0));
}
