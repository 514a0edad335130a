// What the user routines below a page module (rate periods, rule periods, quick add) may do
// with the page that runs them: read the posted form, set page variables, report a field error
// and tell the module afterwards whether one was reported. A module makes one on its stack over
// its host and hands it down.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"

class IFormModuleHost;
class VFormatProvider;

class VUserStatusModuleContext {
public:
    explicit VUserStatusModuleContext(IFormModuleHost& host) : m_host(host) {}
    VUserStatusModuleContext(const VUserStatusModuleContext&) = delete;
    VUserStatusModuleContext& operator=(const VUserStatusModuleContext&) = delete;

    // The posted value (the last field of that name), or null when not posted.
    const Vantrel::String* GetFormValue(const Vantrel::String& name) const;
    // The posted value, empty when not posted.
    Vantrel::String GetFormText(const Vantrel::String& name) const;
    void SetVariable(const Vantrel::String& name, const Vantrel::String& value);
    // _error and _errorfield (the bare field name); the error page is kept as the next page.
    void ReportFieldError(const Vantrel::String& field, const Vantrel::String& message);
    // Whether an error was reported. Kept apart from the page, which may be empty (the chain
    // then chooses it), so that an error is never mistaken for success.
    bool HasNextPage() const { return m_failed; }
    Vantrel::String GetNextPage() const { return m_nextPage; }
    // The signed-in user's formats.
    const VFormatProvider& GetFormatProvider() const { return FormatsOf(m_host); }
    // The formats of the host's signed-in user (the defaults without a session).
    static const VFormatProvider& FormatsOf(IFormModuleHost& host);
    // The system's default language.
    VSQLDatum GetDefaultLanguageId() const;
    IFormModuleHost& GetHost() const { return m_host; }

private:
    IFormModuleHost& m_host;
    Vantrel::String m_nextPage;
    bool m_failed = false;
};
