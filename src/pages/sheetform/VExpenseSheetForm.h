// The save of one posted expense sheet, for the expense sheet page and the replies to offline
// expense sheets alike: the posted group read into the save's input (its header, lines, approval
// action and project order), the save run, and its notifications handed to the mail queue after
// its commit.
#pragma once

#include "base/StringT.h"
#include "base/VPageErrors.h"
#include "data/VSQLDatum.h"

#include <memory>

class ISQLDatabase;
class VFormatProvider;
class VFormFieldGroup;

namespace VExpenseSheetForm {

// Error codes of the page's error results.
namespace Code {
constexpr int INVALID_ENTRY = 0;
constexpr int UNDEFINED_PARAMETER = 1;
constexpr int DATA_EXPIRED = 3;
constexpr int UNSPECIFIED = 7;
} // namespace Code

// The error code of a business refusal.
int ErrorCodeOfRefusal(int businessCode);

// Saves one posted expense sheet: the fields of the group under the prefix ("Expense<key>."),
// or the whole group. Business refusals pass as VBLObjectSoftException, after lastField was set
// to the full name of the last field read.
std::shared_ptr<Vantrel::IErrorResult>
SaveExpenseSheetFromForm(Vantrel::String& lastField, ISQLDatabase& database,
                         const VFormatProvider& formats, const VFormFieldGroup& group,
                         const VSQLDatum& actingUserId, bool actingIsAdministrator,
                         const Vantrel::String& prefix = Vantrel::String());

} // namespace VExpenseSheetForm
