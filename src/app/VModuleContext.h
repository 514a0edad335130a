// What code below the page layer (the record editors) may do with the page that runs it:
// report a field error, set page variables and read the posted form. A page module makes one
// on its stack over its worker and hands it down.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"

#include <cstdint>

class VFormatProvider;
class VUserStatus;

class VModuleContext {
public:
    explicit VModuleContext(VUserStatus& worker) : m_worker(worker) {}
    virtual ~VModuleContext();

    // Sets _error and _errorfield (the bare field name) and keeps the error page as the next
    // page.
    virtual void SetFieldError(const Vantrel::String& field, const Vantrel::String& message);
    virtual int HasNextPage() const { return m_nextPage.IsEmpty() ? 0 : 1; }
    virtual Vantrel::String GetNextPage() const { return m_nextPage; }
    virtual void SetVariable(const Vantrel::String& name, const Vantrel::String& value);
    // The posted value, or null when the field was not posted.
    virtual const Vantrel::String* GetFormValue(const Vantrel::String& name) const;
    // The signed-in user's formats.
    virtual const VFormatProvider& GetFormatProvider() const;
    // The database's default language.
    virtual VSQLDatum GetDefaultLanguageId() const;
    virtual uint32_t GetUserId() const;

private:
    VUserStatus& m_worker;
    Vantrel::String m_nextPage;
};
