/*
 * Checks the reading of INI settings against real files in a temporary folder. A test writes its
 * text through the fixture's helper, which hands back a reader for that file, and then asks for
 * strings, numbers, directories or paths by section and key. The reader goes back to the file for
 * every value, so the folder has to exist as long as values are read. The number and path tests
 * loop over tables and write the same file again for each row.
 */
#include "base/TempFolder.h"
#include "base/VFile.h"
#include "base/VIniFile.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vantrel;

namespace {

class IniFile : public testing::Test {
protected:
    // Puts the content in place of an earlier test.ini, so a test may call this repeatedly. A
    // reader made before such a call sees the new text as well, because both name the same file.
    VIniFile Ini(const std::string& content) {
        dir.Write("test.ini", content);
        return VIniFile(u"test.ini", nullptr, dir.WidePath().GetText());
    }

    TempFolder dir;
};

} // namespace

TEST_F(IniFile, PathOfTheFile) {
    // The base path already ends in a separator, which is why names are appended to it directly.
    String base = dir.WidePath();
    EXPECT_EQ(base + u"test.ini", VIniFile(u"test.ini", nullptr, base.GetText()).GetFilePath());
    EXPECT_EQ(base + u"conf/test.ini",
              VIniFile(u"test.ini", u"conf/", base.GetText()).GetFilePath());
    // An empty file name falls back to the program's own name with .ini added.
    EXPECT_EQ(base + ProgramName() + u".ini", VIniFile(u"", nullptr, base.GetText()).GetFilePath());
    // With neither a name nor a base directory the file is expected beside the program. The name
    // checked below holds only while the test program is called test_base.
    VIniFile beside(nullptr, nullptr);
    EXPECT_EQ(ProgramDirectory() + u"test_base.ini", beside.GetFilePath());
    EXPECT_EQ(ProgramDirectory(), beside.GetBaseDirectory());
    EXPECT_TRUE(beside.IsUsable());
}

