// Formulas with variables: precedence, numbers, variable values and every refusal.
#include "business/base/VBLFormula.h"
#include "business/base/VBLObjectException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Evaluates formula texts and compares either the number or the refusal message. Formula prepares
// each text with the same five variables, and Refusal turns the exception from Evaluate into its
// message so that whole tables can be checked in a loop. Further tests cover very long input, the
// copying and replacing of variables, and FormulaTextToDouble, which reads a number from the start
// of a text.
const std::u16string syntax = u"The formula has a syntax error.";
const std::u16string empty = u"The formula is empty.";
const std::u16string zeros = u"There are extra preceding zeros in a numerical constant.";
const std::u16string unknown = u"There is an unknown variable in the formula.";
const std::u16string byZero = u"There is division by zero in the formula.";
const std::u16string unbalanced = u"There is unbalanced parenthesis in the formula.";

VBLFormula Formula(const std::u16string& text) {
    // The variable values are texts, read by their leading number: $net is -5, big is 1000, _text
    // is 0 and $Rate2 is 0.25.
    VBLFormula formula{Vantrel::String(text.c_str())};
    formula.SetVariable(u"$gross", u"100");
    formula.SetVariable(u"$net", u"  -5 dollars");
    formula.SetVariable(u"big", u"1e3");
    formula.SetVariable(u"_text", u"abc");
    formula.SetVariable(u"$Rate2", u".25");
    return formula;
}

// The message of the refusal ("" when the formula evaluates).
std::u16string Refusal(const std::u16string& text) {
    try {
        Formula(text).Evaluate();
    } catch (const VBLObjectSoftException& e) {
        // Every refusal carries code 0, so callers can tell them apart only by message.
        EXPECT_EQ(0, e.GetCode()) << std::string(text.begin(), text.end());
        return std::u16string(e.GetMessage().GetView());
    }
    return u"";
}

} // namespace

TEST(VBLFormula, OperatorsPrecedenceAndVariables) {
    // Operators of equal rank group from the left: 8/4/2 is 1 and 2-3-4 is -5. The last case is 1
    // + 6 - 10 + 10 = 7. Variable names ignore case, so $rate2 finds $Rate2 and gives 0.25 * 4 =
    // 1.
    const struct {
        std::u16string text;
        double value;
    } cases[] = {
        {u"$gross*0.9", 90},
        {u"1+2*3", 7},
        {u"(1+2)*3", 9},
        {u"8/4/2", 1},
        {u"2-3-4", -5},
        {u"2*3-4/8", 5.5},
        {u"((((7))))", 7},
        {u" 1 +\t2 ", 3},
        {u"0/10", 0},
        {u"$GROSS-$gross", 0},
        {u"0.5+.5", 1},
        {u"0", 0},
        {u"1.", 1},
        {u".", 0},
        {u"$net*2", -10},
        {u"big/10", 100},
        {u"_text+1", 1},
        {u"$rate2*4", 1},
        {u"1-(2-(3-(4-5)))", 3},
        {u"10/4*2", 5},
        {u"1+2*3-4*5/2+(6-1)*2", 7},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.value, Formula(c.text).Evaluate())
            << std::string(c.text.begin(), c.text.end());
}

