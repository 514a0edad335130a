// The timesheet page's module: every timesheet of the posted form (its rows, cells, row
// order, approval action and favourite tasks) becomes changes of the stored timesheet, each
// timesheet saved or rolled back by itself, with its notifications sent after its commit.
// The entry grid posts every day of every line: a day posted blank (no hours, nothing else)
// makes no entry where there is none and empties the one there is; a new line posted with no
// task and only blank days is no line. A day posted with "delete" loses its entry.
//
// Who acts comes from the session: the acting user is the session's user (or the user it
// works for through a proxy). A posted access mode is a request the session must qualify for:
// owner only for the sheet's owner, administrator only for root or a holder of the
// administration menu; approver mode is judged by the sheet's workflow. The posted modifying
// user must be the acting user.
#pragma once

#include "app/IPreferenceAccessor.h"
#include "base/StringT.h"
#include "base/VPageErrors.h"
#include "business/people/VBLUserPreferences.h"
#include "data/VSQLDatum.h"
#include "pages/sheets/VNotifyingTimesheet.h"

#include <memory>

class IFormModuleHost;
class ISQLDatabase;
class VFormatProvider;
class VFormFieldGroup;

namespace VTimesheetPage {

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

// The module "updatetimesheet".
Vantrel::String UpdateTimesheet(IFormModuleHost& host);

// The module "opentimesheetday" of the timesheet list: the posted "day" read as a date under
// the user's formats goes on to the timesheet page as year-month-day; one that is no date is
// refused on the field, for the error page, with the text as typed left to show.
Vantrel::String OpenTimesheetDay(IFormModuleHost& host);

} // namespace VTimesheetPage
