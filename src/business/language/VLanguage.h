// Languages and their texts.
//
// Every text a user sees is looked up by key in a language. The languages of a company
// database are table Language, their texts the view ListOfLanguageEntries. They load once per
// process into one registry shared by every company database: the first database that lists
// a language Id supplies its texts, and nothing is reloaded while the process runs.
//
// A lookup takes the text from the requested language, else from the database's default
// language, else answers the key itself: a missing key is never an error. Placeholders "{0}",
// "{1}", ... are replaced by the arguments in order, each pass on the text the previous one
// produced.
#pragma once

#include "base/StringT.h"
#include "base/VException.h"
#include "base/VMutex.h"
#include "base/VStringArray.h"
#include "data/VSQLDatum.h"

#include <string>
#include <unordered_map>

class ISQLDatabase;

namespace Vantrel {

enum : uint16_t {
    LANGUAGE_ERROR_ENTRY_NOT_FOUND = 1400,
    LANGUAGE_ERROR_NOT_FOUND = 1401,
    LANGUAGE_ERROR_ARGUMENT_COUNT = 1402,
};

class LanguageException : public virtual VException {
public:
    LanguageException(uint16_t code, const char16_t* message) : VException(code, message) {}
};

} // namespace Vantrel

// One text of a language.
struct VLanguageEntry {
    int ParameterCount = 0;
    Vantrel::String TextValue;
};

class VLanguage {
public:
    // An empty language of that Id.
    explicit VLanguage(const VSQLDatum& id);
    VLanguage(const VLanguage&) = delete;
    VLanguage& operator=(const VLanguage&) = delete;
    virtual ~VLanguage();

    // Reads the language's name and texts through the proxy (512 texts at a time).
    // LanguageException 1401 when table Language has no row of this Id.
    void Load(ISQLDatabase& proxy);

    const VSQLDatum& GetId() const { return m_id; }
    const Vantrel::String& GetName() const { return m_name; }
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }

    // The entry of the key (case ignored), or null; with throwIfMissing a missing key is
    // LanguageException 1400 instead.
    const VLanguageEntry* GetLanguageEntry(const Vantrel::String& key, bool throwIfMissing) const;
    // The key's text with the arguments put in; the key itself when the language lacks it.
    // LanguageException 1402 when the number of arguments is not the entry's.
    virtual Vantrel::String& GetText(Vantrel::String& out, const Vantrel::String& key,
                                     const VStringArray& arguments) const;
    Vantrel::String& GetText(Vantrel::String& out, const Vantrel::String& key) const;
    template <typename... Texts>
    Vantrel::String& GetText(Vantrel::String& out, const Vantrel::String& key,
                             const Texts&... texts) const {
        VStringArray arguments;
        (arguments.AddStringCopy(Vantrel::String(texts)), ...);
        return GetText(out, key, arguments);
    }

    // The text with "{i}" replaced by argument i, for i from 0 up.
    static Vantrel::String ReplacePlaceholders(const Vantrel::String& text,
                                               const VStringArray& arguments);

private:
    static std::u16string KeyOf(const Vantrel::String& key);

    VSQLReference m_id;
    Vantrel::String m_name;
    std::unordered_map<std::u16string, VLanguageEntry> m_entries;
};

// A company database's handle on the process-wide registry of languages: it knows the
// database's default language, through which lookups fall back.
class VLanguageRegistry {
public:
    VLanguageRegistry();
    VLanguageRegistry(const VLanguageRegistry&) = delete;
    VLanguageRegistry& operator=(const VLanguageRegistry&) = delete;
    ~VLanguageRegistry();

    // Loads, under the registry mutex, every language of the database's table Language that
    // the registry does not hold yet. A language whose own row has gone stays in the registry
    // without texts, and its 1401 passes on.
    static void LoadLanguages(ISQLDatabase& proxy);
    // The language of that Id, or null when no database loaded one.
    static VLanguage* GetLanguage(const VSQLDatum& id);

    void SetDefaultLanguageId(const VSQLDatum& id);
    VSQLDatum GetDefaultLanguageId() const;

    // The key's text in the language, else in the default language, else the key itself.
    // A language that is not loaded counts as one without the key. A wrong number of
    // arguments (1402) passes on.
    Vantrel::String& LookupLanguageText(Vantrel::String& out, const VSQLDatum& languageId,
                                        const Vantrel::String& key,
                                        const VStringArray& arguments) const;
    Vantrel::String& GetLanguageText(Vantrel::String& out, const VSQLDatum& languageId,
                                     const Vantrel::String& key) const;
    template <typename... Texts>
    Vantrel::String& GetLanguageText(Vantrel::String& out, const VSQLDatum& languageId,
                                     const Vantrel::String& key, const Texts&... texts) const {
        VStringArray arguments;
        (arguments.AddStringCopy(Vantrel::String(texts)), ...);
        return LookupLanguageText(out, languageId, key, arguments);
    }

private:
    mutable VMutex m_mutex; // guards the default Id, which may be set while others read it
    VSQLReference m_defaultLanguageId;
};

// The text of a template's text function: the first argument is the key, the others are the
// values put into the text (no key at all is the argument list's range error); in the language,
// else the default one, else the key. Without a registry the text is the key.
Vantrel::String LookupTextOfCall(const VLanguageRegistry* registry, const VSQLDatum& languageId,
                                 const VStringArray& arguments);
