/*
 * Loads languages with their texts into one map for the whole process and answers text lookups
 * from it. LoadLanguages fills the map from a database, each language reading its own texts in
 * batches; after that a lookup needs no database. A lookup through a VLanguageRegistry object
 * tries the requested language, then that object's default language, then falls back to the key.
 * The map and the default Id each have their own mutex, and no code here holds both at once.
 */
#include "business/language/VLanguage.h"

#include "data/ISQLDatabase.h"
#include "data/VSQLRowSet.h"

#include <map>
#include <memory>

using Vantrel::String;

namespace {

constexpr int TEXTS_PER_SELECT = 512;

// The process-wide registry: language Id to language, created on first use and kept until
// the process ends.
struct Registry {
    // Guards the map, not the languages in it. GetLanguage hands out a plain pointer that is used
    // after the lock is released, which works because no slot is erased or refilled here.
    VMutex mutex;
    std::map<uint32_t, std::unique_ptr<VLanguage>> languages;
};

Registry& GetRegistry() {
    static Registry* registry = new Registry; // never destroyed: threads may look up at exit
    return *registry;
}

} // namespace

// --- VLanguage ---

VLanguage::VLanguage(const VSQLDatum& id) : m_id(SQL_NULLABLE) {
    m_id = id;
}

VLanguage::~VLanguage() = default;

// Storing and finding both go through this form, so "Save" and "SAVE" are one entry. Changing it
// on one side only would make texts unfindable.
std::u16string VLanguage::KeyOf(const String& key) {
    const String upper = key.ToUpper();
    return std::u16string(upper.GetText(), upper.GetLength());
}

void VLanguage::Load(ISQLDatabase& proxy) {
    VSQLRowSet language(&proxy, u"Language");
    language.Select(WhereEqual(u"Id", m_id), nullptr, 0, 1);
    // Checked before the name and entries are touched, so a missing row leaves the object's
    // earlier content as it was.
    if (language.GetRowCount() == 0)
        throw Vantrel::LanguageException(
            Vantrel::LANGUAGE_ERROR_NOT_FOUND,
            u"VLanguage::Load - the specified language does not exist");
    language.GetRow(0).GetField(u"Name").ValueString(m_name);
    m_entries.clear();

    VSQLRowSet first(&proxy, u"ListOfLanguageEntries");
    VSQLRowSet next(&proxy, u"ListOfLanguageEntries");
    first.Select(WhereEqual(u"LanguageId", m_id), nullptr, 0, TEXTS_PER_SELECT);
    // Two row sets take turns, since SelectNext continues from one batch while filling the other.
    // With 1200 texts the batches hold 512, 512 and 176 rows, and the empty one after them ends
    // the loop.
    VSQLRowSet* batch = &first;
    VSQLRowSet* other = &next;
    while (batch->GetRowCount() > 0) {
        for (int i = 0; i < batch->GetRowCount(); ++i) {
            const Row& row = batch->GetRow(i);
            VLanguageEntry entry;
            entry.ParameterCount = row.GetField(u"ParameterCount").ValueInt();
            row.GetField(u"TextValue").ValueString(entry.TextValue);
            // Where names differ only in case, the one read last wins.
            m_entries[KeyOf(row.GetField(u"LanguageTextEntryName").ValueString())] =
                std::move(entry);
        }
        other->SelectNext(*batch, TEXTS_PER_SELECT);
        std::swap(batch, other);
    }
}

const VLanguageEntry* VLanguage::GetLanguageEntry(const String& key, bool throwIfMissing) const {
    auto found = m_entries.find(KeyOf(key));
    // The pointer leads into m_entries and is valid until the next Load clears them.
    if (found != m_entries.end())
        return &found->second;
    if (throwIfMissing)
        throw Vantrel::LanguageException(
            Vantrel::LANGUAGE_ERROR_ENTRY_NOT_FOUND,
            Vantrel::FormatString(
                u"VLanguage::GetLanguageEntry - Can't find language entry for key '%s'.", key)
                .GetText());
    return nullptr;
}

// Arguments are themselves open to later passes: "{0} of {1}" with "{1}" and "5" becomes "{1} of
// {1}", then "5 of 5". A placeholder without an argument stays in the text.
String VLanguage::ReplacePlaceholders(const String& text, const VStringArray& arguments) {
    String result = text;
    for (unsigned int i = 0; i < arguments.GetCount(); ++i) {
        const String placeholder = String(u"{") + String(i, 10) + u"}";
        result = result.ReplaceAll(placeholder, *arguments.Get(i));
    }
    return result;
}

