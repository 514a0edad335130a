// A substitute row always belongs to the session's own user: an edit finds only the user's own
// rows, and a user acting for someone else cannot hand that account on to a third person.
#include "pages/signin/VSubstituteModules.h"

#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "business/people/VBLSubstituteUsers.h"
#include "business/people/VBLUserRecordWriter.h"
#include "data/VSQLDatum.h"
#include "pages/host/IFormModuleHost.h"
#include "pages/host/VAdminModule.h"
#include "pages/host/VFormValidation.h"
#include "pages/signin/VHelpPages.h"

using Vantrel::String;

namespace {

// The asterisk is part of the posted field's name. The same constant reads the value and marks the
// field in error, so the two cannot drift apart.
constexpr const char16_t* substituteField = u"*SubstituteUsers.SubstituteUserId";
constexpr const char16_t* requiredMissing = u"All required fields have not been entered.";

VSQLDatum Reference(uint32_t id) {
    return VSQLReference::VSQLReferenceFromValue(id);
}

// The posted value as an Id; 0 when absent or not a number.
uint32_t PostedId(IFormModuleHost& host, const char16_t* field) {
    const String* value = host.GetFormValue(field);
    if (!value)
        return 0;
    // Text that is not a number raises VSoftException, which ends here as 0, so callers need to
    // test for one bad value only.
    try {
        VSQLDatum id = VSQLDatum::VSQLDatumOfType(TYPE_INT);
        id.FromText(value->GetText(), nullptr, 1);
        return id.IsNull() ? 0 : id.Value();
    } catch (const VSoftException&) {
        return 0;
    }
}

} // namespace

