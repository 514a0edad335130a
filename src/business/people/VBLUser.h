// A person known to a company database: a business object whose own row is the user
// information (UserInfo, its Id the user's Id) and whose other parts (login, timesheet
// configuration, allowances, roles...) live in their own tables and plug in as VBLUserPart
// objects. Each part loads on first use and saves only when it changed; Save writes every
// changed part in one transaction, and a failure leaves both the database and the object as
// they were.
#pragma once

#include "business/base/VBLObject.h"
#include "business/base/VBLObjectSet.h"
#include "business/configuration/VBLNotificationType.h"
#include "business/configuration/VBLPermission.h"
#include "business/configuration/VBLUserDefinedField.h"
#include "business/money/VBLRateEntry.h"
#include "business/organisation/VBLTimesheetPeriodDefinitionSet.h"
#include "business/people/VBLUserDatedAssignment.h"
#include "business/people/VBLUserGroup.h"
#include "business/people/VBLUserPart.h"
#include "business/people/VBLUserTimeOff.h"

#include <array>
#include <bitset>
#include <memory>

class VBLHolidayCalendar;
class VBLPreferenceSource;
class VBLUserLoginPart;

class VBLUser : public VBLObject {
public:
    // A new user.
    explicit VBLUser(ISQLDatabase* database);
    // A stored user; nothing is read yet.
    VBLUser(ISQLDatabase* database, const VSQLDatum& id);
    VBLUser(const VBLUser& other);
    VBLUser& operator=(const VBLUser& other);
    ~VBLUser() override;

    uint32_t GetIdValue() const { return GetId().Value(); }
    // Both null, or both stored with the same Id.
    bool operator==(const VBLUser& other) const;
    bool operator!=(const VBLUser& other) const { return !(*this == other); }

    // The user on whose behalf the current change is made (written into histories).
    void SetModifierId(const VSQLDatum& id) { m_modifierId = id; }
    const VSQLDatum& GetModifierId() const { return m_modifierId; }

    // --- Whole object ---
    // Loads user information, login and every further part LoadAll covers.
    void LoadAll();
    // 622 when the loaded user information has no last name, else 623 when the loaded login
    // has no login name.
    void Validate();
    // A new user loads everything first (so every part a new user needs gets its defaults),
    // then validates and writes every changed part, all in one action.
    void Save();
    // A new user carrying everything of this one, saved as a new user (under the same login
    // name unless the caller changes it).
    std::shared_ptr<VBLUser> CreateCopy();

    // --- User information (the user's own row) ---
    // A new user's row: empty names, open employment, enabled, the system's default language
    // and the hours of the system preference DefaultHoursPerDay (616 "VBLUser - Invalid Hours
    // Per Day" when that preference is missing or not a number from 1 to 24).
    Vantrel::String GetFirstName();
    Vantrel::String GetLastName();
    Vantrel::String GetEmail();
    Vantrel::String GetExternalEmail();
    // The address that offline sheets go to and their answers come back to.
    Vantrel::String GetOfflineEmail();
    Vantrel::String GetExternalId();
    VBLDateRange GetDateRange();
    bool IsDisabled();
    // A user stored without hours per day works the company's DefaultHoursPerDay.
    double GetHoursPerDay();
    VSQLDatum GetLanguageId();
    // The held value of Info<index + 1>; 616 "VBLUser::GetUserDefinedFieldValue - Invalid
    // index." past the fifth, before anything is read.
    VBLUserDefinedFieldValue& GetUserDefinedFieldValue(unsigned int index);

    void SetFirstName(const Vantrel::String& name);
    // 603 "VBLUser::SetLastName - Last name cannot be empty." for the empty text (a blank is
    // a name), before anything is read.
    void SetLastName(const Vantrel::String& name);
    void SetEmail(const Vantrel::String& email);
    void SetExternalEmail(const Vantrel::String& email);
    void SetOfflineEmail(const Vantrel::String& email);
    void SetExternalId(const Vantrel::String& id);
    void SetDateRange(const VBLDateRange& range);
    void SetDisabled(bool disabled);
    // 616 "VBLUser - Invalid Hours Per Day" outside 1 to 24.
    void SetHoursPerDay(double hours);
    void SetLanguageId(const VSQLDatum& languageId);
    // 616 "VBLUser::SetUserDefinedFieldValue - Invalid index." past the fifth, 636 "VBLUser::
    // SetUserDefinedFieldValue - Object disabled." for a field that is not enabled, and the
    // field definition's own refusals; nothing changes when refused.
    void SetUserDefinedFieldValue(unsigned int index, const VBLUserDefinedFieldValue& value);

    // The user's preference DateFormat (even when empty), else the system preference
    // UserPrefs.DateFormat when not empty, else "%B %#d, %Y".
    Vantrel::String GetDateFormat();

