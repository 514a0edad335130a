/*
 * Exercises directory listing with file patterns, and the loading of shared libraries by name or
 * path. The fixture fills a new temporary folder for each test, and List walks an opened iterator
 * with First and then Next into a map, so results compare by name whatever order the file system
 * returns. An iterator must be opened before First is called; misuse raises a coded exception,
 * which CodeOf turns into a number to compare.
 */
#include "base/TempFolder.h"
#include "base/VDirectoryIterator.h"
#include "base/VDynamicLibrary.h"
#include "base/VFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <unistd.h>

using namespace Vantrel;

namespace {

// Gives the code of the Exception that fn raises, or -1 when fn returns normally. Exceptions of
// other types pass through and fail the test.
template <typename F>
int CodeOf(F fn) {
    try {
        fn();
    } catch (const Exception& e) {
        return e.GetCode();
    }
    return -1;
}

// The defaulted comparison lets whole maps of entries be compared in one EXPECT_EQ.
struct Listed {
    int size;
    int directory;
    bool operator==(const Listed&) const = default;
};

// Every entry the iterator returns, by name.
std::map<std::string, Listed> List(VDirectoryIterator& it) {
    std::map<std::string, Listed> found;
    // One VFile serves for all entries, so First and Next must replace its path, size and kind
    // each time.
    VFile entry;
    for (bool more = it.First(entry); more; more = it.Next(entry)) {
        // A listed entry is described but not opened: its size has to be known without a
        // descriptor.
        EXPECT_FALSE(entry.IsOpen());
        EXPECT_TRUE(entry.IsSizeKnown());
        found[Utf8(entry.GetPath())] = {static_cast<int>(entry.GetSize()), entry.IsDirectory()};
    }
    return found;
}

class Directory : public testing::Test {
protected:
    void SetUp() override {
        dir.Write("a.txt", "abc");
        dir.Write("B.TXT", "12345");
        dir.Write("c.dat", "");
        dir.Write(".hidden", "h");
        dir.Write("noext", "n");
        std::filesystem::create_directory(dir.PathOf("sub"));
        dir.Write("sub/inner.txt", "inner");
    }

    std::map<std::string, Listed> ListPattern(const char16_t* pattern) {
        VDirectoryIterator it;
        it.Open(dir.WidePath().GetText(), pattern);
        return List(it);
    }

    TempFolder dir;
};

} // namespace

TEST_F(Directory, ListsEverythingWithSizesAndFolders) {
    std::map<std::string, Listed> all = ListPattern(nullptr);
    std::map<std::string, Listed> expected = {
        {".", {0, 1}},     {"..", {0, 1}},    {".hidden", {1, 0}}, {"B.TXT", {5, 0}},
        {"a.txt", {3, 0}}, {"c.dat", {0, 0}}, {"noext", {1, 0}},   {"sub", {0, 1}},
    };
    // Folders, the two dot entries among them, are expected with size 0.
    EXPECT_EQ(expected, all);
    EXPECT_EQ(all, ListPattern(u""));
    EXPECT_EQ(all, ListPattern(u"*.*")); // names without a dot included
}

TEST_F(Directory, Patterns) {
    using Names = std::vector<std::string>;
    auto names = [&](const char16_t* pattern) {
        Names result;
        for (const auto& [name, listed] : ListPattern(pattern))
            result.push_back(name);
        return result;
    };
    // The map sorts by byte value, so the capital B (0x42) comes before the small a (0x61).
    EXPECT_EQ((Names{"B.TXT", "a.txt"}), names(u"*.txt")); // case ignored
    EXPECT_EQ((Names{"c.dat"}), names(u"?.dat"));
    EXPECT_EQ((Names{"noext"}), names(u"noext.*"));
    EXPECT_EQ((Names{"sub"}), names(u"SUB"));
    // The entry carries the bare name inner.txt, without the folder that stood in the pattern.
    EXPECT_EQ((Names{"inner.txt"}), names(u"sub/*.txt")); // a folder inside the pattern
}

