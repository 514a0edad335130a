// What the page worker answers a template: the request variables under "_System." (CGI name,
// browser, request method, host, the session's form token "FormToken") and "_Cookie." (the
// remembered login name), the built-in module calls ("IsDefined", "CommitUserPreferences",
// "getbasecurrencyid", the mail checks), and every page module by name, whose next page becomes
// the call's text (a module that changes data only when the request may run one).
//
// It never takes a value: an assignment from a template or a request goes to the next
// provider or becomes a page variable.
#pragma once

#include "base/StringT.h"
#include "base/VStringArray.h"
#include "serverpages/VHTMLProviderChain.h"

class VUserStatus;

class VPageValueProvider : public Vantrel::ServerPages::VHTMLValueProvider {
public:
    explicit VPageValueProvider(VUserStatus& worker) : m_worker(worker) {}

    bool GetValue(int owner, const Vantrel::String& name, Vantrel::String& out,
                  const VFormatProvider& formats) override;
    // Never takes a value.
    bool SetValue(int owner, const Vantrel::String& name, const Vantrel::String& value) override;
    // Too few arguments for a call that needs them: ERROR_OUTOFRANGE.
    bool CallModule(int owner, const Vantrel::String& name, const VStringArray& arguments,
                    Vantrel::String& out) override;
    // "projecthastimesheets", "projecthasexpenses" and "activityhasproject" ("true" or
    // "false"); any other name as CallModule.
    bool CallFunction(int owner, const Vantrel::String& name, const VStringArray& arguments,
                      Vantrel::String& out) override;

private:
    // The MAPI profile calls: this platform has no MAPI, so the list of profiles is empty.
    bool CallMailProfileModule(const Vantrel::String& name, const VStringArray& arguments,
                               Vantrel::String& out);

    VUserStatus& m_worker;
};
