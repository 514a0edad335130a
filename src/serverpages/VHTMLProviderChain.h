// Value providers and the chain through which the template engine reaches them.
//
// The engine itself knows only page variables, the rows of its SELECTs and a few special
// names; every other name ("_User.", "_System.", request variables, modules, functions) is
// answered by a provider. The chain asks its providers in order, the provider added last
// first, and the first that answers wins. It also owns the two format providers of a run:
// the configured one (the user's or system's formats, used by the engine itself) and the
// working one (a fresh clone at every run, changed by FORMAT tags, handed to the providers).
#pragma once

#include "base/StringT.h"
#include "base/VStringArray.h"
#include "data/VFormatProvider.h"

#include <memory>
#include <vector>

namespace Vantrel::ServerPages {

class VHTMLValueProvider {
public:
    virtual ~VHTMLValueProvider();

    // Appends the value to out and returns true when the provider knows the name. Names come
    // as the template wrote them, leading '_' included.
    virtual bool GetValue(int owner, const String& name, String& out,
                          const VFormatProvider& formats) = 0;
    // Returns true when the provider took the value.
    virtual bool SetValue(int owner, const String& name, const String& value) = 0;
    virtual bool CallModule(int owner, const String& name, const VStringArray& arguments,
                            String& out) = 0;
    // By default the same as CallModule.
    virtual bool CallFunction(int owner, const String& name, const VStringArray& arguments,
                              String& out);
};

class VHTMLProviderChain {
public:
    // Default formats for both providers.
    explicit VHTMLProviderChain(int owner = 0);
    // Clones of the two given providers.
    VHTMLProviderChain(int owner, const VFormatProvider& configured,
                       const VFormatProvider& working);
    VHTMLProviderChain(const VHTMLProviderChain&) = delete;
    VHTMLProviderChain& operator=(const VHTMLProviderChain&) = delete;
    ~VHTMLProviderChain();

    // The owner context handed to every provider call (the thread slot of the database proxy).
    void SetOwner(int owner) { m_owner = owner; }
    int GetOwner() const { return m_owner; }

    // Puts the provider in front of the others; null and a provider already present are
    // ignored (the latter keeps its place). Providers are not owned.
    void AddProvider(VHTMLValueProvider* provider);
    void RemoveAllProviders() { m_providers.clear(); }
    int GetProviderCount() const { return static_cast<int>(m_providers.size()); }

    // Replaces the configured provider by a clone of the given one and returns the clone.
    VFormatProvider& SetFormatProvider(const VFormatProvider& provider);
    // The working provider becomes a fresh clone of the configured one.
    void RefreshFormatProvider();
    // FORMAT tags: a format of the working provider, or back to the configured one's.
    void SetFormat(int type, const char16_t* format);
    void ResetFormat(int type);
    const VFormatProvider& GetFormatProvider() const { return *m_configured; }
    const VFormatProvider& GetWorkingFormatProvider() const { return *m_working; }

    // Each offers the call to the providers in order and returns true at the first that
    // answers; false when none does.
    bool GetValue(const String& name, String& out);
    bool SetValue(const String& name, const String& value);
    bool CallModule(const String& name, const VStringArray& arguments, String& out);
    bool CallFunction(const String& name, const VStringArray& arguments, String& out);

private:
    int m_owner;
    std::unique_ptr<VFormatProvider> m_configured;
    std::unique_ptr<VFormatProvider> m_working;
    std::vector<VHTMLValueProvider*> m_providers; // asked first to last
};

} // namespace Vantrel::ServerPages
