#include "base/TempFolder.h"
#include "server/http/VContentFiles.h"

#include <gtest/gtest.h>

#include <string>

using Vantrel::String;

TEST(ContentFiles, OneFileHasOneKeyHoweverItsPathIsSpelt) {
    const std::u16string key = u"/srv/html/docs/a.txt";
    const char16_t* spellings[] = {
        u"/srv/html/docs/a.txt",      u"/srv/html//docs/a.txt",    u"/srv/html/./docs/a.txt",
        u"/srv/html/docs/.//a.txt",   u"\\srv\\html\\docs\\a.txt", u"/srv/html\\docs/A.TXT",
        u"/srv/html/x/../docs/a.txt", u"/srv/html/docs/a.txt/.",   u"//srv///html/docs/a.txt",
    };
    for (const char16_t* path : spellings)
        EXPECT_EQ(VContentFiles::Key(String(path)), key) << Vantrel::WideToUtf8(path).GetText();
    EXPECT_NE(VContentFiles::Key(String(u"/srv/html/docs/b.txt")), key);
    EXPECT_EQ(VContentFiles::Key(String(u"html/a.txt")), u"html/a.txt");
}

TEST(ContentFiles, HeldBytesStayWithinTheLimitLeastRecentlyUsedGoFirst) {
    TempFolder folder;
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        folder.Write(name, std::string(100, name[0]));
    folder.Write("big.txt", std::string(300, 'x'));
    VContentFiles cache;
    cache.SetLimit(250);
    auto get = [&](const std::string& name) {
        VContentFile entry;
        EXPECT_TRUE(cache.GetFile(folder.WidePath(), folder.WidePathOf(name), entry)) << name;
        return std::string(reinterpret_cast<const char*>(entry.bytes->GetData()),
                           entry.bytes->GetSize());
    };

    EXPECT_EQ(get("a.txt"), std::string(100, 'a'));
    get("b.txt");
    get("a.txt"); // a is now used more recently than b
    get("c.txt"); // no room for three: b goes
    EXPECT_EQ(cache.GetCount(), 2u);
    EXPECT_EQ(cache.GetSize(), 200u);
    // A changed file shows whether it was still held: a is, b is read again.
    folder.Write("a.txt", std::string(100, 'A'));
    folder.Write("b.txt", std::string(100, 'B'));
    EXPECT_EQ(get("a.txt"), std::string(100, 'a'));
    EXPECT_EQ(get("b.txt"), std::string(100, 'B'));

    // A file larger than the limit is served but not kept; the others stay.
    EXPECT_EQ(get("big.txt"), std::string(300, 'x'));
    EXPECT_EQ(cache.GetCount(), 2u);
    EXPECT_LE(cache.GetSize(), 250u);

    // A lower limit evicts at once.
    cache.SetLimit(100);
    EXPECT_EQ(cache.GetCount(), 1u);
    EXPECT_EQ(cache.GetSize(), 100u);
}
