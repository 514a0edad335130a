// Keyed sets, sets with states and sequences of business objects.
#include "business/base/VBLObjectSet.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLObjectSequence.h"
#include "data/VSQLException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// An element keyed by its Id; counts its live copies.
struct Element {
    // The Id is made nullable so that a test can set it to null later and see how the set treats
    // it.
    explicit Element(uint32_t id_, int value_ = 0)
        : id(VSQLSequence::VSQLSequenceFromValue(id_, SQL_NULLABLE)), value(value_) {
        ++live;
    }
    // Declaring this constructor leaves the type without an implicit move, so an element handed on
    // as a temporary is also copied and counted here.
    Element(const Element& other) : id(other.id), value(other.value) { ++live; }
    // Assignment creates no object, so the live count must stay as it is.
    Element& operator=(const Element&) = default;
    ~Element() { --live; }
    VSQLDatum GetId() const { return id; }
    VSQLDatum id;
    int value;
    // Shared by all tests in this file. It returns to 0 only when each constructed element has
    // been destroyed.
    static int live;
};
int Element::live = 0;

// Builds a string of its own from the view, so the text can be used after the exception is gone.
std::u16string Message(const VException& e) {
    return std::u16string(e.GetMessage().GetView());
}

// The message of the 616 the call raises ("" when it raises none).
std::u16string OutOfRange(const std::function<void()>& call) {
    // Only the soft exception is caught. Any other type leaves this function and fails the calling
    // test instead of passing for an out of range error.
    try {
        call();
    } catch (const VBLObjectSoftException& e) {
        EXPECT_EQ(616, e.GetCode());
        return Message(e);
    }
    return u"";
}

// Works for the sets and the value sequences alike, as it needs only GetCount and GetObject by
// position. The result shows order and content together.
template <class Set>
std::vector<int> Values(Set& set) {
    std::vector<int> values;
    for (unsigned int i = 0; i < set.GetCount(); ++i)
        values.push_back(set.GetObject(i).value);
    return values;
}

} // namespace

// Each throw is caught through a different base. Handlers are tried in order, so the wrong kind
// comes first and would take the exception if the soft and hard branches were mixed.
TEST(VBLObjectException, CaughtAsEveryBase) {
    try {
        throw VBLObjectSoftException(604, u"VBLDateRange::SetEndDate - Start Date After End Date.");
    } catch (const VHardException&) {
        FAIL() << "a soft exception is not hard";
    } catch (const VBLObjectException& e) {
        EXPECT_EQ(604, e.GetCode());
        EXPECT_EQ(u"VBLDateRange::SetEndDate - Start Date After End Date.", Message(e));
    }
    try {
        throw VBLObjectHardException(600, u"System approver type does not exist.");
    } catch (const VSoftException&) {
        FAIL() << "a hard exception is not soft";
    } catch (const VHardException& e) {
        EXPECT_EQ(600, e.GetCode());
    }
    try {
        // The helper joins its parts: class, two colons, method, a dash and the text, as the
        // expected message below shows.
        ThrowBLSoft(603, u"VBLUser", u"Validate", u"Last name cannot be empty.");
    } catch (const Vantrel::Exception& e) {
        EXPECT_EQ(603, e.GetCode());
        EXPECT_EQ(u"VBLUser::Validate - Last name cannot be empty.",
                  Message(dynamic_cast<const VException&>(e)));
    }

    VBLObjectSoftException original(601, u"Record already exists.");
    {
        // The copy dies at the end of this block, before the original's message is read again; the
        // two must not depend on each other's text.
        VBLObjectSoftException copy(original);
        EXPECT_EQ(601, copy.GetCode());
        EXPECT_EQ(u"Record already exists.", Message(copy));
    }
    EXPECT_EQ(u"Record already exists.", Message(original));
}

