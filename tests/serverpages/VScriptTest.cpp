// Script blocks: statements, precedence and parenthesis levels, how results are written, every
// error text, and the limits that keep a template from crashing or hanging the server.
#include "base/StringT.h"
#include "serverpages/ScriptText.h"
#include "serverpages/VHTMLException.h"
#include "serverpages/VScriptEvaluator.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace Vantrel;
using namespace Vantrel::ServerPages;

namespace {

std::string Narrow(const String& text) {
    return WideToUtf8(text).GetText();
}

// Variables in a map; names compared without regard to case, as page variables are.
class Variables : public IVScriptVariables {
public:
    bool Lookup(const char16_t* name, String& value) override {
        lookups.push_back(Narrow(String(name)));
        auto found = values.find(Key(name));
        if (found == values.end())
            return false;
        value += Utf8ToWide(found->second);
        return true;
    }
    void Assign(const char16_t* name, const String& value) override {
        assigned.push_back(Narrow(String(name)) + "=" + Narrow(value));
        values[Key(name)] = Narrow(value);
    }
    std::string Get(const char* name) {
        auto found = values.find(Key(Utf8ToWide(name).GetText()));
        return found == values.end() ? "(unset)" : found->second;
    }
    void Set(const char* name, const char* value) {
        values[Key(Utf8ToWide(name).GetText())] = value;
    }

