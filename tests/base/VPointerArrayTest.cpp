/*
 * Checks growth, insertion, removal, index checks and destruction for arrays that own their
 * elements, and the storing of plain values in cell arrays. Most tests fill an array with Counted
 * objects and compare two things: the ids still in the array and the ids the DestroyLog has
 * collected. A log is declared before the arrays that use it, because their destructors still
 * write to it. Calls expected to fail go through CodeOf, which turns the exception into a number.
 */
#include "base/VPointerArray.h"

#include "base/ContainerTestSupport.h"
#include "base/Exception.h"

#include <gtest/gtest.h>

using Vantrel::Exception;

namespace {

// Fill adds objects of this type to an array of Counted pointers. Deleting them through such a
// pointer is defined only if Counted has a virtual destructor.
struct Derived : Counted {
    using Counted::Counted;
};

using Array = VOwnedPointerArray<Counted>;

// Fills the array with elements 0 .. n-1.
void Fill(Array& array, DestroyLog& log, int n) {
    for (int i = 0; i < n; ++i)
        array.Add(new Derived(i, log));
}

std::vector<int> Ids(const Array& array) {
    std::vector<int> ids;
    for (unsigned int i = 0; i < array.GetCount(); ++i)
        ids.push_back(array.Get(i)->id);
    return ids;
}

// Returns the code of the exception, or 0xFFFF if the call did not throw.
template <class F>
uint16_t CodeOf(F f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.GetCode();
    }
    return 0xFFFF;
}

} // namespace

TEST(VPointerArray, GrowsLinearlyByTheGrowStep) {
    DestroyLog log;
    Array array;
    EXPECT_EQ(32u, array.GetCapacity());
    Fill(array, log, 32);
    EXPECT_EQ(32u, array.GetCapacity());
    array.Add(new Counted(32, log));
    EXPECT_EQ(64u, array.GetCapacity());

    // With step 5 and initial capacity 5, the sixth element raises the capacity to 10 and the
    // eleventh to 15, where doubling would have given 20.
    Array small(5, 5);
    Fill(small, log, 6);
    EXPECT_EQ(10u, small.GetCapacity());
    Fill(small, log, 5);
    EXPECT_EQ(15u, small.GetCapacity()) << "growth is linear, never doubling";

    Array zeroStep(0, 0); // a grow step of 0 still grows
    Fill(zeroStep, log, 3);
    EXPECT_EQ(3u, zeroStep.GetCapacity());
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Ids(zeroStep));
}

// The capacity callers see follows the grow step, but the storage behind it must not be copied
// once per step: a large document or IN list appends hundreds of thousands of elements.
TEST(VPointerArray, ManyInsertionsCopyEachPointerOnlyAFewTimes) {
    struct Borrowed : VPointerArray {
        Borrowed(unsigned int growStep, unsigned int initialCapacity)
            : VPointerArray(growStep, initialCapacity) {}
        ~Borrowed() override { RemoveAll(); }
        // Nothing to free: the test inserts the address of one local int over and over, so the
        // array must not own its elements.
        void DestroyElement(void*) override {}
    };
    struct Step {
        unsigned int growStep, initialCapacity;
    } steps[] = {{32, 32}, {5, 5}, {0, 0}, {16, 8}};
    const unsigned int n = 100000;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.growStep);
        Borrowed array(step.growStep, step.initialCapacity);
        // A step of 0 acts as 1. The same substitution keeps the remainder below from dividing by
        // zero.
        const unsigned int growStep = step.growStep ? step.growStep : 1;
        int element = 0;
        uint64_t copied = 0; // pointers moved to new storage
        unsigned int storage = array.GetStorageSize();
        for (unsigned int i = 0; i < n; ++i) {
            const unsigned int count = array.GetCount();
            // Now and then at the front, which moves the others but copies nothing.
            array.InsertAt(i % 1000 ? count : 0, &element);
            // A changed storage size is taken as a move to new storage, which copies the elements
            // present before this insertion, hence count and not count + 1.
            if (array.GetStorageSize() != storage) {
                copied += count;
                storage = array.GetStorageSize();
            }
            // The capacity is still the initial one plus whole grow steps, just enough.
            const unsigned int capacity = array.GetCapacity();
            ASSERT_GE(storage, capacity);
            // These three checks pin the capacity to one value. With step 16 and initial capacity
            // 8, nine elements need 24: it is 8 + 16, and one step less would be too small. A
            // capacity of 40 would fail, as 40 - 16 = 24 is not below 9.
            ASSERT_GE(capacity, count + 1);
            ASSERT_EQ(0u, (capacity - step.initialCapacity) % growStep);
            ASSERT_TRUE(capacity == step.initialCapacity || capacity - growStep < count + 1)
                << capacity << " for " << count + 1;
        }
        // Doubling storage stays within this: 1 + 2 + 4 up to 65536 makes 131071 copies against a
        // limit of 200000. Copying at each step of 32 would take about 156 million.
        EXPECT_LE(copied, 2ull * n);
        EXPECT_LE(storage, 2ull * n + growStep);
    }
}

