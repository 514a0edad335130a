// The base of the server's in-memory content caches: a caching policy that the administrator
// chooses per cache in section "Caching" of the ini file, keyed by the cache's name.
#pragma once

#include "base/StringT.h"

#include "base/VIniFile.h"

// Policy bits, as named in the ini file.
enum : int {
    CACHE_POLICY_NONE = 1,  // "None": nothing is kept
    CACHE_POLICY_TRANS = 2, // "Trans": kept for one run, then cleared
    CACHE_POLICY_LAZY = 4,  // "Lazy": kept once loaded
    CACHE_POLICY_IMM = 8,   // "Imm": everything loaded at start
    CACHE_POLICY_EXT = 16,  // "Ext"
};

class VContentCache {
public:
    VContentCache() = default;
    VContentCache(const VContentCache&) = delete;
    VContentCache& operator=(const VContentCache&) = delete;
    virtual ~VContentCache();

    // The key of this cache in section "Caching".
    virtual void GetCacheName(Vantrel::String& name) const = 0;
    virtual int GetDefaultPolicy() const = 0;
    // Mask of the policy bits this cache supports.
    virtual int GetSupportedPolicies() const = 0;
    virtual void Clear() = 0;
    // Called when a run that used the cache ended: clears it under the policy "Trans".
    virtual void ClearIfTransient();

    // Reads the policy (ini may be null): the value of key GetCacheName in section "Caching"
    // is searched, ignoring case, for "Imm", "Trans", "None", "Ext" and "Lazy" in that order
    // and the first word found sets the policy; a policy this cache does not support (also the
    // initial 0) becomes the default.
    void ReadPolicy(const VIniFile* ini);
    int GetPolicy() const { return m_policy; }

private:
    int m_policy = 0;
};
