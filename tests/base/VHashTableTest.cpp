/*
 * Exercises a hash table that keeps its entries in one slot array and resolves collisions by
 * moving on to the next slot. NumberTable makes the hash predictable, so the tests can state the
 * exact slot an entry must occupy before and after a removal. It stores key + 1 as the value, and
 * its DeleteItem records the key instead of freeing anything, which shows what the table
 * destroyed. A long random run compares the table with a std::set.
 */
#include "base/VHashTable.h"

#include "base/Exception.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

using Vantrel::Exception;

namespace {

// Keys are numbers carried in the key pointer; the hash is the key divided by 1000, so the
// test chooses each key's home slot (key / 1000 modulo the capacity) and builds collisions.
class NumberTable : public VHashTable {
public:
    explicit NumberTable(unsigned int capacity = 0) : VHashTable(capacity) {}
    // RemoveAll must run in this destructor: once the base destructor is running, a virtual call
    // no longer reaches the DeleteItem override here.
    ~NumberTable() override { RemoveAll(); }

    void DeleteItem(Entry* entry) override { deleted.push_back(Number(entry->key)); }
    bool Equals(const void* a, const void* b) const override { return a == b; }
    int Hash(const void* key) const override { return static_cast<int>(Number(key) / 1000); }

    static uintptr_t Number(const void* key) { return reinterpret_cast<uintptr_t>(key); }
    // Number 0 normally becomes a null pointer, and several tests insert it, so the table has to
    // treat a null key like other keys and cannot use it to mark a free slot.
    static void* Key(uintptr_t n) { return reinterpret_cast<void*>(n); }

    bool Add(uintptr_t n) { return Insert(Key(n), Key(n + 1)); }
    // Compares the value too, so an entry that was moved without its own value counts as missing.
    bool Has(uintptr_t n) {
        Entry* entry = FindValue(Key(n));
        return entry && Number(entry->value) == n + 1;
    }
    // Gives ~0u when the key is absent, a number no slot in these small tables can have.
    unsigned int SlotOf(uintptr_t n) {
        unsigned int slot = ~0u;
        return Find(Key(n), slot) ? slot : ~0u;
    }

    // Every entry must be reached from its home slot without passing a free slot.
    ::testing::AssertionResult ProbeRunsIntact() const {
        // Walks from an entry's home slot to the slot it is in. With 64 slots, an entry of hash 62
        // sitting in slot 0 is checked across 62 and 63; a free slot there would end a lookup
        // before it got to the entry.
        for (unsigned int slot = 0; slot < GetCapacity(); ++slot) {
            const Entry* entry = GetEntryAt(slot);
            if (!entry)
                continue;
            for (unsigned int s = static_cast<unsigned int>(entry->hash) % GetCapacity(); s != slot;
                 s = (s + 1) % GetCapacity()) {
                if (!GetEntryAt(s))
                    return ::testing::AssertionFailure()
                           << "key " << Number(entry->key) << " in slot " << slot
                           << " is cut off by free slot " << s;
            }
        }
        return ::testing::AssertionSuccess();
    }

    std::vector<uintptr_t> deleted;
};

} // namespace

TEST(VHashTable, DoublesWhenTheLoadReachesFourFifths) {
    NumberTable table;
    EXPECT_EQ(64u, table.GetCapacity());
    // Key i * 1000 has hash i, so these 47 keys fill slots 0 to 46 without a collision. The limit
    // for 64 slots is (64 / 5) * 4 = 48, one more than they use.
    for (uintptr_t i = 0; i < 47; ++i)
        ASSERT_TRUE(table.Add(i * 1000));
    EXPECT_EQ(64u, table.GetCapacity());
    EXPECT_TRUE(table.Add(47000)); // 47 + 1 >= 12 * 4
    EXPECT_EQ(128u, table.GetCapacity());
    EXPECT_EQ(48u, table.GetCount());
    for (uintptr_t i = 0; i < 48; ++i)
        EXPECT_EQ(i, table.SlotOf(i * 1000)) << "re-placed by the stored hash";

    // A duplicate key is refused: the count stays the same and the entry already there is not
    // destroyed.
    EXPECT_FALSE(table.Add(5000));
    EXPECT_EQ(48u, table.GetCount());
    EXPECT_TRUE(table.deleted.empty());

    NumberTable ten(10); // (10 / 5) * 4 = 8: the eighth insertion doubles
    for (uintptr_t i = 1; i <= 7; ++i)
        ten.Add(i);
    EXPECT_EQ(10u, ten.GetCapacity());
    ten.Add(8);
    EXPECT_EQ(20u, ten.GetCapacity());

    NumberTable one(1); // tiny tables still always keep a free slot
    for (uintptr_t i = 0; i < 20; ++i)
        ASSERT_TRUE(one.Add(i));
    for (uintptr_t i = 0; i < 20; ++i)
        EXPECT_TRUE(one.Has(i));
}

TEST(VHashTable, FindAndFindValue) {
    NumberTable table;
    table.Add(3005);
    table.Add(3006); // same home, next slot
    EXPECT_EQ(3u, table.SlotOf(3005));
    EXPECT_EQ(4u, table.SlotOf(3006));
    // Read directly after the search for 3006, which started at home slot 3 and found the key one
    // slot further on.
    EXPECT_EQ(1u, table.GetLastProbeDistance());
    VHashTable::Entry* entry = table.FindValue(NumberTable::Key(3006));
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(3, entry->hash);
    EXPECT_EQ(3007u, NumberTable::Number(entry->value));
    EXPECT_EQ(nullptr, table.FindValue(NumberTable::Key(3007)));
    // Key 4000 has home slot 4, which 3006 occupies. The search must compare keys, not just find
    // the slot taken, and go on to the free slot 5 before it reports the key as absent.
    EXPECT_EQ(~0u, table.SlotOf(4000));
}

