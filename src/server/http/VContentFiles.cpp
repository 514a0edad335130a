#include "server/http/VContentFiles.h"

#include "base/VFile.h"

#include <filesystem>
#include <system_error>

using Vantrel::NarrowString;
using Vantrel::String;

namespace {

struct TypeRow {
    const char16_t* ending;
    const char* type;
    bool cached;
};

const TypeRow kTypes[] = {
    {u".gif", "image/gif", true},
    {u".jpg", "image/jpg", true},
    {u".html", "text/html", true},
    {u".htm", "text/html", true},
    {u".wml", "text/vnd.wap.wml", true},
    {u".wbmp", "image/vnd.wap.wbmp", true},
    {u".bmp", "image/bmp", true},
    {u".wmls", "text/vnd.wap.wmlscript", true},
    {u".jpeg", "image/jpg", true},
    {u".jpe", "image/jpg", true},
    {u".txt", "text/plain", true},
    {u".csv", "text/plain", false},
    {u".bin", "application/octect-stream", true},
    {u".ico", "image/x-icon", true},
    {u".icon", "image/x-icon", true},
    {u".pdf", "application/pdf", false},
    {u".js", "text/javascript", true},
    {u".exe", "application/octect-stream", false},
    {u".css", "text/css", true},
};

} // namespace

VContentFiles::~VContentFiles() = default;

VContentFiles& VContentFiles::Instance() {
    static VContentFiles cache;
    return cache;
}

NarrowString VContentFiles::ContentTypeOf(const String& path, bool* cacheable) {
    String lower = path.ToLower();
    for (const TypeRow& row : kTypes) {
        String ending(row.ending);
        if (lower.GetLength() >= ending.GetLength() &&
            lower.CompareRight(ending, ending.GetLength()) == 0) {
            if (cacheable != nullptr)
                *cacheable = row.cached;
            return NarrowString(row.type);
        }
    }
    if (cacheable != nullptr)
        *cacheable = true;
    return NarrowString("text/plain");
}

bool VContentFiles::IsFolder(const String& path) {
    std::error_code error;
    Vantrel::NarrowString native = Vantrel::NativePath(path);
    return std::filesystem::is_directory(std::filesystem::path(native.GetText()), error);
}

void VContentFiles::GetCacheName(String& name) const {
    name = u"ContentFiles";
}

void VContentFiles::Clear() {
    VScopedLock lock(m_mapMutex);
    m_files.clear();
}

size_t VContentFiles::GetCount() {
    VScopedLock lock(m_mapMutex);
    return m_files.size();
}

std::u16string VContentFiles::Key(const String& path) {
    String lower = path.ToLower();
    return std::u16string(lower.GetText(), lower.GetLength());
}

bool VContentFiles::GetFile(const String& path, VContentFile& entry) {
    const std::u16string key = Key(path);
    {
        VScopedLock lock(m_mapMutex);
        auto found = m_files.find(key);
        if (found != m_files.end()) {
            entry = found->second;
            return true;
        }
    }
    VScopedLock load(m_loadMutex);
    {
        VScopedLock lock(m_mapMutex);
        auto found = m_files.find(key);
        if (found != m_files.end()) {
            entry = found->second;
            return true;
        }
    }

    // A folder would open for reading but is no file to serve.
    if (IsFolder(path))
        return false;
    VFile file;
    try {
        file.Open(path, VFile::modeRead);
    } catch (const Vantrel::Exception&) {
        return false;
    }
    VContentFile loaded;
    loaded.modified = file.GetModifiedTime();
    int64_t size = file.GetSize();
    if (size < 0 || size > 0x7FFFFFFF)
        return false;
    auto bytes = std::make_shared<VBuffer>();
    bytes->Allocate(static_cast<unsigned int>(size));
    unsigned int total = 0;
    while (total < static_cast<unsigned int>(size)) {
        unsigned int got = file.Read(bytes->GetAt(total), static_cast<unsigned int>(size) - total);
        if (got == 0)
            break;
        total += got;
    }
    if (total < static_cast<unsigned int>(size))
        bytes->Resize(total);
    loaded.bytes = std::move(bytes);
    file.Close();

    bool cacheable = true;
    loaded.contentType = ContentTypeOf(path, &cacheable);
    entry = loaded;
    if (cacheable && GetPolicy() != CACHE_POLICY_NONE) {
        VScopedLock lock(m_mapMutex);
        m_files.emplace(key, std::move(loaded));
    }
    return true;
}