String& VLanguage::GetText(String& out, const String& key, const VStringArray& arguments) const {
    const VLanguageEntry* entry = GetLanguageEntry(key, false);
    if (entry == nullptr) {
        out = key;
        return out;
    }
    // Compares with the stored count, not with the placeholders in the text, and throws before out
    // is changed.
    if (entry->ParameterCount != static_cast<int>(arguments.GetCount()))
        throw Vantrel::LanguageException(Vantrel::LANGUAGE_ERROR_ARGUMENT_COUNT,
                                         u"VLanguage::GetText - the wrong number of parameters "
                                         u"were passed for the specified text entry.");
    out = ReplacePlaceholders(entry->TextValue, arguments);
    return out;
}

String& VLanguage::GetText(String& out, const String& key) const {
    return GetText(out, key, VStringArray());
}

// --- VLanguageRegistry ---

VLanguageRegistry::VLanguageRegistry() : m_defaultLanguageId(SQL_NULLABLE) {}

VLanguageRegistry::~VLanguageRegistry() = default;

void VLanguageRegistry::LoadLanguages(ISQLDatabase& proxy) {
    VSQLRowSet rows(&proxy, u"Language");
    rows.Select();
    Registry& registry = GetRegistry();
    // Held during the database reads too, so another thread's lookup waits and cannot see a
    // half-filled language.
    VScopedLock lock(registry.mutex);
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const VSQLDatum& id = rows.GetRow(i).GetField(u"Id");
        auto& slot = registry.languages[id.Value()];
        if (slot)
            continue;
        slot = std::make_unique<VLanguage>(id);
        slot->Load(proxy);
    }
}

VLanguage* VLanguageRegistry::GetLanguage(const VSQLDatum& id) {
    if (id.IsNull())
        return nullptr;
    Registry& registry = GetRegistry();
    VScopedLock lock(registry.mutex);
    auto found = registry.languages.find(id.Value());
    return found == registry.languages.end() ? nullptr : found->second.get();
}

void VLanguageRegistry::SetDefaultLanguageId(const VSQLDatum& id) {
    VScopedLock lock(m_mutex);
    m_defaultLanguageId = id;
}

VSQLDatum VLanguageRegistry::GetDefaultLanguageId() const {
    VScopedLock lock(m_mutex);
    return m_defaultLanguageId;
}

String& VLanguageRegistry::LookupLanguageText(String& out, const VSQLDatum& languageId,
                                              const String& key,
                                              const VStringArray& arguments) const {
    const VLanguage* language = GetLanguage(languageId);
    if (language != nullptr && language->GetLanguageEntry(key, false) != nullptr)
        return language->GetText(out, key, arguments);
    const VSQLDatum defaultId = GetDefaultLanguageId();
    // Value is compared only when both Ids are non-null; two null Ids count as equal.
    const bool isDefault = defaultId.IsNull()
                               ? languageId.IsNull()
                               : !languageId.IsNull() && languageId.Value() == defaultId.Value();
    if (isDefault || defaultId.IsNull()) {
        out = key;
        return out;
    }
    // With language 3 and default 1, a key missing in 3 is looked up again in 1. If 1 lacks it
    // too, isDefault is now true and the key is the answer, which ends the recursion.
    return LookupLanguageText(out, defaultId, key, arguments);
}

String& VLanguageRegistry::GetLanguageText(String& out, const VSQLDatum& languageId,
                                           const String& key) const {
    return LookupLanguageText(out, languageId, key, VStringArray());
}

String LookupTextOfCall(const VLanguageRegistry* registry, const VSQLDatum& languageId,
                        const VStringArray& arguments) {
    const String key = *arguments.Get(0);
    VStringArray values;
    // Values move down by one: "Greeting", "Ann", "5" gives key "Greeting" with "Ann" for {0} and
    // "5" for {1}.
    for (unsigned int i = 1; i < arguments.GetCount(); ++i)
        values.AddStringCopy(*arguments.Get(i));
    String text;
    if (registry)
        registry->LookupLanguageText(text, languageId, key, values);
    else
        text = key;
    return text;
}