// A lookup gives up at a free slot, so a removal has to close the gap by moving later entries
// back, but never to a place before their home slot. Each case lists the slots expected
// afterwards.
TEST(VHashTable, RemovalRepairsTheProbeRun) {
    struct Case {
        const char* name;
        std::vector<uintptr_t> keys; // inserted in this order
        uintptr_t removed;
        std::map<uintptr_t, unsigned int> slotsAfter;
    } cases[] = {
        // home 10: a, b, c in 10, 11, 12; home 11 lands in 13; home 13 lands in 14.
        {"middle of a run",
         {10000, 10001, 10002, 11000, 13000},
         10001,
         {{10000, 10}, {10002, 11}, {11000, 12}, {13000, 13}}},
        // An entry whose home lies between the gap and its own slot stays put.
        {"entry at its home stays",
         {20000, 20001, 22000, 22001},
         20000,
         {{20001, 20}, {22000, 22}, {22001, 23}}},
        // A run that wraps past the end of the slot array.
        {"wrap-around",
         {62000, 62001, 62002, 63000, 0, 1},
         62001,
         {{62000, 62}, {62002, 63}, {63000, 0}, {0, 1}, {1, 2}}},
        {"first of a wrapped run",
         {63000, 63001, 63002, 1000},
         63000,
         {{63001, 63}, {63002, 0}, {1000, 1}}},
        {"home at the gap after the wrap",
         {63000, 63001, 0, 1000},
         63001,
         {{63000, 63}, {0, 0}, {1000, 1}}},
    };
    // In the wrap-around case the keys start in slots 62, 63, 0, 1, 2 and 3. Removing 62001 frees
    // slot 63, and each later entry moves back by one: 62002 from 0 to 63, 63000 from 1 to 0, and
    // so on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NumberTable table;
        for (uintptr_t key : c.keys)
            ASSERT_TRUE(table.Add(key));
        ASSERT_TRUE(table.Remove(NumberTable::Key(c.removed)));
        EXPECT_FALSE(table.Has(c.removed));
        EXPECT_EQ((std::vector<uintptr_t>{c.removed}), table.deleted);
        for (auto [key, slot] : c.slotsAfter) {
            EXPECT_TRUE(table.Has(key)) << key;
            EXPECT_EQ(slot, table.SlotOf(key)) << key;
        }
        EXPECT_TRUE(table.ProbeRunsIntact());
        EXPECT_EQ(c.slotsAfter.size(), table.GetCount());
    }
}

TEST(VHashTable, HeavyCollisionsKeepEveryKeyFindable) {
    // Few homes near the end of the array, so runs are long and wrap.
    NumberTable table;
    std::set<uintptr_t> model;
    std::mt19937 random(3);
    for (int step = 0; step < 20000; ++step) {
        // Gives 6 * 40 = 240 possible keys with hashes 60 to 65. While the capacity is 64, the
        // hashes 64 and 65 wrap to home slots 0 and 1.
        const uintptr_t key = (60 + random() % 6) * 1000 + random() % 40;
        if (random() % 2) {
            // The std::set decides what the table must answer: Add succeeds just for a new key,
            // and Remove just for one that is present.
            ASSERT_EQ(model.insert(key).second, table.Add(key));
        } else {
            ASSERT_EQ(model.erase(key) == 1, table.Remove(NumberTable::Key(key)));
        }
        if (step % 97 == 0) {
            ASSERT_TRUE(table.ProbeRunsIntact());
            for (uintptr_t k : model)
                ASSERT_TRUE(table.Has(k)) << k;
        }
    }
    EXPECT_EQ(model.size(), table.GetCount());
    for (uintptr_t k : model)
        EXPECT_TRUE(table.Has(k));
}

TEST(VHashTable, RemoveAtAndRemoveAll) {
    NumberTable table;
    table.Add(5000);
    table.Add(5001);
    table.Add(9000);
    // Returns the code of the exception, or -1 if RemoveAt did not throw.
    auto code = [&](unsigned int slot) {
        try {
            table.RemoveAt(slot, true, true);
        } catch (const Exception& e) {
            return int(e.GetCode());
        }
        return -1;
    };
    EXPECT_EQ(Vantrel::ERROR_OUTOFRANGE, code(0));  // free slot
    EXPECT_EQ(Vantrel::ERROR_OUTOFRANGE, code(64)); // beyond the capacity
    EXPECT_EQ(3u, table.GetCount());

    // Slot 5 holds 5000, and 5001 with the same home sits in slot 6. Taking an entry out by slot
    // must repair the run as well, or 5001 would be cut off.
    table.RemoveAt(5, false, true); // taken out without destroying
    EXPECT_TRUE(table.deleted.empty());
    EXPECT_TRUE(table.Has(5001));
    EXPECT_FALSE(table.Remove(NumberTable::Key(5000)));

    table.RemoveAll();
    EXPECT_EQ(0u, table.GetCount());
    EXPECT_EQ(64u, table.GetCapacity());
    // Just 5001 and 9000 are left to destroy; 5000 was taken out earlier without going through
    // DeleteItem.
    EXPECT_EQ(2u, table.deleted.size());
    EXPECT_FALSE(table.Has(9000));
    EXPECT_TRUE(table.Add(9000));
}
