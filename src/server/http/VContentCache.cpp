#include "server/http/VContentCache.h"

#include "base/VIniFile.h"

using Vantrel::String;

VContentCache::~VContentCache() = default;

void VContentCache::ClearIfTransient() {
    if (m_policy == CACHE_POLICY_TRANS)
        Clear();
}

void VContentCache::ReadPolicy(const VIniFile* ini) {
    if (ini) {
        String name;
        GetCacheName(name);
        const String value = ini->GetString(u"Caching", name.GetText(), u"");
        static const struct {
            const char16_t* word;
            int policy;
        } words[] = {{u"Imm", CACHE_POLICY_IMM},
                     {u"Trans", CACHE_POLICY_TRANS},
                     {u"None", CACHE_POLICY_NONE},
                     {u"Ext", CACHE_POLICY_EXT},
                     {u"Lazy", CACHE_POLICY_LAZY}};
        for (const auto& w : words) {
            unsigned int position;
            if (value.Find(w.word, position)) {
                m_policy = w.policy;
                break;
            }
        }
    }
    if ((m_policy & GetSupportedPolicies()) == 0)
        m_policy = GetDefaultPolicy();
}