TEST(VPointerArray, InsertAtKeepsOrder) {
    DestroyLog log;
    Array array;
    array.InsertAt(0, new Counted(2, log));
    array.InsertAt(0, new Counted(0, log));
    array.InsertAt(1, new Counted(1, log));
    array.InsertAt(3, new Counted(3, log)); // at the count: appends
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), Ids(array));

    // Index 5 is one past the count of 4, the last index allowed. The object is on the stack, so a
    // refused insertion must neither keep it nor delete it.
    Counted extra(9, log);
    EXPECT_EQ(Vantrel::ERROR_OUTOFRANGE, CodeOf([&] { array.InsertAt(5, &extra); }));
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), Ids(array));
}

TEST(VPointerArray, OutOfRangeIndexes) {
    DestroyLog log;
    Array array;
    Fill(array, log, 3);
    EXPECT_EQ(Vantrel::ERROR_OUTOFRANGE, CodeOf([&] { array.GetAt(3); }));
    EXPECT_EQ(Vantrel::ERROR_OUTOFRANGE, CodeOf([&] { array.At(3); }));
    EXPECT_EQ(Vantrel::ERROR_OUTOFRANGE, CodeOf([&] { array.RemoveIndex(3, true); }));
    EXPECT_EQ(Vantrel::ERROR_OUTOFRANGE, CodeOf([&] { array.RemoveIndex(3, false); }));
    // The largest index is tested as well, because adding 1 to it wraps to 0 and could slip past a
    // range check written that way.
    EXPECT_EQ(Vantrel::ERROR_OUTOFRANGE, CodeOf([&] { array.GetAt(0xFFFFFFFFu); }));
    // The removal methods differ for a bad index: RemoveIndex throws, RemoveAt returns false and
    // EraseAt does nothing.
    EXPECT_FALSE(array.RemoveAt(3));
    array.EraseAt(3);
    EXPECT_TRUE(log.ids.empty());
    EXPECT_EQ(3u, array.GetCount());

    Array empty;
    EXPECT_FALSE(empty.RemoveLast());
    EXPECT_EQ(Vantrel::ERROR_OUTOFRANGE, CodeOf([&] { empty.GetAt(0); }));
}

TEST(VPointerArray, RemovalDestroysOnlyWhatItShould) {
    DestroyLog log;
    Array array;
    Fill(array, log, 5);

    EXPECT_TRUE(array.RemoveAt(1));
    EXPECT_EQ((std::vector<int>{1}), log.ids);
    EXPECT_EQ((std::vector<int>{0, 2, 3, 4}), Ids(array));

    // The pointer must be fetched before RemoveIndex, since afterwards the array no longer knows
    // it and the caller has to delete it.
    Counted* taken = array.Get(0);
    array.RemoveIndex(0, false); // taken out, not destroyed
    EXPECT_EQ((std::vector<int>{1}), log.ids);
    delete taken;

    array.RemoveIndex(0, true);
    array.EraseAt(0);
    // The 0 comes from the delete of the taken element, the 2 from RemoveIndex and the 3 from
    // EraseAt.
    EXPECT_EQ((std::vector<int>{1, 0, 2, 3}), log.ids);
    EXPECT_EQ((std::vector<int>{4}), Ids(array));

    // At() replaces an element without destroying the old one.
    Counted* old = array.Get(0);
    // Assigning through the reference just overwrites the pointer, so the old one has to be saved
    // first or it would leak. The new object belongs to the array.
    array.At(0) = new Counted(7, log);
    delete old;
    EXPECT_EQ((std::vector<int>{7}), Ids(array));
}

