// The single-instance lock: one process at a time may hold the lock of a given name. It is an
// exclusive flock() on the file <temporary folder>/zq-<name>.lock (the temporary folder as
// GetTempDirectory gives it), so it is free again as soon as its holder ends, however it
// ends. Within one process, two InstanceLock objects of the same name exclude each other too.
#pragma once

#include <string>

namespace Vantrel::Platform {

enum class InstanceLockResult {
    Acquired,
    AlreadyHeld, // another holder has it
    Failed,      // the lock file cannot be opened (errno tells why)
};

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock of that name (UTF-8) without waiting; an earlier lock of this object is
    // released first. The file is created when missing and never written or removed.
    InstanceLockResult Acquire(const std::string& name);
    void Release();
    bool IsHeld() const { return m_descriptor != -1; }

    // The lock file of a name: bytes other than A-Z, a-z, 0-9, '-' and '_' are written as
    // "%XX" (two upper-case hex digits), so every name has a file of its own.
    static std::string LockFilePath(const std::string& name);
    // The process that holds the lock of that name (from the kernel's list of file locks), or 0
    // when no process holds it or its lock file does not exist.
    static int HolderProcess(const std::string& name);

private:
    int m_descriptor = -1;
};

} // namespace Vantrel::Platform
