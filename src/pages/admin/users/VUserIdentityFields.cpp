#include "pages/admin/users/VUserIdentityFields.h"

#include "app/VUserContext.h"
#include "base/VException.h"
#include "business/configuration/VBLUserDefinedFieldValue.h"
#include "business/organisation/VBLHolidayCalendar.h"
#include "business/people/VBLLoginStore.h"
#include "pages/host/IAdminModuleHost.h"
#include "pages/host/VFormValidation.h"
#include "pages/signin/VPasswordModules.h"

using Vantrel::String;
using VUserEditor::BeginsWith;
using VUserEditor::Fail;
using VUserEditor::FailWithPage;
using VUserEditor::IsField;
using VUserEditor::State;

namespace VUserIdentityFields {

namespace {

String Posted(IAdminModuleHost& host, const char16_t* name) {
    const String* value = host.GetFormValue(name);
    return value ? *value : String();
}

// Reads an Id; false when the text is not one.
bool ReadId(const String& text, VSQLReference& id) {
    try {
        id.FromText(text.GetText());
        return true;
    } catch (const VSoftException&) {
        return false;
    }
}

bool ReadWithFormats(IAdminModuleHost& host, const String& text, VSQLDatum& datum) {
    try {
        datum.FromTextWithProvider(text.GetText(), *host.GetUserContext());
        return true;
    } catch (const VSoftException&) {
        return false;
    }
}

VBLDateRange WholeTimeLine() {
    return VBLDateRange(VSQLDateMin(), VSQLDateMax());
}

bool Email(IAdminModuleHost& host, State& state, const String& name, const String& value,
           void (VBLUser::*set)(const String&)) {
    const String message = VFormValidation::CheckEmailAddress(&value);
    if (!message.IsEmpty())
        return Fail(host, state, name, message);
    (*state.user.*set)(value);
    return true;
}

bool LoginName(IAdminModuleHost& host, State& state, const String& value) {
    VBLUser& user = *state.user;
    const bool changed = state.add || value.CompareIgnoringCase(user.GetLoginName()) != 0;
    if (!changed)
        return true;
    // A new name that differs from the user's own (letter case ignored) and that a login
    // already has is another user's: two logins of one name could not sign in.
    if (VBLLoginStore::NameInUse(host.GetDatabase(), value))
        return Fail(host, state, String(u"*UserLogin.LoginName"),
                    String(u"Login Name is already in use."));
    if (!state.passwordLogin) {
        user.SetLoginNameAndDomain(value, Posted(host, u"User.Domain"));
        return true;
    }
    const String password = Posted(host, u"$UserLogin.Password");
    if (password.Trim().IsEmpty() || password.Trim() != password)
        return Fail(host, state, String(u"$UserLogin.Password"),
                    String(state.add ? u"All required fields have not been entered. Required "
                                       u"fields cannot be blank spaces, or have leading or "
                                       u"trailing spaces."
                                     : u"A new password must be entered when the Login Name is "
                                       u"changed.  Passwords cannot be blank spaces, or have "
                                       u"leading or trailing spaces."));
    const String rule =
        VFormValidation::CheckNewPassword(password, value, VPasswordModules::IsRootUser(host));
    if (!rule.IsEmpty())
        return Fail(host, state, String(u"$UserLogin.Password"), rule);
    user.SetLoginNameAndPassword(value, password);
    state.passwordText = password;
    return true;
}

bool Password(IAdminModuleHost& host, State& state, const String& value) {
    if (value.IsEmpty() && !state.add)
        return true;
    VBLUser& user = *state.user;
    String loginName = Posted(host, u"*UserLogin.LoginName");
    if (loginName.IsEmpty())
        loginName = user.GetLoginName();
    const String rule =
        VFormValidation::CheckNewPassword(value, loginName, VPasswordModules::IsRootUser(host));
    if (!rule.IsEmpty())
        return Fail(host, state, String(u"$UserLogin.Password"), rule);
    if (!state.add && !state.massEdit && !state.userId.IsNull()) {
        const String page = VPasswordModules::CheckOwnPasswordChange(
            host, state.userId, user.GetPasswordDigest(), user.GetLoginName(), value);
        if (!page.IsEmpty())
            return FailWithPage(state, page);
    }
    state.passwordText = value;
    user.SetLoginNameAndPassword(loginName, value);
    return true;
}

bool Domain(IAdminModuleHost& host, State& state) {
    String loginName = Posted(host, u"*UserLogin.LoginName");
    if (loginName.IsEmpty())
        loginName = state.user->GetLoginName();
    const String domain = Posted(host, u"User.Domain");
    const String trimmed = domain.Trim();
    if (trimmed.IsEmpty() || trimmed == String(u"\\\\"))
        return Fail(host, state, String(u"User.Domain"),
                    String(u"All required fields have not been entered."));
    state.user->SetLoginNameAndDomain(loginName, domain);
    return true;
}

bool Unit(IAdminModuleHost& host, State& state, const String& value) {
    if (!value.IsEmpty()) {
        VSQLReference id;
        if (!ReadId(value, id))
            return Fail(host, state, String(u"UserUnit.UnitId"), String(u"Invalid Unit Id."));
        state.units.AddHistoricalObject(
            VBLUserDatedAssignment(host.GetDatabase(), id, WholeTimeLine()));
    }
    state.user->SetHistoricalUnitSet(state.units);
    return true;
}

bool EmployeeType(IAdminModuleHost& host, State& state, const String& value) {
    VSQLReference id;
    if (!ReadId(value, id) || id.IsNull())
        return Fail(host, state, String(u"TimesheetUserConfig.EmployeeTypeId"),
                    String(u"Invalid Employee Type Id."));
    state.employeeTypes.AddHistoricalObject(
        VBLUserDatedAssignment(host.GetDatabase(), id, WholeTimeLine()));
    state.user->SetHistoricalEmployeeTypeSet(state.employeeTypes);
    return true;
}

bool EmploymentDate(IAdminModuleHost& host, State& state, const String& value, bool start) {
    (start ? state.startPosted : state.endPosted) = true;
    if (value.IsEmpty())
        return true;
    VSQLDatum& date =
        start ? static_cast<VSQLDatum&>(state.startDate) : static_cast<VSQLDatum&>(state.endDate);
    if (!ReadWithFormats(host, value, date))
        return Fail(host, state, String(start ? u"UserLogin.StartDate" : u"UserLogin.EndDate"),
                    String(u"Invalid Entry in Field."));
    return true;
}

bool HoursPerDay(IAdminModuleHost& host, State& state, const String& value) {
    VSQLNumeric hours;
    if (value.Trim().IsEmpty() || !ReadWithFormats(host, value, hours) || hours.IsNull())
        return Fail(host, state, String(u"UserLogin.HoursPerDay"),
                    String(u"Invalid entry in field."));
    const double number = hours.ValueReal();
    if (number < 1 || number > 24)
        return Fail(host, state, String(u"UserLogin.HoursPerDay"),
                    String(u"Hours per day must be between 1 and 24."));
    state.user->SetHoursPerDay(number);
    return true;
}

// The Id of a calendar or language field: null when empty.
bool OptionalId(IAdminModuleHost& host, State& state, const String& name, const String& value,
                const char16_t* message, VSQLReference& id) {
    id.Null();
    if (value.IsEmpty() || ReadId(value, id))
        return true;
    Fail(host, state, name, String(message));
    return false;
}

bool InformationField(IAdminModuleHost& host, State& state, const String& name, const String& value,
                      unsigned int index) {
    std::unique_ptr<VBLUserDefinedFieldValue> field =
        state.user->GetUserDefinedFieldValue(index).Clone();
    if (!ParseUserDefinedFieldValue(host.GetUserContext(), *field, value))
        return Fail(host, state, name, String(u"Invalid user defined field"));
    state.user->SetUserDefinedFieldValue(index, *field);
    return true;
}

// "UserLogin.Info1" to "UserLogin.Info5", with or without a leading "*": the index 0 to 4.
int InformationIndex(const String& name) {
    std::u16string_view view = name.GetView();
    if (!view.empty() && view.front() == u'*')
        view.remove_prefix(1);
    const std::u16string_view stem = u"UserLogin.Info";
    if (view.size() != stem.size() + 1 ||
        String(view.substr(0, stem.size())).CompareIgnoringCase(String(stem)) != 0)
        return -1;
    const char16_t digit = view.back();
    return digit >= u'1' && digit <= u'5' ? digit - u'1' : -1;
}

} // namespace

bool Handle(IAdminModuleHost& host, State& state, const String& name, const String& value) {
    VBLUser& user = *state.user;
    if (IsField(name, u"UserLogin.FirstName")) {
        user.SetFirstName(value);
        return true;
    }
    if (IsField(name, u"UserLogin.LastName")) {
        user.SetLastName(value);
        return true;
    }
    if (IsField(name, u"UserLogin.ExternalId")) {
        user.SetExternalId(value);
        return true;
    }
    if (IsField(name, u"UserLogin.Email"))
        return Email(host, state, name, value, &VBLUser::SetEmail);
    if (IsField(name, u"UserLogin.ExternalEmail"))
        return Email(host, state, name, value, &VBLUser::SetExternalEmail);
    if (IsField(name, u"UserLogin.OfflineEmail"))
        return Email(host, state, name, value, &VBLUser::SetOfflineEmail);
    if (IsField(name, u"UserLogin.LoginName"))
        return LoginName(host, state, value);
    if (IsField(name, u"UserLogin.Password"))
        return !state.passwordLogin || Password(host, state, value);
    if (IsField(name, u"User.Domain"))
        return state.passwordLogin || Domain(host, state);
    if (IsField(name, u"UserLogin.Disabled")) {
        user.SetDisabled(value == String(u"1"));
        return true;
    }
    if (IsField(name, u"UserUnit.UnitId"))
        return Unit(host, state, value);
    if (IsField(name, u"TimesheetUserConfig.EmployeeTypeId"))
        return EmployeeType(host, state, value);
    if (IsField(name, u"UserLogin.StartDate"))
        return EmploymentDate(host, state, value, true);
    if (IsField(name, u"UserLogin.EndDate"))
        return EmploymentDate(host, state, value, false);
    if (IsField(name, u"TimesheetUserConfig.RPTypeLevel")) {
        const String level = value;
        if (level != String(u"1") && level != String(u"2") && level != String(u"3"))
            return Fail(host, state, String(u"TimesheetUserConfig.RPTypeLevel"),
                        String(u"Invalid Timesheet Period Type."));
        user.SetRPTypeLevel(level.GetView()[0] - u'0');
        return true;
    }
    if (IsField(name, u"UserLogin.HoursPerDay"))
        return HoursPerDay(host, state, value);
    if (IsField(name, u"UserCalendar.CalendarId")) {
        VSQLReference id{SQL_NULLABLE};
        if (OptionalId(host, state, name, value, u"Invalid Calendar Id.", id))
            user.SetHolidayCalendar(VBLHolidayCalendar(host.GetDatabase(), id));
        return true;
    }
    if (IsField(name, u"UserLogin.LanguageId")) {
        VSQLReference id{SQL_NULLABLE};
        if (OptionalId(host, state, name, value, u"Invalid Language Id.", id))
            user.SetLanguageId(id);
        return true;
    }
    if (const int index = InformationIndex(name); index >= 0)
        return InformationField(host, state, name, value, static_cast<unsigned int>(index));
    if (BeginsWith(name, u"UserRole.RoleId")) {
        if (!value.IsEmpty()) {
            VSQLReference id;
            if (!ReadId(value, id))
                return Fail(host, state, name, String(u"Invalid Role Id."));
            VBLPermissionRole role(host.GetDatabase(), id);
            if (!state.roles.Contains(role))
                state.roles.Add(role);
        }
        user.SetUserRoleSet(state.roles);
        return true;
    }
    if (BeginsWith(name, u"UserUserGroup.U")) {
        if (state.firstGroupField) {
            user.SetUserGroupSet(VBLUserGroupObjectSet());
            state.firstGroupField = false;
        }
        if (!value.IsEmpty()) {
            VSQLReference id;
            if (!ReadId(value, id))
                return Fail(host, state, name, String(u"Invalid User Group Id."));
            VBLUserGroupObjectSet groups = user.GetUserGroupSet();
            groups.Add(VBLUserGroup(host.GetDatabase(), id));
            user.SetUserGroupSet(groups);
        }
        return true;
    }
    return false;
}

} // namespace VUserIdentityFields
