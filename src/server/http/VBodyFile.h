// A request body kept on disk while it arrives, in place of memory: a nameless temporary file
// in the process's private folder (OpenNamelessTempFile), so that it goes with its descriptor
// whatever ends the request. The worker writes the body into it as it comes and reads it back
// from the start to parse it.
#pragma once

#include <cstddef>
#include <cstdint>

class VBodyFile {
public:
    VBodyFile() = default;
    VBodyFile(const VBodyFile&) = delete;
    VBodyFile& operator=(const VBodyFile&) = delete;
    ~VBodyFile();

    // A new empty file (closing the one before); ERROR_SYSTEM when none can be made.
    void Open();
    // Lets the file go, with its disk space.
    void Close();
    // Takes over the other's file as it stands (the one before closed); the other is left
    // without one.
    void Adopt(VBodyFile& other);
    bool IsOpen() const { return m_fd >= 0; }

    // Appends the bytes; ERROR_SYSTEM when they cannot all be written (a full disk).
    void Write(const void* bytes, size_t count);
    // Reading starts again at the first byte.
    void Rewind();
    // Up to count bytes from where reading stands; 0 at the end. ERROR_SYSTEM on a read error.
    size_t Read(void* buffer, size_t count);
    // The bytes written since Open.
    uint64_t GetSize() const { return m_size; }

private:
    int m_fd = -1;
    uint64_t m_size = 0;
};
