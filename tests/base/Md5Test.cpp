/*
 * Compares the MD5 functions for narrow and wide text with known digests and with each other. Wide
 * text is turned into UTF-8 before it is digested, so both forms must agree on the same
 * characters. Results are 32 uppercase hex digits in a string that compares without regard to
 * case.
 */
#include "base/Md5.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vantrel;

namespace {
// Copies by the stored length, so a stray zero character in the digest would make the comparison
// fail instead of being hidden.
std::string Narrow(const NarrowString& s) {
    return std::string(s.GetText(), s.GetLength());
}
} // namespace

TEST(Md5, Rfc1321TestSuite) {
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& c : cases) {
        NarrowString digest = ComputeMD5Hex(c.text);
        EXPECT_EQ(c.digest, Narrow(digest)) << c.text;
        EXPECT_FALSE(digest.IsCaseSensitive());
        String wide = Utf8ToWide(c.text);
        EXPECT_EQ(c.digest, Narrow(ComputeMD5HexWide(wide.GetText()))) << c.text;
    }
}

TEST(Md5, NullIsTheEmptyText) {
    EXPECT_EQ("D41D8CD98F00B204E9800998ECF8427E", Narrow(ComputeMD5Hex(nullptr)));
    EXPECT_EQ("D41D8CD98F00B204E9800998ECF8427E", Narrow(ComputeMD5HexWide(nullptr)));
    EXPECT_EQ("D41D8CD98F00B204E9800998ECF8427E", Narrow(ComputeMD5HexWide(u"")));
}

TEST(Md5, WideTextIsDigestedAsUtf8) {
    EXPECT_EQ(Narrow(ComputeMD5Hex("caf\xC3\xA9")), Narrow(ComputeMD5HexWide(u"caf\u00e9")));
    // The same letter as the single byte E9 gives another digest, so the wide form cannot be using
    // Latin-1.
    EXPECT_NE(Narrow(ComputeMD5Hex("caf\xE9")), Narrow(ComputeMD5HexWide(u"caf\u00e9")));
}

TEST(Md5, BlockBoundariesGiveThirtyTwoUpperHexDigits) {
    // Lengths around the 56-byte padding limit and the 64-byte block.
    std::string seen;
    // MD5 padding adds one byte and an 8-byte length. Thus 55 bytes still fit one block, 55 + 9 =
    // 64, while 56 bytes need a second.
    for (size_t n : {55u, 56u, 57u, 63u, 64u, 65u, 1000u}) {
        std::string text(n, 'x');
        std::string digest = Narrow(ComputeMD5Hex(text.c_str()));
        ASSERT_EQ(32u, digest.size());
        EXPECT_EQ(std::string::npos, digest.find_first_not_of("0123456789ABCDEF")) << digest;
        // Earlier digests are collected in one string; finding this one in it would mean that two
        // lengths gave the same result.
        EXPECT_EQ(std::string::npos, seen.find(digest));
        seen += digest;
    }
    // The loop checks form and difference only; this known digest checks the value just past the
    // padding limit.
    EXPECT_EQ("668A72D5BA17F08E62DABCAFAD6DB14B",
              Narrow(ComputeMD5Hex(std::string(56, 'x').c_str())));
}
