// Lists the entries of a folder that match a pattern ('*' any run of characters, '?' one
// character, letters in either case; a pattern ending in ".*" also matches names without that
// extension, so "*.*" matches everything).
#pragma once

#include "base/StringT.h"

#include <memory>

class VFile;

namespace Vantrel::Platform {
class DirectoryListing;
}

class VDirectoryIterator {
public:
    VDirectoryIterator();
    VDirectoryIterator(const VDirectoryIterator&) = delete;
    VDirectoryIterator& operator=(const VDirectoryIterator&) = delete;
    ~VDirectoryIterator();

    // Ends a search in progress and sets the search path: the directory, a '/'
    // unless the directory is empty or ends with a separator, then the pattern (null or empty
    // = "*"). An empty directory searches the current folder. A null directory: ERROR_ASSERT.
    void Open(const char16_t* directory, const char16_t* pattern);
    // Starts a new search; false (the entry untouched) when nothing matches or the folder
    // cannot be read. Otherwise the entry becomes a closed VFile holding the entry's name
    // alone, its size (size known) and its folder flag. "." and ".." and hidden entries come
    // like any other. ERROR_ASSERT when not opened.
    bool First(VFile& entry);
    // The next match; false when no search is in progress or nothing more matches.
    // ERROR_ASSERT when not opened.
    bool Next(VFile& entry);
    // Ends the search and clears the search path.
    void Close();

    const Vantrel::String& GetSearchPath() const { return m_searchPath; }

private:
    int m_opened = 0;
    Vantrel::String m_searchPath;
    Vantrel::String m_pattern; // the part of the search path after its last separator
    std::unique_ptr<Vantrel::Platform::DirectoryListing> m_search;
};

namespace Vantrel {
// The wildcard match used by VDirectoryIterator.
bool MatchesFilePattern(const String& pattern, const String& name);
} // namespace Vantrel
