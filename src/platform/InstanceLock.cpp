#include "platform/InstanceLock.h"

#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

int InstanceLock::HolderProcess(const std::string& name) {
    struct stat file {};
    if (::stat(LockFilePath(name).c_str(), &file) != 0)
        return 0;
    // Lines such as "3: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiting lock's line
    // carries "->" and is not the holder.
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, device;
        int pid = 0;
        if (!(fields >> number >> kind) || kind == "->" || kind != "FLOCK")
            continue;
        if (!(fields >> mode >> access >> pid >> device))
            continue;
        unsigned devMajor = 0, devMinor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(device.c_str(), "%x:%x:%llu", &devMajor, &devMinor, &inode) != 3)
            continue;
        if (inode == file.st_ino && devMajor == major(file.st_dev) &&
            devMinor == minor(file.st_dev))
            return pid;
    }
    return 0;
}

} // namespace Vantrel::Platform
