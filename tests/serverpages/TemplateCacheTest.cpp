// Lookup of template files, the process-wide cache with its policies, and preload.
#include "TemplateTestSupport.h"

#include "base/VIniFile.h"
#include "serverpages/VHTMLTemplateFile.h"

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>

using namespace ServerPagesTest;
using namespace Vantrel;
using namespace Vantrel::ServerPages;

namespace {

// Counts compiles per file (every compile first forgets the file's macros) and makes each
// compile slow enough for a second thread to arrive while it runs.
class CountingCache : public VHTMLTemplateCache {
public:
    void ForgetMacros(const String& file) override {
        if (file.EqualsView(u"shared"))
            ++sharedCompiles;
        ++compiles;
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        VHTMLTemplateCache::ForgetMacros(file);
    }
    std::atomic<int> compiles{0};
    std::atomic<int> sharedCompiles{0};
    int delayMs = 0;
};

std::string TextOf(const VHTMLPagePtr& page) {
    return page.Get() ? Dump(*page) : "(none)";
}

// A cache configured from an ini file whose [Caching] VHTML value is given.
void ConfigureWith(VHTMLTemplateCache& cache, const TemplateFolder& folder, const char* policy) {
    folder.Root().Write("zq.ini", std::string("[Caching]\nVHTML=") + policy + "\n");
    VIniFile ini(u"zq.ini", nullptr, folder.Root().WidePath().GetText());
    cache.Configure(folder.Custom(), folder.Default(), &ini);
}

TEST(TemplateFiles, NamesNeverLeaveTheirFolder) {
    const struct {
        const char16_t* name;
        bool safe;
    } cases[] = {
        {u"admin/users", true},
        {u"admin\\users", true},
        {u"./a", true},
        {u"..", false},
        {u"../secret", false},
        {u"a/../../secret", false},
        {u"a\\..\\b", false},
        {u"/etc/passwd", false},
        {u"\\\\server\\x", false},
        {u"C:pages", false},
        {u"", false},
        {u"a/./b", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.name));
        EXPECT_EQ(IsSafePageName(String(c.name)), c.safe);
    }

    TemplateFolder folder;
    folder.Root().Write("secret.vhtml", "secret");
    VHTMLTemplateCache cache;
    EXPECT_EQ(Compile(cache, folder, u"../secret").Get(), nullptr);
    EXPECT_EQ(Compile(cache, folder, u"admin/../../secret").Get(), nullptr);
    const String absolute = folder.Root().WidePathOf("secret");
    EXPECT_EQ(cache.GetPage(String(), String(), absolute, String(u".vhtml")).Get(), nullptr);
    // An include of such a name is refused the same way.
    folder.Write("inc.vhtml", "<V_INCLUDE NAME=\"../secret\">");
    EXPECT_EQ(TextOf(Compile(cache, folder, u"inc")),
              "1'<i>Error: Include file '../secret' not found</i><p>'");
    EXPECT_EQ(cache.GetPageCount(), 1u);
}

