// Files: a counted handle to an open file descriptor, the program's own location, temporary
// file names and the path form of this platform.
//
// Paths: '/' separates folders; a '\' in a path (from the ini file or a request) is taken as a
// separator too and becomes '/' when the path reaches the system. A path is absolute when it
// starts with a separator. Text paths are wide and reach the system as UTF-8.
#pragma once

#include "base/StringT.h"
#include "base/VCountedPtr.h"

#include <cstdint>

// The descriptor shared by every copy of one VFile; -1 when closed.
struct VFileDescriptor {
    int fd = -1;
};

// Copies share the descriptor (and its position) through a counted handle; the file is closed
// when the last copy goes. Not locked: one thread at a time uses a file.
class VFile {
public:
    // Open modes: bits 1 to 4 decide, bit 0 and higher bits are ignored. Create without read
    // implies write; exclusive only counts with create.
    static constexpr int modeRead = 2;
    static constexpr int modeWrite = 4;
    static constexpr int modeCreate = 8;     // create, emptying an existing file
    static constexpr int modeExclusive = 16; // with create: the file must not exist yet

    // A closed file with an empty path and no listing values.
    VFile();
    // Records the path and opens it (see Open).
    VFile(const Vantrel::String& path, int mode);
    VFile(const VFile&) = default;
    VFile& operator=(const VFile&) = default;

    // Closes the file when open, then opens path with mode at position 0, without newline
    // translation; a created file gets read and write permission for its owner. The recorded
    // path does not change. ERROR_ASSERT for a mode outside the table, ERROR_SYSTEM when the
    // system refuses (errno tells why).
    void Open(const Vantrel::String& path, int mode);
    void Close();
    bool IsOpen() const;
    // The descriptor shared by the copies; -1 when closed.
    int GetDescriptor() const;

    // Up to count bytes; the number read, 0 at end of file. ERROR_SYSTEM on a read error.
    unsigned int Read(void* buffer, unsigned int count);
    // One line, read byte by byte. Returns the bytes consumed: at a line feed the line is
    // zero-terminated in place of the LF (or of a CR before it) and the count includes the LF;
    // at end of file the bytes so far are zero-terminated and counted (0: nothing was left);
    // a full buffer returns size without a terminator and the next call goes on with the line.
    unsigned int ReadLine(char* buffer, unsigned int size);
    // Writes all count bytes; when fewer are written, prints " ** FILE WRITE ERROR: %d" and a
    // line feed (the error number) to standard output and raises ERROR_SYSTEM.
    void Write(const void* buffer, unsigned int count);
    int64_t Tell() const;
    // Moves to the absolute position and returns it (-1 when the system refuses).
    int64_t Seek(int64_t position);
    // Open: the size, keeping the position. Closed: the size from a directory listing;
    // ERROR_ASSERT when there is none.
    int64_t GetSize() const;

    // Seconds since 1970 (UTC), from the open descriptor or else from the path; 0 when the path
    // is empty or the system call fails. Never raise.
    int64_t GetModifiedTime() const;
    int64_t GetAccessTime() const;
    int64_t GetCreationTime() const;

    // 0, or -1 with errno set. Never raises.
    static int DeleteFile(const Vantrel::String& path);

    // The recorded path, or for a listing entry its name.
    const Vantrel::String& GetPath() const { return m_path; }
    void SetPath(const Vantrel::String& path) { m_path = path; }
    int IsSizeKnown() const { return m_sizeKnown; }
    int IsDirectory() const { return m_directory; }
    // Makes this a closed listing entry: name, size and folder flag.
    void SetListing(const Vantrel::String& name, int size, int directory);

private:
    int OpenDescriptor() const; // ERROR_ASSERT when closed

    VCountedPtr<VFileDescriptor> m_handle;
    Vantrel::String m_path;
    int m_sizeKnown = 0;
    int m_size = 0;
    int m_directory = 0;
};

namespace Vantrel {

// Folder of the program file, ending with '/'; computed once.
const String& ProgramDirectory();
// The program file's name without its extension.
const String& ProgramName();

// Creates a new empty file "ZVN<32 random hex digits>.tmp", readable only by the process's
// user, in the process's private folder (mode 0700, made at first use in TMPDIR or /tmp) and
// returns its full path; an existing file is never reused. Empty on failure.
String GetTempFileName();
// Opens a new file for reading and writing in the same folder, already without a name: it
// goes when its descriptor is closed. The descriptor (not inherited), or -1 on failure.
int OpenNamelessTempFile();

bool IsPathSeparator(char16_t c);
// The path as the system takes it: UTF-8, every '\' turned into '/'.
NarrowString NativePath(const String& path);
// The path with every link and "." or ".." followed, when it exists and lies inside the folder
// or is the folder itself, the folder's own links followed too; empty otherwise. A folder that
// serves files checks with it that no link inside leads out of it.
String ResolveInsideFolder(const String& folder, const String& path);

} // namespace Vantrel