    std::map<std::string, std::string> values;
    std::vector<std::string> assigned;
    std::vector<std::string> lookups;

private:
    static std::string Key(const char16_t* name) { return Narrow(String(name).ToLower()); }
};

// Runs the script and returns the variable x.
std::string RunScript(const char* script, Variables& variables) {
    VScriptEvaluator(Utf8ToWide(script), variables);
    return variables.Get("x");
}

std::string RunScript(const char* script) {
    Variables variables;
    return RunScript(script, variables);
}

// The message of the error the script raises; "(none)" when it runs.
std::string ErrorOf(const char* script, Variables* given = nullptr) {
    Variables own;
    try {
        VScriptEvaluator(Utf8ToWide(script), given ? *given : own);
    } catch (const VHTMLHardException& e) {
        EXPECT_EQ(e.GetCode(), HTML_ERROR_SCRIPT) << script;
        return Narrow(String(e.GetMessage()));
    }
    return "(none)";
}

struct Case {
    const char* script;
    const char* x; // the value of $x afterwards
};

TEST(VScriptTest, PrecedenceAndParenthesisLevels) {
    const Case cases[] = {
        {"$x = 1 + 2 * 3", "7"},
        {"$x = (1 + 2) * 3", "9"},
        {"$x = 2 * 3 ^ 2", "18"},
        {"$x = (2 * 3) ^ 2", "36"},
        {"$x = 10 - 4 - 3", "3"}, // left to right within a level
        {"$x = 2 ^ 3 ^ 2", "64"}, // also for ^
        {"$x = 20 / 2 / 5", "2"},
        {"$x = 1 + 2 == 3", "1"}, // comparisons below arithmetic
        {"$x = 1 == 1 & 2", ""},  // & above comparisons: 1 == 12
        {"$x = 6 && 3 + 1", "3"}, // && with * and /: (6 && 3) + 1
        {"$x = 5 || 2 * 1", "7"}, // || with + and -: 5 || (2 * 1)
        {"$x = 12 ^^ 10 * 1", "6"},
        {"$x = 2 * (3 + (4 - 1) * 2)", "18"},
        {"$x = ((1 + 2) * (3 + 4))", "21"},
        {"$x = (((((7)))))", "7"},
        {"$x = (1 + 2", "3"},  // an unclosed level ends with the statement
        {"$x = -2 ^ 2", "-4"}, // a power comes before a unary minus
        {"$x = (-2) ^ 2", "4"},
        {"$x = -1 + 2", "1"}, // a unary minus applies to its own operand
        {"$x = -1 - 1", "-2"},
        {"$x = -1 == -1", "1"},
        {"$x = -2 * 3 + 1", "-5"},
        {"$x = -(-1 + 3) * 2", "-4"},
        {"$x = -(1 + 2) - 1", "-4"},
        {"$x = 1 - -2 ^ 2", "5"},
        {"$x = 3 - -2", "5"},
        {"$x = 2 * -3 + 1", "-5"},
        {"$x = -(1 + 2) * 2", "-6"},
        {"$x = --3", "3"},
        {"$x = !+3", "3"},   // unary + and ! do nothing
        {"$x = (1, 2)", ""}, // two operands without an operator give the empty text
        {"$x = 1, 2", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunScript(c.script), c.x) << c.script;
}

TEST(VScriptTest, OneLevelMixesJoinAndSum) {
    // '&' and '+' share precedence 3: ('a' & 1) is "a1", read as a number 0, plus 2.
    EXPECT_EQ(RunScript("$x = 'a' & 1 + 2"), "2");
}

TEST(VScriptTest, ResultsAsWritten) {
    const Case cases[] = {
        {"$x = 1 / 4", "0.25"},
        {"$x = 2.5 * 2", "5"},
        {"$x = 1 / 3", "0.33333333"},
        {"$x = 2 / 3", "0.66666667"},
        {"$x = 0.1 + 0.2", "0.3"},
        {"$x = 1000000 * 1000000", "1000000000000"},
        {"$x = 5 - 7", "-2"},
        {"$x = 0 * -1", "0"}, // never "-0"
        {"$x = 0 - 0.000000001", "0"},
        {"$x = 2 ^ 3", "8"},
        {"$x = 2 ^ 0", "1"},
        {"$x = 2 ^ 2.5", "8"}, // a fractional exponent counts as the next whole one
        {"$x = 2 ^ -1", "1"},  // a negative one gives 1
        {"$x = 1.5 ^ 2", "2.25"},
        {"$x = 7 % 2", "1"},
        {"$x = 7.9 % 2.9", "1"}, // the integer values
        {"$x = -7 % 2", "-1"},
        {"$x = 12 && 10", "8"},
        {"$x = 12 || 3", "15"},
        {"$x = 12 ^^ 10", "6"},
        {"$x = 'a' & 'b'", "ab"},
        {"$x = \"a b\" & 'c'", "a bc"},
        {"$x = '1.' & '50'", "1.5"}, // every numeric result with a point is trimmed
        {"$x = '2.50'", "2.5"},
        {"$x = '7.'", "7"},
        {"$x = 007", "007"}, // constants as written
        {"$x = .5 + 0", "0.5"},
        {"$x = 'abc' + 1", "1"},     // a text that is no number reads as 0
        {"$x = ' 12abc' + 1", "13"}, // leading digits
        {"$x = '1e3' + 1", "1001"},
        {"$x = 'it\\'s'", "it\\'s"}, // the backslash stays in the text
        {"$x = 'abc", "abc"},        // a string runs to the end without its quote
        {"$x = 3 == 3", "1"},
        {"$x = 3 == 4", ""},
        {"$x = 3 == '3.0'", "1"},
        {"$x = 3 <> 4", "1"},
        {"$x = 3 <> 3", ""},
        {"$x = 3 < 10", "1"},
        {"$x = 10 > 3", "1"},
        {"$x = 3 <= 3", "1"},
        {"$x = 4 >= 5", ""},
        {"$x = 'ABC' ~ 'abc'", "1"},
        {"$x = 'ABC' ~ 'abd'", ""},
        {"$x = 'ABC' !~ 'abc'", ""},
        {"$x = 'ABC' !~ 'abd'", "1"},
        {"$x = 'abc' == 'xyz'", "1"}, // == compares numbers: both read as 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunScript(c.script), c.x) << c.script;
}

TEST(VScriptTest, NumericTexts) {
    const struct {
        const char* text;
        bool numeric;
        const char* trimmed;
    } cases[] = {
        {"", true, ""},          {"12", true, "12"},      {"-12.50", true, "-12.5"},
        {"1.2.0", true, "1.2."}, {"3.000", true, "3"},    {".", true, ""},
        {"-", true, "-"},        {"1e5", false, "1e5"},   {"+1.0", false, "+1.0"},
        {" 1.0", false, " 1.0"}, {"a1.0", false, "a1.0"}, {"100", true, "100"},
    };
    for (const auto& c : cases) {
        const String text = Utf8ToWide(c.text);
        EXPECT_EQ(IsNumericText(text), c.numeric) << c.text;
        EXPECT_EQ(Narrow(TrimNumericText(text)), c.trimmed) << c.text;
    }
}

TEST(VScriptTest, VariablesAndStatements) {
    {
        Variables v;
        EXPECT_EQ(RunScript("$total = $total + 5", v), "(unset)");
        EXPECT_EQ(v.Get("total"), "5"); // an unresolved name reads as the empty text
    }
    {
        Variables v;
        VScriptEvaluator(u"$a = 1; $b = $a * 3", v);
        EXPECT_EQ(v.Get("a"), "1");
        EXPECT_EQ(v.Get("b"), "3");
    }
    {
        Variables v;
        v.Set("x", "3");
        EXPECT_EQ(RunScript("$x += 2", v), "5");
        EXPECT_EQ(RunScript("$x -= 1", v), "4");
        EXPECT_EQ(RunScript("$x *= 2.5", v), "10");
        EXPECT_EQ(RunScript("$x /= 4", v), "2.5");
        EXPECT_EQ(RunScript("$x &= 'z'", v), "2.5z");
        EXPECT_EQ(RunScript("$x = 'A'; $x &= $x", v), "AA");
    }
    {
        // Assignment binds from the right, and its result is the value assigned.
        Variables v;
        VScriptEvaluator(u"$a = $b = 4; $c = ($d = 2) + 1", v);
        EXPECT_EQ(v.assigned, (std::vector<std::string>{"b=4", "a=4", "d=2", "c=3"}));
    }
    {
        // Names: letters, digits, '_' and points after a letter, '_' or '^'; the '$' dropped.
        Variables v;
        v.Set("_User.Preference.Rows", "20");
        VScriptEvaluator(u"$_User.Preference.Rows = $_User.Preference.Rows + 5;\n"
                         u"\t$^top = 1;$a_1.b2=($a_1.b2)",
                         v);
        EXPECT_EQ(v.assigned,
                  (std::vector<std::string>{"_User.Preference.Rows=25", "^top=1", "a_1.b2="}));
    }
    {
        // Empty statements and blanks of every kind are fine; a statement need not assign.
        Variables v;
        VScriptEvaluator(u" ;; \r\n$a; ($a + 1) ; ", v);
        EXPECT_TRUE(v.assigned.empty());
        VScriptEvaluator(u"", v);
    }
    {
        // Statements before an error have run.
        Variables v;
        EXPECT_NE(ErrorOf("$a = 1; $b = ", &v), "(none)");
        EXPECT_EQ(v.Get("a"), "1");
    }
}

const char head[] = "<P ALIGN=LEFT><FONT FACE=TIMES><H1>VSCRIPT Error</H1><PRE>";

TEST(VScriptTest, ErrorTexts) {
    const struct {
        const char* script;
        std::string message;
    } cases[] = {
        {"$x = 1 # 2", head + std::string("$x = 1 # 2</PRE><I>Undefined token `#'</I>")},
        {"$x = $1", head + std::string("$x = $1</PRE><I>Undefined token `$'</I>")},
        {"$a $b",
         "<P ALIGN=LEFT><FONT FACE=TIMES><H1>VSCRIPT ERROR</H1><PRE>$a $b</PRE><I>Unexpected "
         "variable `$b'"},
        {"$a === 1", head + std::string("$a === 1</PRE><I>Undefineded operator `==='")},
        {"$a = * 2", head + std::string("$a = * 2</PRE><I>Unexpected operator `*'")},
        {"$a = 1 + / 2", head + std::string("$a = 1 + / 2</PRE><I>Unexpected operator `/'")},
        {"-$a = 1", head + std::string("-$a = 1</PRE><I>Unexpected operator `-'")},
        {"5 + $a", head + std::string("5 + $a</PRE><I>Unexpected constant `5'")},
        {"(5) + $a", head + std::string("(5) + $a</PRE><I>Unexpected constant `5'")},
        {"$a 'b'", head + std::string("$a 'b'</PRE><I>Unexpected constant `'b''")},
        {"$a = 1.2.3", head + std::string("$a = 1.2.3</PRE><I>Unexpected constant `.3'")},
        {"$a (1)", head + std::string("$a (1)</PRE>Unexpected `('")},
        {"$a = ()", head + std::string("$a = ()</PRE><I>Unexpected `)'")},
        {"$a = 1)", head + std::string("$a = 1)</PRE><I>Unexpected `)'")},
        {")", head + std::string(")</PRE><I>Unexpected `)'")},
        {"$a = ,1", head + std::string("$a = ,1</PRE><I>Unexpected `,'")},
        {", $a", head + std::string(", $a</PRE><I>Unexpected `,'")},
        {"$a = 1 +", head + std::string("$a = 1 +</PRE><I>Unexpected end of statement</I>")},
        {"$a = ; $b = 1",
         head + std::string("$a = ; $b = 1</PRE><I>Unexpected end of statement</I>")},
        {"$a = (", head + std::string("$a = (</PRE><I>Unexpected end of statement</I>")},
        {"$a = 1,", head + std::string("$a = 1,</PRE><I>Unexpected end of statement</I>")},
        {"$a = -", head + std::string("$a = -</PRE><I>Unexpected end of statement</I>")},
        {"$a + 1 = 2",
         "<P ALIGN=LEFT><FONT FACE=TIMES><H1>VScript Error</H1>Cannot assign '2' to '1'"},
        {"$a = 1 + 2 += 3",
         "<P ALIGN=LEFT><FONT FACE=TIMES><H1>VScript Error</H1>Cannot assign '3' to '3'"},
        {"($a + 'x') = 1",
         "<P ALIGN=LEFT><FONT FACE=TIMES><H1>VScript Error</H1>Cannot assign '1' to '0'"},
        // Division and remainder by zero stop the script rather than the server.
        {"$a = 1 / 0", head + std::string("$a = 1 / 0</PRE><I>Division by zero</I>")},
        {"$a = 1 / 'x'", head + std::string("$a = 1 / 'x'</PRE><I>Division by zero</I>")},
        {"$a /= 0.0", head + std::string("$a /= 0.0</PRE><I>Division by zero</I>")},
        {"$a = 7 % 0", head + std::string("$a = 7 % 0</PRE><I>Division by zero</I>")},
        {"$a = 7 % 0.5", head + std::string("$a = 7 % 0.5</PRE><I>Division by zero</I>")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.script), c.message) << c.script;
}

TEST(VScriptTest, CannotAssignWritesValuesAsHtmlText) {
    // A value from a request may reach the message, which is shown as HTML.
    Variables v;
    v.Set("v", "<b>\"x\"&");
    EXPECT_EQ(ErrorOf("'a' & 'b' = $v", &v),
              "<P ALIGN=LEFT><FONT FACE=TIMES><H1>VSCRIPT Error</H1><PRE>'a' & 'b' = "
              "$v</PRE><I>Unexpected constant `'a''");
    EXPECT_EQ(ErrorOf("$a & '<i>' = $v", &v),
              "<P ALIGN=LEFT><FONT FACE=TIMES><H1>VScript Error</H1>Cannot assign "
              "'&lt;b&gt;&quot;x&quot;&amp;' to '&lt;i&gt;'");
}

TEST(VScriptTest, HugeExponentsEndAtOnce) {
    // Multiplied out one factor at a time, these would take years or never end.
    Variables v;
    v.Set("huge", "1e300");
    v.Set("minus", "-1");
    const Case cases[] = {
        {"$x = 2 ^ 99999999999999999999", "inf"},
        {"$x = 2 ^ $huge", "inf"}, // counting down 1e300 by 1 never moves
        {"$x = 0.5 ^ 99999999999", "0"},
        {"$x = 1 ^ $huge", "1"},
        {"$x = $minus ^ 1000001", "-1"},
        {"$x = $minus ^ 1000000", "1"},
        {"$x = $minus ^ 1000000.5", "-1"},    // the next whole number, as in the loop
        {"$x = 1.0001 ^ 1000", "1.10516539"}, // within the loop's range
        {"$x = 1.0001 ^ 100000", "22015.45604853"},
        {"$x = 10 ^ 400", "inf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunScript(c.script, v), c.x) << c.script;
}

TEST(VScriptTest, DeepNestingAndLongChains) {
    // Parentheses from template text nest as deep as the text allows without using the stack.
    const int depth = 200000;
    std::string script = "$x = " + std::string(depth, '(') + "1 + 1" + std::string(depth, ')');
    EXPECT_EQ(RunScript(script.c_str()), "2");
    script = "$x = " + std::string(depth, '(') + "1";
    EXPECT_EQ(RunScript(script.c_str()), "1");
    script = "$x = 1" + std::string(depth, ')');
    EXPECT_NE(ErrorOf(script.c_str()).find("Unexpected `)'"), std::string::npos);
    // Long runs of operators, assignments and unary minus signs.
    script = "$x = 0";
    for (int i = 0; i < 100000; ++i)
        script += " + 1";
    EXPECT_EQ(RunScript(script.c_str()), "100000");
    script.clear();
    for (int i = 0; i < 100000; ++i)
        script += "$x = ";
    script += "7";
    EXPECT_EQ(RunScript(script.c_str()), "7");
    script = "$x = " + std::string(100001, '-') + "3";
    EXPECT_EQ(RunScript(script.c_str()), "-3");
}

TEST(VScriptTest, SmallestIntegerRemainder) {
    // The smallest int by -1 overflows in 32 bits; integer values saturate at the int range.
    Variables v;
    v.Set("min", "-2147483648");
    v.Set("below", "-99999999999");
    EXPECT_EQ(RunScript("$x = $min % -1", v), "0");
    EXPECT_EQ(RunScript("$x = $below % 7", v), "-2");
    EXPECT_EQ(RunScript("$x = $below && -1", v), "-2147483648");
}

} // namespace
