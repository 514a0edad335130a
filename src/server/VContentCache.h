// The base of the server's in-memory content caches: each cache has a caching policy that the
// administrator picks per cache in the ini file's section "Caching", under the cache's name.
#pragma once

#include "base/StringT.h"
#include "base/VIniFile.h"

class VContentCache {
public:
    // Policy bits, with the word that selects each in the ini file.
    enum Policy {
        PolicyNone = 1,      // "None"
        PolicyTransient = 2, // "Trans"
        PolicyLazy = 4,      // "Lazy"
        PolicyImmediate = 8, // "Imm"
        PolicyExternal = 16, // "Ext"
    };

    VContentCache() = default;
    VContentCache(const VContentCache&) = delete;
    VContentCache& operator=(const VContentCache&) = delete;
    virtual ~VContentCache();

    // The cache's key in the section "Caching".
    virtual void GetCacheName(Vantrel::String& name) = 0;
    virtual int GetDefaultPolicy() = 0;
    // The policy bits the cache supports.
    virtual int GetSupportedPolicies() = 0;
    virtual void Clear() = 0;
    // Clears the cache when its policy is "Trans".
    virtual void ClearIfTransient();

    // Sets the policy from the ini file (ini may be null): the first of "Imm", "Trans",
    // "None", "Ext" and "Lazy", in that order, that occurs anywhere in the value, case
    // ignored; no such word leaves the policy as it was. Then a policy the cache does not
    // support (0 included) becomes its default.
    void ReadPolicy(const VIniFile* ini);

    int GetPolicy() const { return m_policy; }

private:
    int m_policy = 0;
};
