// File descriptors, file times, the program's own path and temporary files. Paths are UTF-8
// byte strings with '/' separators; failures return -1 (or an empty result) and leave the
// reason in errno.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Vantrel::Platform {

// Access bits of OpenFile. Create without read or write is not meaningful.
enum : unsigned {
    FileRead = 1,
    FileWrite = 2,
    FileCreate = 4,     // create when missing
    FileTruncate = 8,   // empty an existing file
    FileExclusive = 16, // with FileCreate: fail when the file exists
    FileAppend = 32     // every write goes to the end, whole, also with other writers
};

// Opens without text translation; a created file gets read and write permission for its owner.
// The descriptor is not inherited by child processes.
int OpenFile(const char* path, unsigned access);
int CloseFile(int descriptor);
// Bytes read (0 at end of file) or -1; interrupted calls are repeated.
int64_t ReadFile(int descriptor, void* buffer, size_t count);
// Writes all count bytes unless an error stops it; returns the number written, which is less
// than count only after an error (errno set).
size_t WriteFile(int descriptor, const void* buffer, size_t count);

enum class SeekFrom { Start, Current, End };
// The new position, or -1.
int64_t SeekFile(int descriptor, int64_t offset, SeekFrom from);

// Seconds since 1970, UTC. The creation time is the file system's birth time where it records
// one, else the modification time.
struct FileTimes {
    int64_t modified = 0;
    int64_t accessed = 0;
    int64_t created = 0;
};
bool GetFileTimes(int descriptor, FileTimes& times);
bool GetPathTimes(const char* path, FileTimes& times);

// Removes a file (not a folder): 0 or -1.
int RemoveFile(const char* path);
// Moves a file to a new name, replacing a file of that name: 0 or -1.
int RenameFile(const char* from, const char* to);

// Full path of the running program file; empty when the system cannot say.
std::string GetExecutablePath();
// The folder for temporary files: TMPDIR when set, else /tmp; no trailing '/'.
std::string GetTempDirectory();
// Creates a new empty file named <directory>/<prefix>XXXX.tmp, XXXX four upper-case hex
// digits, trying the numbers from start on (0 skipped) until a name is free. An existing file
// is never opened or changed. Returns the path, or empty when no name could be created.
std::string CreateUniqueTempFile(const std::string& directory, const char* prefix, unsigned start);
// Creates a new folder <directory>/<prefix>XXXXXX with a unique name that only its owner may
// enter (mode 0700). Returns its path, or empty when it cannot be made.
std::string CreatePrivateFolder(const std::string& directory, const char* prefix);
// Creates a new empty file named <directory>/<prefix><32 random hex digits>.tmp, readable
// only by its owner; the names come from a space no one can fill. Returns the path, or empty
// when it cannot be made.
std::string CreateRandomTempFile(const std::string& directory, const char* prefix);
// Creates a new file <directory>/<prefix>XXXXXX, readable only by its owner, opens it for
// reading and writing and removes its name at once: the file goes with its descriptor,
// however the process ends. The descriptor (not inherited), or -1.
int OpenNamelessTempFile(const std::string& directory, const char* prefix);
// Removes an empty folder: 0 or -1.
int RemoveEmptyFolder(const char* path);

} // namespace Vantrel::Platform
