#include "base/VFile.h"

#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

using Vantrel::Exception;
using Vantrel::String;
namespace Platform = Vantrel::Platform;

namespace {

// Access bits for the open modes; 0 marks the invalid ones.
unsigned AccessForMode(int mode) {
    switch (mode & 0x1E) {
    case 2:
        return Platform::FileRead;
    case 4:
        return Platform::FileWrite;
    case 6:
        return Platform::FileRead | Platform::FileWrite;
    case 8:
    case 12:
        return Platform::FileWrite | Platform::FileCreate | Platform::FileTruncate;
    case 10:
    case 14:
        return Platform::FileRead | Platform::FileWrite | Platform::FileCreate |
               Platform::FileTruncate;
    case 24:
    case 28:
        return Platform::FileWrite | Platform::FileCreate | Platform::FileExclusive;
    case 26:
    case 30:
        return Platform::FileRead | Platform::FileWrite | Platform::FileCreate |
               Platform::FileExclusive;
    default:
        return 0;
    }
}

// Closes the descriptor, then deletes the holder: the last copy of a file going.
void CloseAndDelete(VFileDescriptor* holder) {
    if (holder->fd != -1)
        Platform::CloseFile(holder->fd);
    delete holder;
}

VCountedPtr<VFileDescriptor> NewHandle() {
    return VCountedPtr<VFileDescriptor>(new VFileDescriptor, 1, &CloseAndDelete);
}

} // namespace

VFile::VFile() : m_handle(NewHandle()) {}

VFile::VFile(const String& path, int mode) : VFile() {
    m_path = path;
    Open(path, mode);
}

int VFile::GetDescriptor() const {
    VFileDescriptor* holder = m_handle.Get();
    return holder ? holder->fd : -1;
}

int VFile::OpenDescriptor() const {
    int fd = GetDescriptor();
    if (fd == -1)
        throw Exception(Vantrel::ERROR_ASSERT);
    return fd;
}

void VFile::Open(const String& path, int mode) {
    unsigned access = AccessForMode(mode);
    if (access == 0)
        throw Exception(Vantrel::ERROR_ASSERT);
    Close();
    if (!m_handle.Get())
        m_handle = NewHandle();
    int fd = Platform::OpenFile(Vantrel::NativePath(path).GetText(), access);
    if (fd == -1)
        throw Exception(Vantrel::ERROR_SYSTEM);
    m_handle.Get()->fd = fd;
}

void VFile::Close() {
    VFileDescriptor* holder = m_handle.Get();
    if (holder && holder->fd != -1) {
        Platform::CloseFile(holder->fd);
        holder->fd = -1;
    }
}

bool VFile::IsOpen() const {
    return GetDescriptor() != -1;
}

unsigned int VFile::Read(void* buffer, unsigned int count) {
    int fd = OpenDescriptor();
    int64_t n = Platform::ReadFile(fd, buffer, count);
    if (n < 0)
        throw Exception(Vantrel::ERROR_SYSTEM);
    return static_cast<unsigned int>(n);
}

unsigned int VFile::ReadLine(char* buffer, unsigned int size) {
    int fd = OpenDescriptor();
    if (size == 0)
        return 0;
    for (unsigned int i = 0;; ++i) {
        int64_t n = Platform::ReadFile(fd, buffer + i, 1);
        if (n < 0)
            throw Exception(Vantrel::ERROR_SYSTEM);
        if (n == 0) {
            buffer[i] = 0;
            return i;
        }
        if (buffer[i] == '\n') {
            if (i > 0 && buffer[i - 1] == '\r')
                buffer[i - 1] = 0;
            else
                buffer[i] = 0;
            return i + 1;
        }
        if (i + 1 == size)
            return size;
    }
}

void VFile::Write(const void* buffer, unsigned int count) {
    int fd = OpenDescriptor();
    if (Platform::WriteFile(fd, buffer, count) < count) {
        int error = errno;
        std::printf(" ** FILE WRITE ERROR: %d\n", error);
        std::fflush(stdout);
        errno = error;
        throw Exception(Vantrel::ERROR_SYSTEM);
    }
}

int64_t VFile::Tell() const {
    return Platform::SeekFile(OpenDescriptor(), 0, Platform::SeekFrom::Current);
}

int64_t VFile::Seek(int64_t position) {
    return Platform::SeekFile(OpenDescriptor(), position, Platform::SeekFrom::Start);
}

int64_t VFile::GetSize() const {
    int fd = GetDescriptor();
    if (fd == -1) {
        if (!m_sizeKnown)
            throw Exception(Vantrel::ERROR_ASSERT);
        return m_size;
    }
    int64_t position = Platform::SeekFile(fd, 0, Platform::SeekFrom::Current);
    int64_t size = Platform::SeekFile(fd, 0, Platform::SeekFrom::End);
    Platform::SeekFile(fd, position, Platform::SeekFrom::Start);
    return size;
}