TEST(TemplateFiles, LookupOrderAndCase) {
    TemplateFolder folder;
    folder.Write("admin/users.vhtml", "users");
    folder.Write("both.vhtml", "default");
    folder.WriteCustom("both.vhtml", "custom");
    folder.Write("wml.vwml", "wml");
    folder.Write("pair.vwml", "wml");
    folder.Write("pair.vhtml", "html");
    folder.Write("Mixed/Case.VHTML", "mixed");
    const struct {
        const char16_t* name;
        const char* nodes;
    } cases[] = {
        {u"admin/users", "1'users'"}, {u"ADMIN\\Users", "1'users'"}, {u"both", "1'custom'"},
        {u"wml", "1'wml'"},           {u"pair", "1'html'"},          {u"mixed/case", "1'mixed'"},
        {u"admin", "(none)"},         {u"none", "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.name));
        std::u16string text;
        VHTMLTemplateCache cache;
        EXPECT_EQ(TextOf(cache.GetPage(folder.Custom(), folder.Default(), String(c.name),
                                       String(u".vhtml"))),
                  c.nodes);
    }
}

TEST(TemplateCache, OneEntryPerNameWhateverTheSlashOrCase) {
    TemplateFolder folder;
    folder.Write("admin/users.vhtml", "users");
    VHTMLTemplateCache cache;
    VHTMLPagePtr a = Compile(cache, folder, u"admin/users");
    VHTMLPagePtr b = Compile(cache, folder, u"admin\\Users");
    VHTMLPagePtr c = Compile(cache, folder, u"ADMIN/USERS");
    ASSERT_TRUE(a.Get());
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(a.Get(), c.Get());
    EXPECT_EQ(cache.GetPageCount(), 1u);
}

TEST(TemplateCache, TwoThreadsAskingForOnePageCompileItOnce) {
    TemplateFolder folder;
    folder.Write("shared.vhtml", "<V_IF TRUE=x>shared</V_IF>");
    CountingCache cache;
    cache.delayMs = 100;
    std::latch start(2);
    VHTMLPagePtr pages[2];
    std::thread threads[2];
    for (int i = 0; i < 2; ++i) {
        threads[i] = std::thread([&, i] {
            start.arrive_and_wait();
            pages[i] = Compile(cache, folder, u"shared");
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(cache.sharedCompiles.load(), 1);
    ASSERT_TRUE(pages[0].Get());
    EXPECT_EQ(pages[0].Get(), pages[1].Get());
    EXPECT_EQ(Dump(*pages[1]), "23'x' 1'shared' 28");
}

TEST(TemplateCache, TemplatesIncludingEachOtherCompileOnTwoThreads) {
    TemplateFolder folder;
    folder.Write("a.vhtml", "A<V_INCLUDE NAME=b>");
    folder.Write("b.vhtml", "B<V_INCLUDE NAME=a>");
    CountingCache cache;
    cache.delayMs = 20;
    std::latch start(2);
    VHTMLPagePtr pages[2];
    const char16_t* names[] = {u"a", u"b"};
    std::thread threads[2];
    for (int i = 0; i < 2; ++i) {
        threads[i] = std::thread([&, i] {
            start.arrive_and_wait();
            pages[i] = Compile(cache, folder, names[i]);
        });
    }
    for (auto& t : threads)
        t.join();
    ASSERT_TRUE(pages[0].Get() && pages[1].Get());
    EXPECT_EQ(Dump(*pages[0]), "1'A' 38'b'");
    EXPECT_EQ(Dump(*pages[1]), "1'B' 38'a'");
    EXPECT_EQ(cache.compiles.load(), 2);
}

TEST(TemplateCache, IncludeDepthIsBounded) {
    TemplateFolder folder;
    const int chain = VHTMLTemplateCache::maxIncludeDepth + 5;
    for (int i = 0; i < chain; ++i)
        folder.Write("t" + std::to_string(i) + ".vhtml",
                     "<V_INCLUDE NAME=t" + std::to_string(i + 1) + ">");
    folder.Write("short.vhtml", "<V_INCLUDE NAME=t" + std::to_string(chain - 10) + ">");
    VHTMLTemplateCache cache;
    VHTMLPagePtr shallow = Compile(cache, folder, u"short");
    ASSERT_TRUE(shallow.Get()); // ten deep, the last one missing
    VHTMLTemplateCache fresh;
    try {
        Compile(fresh, folder, u"t0");
        ADD_FAILURE() << "no error";
    } catch (const VHTMLException& e) {
        EXPECT_EQ(e.GetCode(), HTML_ERROR_INCLUDE_DEPTH);
        EXPECT_EQ(Utf8(e.GetMessage()), "Templates included more than 32 deep in file 't32'");
    }
    EXPECT_EQ(fresh.GetPageCount(), 0u); // the whole chain failed
}

TEST(TemplateCache, FailedAndMissingPagesAreNotKept) {
    TemplateFolder folder;
    folder.Write("bad.vhtml", "<V_ROW>");
    VHTMLTemplateCache cache;
    EXPECT_THROW(Compile(cache, folder, u"bad"), VHTMLHardException);
    EXPECT_EQ(cache.GetPageCount(), 0u);
    folder.Write("bad.vhtml", "<V_ROW></V_ROW>");
    EXPECT_EQ(TextOf(Compile(cache, folder, u"bad")), "14 15");

    EXPECT_EQ(Compile(cache, folder, u"later").Get(), nullptr);
    EXPECT_EQ(cache.GetPageCount(), 1u);
    folder.Write("later.vhtml", "now");
    EXPECT_EQ(TextOf(Compile(cache, folder, u"later")), "1'now'");
}

TEST(TemplateCache, PoliciesFromTheIniFile) {
    const struct {
        const char* value;
        int policy;
    } cases[] = {
        {"Imm", CACHE_POLICY_IMM},
        {"trans", CACHE_POLICY_TRANS},
        {"lazy loading", CACHE_POLICY_LAZY},
        {"None", CACHE_POLICY_LAZY},
        {"Ext", CACHE_POLICY_LAZY},
        {"", CACHE_POLICY_LAZY},
        {"Lazy or Trans", CACHE_POLICY_TRANS},
    };
    TemplateFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        VHTMLTemplateCache cache;
        ConfigureWith(cache, folder, c.value);
        EXPECT_EQ(cache.GetPolicy(), c.policy);
    }
    VHTMLTemplateCache withoutIni;
    withoutIni.Configure(String(), folder.Default(), nullptr);
    EXPECT_EQ(withoutIni.GetPolicy(), CACHE_POLICY_LAZY);
}

TEST(TemplateCache, TransRecompilesAChangedFileAfterEachRun) {
    TemplateFolder folder;
    folder.Write("p.vhtml", "one");
    VHTMLTemplateCache trans, lazy;
    ConfigureWith(trans, folder, "Trans");
    ConfigureWith(lazy, folder, "Lazy");
    VHTMLPagePtr held = Compile(trans, folder, u"p");
    EXPECT_EQ(TextOf(held), "1'one'");
    EXPECT_EQ(TextOf(Compile(lazy, folder, u"p")), "1'one'");

    folder.Write("p.vhtml", "two");
    trans.ClearIfTransient();
    lazy.ClearIfTransient();
    EXPECT_EQ(TextOf(Compile(trans, folder, u"p")), "1'two'");
    EXPECT_EQ(TextOf(Compile(lazy, folder, u"p")), "1'one'");
    // The page a run still holds outlives the clearing.
    EXPECT_EQ(TextOf(held), "1'one'");
}

TEST(TemplateCache, ImmPreloadsTheFolder) {
    TemplateFolder folder;
    folder.Write("a.vhtml", "a");
    folder.Write("sub/b.vhtml", "<V_MACRO NAME=m>x</V_MACRO>b");
    folder.Write("sub/deeper/c.vhtml", "c");
    folder.Write("bad.vhtml", "<V_IF TRUE=x>");
    folder.Write("picture.png", "\x89PNG");
    CountingCache cache;
    ConfigureWith(cache, folder, "Imm");
    EXPECT_EQ(cache.GetPolicy(), CACHE_POLICY_IMM);
    EXPECT_EQ(cache.GetPageCount(), 3u); // a, sub/b, sub/deeper/c; bad and the picture are not
    const int compiles = cache.compiles.load();
    EXPECT_EQ(TextOf(Compile(cache, folder, u"sub\\deeper\\c")), "1'c'");
    EXPECT_EQ(TextOf(Compile(cache, folder, u"a")), "1'a'");
    EXPECT_EQ(cache.compiles.load(), compiles);
    EXPECT_THROW(Compile(cache, folder, u"bad"), VHTMLHardException);

    // Dropping the macros after the preload keeps those of the pages held, which later pages
    // import from them when they include them; the others go.
    EXPECT_TRUE(cache.FindMacro(String(u"sub\\b"), String(u"M")).Get());
    cache.BeginMacro(String(u"loose"), String(u"nopage"));
    cache.ClearMacros();
    EXPECT_TRUE(cache.FindMacro(String(u"sub\\b"), String(u"m")).Get());
    EXPECT_FALSE(cache.FindMacro(String(u"nopage"), String(u"loose")).Get());
    EXPECT_EQ(cache.GetPageCount(), 3u);
    folder.Write("later.vhtml", "<V_INCLUDE NAME=\"sub/b\">");
    Compile(cache, folder, u"later");
    EXPECT_TRUE(cache.FindMacro(String(u"later"), String(u"m")).Get());
}

TEST(TemplateCache, MacroRegistry) {
    VHTMLTemplateCache cache;
    VHTMLPagePtr first = cache.BeginMacro(String(u"m"), String(u"f"));
    VHTMLPagePtr second = cache.BeginMacro(String(u"M"), String(u"f"));
    EXPECT_EQ(cache.FindMacro(String(u"F"), String(u"m")).Get(), first.Get());
    EXPECT_EQ(cache.FindMacro(String(u"g"), String(u"m")).Get(), nullptr);

    VHTMLPagePtr own = cache.BeginMacro(String(u"m"), String(u"g"));
    VHTMLPagePtr other = cache.BeginMacro(String(u"n"), String(u"h"));
    cache.ImportMacros(String(u"g"), String(u"f"));
    cache.ImportMacros(String(u"g"), String(u"h"));
    EXPECT_EQ(cache.FindMacro(String(u"g"), String(u"m")).Get(), own.Get());
    EXPECT_EQ(cache.FindMacro(String(u"g"), String(u"n")).Get(), other.Get());

    cache.ForgetMacros(String(u"g"));
    EXPECT_EQ(cache.FindMacro(String(u"g"), String(u"n")).Get(), nullptr);
    EXPECT_EQ(cache.FindMacro(String(u"f"), String(u"m")).Get(), first.Get());
    cache.Clear();
    EXPECT_EQ(cache.FindMacro(String(u"f"), String(u"m")).Get(), nullptr);
    EXPECT_EQ(second->GetName().GetView(), u"M"); // handles outlive the registry
}

} // namespace
