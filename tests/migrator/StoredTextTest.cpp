// Stored 8-bit text decoded as it is read from an old release: UTF-8 where the bytes are
// UTF-8, each other byte as its Windows-1252 character.
#include "migrator/engine/SourceText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The recoded flag is expected to be true as soon as one byte had to be taken as Windows-1252.
struct Case {
    const char* what;
    std::string bytes;
    std::u16string text;
    bool recoded;
};

TEST(StoredText, DecodesUtf8AndTakesEveryOtherByteAsWindows1252) {
    // The choice is made per sequence, not per text: in "\xe9t\xc3\xa9" the first byte has no
    // continuation and becomes U+00E9 alone, while the last two form a valid U+00E9. The literal
    // "\xc3" "A" is split because a hex escape would otherwise take the A as a further digit.
    const Case cases[] = {
        {"empty", "", u"", false},
        {"ascii", "Zoe 42", u"Zoe 42", false},
        {"two-byte UTF-8", "Malm\xc3\xb6", u"Malm\u00f6", false},
        {"four-byte UTF-8 (a surrogate pair)", "ok \xf0\x9f\x98\x80", u"ok \U0001F600", false},
        {"Latin-1 byte", "Malm\xf6", u"Malm\u00f6", true},
        {"Windows-1252 high bytes", "\x80\x85\x8a\x99\x9f", u"\u20ac\u2026\u0160\u2122\u0178",
         true},
        {"bytes Windows-1252 leaves free", "\x81\x8d\x8f\x90\x9d",
         u"\u0081\u008d\u008f\u0090\u009d", true},
        {"lead byte without its continuation",
         "\xc3"
         "A",
         u"\u00c3A", true},
        {"sequence cut at the end", "a\xe2\x82", u"a\u00e2\u201a", true},
        {"overlong slash", "\xc0\xaf", u"\u00c0\u00af", true},
        {"encoded surrogate", "\xed\xa0\x80", u"\u00ed\u00a0\u20ac", true},
        {"past U+10FFFF", "\xf4\x90\x80\x80", u"\u00f4\u0090\u20ac\u20ac", true},
        {"valid beside invalid", "\xe9t\xc3\xa9", u"\u00e9t\u00e9", true},
    };
    for (const Case& c : cases) {
        // Starting from the opposite of the expected flag makes a decoder that leaves it untouched
        // fail.
        bool recoded = !c.recoded;
        EXPECT_EQ(DecodeStoredText(c.bytes, recoded), c.text) << c.what;
        EXPECT_EQ(recoded, c.recoded) << c.what;
    }
}

} // namespace
