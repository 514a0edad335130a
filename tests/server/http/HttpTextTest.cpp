// Searching request texts without regard to case: a long body is searched by skipping, and
// must find what a plain search finds.
#include "server/http/HttpText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>

namespace {

// The reference: both texts in lower case, then the library's search.
size_t PlainFind(std::string text, std::string needle, size_t start) {
    auto lower = [](std::string& s) {
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
    };
    lower(text);
    lower(needle);
    return text.find(needle, start);
}

TEST(HttpText, FindNoCaseInALongTextFindsTheFirstPlaceAPlainSearchFinds) {
    std::mt19937 random(7);
    // Few letters, so that the needles' beginnings and ends come up often.
    const std::string letters = "dDoOnNtTrReEmMbB=&.";
    const std::string needles[] = {"donotremember", "DoNotRemember", "ee", "nnn", "ODO", "b=&d"};
    for (int round = 0; round < 300; ++round) {
        std::string text(1500 + random() % 700, ' ');
        for (char& c : text)
            c = letters[random() % letters.size()];
        const std::string& needle = needles[round % std::size(needles)];
        if (round % 3 == 0) // a whole needle somewhere, in its own case
            text.replace(random() % (text.size() - needle.size()), needle.size(), needle);
        const size_t start = round % 4 == 0 ? random() % 1200 : 0;
        EXPECT_EQ(PlainFind(text, needle, start), Vantrel::Http::FindNoCase(text, needle, start))
            << "round " << round;
    }
    const std::string body = std::string(5000, 'x') + "&DONOTREMEMBER=1";
    EXPECT_EQ(5001u, Vantrel::Http::FindNoCase(body, "donotremember"));
    EXPECT_EQ(std::string::npos, Vantrel::Http::FindNoCase(body, "donotremember", 5002));
    EXPECT_EQ(std::string::npos, Vantrel::Http::FindNoCase(body, "donotremember", 99999));
    EXPECT_EQ(std::string::npos, Vantrel::Http::FindNoCase(body, "donotremembers"));
    // The long-text search alone, with needles of one character and of none.
    EXPECT_EQ(5001u, Vantrel::Http::FindNoCaseInLongText(body, "d", 0));
    EXPECT_EQ(7u, Vantrel::Http::FindNoCaseInLongText(body, "", 7));
}

} // namespace
