#include "platform/FileSystem.h"

#include "platform/Random.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vantrel::Platform {

int OpenFile(const char* path, unsigned access) {
    int flags = O_CLOEXEC;
    if ((access & FileRead) && (access & FileWrite))
        flags |= O_RDWR;
    else if (access & FileWrite)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    if (access & FileCreate)
        flags |= O_CREAT;
    if (access & FileTruncate)
        flags |= O_TRUNC;
    if (access & FileExclusive)
        flags |= O_EXCL;
    if (access & FileAppend)
        flags |= O_APPEND;
    const mode_t mode = S_IRUSR | S_IWUSR;
    int fd;
    do
        fd = ::open(path, flags, mode);
    while (fd == -1 && errno == EINTR);
    return fd;
}

int CloseFile(int descriptor) {
    return ::close(descriptor);
}

int64_t ReadFile(int descriptor, void* buffer, size_t count) {
    ssize_t n;
    do
        n = ::read(descriptor, buffer, count);
    while (n == -1 && errno == EINTR);
    return n;
}

size_t WriteFile(int descriptor, const void* buffer, size_t count) {
    const char* bytes = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(descriptor, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (n == 0) {
            errno = EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    return done;
}

int64_t SeekFile(int descriptor, int64_t offset, SeekFrom from) {
    int whence = from == SeekFrom::Start     ? SEEK_SET
                 : from == SeekFrom::Current ? SEEK_CUR
                                             : SEEK_END;
    return ::lseek(descriptor, static_cast<off_t>(offset), whence);
}

namespace {

bool TimesFromStatx(int dirfd, const char* path, int flags, FileTimes& times) {
    struct statx sx;
    if (::statx(dirfd, path, flags, STATX_MTIME | STATX_ATIME | STATX_BTIME, &sx) != 0)
        return false;
    times.modified = sx.stx_mtime.tv_sec;
    times.accessed = sx.stx_atime.tv_sec;
    times.created = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
    return true;
}

} // namespace

bool GetFileTimes(int descriptor, FileTimes& times) {
    return TimesFromStatx(descriptor, "", AT_EMPTY_PATH, times);
}

bool GetPathTimes(const char* path, FileTimes& times) {
    return path && *path && TimesFromStatx(AT_FDCWD, path, 0, times);
}

int RemoveFile(const char* path) {
    return ::unlink(path);
}

int RenameFile(const char* from, const char* to) {
    return ::rename(from, to);
}

std::string GetExecutablePath() {
    std::string path(256, '\0');
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0)
            return std::string();
        if (static_cast<size_t>(n) < path.size()) {
            path.resize(static_cast<size_t>(n));
            return path;
        }
        path.resize(path.size() * 2); // the link may have been cut short
    }
}

std::string GetTempDirectory() {
    const char* dir = std::getenv("TMPDIR");
    std::string result = dir && *dir ? dir : "/tmp";
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

std::string CreateUniqueTempFile(const std::string& directory, const char* prefix, unsigned start) {
    std::string folder = directory;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    for (unsigned tries = 0; tries < 0x10000; ++tries) {
        unsigned number = (start + tries) & 0xFFFF;
        if (number == 0)
            continue;
        char name[16];
        std::snprintf(name, sizeof name, "%04X.tmp", number);
        std::string path = folder + prefix + name;
        int fd = OpenFile(path.c_str(), FileWrite | FileCreate | FileExclusive);
        if (fd >= 0) {
            CloseFile(fd);
            return path;
        }
        if (errno != EEXIST)
            return std::string();
    }
    errno = EEXIST;
    return std::string();
}

std::string CreatePrivateFolder(const std::string& directory, const char* prefix) {
    std::string pattern = directory;
    if (pattern.empty() || pattern.back() != '/')
        pattern += '/';
    pattern += prefix;
    pattern += "XXXXXX";
    // mkdtemp makes the folder with mode 0700.
    if (::mkdtemp(pattern.data()) == nullptr)
        return std::string();
    return pattern;
}

std::string CreateRandomTempFile(const std::string& directory, const char* prefix) {
    std::string folder = directory;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    for (int tries = 0; tries < 4; ++tries) {
        unsigned char random[16];
        if (!GetRandomBytes(random, sizeof random))
            return std::string();
        std::string path = folder + prefix;
        char digits[3];
        for (unsigned char byte : random) {
            std::snprintf(digits, sizeof digits, "%02X", byte);
            path += digits;
        }
        path += ".tmp";
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            return std::string();
    }
    return std::string();
}

int OpenNamelessTempFile(const std::string& directory, const char* prefix) {
    std::string pattern = directory;
    if (pattern.empty() || pattern.back() != '/')
        pattern += '/';
    pattern += prefix;
    pattern += "XXXXXX";
    // mkostemp makes the file with mode 0600.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::unlink(pattern.c_str()) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

int RemoveEmptyFolder(const char* path) {
    return ::rmdir(path) == 0 ? 0 : -1;
}

} // namespace Vantrel::Platform
