// A stand-in for the command handler's service interface, for the tests of the readers: names
// assigned to Ids, references resolved from a table of keys, permissions held.
#pragma once

#include "api/VApiContext.h"
#include "api/VApiStatus.h"
#include "api/ZQAPIException.h"

#include <map>
#include <set>
#include <string>

class TestApiContext : public VApiContext {
public:
    int GetApiVersion() override { return 7; }
    // An empty name is ignored, and emplace keeps the first Id when a name is assigned twice.
    void SetAssignedId(const Vantrel::String& name, int64_t id) override {
        if (!name.IsEmpty())
            assigned.emplace(Key(name), id);
    }
    int64_t GetAssignedId(const Vantrel::String& name) override {
        const auto found = assigned.find(Key(name));
        // -1 stands for "no such name", so a test should not assign it as an Id.
        return found == assigned.end() ? -1 : found->second;
    }
    void RecordAssignedId(const VSQLDatum&) override {}
    // "table.column=text" names the key; a key that is not there is 2014.
    void ResolveReference(VSQLDatum& out, const Vantrel::String& text, const char16_t* table,
                          const char16_t*, const char16_t*, const VSQLQuery*) override {
        // Only the table and the text form the key, for example "login=ann"; the remaining
        // arguments are not looked at.
        const auto found = keys.find(Key(Vantrel::String(table) + u"=" + text));
        if (found == keys.end())
            throw Vantrel::Zvn::Api::ZQAPIException(Vantrel::Zvn::Api::API_NOT_FOUND);
        out.SetValue(found->second);
    }
    bool HasPermission(const Vantrel::String& name, bool throwIfNot) override {
        // Key lowers the name asked for, so entries in held must be lower case. GeneralImport is
        // the exception: it is looked up with its capitals, and holding it grants any name.
        if (held.count(Key(name)) || held.count("GeneralImport"))
            return true;
        if (throwIfNot)
            throw Vantrel::Zvn::Api::ZQAPIException(Vantrel::Zvn::Api::API_NO_PRIVILEGE);
        return false;
    }
    VSQLDatum GetUserId() override { return VSQLReference::VSQLReferenceFromValue(userId); }
    VSQLDatum GetClientRootId() override { return VSQLReference::VSQLReferenceFromValue(2); }
    VSQLDatum GetRootUserId() override { return VSQLReference::VSQLReferenceFromValue(1); }

    // Entries put straight into the maps below must already have this form, or the lookups miss
    // them.
    static std::string Key(const Vantrel::String& text) {
        return Vantrel::WideToUtf8(text.ToLower()).GetText();
    }

    std::map<std::string, int64_t> assigned;
    std::map<std::string, uint32_t> keys;
    std::set<std::string> held;
    // The Id GetUserId answers with; a test may change it to act as another user.
    uint32_t userId = 5;
};