TEST(VBLObjectSet, KeyOrderPositionsLookupsAndOwnership) {
    // Declared outside the block, so that the set and every local element are destroyed before the
    // final difference is read.
    VBLLeakCheck check;
    {
        VBLObjectSet<Element> set;
        EXPECT_EQ(u"VBLObjectSet::GetObject - Out of range.",
                  OutOfRange([&] { set.GetObjectAt(0); }));

        // The Ids are added out of order on purpose; reading by position must give them sorted as
        // 10, 20, 30.
        for (uint32_t id : {30u, 10u, 20u})
            EXPECT_TRUE(set.Add(Element(id, static_cast<int>(id))));
        EXPECT_FALSE(set.Add(Element(10, 99))) << "a held key keeps its element";
        // The temporaries passed to Add are gone by now, so the count covers just the three
        // elements the set holds.
        EXPECT_EQ(3, Element::live) << "the dropped copy is destroyed";
        EXPECT_EQ(3, check.GetDifference()) << "element copies are business objects";
        EXPECT_EQ((std::vector<int>{10, 20, 30}), Values(set));

        // Copies and the held elements.
        {
            Element copy = set.GetObject(0);
            copy.value = 11;
        }
        EXPECT_EQ(10, set.GetObject(0).value);
        // Both calls lead to the element inside the set, so their addresses can be compared.
        EXPECT_EQ(&set.GetObjectAt(0), set.Find(10));
        EXPECT_EQ(20, set.GetObjectByKey(VSQLSequence::VSQLSequenceFromValue(20)).value);
        EXPECT_EQ(30, set.GetKeyAt(2));

        // The huge index is the largest 32-bit unsigned value; it would turn into -1 if read as
        // signed, and it must be refused like position 3. A key that is not held raises the same
        // message as a bad position.
        for (auto call : std::vector<std::function<void()>>{
                 [&] { set.GetObject(3); }, [&] { set.GetObject(0xFFFFFFFFu); },
                 [&] { set.GetObjectByKey(VSQLSequence::VSQLSequenceFromValue(21)); }})
            EXPECT_EQ(u"VBLObjectSet<Object>::GetObject - Out of range.", OutOfRange(call));
        EXPECT_EQ(u"VBLObjectSet::GetObject - Out of range.",
                  OutOfRange([&] { set.GetObjectAt(3); }));

        // A change after a read shows at the next read.
        set.Add(15, Element(15, 15));
        EXPECT_EQ((std::vector<int>{10, 15, 20, 30}), Values(set));
        EXPECT_TRUE(set.Contains(Element(30)));
        EXPECT_TRUE(set.ContainsKey(VSQLSequence::VSQLSequenceFromValue(15)));
        EXPECT_TRUE(set.Remove(Element(10)));
        // Removing a key that is already gone reports false and raises nothing.
        EXPECT_FALSE(set.Remove(10));
        EXPECT_TRUE(set.RemoveKey(VSQLSequence::VSQLSequenceFromValue(30)));
        EXPECT_EQ((std::vector<int>{15, 20}), Values(set));

        // Copies are deep and keep the keys they were added under.
        VBLObjectSet<Element> other(set);
        other.Remove(15);
        EXPECT_EQ(2u, set.GetCount());
        // The set held 15 and 20; assignment replaces its content, so only 20 remains.
        set = other;
        EXPECT_EQ((std::vector<int>{20}), Values(set));
        // The elements the set held before the assignment must have been destroyed, or the count
        // would be above 2.
        EXPECT_EQ(2, Element::live) << "one in each set";

        // A null Id is no key: the datum layer refuses to read it.
        Element nullId(1);
        nullId.id.Null();
        // Adding and looking up both have to read the Id to get a key, so both raise the datum
        // layer's hard exception.
        EXPECT_THROW(set.Add(nullId), VSQLHardException);
        EXPECT_THROW(set.Contains(nullId), VSQLHardException);
    }
    // The null element was local to the block too, so nothing may be left; a copy that was never
    // destroyed would keep the count above 0.
    EXPECT_EQ(0, Element::live);
    EXPECT_EQ(0, check.GetDifference());
}

