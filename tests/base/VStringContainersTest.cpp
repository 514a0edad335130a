#include "base/VStringArray.h"
#include "base/VStringMap.h"
#include "base/VStringPairSet.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using Vantrel::String;

namespace {

std::u16string Text(const String& s) {
    return std::u16string(s.GetView());
}

// Owns its keys and counts the values it is asked to dispose of.
class CountingStringMap : public VStringMap {
public:
    ~CountingStringMap() override { DeleteAll(); }
    void DestroyEntry(String* key, void* value) override {
        delete key;
        disposed.push_back(static_cast<int*>(value));
    }
    std::vector<int*> disposed;
};

} // namespace

TEST(VStringPairSet, NamesMatchIgnoringCase) {
    VStringPairSet set;
    EXPECT_TRUE(set.Insert(String(u"abc"), String(u"first")));
    EXPECT_FALSE(set.Insert(String(u"ABC"), String(u"second")));
    String* value = set.FindValue(String(u"ABC"));
    ASSERT_NE(nullptr, value);
    EXPECT_EQ(u"first", Text(*value));
    EXPECT_EQ(u"abc", Text(set.Find(String(u"aBc"))->name)) << "the stored name is kept";
    EXPECT_EQ(nullptr, set.FindValue(String(u"abd")));
}

// Keys made case-sensitive or not follow the one order: mixing them once gave an order with
// a cycle, where a key present could not be found and a second spelling went in.
TEST(VStringPairSet, KeysOfEitherCaseFlagFollowOneOrder) {
    const char16_t* const names[] = {u"b", u"A", u"c", u"B", u"a", u"C", u"d", u"D", u"e"};
    for (int sensitiveFirst = 0; sensitiveFirst < 2; ++sensitiveFirst) {
        VStringPairSet set;
        VStringSet strings;
        int flag = sensitiveFirst;
        for (const char16_t* name : names) {
            set.Insert(String(name, flag), String(name));
            strings.InsertCopy(String(name, 1 - flag));
            flag = 1 - flag;
        }
        unsigned int pairs = 0, texts = 0;
        for (VStringPair* p = set.First(); p; p = set.Next())
            ++pairs;
        for (String* t = strings.First(); t; t = strings.Next())
            ++texts;
        EXPECT_EQ(pairs, 5u);
        EXPECT_EQ(texts, 5u);
        for (const char16_t* name : names)
            for (int lookup = 0; lookup < 2; ++lookup) {
                EXPECT_NE(nullptr, set.FindValue(String(name, lookup))) << lookup;
                EXPECT_NE(nullptr, strings.Find(String(name, lookup))) << lookup;
            }
    }
}

TEST(VStringPairSet, SetReplacesOrInserts) {
    VStringPairSet set;
    set.SetText(u"b", u"1");
    set.SetString(u"a", String(u"2"));
    set.Set(String(u"B"), String(u"3"));
    set.SetText(u"c", nullptr);

    std::vector<std::u16string> seen;
    for (VStringPair* pair = set.First(); pair; pair = set.Next())
        seen.push_back(Text(pair->name) + u"=" + Text(pair->value));
    EXPECT_EQ((std::vector<std::u16string>{u"a=2", u"b=3", u"c="}), seen);

    EXPECT_TRUE(set.Delete(String(u"A")));
    EXPECT_FALSE(set.Delete(String(u"a")));
    EXPECT_EQ(nullptr, set.FindValue(String(u"a")));
}

