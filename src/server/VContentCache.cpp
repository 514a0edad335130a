#include "server/VContentCache.h"

using Vantrel::String;

VContentCache::~VContentCache() = default;

void VContentCache::ClearIfTransient() {
    if (m_policy == PolicyTransient)
        Clear();
}

void VContentCache::ReadPolicy(const VIniFile* ini) {
    if (ini) {
        // Searched in this order, so a value naming two policies selects the earlier one here.
        static constexpr struct {
            const char16_t* word;
            int policy;
        } words[] = {
            {u"Imm", PolicyImmediate}, {u"Trans", PolicyTransient}, {u"None", PolicyNone},
            {u"Ext", PolicyExternal},  {u"Lazy", PolicyLazy},
        };
        String name;
        GetCacheName(name);
        String value = ini->GetString(u"Caching", name.GetText(), nullptr);
        for (const auto& entry : words) {
            unsigned int position;
            if (value.Find(entry.word, position)) {
                m_policy = entry.policy;
                break;
            }
        }
    }
    if (!(m_policy & GetSupportedPolicies()))
        m_policy = GetDefaultPolicy();
}
