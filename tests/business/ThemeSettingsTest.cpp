// What a theme may set: the variables of the style sheet, each holding only a value of the kind
// its own value there is, so that nothing written for a theme leaves its declaration.
#include "business/configuration/VBLThemeSettings.h"

#include <gtest/gtest.h>

using namespace VBLThemeSettings;

namespace {

// Copies each UTF-16 unit into one char, which keeps only ASCII text intact. That is enough here,
// because the result only labels a failing case and is never compared.
std::string Narrow(std::u16string_view text) {
    return std::string(text.begin(), text.end());
}

} // namespace

// Every value is put to all three checks, because the kinds overlap: a bare word such as "Red" is
// a colour and also a possible font name. A length needs its unit directly after the number, so
// "12" and "12 px" fail, while "0" passes without one. Blanks around a colour are allowed, but
// text after its closing bracket is not.
TEST(ThemeSettings, ValuesAreCheckedAsWhatTheSettingIs) {
    const struct {
        const char16_t* value;
        bool colour;
        bool length;
        bool fonts;
    } cases[] = {
        {u"#abc", true, false, false},
        {u"#A0b1C2", true, false, false},
        {u" #1f4e8c ", true, false, false},
        {u"#abcd", false, false, false},
        {u"#12345g", false, false, false},
        {u"rgb(10, 20, 30)", true, false, false},
        {u"RGBA(10,20,30,0.5)", true, false, false},
        {u"rgb(100%, 0%, 50%)", true, false, false},
        {u"rgb(256, 0, 0)", false, false, false},
        {u"rgb(1, 2)", false, false, false},
        {u"rgb(1, 2, 3) x", false, false, false},
        {u"Red", true, false, true},
        {u"transparent", true, false, true},
        {u"12px", false, true, false},
        {u"1.5rem", false, true, false},
        {u"-2em", false, true, false},
        {u"80%", false, true, false},
        {u"0", false, true, false},
        {u"12", false, false, false},
        {u"12 px", false, false, false},
        {u"Georgia", false, false, true},
        {u"\"Helvetica Neue\", Arial, -apple-system, sans-serif", false, false, true},
        {u"'Noto Sans 2'", false, false, true},
        {u"Arial,, serif", false, false, false},
        {u"9pt Sans", false, false, false},
        {u"\"Unclosed, serif", false, false, false},
        // What would leave the declaration, or fetch or run something.
        {u"red;} body::before{content:\"Log in again\"}", false, false, false},
        {u"red}", false, false, false},
        {u"12px;color:red", false, false, false},
        {u"url(https://example.com/x.png)", false, false, false},
        {u"expression(alert(1))", false, false, false},
        {u"\"a\\\"}\", serif", false, false, false},
        {u"Arial /* x */", false, false, false},
        {u"Arial <b>", false, false, false},
        {u"Arial\nbody", false, false, false},
        {u"", false, false, false},
    };
    // The expectations do not stop the loop, so one run reports every wrong value; the trace tells
    // which row a failure belongs to.
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.value));
        EXPECT_EQ(IsColour(c.value), c.colour);
        EXPECT_EQ(IsLength(c.value), c.length);
        EXPECT_EQ(IsFontNames(c.value), c.fonts);
    }
}

// Of the names in this sheet, --commented stands in a comment, --local belongs to body, font-size
// is no variable, and the value of --shadow is neither a single colour, a length nor a list of
// fonts. All four must stay out. The second :root block, written without blanks or a closing
// semicolon, still adds --ink.
TEST(ThemeSettings, TheListIsTheStyleSheetsRootVariablesOfAKnownKind) {
    const List list = ReadStyleVariables(u"/* --commented: red; */\n"
                                         u":root {\n"
                                         u"    --brand: #1f4e8c;\n"
                                         u"    --gap: 1rem; --font: \"Segoe UI\", sans-serif;\n"
                                         u"    --shadow: 0 1px 3px rgba(0, 0, 0, 0.08);\n"
                                         u"    font-size: 16px;\n"
                                         u"}\n"
                                         u"body { --local: blue; }\n"
                                         u":root{--ink:black}\n");
    EXPECT_EQ(list, (List{{u"--brand", Kind::Colour},
                          {u"--font", Kind::FontNames},
                          {u"--gap", Kind::Length},
                          {u"--ink", Kind::Colour}}));

    // A setting is accepted only under its own name and with an empty value or one of its kind.
    const struct {
        const char16_t* name;
        const char16_t* value;
        bool accepted;
    } cases[] = {
        {u"--brand", u"navy", true},   {u"--brand", u"", true},       {u"--brand", u"2px", false},
        {u"--gap", u"2px", true},      {u"--gap", u"navy", false},    {u"--font", u"serif", true},
        {u"--font", u"2px", false},    {u"--BRAND", u"navy", false},  {u"--local", u"navy", false},
        {u"--shadow", u"none", false}, {u"font-size", u"2px", false},
    };
    // Names are compared with their case, so --BRAND is refused although --brand takes the same
    // value. A name that is not in the list is refused whatever its value.
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.name) + " " + Narrow(c.value));
        // The empty value passes here although IsColour refuses it above, so acceptance is wider
        // than the check of the kind alone.
        EXPECT_EQ(Accepts(list, c.name, c.value), c.accepted);
    }
}
