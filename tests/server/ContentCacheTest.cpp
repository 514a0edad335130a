/*
 * Checks how VContentCache chooses a caching policy from the [Caching] section of an ini file and
 * when it clears itself. A policy is a single number, and the supported policies are those numbers
 * combined as bits. TestCache supplies the key name, default and supported bits through virtual
 * methods and counts the calls to Clear. The policy is 0 until ReadPolicy has run.
 */
#include "base/TempFolder.h"
#include "server/http/VContentCache.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>

using Vantrel::String;

namespace {

// The policies of the server's two caches: the static files and the compiled pages.
class TestCache : public VContentCache {
public:
    TestCache(const char16_t* name, int defaultPolicy, int supported)
        : m_name(name), m_default(defaultPolicy), m_supported(supported) {}
    // The mask 1 | 4 accepts None and Lazy; the pages' 2 | 4 | 8 accepts Trans, Lazy and Imm.
    static TestCache Files() { return TestCache(u"ContentFiles", 4, 1 | 4); }
    static TestCache Pages() { return TestCache(u"VHTML", 4, 2 | 4 | 8); }

    void GetCacheName(String& name) const override { name = m_name; }
    int GetDefaultPolicy() const override { return m_default; }
    int GetSupportedPolicies() const override { return m_supported; }
    void Clear() override { ++clears; }

    int clears = 0;

private:
    String m_name;
    int m_default;
    int m_supported;
};

// An ini file with the given text, in a folder of its own.
class Ini {
public:
    explicit Ini(const std::string& text) {
        m_folder.Write("zqserver.ini", text);
        m_ini = std::make_unique<VIniFile>(u"zqserver.ini", nullptr, m_folder.WidePath().GetText());
    }
    const VIniFile* operator->() const { return m_ini.get(); }
    const VIniFile* get() const { return m_ini.get(); }

private:
    // Declared before the ini object, so the folder is removed only after that object is gone.
    TempFolder m_folder;
    std::unique_ptr<VIniFile> m_ini;
};

} // namespace

TEST(ContentCache, PolicyComesFromTheFirstWordInTestOrder) {
    struct Case {
        const char* value; // null: no such key
        int files;
        int pages;
    };
    // Words are found anywhere in the value and in any case. The first match in test order decides
    // even if the cache does not support it: for the files "None or Imm" stops at Imm and gives
    // the default 4, not 1.
    const Case cases[] = {
        {nullptr, 4, 4},
        {"Imm", 4, 8}, // not a policy of the file cache: its default
        {"immediate", 4, 8},
        {"Trans", 4, 2},
        {"NONE", 1, 4},
        {"Ext", 4, 4}, // supported by neither
        {"Lazy", 4, 4},
        {"lazy loading", 4, 4},
        {"Trans then Lazy", 4, 2},
        {"LazyTrans", 4, 2},   // Trans is tested before Lazy wherever it stands
        {"None or Imm", 4, 8}, // Imm is tested first
        {"Trans, not Imm", 4, 8},
        {"External, else None", 1, 4},
        {"lazy, else none", 1, 4},
        {"", 4, 4},
        {"always", 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(missing)");
        std::string text = "[Caching]\n";
        // A null value leaves both keys out but keeps the section.
        if (c.value)
            text += std::string("ContentFiles=") + c.value + "\nVHTML=" + c.value + "\n";
        Ini ini(text);
        TestCache files = TestCache::Files();
        TestCache pages = TestCache::Pages();
        files.ReadPolicy(ini.get());
        pages.ReadPolicy(ini.get());
        EXPECT_EQ(c.files, files.GetPolicy());
        EXPECT_EQ(c.pages, pages.GetPolicy());
    }
}

TEST(ContentCache, MissingSectionOrIniGivesTheDefault) {
    Ini other("[Server]\nContentFiles=None\n");
    TestCache files = TestCache::Files();
    EXPECT_EQ(0, files.GetPolicy());
    files.ReadPolicy(other.get());
    EXPECT_EQ(4, files.GetPolicy());

    TestCache pages = TestCache::Pages();
    pages.ReadPolicy(nullptr);
    EXPECT_EQ(4, pages.GetPolicy());
}

TEST(ContentCache, UnknownTextKeepsTheEarlierPolicy) {
    TestCache files = TestCache::Files();
    // The temporary Ini lives until the end of the statement, so its pointer is valid throughout
    // the call.
    files.ReadPolicy(Ini("[Caching]\nContentFiles=None\n").get());
    EXPECT_EQ(1, files.GetPolicy());
    // The default fills in only where no policy was set: the 1 read before survives both an
    // unknown word and a null ini.
    files.ReadPolicy(Ini("[Caching]\nContentFiles=whatever\n").get());
    EXPECT_EQ(1, files.GetPolicy());
    files.ReadPolicy(nullptr);
    EXPECT_EQ(1, files.GetPolicy());
}

TEST(ContentCache, OnlyATransientCacheIsClearedOnRequest) {
    for (const char* value : {"Trans", "Lazy", "Imm"}) {
        SCOPED_TRACE(value);
        TestCache pages = TestCache::Pages();
        pages.ReadPolicy(Ini(std::string("[Caching]\nVHTML=") + value + "\n").get());
        pages.ClearIfTransient();
        // Converting to std::string compares the text; two char pointers would compare addresses.
        EXPECT_EQ(std::string(value) == "Trans" ? 1 : 0, pages.clears);
    }
}
