// Compiling and rendering any text as a template, with a fixed set of variables and a small
// in-memory table behind the real row-set load. Template errors and the data layer's refusals are
// fine; anything else (a crash, a hang, another exception) is a fault. Loops stay bounded:
// "_maxwhileloop" is small, includes are bounded by depth, and every input gets a budget of
// condition evaluations.
#include "serverpages/MemoryDatabase.h"
#include "serverpages/VHTMLEngine.h"
#include "serverpages/VHTMLEngineDetail.h"
#include "serverpages/VHTMLException.h"
#include "serverpages/VHTMLTemplateCache.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace Vantrel;
using namespace Vantrel::ServerPages;

namespace {

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void WriteText(const std::string& path, const std::string& text) {
    WriteFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

const std::string& Folder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "zqrenderXXXXXX").string();
        if (!mkdtemp(pattern.data()))
            abort();
        WriteText(pattern + "/inc.vhtml", "<V_MACRO NAME=m PARAMS=\"a\">{a}</V_MACRO>inc #x#");
        WriteText(pattern + "/rows.vhtml", "<V_ROW>#Id#</V_ROW>");
        return pattern + "/";
    }();
    return folder;
}

// Twelve rows of the in-memory table "Users", read through the real row-set load: the
// WHERE, SORT and paging texts of the page go through the same parsing as on a server.
ServerPagesTest::MemoryDatabase& TheDatabase() {
    static ServerPagesTest::MemoryDatabase database;
    static const bool filled = (database.Fill(12), true);
    (void)filled;
    return database;
}

class Provider : public VHTMLValueProvider {
public:
    bool GetValue(int, const String& name, String& out, const VFormatProvider&) override {
        if (name.EqualsText(u"_User.Preference.Timesheet.HourFormat")) {
            out += u"time";
            return true;
        }
        if (name.EqualsText(u"_User.Name")) {
            out += u"Ann \"&\" <b>";
            return true;
        }
        return false;
    }
    bool SetValue(int, const String&, const String&) override { return false; }
    bool CallModule(int, const String& name, const VStringArray&, String& out) override {
        if (!name.EqualsText(u"menu"))
            return false;
        out += u"menu";
        return true;
    }
};

// The expression language with a budget: every condition and script counts.
class BudgetHost : public VHTMLScriptHost {
public:
    String EvaluateCondition(const String& text) override {
        Spend();
        return EngineDetail::DefaultScriptHost()->EvaluateCondition(text);
    }
    void RunScript(const String& script, VHTMLEngine& engine, VHTMLProviderChain& chain, int rowSet,
                   int row) override {
        Spend();
        EngineDetail::DefaultScriptHost()->RunScript(script, engine, chain, rowSet, row);
    }

private:
    void Spend() {
        if (++m_spent > 20000)
            throw VHTMLHardException(HTML_ERROR_WHILE_LIMIT, u"fuzz budget spent");
    }
    int m_spent = 0;
};

// Counts what is written.
class CountingStream : public VOutputStream {
public:
    void WriteChar(char16_t) override { ++bytes; }
    void WriteBytes(const void*, unsigned int count) override { bytes += count; }
    void WriteText(const String& text) override { bytes += text.GetLength(); }
    void Flush() override {}
    uint64_t bytes = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16 * 1024)
        return 0;
    const std::string& folder = Folder();
    WriteFile(folder + "t.vhtml", data, size);
    VHTMLTemplateCache cache;
    ServerPagesTest::MemorySource source(TheDatabase());
    Provider provider;
    BudgetHost host;
    VHTMLProviderChain chain;
    chain.AddProvider(&provider);
    VHTMLEngine engine(chain, &source, &cache, &host);
    static const char16_t* const variables[][2] = {
        {u"x", u"1"},           {u"s", u"Hello <World> & \"you\""},
        {u"n", u"3"},           {u"_maxwhileloop", u"40"},
        {u"amount", u"1234.5"}, {u"d", u"March 1, 2024"},
        {u"list", u"a,b,c"},    {u"empty", u""},
    };
    for (const auto& variable : variables)
        engine.SetVariable(String(variable[0]), String(variable[1]));
    try {
        if (!engine.Open(String(), Utf8ToWide(folder.c_str()), String(u"t"), String(u".vhtml")))
            abort();
        CountingStream out;
        engine.Run(out);
    } catch (const VException&) {
    } catch (const Exception& e) {
        // A ROW outside any SELECT fails with the index error.
        if (e.GetCode() != ERROR_OUTOFRANGE)
            abort();
    }
    return 0;
}