// A form's names in posted order, some set again: every pair is found with its last value and
// the set iterates in name order, as after inserts made one by one.
TEST(VStringPairSet, ManyNamesSetInPostedOrderKeepTheOrder) {
    VStringPairSet set;
    std::map<std::u16string, std::u16string> expected; // names here are in one case
    for (int pass = 0; pass < 2; ++pass)
        for (int row = 1; row <= 20; ++row)
            for (int cell = (row * 7) % 5; cell < 7; cell += 2) {
                const std::u16string name = u"Row" + Text(String(row, 10)) + u".Cell" +
                                            Text(String(cell, 10)) + u".Duration";
                const std::u16string value = Text(String(pass * 100 + row, 10));
                set.Set(String(name.c_str()), String(value.c_str()));
                expected[name] = value;
            }
    std::vector<std::u16string> seen, wanted;
    for (VStringPair* pair = set.First(); pair; pair = set.Next())
        seen.push_back(Text(pair->name) + u"=" + Text(pair->value));
    for (const auto& [name, value] : expected)
        wanted.push_back(name + u"=" + value);
    EXPECT_EQ(wanted, seen);
    for (const auto& [name, value] : expected)
        ASSERT_NE(nullptr, set.FindValue(String(name.c_str())));
}

TEST(VStringSet, TextOrderAndOwnership) {
    VStringSet texts;
    EXPECT_TRUE(texts.Insert(new String(u"pear")));
    EXPECT_TRUE(texts.InsertCopy(String(u"Apple")));
    EXPECT_FALSE(texts.InsertCopy(String(u"APPLE")));
    String mine(u"PEAR");
    EXPECT_FALSE(texts.Insert(&mine)); // refused: stays ours
    EXPECT_EQ(u"Apple", Text(*texts.First()));
    EXPECT_EQ(u"pear", Text(*texts.Next()));
    EXPECT_EQ(nullptr, texts.Next());
    EXPECT_NE(nullptr, texts.Find(String(u"apple")));

    // Identity, not text: two equal texts are two members.
    VStringPtrSet pointers;
    auto* a = new String(u"same");
    auto* b = new String(u"same");
    EXPECT_TRUE(pointers.Insert(a));
    EXPECT_TRUE(pointers.Insert(b));
    EXPECT_FALSE(pointers.Insert(a));
    EXPECT_EQ(a, pointers.Find(a));
    String other(u"same");
    EXPECT_EQ(nullptr, pointers.Find(&other));
}

TEST(VStringMap, RefusedKeysStayTheCallers) {
    int one = 1, two = 2;
    {
        CountingStringMap map;
        EXPECT_TRUE(map.Insert(new String(u"Key"), &one));
        String duplicate(u"KEY");
        EXPECT_FALSE(map.Insert(&duplicate, &two));
        EXPECT_TRUE(map.disposed.empty());
        EXPECT_EQ(&one, map.FindValue(String(u"key")));
        EXPECT_EQ(nullptr, map.FindValue(String(u"other")));
        EXPECT_TRUE(map.Insert(new String(u"other"), &two));
        EXPECT_TRUE(map.Delete(String(u"OTHER")));
        EXPECT_EQ((std::vector<int*>{&two}), map.disposed);
    }
}

TEST(VStringIntMap, InsertCopiesTheName) {
    VStringIntMap map;
    VStringIntPair record{String(u"Hours"), 8};
    EXPECT_TRUE(map.InsertRecord(record));
    record.name = u"changed";
    EXPECT_EQ(8, map.Find(String(u"HOURS"))->value);
    EXPECT_FALSE(map.Insert(String(u"hours"), 9));
    EXPECT_EQ(8, map.Find(String(u"hours"))->value);
    EXPECT_TRUE(map.Insert(String(u"Days"), 5));
    EXPECT_EQ(u"Days", Text(map.First()->name));
    EXPECT_EQ(nullptr, map.Find(String(u"changed")));
    EXPECT_TRUE(map.Delete(String(u"days")));
    EXPECT_EQ(u"Hours", Text(map.First()->name));
}

TEST(VStringArray, AddStringCopy) {
    VStringArray array;
    String text(u"one");
    EXPECT_EQ(0u, array.AddStringCopy(text));
    EXPECT_EQ(1u, array.AddStringCopy(String(u"two")));
    text = u"changed";
    EXPECT_EQ(u"one", Text(*array.Get(0)));
    EXPECT_TRUE(array.RemoveAt(0));
    EXPECT_EQ(u"two", Text(*array.Get(0)));
}
