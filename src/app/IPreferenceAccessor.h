// Reading and writing a user's preferences, as templates and page modules do, whether the
// user has a session or not.
#pragma once

#include "base/StringT.h"

class IPreferenceAccessor {
public:
    virtual Vantrel::String GetPreference(const Vantrel::String& name) = 0;
    // A name starting with "Temp." sets the session-only value of the rest of the name.
    virtual void SetPreference(const Vantrel::String& name, const Vantrel::String& value) = 0;
    virtual ~IPreferenceAccessor() = default;
};
