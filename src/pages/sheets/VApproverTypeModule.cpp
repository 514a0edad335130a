/*
 * Turns one posted approver type form into a stored approver type and its permission flags.
 * ApproverTypes checks the right to edit paths, builds the type from the posted id, copies the
 * posted fields onto it and then saves. Refusals found on the way leave through Fail, which hands
 * the form back with an error. SaveFlags runs once for each permission set, driven by the static
 * tables that pair a form field with a permission id. The type is saved before its sets, and a
 * single commit follows them.
 */
#include "pages/sheets/VApproverTypeModule.h"

#include "app/VUserContext.h"
#include "base/VException.h"
#include "business/approval/VBLApproverPermissions.h"
#include "business/approval/VBLApproverType.h"
#include "business/base/VBLTransaction.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLException.h"
#include "pages/host/IFormModuleHost.h"
#include "pages/sheets/VApprovalPathModules.h"
#include "server/http/VFormFieldGroup.h"

using Vantrel::String;

namespace VApproverTypeModule {

namespace {

// A permission flag and the form field that grants it.
struct Flag {
    const char16_t* field;
    int id;
};

namespace Ids = VBLApproverPermissionIds;

// Time off flags belong to the timesheet set, so they are written and cleared together with the
// task flags. Time off requests have a set of their own.
const Flag timesheetFlags[] = {{u"ApproverType.ViewTaskProgress", Ids::VIEW_TASK_PROGRESS},
                               {u"ApproverType.ApproveTask", Ids::APPROVE_TASK},
                               {u"ApproverType.EditTask", Ids::EDIT_TASK},
                               {u"ApproverType.ViewAllTask", Ids::VIEW_ALL_TASK},
                               {u"ApproverType.ApproveTimeOff", Ids::APPROVE_TIME_OFF},
                               {u"ApproverType.EditTimeOff", Ids::EDIT_TIME_OFF},
                               {u"ApproverType.ViewAllTimeOff", Ids::VIEW_ALL_TIME_OFF}};
const Flag expenseFlags[] = {{u"ApproverType.ApproveExpense", Ids::APPROVE_EXPENSE},
                             {u"ApproverType.EditExpense", Ids::EDIT_EXPENSE},
                             {u"ApproverType.ViewAllExpense", Ids::VIEW_ALL_EXPENSE}};
const Flag timeOffRequestFlags[] = {
    {u"ApproverType.ApproveTimeOffRequest", Ids::APPROVE_TIME_OFF_REQUEST}};
const Flag generalFlags[] = {
    {u"ApproverType.AllowBlankRejectComment", Ids::ALLOW_BLANK_REJECT_COMMENT}};

// A posted flag that reads as true.
bool IsTrue(const VFormField& field) {
    // Starts at 0, so an absent field or one that does not parse as a boolean counts as false.
    uint8_t value = 0;
    return field.IsPresent() && field.GetBool(value) && value != 0;
}

// The set emptied, then given each posted flag that is true, and saved.
template <size_t N>
void SaveFlags(VBLApproverTypePermissionSet& set, const VFormFieldGroup& form,
               const Flag (&flags)[N]) {
    // Emptying the set first is what revokes permissions: a flag that is posted as false, or not
    // posted, is simply not added again. With ApproveTask posted as true and EditTask missing, the
    // saved timesheet set holds APPROVE_TASK alone, whatever it held before.
    set.Clear();
    for (const Flag& flag : flags)
        if (IsTrue(form.FindField(String(flag.field))))
            set.Add(VBLApproverTypePermission(flag.id));
    set.Save();
}

// The field must be the full posted name, module prefix included. An empty field leaves
// "_errorfield" unset, which is how errors that belong to no single field are reported.
String Fail(IFormModuleHost& host, const String& field, const String& message) {
    host.SetVariable(String(u"_error"), message);
    if (!field.IsEmpty())
        host.SetVariable(String(u"_errorfield"), field);
    host.EchoPostedForm();
    return host.GetErrorPage();
}

} // namespace

String ApproverTypes(IFormModuleHost& host) {
    const String prefix = host.GetModulePrefix();
    const String* function = host.GetFormValue((prefix + u"function").GetText());
    if (!function)
        return String();
    ISQLDatabase* database = host.GetDatabase();
    VUserContext* session = host.GetUserContext();
    // This check stands before anything is read from the form, so a refused session learns nothing
    // about the posted id.
    if (!database || !session || !VApprovalPathModules::MayEditPaths(host, *database))
        return Fail(host, String(), String(u"Permission denied."));
    const VFormFieldGroup form(session, host.GetForm(), prefix);

    VSQLDatum id = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
    const VFormField& idField = form.FindField(String(u"ApproverType.Id"));
    // An id that is posted but does not parse becomes null, the same as an absent one. For "edit"
    // that ends the request with the empty page; for other functions the null id goes on to build
    // the type.
    if (idField.IsPresent() && !idField.GetDatum(id))
        id.Null();
    if (function->CompareIgnoringCase(String(u"edit")) == 0 && id.IsNull())
        return String();

    VBLApproverType type(database, id);
    // An absent field keeps the value the type already has, whereas a field posted empty is
    // present and overwrites it.
    const VFormField& name = form.FindField(String(u"ApproverType.Name"));
    if (name.IsPresent())
        type.SetName(name.GetValue());
    const VFormField& description = form.FindField(String(u"ApproverType.Description"));
    if (description.IsPresent())
        type.SetDescription(description.GetValue());

    const VFormField& disabled = form.FindField(String(u"ApproverType.Disabled"));
    uint8_t disable = 0;
    if (disabled.IsPresent() && disabled.GetBool(disable)) {
        // A type that a path still names would leave that path without its approver.
        if (!type.IsNull() && !type.GetDisabled() && disable && type.IsNamedByAPath())
            return Fail(host, prefix + u"ApproverType.Disabled",
                        String(u"This Approver Type cannot be disabled because it is still "
                               u"used in an approval path."));
        type.SetDisabled(disable != 0);
    }

    const VFormField& roleField = form.FindField(String(u"ApproverType.ApproverRole"));
    // -1 stands for no role posted. An unknown role such as 7 fails the range test and is not set,
    // and as it is not NAMED_USER either, the type keeps its former role.
    int role = -1;
    if (roleField.IsPresent() && roleField.GetInt(role) && role >= VBLApproverType::SYSTEM &&
        role <= VBLApproverType::NAMED_USER)
        type.SetApproverRole(role);
    if (role == VBLApproverType::NAMED_USER) {
        const VFormField& userField = form.FindField(String(u"ApproverType.UserId"));
        VSQLDatum userId = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
        // A named user role without its user field falls back to SYSTEM. A field posted with a
        // null reference sets an empty user, and one that does not parse leaves the present user
        // alone.
        if (!userField.IsPresent())
            type.SetApproverRole(VBLApproverType::SYSTEM);
        else if (userField.GetDatum(userId))
            type.SetUser(userId.IsNull() ? VBLUser(database) : VBLUser(database, userId));
    }
    // Asks the type rather than the posted value, so a user left over from an earlier named user
    // role is dropped even when this form posts no role.
    if (type.GetApproverRole() != VBLApproverType::NAMED_USER)
        type.SetUser(VBLUser(database));

    const VFormField& overrideField = form.FindField(String(u"ApproverType.OverridePermissions"));
    uint8_t overrides = 0;
    if (overrideField.IsPresent() && overrideField.GetBool(overrides))
        type.SetOverridePermissions(overrides != 0);

    try {
        VBLTransaction transaction(database);
        type.SaveApproverType();
        // Tests the mark as posted, not as stored. Without a true mark in this form, the
        // permission sets are left as they are.
        if (overrides) {
            VBLTimesheetApproverTypePermissionSet timesheet(type);
            SaveFlags(timesheet, form, timesheetFlags);
            // The presence of this one field, true or false, decides whether the expense set is
            // written. If it is missing, the stored expense flags survive, and a posted
            // EditExpense is not read. The time off request set below works the same way.
            if (form.FindField(String(u"ApproverType.ApproveExpense")).IsPresent()) {
                VBLExpenseApproverTypePermissionSet expense(type);
                SaveFlags(expense, form, expenseFlags);
            }
            if (form.FindField(String(u"ApproverType.ApproveTimeOffRequest")).IsPresent()) {
                VBLTimeOffRequestApproverTypePermissionSet timeOffRequest(type);
                SaveFlags(timeOffRequest, form, timeOffRequestFlags);
            }
            VBLApproverTypePermissionSet general(type);
            SaveFlags(general, form, generalFlags);
        }
        // Comes after the last set, so an exception from any of the saves skips the commit for the
        // type and the flags alike.
        transaction.Commit();
    } catch (const VSQLTextTooLongException&) {
        // The page road names the field that the text came from.
        throw;
    } catch (const VException& error) {
        // Code 601 is reported as a duplicate and tied to the name field. Other errors get the
        // host's text and no field.
        if (error.GetCode() == 601)
            return Fail(host, prefix + u"ApproverType.Name", String(u"Record already exists"));
        return Fail(host, String(), host.FailureText(error));
    }

    if (host.GetFormValue(u"addmore"))
        if (const String* more = host.GetFormValue(u"morepage"))
            return *more;
    return String();
}

} // namespace VApproverTypeModule
