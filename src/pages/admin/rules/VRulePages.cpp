/*
 * Runs the common request cycle of the rule pages: a page supplies its key prefix, its save
 * function, its duplicate error and optionally its delete functions, and RunRulePage does the
 * rest. An update splits the form into one field group per record and saves each through the
 * page's function; a delete walks the selected ids. The field readers at the end are called by
 * those save functions and signal bad input by throwing, which SaveRecords turns into an error
 * page. Work already committed for earlier records stays when a later one fails.
 */
#include "pages/admin/rules/VRulePages.h"

#include "app/VUserContext.h"
#include "base/TextUtil.h"
#include "base/VErrorCodes.h"
#include "base/VPageErrors.h"
#include "base/VTsException.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLTransaction.h"
#include "pages/host/QueryProcessException.h"
#include "pages/host/VAdminModule.h"
#include "server/http/VFormFieldGroup.h"

#include <string>

using Vantrel::String;

namespace VRulePages {

namespace {

String FieldError(IAdminModuleHost& host, int code, const String& field) {
    return host.ShowErrorResult(Vantrel::SimpleFieldError(code, field));
}

// A failed record as the page shows it: a field reader's code on its field, a business
// refusal as a coded error without a field.
String ReportFailure(IAdminModuleHost& host, const QueryProcessException& failure) {
    // The page codes are the reader codes less 1300: 1304 becomes 4 and 1308 becomes 8. A reader
    // that throws a code outside 1300 to 1308 ends in ThrowNeverHere, so a new code needs this
    // range widened.
    const int code = failure.GetCode() - 1300;
    if (code < 0 || code > 8)
        Vantrel::ThrowNeverHere();
    return FieldError(host, code, failure.GetFieldName());
}

String ReportFailure(IAdminModuleHost& host, const VBLObjectSoftException& failure,
                     const RulePage& page, const VFormFieldGroup& record) {
    int code = PageErrorCode::UNSPECIFIED;
    // A duplicate is shown on a field when the page names one; otherwise the same code is reported
    // below without a field. Refusals that match no case stay UNSPECIFIED.
    if (failure.GetCode() == VBLErrorCode::ALREADY_EXISTS && page.duplicateField)
        return FieldError(host, page.duplicateCode,
                          record.FindField(String(page.duplicateField)).GetFullName());
    if (failure.GetCode() == VBLErrorCode::ALREADY_EXISTS)
        code = page.duplicateCode;
    else if (failure.GetCode() == VBLErrorCode::EMPTY_OVERTIME_RULE) // a template left empty
        code = PageErrorCode::EMPTY_REQUIRED_PARAMETER;
    return host.ShowErrorResult(Vantrel::SimpleError(code));
}

// Saves the records in the order of their keys, each in its own transaction; false after the
// first failure, with the page of its report (which may be empty).
bool SaveRecords(IAdminModuleHost& host, const RulePage& page, const VFormFieldGroup& form,
                 String& errorPage) {
    ISQLDatabase* database = host.GetDatabase();
    const String prefix(page.keyPrefix);
    VStringArray keys;
    form.ListKeys(keys, prefix, String(u"."), String(u"0123456789"));
    for (unsigned int i = 0; i < keys.GetCount(); ++i) {
        // The group is narrowed to one record, so the save function looks up plain names such as
        // "Name". For the prefix "Overtime" and key 3 these are the fields under "Overtime3.".
        const VFormFieldGroup record = form.GetSubGroup(prefix + *keys.Get(i) + u".");
        try {
            // Declared inside the try block, so on a failure the transaction object is destroyed
            // before the handler builds the error page. Exceptions of other types are not handled
            // here and pass to the caller.
            VBLTransaction action(database);
            page.save(*database, record);
            action.Commit();
        } catch (const QueryProcessException& failure) {
            errorPage = ReportFailure(host, failure);
            return false;
        } catch (const VBLObjectSoftException& failure) {
            errorPage = ReportFailure(host, failure, page, record);
            return false;
        }
    }
    return true;
}

// Deletes the selected rules that no user is assigned to; the others are listed in the
// page's error variables. The in-use test and the delete of a rule share a transaction, so
// that an assignment made meanwhile cannot be lost.
void DeleteRules(IAdminModuleHost& host, const RuleDeletion& deletion, const VFormFieldGroup& form,
                 String& errorPage) {
    ISQLDatabase* database = host.GetDatabase();
    const VFormFieldGroup selected = form.GetSubGroup(String(u"select_"));
    int refused = 0;
    for (unsigned int i = 0; i < selected.GetCount(); ++i) {
        // The rest of the field name after "select_" is the rule's id as text: "select_15" selects
        // rule 15.
        const String text = selected.GetAt(i).GetName();
        VSQLReference id(SQL_NULLABLE);
        id.FromText(text.GetText());
        // This exception ends the whole request, but rules deleted in earlier rounds are already
        // committed.
        if (id.IsNull())
            throw VTsSoftException(
                2, (u"Unable to delete rule id=" + text + u" because it does not exist").GetText());
        VBLTransaction action(database);
        const std::vector<String> users = deletion.assignedUsers(id);
        if (users.empty()) {
            deletion.remove(id);
            action.Commit();
            continue;
        }
        // Refused rules are numbered from 0 without gaps, whatever their place in the selection:
        // if the second and fourth are refused they become Rule0 and Rule1, and RuleCount is 2.
        const String rule = u"_error.Rule" + Vantrel::DecimalText(refused);
        host.SetVariable(rule + u".Name", deletion.nameOf(id));
        const int total = static_cast<int>(users.size());
        // At most kListedUsers names are shown. With three users more than that, UserCount is
        // kListedUsers and UserListTruncated is 3; when all fit, UserListTruncated is not set.
        const int listed = total > kListedUsers ? kListedUsers : total;
        if (total > kListedUsers)
            host.SetVariable(rule + u".UserListTruncated",
                             Vantrel::DecimalText(total - kListedUsers));
        host.SetVariable(rule + u".UserCount", Vantrel::DecimalText(listed));
        for (int u = 0; u < listed; ++u)
            host.SetVariable(rule + u".User" + Vantrel::DecimalText(u) + u".Name", users[u]);
        // Nothing was deleted for this rule; the commit just ends the transaction before the next
        // rule opens its own.
        action.Commit();
        ++refused;
    }
    if (refused == 0)
        return;
    errorPage =
        VAdminModule::FailWithFieldError(host, String(u"Delete"), String(deletion.refusedMessage));
    host.SetVariable(String(u"_error.RuleCount"), Vantrel::DecimalText(refused));
}

} // namespace

// The checks come in a fixed order: "donothing" returns an empty page, then an empty required
// field is refused before a record is touched. A function that is absent or unknown, or a delete
// on a page without deletion, changes nothing and gives the success page.
String RunRulePage(IAdminModuleHost& host, const RulePage& page) {
    VUserContext* session = host.GetUserContext();
    const VFormFieldGroup form(session, host.GetForm());
    host.EchoFields(u".");
    if (form.FindField(String(u"donothing")).IsPresent())
        return String();
    if (form.HasEmptyRequiredField())
        return FieldError(host, PageErrorCode::EMPTY_REQUIRED_PARAMETER,
                          form.GetFirstEmptyRequiredField().GetFullName());

    const VFormField& function = form.FindField(String(u"function"));
    if (function.IsPresent() && function.GetValue().CompareIgnoringCase(String(u"update")) == 0) {
        String errorPage;
        if (!SaveRecords(host, page, form, errorPage))
            return errorPage;
    } else if (page.deletion && function.IsPresent() &&
               function.GetValue().CompareIgnoringCase(String(u"delete")) == 0) {
        String errorPage;
        DeleteRules(host, *page.deletion, form, errorPage);
        // Set after the deletion and before either return, so both the refusal page and the
        // success page have the posted list.
        host.SetVariable(String(u"deletelist"), VAdminModule::PostedText(host, u"deletelist"));
        if (!errorPage.IsEmpty())
            return errorPage;
    }
    return VAdminModule::SuccessPage(host);
}

// --- Field readers ---

bool ReadFlag(const VFormField& field, bool& value) {
    if (!field.IsPresent())
        return false;
    uint8_t bit = 0;
    if (!field.GetBool(bit))
        throw QueryProcessException(1300, field.GetFullName());
    value = bit == 1;
    return true;
}

// An absent field returns false and leaves the value alone, so callers can pass a default or a
// stored number. A field that is present but blank is an error, not a request to clear the value.
bool ReadNumber(const VFormField& field, double& value) {
    if (!field.IsPresent())
        return false;
    VSQLNumeric number;
    if (field.IsBlank() || !field.GetDatum(number) || number.IsNull())
        throw QueryProcessException(1300, field.GetFullName());
    value = number.ValueNumeric().Value();
    return true;
}

bool ReadInteger(const VFormField& field, int& value) {
    if (!field.IsPresent())
        return false;
    if (field.IsBlank() || !field.GetInt(value))
        throw QueryProcessException(1300, field.GetFullName());
    return true;
}

// The id is nulled first, so an absent or blank field gives null whatever the caller passed in.
// Text that does not parse is refused and not taken as null.
void ReadNullableId(const VFormField& field, VSQLDatum& id) {
    id.Null();
    if (!field.IsPresent() || field.IsBlank())
        return;
    if (!field.GetDatum(id))
        throw QueryProcessException(1300, field.GetFullName());
}

// The name has no fallback to a stored one, so it must be posted on every save, also for an
// existing record.
String ReadRequiredName(const VFormFieldGroup& record, bool trim) {
    const VFormField& name = record.FindField(String(u"Name"));
    if (name.IsBlank())
        throw QueryProcessException(1304, name.GetFullName());
    return trim ? name.GetValue().Trim() : name.GetValue();
}

} // namespace VRulePages
