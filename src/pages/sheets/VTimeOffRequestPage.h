// The time-off request page's module: every time-off request of the posted form (its type,
// first and last day, comment and approval action) becomes changes of the stored request, each
// request saved or rolled back by itself, with its e-mails sent after its commit.
//
// Who acts comes from the session, as on the timesheet page: the posted modifying user must be
// the session's acting user; owner mode only on the acting user's own requests, administrator
// mode only for root or a holder of the administration menu, approver mode judged by the
// request's workflow (and never for "CancelRequest" or "Delete"). "Delete" removes a request
// that was never submitted or was cancelled, and is refused for any other.
#pragma once

#include "base/StringT.h"
#include "base/VPageErrors.h"
#include "data/VSQLDatum.h"

#include <memory>

class IFormModuleHost;
class ISQLDatabase;
class VFormFieldGroup;

namespace VTimeOffRequestPage {

// Error codes of the page's error results.
namespace Code {
constexpr int INVALID_ENTRY = 0;
constexpr int UNDEFINED_PARAMETER = 1;
} // namespace Code

// The page's message for a business refusal: the fixed text of its number, else the refusal's
// own sentence (the message after "<class>::<method> - "), in words a requester understands
// for the refusals of the request's days; "Error" only when the refusal carries no sentence.
Vantrel::String RefusalText(int businessCode, const Vantrel::String& message = Vantrel::String());

struct SaveOutcome {
    std::shared_ptr<Vantrel::IErrorResult> error;
    // The full name of the last field read.
    Vantrel::String lastField;
    // The approvers the request now waits for: "First Last, First Last".
    Vantrel::String approverNames;
};

// Saves one posted request (the group of "TimeOffRequest<key>."). Business refusals pass as
// VBLObjectSoftException; the outcome names the last field read.
void SaveTimeOffRequestFromForm(ISQLDatabase& database, const VFormFieldGroup& group,
                                const VSQLDatum& actingUserId, bool actingIsAdministrator,
                                SaveOutcome& outcome);

// The module "submittimeoffrequest".
Vantrel::String SubmitTimeOffRequest(IFormModuleHost& host);

} // namespace VTimeOffRequestPage
