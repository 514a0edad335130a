// The save of one posted timesheet, for the timesheet page and the replies to offline
// timesheets alike: the posted group read into the save's input (its rows, cells, row order,
// approval action and favourite tasks), the save run, and its notifications handed to the mail
// queue after its commit.
#pragma once

#include "app/IPreferenceAccessor.h"
#include "base/StringT.h"
#include "base/VPageErrors.h"
#include "business/people/VBLUserPreferences.h"
#include "data/VSQLDatum.h"

#include <memory>

class ISQLDatabase;
class VFormatProvider;
class VFormFieldGroup;

namespace VTimesheetForm {

// Error codes of the page's error results.
namespace Code {
constexpr int INVALID_ENTRY = 0;
constexpr int UNDEFINED_PARAMETER = 1;
constexpr int UNSPECIFIED = 7;
constexpr int TS_MODIFIED = 9;
} // namespace Code

// The error code of a business refusal.
int ErrorCodeOfRefusal(int businessCode);

// The preferences of a session's user, or of a user without a session, as the business layer
// reads them.
class UserPreferences : public VBLPreferenceSource {
public:
    explicit UserPreferences(IPreferenceAccessor& user) : m_user(user) {}
    Vantrel::String GetPreference(const Vantrel::String& name) override {
        return m_user.GetPreference(name);
    }
    void SetPreference(const Vantrel::String& name, const Vantrel::String& value) override {
        m_user.SetPreference(name, value);
    }

private:
    IPreferenceAccessor& m_user;
};

struct SaveOutcome {
    std::shared_ptr<Vantrel::IErrorResult> error;
    // Set once the save has begun reading fields.
    bool readingFields = false;
    // The full name of the last field read.
    Vantrel::String lastField;
};

// Saves one posted timesheet: the fields of the group under the prefix ("Timesheet<key>."), or
// the whole group. Business refusals pass as VBLObjectSoftException; the outcome names the last
// field read.
void SaveTimesheetFromForm(ISQLDatabase& database, const VFormatProvider& formats,
                           VBLPreferenceSource& sessionPreferences, const VFormFieldGroup& group,
                           const VSQLDatum& actingUserId, bool actingIsAdministrator,
                           SaveOutcome& outcome, const Vantrel::String& prefix = Vantrel::String());

} // namespace VTimesheetForm
