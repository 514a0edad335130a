// What code below the page layer (the record editors, the report code) may do with the page
// that runs it: report a field error, set page variables and read the posted form; and the
// bundle a report page is given: the worker's company database, the session's user, the
// posted form, the page variables and the response. A page module makes one on its stack over
// its worker and hands it down; it owns nothing.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"

#include <cstdint>
#include <string_view>

namespace Vantrel {
class Exception;
}
class ISQLDatabase;
class VFormData;
class VFormatProvider;
class VUserContext;
class VUserStatus;

class VModuleContext {
public:
    explicit VModuleContext(VUserStatus& worker) : m_worker(&worker) {}
    virtual ~VModuleContext();

    // Sets _error and _errorfield (the bare field name) and keeps the error page as the next
    // page.
    virtual void SetFieldError(const Vantrel::String& field, const Vantrel::String& message);
    virtual int HasNextPage() const { return m_nextPage.IsEmpty() ? 0 : 1; }
    virtual Vantrel::String GetNextPage() const { return m_nextPage; }
    virtual void SetVariable(const Vantrel::String& name, const Vantrel::String& value);
    // The page variable's value, or null when it is not set.
    virtual const Vantrel::String* GetVariable(const Vantrel::String& name) const;
    // The posted value, or null when the field was not posted.
    virtual const Vantrel::String* GetFormValue(const Vantrel::String& name) const;
    // The signed-in user's formats.
    virtual const VFormatProvider& GetFormatProvider() const;
    // The database's default language.
    virtual VSQLDatum GetDefaultLanguageId() const;
    virtual uint32_t GetUserId() const;

    // --- The report bundle ---
    // The worker's proxy of the session's company database; null without one.
    virtual ISQLDatabase* GetDatabase() const;
    // The session's user; null without a session.
    virtual VUserContext* GetUserContext() const;
    // Every posted field, in the order posted.
    virtual const VFormData& GetForm() const;
    // The posted "errorpage", else the user's current page.
    virtual Vantrel::String GetErrorPage() const;
    // The text of the key in the user's language (the key itself when there is none).
    virtual Vantrel::String GetLanguageText(const char16_t* key) const;
    // Bytes written to the response body before the page the request answers with.
    virtual void WriteOutput(std::string_view bytes);
    // The text a page shows for a failure that the module answers itself: its message when it
    // was written for users, else a reference under which the worker logs it.
    virtual Vantrel::String DescribeFailure(const Vantrel::Exception& failure) const;

protected:
    // A stand-in of the page (tests) overrides what it answers.
    VModuleContext() = default;

private:
    VUserStatus* m_worker = nullptr;
    Vantrel::String m_nextPage;
};