TEST(VBLStateObjectSet, StatesByKeyAndCopies) {
    VBLStateObjectSet<Element> set;
    set.Add(Element(1));
    set.Add(Element(2));
    // The key comes first, then the state. For key 2 the later call wins, which the first check
    // confirms.
    set.SetState(1, 1);
    set.SetState(2, 0);
    set.SetState(2, 1);
    EXPECT_EQ(1, set.GetState(Element(2)));
    // An element that is not in the set has no default state; asking for one raises 616.
    EXPECT_EQ(u"VBLStateObjectSet::GetState - Out of range.",
              OutOfRange([&] { set.GetState(Element(3)); }));

    VBLStateObjectSet<Element> copy(set);
    set.SetState(1, 0);
    EXPECT_EQ(1, copy.GetState(Element(1))) << "the copy has its own states";
    EXPECT_EQ(2u, copy.GetCount());
    // Assignment brings the states along with the elements: the copy's state for key 1 goes from 1
    // to 0.
    copy = set;
    EXPECT_EQ(0, copy.GetState(Element(1)));
}

TEST(VBLObjectSequence, InsertMovesHeldKeysAndRefusesPositionsPastTheEnd) {
    // Positions follow the inserts, not the keys. The list grows as 1, then 1 2, then 3 1 2.
    VBLObjectSequence<Element> sequence;
    sequence.InsertObjectAt(0, Element(1, 1));
    sequence.InsertObjectAt(5, Element(2, 2)); // beyond the count: appended
    sequence.InsertObjectAt(0, Element(3, 3));
    EXPECT_EQ((std::vector<int>{3, 1, 2}), Values(sequence));

    // The expected lists hold values, not Ids. Key 2 is inserted with value 20, so a moved element
    // that kept its old value 2 would be noticed.
    struct Case {
        unsigned int index;
        uint32_t id;
        std::vector<int> after;
    };
    const Case moves[] = {
        {0, 2, {20, 3, 1}}, // a held key moves to the index, with the new values
        {1, 2, {3, 20, 1}},
        {3, 3, {1, 2, 3}}, // at the count: the removal leaves it past the end, so it goes last
        {9, 1, {3, 2, 1}},
    };
    for (const Case& c : moves) {
        // Each row starts from a fresh copy holding 3 1 2, so no move affects the next row.
        VBLObjectSequence<Element> copy(sequence);
        copy.InsertObjectAt(c.index, Element(c.id, c.id == 2 ? 20 : static_cast<int>(c.id)));
        EXPECT_EQ(c.after, Values(copy)) << "insert " << c.id << " at " << c.index;
        // Every row inserts a key that is already held, so the count must not grow.
        EXPECT_EQ(3u, copy.GetCount());
        for (unsigned int i = 0; i < copy.GetCount(); ++i)
            EXPECT_EQ(static_cast<int>(i), copy.FindKey(copy.GetObject(i).id.Value()));
    }

    EXPECT_EQ(u"VBLObjectSequence::GetObject - Out of range.",
              OutOfRange([&] { sequence.GetObject(3); }));
    EXPECT_EQ(u"VBLObjectSequence::GetObject - Out of range.",
              OutOfRange([&] { sequence.GetObjectByKey(9); }));
    // A start position equal to the count is refused, even though a number of elements reaching
    // past the end is simply cut short, as the next call shows.
    EXPECT_EQ(u"VBLObjectSequence::RemoveObjectAt - Out of range.",
              OutOfRange([&] { sequence.RemoveObjectAt(3, 1); }));
    sequence.RemoveObjectAt(1, 10); // up to the end
    EXPECT_EQ((std::vector<int>{3}), Values(sequence));
    // A missing key gives -1 here, while GetObjectByKey raises an exception for it.
    EXPECT_EQ(-1, sequence.FindKey(1));
    EXPECT_EQ(3, sequence.GetObjectByKey(3).value);
}

