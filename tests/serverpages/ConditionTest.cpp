// Conditions of IF, WHILE, COLUMN and INCLUDE: comparisons, the true and false words,
// parentheses, binding from the right, and how the interpreter reads a result.
#include "base/StringT.h"
#include "serverpages/VHTMLConditionEvaluator.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vantrel;
using namespace Vantrel::ServerPages;

namespace {

std::string Evaluate(const std::string& text) {
    return WideToUtf8(VHTMLConditionEvaluator(Utf8ToWide(text).GetText())).GetText();
}

TEST(ConditionTest, Comparisons) {
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"10 > 9", "1"}, // numbers compare as numbers
        {"9 < 10", "1"},
        {"9 < 10a", "0"}, // else as texts: "9" after "10a"
        {"abc < abd", "1"},
        {"ABC = abc", "1"}, // texts ignore case
        {"ABC == abc", "1"},
        {"ABC $ abc", "0"}, // except with the dollar sign
        {"abc $= abc", "1"},
        {"1.0 $ 1", "1"}, // which compares numbers as numbers too
        {"2 != 2", "0"},
        {"2 ! 3", "1"},
        {"2 <> 3", "1"},
        {"3 <= 3", "1"},
        {"4 >= 5", "0"},
        {"4 > 5", "0"},
        {"-1 < 0", "1"},
        {"1.5 > 1.25", "1"},
        {"1.50 = 1.5", "1"},
        {" = 0", "1"}, // the empty text is numeric and reads as 0
        {"1 & 1", "1"},
        {"1 && 0", "0"},
        {"2 & 0.5", "0"}, // integer values
        {"1 | 0", "1"},
        {"0 || 0", "0"},
        {"x | 1", "1"}, // one side numeric and set
        {"x & 1", "0"},
        {"a = b | c = c", "0"}, // a = (b | (c = c)): from the right, no precedence
        {"1 = 1 = 1", "1"},     // 1 = (1 = 1)
        {"2 = 2 = 2", "0"},     // 2 = (2 = 2) is 2 = 1
        {"abc", "abc"},         // no operator: the normalised text
        {"  5  ", "5"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Evaluate(c.text), c.result) << c.text;
}

TEST(ConditionTest, TrueAndFalseWords) {
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"true", "1"},       {"Yes", "1"},        {"OUI", "1"},        {"vrai", "1"},
        {"false", "0"},      {"no", "0"},         {"Non", "0"},        {"FAUX", "0"},
        {"yes = true", "1"}, {"Yes = 1", "1"},    {"oui = VRAI", "1"}, {"no = 0", "1"},
        {"Non = faux", "1"}, {"yes & true", "1"}, {"yes & no", "0"},   {"yesno", "yesno"},
        {"%20yes%20", "1"}, // decoded and trimmed before the words are read
    };
    for (const auto& c : cases)
        EXPECT_EQ(Evaluate(c.text), c.result) << c.text;
}

TEST(ConditionTest, EncodedValuesAndParentheses) {
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"a%3Db = a%3Db", "1"}, // an encoded '=' is part of the value
        {"a%3Db = a", "0"},
        {"%u00E9t%u00E9 = \xC3\xA9t\xC3\xA9", "1"},
        {"(1 = 1)", "1"},
        {"((yes))", "1"},
        {"(1 = 2)", "0"},
        {"(1 = 1) & (2 = 2)", "1"}, // the result followed by the rest
        {"(1 = 1) & (2 = 3)", "0"},
        {"(a) = a", "1"},
        {"x = (1 = 1)", "0"},
        {"1 = (1 = 1)", "1"},
        {"(a%3Db) = a%3Db", "1"}, // a decoded '=' does not split the text read again
        {"(a%26b) = a%26b", "1"},
        {"(%2531) = %2531", "1"}, // nor is a value decoded twice
        {"(1 = 1", "1"},          // an open parenthesis runs to the end
        {"a = b) = c", "0"},      // ')' ends the text: a = b
        {"a) = b", "a"},
        {"()", ""},
        {"() = 0", "1"},
        {"(a)(b)", "a(b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Evaluate(c.text), c.result) << c.text;
}

TEST(ConditionTest, ReadAsTruth) {
    // -1 empty, 1 a non-zero integer value, 0 otherwise: IF NULL takes an empty condition's
    // branch, IF TRUE does not.
    const struct {
        const char* result;
        int truth;
    } cases[] = {
        {"", -1},   {"  ", -1}, {"0", 0},   {"1", 1},  {"5", 1},   {"-2", 1},
        {"0.5", 0}, {"abc", 0}, {"yes", 1}, {"No", 0}, {"%31", 1}, {"%20", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConditionTruth(Utf8ToWide(c.result).GetText()), c.truth) << c.result;
    EXPECT_EQ(ConditionTruth(VHTMLConditionEvaluator(u"").GetText()), -1);
    EXPECT_EQ(ConditionTruth(VHTMLConditionEvaluator(u"10 > 9").GetText()), 1);
    EXPECT_EQ(ConditionTruth(VHTMLConditionEvaluator(u"abc < abd").GetText()), 1);
    EXPECT_EQ(ConditionTruth(VHTMLConditionEvaluator(u"a = b | c = c").GetText()), 0);
}

TEST(ConditionTest, DeepNestingAndLongChains) {
    // Nested or chained to any depth, a condition does not exhaust the stack.
    const int depth = 100000;
    EXPECT_EQ(Evaluate(std::string(depth, '(') + "1 = 1" + std::string(depth, ')')), "1");
    EXPECT_EQ(Evaluate(std::string(depth, '(') + "yes"), "1");
    EXPECT_EQ(Evaluate(std::string(depth, ')')), "");
    std::string chain;
    for (int i = 0; i < depth; ++i)
        chain += "1 = ";
    EXPECT_EQ(Evaluate(chain + "1"), "1");
    chain.clear();
    for (int i = 0; i < depth; ++i)
        chain += "(1) & ";
    EXPECT_EQ(Evaluate(chain + "(1)"), "1");
    EXPECT_EQ(VHTMLConditionEvaluator(nullptr).GetLength(), 0u);
}

} // namespace
