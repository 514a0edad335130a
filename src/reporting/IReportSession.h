// What the report code needs of the signed-in user and the company database: the user's Id,
// preferences (the report settings and filter values) with their write-back, formats and
// language texts, and the company's system preferences. The page layer answers it from the
// session's user and system contexts; tests answer it from a preference cache of their own.
#pragma once

#include "base/StringT.h"

#include <cstdint>

namespace Vantrel {
class Exception;
}
class ISQLDatabase;
class VFormatProvider;

class IReportSession {
public:
    virtual ~IReportSession() = default;

    virtual uint32_t GetUserId() = 0;
    // Whether the user holds the permission (root holds every one).
    virtual bool HasPermission(const Vantrel::String& name) = 0;
    // The user's value, empty when unset. A write of a name starting with "Temp." sets a
    // session-only value; an empty value removes the stored one at the next commit.
    virtual Vantrel::String GetPreference(const Vantrel::String& name) = 0;
    virtual void SetPreference(const Vantrel::String& name, const Vantrel::String& value) = 0;
    // Writes the user's changed preferences to UserPreferences.
    virtual void CommitPreferences(ISQLDatabase& database) = 0;
    virtual const VFormatProvider& GetFormatProvider() = 0;
    // The user's language text of the key.
    virtual Vantrel::String GetLanguageText(const Vantrel::String& key) = 0;
    // The SystemPreferences value, empty when there is no row; an empty value deletes the row.
    virtual Vantrel::String GetSystemPreference(ISQLDatabase& database,
                                                const Vantrel::String& name) = 0;
    virtual void SetSystemPreference(ISQLDatabase& database, const Vantrel::String& name,
                                     const Vantrel::String& value) = 0;
    // The text a page shows for a failure: its message when it was written for users;
    // otherwise the failure goes to the log and the text names the reference it is logged
    // under (no engine, driver or statement text ever reaches the user).
    virtual Vantrel::String DescribeFailure(const Vantrel::Exception& failure) = 0;
};
