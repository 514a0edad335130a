// Variable lists: unique names in insertion order, lookups by name, equality.
#include "base/VVariableList.h"

#include "base/VXMLException.h"

#include <gtest/gtest.h>

#include <string>

using Vantrel::String;

namespace {

std::string Text(const String& s) {
    return Vantrel::WideToUtf8(s).GetText();
}

template <typename Call>
void ExpectNoAttribute(Call call, const char* message) {
    try {
        call();
        ADD_FAILURE() << "no error";
    } catch (const VXMLException& e) {
        EXPECT_EQ(e.GetCode(), 802);
        EXPECT_EQ(Text(e.GetMessage()), message);
    }
}

} // namespace

TEST(VVariableListTest, KeepsInsertionOrderWithUniqueNames) {
    VVariableList list;
    list.SetValue(String(u"a"), String(u"1"));
    list.SetValue(String(u"b"), String(u"2"));
    list.SetValue(String(u"A"), String(u"3"));
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(Text(list.GetName(0)), "a");
    EXPECT_EQ(Text(list.GetName(1)), "b");
    EXPECT_EQ(Text(list.GetValueAt(0)), "3");
    EXPECT_EQ(Text(list.GetValue(String(u"a"))), "3");
    EXPECT_EQ(Text(list.FindValue(String(u"B"))), "2");
    EXPECT_EQ(list.IndexOf(String(u"B")), 1u);
    EXPECT_TRUE(list.Contains(String(u"A")));
    EXPECT_FALSE(list.Contains(String(u"c")));

    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_FALSE(list.Contains(String(u"a")));
    list.SetValue(String(u"z"), String(u"26"));
    EXPECT_EQ(Text(list.GetName(0)), "z");
}

TEST(VVariableListTest, MissingNamesAndIndexesRaise802) {
    VVariableList list;
    list.SetValue(String(u"a"), String(u"1"));
    ExpectNoAttribute([&] { list.GetName(1); }, "There is no attribute at index: 1");
    ExpectNoAttribute([&] { list.GetValueAt(7); }, "There is no attribute at index: 7");
    ExpectNoAttribute([&] { list.GetValue(String(u"width")); },
                      "There is no attribute named: width");
    ExpectNoAttribute([&] { list.FindValue(String(u"x")); }, "There is no attribute named: x");
    ExpectNoAttribute([&] { list.IndexOf(String(u"x")); }, "There is no attribute named: x");
}

TEST(VVariableListTest, Equality) {
    VVariableList left;
    VVariableList right;
    EXPECT_TRUE(left.Equals(right));
    left.SetValue(String(u"a"), String(u"One"));
    left.SetValue(String(u"b"), String(u"two"));
    right.SetValue(String(u"B"), String(u"TWO"));
    EXPECT_TRUE(left.NotEquals(right));
    right.SetValue(String(u"a"), String(u"one"));
    EXPECT_TRUE(left.Equals(right));
    EXPECT_TRUE(right.Equals(left));
    EXPECT_TRUE(left.Equals(left));

    // A case-sensitive value compares exactly.
    right.SetValue(String(u"a"), String(u"one", 1));
    EXPECT_FALSE(left.Equals(right));
    right.SetValue(String(u"a"), String(u"One"));
    right.SetValue(String(u"c"), String(u""));
    EXPECT_FALSE(left.Equals(right));
}
