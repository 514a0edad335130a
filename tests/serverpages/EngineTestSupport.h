// An engine over a template folder, the in-memory database behind the real data-table load,
// and a provider with a name/value store, for the interpreter tests.
#pragma once

#include "MemoryDatabase.h"
#include "TemplateTestSupport.h"

#include "base/VStringStream.h"
#include "data/ISQLCatalog.h"
#include "data/ISQLDatabase.h"
#include "data/SQLCatalogEntry.h"
#include "data/VSQLException.h"
#include "data/VSQLTable.h"
#include "serverpages/VHTMLEngine.h"

#include <map>
#include <memory>
#include <string>

namespace ServerPagesTest {

using namespace Vantrel::ServerPages;

inline std::string Utf8Of(const Vantrel::String& text) {
    return Utf8(text);
}

// Answers the names it holds and takes the values whose names it holds (or, with takeAll, any
// value); records module and function calls.
class MapProvider : public VHTMLValueProvider {
public:
    std::map<std::string, std::string> values; // names in lower case
    bool takeAll = false;
    std::string calls;

    static std::string Key(const Vantrel::String& name) { return Utf8(name.ToLower()); }
    bool GetValue(int, const Vantrel::String& name, Vantrel::String& out,
                  const VFormatProvider&) override {
        auto it = values.find(Key(name));
        if (it == values.end())
            return false;
        out += Vantrel::Utf8ToWide(it->second.c_str());
        return true;
    }
    bool SetValue(int, const Vantrel::String& name, const Vantrel::String& value) override {
        if (!takeAll && !values.count(Key(name)))
            return false;
        values[Key(name)] = Utf8(value);
        return true;
    }
    bool CallModule(int, const Vantrel::String& name, const VStringArray& arguments,
                    Vantrel::String& out) override {
        calls += Utf8(name) + "(";
        for (unsigned int i = 0; i < arguments.GetCount(); ++i)
            calls += (i ? "," : "") + Utf8(*arguments.Get(i));
        calls += ")";
        if (name.EqualsText(u"shout")) {
            out += u"SHOUT";
            return true;
        }
        return name.EqualsText(u"menu");
    }
};

// Renders template texts through a fresh engine.
class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() : source(database), engine(chain, &source, &cache) {
        chain.AddProvider(&provider);
    }

    // Writes the text as a new template and renders it (by default with the fixture's engine);
    // the output as UTF-8.
    std::string Render(const std::string& text) { return Render(text, engine); }
    std::string Render(const std::string& text, VHTMLEngine& with) {
        const std::string name = "page" + std::to_string(++m_pages);
        folder.Write(name + ".vhtml", text);
        EXPECT_TRUE(with.Open(Vantrel::String(), folder.Default(),
                              Vantrel::Utf8ToWide(name.c_str()), Vantrel::String(u".vhtml")));
        Vantrel::NarrowString out;
        VNarrowStringStream stream(&out);
        with.Run(stream);
        return std::string(out.GetText(), out.GetLength());
    }
    void Set(const char* name, const std::string& value) {
        engine.SetVariable(Vantrel::Utf8ToWide(name), Vantrel::Utf8ToWide(value.c_str()));
    }
    std::string Var(const char* name) {
        const Vantrel::String* value = engine.GetVariable(Vantrel::Utf8ToWide(name));
        return value ? Utf8(*value) : "<none>";
    }
    // Renders and returns the code of the VException it raised (0 when none) and its message.
    int RenderError(const std::string& text, std::string* message = nullptr) {
        try {
            Render(text);
        } catch (const VException& e) {
            if (message)
                *message = Utf8(e.GetMessage());
            return e.GetCode();
        }
        return 0;
    }

    TemplateFolder folder;
    VHTMLTemplateCache cache;
    MemoryDatabase database;
    MemorySource source;
    MapProvider provider;
    VHTMLProviderChain chain;
    VHTMLEngine engine;

private:
    int m_pages = 0;
};

} // namespace ServerPagesTest