// Random inserts, appends and removals with lookups between them: each key is found where a
// plain search finds it.
TEST(VBLObjectSequence, LookupsBetweenRandomChangesFindEachKey) {
    // The fixed seed makes each run produce the same steps, so the step number in a failure
    // message can be reproduced.
    std::mt19937 random(1219);
    VBLObjectSequence<Element> sequence;
    std::vector<uint32_t> reference;
    for (int step = 0; step < 2000; ++step) {
        const uint32_t id = 1 + static_cast<uint32_t>(random() % 15);
        // The range runs from 0 to one past the count, so appends and positions beyond the end
        // occur as well. Adding 2 also keeps the divisor above zero when the list is empty.
        const unsigned int index = static_cast<unsigned int>(random() % (reference.size() + 2));
        if (random() % 5 == 0) {
            // RemoveObjectAt raises an exception at or past the end, so such a step changes
            // nothing on either side.
            if (index < reference.size()) {
                sequence.RemoveObjectAt(index, 1);
                reference.erase(reference.begin() + index);
            }
        } else {
            // An append most of the time, as sheets are built.
            const unsigned int at = random() % 3 == 0 ? index : sequence.GetCount();
            sequence.InsertObjectAt(at, Element(id));
            // The reference has to remove the held key first and limit the position afterwards, as
            // the sequence does. With five keys, appending a held one gives position 5, but four
            // remain after the removal, so it goes in at 4.
            auto held = std::find(reference.begin(), reference.end(), id);
            if (held != reference.end())
                reference.erase(held);
            reference.insert(reference.begin() + std::min<size_t>(at, reference.size()), id);
        }
        // About a third of the steps skip the checks, so several changes can pile up before the
        // next lookup.
        if (random() % 3 == 0)
            continue;
        ASSERT_EQ(reference.size(), sequence.GetCount()) << "step " << step;
        // All 15 possible keys are probed, so keys that are not held are tested for -1 too.
        for (uint32_t probe = 1; probe <= 15; ++probe) {
            auto held = std::find(reference.begin(), reference.end(), probe);
            const int expected =
                held == reference.end() ? -1 : static_cast<int>(held - reference.begin());
            ASSERT_EQ(expected, sequence.FindKey(static_cast<int>(probe)))
                << "key " << probe << " after step " << step;
        }
    }
}

TEST(VBLObjectSequencePtr, PointersInOrderFirstPositionOfAKeyWins) {
    // Two of the elements share key 1 but differ in value and address, which shows which one a
    // lookup returns.
    Element a(1, 10), b(2, 20), again(1, 11);
    VBLObjectSequencePtr<Element> sequence;
    sequence.Append(&a);
    sequence.Append(&again);
    // The order is now a, b, again, with key 1 at positions 0 and 2; the lookup must return the
    // one at 0.
    sequence.InsertAt(1, &b);
    EXPECT_EQ(&b, sequence.GetObject(1));
    EXPECT_EQ(&a, sequence.GetObjectByKey(1));
    // A missing key gives a null pointer here, unlike VBLObjectSequence, which raises 616.
    EXPECT_EQ(nullptr, sequence.GetObjectByKey(3));
    EXPECT_EQ(u"VBLObjectSequencePtr::GetObject - Out of range.",
              OutOfRange([&] { sequence.GetObject(3); }));
    EXPECT_TRUE(sequence.RemoveAt(0));
    // Two pointers remain, so position 2 is past the end; RemoveAt answers false where GetObject
    // would raise an exception.
    EXPECT_FALSE(sequence.RemoveAt(2));
    EXPECT_EQ(&again, sequence.GetObjectByKey(1)) << "the key map follows the change";
    EXPECT_EQ(10, a.value) << "the elements stay their owner's";
}