TEST(VBLFormula, EachRefusalHasItsMessage) {
    // The formula grammar is narrower than that of variable values: it has no sign before a number
    // and no exponent, so -1 and 1e5 are refused although a variable may hold either. Spaces and
    // tabs are skipped, but a line feed is a syntax error. A single zero before the point is fine,
    // while 05 and 00.5 are not.
    const struct {
        std::u16string text;
        // A reference is enough because the messages are constants that outlive the table.
        const std::u16string& message;
    } cases[] = {
        {u"", empty},
        {u"  \t ", empty},
        {u"1.2.3", syntax},
        {u"-1", syntax},
        {u"2*-1", syntax},
        {u"2(3)", syntax},
        {u"2 3", syntax},
        {u"x(1)", syntax},
        {u"1e5", syntax},
        {u"()", syntax},
        {u"( )", syntax},
        {u"1+", syntax},
        {u"+", syntax},
        {u"1#2", syntax},
        {u"1\n+2", syntax},
        {u")1", syntax},
        {u"05", zeros},
        {u"00.5", zeros},
        {u"1+007", zeros},
        {u"$nope*2", unknown},
        {u"10/0", byZero},
        {u"10/(5-5)", byZero},
        {u"(1+2", unbalanced},
        {u"((1)", unbalanced},
        {u"(2*(3+4)", unbalanced},
        // A surplus ")" is refused wherever it stands, the last character included.
        {u"2)", syntax},
        {u"(1+2))", syntax},
        {u"1)+2", syntax},
        {u"(1)) ", syntax},
        // The first fault in reading order wins.
        {u"1/0*$nope", byZero},
        {u"$nope/0", unknown},
        {u"(1/0", byZero},
        {u"(1+$nope", unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.message, Refusal(c.text)) << std::string(c.text.begin(), c.text.end());
}

TEST(VBLFormula, DeepNestingNeedsNoStack) {
    // An evaluator that called itself for each parenthesis would go 100,000 calls deep here.
    std::u16string open(100000, u'(');
    EXPECT_EQ(unbalanced, Refusal(open + u"1"));
    // The missing operand is reported ahead of the unclosed parentheses.
    EXPECT_EQ(syntax, Refusal(open)) << "ends after a parenthesis";
    EXPECT_DOUBLE_EQ(2, Formula(open + u"1+1" + std::u16string(100000, u')')).Evaluate());
    std::u16string chain = u"1";
    for (int i = 0; i < 50000; ++i)
        chain += u"+1";
    // The leading 1 plus 50,000 further ones.
    EXPECT_DOUBLE_EQ(50001, Formula(chain).Evaluate());
}

TEST(VBLFormula, TextVariablesAndCopies) {
    VBLFormula formula;
    EXPECT_TRUE(formula.IsEmpty());
    formula.SetText(u"$a*$b");
    EXPECT_FALSE(formula.IsEmpty());
    VStringPairSet variables;
    variables.SetText(u"$a", u"3");
    variables.SetText(u"$b", u"4");
    formula.SetVariables(variables);
    EXPECT_DOUBLE_EQ(12, formula.Evaluate());
    // The name matches regardless of case, so the product becomes 3 * 5 = 15 and no second
    // variable appears.
    formula.SetVariable(u"$B", u"5"); // replaces $b
    EXPECT_DOUBLE_EQ(15, formula.Evaluate());

    VBLFormula copy(formula);
    formula.SetVariable(u"$a", u"1");
    // The copy has its own variables: it still computes 3 * 5 after the original's $a became 1.
    // Assignment then brings that change over, giving 1 * 5.
    EXPECT_DOUBLE_EQ(15, copy.Evaluate());
    copy = formula;
    EXPECT_DOUBLE_EQ(5, copy.Evaluate());
    VStringPairSet only;
    only.SetText(u"$a", u"2");
    formula.SetVariables(only);
    // The lambda returns an empty text if nothing is thrown, which fails the comparison.
    EXPECT_EQ(unknown, [&] {
        try {
            formula.Evaluate();
        } catch (const VBLObjectSoftException& e) {
            return std::u16string(e.GetMessage().GetView());
        }
        return std::u16string();
    }()) << "SetVariables drops the earlier variables";
}

TEST(VBLFormula, VariableValuesReadAsTheirLeadingNumber) {
    // Reading stops at the first character that cannot continue the number. An exponent without
    // digits is dropped, so 1e gives 1, and 0x10 gives its leading 0. Text without a leading
    // number, including inf and nan, gives 0, as do values too small for a double and exponents
    // too long for an integer.
    const struct {
        const char16_t* text;
        double value;
    } cases[] = {
        {u"-5", -5},  {u"1e3", 1000},  {u" \t+2.5x", 2.5},
        {u"3.", 3},   {u".5e1", 5},    {u"1e", 1},
        {u"1e+", 1},  {u"2E-2", 0.02}, {u"abc", 0},
        {u"", 0},     {u"-", 0},       {u".", 0},
        {u"0x10", 0}, {u"inf", 0},     {u"nan", 0},
        {u"--1", 0},  {u"1e-400", 0},  {u"0.1e-99999999999999999999", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.value, FormulaTextToDouble(c.text))
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    // Values beyond the range of a double become infinity with their sign, not an error.
    EXPECT_EQ(HUGE_VAL, FormulaTextToDouble(u"1e400"));
    EXPECT_EQ(-HUGE_VAL, FormulaTextToDouble((u"-" + std::u16string(400, u'9')).c_str()));
}
