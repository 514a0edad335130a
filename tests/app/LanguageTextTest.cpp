// Placeholders of a language text are replaced in argument order, each pass on the text the
// one before produced.
#include "business/language/VLanguage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Fill(const char16_t* text, const std::vector<const char16_t*>& arguments) {
    VStringArray list;
    for (const char16_t* argument : arguments)
        list.AddStringCopy(Vantrel::String(argument));
    const Vantrel::String filled = VLanguage::ReplacePlaceholders(Vantrel::String(text), list);
    return Vantrel::WideToUtf8(filled.GetText()).GetText();
}

TEST(LanguageText, PlaceholdersAreReplacedInOrderOnTheRunningText) {
    struct Case {
        const char16_t* text;
        std::vector<const char16_t*> arguments;
        const char* result;
    } cases[] = {
        {u"{0} of {1}", {u"3", u"5"}, "3 of 5"},
        {u"{1} before {0}", {u"a", u"b"}, "b before a"},
        {u"{0}{0}", {u"z"}, "zz"},
        {u"{0}", {u"{1}", u"x"}, "x"},         // an argument's placeholder is filled next
        {u"{0} {2}", {u"a", u"b"}, "a {2}"},   // beyond the arguments: left as it is
        {u"{10} {1}", {u"a", u"b"}, "{10} b"}, // "{1}" is not part of "{10}"
        {u"plain", {}, "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Fill(c.text, c.arguments), c.result);
}

} // namespace