TEST(VPointerArray, RemoveAllAndRemoveLastKeepTheCapacity) {
    DestroyLog log;
    Array array;
    Fill(array, log, 32);
    EXPECT_TRUE(array.RemoveLast());
    EXPECT_EQ((std::vector<int>{31}), log.ids);
    EXPECT_EQ(32u, array.GetCapacity());

    Fill(array, log, 10); // 41 elements: grown once, to 64
    EXPECT_EQ(64u, array.GetCapacity());
    log.ids.clear();
    array.RemoveAll();
    EXPECT_EQ(0u, array.GetCount());
    EXPECT_EQ(64u, array.GetCapacity());
    std::vector<int> expected;
    // The array holds 0 to 30 followed by a second series 0 to 9, so going backwards meets 9 to 0
    // first and then 30 to 0.
    for (int i = 9; i >= 0; --i)
        expected.push_back(i);
    for (int i = 30; i >= 0; --i)
        expected.push_back(i);
    EXPECT_EQ(expected, log.ids) << "destroyed from the last to the first";
}

TEST(VPointerArray, DestructorDestroysEveryElementOnce) {
    // The array has its own scope so that its destructor has run before the log is examined. The
    // 40 elements exceed the initial capacity of 32, which shows that growing neither loses nor
    // repeats one.
    DestroyLog log;
    {
        Array array;
        Fill(array, log, 40);
        array.Add(nullptr); // null is ignored
    }
    ASSERT_EQ(40u, log.ids.size());
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(1, log.Count(i));
}

TEST(VPointerArray, OwnedRecords) {
    struct Pair {
        int name;
        int value;
    };
    VOwnedRecordArray<Pair> array;
    // Add returns the index of the new element.
    EXPECT_EQ(0u, array.Add(new Pair{1, 2}));
    EXPECT_EQ(1u, array.Add(new Pair{3, 4}));
    EXPECT_EQ(4, array.Get(1)->value);
    EXPECT_TRUE(array.RemoveAt(0));
    EXPECT_EQ(3, array.Get(0)->name); // the rest is freed by the destructor (checked by ASan)
}

TEST(VPointerArray, PlainCells) {
    VCellArray<int> ints;
    // The cell holds the value itself, so a temporary can be passed.
    EXPECT_EQ(0u, ints.AppendCopy(-5));
    EXPECT_EQ(1u, ints.AppendCopy(7));
    EXPECT_EQ(-5, ints.GetWord(0));
    EXPECT_EQ(7, ints.GetWord(1));
    EXPECT_EQ(Vantrel::ERROR_OUTOFRANGE, CodeOf([&] { ints.GetWord(2); }));

    int target = 0;
    VCellArray<int*> pointers;
    pointers.AppendCopy(&target);
    // A cell array stores null as an ordinary value with its own index, whereas the owning array
    // ignores it.
    pointers.AppendCopy(nullptr);
    EXPECT_EQ(&target, pointers.GetWord(0));
    EXPECT_EQ(nullptr, pointers.GetWord(1));
    EXPECT_TRUE(pointers.RemoveLast());
    EXPECT_EQ(1u, pointers.GetCount());
}

TEST(VPointerArray, RootCompareIsUnsignedPointerOrder) {
    VCellArray<int> array;
    // Two elements of one array are used because C++ defines the order of their addresses.
    char bytes[2];
    EXPECT_LT(array.Compare(&bytes[0], &bytes[1]), 0);
    EXPECT_GT(array.Compare(&bytes[1], &bytes[0]), 0);
    EXPECT_EQ(0, array.Compare(&bytes[1], &bytes[1]));
    // As a signed number the address with all bits set would be -1 and sort below null, so this
    // line fails for a signed comparison.
    EXPECT_LT(array.Compare(nullptr, reinterpret_cast<void*>(~uintptr_t(0))), 0);
}
