#include "serverpages/VHTMLProviderChain.h"

#include <algorithm>

namespace Vantrel::ServerPages {

VHTMLValueProvider::~VHTMLValueProvider() = default;

bool VHTMLValueProvider::CallFunction(int owner, const String& name, const VStringArray& arguments,
                                      String& out) {
    return CallModule(owner, name, arguments, out);
}

VHTMLProviderChain::VHTMLProviderChain(int owner)
    : m_owner(owner), m_configured(new VFormatProvider), m_working(new VFormatProvider) {}

VHTMLProviderChain::VHTMLProviderChain(int owner, const VFormatProvider& configured,
                                       const VFormatProvider& working)
    : m_owner(owner), m_configured(configured.Clone()), m_working(working.Clone()) {}

VHTMLProviderChain::~VHTMLProviderChain() = default;

void VHTMLProviderChain::AddProvider(VHTMLValueProvider* provider) {
    if (!provider ||
        std::find(m_providers.begin(), m_providers.end(), provider) != m_providers.end())
        return;
    m_providers.insert(m_providers.begin(), provider);
}

VFormatProvider& VHTMLProviderChain::SetFormatProvider(const VFormatProvider& provider) {
    m_configured.reset(provider.Clone());
    return *m_configured;
}

void VHTMLProviderChain::RefreshFormatProvider() {
    m_working.reset(m_configured->Clone());
}

void VHTMLProviderChain::SetFormat(int type, const char16_t* format) {
    m_working->SetFormat(type, format);
}

void VHTMLProviderChain::ResetFormat(int type) {
    m_working->SetFormat(type, m_configured->CopyFormat(type).GetText());
}

bool VHTMLProviderChain::GetValue(const String& name, String& out) {
    for (VHTMLValueProvider* provider : m_providers)
        if (provider->GetValue(m_owner, name, out, *m_working))
            return true;
    return false;
}

bool VHTMLProviderChain::SetValue(const String& name, const String& value) {
    for (VHTMLValueProvider* provider : m_providers)
        if (provider->SetValue(m_owner, name, value))
            return true;
    return false;
}

bool VHTMLProviderChain::CallModule(const String& name, const VStringArray& arguments,
                                    String& out) {
    for (VHTMLValueProvider* provider : m_providers)
        if (provider->CallModule(m_owner, name, arguments, out))
            return true;
    return false;
}

bool VHTMLProviderChain::CallFunction(const String& name, const VStringArray& arguments,
                                      String& out) {
    for (VHTMLValueProvider* provider : m_providers)
        if (provider->CallFunction(m_owner, name, arguments, out))
            return true;
    return false;
}

} // namespace Vantrel::ServerPages