TEST(FilePattern, Matching) {
    struct Case {
        const char16_t* pattern;
        const char16_t* name;
        bool matches;
    } cases[] = {
        {u"*", u"", true},
        {u"*", u"anything", true},
        {u"?", u"", false},
        {u"a*b*c", u"aXbYc", true},
        {u"a*b*c", u"aXbY", false},
        {u"*.css", u"x.css.bak", false},
        {u"style*.css", u"STYLE001.CSS", true},
        {u"*.*", u"nodot", true},
        {u"x.*", u"x", true},
        {u"x.*", u"xy", false},
        {u"a?c", u"abc", true},
        {u"*a*a*a*a*b", u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    };
    // The last row has many stars and a name with no b, so a matcher that tried every way to split
    // the name among the stars would need a huge number of attempts before giving up.
    for (const Case& c : cases)
        EXPECT_EQ(c.matches, MatchesFilePattern(c.pattern, c.name)) << Utf8(c.pattern);
}

TEST_F(Directory, SearchPathForm) {
    VDirectoryIterator it;
    // These folders need not exist, since First is not called and just the text of the search path
    // is compared. A null pattern becomes a star, and a separator is added only where the folder
    // does not already end in one.
    it.Open(u"/data", nullptr);
    EXPECT_EQ(String(u"/data/*"), it.GetSearchPath());
    it.Open(u"C:\\data\\", u"x.txt");
    EXPECT_EQ(String(u"C:\\data\\x.txt"), it.GetSearchPath());
    it.Open(u"data/", u"*.txt");
    EXPECT_EQ(String(u"data/*.txt"), it.GetSearchPath());
    it.Open(u"", u"*.txt");
    EXPECT_EQ(String(u"*.txt"), it.GetSearchPath());
    it.Close();
    EXPECT_TRUE(it.GetSearchPath().IsEmpty());
}

TEST_F(Directory, EmptyDirectoryMeansCurrentFolder) {
    std::filesystem::path saved = std::filesystem::current_path();
    // The current folder belongs to the whole process, so it is put back before the result is
    // checked.
    std::filesystem::current_path(dir.Path());
    VDirectoryIterator it;
    it.Open(u"", u"*.dat");
    std::map<std::string, Listed> found = List(it);
    std::filesystem::current_path(saved);
    EXPECT_EQ((std::map<std::string, Listed>{{"c.dat", {0, 0}}}), found);
}

TEST_F(Directory, NoMatchLeavesTheEntryAlone) {
    VDirectoryIterator it;
    VFile entry;
    // Recognisable values show that a First that finds nothing writes nothing to the entry.
    entry.SetListing(u"before", 9, 0);
    it.Open(dir.WidePath().GetText(), u"*.none");
    EXPECT_FALSE(it.First(entry));
    EXPECT_EQ(String(u"before"), entry.GetPath());
    EXPECT_EQ(9, entry.GetSize());
    EXPECT_FALSE(it.Next(entry));
    // A folder that does not exist is a search that finds nothing.
    it.Open(dir.WidePathOf("missing").GetText(), nullptr);
    EXPECT_FALSE(it.First(entry));
}

TEST_F(Directory, EntryDropsItsOpenFile) {
    VFile entry(dir.WidePathOf("a.txt"), VFile::modeRead);
    // A second holder shares the open file. First must still leave the entry closed and give the
    // listed size, 5 for B.TXT.
    VFile other = entry;
    VDirectoryIterator it;
    it.Open(dir.WidePath().GetText(), u"B.TXT");
    ASSERT_TRUE(it.First(entry));
    EXPECT_FALSE(entry.IsOpen());
    EXPECT_EQ(5, entry.GetSize());
}

TEST_F(Directory, Misuse) {
    VDirectoryIterator it;
    VFile entry;
    // A null folder raises, unlike an empty one, and leaves the iterator unopened, so the First
    // that follows raises too.
    EXPECT_EQ(ERROR_ASSERT, CodeOf([&] { it.Open(nullptr, u"*"); }));
    EXPECT_EQ(ERROR_ASSERT, CodeOf([&] { it.First(entry); }));
    it.Open(dir.WidePath().GetText(), nullptr);
    EXPECT_TRUE(it.First(entry));
    it.Close();
    EXPECT_EQ(ERROR_ASSERT, CodeOf([&] { it.Next(entry); }));
    EXPECT_EQ(ERROR_ASSERT, CodeOf([&] { it.First(entry); }));
    // Next before First is no error, just nothing.
    it.Open(dir.WidePath().GetText(), nullptr);
    EXPECT_FALSE(it.Next(entry));
}

TEST(DynamicLibrary, LoadsAndBindsBySystemName) {
    VDynamicLibrary math(u"libm.so.6");
    ASSERT_TRUE(math.IsLoaded());
    EXPECT_TRUE(math.HasFunction(u"cos"));
    // GetFunction gives an untyped address, so the cast must repeat the exact signature of cos.
    auto cosine = reinterpret_cast<double (*)(double)>(math.GetFunction(u"cos"));
    ASSERT_NE(nullptr, cosine);
    EXPECT_DOUBLE_EQ(1.0, cosine(0.0));
    EXPECT_FALSE(math.HasFunction(u"no_such_function_here"));
    EXPECT_FALSE(math.HasFunction(u""));
    EXPECT_FALSE(math.HasFunction(nullptr));
    EXPECT_EQ(nullptr, math.GetFunction(nullptr));
}

TEST(DynamicLibrary, LoadsFromAPath) {
    // The C library, found through the path of a loaded copy of it.
    VDynamicLibrary byName(u"libc.so.6");
    ASSERT_TRUE(byName.IsLoaded());
    std::string path;
    for (const char* candidate :
         {"/lib/x86_64-linux-gnu/libc.so.6", "/usr/lib/x86_64-linux-gnu/libc.so.6",
          "/lib64/libc.so.6", "/lib/aarch64-linux-gnu/libc.so.6"}) {
        // The place of the C library differs between systems; the first readable candidate is
        // used, and the test is skipped when there is none.
        if (access(candidate, R_OK) == 0) {
            path = candidate;
            break;
        }
    }
    if (path.empty())
        GTEST_SKIP() << "no libc.so.6 at a known path";
    VDynamicLibrary library(Utf8ToWide(path.c_str()).GetText());
    ASSERT_TRUE(library.IsLoaded());
    uint32_t result = 0;
    // The 1 is the number of arguments that follow. The -5 travels as the unsigned value
    // 0xFFFFFFFB, which abs reads as an int again, giving 5.
    EXPECT_TRUE(library.CallFunction(u"abs", result, 1, static_cast<uint32_t>(-5)));
    EXPECT_EQ(5u, result);
    // The marker 77 must survive both failing calls, one with a count of 9 and one with an unknown
    // name.
    result = 77;
    EXPECT_FALSE(library.CallFunction(u"abs", result, 9, 1));
    EXPECT_FALSE(library.CallFunction(u"no_such_function_here", result, 0));
    EXPECT_EQ(77u, result);
}

TEST(DynamicLibrary, MissingLibraryFailsCleanly) {
    TempFolder dir;
    dir.Write("not-a-library.so", "garbage");
    // The names stand for a missing path, a file that is no library, an unknown system name and an
    // empty name. Each must give an object that can still be queried and that answers no.
    for (const String& name : {dir.WidePathOf("missing.so"), dir.WidePathOf("not-a-library.so"),
                               String(u"libno-such-library.so.9"), String()}) {
        VDynamicLibrary library(name.GetText());
        EXPECT_FALSE(library.IsLoaded());
        EXPECT_FALSE(library.HasFunction(u"cos"));
        EXPECT_EQ(nullptr, library.GetFunction(u"cos"));
        uint32_t result = 3;
        EXPECT_FALSE(library.CallFunction(u"cos", result, 0));
        EXPECT_EQ(3u, result);
    }
}
