// "ContentFiles": the process-wide in-memory cache of static files, keyed by file path
// (ignoring case), with the content type each file is served as.
#pragma once

#include "base/StringT.h"
#include "base/VBuffer.h"
#include "base/VContentCache.h"
#include "base/VMutex.h"

#include <cstdint>
#include <map>
#include <memory>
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

    // The file, from memory or read whole from disk; false when it cannot be opened or is not
    // a plain file. A read error after opening raises the file error.
    bool GetFile(const Vantrel::String& path, VContentFile& entry);

    // True when the path names an existing folder.
    static bool IsFolder(const Vantrel::String& path);

    // Files now held.
    size_t GetCount();

private:
    static std::u16string Key(const Vantrel::String& path);

    VMutex m_mapMutex;
    VMutex m_loadMutex; // taken before the map mutex, so one file is loaded at a time
    std::map<std::u16string, VContentFile> m_files;
};
