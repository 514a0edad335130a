/*
 * Checks Base64 encoding and decoding against known pairs, by round trips of binary data and on
 * malformed text. The helpers convert between the library's buffers or strings and std::string by
 * explicit length, so zero bytes survive the trip.
 */
#include "base/Base64.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vantrel;

namespace {
std::string Narrow(const NarrowString& s) {
    return std::string(s.GetText(), s.GetLength());
}
std::string Bytes(const VBuffer& b) {
    return std::string(reinterpret_cast<const char*>(b.GetData()), b.GetSize());
}
VBuffer Buffer(const std::string& s) {
    return VBuffer(static_cast<unsigned int>(s.size()), s.data());
}
} // namespace

TEST(Base64, EncodesEachLengthModuloThree) {
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"", ""},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {"abca", "YWJjYQ=="},
        {"foobar", "Zm9vYmFy"},
        {"fooba", "Zm9vYmE="},
    };
    for (const auto& c : cases) {
        NarrowString text = Base64Encode(Buffer(c.bytes));
        EXPECT_EQ(c.text, Narrow(text)) << c.bytes;
        EXPECT_FALSE(text.IsCaseSensitive());
        EXPECT_EQ(c.bytes, Bytes(Base64Decode(text))) << c.text;
    }
}

TEST(Base64, BinaryRoundTrips) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(255 - i));
    // The lengths take in empty input, every remainder modulo three and, at 256, each byte value
    // once, with the zero byte last.
    for (size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 62u, 255u, 256u}) {
        const std::string bytes = all.substr(0, n);
        NarrowString text = Base64Encode(Buffer(bytes));
        // Each started group of three bytes gives four characters: for n = 4, (4 + 2) / 3 is 2 in
        // integer division, so 8 characters.
        EXPECT_EQ((n + 2) / 3 * 4, text.GetLength());
        EXPECT_EQ(std::string::npos, Narrow(text).find_first_of("\r\n"));
        // Decodes from the plain pointer, where the table test above passes the string itself.
        EXPECT_EQ(bytes, Bytes(Base64Decode(text.GetText()))) << n;
    }
    // The top of the alphabet: 0xFB 0xFF 0xBF is "+/+/".
    EXPECT_EQ("+/+/", Narrow(Base64Encode(Buffer("\xFB\xFF\xBF"))));
    EXPECT_EQ("\xFB\xFF\xBF", Bytes(Base64Decode("+/+/")));
}

TEST(Base64, DecodingSkipsStrangersAndStopsAtFill) {
    const struct {
        const char* text;
        const char* bytes;
    } cases[] = {
        {"YWJj\r\nYQ==", "abca"},
        {"YWJj\nYQ==YWJj", "abca"}, // stops at the first '='
        {" Y W\tJ j ", "abc"},
        {"Y*W!J~j\xC3\xA9", "abc"}, // invalid characters and bytes above 127
        {"YWI", "ab"},              // partial groups without fill
        {"YQ", "a"},
        {"Y", ""}, // a lone value gives nothing
        {"YWJjY", "abc"},
        {"=YWJj", ""},
        {"", ""},
        {"!!!!", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bytes, Bytes(Base64Decode(c.text))) << c.text;
    // The cast gives the null a type for choosing the overload; null text must decode to an empty
    // buffer, not raise.
    EXPECT_EQ(0u, Base64Decode(static_cast<const char*>(nullptr)).GetSize());
}
