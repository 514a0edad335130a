#include "server/http/VBodyFile.h"

#include "base/Exception.h"
#include "base/VFile.h"
#include "platform/FileSystem.h"

namespace Platform = Vantrel::Platform;

VBodyFile::~VBodyFile() {
    Close();
}

void VBodyFile::Open() {
    Close();
    m_fd = Vantrel::OpenNamelessTempFile();
    if (m_fd < 0)
        throw Vantrel::Exception(Vantrel::ERROR_SYSTEM);
}

void VBodyFile::Close() {
    if (m_fd >= 0)
        Platform::CloseFile(m_fd);
    m_fd = -1;
    m_size = 0;
}

void VBodyFile::Adopt(VBodyFile& other) {
    if (&other == this)
        return;
    Close();
    m_fd = other.m_fd;
    m_size = other.m_size;
    other.m_fd = -1;
    other.m_size = 0;
}

void VBodyFile::Write(const void* bytes, size_t count) {
    if (m_fd < 0 || Platform::WriteFile(m_fd, bytes, count) != count)
        throw Vantrel::Exception(Vantrel::ERROR_SYSTEM);
    m_size += count;
}

void VBodyFile::Rewind() {
    if (m_fd < 0 || Platform::SeekFile(m_fd, 0, Platform::SeekFrom::Start) != 0)
        throw Vantrel::Exception(Vantrel::ERROR_SYSTEM);
}

size_t VBodyFile::Read(void* buffer, size_t count) {
    const int64_t got = m_fd < 0 ? -1 : Platform::ReadFile(m_fd, buffer, count);
    if (got < 0)
        throw Vantrel::Exception(Vantrel::ERROR_SYSTEM);
    return static_cast<size_t>(got);
}
