// "ContentFiles": the process-wide in-memory cache of static files, keyed by file path
// (ignoring case, after lexical normalisation, so that one file is held once however its path
// is spelt), with the content type each file is served as. The bytes held are bounded: the
// files used least recently make room for a new one, and a file larger than the bound is
// served without being kept.
#pragma once

#include "base/StringT.h"
#include "base/VBuffer.h"
#include "base/VMutex.h"
#include "server/http/VContentCache.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// A file as served; copies share the bytes, which never change once read.
struct VContentFile {
    std::shared_ptr<const VBuffer> bytes;
    Vantrel::NarrowString contentType;
    int64_t modified = 0; // seconds since 1970, UTC
};

class VContentFiles : public VContentCache {
public:
    VContentFiles() = default;
    ~VContentFiles() override;

    // The one cache of the process.
    static VContentFiles& Instance();

    // The content type of a file name by its ending (ignoring case, first match), and whether
    // a file of that type may stay in memory.
    static Vantrel::NarrowString ContentTypeOf(const Vantrel::String& path, bool* cacheable);

    void GetCacheName(Vantrel::String& name) const override;
    int GetDefaultPolicy() const override { return CACHE_POLICY_LAZY; }
    int GetSupportedPolicies() const override { return CACHE_POLICY_NONE | CACHE_POLICY_LAZY; }
    void Clear() override;

    // The file of the folder, from memory or read whole from disk; false when it cannot be
    // opened, is not a plain file or, its links followed, lies outside the folder (whose own
    // links are followed too). A read error after opening raises the file error.
    bool GetFile(const Vantrel::String& folder, const Vantrel::String& path, VContentFile& entry);

    // True when the path names an existing folder.
    static bool IsFolder(const Vantrel::String& path);

    // Files now held, and their bytes.
    size_t GetCount();
    uint64_t GetSize();

    // The most bytes held at once; files beyond it are evicted, least recently used first.
    static constexpr uint64_t kDefaultLimit = 64ull * 1024 * 1024;
    void SetLimit(uint64_t bytes);
    // The limit from section "Caching" of the ini file: key "ContentFilesMegabytes", in MiB
    // (missing or 0: the default).
    void ReadLimit(const VIniFile* ini);

    // The map key of a path: lower case, '\' as '/', without empty and "." segments, and a
    // ".." taking away the segment before it.
    static std::u16string Key(const Vantrel::String& path);

private:
    struct Held {
        VContentFile file;
        std::list<std::u16string>::iterator use;
    };
    // Under the map mutex: a found file becomes the most recently used.
    bool Find(const std::u16string& key, VContentFile& entry);
    void Keep(const std::u16string& key, const VContentFile& entry);
    // Under the map mutex: drops the least recently used files until at most size bytes stay.
    void EvictUntil(uint64_t size);

    // Taken by every request for a lookup: a plain mutex, cheaper to take and to hand on
    // than the system's recursive lock.
    std::mutex m_mapMutex;
    VMutex m_loadMutex; // taken before the map mutex, so one file is loaded at a time
    std::map<std::u16string, Held> m_files;
    std::list<std::u16string> m_uses; // most recently used first
    uint64_t m_size = 0;
    uint64_t m_limit = kDefaultLimit;
};