    // --- Login ---
    Vantrel::String GetLoginName();
    // The stored password form; empty for a domain login.
    Vantrel::String GetPasswordDigest();
    bool IsDomainLogin();
    Vantrel::String GetDomain();
    // 605 for fewer than 6 characters, 606 when it is the login name in any letter case.
    void SetPassword(const Vantrel::String& password);
    // Trims, drops a leading "\\"; 603 when nothing is left.
    void SetDomain(const Vantrel::String& domain);
    // 603 for an empty login name; the password is checked against the new name before
    // anything changes.
    void SetLoginNameAndPassword(const Vantrel::String& loginName, const Vantrel::String& password);
    void SetLoginNameAndDomain(const Vantrel::String& loginName, const Vantrel::String& domain);

    // --- Timesheet configuration and dated assignments ---
    // Lookups by date without a date look at today (VBLClock). Setters of histories take a
    // copy, to be written by the next save.
    // The level whose period definitions apply: 1 department, 2 employee type, 3 system.
    int GetRPTypeLevel();
    void SetRPTypeLevel(int level);
    // The approval paths of the user's timesheets, expense sheets and time-off requests.
    VSQLDatum GetTimesheetApprovalPathId();
    VSQLDatum GetExpenseApprovalPathId();
    VSQLDatum GetTimeOffRequestApprovalPathId();
    void SetTimesheetApprovalPathId(const VSQLDatum& id);
    void SetExpenseApprovalPathId(const VSQLDatum& id);
    void SetTimeOffRequestApprovalPathId(const VSQLDatum& id);

    VBLUserSupervisorHistory GetSupervisorSet();
    void SetSupervisorSet(const VBLUserSupervisorHistory& supervisors);
    // The supervisor in effect on the date, or a new user (null Id) when none is.
    VBLUser GetSupervisor();
    VBLUser GetSupervisor(const VSQLDatum& date);
    bool HasSupervisor(const VSQLDatum& date);

    // The unit is held without dates: the history holds at most one element, open at both
    // ends (641 "VBLUser::SetHistoricalUnitSet - Invalid date range." otherwise); an empty
    // history takes the user out of the unit.
    VBLUserAssignmentHistory GetHistoricalUnitSet();
    void SetHistoricalUnitSet(const VBLUserAssignmentHistory& units);
    // The unit in effect, or null.
    VSQLDatum GetUnitId();
    VSQLDatum GetUnitId(const VSQLDatum& date);
    bool HasUnit();

    // Likewise one employee type, open at both ends; 611 "VBLUser::
    // SetHistoricalEmployeeTypeSet - Set is empty." for none, 641 for dates.
    VBLUserAssignmentHistory GetHistoricalEmployeeTypeSet();
    void SetHistoricalEmployeeTypeSet(const VBLUserAssignmentHistory& types);
    VSQLDatum GetEmployeeTypeId();
    VSQLDatum GetEmployeeTypeId(const VSQLDatum& date);

    // The period definitions that apply to the user by the period level: the department's
    // (level 1; none while the user is in no department), the employee type's (2) or the
    // system's (3); 618 for any other level.
    VBLTimesheetPeriodDefinitionSet GetTimesheetPeriodDefinitionSet();

    // The rate histories of the user's three rate records. The task rate is changed through
    // its record; an empty history is 611 "VBLUser::Set...HistoricalRateSet - Set is empty.".
    VBLRateHistory GetTaskHistoricalRateSet();
    VBLRateHistory GetCostHistoricalRateSet();
    VBLRateHistory GetPayrollHistoricalRateSet();
    void SetCostHistoricalRateSet(const VBLRateHistory& rates);
    void SetPayrollHistoricalRateSet(const VBLRateHistory& rates);

    VBLUserAssignmentHistory GetOvertimeRuleSet();
    // The same, read with the read alongside in one exchange where the database takes several
    // (VBLUserPart::LoadWith); the read alongside is done either way.
    VBLUserAssignmentHistory GetOvertimeRuleSet(const ISQLDatabase::TogetherSelect& alongside);
    void SetOvertimeRuleSet(const VBLUserAssignmentHistory& rules);
    // The overtime rule in effect, or null.
    VSQLDatum GetOvertimeRuleId();
    VSQLDatum GetOvertimeRuleId(const VSQLDatum& date);
    VBLUserAssignmentHistory GetTimesheetRuleSet();
    void SetTimesheetRuleSet(const VBLUserAssignmentHistory& rules);

    // The user's holiday calendar (a new one when the user has none).
    VSQLDatum GetHolidayCalendarId();
    VBLHolidayCalendar GetHolidayCalendar();
    void SetHolidayCalendar(const VBLHolidayCalendar& calendar);

