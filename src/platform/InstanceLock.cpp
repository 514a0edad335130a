#include "platform/InstanceLock.h"

#include "platform/FileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Vantrel::Platform {

namespace {

int OpenLockFile(const char* path) {
    // Readable by everyone, so that another account running the same service sees the lock
    // too; a symbolic link planted in the shared folder is not followed.
    constexpr int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW;
    int fd;
    do
        fd = ::open(path, flags | O_CREAT, 0644);
    while (fd == -1 && errno == EINTR);
    // A file another account made in a sticky folder may refuse O_CREAT; open it as it is.
    if (fd == -1 && errno == EACCES) {
        do
            fd = ::open(path, flags);
        while (fd == -1 && errno == EINTR);
    }
    return fd;
}

} // namespace

InstanceLock::~InstanceLock() {
    Release();
}

std::string InstanceLock::LockFilePath(const std::string& name) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string path = GetTempDirectory() + "/zq-";
    for (unsigned char c : name) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '_';
        if (plain) {
            path += static_cast<char>(c);
        } else {
            path += '%';
            path += hex[c >> 4];
            path += hex[c & 15];
        }
    }
    return path + ".lock";
}

InstanceLockResult InstanceLock::Acquire(const std::string& name) {
    Release();
    int fd = OpenLockFile(LockFilePath(name).c_str());
    if (fd == -1)
        return InstanceLockResult::Failed;
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc == -1 && errno == EINTR);
    if (rc == -1) {
        int error = errno;
        ::close(fd);
        errno = error;
        return error == EWOULDBLOCK ? InstanceLockResult::AlreadyHeld : InstanceLockResult::Failed;
    }
    m_descriptor = fd;
    return InstanceLockResult::Acquired;
}

void InstanceLock::Release() {
    if (m_descriptor == -1)
        return;
    ::close(m_descriptor); // closing the only descriptor of the open file drops the lock
    m_descriptor = -1;
}

} // namespace Vantrel::Platform
