// Table-descriptor files: further tables, views and procedure views described in text files
// and appended to the server's catalogue list behind the compiled-in entries.
//
// A line is a list of comma-separated items, trimmed; the first item is the identifier:
//   table|view|procview, <internal name>, <database name>
//   field, <name>, <column>, <primary yes|y|no|n>, <type>, <nullable yes|y|no|n>, <size>
//   param, <name>, <column>, <type>
//   include <file>                  (a relative name is taken from the including file's folder)
//   //, ', # or rem ...              comments
// Identifiers and keywords ignore case. A line holds at most 511 characters before its line
// feed. Every failure is VSQLHardException 251 naming the file; the entries appended before
// the failure stay in the list.
#pragma once

#include "base/StringT.h"
#include "data/SQLCatalogEntry.h"

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

class DescriptorLoader {
public:
    static constexpr unsigned int MaxLineLength = 511;
    static constexpr int MaxIncludeDepth = 16;

    // An empty loader appending to the list (not owned). The loader owns the entries it
    // appends and everything they point to: it must outlive every user of the list.
    explicit DescriptorLoader(VSQLCatalogList& catalogue);
    DescriptorLoader(const DescriptorLoader&) = delete;
    DescriptorLoader& operator=(const DescriptorLoader&) = delete;
    ~DescriptorLoader();

    // Reads one file and the files it includes. A file already loaded by this loader (also
    // through an include) fails as a circular dependency.
    void LoadDescriptorFile(const Vantrel::String& path);

    // One line each; rest is the line after its identifier.
    void NewTableEntry(int kind, const Vantrel::String& rest);
    void NewFieldEntry(const Vantrel::String& rest);
    void NewParamEntry(const Vantrel::String& rest);
    // Validates the entry being built and appends it; nothing when none is being built.
    void AddTable();

    // Trims line; false when it is then empty. Otherwise item is the trimmed text before the
    // first comma (or the whole line) and line the trimmed text after it (or empty).
    static bool NextToken(Vantrel::String& line, Vantrel::String& item);
    // The datum type code of a type name (case ignored), 0 for an unknown name.
    static int TypeCodeFromName(const char16_t* name);

private:
    struct OwnedEntry;

    void LoadFile(const Vantrel::String& path, int depth);
    void ProcessLine(const Vantrel::String& line, int depth);
    void Include(const Vantrel::String& identifier, int depth);
    void DiscardPending();
    const char16_t* Keep(const Vantrel::String& text);
    [[noreturn]] void Fail(const Vantrel::String& message) const;       // message as given
    [[noreturn]] void FailInFile(const Vantrel::String& message) const; // + " [file]"

    VSQLCatalogList& m_catalogue;
    std::vector<std::unique_ptr<OwnedEntry>> m_entries;
    std::deque<std::u16string> m_texts; // a deque never moves what it holds

    // The entry being built.
    bool m_building = false;
    int m_id = 0;
    int m_kind = 0;
    const char16_t* m_name = nullptr;
    const char16_t* m_databaseName = nullptr;
    std::vector<VSQLFieldEntry> m_primary;
    std::vector<VSQLFieldEntry> m_other;
    std::vector<VSQLParameterEntry> m_parameters;

    Vantrel::String m_currentFile;
    std::set<std::u16string> m_names; // internal names in upper case
    bool m_namesSeeded = false;
    std::set<std::u16string> m_files;
    int m_nextId = 0;
};
