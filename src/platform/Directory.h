// Listing the entries of one folder.
#pragma once

#include <cstdint>
#include <string>

namespace Vantrel::Platform {

struct DirectoryEntry {
    std::string name;  // the entry's name alone, UTF-8
    uint64_t size = 0; // bytes; 0 for folders
    bool directory = false;
};

// Walks a folder's entries in the system's order, "." and ".." and hidden entries included.
class DirectoryListing {
public:
    DirectoryListing() = default;
    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;
    ~DirectoryListing() { Close(); }

    // Ends a listing in progress and opens the folder; false (errno set) when it cannot be read.
    bool Open(const std::string& folder);
    // The next entry; false at the end or when no listing is open. Sizes and the folder flag
    // follow symbolic links; a link whose target is missing is listed as itself.
    bool Next(DirectoryEntry& entry);
    void Close();
    bool IsOpen() const { return m_dir != nullptr; }

private:
    void* m_dir = nullptr; // DIR*
};

} // namespace Vantrel::Platform
