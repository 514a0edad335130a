/*
 * Tracks files to be deleted as heap-allocated paths in the order they were added, the oldest at
 * index 0. The bulk deletions drop a path even when its file could not be deleted, so their loops
 * end and the file is not tried again; only successful deletions are counted.
 */
#include "base/VTemporaryFileList.h"

#include "base/VFile.h"

#include <filesystem>
#include <system_error>

using Vantrel::String;

VTemporaryFileList::~VTemporaryFileList() {
    DeleteAll();
}

unsigned int VTemporaryFileList::IndexOf(const String& path) const {
    unsigned int count = m_paths.GetCount();
    for (unsigned int i = 0; i < count; ++i) {
        if (m_paths.Get(i)->GetView() == path.GetView())
            return i;
    }
    return count;
}

void VTemporaryFileList::Add(const String& path) {
    if (path.IsEmpty() || Contains(path))
        return;
    String* copy = new String(path);
    try {
        // The array owns the copy only once Add has returned; until then a throw would leak it.
        m_paths.Add(copy);
    } catch (...) {
        delete copy;
        throw;
    }
}

bool VTemporaryFileList::Release(const String& path) {
    unsigned int index = IndexOf(path);
    if (index == m_paths.GetCount())
        return false;
    m_paths.RemoveAt(index);
    return true;
}

void VTemporaryFileList::TakeOver(VTemporaryFileList& other) {
    if (&other == this)
        return;
    // Each path leaves the other list only once this list holds it, so a failure midway
    // leaves every file with exactly one owner.
    while (!other.m_paths.IsEmpty()) {
        String* path = other.m_paths.Get(0);
        if (Contains(*path)) {
            other.m_paths.RemoveAt(0);
            continue;
        }
        m_paths.Add(path);
        // The String now belongs to this list, so the other one drops its pointer without
        // destroying it.
        other.m_paths.RemoveIndex(0, false);
    }
}

unsigned int VTemporaryFileList::DeleteAll() {
    unsigned int deleted = 0;
    while (!m_paths.IsEmpty()) {
        unsigned int last = m_paths.GetCount() - 1;
        if (VFile::DeleteFile(*m_paths.Get(last)) == 0)
            ++deleted;
        m_paths.RemoveAt(last);
    }
    return deleted;
}

bool VTemporaryFileList::Contains(const String& path) const {
    return IndexOf(path) != m_paths.GetCount();
}

// With sizes 50, 40, 30 from oldest to newest, maxBytes 75 and keepNewest 1, the totals run 30,
// 70, 120. The third exceeds the limit, so kept stays 2 and one file, the oldest, is deleted.
unsigned int VTemporaryFileList::DeleteOldestBeyond(uint64_t maxBytes, unsigned int keepNewest) {
    const unsigned int count = m_paths.GetCount();
    // From the newest back: the first file that no longer fits, and every older one, goes.
    uint64_t total = 0;
    unsigned int kept = 0;
    for (; kept < count; ++kept) {
        std::error_code error;
        uintmax_t size = std::filesystem::file_size(
            std::filesystem::path(Vantrel::NativePath(*m_paths.Get(count - 1 - kept)).GetText()),
            error);
        // A file whose size cannot be read, such as one already gone, counts as zero bytes.
        total += error ? 0 : size;
        if (kept >= keepNewest && total > maxBytes)
            break;
    }
    unsigned int deleted = 0;
    for (unsigned int i = 0; i < count - kept; ++i) {
        if (VFile::DeleteFile(*m_paths.Get(0)) == 0)
            ++deleted;
        m_paths.RemoveAt(0);
    }
    return deleted;
}
