#include "email/VMailAddress.h"

#include "email/MailTestText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Vantrel;

using mailtest::Narrow;
using mailtest::Utf8;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>; // display, address

Pairs Read(const char* text) {
    VMailAddressList list;
    int count = list.Parse(NarrowString(text));
    Pairs pairs;
    for (unsigned int i = 0; i < list.GetCount(); ++i)
        pairs.emplace_back(Utf8(list.GetAddress(i).GetDisplay()),
                           Narrow(list.GetAddress(i).GetAddress()));
    EXPECT_EQ(static_cast<int>(pairs.size()), count) << text;
    return pairs;
}

} // namespace

TEST(MailAddressList, ReadsTheElementsOfAnAddressList) {
    const struct {
        const char* text;
        Pairs expected;
    } cases[] = {
        {R"("Smith, \"Bob\"" <bob@example.com>, ann@example.org)",
         {{"Smith, \"Bob\"", "bob@example.com"}, {"", "ann@example.org"}}},
        {"Bob Smith <bob@example.com>", {{"Bob Smith", "bob@example.com"}}},
        {"<bare@example.com>", {{"", "bare@example.com"}}},
        {"bob@example.com", {{"", "bob@example.com"}}},
        {"  bob@example.com ; ann@example.org  ",
         {{"", "bob@example.com"}, {"", "ann@example.org"}}},
        // An element without an at sign or angle brackets holds no address.
        {"undisclosed, ann@example.org", {{"", "ann@example.org"}}},
        {"nobody", {}},
        {"", {}},
        // A group name is skipped, its members are read.
        {"Team: Bob <bob@example.com>, ann@example.org;",
         {{"Bob", "bob@example.com"}, {"", "ann@example.org"}}},
        // UTF-8 display names become wide text.
        {"\"J\xC3\xB8rgen\" <j@example.dk>", {{"J\xC3\xB8rgen", "j@example.dk"}}},
        // An unclosed quote or angle bracket does not stop the reading.
        {"\"unclosed <a@example.com>", {{"unclosed", "a@example.com"}}},
        {"Ann <ann@example.org", {{"Ann", "ann@example.org"}}},
        // A backslash outside quotes is stepped over.
        {"a\\,b <x@example.com>", {{"a\\,b", "x@example.com"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Read(c.text)) << c.text;
}

TEST(MailAddress, ParseTakesTheFirstElementWithAnAddress) {
    VMailAddress address(u"old", "old@example.com");
    EXPECT_TRUE(address.Parse("undisclosed recipients, \"Ann\" <ann@example.org>, b@x.org"));
    EXPECT_EQ("Ann", Utf8(address.GetDisplay()));
    EXPECT_EQ("ann@example.org", Narrow(address.GetAddress()));

    EXPECT_FALSE(address.Parse("nobody here"));
    EXPECT_TRUE(address.GetDisplay().IsEmpty());
    EXPECT_TRUE(address.GetAddress().IsEmpty());
}

TEST(MailAddress, FormatsWithAndWithoutACharset) {
    VMailAddress bare(u"", "bob@example.com");
    EXPECT_EQ("bob@example.com", Narrow(bare.Format("")));
    EXPECT_EQ("bob@example.com", Narrow(bare.Format("utf-8")));

    VMailAddress named(u"Bob Smith", "bob@example.com");
    EXPECT_EQ("\"Bob Smith\" <bob@example.com>", Narrow(named.Format("")));
    EXPECT_EQ("=?utf-8?Q?Bob=20Smith?= <bob@example.com>", Narrow(named.Format("utf-8")));

    // A quote in the display name is escaped, so it cannot end the quoted string early.
    VMailAddress quoted(u"a\" <evil@example.com>, \"b", "bob@example.com");
    NarrowString text = quoted.Format("");
    EXPECT_EQ(R"("a\" <evil@example.com>, \"b" <bob@example.com>)", Narrow(text));
    VMailAddressList back;
    ASSERT_EQ(1, back.Parse(text));
    EXPECT_EQ("bob@example.com", Narrow(back.GetAddress(0).GetAddress()));
    EXPECT_EQ(Utf8(quoted.GetDisplay()), Utf8(back.GetAddress(0).GetDisplay()));
}

TEST(MailAddressList, AddsWithoutDuplicatesAndFormatsJoined) {
    VMailAddressList list;
    EXPECT_EQ(0, list.Add(VMailAddress(u"Bob", "bob@example.com")));
    EXPECT_EQ(1, list.Add(VMailAddress(u"", "ann@example.org")));
    EXPECT_EQ(2, list.Add(VMailAddress(u"Bob again", "BOB@example.com")));
    EXPECT_EQ(0, list.IndexOf("Bob@Example.com"));
    EXPECT_EQ(2, list.IndexOf(VMailAddress(u"", "bob@example.com"), 1));
    EXPECT_EQ(-1, list.IndexOf("bob@example.com", 3));
    EXPECT_EQ(-1, list.IndexOf("carl@example.com"));

    // AddOrReplace overwrites the first element with the same address.
    EXPECT_EQ(1, list.AddOrReplace(VMailAddress(u"Ann", "ANN@example.org")));
    EXPECT_EQ(3u, list.GetCount());
    EXPECT_EQ("Ann", Utf8(list.GetAddress(1).GetDisplay()));
    EXPECT_EQ("ANN@example.org", Narrow(list.GetAddress(1).GetAddress()));
    EXPECT_EQ(3, list.AddOrReplace(VMailAddress(u"", "carl@example.com")));

    EXPECT_EQ("\"Bob\" <bob@example.com>,\"Ann\" <ANN@example.org>,\"Bob again\" "
              "<BOB@example.com>,carl@example.com",
              Narrow(list.Format("")));

    // Copies are deep: changing the copy leaves the original.
    VMailAddressList copy(list);
    copy.AddOrReplace(VMailAddress(u"Changed", "bob@example.com"));
    VMailAddressList assigned;
    assigned = copy;
    EXPECT_EQ("Bob", Utf8(list.GetAddress(0).GetDisplay()));
    EXPECT_EQ("Changed", Utf8(assigned.GetAddress(0).GetDisplay()));
    EXPECT_EQ(4u, assigned.GetCount());
}
