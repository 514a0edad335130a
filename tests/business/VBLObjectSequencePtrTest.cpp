// Ordered sequences of pointers: moving inserts, appends and range removal keep the key index
// right across bursts of changes.
#include "business/base/VBLObjectException.h"
#include "business/base/VBLObjectSequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

struct Item {
    int key;
    int GetUniqueKey() const { return key; }
};

struct KeyOf {
    int operator()(const Item& item) const { return item.GetUniqueKey(); }
};

using Sequence = VBLObjectSequencePtr<Item, KeyOf>;

std::vector<int> Keys(Sequence& sequence) {
    std::vector<int> keys;
    for (unsigned int i = 0; i < sequence.GetCount(); ++i) {
        keys.push_back(sequence.GetObject(i)->key);
        EXPECT_EQ(static_cast<int>(i), sequence.FindObject(keys.back()))
            << "index of " << keys.back();
    }
    return keys;
}

// A column-like sequence: an element already held keeps its place.
class KeepPlace : public Sequence {
public:
    void AddObject(Item* item) override {
        if (FindObject(*item) < 0)
            Append(item);
    }
};

} // namespace

TEST(VBLObjectSequencePtr, InsertsMoveHeldElementsAndAppendsGoToTheEnd) {
    Item items[] = {{10}, {11}, {12}, {13}, {14}};
    struct Step {
        const char* what;
        int op; // 0 insert at, 1 add, 2 remove range
        unsigned int index;
        int item;
        unsigned int count;
        std::vector<int> after;
    };
    const Step steps[] = {
        {"append three", 1, 0, 0, 0, {10}},
        {"", 1, 0, 1, 0, {10, 11}},
        {"", 1, 0, 2, 0, {10, 11, 12}},
        {"insert far past the end appends", 0, 100, 3, 0, {10, 11, 12, 13}},
        {"first element to position 2", 0, 2, 0, 0, {11, 12, 10, 13}},
        {"held element to the end", 0, 4, 1, 0, {12, 10, 13, 11}},
        {"append of a held element moves it last", 1, 0, 2, 0, {10, 13, 11, 12}},
        {"new element at the front", 0, 0, 4, 0, {14, 10, 13, 11, 12}},
        {"the moved one moves again", 0, 1, 11, 0, {14, 11, 10, 13, 12}},
        {"range cut at the end", 2, 3, 0, 10, {14, 11, 10}},
        {"range at the end does nothing", 2, 3, 0, 1, {14, 11, 10}},
        {"one from the middle", 2, 1, 0, 1, {14, 10}},
    };
    Sequence sequence;
    for (const Step& step : steps) {
        Item* item = step.item >= 10 ? &items[step.item - 10] : &items[step.item];
        if (step.op == 0)
            sequence.InsertObjectAt(step.index, item);
        else if (step.op == 1)
            sequence.AddObject(item);
        else
            sequence.RemoveObjects(step.index, step.count);
        EXPECT_EQ(step.after, Keys(sequence)) << step.what;
    }
    EXPECT_EQ(-1, sequence.FindObject(13));
    try {
        sequence.GetObject(2);
        ADD_FAILURE() << "not refused";
    } catch (const VBLObjectSoftException& e) {
        EXPECT_EQ(616, e.GetCode());
        EXPECT_EQ(u"VBLObjectSequencePtr::GetObject - Out of range.",
                  std::u16string(e.GetMessage().GetView()));
    }

    // An element with a held key put where the held one is takes its place, and no other.
    Item twin{10};
    sequence.AddObject(&twin);
    EXPECT_EQ((std::vector<int>{14, 10}), Keys(sequence));
    EXPECT_EQ(&twin, sequence.GetObject(1));
    EXPECT_EQ(&twin, sequence.GetObjectByKey(10));
    Item front{14};
    sequence.InsertObjectAt(0, &front);
    EXPECT_EQ((std::vector<int>{14, 10}), Keys(sequence));
    EXPECT_EQ(&front, sequence.GetObject(0));

    KeepPlace columns;
    columns.AddObject(&items[0]);
    columns.AddObject(&items[1]);
    columns.AddObject(&items[0]);
    EXPECT_EQ((std::vector<int>{10, 11}), Keys(columns)) << "a held column keeps its place";
}

// Random inserts (keys held twice among them), appends, moves and removals with lookups
// between them, against a plain search for the first position of each key.
TEST(VBLObjectSequencePtr, LookupsBetweenRandomChangesFindTheFirstPosition) {
    std::vector<Item> items;
    for (int key = 0; key < 12; ++key)
        items.push_back({key});
    std::vector<Item> twins = items;
    std::mt19937 random(20261219);
    Sequence sequence;
    std::vector<Item*> reference;
    auto firstOf = [&](int key) {
        for (size_t i = 0; i < reference.size(); ++i)
            if (reference[i]->key == key)
                return static_cast<int>(i);
        return -1;
    };
    for (int step = 0; step < 3000; ++step) {
        Item* item = &items[random() % items.size()];
        const unsigned int index = static_cast<unsigned int>(random() % (reference.size() + 2));
        const unsigned int at = std::min<unsigned int>(index, reference.size());
        switch (random() % 6) {
        case 0:
        case 1: // appends are most of what a sheet does
            sequence.Append(item);
            reference.push_back(item);
            break;
        case 2:
            sequence.InsertAt(index, item);
            reference.insert(reference.begin() + at, item);
            break;
        case 3: {
            // A moving insert or append, of the element or of its twin (same key, another
            // object): the twin takes the place the element had when it is put back there.
            const int held = firstOf(item->key);
            if (held >= 0)
                reference.erase(reference.begin() + held);
            Item* moved = random() % 2 ? &twins[static_cast<size_t>(item->key)] : item;
            if (random() % 2) {
                sequence.AddObject(moved);
                reference.push_back(moved);
            } else {
                sequence.InsertObjectAt(index, moved);
                reference.insert(reference.begin() + std::min<size_t>(index, reference.size()),
                                 moved);
            }
            break;
        }
        case 4:
            if (sequence.RemoveAt(index))
                reference.erase(reference.begin() + index);
            break;
        default:
            if (reference.size() > 20) {
                sequence.RemoveObjects(0, 10);
                reference.erase(reference.begin(), reference.begin() + 10);
            }
        }
        if (random() % 3 == 0)
            continue; // changes in a row, with no lookup between them
        ASSERT_EQ(reference.size(), sequence.GetCount()) << "step " << step;
        for (const Item& probe : items)
            ASSERT_EQ(firstOf(probe.key), sequence.FindKey(probe.key))
                << "key " << probe.key << " after step " << step;
        for (unsigned int i = 0; i < reference.size(); ++i)
            ASSERT_EQ(reference[i], sequence.GetObject(i))
                << "position " << i << " after step " << step;
    }
}
