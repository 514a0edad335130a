#include "platform/Directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace Vantrel::Platform {

bool DirectoryListing::Open(const std::string& folder) {
    Close();
    m_dir = ::opendir(folder.empty() ? "." : folder.c_str());
    return m_dir != nullptr;
}

bool DirectoryListing::Next(DirectoryEntry& entry) {
    if (!m_dir)
        return false;
    DIR* dir = static_cast<DIR*>(m_dir);
    struct dirent* d = ::readdir(dir);
    if (!d)
        return false;
    entry.name = d->d_name;
    entry.size = 0;
    entry.directory = d->d_type == DT_DIR;
    struct stat st;
    if (::fstatat(::dirfd(dir), d->d_name, &st, 0) == 0 ||
        ::fstatat(::dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        entry.directory = S_ISDIR(st.st_mode);
        entry.size = entry.directory ? 0 : static_cast<uint64_t>(st.st_size);
    }
    return true;
}

void DirectoryListing::Close() {
    if (m_dir) {
        ::closedir(static_cast<DIR*>(m_dir));
        m_dir = nullptr;
    }
}

} // namespace Vantrel::Platform