namespace {

Platform::FileTimes TimesOf(int fd, const String& path) {
    Platform::FileTimes times;
    bool ok = fd != -1 ? Platform::GetFileTimes(fd, times)
                       : !path.IsEmpty() &&
                             Platform::GetPathTimes(Vantrel::NativePath(path).GetText(), times);
    return ok ? times : Platform::FileTimes();
}

} // namespace

int64_t VFile::GetModifiedTime() const {
    return TimesOf(GetDescriptor(), m_path).modified;
}

int64_t VFile::GetAccessTime() const {
    return TimesOf(GetDescriptor(), m_path).accessed;
}

int64_t VFile::GetCreationTime() const {
    return TimesOf(GetDescriptor(), m_path).created;
}

int VFile::DeleteFile(const String& path) {
    return Platform::RemoveFile(Vantrel::NativePath(path).GetText()) == 0 ? 0 : -1;
}

void VFile::SetListing(const String& name, int size, int directory) {
    Close();
    m_path = name;
    m_sizeKnown = 1;
    m_size = size;
    m_directory = directory;
}

namespace Vantrel {

namespace {

struct ProgramLocation {
    String directory;
    String name;

    ProgramLocation() {
        String path = Utf8ToWide(Platform::GetExecutablePath().c_str());
        unsigned int slash = 0;
        bool found = path.FindLast(u'/', slash, path.GetLength());
        String file = found ? path.MidToEnd(slash + 1) : path;
        directory = found ? path.Left(slash + 1) : String();
        unsigned int dot = 0;
        name = file.FindLast(u'.', dot, file.GetLength()) && dot > 0 ? file.Left(dot) : file;
    }
};

const ProgramLocation& Location() {
    static const ProgramLocation location;
    return location;
}

} // namespace

const String& ProgramDirectory() {
    return Location().directory;
}

const String& ProgramName() {
    return Location().name;
}

namespace {

// The process's own folder for temporary files, made at first use inside the system's
// temporary folder; removed at the end of the process when it is empty by then.
class PrivateTempFolder {
public:
    ~PrivateTempFolder() {
        if (!m_path.empty())
            Platform::RemoveEmptyFolder(m_path.c_str());
    }
    // A new file in the folder; a folder that has gone (a cleaned temporary folder) is made
    // again.
    std::string CreateFile(const char* prefix) {
        return InFolder(std::string(), [prefix](const std::string& folder) {
            return Platform::CreateRandomTempFile(folder, prefix);
        });
    }
    // A nameless file in the folder, the same way: its descriptor, or -1.
    int OpenNameless(const char* prefix) {
        return InFolder(-1, [prefix](const std::string& folder) {
            return Platform::OpenNamelessTempFile(folder, prefix);
        });
    }

private:
    // What make gives in the folder; failed when it fails twice, the folder made again between.
    template <class Result, class Make>
    Result InFolder(Result failed, Make make) {
        std::lock_guard lock(m_mutex);
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (m_path.empty())
                m_path = Platform::CreatePrivateFolder(Platform::GetTempDirectory(), "zq-");
            if (m_path.empty())
                return failed;
            Result made = make(m_path);
            if (made != failed)
                return made;
            m_path.clear();
        }
        return failed;
    }

    std::mutex m_mutex;
    std::string m_path;
};

PrivateTempFolder& TempFolder() {
    static PrivateTempFolder folder;
    return folder;
}

} // namespace

String GetTempFileName() {
    std::string path = TempFolder().CreateFile("ZVN");
    return path.empty() ? String() : Utf8ToWide(path.c_str());
}

int OpenNamelessTempFile() {
    return TempFolder().OpenNameless("ZQB");
}

bool IsPathSeparator(char16_t c) {
    return c == u'/' || c == u'\\';
}

NarrowString NativePath(const String& path) {
    NarrowString native = WideToUtf8(path);
    unsigned int length = native.GetLength();
    for (unsigned int i = 0; i < length; ++i) {
        if (native[i] == '\\')
            native.SetAt(i, '/');
    }
    return native;
}

String ResolveInsideFolder(const String& folder, const String& path) {
    std::error_code failed;
    const std::filesystem::path root =
        std::filesystem::canonical(NativePath(folder).GetText(), failed);
    if (failed)
        return String();
    const std::filesystem::path resolved =
        std::filesystem::canonical(NativePath(path).GetText(), failed);
    if (failed)
        return String();
    // Compared as text: "/srv/html-old" is not inside "/srv/html".
    const std::string& rootText = root.native();
    const std::string& text = resolved.native();
    const bool inside =
        text == rootText ||
        (text.size() > rootText.size() && text.compare(0, rootText.size(), rootText) == 0 &&
         (rootText.back() == '/' || text[rootText.size()] == '/'));
    return inside ? Utf8ToWide(text.c_str()) : String();
}

} // namespace Vantrel
