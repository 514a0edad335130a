// Ownership of temporary files on disk: the list deletes every file it still holds when it is
// emptied with DeleteAll or destroyed. Uploaded files pass from the posted form that created
// them to the session that keeps them until it ends, by TakeOver; whoever holds a path last is
// responsible for the file, so a file is never left behind when its owner goes.
//
// Not locked: the owner guards the list (a session under its own mutex).
#pragma once

#include "base/StringT.h"
#include "base/VPointerArray.h"

#include <cstdint>

class VTemporaryFileList {
public:
    VTemporaryFileList() = default;
    VTemporaryFileList(const VTemporaryFileList&) = delete;
    VTemporaryFileList& operator=(const VTemporaryFileList&) = delete;
    // Deletes every file still held.
    ~VTemporaryFileList();

    // Takes over the file at path (a path held already is not added twice).
    void Add(const Vantrel::String& path);
    // Gives up the file at path without deleting it, for a caller that keeps the file; false
    // when the list does not hold it.
    bool Release(const Vantrel::String& path);
    // Moves every path of the other list to the end of this one; the other list is empty
    // afterwards and deletes nothing.
    void TakeOver(VTemporaryFileList& other);
    // Deletes every file held and empties the list; returns how many files were deleted (a
    // file that is gone already does not count).
    unsigned int DeleteAll();
    // Deletes the oldest files (the first added) until the files held take at most maxBytes
    // on disk, never one of the newest keepNewest; returns how many were deleted.
    unsigned int DeleteOldestBeyond(uint64_t maxBytes, unsigned int keepNewest);

    // Paths compare exactly (file names are case-sensitive here).
    bool Contains(const Vantrel::String& path) const;
    unsigned int GetCount() const { return m_paths.GetCount(); }
    bool IsEmpty() const { return m_paths.IsEmpty(); }
    // The path at index; ERROR_OUTOFRANGE when index >= count.
    const Vantrel::String& GetAt(unsigned int index) const { return *m_paths.Get(index); }

private:
    // The index of the path, or the count when absent.
    unsigned int IndexOf(const Vantrel::String& path) const;

    VOwnedPointerArray<Vantrel::String> m_paths;
};