    // --- Allowances, notification settings, roles, permissions and groups ---
    // The time-off allowances by type; a save records each change in the allowance history,
    // with the modifier Id.
    VBLUserTimeOffSet GetUserTimeOffSet();
    void SetUserTimeOffSet(const VBLUserTimeOffSet& allowances);
    // The notification types the user receives.
    VBLNotificationTypeSet GetUserSettings();
    void SetUserSettings(const VBLNotificationTypeSet& enabled);
    VBLObjectSet<VBLPermissionRole> GetUserRoleSet();
    void SetUserRoleSet(const VBLObjectSet<VBLPermissionRole>& roles);
    // Whether the user's stored roles grant the action of that name (600 "VBLPermission::
    // VBLPermission - Invalid Permission Name." when no action has it). The permissions are
    // read once per user object.
    bool HasPermission(const Vantrel::String& name);
    // The same test where an action the database does not define is held by nobody (false):
    // the approvers' role permissions and the timesheet's comment rule ask for actions that a
    // company database may not list.
    bool HoldsAction(const Vantrel::String& name);
    // The user's own group set: changes made on it are not saved unless passed back through
    // SetUserGroupSet.
    VBLUserGroupObjectSet& GetUserGroupSet();
    void SetUserGroupSet(const VBLUserGroupObjectSet& groups);

    // --- Part machinery ---
    bool HasPart(VBLUserPartKind kind) const { return Slot(kind) != nullptr; }
    // The part of the kind, loaded (null while that part is not built).
    VBLUserPart* LoadPart(VBLUserPartKind kind);
    // The read of the part of the kind to go with other reads (VBLUserPart::ReadAlong).
    std::unique_ptr<VBLUserPartRead> ReadPartAlong(VBLUserPartKind kind);
    template <class Part>
    Part& GetPart(VBLUserPartKind kind) {
        return static_cast<Part&>(*LoadPart(kind));
    }
    // The zero defaults of a new row of any of the user's tables (what a new object's row
    // gets before its own defaults).
    void FillRowDefaults(Row& row) { VBLObject::SetDefaults(row); }

    std::function<void()> CaptureState() override;

protected:
    // Puts in the part of a kind (a test's part, or a replacement).
    void SetPart(VBLUserPartKind kind, std::unique_ptr<VBLUserPart> part);

    void SetDefaults(Row& row) override;
    void ReadRow(const Row& row) override;
    void WriteRow(Row& row) override;
    void SaveParts() override;

private:
    using Parts =
        std::array<std::unique_ptr<VBLUserPart>, static_cast<size_t>(VBLUserPartKind::Count)>;

    // The part of the kind, made the first time it is asked for: a user read only for its
    // name or Id (an approval history holds hundreds) never pays for its parts, nor a new user
    // made only to stand for no one. A new user's part starts with a new user's values.
    VBLUserPart* Slot(VBLUserPartKind kind) const;
    VBLUserLoginPart& Login();
    void MakeParts();
    void CopyParts(const VBLUser& other);
    void ClearInformation();
    // Loads the user information, makes the change and marks the user changed.
    void SetInformation(const std::function<void()>& change);
    void CheckPassword(const Vantrel::String& loginName, const Vantrel::String& password) const;

    VSQLDatum m_modifierId;
    Vantrel::String m_firstName;
    Vantrel::String m_lastName;
    Vantrel::String m_email;
    Vantrel::String m_externalEmail;
    Vantrel::String m_offlineEmail;
    Vantrel::String m_externalId;
    VBLDateRange m_dateRange;
    bool m_disabled = false;
    double m_hoursPerDay = 0;
    VSQLDatum m_languageId;
    VBLUserDefinedFieldValues m_values{UDF_USER, u"VBLUser"};
    mutable Parts m_parts;
    // Which kinds have their part made (a kind whose part is not built stays null when made).
    mutable std::bitset<static_cast<size_t>(VBLUserPartKind::Count)> m_made;
    // Parts made from here on start new (StartNew): the user was made new, or copied from one.
    bool m_startNew = false;
    bool m_partsSaved = false;
};

using VBLUserSet = VBLObjectSet<VBLUser>;

// Whether the weekday of the date is a holiday for whoever the preferences belong to: the
// preference Timesheet.DayOfWeekHoliday<n> (n = 0 for Sunday to 6 for Saturday) holds a
// non-zero number; an absent or empty one makes it a working day.
bool IsDayOfWeekHoliday(VBLPreferenceSource& preferences, const VSQLDatum& date);

// The user on whose behalf a change is made and the user who actually makes it.
class VBLModifyingUser {
public:
    // The user acts for himself.
    explicit VBLModifyingUser(const VBLUser& user) : m_user(user), m_actualUser(user) {}
    VBLModifyingUser(const VBLUser& user, const VBLUser& actualUser)
        : m_user(user), m_actualUser(actualUser) {}

    VBLUser GetUser() const { return m_user; }
    VBLUser GetActualUser() const { return m_actualUser; }

private:
    VBLUser m_user;
    VBLUser m_actualUser;
};