TEST_F(IniFile, SectionsAndKeys) {
    // The text starts with a UTF-8 byte order mark and mixes CR LF with bare LF; neither may end
    // up in a section name, key or value. The reception section appears twice, first with blanks
    // inside the brackets and text after them, and both parts are searched.
    VIniFile ini = Ini("\xEF\xBB\xBF"
                       "; a comment\r\n"
                       "[Service]\r\n"
                       "  Name =  Orvane Main  \r\n"
                       "Name=second wins nothing\r\n"
                       "  ; indented comment=1\n"
                       "Empty=\n"
                       "no equals sign\n"
                       "Quoted=\"  spaced  \"\n"
                       "Single='x'\n"
                       "Unbalanced=\"x\n"
                       "Inner=a \"b\" c\n"
                       "Semicolon=a;b\n"
                       "[ reception ] trailing text\n"
                       "PORT=8080\n"
                       "[DATABASE]\n"
                       "Server=db\xC3\xA9\n"
                       "[RECEPTION]\n"
                       "IPADDR=127.0.0.1\n");
    struct Case {
        const char16_t* section;
        const char16_t* key;
        const char* expected;
    } cases[] = {
        {u"SERVICE", u"NAME", "Orvane Main"}, // case ignored, blanks trimmed, first key wins
        {u"service", u"name", "Orvane Main"},
        {u"Service", u"Empty", ""},
        {u"Service", u"Quoted", "  spaced  "}, // one pair of quotes goes, what it held stays
        {u"Service", u"Single", "x"},
        {u"Service", u"Unbalanced", "\"x"},
        {u"Service", u"Inner", "a \"b\" c"},
        {u"Service", u"Semicolon", "a;b"}, // only a leading ';' makes a comment
        {u"Service", u"; indented comment", "(default)"},
        {u"Service", u"no equals sign", "(default)"},
        {u"Service", u"PORT", "(default)"}, // keys belong to their own section
        {u"RECEPTION", u"port", "8080"},
        {u"RECEPTION", u"ipaddr", "127.0.0.1"}, // a section may come back later
        {u"database", u"SERVER", "db\xC3\xA9"},
        {u"Missing", u"NAME", "(default)"},
        {u"Service", nullptr, "(default)"},
        {nullptr, u"NAME", "(default)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // The default is a text that no value in the file has, so a key that is absent cannot be
        // confused with one that is present but empty.
        EXPECT_EQ(c.expected, Utf8(ini.GetString(c.section, c.key, u"(default)")));
    }
}

TEST_F(IniFile, Defaults) {
    VIniFile ini = Ini("[A]\nx=1\n");
    // A null default reads as the empty text.
    EXPECT_EQ("", Utf8(ini.GetString(u"A", u"y", nullptr)));
    EXPECT_EQ("  lead", Utf8(ini.GetString(u"A", u"y", u"  lead \t "))); // trailing blanks go
    // A missing file is no error: the reader stays usable and every lookup gives its default.
    VIniFile missing(u"absent.ini", nullptr, dir.WidePath().GetText());
    EXPECT_TRUE(missing.IsUsable());
    EXPECT_EQ("d", Utf8(missing.GetString(u"A", u"x", u"d")));
    EXPECT_EQ(7u, missing.GetInt(u"A", u"x", 7));
}

TEST_F(IniFile, ReadsTheFileOnEveryCall) {
    VIniFile ini = Ini("[A]\nx=1\n");
    EXPECT_EQ(1u, ini.GetInt(u"A", u"x", 0));
    dir.Write("test.ini", "[A]\nx=2\n");
    EXPECT_EQ(2u, ini.GetInt(u"A", u"x", 0));
}

TEST_F(IniFile, LongValuesAreCut) {
    std::string value(3000, 'v');
    // The mark sits at index 2046, so finding it as the last character shows that exactly 2047
    // characters are kept.
    value[2046] = 'E';
    VIniFile ini = Ini("[A]\nlong=" + value + "\n");
    std::string read = Utf8(ini.GetString(u"A", u"long", u""));
    EXPECT_EQ(VIniFile::maxValueLength, read.size());
    EXPECT_EQ('E', read.back());
    // A character outside the BMP is not split at the cut.
    VIniFile emoji = Ini("[A]\nlong=" + std::string(2046, 'v') + "\xF0\x9F\x98\x80\n");
    // The emoji takes two UTF-16 units, so the full value would have 2046 + 2 = 2048, one over the
    // limit. Keeping 2047 would leave half a pair, so the whole character goes.
    EXPECT_EQ(2046u, emoji.GetString(u"A", u"long", u"").GetLength());
}

// Reading stops at the first character that is no digit, so 12abc gives 12 and 0x10 gives 0.
// Negative numbers give 0, and numbers too large for 32 bits stop at 4294967295 instead of
// wrapping. Text without leading digits is 0, not the default.
TEST_F(IniFile, Numbers) {
    struct Case {
        const char* value; // null: the key is missing
        unsigned int expected;
    } cases[] = {
        {"42", 42},
        {"  7  ", 7},
        {"12abc", 12},
        {"+5", 5},
        {"-3", 0},
        {"-0", 0},
        {"abc", 0},
        {"0x10", 0},
        {"\"9\"", 9},
        {"4294967295", 4294967295u},
        {"99999999999", 4294967295u},
        {"", 1234}, // an empty value reads as the default
        {nullptr, 1234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(missing)");
        VIniFile ini = Ini(c.value ? std::string("[N]\nk=") + c.value + "\n" : "[N]\n");
        EXPECT_EQ(c.expected, ini.GetInt(u"N", u"K", 1234));
    }
}

// Backslashes become slashes, and a value without a leading slash is put under the base directory.
// The directory form also ends in a slash; the path form keeps the end as written. A value of a
// single character comes back without base or added slash.
TEST_F(IniFile, DirectoriesAndPaths) {
    std::string base = dir.Path();
    struct Case {
        const char* value; // null: missing key, empty default
        const char* directory;
        const char* path;
    } cases[] = {
        {"logs", "<base>logs/", "<base>logs"},
        {"logs/", "<base>logs/", "<base>logs/"},
        {"a\\b", "<base>a/b/", "<base>a/b"},
        {"/srv/web", "/srv/web/", "/srv/web"},
        {"\\srv\\web\\", "/srv/web/", "/srv/web/"},
        {"C:\\web", "<base>C:/web/", "<base>C:/web"}, // a drive is not absolute here
        {"x", "x", "x"},
        {"\\", "/", "/"},
        {"", "", ""},
        {nullptr, "", ""},
    };
    auto expand = [&](std::string s) {
        // Only a leading marker is replaced; 6 is its length. With it, "<base>logs/" becomes the
        // temporary folder followed by "logs/".
        if (s.rfind("<base>", 0) == 0)
            s = base + s.substr(6);
        return s;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(missing)");
        VIniFile ini = Ini(c.value ? std::string("[F]\nk=") + c.value + "\n" : "[F]\n");
        EXPECT_EQ(expand(c.directory), Utf8(ini.GetDirectory(u"F", u"k", u"")));
        EXPECT_EQ(expand(c.path), Utf8(ini.GetPath(u"F", u"k", u"")));
    }
    VIniFile ini = Ini("");
    // The default goes through the same steps as a value from the file: it gets the base in front
    // and the slash behind.
    EXPECT_EQ(base + "templates/", Utf8(ini.GetDirectory(u"F", u"k", u"templates")));
}