namespace VSubstituteModules {

String ChangeProxy(IFormModuleHost& host) {
    // The form is echoed before anything can fail, so that a refused entry comes back filled in.
    // All checks come before the single Save near the end; a refusal therefore writes nothing. An
    // empty return means done or cancelled, while GetCurrentPage shows the form again.
    host.EchoPostedForm();
    // A browser posts an image button as name.x and name.y, hence the second spelling.
    if (host.GetFormValue(u"donothing") || host.GetFormValue(u"donothing.x"))
        return String();
    VUserContext* user = host.GetUserContext();
    ISQLDatabase* database = host.GetDatabase();
    const String* function = host.GetFormValue(u"function");
    if (!function || function->IsEmpty()) {
        host.SetVariable(String(u"_error"), String(u"Function not specified"));
        return host.GetCurrentPage();
    }
    if (!host.CheckRequiredFields()) {
        host.SetVariable(String(u"_error"), String(requiredMissing));
        return host.GetCurrentPage();
    }
    if (!user || !database)
        return host.GetCurrentPage();
    const uint32_t self = user->GetUserId();
    // While acting for another, the user id in self is that of the acted-for user, so a row saved
    // now would belong to that account.
    if (user->IsProxy()) {
        host.SetVariable(
            String(u"_error"),
            String(u"Substitute users cannot be changed while acting for another user."));
        return host.GetCurrentPage();
    }

    // A new row for "add"; the user's own row of the posted id for "edit".
    uint32_t editedId = 0;
    // editedId stays 0 for "add", and that 0 is what tells Overlaps and Save that no existing row
    // is meant.
    if (function->EqualsText(u"edit")) {
        const String* posted = host.GetFormValue(u"SubstituteUsers.Id");
        if (!posted || posted->Trim().IsEmpty()) {
            host.SetVariable(String(u"_error"), String(u"Id is missing from query."));
            return host.GetCurrentPage();
        }
        editedId = PostedId(host, u"SubstituteUsers.Id");
        // Another user's row is as good as gone for this user.
        if (!VBLSubstituteUsers::IsOwnRow(*database, self, editedId))
            return VAdminModule::FailWithFieldError(host, String(substituteField),
                                                    String(u"This record has been deleted."));
    } else if (!function->EqualsText(u"add")) {
        host.SetVariable(String(u"_error"), String(u"Unknown function"));
        return host.GetCurrentPage();
    }

    // The dates, in the user's date format; an empty one is open-ended.
    const VFormatProvider& formats = *user;
    // With a start date posted and the end left empty, the substitution runs from that day to
    // MaxDate; with both empty it has no bounds at all.
    VSQLDatum start = VSQLDatum::MinDate();
    VSQLDatum end = VSQLDatum::MaxDate();
    const std::pair<const char16_t*, VSQLDatum*> dates[] = {{u"SubstituteUsers.StartDate", &start},
                                                            {u"SubstituteUsers.EndDate", &end}};
    for (const auto& [field, date] : dates) {
        const String* posted = host.GetFormValue(field);
        if (!posted || posted->Trim().IsEmpty())
            continue;
        // Text that raises an exception and text that yields null both end as a null date, so one
        // test below refuses them both. The field in error is the one being looped over.
        VSQLDatum parsed = VSQLDate(SQL_NULLABLE);
        try {
            parsed.FromTextWithProvider(posted->Trim().GetText(), formats);
        } catch (const VSoftException&) {
            parsed.Null();
        }
        if (parsed.IsNull())
            return VAdminModule::FailWithFieldError(host, String(field),
                                                    String(u"Invalid entry in field."));
        *date = VSQLDate::VSQLDateFromValue(parsed.ValueDate());
    }
    // Runs after both dates have parsed, so a malformed date has already been reported on its own
    // field. The check takes the posted texts, and its message is shown at the end date.
    const String order =
        VFormValidation::CheckDateOrder(host.GetFormValue(u"SubstituteUsers.StartDate"),
                                        host.GetFormValue(u"SubstituteUsers.EndDate"), formats);
    if (!order.IsEmpty())
        return VAdminModule::FailWithFieldError(host, String(u"SubstituteUsers.EndDate"), order);

    const String* chosen = host.GetFormValue(substituteField);
    // A blank choice would turn into id 0 below and be reported as an invalid entry; this test
    // gives it the message for a missing field instead.
    if (!chosen || chosen->Trim().IsEmpty()) {
        host.SetVariable(String(u"_error"), String(requiredMissing));
        return host.GetCurrentPage();
    }
    const uint32_t substitute = PostedId(host, substituteField);
    // The id comes from the form, so it must be shown to belong to an existing user before it is
    // stored.
    if (substitute == 0 || !VBLUserRecordWriter(database).IsUser(Reference(substitute)))
        return VAdminModule::FailWithFieldError(host, String(substituteField),
                                                String(u"Invalid entry in field."));
    VSystemContext* context = host.GetSystemContext();
    const VSQLDatum rootId = context ? context->GetRootUserId(host.GetThreadIndex()) : VSQLDatum();
    // The root id is 0 when it cannot be read. The substitute is known to be nonzero by now, so
    // that 0 cannot match it by accident.
    const uint32_t root = rootId.IsNull() ? 0 : rootId.Value();
    if (substitute == self)
        return VAdminModule::FailWithFieldError(host, String(substituteField),
                                                String(u"You cannot be your own substitute user."));
    if (self == root)
        return VAdminModule::FailWithFieldError(
            host, String(substituteField), String(u"Super-user cannot have a substitute user"));
    if (substitute == root)
        return VAdminModule::FailWithFieldError(host, String(substituteField),
                                                String(u"Super-user cannot be a substitute user"));

    VBLSubstitution substitution;
    substitution.substituteId = substitute;
    substitution.start = start;
    substitution.end = end;
    // editedId goes along so that a row being edited can be told from the user's other rows;
    // otherwise its own old dates could count as an overlap.
    if (VBLSubstituteUsers::Overlaps(*database, self, substitution, editedId)) {
        host.SetVariable(String(u"_error"),
                         String(u"Date ranges can not overlap for a single substitute user."));
        return host.GetCurrentPage();
    }
    // Only the exact value "1" counts as ticked; an absent box or any other value is off.
    auto posted = [&](const char16_t* bit) {
        const String* value =
            host.GetFormValue((u"SubstituteUsers." + std::u16string(bit)).c_str());
        return value && *value == u"1";
    };
    // The values are assigned by position, in the order timesheet, expense, approvals, full. A new
    // or moved member in the structure must be matched in both lists.
    substitution.access = {posted(u"TimesheetAccess"), posted(u"ExpenseAccess"),
                           posted(u"ApprovalsAccess"), posted(u"FullAccess")};
    substitution.notify = {posted(u"TimesheetNotify"), posted(u"ExpenseNotify"),
                           posted(u"ApprovalsNotify"), posted(u"FullNotify")};
    // Notification alone is not enough: a form with only TimesheetNotify set to "1" is refused
    // here.
    if (!substitution.access.AnyAccess()) {
        host.SetVariable(String(u"_error"),
                         String(u"Substitute user must be given some permissions."));
        return host.GetCurrentPage();
    }
    // The owner is always self, taken from the session and never from the form.
    VBLSubstituteUsers::Save(*database, self, editedId, substitution);

    // With "addmore" the next page is the one posted as "morepage"; if that is absent, the answer
    // is empty as after a plain save.
    if (host.GetFormValue(u"addmore")) {
        const String* more = host.GetFormValue(u"morepage");
        return more ? *more : String();
    }
    return String();
}

String Help(IFormModuleHost& host) {
    // The help of the page's area; a page of no area gets the general help.
    host.SetVariable(String(u"helppage"), VHelpPages::AddressOf(host.GetCurrentPage()));
    // The page is the same for every area; only the variable "helppage" differs.
    return String(u"help");
}

} // namespace VSubstituteModules
