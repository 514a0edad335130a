// What an upload needs of the page that runs it: the posted fields of the module, the page
// variables that carry the failure reports, the signed-in user's date format and preferences,
// the company's system preferences and its database.
#pragma once

#include "base/StringT.h"

class ISQLDatabase;
class VSQLDatum;

class IQbExportHost {
public:
    virtual ~IQbExportHost() = default;

    // The posted field of the module; false when it was not posted.
    virtual bool GetField(const char16_t* name, Vantrel::String& value) = 0;
    virtual void SetVariable(const Vantrel::String& name, const Vantrel::String& value) = 0;
    // A date in the signed-in user's date format.
    virtual Vantrel::String FormatUserDate(const VSQLDatum& date) = 0;
    // Empty when not set.
    virtual Vantrel::String GetUserPreference(const Vantrel::String& name) = 0;
    virtual Vantrel::String GetSystemPreference(const Vantrel::String& name) = 0;
    virtual ISQLDatabase& GetDatabase() = 0;
};
