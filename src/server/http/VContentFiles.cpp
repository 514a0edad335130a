#include "server/http/VContentFiles.h"

#include "base/VFile.h"

#include <filesystem>
#include <system_error>
#include <vector>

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
    {u".png", "image/png", true},
    {u".jpg", "image/jpeg", true},
    {u".html", "text/html", true},
    {u".htm", "text/html", true},
    {u".wml", "text/vnd.wap.wml", true},
    {u".wbmp", "image/vnd.wap.wbmp", true},
    {u".bmp", "image/bmp", true},
    {u".wmls", "text/vnd.wap.wmlscript", true},
    {u".jpeg", "image/jpeg", true},
    {u".jpe", "image/jpeg", true},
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
    std::lock_guard<std::mutex> lock(m_mapMutex);
    m_files.clear();
    m_uses.clear();
    m_size = 0;
}

size_t VContentFiles::GetCount() {
    std::lock_guard<std::mutex> lock(m_mapMutex);
    return m_files.size();
}

uint64_t VContentFiles::GetSize() {
    std::lock_guard<std::mutex> lock(m_mapMutex);
    return m_size;
}

void VContentFiles::SetLimit(uint64_t bytes) {
    std::lock_guard<std::mutex> lock(m_mapMutex);
    m_limit = bytes;
    EvictUntil(m_limit);
}

void VContentFiles::EvictUntil(uint64_t size) {
    while (m_size > size && !m_uses.empty()) {
        auto last = m_files.find(m_uses.back());
        m_size -= last->second.file.bytes ? last->second.file.bytes->GetSize() : 0;
        m_files.erase(last);
        m_uses.pop_back();
    }
}

void VContentFiles::ReadLimit(const VIniFile* ini) {
    unsigned int megabytes = ini ? ini->GetInt(u"Caching", u"ContentFilesMegabytes", 0) : 0;
    SetLimit(megabytes == 0 ? kDefaultLimit : uint64_t{megabytes} * 1024 * 1024);
}

std::u16string VContentFiles::Key(const String& path) {
    String lower = path.ToLower();
    std::u16string_view text(lower.GetText(), lower.GetLength());
    std::vector<std::u16string_view> segments;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(u"/\\", start);
        if (end == std::u16string_view::npos)
            end = text.size();
        std::u16string_view segment = text.substr(start, end - start);
        if (segment == u"..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != u".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::u16string key;
    if (!text.empty() && (text[0] == u'/' || text[0] == u'\\'))
        key += u'/';
    for (size_t i = 0; i < segments.size(); ++i) {
        if (i > 0)
            key += u'/';
        key += segments[i];
    }
    return key;
}

bool VContentFiles::Find(const std::u16string& key, VContentFile& entry) {
    auto found = m_files.find(key);
    if (found == m_files.end())
        return false;
    m_uses.splice(m_uses.begin(), m_uses, found->second.use);
    entry = found->second.file;
    return true;
}

void VContentFiles::Keep(const std::u16string& key, const VContentFile& entry) {
    const uint64_t size = entry.bytes ? entry.bytes->GetSize() : 0;
    if (size > m_limit || m_files.count(key) != 0)
        return;
    EvictUntil(m_limit - size);
    m_uses.push_front(key);
    m_files.emplace(key, Held{entry, m_uses.begin()});
    m_size += size;
}

bool VContentFiles::GetFile(const String& folder, const String& path, VContentFile& entry) {
    const std::u16string key = Key(path);
    {
        std::lock_guard<std::mutex> lock(m_mapMutex);
        if (Find(key, entry))
            return true;
    }
    VScopedLock load(m_loadMutex);
    {
        std::lock_guard<std::mutex> lock(m_mapMutex);
        if (Find(key, entry))
            return true;
    }

    // Only what was inside the folder when it was read is held; the file read is the one
    // found there, links followed. A folder would open for reading but is no file to serve.
    const String resolved = Vantrel::ResolveInsideFolder(folder, path);
    if (resolved.IsEmpty() || IsFolder(resolved))
        return false;
    VFile file;
    try {
        file.Open(resolved, VFile::modeRead);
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
        std::lock_guard<std::mutex> lock(m_mapMutex);
        Keep(key, loaded);
    }
    return true;
}
