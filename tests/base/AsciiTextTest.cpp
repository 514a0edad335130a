#include "base/AsciiText.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace Vantrel;

namespace {

// A name of the length, of letters, digits and a dot, as the forms' field names are.
std::u16string NameOfLength(size_t length) {
    static const std::u16string letters = u"Row12.Cell3.DurationCommentsInfo5";
    std::u16string name;
    for (size_t i = 0; i < length; ++i)
        name += letters[i % letters.size()];
    return name;
}

char16_t OtherCase(char16_t c) {
    if (c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - 32);
    if (c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c + 32);
    return c;
}

} // namespace

// The comparisons are evaluated at compile time too, where they take the plain loop.
static_assert(Ascii::EqualsNoCase(std::u16string_view(u"Row1.Cell2.Date"),
                                  std::u16string_view(u"ROW1.cell2.DATE")));
static_assert(!Ascii::EqualsNoCase(std::u16string_view(u"Row1.Cell2.Date"),
                                   std::u16string_view(u"Row1.Cell3.Date")));
static_assert(Ascii::HashNoCase(u"TaskId") == Ascii::HashNoCase(u"TASKID"));

TEST(AsciiText, EqualsNoCaseFindsACaseOrCharacterDifferenceAtEveryPosition) {
    // Every length up to past two words of eight bytes, each position in turn: a change of case
    // there keeps the texts equal, another character there (or the other length) does not.
    for (size_t length = 0; length <= 21; ++length) {
        const std::u16string name = NameOfLength(length);
        EXPECT_TRUE(Ascii::EqualsNoCase(name, name)) << length;
        EXPECT_FALSE(Ascii::EqualsNoCase(name, name + u"x")) << length;
        for (size_t at = 0; at < length; ++at) {
            std::u16string cased = name;
            cased[at] = OtherCase(cased[at]);
            EXPECT_TRUE(Ascii::EqualsNoCase(name, cased)) << length << " at " << at;
            std::u16string other = name;
            other[at] = other[at] == u'#' ? u'$' : u'#';
            EXPECT_FALSE(Ascii::EqualsNoCase(name, other)) << length << " at " << at;
            EXPECT_FALSE(Ascii::EqualsNoCase(cased, other)) << length << " at " << at;
            if (at + 1 == length) {
                EXPECT_TRUE(Ascii::StartsWithNoCase(cased, name.substr(0, at)));
                EXPECT_FALSE(Ascii::StartsWithNoCase(name.substr(0, at), cased));
            }
        }
    }
}

TEST(AsciiText, OnlyTheAsciiLettersFold) {
    struct Case {
        std::u16string a, b;
        bool equal;
    };
    const Case cases[] = {
        {u"Cell.Date", u"CELL.DATE", true},
        // The characters beside the letters' ranges differ by the same 32 and stay apart.
        {u"Cell@Date", u"Cell`Date", false},
        {u"Cell[Date", u"Cell{Date", false},
        // Letters beyond ASCII are never folded, in either unit of a word.
        {u"Cell\u00C0Date", u"Cell\u00E0Date", false},
        {u"\u0100bcdefgh", u"\u0101bcdefgh", false},
        {u"abcdefgh\u0120", u"ABCDEFGH\u0120", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ascii::EqualsNoCase(c.a, c.b), c.equal);
        EXPECT_EQ(Ascii::EqualsNoCase(c.b, c.a), c.equal);
    }
    // Narrow text: a byte above 127 is a code of its own.
    EXPECT_TRUE(Ascii::EqualsNoCase(std::string_view("content-LENGTH"), "Content-Length"));
    EXPECT_FALSE(
        Ascii::EqualsNoCase(std::string_view("caf\xC3\x89 au lait"), "caf\xC3\xA9 au lait"));
    EXPECT_FALSE(Ascii::EqualsNoCase(std::string_view("\xC0"
                                                      "bcdefghi"),
                                     "\xE0"
                                     "bcdefghi"));
}

TEST(AsciiText, HashNoCaseIsAlikeForCaseVariantsAndSpreadsNamesOverTheLowBits) {
    for (size_t length = 0; length <= 21; ++length) {
        std::u16string name = NameOfLength(length);
        std::u16string upper;
        for (char16_t c : name)
            upper += Ascii::ToUpper(c);
        EXPECT_EQ(Ascii::HashNoCase(name), Ascii::HashNoCase(upper)) << length;
    }
    // A sheet's field names differ in a digit or two anywhere in the name; a table takes its
    // slot from the low bits. 960 names in 2048 slots: a hash that spreads them fills some
    // 760 slots; one that leaves a late character's mark in the high bits only, far fewer.
    std::set<size_t> slots;
    for (int row = 1; row <= 40; ++row)
        for (int cell = 1; cell <= 8; ++cell)
            for (const char* field : {"Date", "Duration", "Comments"}) {
                const std::string name = "module:Timesheet1.Row" + std::to_string(row) + ".Cell" +
                                         std::to_string(cell) + "." + field;
                const std::u16string wide(name.begin(), name.end());
                slots.insert(Ascii::HashNoCase(wide) & 2047);
            }
    EXPECT_GT(slots.size(), 700u);
}

// A word of CharT folds every code as FoldedCode does, whatever stands in the other lanes:
// every code of a lane's width, at every position, beside codes just around the letters and at
// the lanes' ends (where a carry from one lane to the next would show).
template <typename CharT>
void ExpectEveryCodeFoldedInAWord() {
    using Unit = std::make_unsigned_t<CharT>;
    constexpr unsigned int bits = 8 * sizeof(CharT);
    constexpr unsigned int lanes = 64 / bits;
    const uint16_t around[] = {0,    0x40, 0x41, 0x5A, 0x5B, 0x60,   0x61,   0x7A,  0x7B,
                               0x7F, 0x80, 0xC1, 0xDA, 0xFF, 0x8041, 0xFFDA, 0xFFFF};
    for (uint32_t code = 0; code <= Unit(~Unit{0}); ++code)
        for (unsigned int at = 0; at < lanes; ++at) {
            const auto other = static_cast<Unit>(around[(code + at) % std::size(around)]);
            uint64_t word = 0;
            uint64_t folded = 0;
            for (unsigned int lane = 0; lane < lanes; ++lane) {
                const Unit c = lane == at ? static_cast<Unit>(code) : other;
                word |= uint64_t{c} << (bits * lane);
                folded |= uint64_t{Ascii::FoldedCode(static_cast<CharT>(c))} << (bits * lane);
            }
            ASSERT_EQ(Ascii::FoldedWord<CharT>(word), folded) << code << " at " << at;
        }
}

TEST(AsciiText, AWordFoldsEachOfItsCharactersAsOneIsFolded) {
    ExpectEveryCodeFoldedInAWord<char16_t>();
    ExpectEveryCodeFoldedInAWord<char>();
}

// The hash read a word at a time at run time is the one the plain loop gives at compile time.
TEST(AsciiText, HashNoCaseIsTheSameAtRunTimeAsAtCompileTime) {
    constexpr size_t atCompileTime[] = {
        Ascii::HashNoCase(u""), Ascii::HashNoCase(u"Row"), Ascii::HashNoCase(u"TaskId"),
        Ascii::HashNoCase(u"Row12.Cell3.Duration"), Ascii::HashNoCase(u"\u00C9t\u00C9 ZUT")};
    const std::u16string names[] = {u"", u"rOW", u"TASKID", u"row12.CELL3.duration",
                                    u"\u00C9T\u00C9 zut"};
    for (size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(Ascii::HashNoCase(names[i]), atCompileTime[i]) << i;
}
