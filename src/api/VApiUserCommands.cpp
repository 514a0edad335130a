// The user commands of the XML API: the query, through the view XMLAPI_User and its three
// detail views (roles, groups, notification types), add, modify and delete, through the user
// object, and the users' cost rate histories. A user's answer never holds the stored password form:
// a domain user's domain is all that is taken from it.
#include "api/ApiElementReaders.h"
#include "api/ApiHistoricalRates.h"
#include "api/ApiQueryOptions.h"
#include "api/ApiReferenceReaders.h"
#include "api/ApiText.h"
#include "api/ApiUserDefinedFields.h"
#include "api/ApiValueWriters.h"
#include "api/VApiHandler.h"
#include "api/VSearchFieldMap.h"
#include "api/ZQAPIException.h"
#include "business/base/VBLClock.h"
#include "business/base/VBLObjectException.h"
#include "business/configuration/VBLNotificationType.h"
#include "business/configuration/VBLPermission.h"
#include "business/configuration/VBLUserDefinedField.h"
#include "business/money/VBLCurrency.h"
#include "business/money/VBLRateEntry.h"
#include "business/organisation/VBLHolidayCalendar.h"
#include "business/people/VBLUser.h"
#include "business/people/VBLUserGroup.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "data/VXmlOutput.h"

#include <array>
#include <memory>

using Vantrel::String;
using namespace Vantrel::Zvn::Api;

namespace {

// The slot count for users, shared by the answer, the search and the setting of field values so
// that the three agree.
constexpr unsigned int userFieldCount = 5;

using ApiText::Named;

// The current date as a datum, the form in which the histories and date ranges take it.
VSQLDatum Today() {
    return VSQLDate::VSQLDateFromValue(VBLClock::Today());
}

// The rate in effect today as "CurrencyId" and "Amount"; an empty element when none is.
void WriteRateToday(VXmlOutput& output, const VBLRateHistory& history, const char16_t* element) {
    const VSQLDatum today = Today();
    // The position of an entry is asked for only after this check; a history with no entry for
    // today leaves just the empty element.
    if (!history.IsDefinedAt(today)) {
        output.StartElement(element);
        return;
    }
    VBLMoney rate = history.ElementAt(history.GetHistoricalObject(today)).GetRate();
    WriteMoney(output, rate, element);
}

// A rate read from a user view's row, as "CurrencyId" and "Amount".
void WriteRateElement(VXmlOutput& output, const char16_t* element, const VSQLDatum& currencyId,
                      const VSQLDatum& amount) {
    // Unlike WriteRateToday this writes both child elements whatever the columns hold, because the
    // view has already picked the rate.
    output.StartElement(element);
    output.OpenChildren();
    output.WriteElement(u"CurrencyId", currencyId);
    output.WriteElement(u"Amount", amount);
    output.EndElement();
}

// The Id held on the date, or null.
VSQLDatum IdAt(const VBLUserAssignmentHistory& history, const VSQLDatum& date) {
    // Serves employee types, units and overtime rules alike. As in WriteRateToday, the history is
    // asked for a position only once it is known to be defined at the date.
    if (!history.IsDefinedAt(date))
        return VSQLReference(SQL_NULLABLE);
    return history.ElementAt(history.GetHistoricalObject(date)).GetId();
}

// Used in both directions: WriteUserElement turns the level into its text, and ApplyUserElement
// finds the level by comparing a text with those of 1 to 3. A new level needs a case here and a
// wider loop there. Any other level gives an empty text.
const char16_t* PeriodTypeText(int level) {
    switch (level) {
    case 1:
        return u"Department";
    case 2:
        return u"EmployeeType";
    case 3:
        return u"System";
    default:
        return u"";
    }
}

// Whether the user has a unit today under the root of the client units.
bool IsClientUnit(VApiContext& context, ISQLDatabase* database, const VSQLDatum& unitId) {
    // Tells whether a unit belongs to the clients by comparing its RootId with the root of the
    // client units. WriteUserElement needs this because a user's unit history holds departments
    // and clients alike.
    VSQLRowSet units(database, u"Unit");
    units.Select(WhereEqual(u"Id", unitId));
    // An Id that finds no unit counts as no client, so the caller writes it as a DepartmentId.
    if (units.GetRowCount() == 0)
        return false;
    const VSQLDatum root = units.GetRow(0).GetField(u"RootId");
    const VSQLDatum clients = context.GetClientRootId();
    // Both roots are tested for null first, so that two missing values are not taken for a match.
    return !root.IsNull() && !clients.IsNull() && root.Value() == clients.Value();
}

} // namespace

// Writes a user from the object and not from the view, for the answers to add and modify and for
// the default information. RunUserQuery writes the same kind of element from rows, so a change to
// the elements or to their version limits has to be made in both places.
void VApiHandler::WriteUserElement(VBLUser& user) {
    VXmlOutput& output = *m_output;
    ISQLDatabase* database = m_request.database;
    const VSQLDatum today = Today();
    output.StartElement(u"User");
    output.OpenChildren();
    // The user made for the default information has no Id yet, and then the element is left out.
    if (!user.IsNull())
        output.WriteElement(u"Id", user.GetId());
    // The text getters return strings, not datums, so these elements are opened with their text
    // directly.
    output.StartElement(u"FirstName", user.GetFirstName().GetText());
    output.StartElement(u"LastName", user.GetLastName().GetText());
    output.StartElement(u"EmployeeId", user.GetExternalId().GetText());
    output.StartElement(u"InternalEmail", user.GetEmail().GetText());
    output.StartElement(u"ExternalEmail", user.GetExternalEmail().GetText());
    // The supervisor may be fetched only when there is one today; without one the element is
    // missing, not empty.
    if (user.HasSupervisor(today))
        output.WriteElement(u"CurrentSupervisorId", user.GetSupervisor(today).GetId());
    output.StartElement(u"LoginName", user.GetLoginName().GetText());
    output.StartElement(u"Domain", user.GetDomain().GetText());
    // The object keeps the opposite flag, so it is turned round here and again when Enabled is
    // read in ApplyUserElement.
    output.WriteElement(u"Enabled", VSQLBit::VSQLBitFromValue(!user.IsDisabled()));
    output.WriteElement(u"EmployeeTypeId", IdAt(user.GetHistoricalEmployeeTypeSet(), today));
    const VSQLDatum unitId = IdAt(user.GetHistoricalUnitSet(), today);
    // A user has one unit at a time, so the answer holds either a ClientId or a DepartmentId, or
    // neither when no unit is held today.
    if (!unitId.IsNull()) {
        output.WriteElement(IsClientUnit(*this, database, unitId) ? u"ClientId" : u"DepartmentId",
                            unitId);
    }
    const VBLDateRange range = user.GetDateRange();
    output.WriteElement(u"StartDate", range.GetStartDate());
    output.WriteElement(u"EndDate", range.GetEndDate());
    output.StartElement(u"TimesheetPeriodType", PeriodTypeText(user.GetRPTypeLevel()));
    output.WriteElement(u"TimesheetApprovalPathId", user.GetTimesheetApprovalPathId());
    output.WriteElement(u"ExpenseApprovalPathId", user.GetExpenseApprovalPathId());
    output.WriteElement(u"HoursPerDay", VSQLNumeric::VSQLNumericFromValue(user.GetHoursPerDay()));
    // Older callers do not get elements that their version does not know: the hourly cost starts
    // at version 3, the payroll rate and the overtime rule at version 4. ApplyUserRate uses the
    // same limits for reading.
    if (m_version >= 3)
        WriteRateToday(output, user.GetCostHistoricalRateSet(), u"HourlyCost");
    if (m_version >= 4) {
        WriteRateToday(output, user.GetPayrollHistoricalRateSet(), u"HourlyPayroll");
        output.WriteElement(u"OvertimeRuleId", IdAt(user.GetOvertimeRuleSet(), today));
    }
    for (unsigned int slot : EnabledFieldSlots(database, UDF_USER, userFieldCount))
        WriteFieldValue(output, slot, user.GetUserDefinedFieldValue(slot));
    // Roles, groups and notification types are repeated elements, one for each object, and a user
    // without any gets none of them.
    VBLObjectSet<VBLPermissionRole> roles = user.GetUserRoleSet();
    for (unsigned int i = 0; i < roles.GetCount(); ++i)
        output.WriteElement(u"PermissionId", roles.GetObject(i).GetId());
    VBLUserGroupObjectSet& groups = user.GetUserGroupSet();
    for (unsigned int i = 0; i < groups.GetCount(); ++i)
        output.WriteElement(u"UserGroupId", groups.GetObject(i).GetId());
    VBLNotificationTypeSet notifications = user.GetUserSettings();
    for (unsigned int i = 0; i < notifications.GetCount(); ++i)
        output.WriteElement(u"EmailNotificationId", notifications.GetObject(i).GetId());
    output.EndElement();
}

// The result element has to be open before RunUserQuery starts, as that method only adds the users
// inside it.
void VApiHandler::UserQuery(VXmlCallbackDocument& command) {
    WriteCommandResult(VApiStatus());
    m_output->OpenChildren();
    RunUserQuery(command);
}

namespace {

// Builds three nested selects from the inside out: the actions that match the name, the roles that
// have one of these actions, and the users who hold one of those roles. A user with two such roles
// still appears once, since the condition only tests whether the Id is in the set.
VSQLQuery HeldActionCondition(const VSQLQuery& onActionName) {
    return WhereInSelect(u"Id", u"UserRole", u"UserId",
                         WhereInSelect(u"RoleId", u"RolePermission", u"RoleId",
                                       WhereInSelect(u"ActionId", u"Action", u"Id", onActionName)));
}

} // namespace

// Answers either the default information or a search. A search reads the users and, for a detailed
// answer, the three detail views under the same condition and order, and then joins them in one
// pass.
void VApiHandler::RunUserQuery(VXmlCallbackDocument& command) {
    ISQLDatabase* database = m_request.database;
    const bool detailed = IsDetailedInformation(command);
    command.EnterElement();
    // An object that was not loaded supplies the values that a new user starts with. This request
    // wins over a SearchParam in the same command.
    if (command.FindNextElement(u"DefaultInformation")) {
        VBLUser user(database);
        WriteUserElement(user);
        return;
    }
    // The failed search above has moved the cursor, so it goes back to the start before the next
    // one. With neither element the answer stays empty.
    command.ResetCurrent();
    if (!command.FindNextElement(u"SearchParam"))
        return;
    VSearchFieldMap fields;
    fields.Add(u"Id", TYPE_REFERENCE, nullptr, u"Id");
    fields.Add(u"FirstName", TYPE_CHAR, nullptr, u"FirstName");
    fields.Add(u"LastName", TYPE_CHAR, nullptr, u"LastName");
    fields.Add(u"EmployeeId", TYPE_CHAR, nullptr, u"EmployeeId");
    fields.Add(u"InternalEmail", TYPE_CHAR, nullptr, u"InternalEmail");
    fields.Add(u"ExternalEmail", TYPE_CHAR, nullptr, u"ExternalEmail");
    fields.Add(u"CurrentSupervisorUserId", TYPE_REFERENCE, &ReadUserRef,
               u"CurrentSupervisorUserRef");
    fields.Add(u"LoginName", TYPE_CHAR, nullptr, u"LoginName");
    fields.Add(u"Domain", TYPE_CHAR, nullptr, u"Domain");
    fields.Add(u"Enabled", TYPE_BIT, nullptr, u"Enabled");
    fields.Add(u"EmployeeTypeId", TYPE_REFERENCE, &ReadEmployeeTypeRef, u"EmployeeTypeRef");
    fields.Add(u"DepartmentId", TYPE_REFERENCE, &ReadIdRef, u"DepartmentRef");
    fields.Add(u"ClientId", TYPE_REFERENCE, &ReadClientRef, u"ClientRef");
    fields.Add(u"StartDate", TYPE_DATE_MIN, nullptr, u"StartDate");
    fields.Add(u"EndDate", TYPE_DATE_MAX, nullptr, u"EndDate");
    fields.Add(u"TimesheetPeriodType", TYPE_CHAR, nullptr, u"TimesheetPeriodType");
    fields.Add(u"TimesheetApprovalPathId", TYPE_REFERENCE, &ReadTimesheetApprovalPathRef,
               u"TimesheetApprovalPathRef");
    fields.Add(u"ExpenseApprovalPathId", TYPE_REFERENCE, &ReadExpenseApprovalPathRef,
               u"ExpenseApprovalPathRef");
    fields.Add(u"HoursPerDay", TYPE_INT, nullptr, u"HoursPerDay");
    fields.Add(u"HolidayCalendarId", TYPE_REFERENCE, &ReadCalendarRef, u"HolidayCalendarRef");
    // A user matches an action name through the actions of the roles the user holds: the
    // view has no row per action to compare.
    fields.AddThrough(u"Name", TYPE_CHAR, &HeldActionCondition, u"ActionName");
    const auto slots = EnabledFieldSlots(database, UDF_USER, userFieldCount);
    OfferFieldSearch(fields, slots);
    VSQLQuery search;
    BuildSearchCondition(search, GetContextRef(), command, fields, String(u"and"));
    // The root user is never listed.
    VSQLQuery condition = WhereNotEqual(u"Id", GetRootUserId());
    // An empty search finds every user except the root user; joining an empty condition with the
    // other is avoided.
    if (!search.IsEmpty())
        condition = WhereAnd(search, condition);
    // The limit to readable users goes round the finished condition, so nothing in the caller's
    // search can widen it, and the detail views below get it too.
    condition = WithinScope(condition, ReadableUsers(u"Id", false));
    // The Id makes the order complete. If two users with the same name, say Ids 7 and 9, were
    // sorted by name alone, the detail rows could come as 7, 9, 7, and the walk below would miss
    // the last one.
    const VSQLSortOrder order = VSQLSortOrder::VSQLSortOrderFromFields(
        {VSQLSortField(u"LastName"), VSQLSortField(u"FirstName"), VSQLSortField(u"Id")});
    VSQLRowSet users(database, u"XMLAPI_User");
    users.Select(condition, &order);

    // One detail view with the column to read, the element to write and the position reached so
    // far. The rows stay null in a query without details, and that branch leaves the loop before
    // they would be used.
    struct Detail {
        const char16_t* view;
        const char16_t* column;
        const char16_t* element;
        std::unique_ptr<VSQLRowSet> rows;
        int next = 0;
    };
    // The order of the entries is the order of the elements in the answer, and it matches
    // WriteUserElement: permissions, groups, notification types.
    std::array<Detail, 3> details = {{
        {u"XMLAPI_User_Permission", u"PermissionId", u"PermissionId", nullptr},
        {u"XMLAPI_User_UserGroup", u"UserGroupId", u"UserGroupId", nullptr},
        {u"XMLAPI_User_EmailNotification", u"EmailNotificationId", u"EmailNotificationId", nullptr},
    }};
    // Each view is read once for all users here, instead of once for each user in the loop.
    if (detailed) {
        for (Detail& detail : details) {
            detail.rows = std::make_unique<VSQLRowSet>(database, detail.view);
            detail.rows->Select(condition, &order);
        }
    }

    VXmlOutput& output = *m_output;
    for (int i = 0; i < users.GetRowCount(); ++i) {
        const Row& row = users.GetRow(i);
        output.StartElement(u"User");
        output.OpenChildren();
        output.WriteElement(u"Id", row.GetField(u"Id"));
        output.WriteElement(u"FirstName", row.GetField(u"FirstName"));
        output.WriteElement(u"LastName", row.GetField(u"LastName"));
        // The short form ends here with four elements. The continue also keeps this branch away
        // from the detail rows, which were not read.
        if (!detailed) {
            output.WriteElement(u"LoginName", row.GetField(u"LoginName"));
            output.EndElement();
            continue;
        }
        for (const char16_t* column : {u"EmployeeId", u"InternalEmail", u"ExternalEmail"})
            output.WriteElement(column, row.GetField(column));
        // The view's column is called CurrentSupervisorUserId, but the element is
        // CurrentSupervisorId, so it cannot go through the lists of equal names around it.
        const VSQLDatum& supervisor = row.GetField(u"CurrentSupervisorUserId");
        if (!supervisor.IsNull())
            output.WriteElement(u"CurrentSupervisorId", supervisor);
        for (const char16_t* column : {u"LoginName", u"Domain", u"Enabled", u"EmployeeTypeId"})
            output.WriteElement(column, row.GetField(column));
        // At most one of the two is written, and the department goes first. A user with neither
        // gets no element.
        if (!row.GetField(u"DepartmentId").IsNull())
            output.WriteElement(u"DepartmentId", row.GetField(u"DepartmentId"));
        else if (!row.GetField(u"ClientId").IsNull())
            output.WriteElement(u"ClientId", row.GetField(u"ClientId"));
        for (const char16_t* column :
             {u"StartDate", u"EndDate", u"TimesheetPeriodType", u"TimesheetApprovalPathId",
              u"ExpenseApprovalPathId", u"HoursPerDay"})
            output.WriteElement(column, row.GetField(column));
        if (m_version >= 3)
            WriteRateElement(output, u"HourlyCost", row.GetField(u"HourlyCost_CurrencyId"),
                             row.GetField(u"HourlyCost_Amount"));
        if (m_version >= 4) {
            WriteRateElement(output, u"HourlyPayroll", row.GetField(u"HourlyPayroll_CurrencyId"),
                             row.GetField(u"HourlyPayroll_Amount"));
            output.WriteElement(u"OvertimeRuleId", row.GetField(u"OvertimeRuleId"));
        }
        for (unsigned int slot : slots)
            WriteStoredFieldValue(output, database, UDF_USER, slot, row);
        // The detail views share the sort order: each user's rows follow one another.
        const auto id = row.GetField(u"Id").Value();
        // The positions are kept in the details and carry over between users. With detail rows for
        // the Ids 7, 7, 9, user 7 takes two rows and stops at the third, a user 8 takes none, and
        // user 9 goes on from there.
        for (Detail& detail : details) {
            for (; detail.next < detail.rows->GetRowCount(); ++detail.next) {
                const Row& item = detail.rows->GetRow(detail.next);
                if (item.GetField(u"Id").Value() != id)
                    break;
                // A row without a value is still passed, but writes no element.
                if (!item.GetField(detail.column).IsNull())
                    output.WriteElement(detail.element, item.GetField(detail.column));
            }
        }
        output.EndElement();
    }
}

// --- Add, modify, delete ---

namespace {

// Sets the rate from the date in the history: an entry effective on that very date is
// replaced, an earlier one is followed by the new one.
void SetRateFrom(VBLRateHistory& history, const VBLMoney& money, const VSQLDatum& date) {
    if (history.IsDefinedAt(date))
        history.RemoveHistoricalObject(date);
    history.AddHistoricalObject(VBLRateEntry(money, date));
}

} // namespace

// Reads an hourly cost or payroll element into the matching rate history of the user. The history
// is fetched, changed and then set back on the user; nothing is saved here, as that is left to the
// caller.
void VApiHandler::ApplyUserRate(VXmlCallbackDocument& command, VBLUser& user, bool cost,
                                bool adding) {
    // In a version that does not know the element it is ignored and not refused, and this comes
    // before the permission check. Version 3 thus sets the cost but passes over the payroll rate.
    if (m_version < (cost ? 3 : 4))
        return;
    HasPermission(String(cost ? u"EditUserHourlyCost" : u"EditUserHourlyPayroll"), true);
    VBLRateHistory history =
        cost ? user.GetCostHistoricalRateSet() : user.GetPayrollHistoricalRateSet();
    const VBLMoney money = ReadAmount(GetContextRef(), command, adding);
    // A new user's rate counts from the earliest date, so that no day is left without one. A
    // change to an existing user counts from today.
    const VSQLDatum date = adding ? VSQLDatum(VSQLDatum::MinDate())
                                  : VSQLDatum(VSQLDateMin::VSQLDateMinFromValue(VBLClock::Today()));
    SetRateFrom(history, money, date);
    if (cost)
        user.SetCostHistoricalRateSet(history);
    else
        user.SetPayrollHistoricalRateSet(history);
}

// Sets the supervisor from the element, where an empty reference means none. A new user gets a
// fresh history; for an existing one the past is kept and only today and the future change.
void VApiHandler::ApplyUserSupervisor(VXmlCallbackDocument& command, VBLUser& user, bool adding) {
    VSQLDatum supervisor = VSQLReference(SQL_NULLABLE);
    ReadUserRef(GetContextRef(), supervisor, command, true);
    ISQLDatabase* database = m_request.database;
    // A new user has no past to keep, so the history holds one assignment without dates, or
    // nothing at all.
    if (adding) {
        VBLUserSupervisorHistory history(database);
        if (!supervisor.IsNull())
            history.AddHistoricalObject(
                VBLUserSupervisorAssignment(database, supervisor, VBLDateRange()));
        user.SetSupervisorSet(history);
        return;
    }
    // From today on: later assignments go, the one holding today ends yesterday.
    VBLUserSupervisorHistory history = user.GetSupervisorSet();
    const VSQLDatum today = Today();
    // Goes from the last assignment to the first, so that removing one does not shift the
    // positions still to be visited. Say today is 10 March, with assignments from 1 January to 31
    // March and from 1 April on: the second is removed, the first ends on 9 March, and the new one
    // starts on 10 March.
    for (int position = static_cast<int>(history.GetCount()) - 1; position >= 0; --position) {
        VBLUserSupervisorAssignment assignment = history.GetAt(position);
        const VBLDateRange range = assignment.GetDateRange();
        // An assignment that starts today is removed as well; ended before today, it would be over
        // before it began.
        if (CompareDates(range.GetStartDate(), today) >= 0) {
            history.RemoveAt(position);
            continue;
        }
        if (range.ContainsDate(today)) {
            history.EndBefore(today);
            // Everything earlier lies in the past and stays as it is, so the loop can stop.
            break;
        }
    }
    // With an empty reference the old assignment has still been ended above, and the user has no
    // supervisor from today on.
    if (!supervisor.IsNull())
        history.AddHistoricalObject(
            VBLUserSupervisorAssignment(database, supervisor, VBLDateRange(today)));
    user.SetSupervisorSet(history);
}

// Handles the six elements that add or remove a role, a group or a notification type. Each branch
// takes the set from the user, changes it and sets it back, and the caller saves.
void VApiHandler::ApplyUserChildCommand(VXmlCallbackDocument& command, VBLUser& user,
                                        const String& tag) {
    const VApiContextRef context = GetContextRef();
    VSQLDatum id = VSQLReference(SQL_NULLABLE);
    // The steps common to the three kinds. The permission is checked before the reference is read,
    // and the cursor is brought back to the element itself, so that the caller's loop over the
    // siblings can go on.
    auto read = [&](const char16_t* permission, const char16_t* reference, VApiValueReader reader) {
        HasPermission(String(permission), true);
        command.EnterElement();
        id = ReadRequiredReference(context, command, reference, reader);
        command.LeaveElement();
    };
    // The last three letters choose the action, so everything that is not an Add is treated as a
    // removal. This relies on ApplyUserElement passing in only the six known names.
    const bool add = tag.Right(3).CompareIgnoringCase(String(u"Add")) == 0;
    if (Named(tag, u"PermissionAdd") || Named(tag, u"PermissionDel")) {
        read(u"EditUsersAccessRights", u"PermissionRef", &ReadRoleRef);
        VBLObjectSet<VBLPermissionRole> roles = user.GetUserRoleSet();
        if (add)
            roles.Add(VBLPermissionRole(m_request.database, id));
        else
            roles.RemoveKey(id);
        user.SetUserRoleSet(roles);
    } else if (Named(tag, u"UserGroupAdd") || Named(tag, u"UserGroupDel")) {
        read(u"EditUserGroupSettings", u"UserGroupRef", &ReadUserGroupRef);
        VBLUserGroupObjectSet groups = user.GetUserGroupSet();
        if (add)
            groups.Add(VBLUserGroup(m_request.database, id));
        else
            groups.RemoveKey(id);
        user.SetUserGroupSet(groups);
    } else {
        // The last branch takes whatever is neither a role nor a group. A seventh kind of element
        // needs its own branch before it.
        read(u"EditUsersEmailNotifications", u"EmailNotificationRef", &ReadIdRef);
        VBLNotificationTypeSet notifications = user.GetUserSettings();
        // A notification type is made from its number alone, while roles and groups are made with
        // the database.
        if (add)
            notifications.Add(VBLNotificationType(static_cast<int>(id.Value())));
        else
            notifications.RemoveKey(id);
        user.SetUserSettings(notifications);
    }
}

// Applies one child element to the user, for both add and modify. A name that matches no branch
// does nothing, which the callers need: they hand over every child, including UserRef on a modify,
// and LastName, LoginName, Password and Domain on an add, which UserAdd has dealt with already.
void VApiHandler::ApplyUserElement(VXmlCallbackDocument& command, VBLUser& user, bool adding) {
    const String tag = command.GetName();
    const VApiContextRef context = GetContextRef();
    ISQLDatabase* database = m_request.database;
    // The settings that need more than the right to edit or add users call this first, so a
    // refusal comes before the value is read or set.
    auto advanced = [&] { HasPermission(String(u"EditUsersAdvancedSettings"), true); };
    if (Named(tag, u"FirstName")) {
        user.SetFirstName(command.GetText());
    } else if (Named(tag, u"EmployeeId")) {
        user.SetExternalId(command.GetText());
    } else if (Named(tag, u"InternalEmail")) {
        user.SetEmail(command.GetText());
    } else if (Named(tag, u"ExternalEmail")) {
        user.SetExternalEmail(command.GetText());
    } else if (Named(tag, u"SupervisorUserRef")) {
        ApplyUserSupervisor(command, user, adding);
    } else if (Named(tag, u"Enabled")) {
        VSQLBit enabled(SQL_NULLABLE);
        ReadElementValue(command, enabled, false, true);
        user.SetDisabled(enabled.ValueBit() == 0);
    } else if (Named(tag, u"EmployeeTypeRef")) {
        advanced();
        VSQLDatum type = VSQLReference(SQL_NULLABLE);
        ReadEmployeeTypeRef(context, type, command, false);
        // The history starts empty, so the new type replaces all earlier assignments, also when an
        // existing user is modified. The supervisor, in contrast, keeps its past.
        VBLUserAssignmentHistory types(database);
        types.AddHistoricalObject(VBLUserDatedAssignment(database, type, VBLDateRange()));
        user.SetHistoricalEmployeeTypeSet(types);
    } else if (Named(tag, u"DepartmentRef") || Named(tag, u"ClientRef")) {
        advanced();
        VSQLDatum unit = VSQLReference(SQL_NULLABLE);
        if (Named(tag, u"DepartmentRef"))
            ReadIdRef(context, unit, command, true);
        else
            ReadClientRef(context, unit, command, true);
        // Department and client share one history, so setting either one replaces the other. An
        // empty reference leaves the history empty, and with it the user without a unit.
        VBLUserAssignmentHistory units(database);
        if (!unit.IsNull())
            units.AddHistoricalObject(VBLUserDatedAssignment(database, unit, VBLDateRange()));
        user.SetHistoricalUnitSet(units);
    } else if (Named(tag, u"StartDate") || Named(tag, u"EndDate")) {
        advanced();
        // Each of the two elements starts from the range the user has by now, so when both are
        // sent the second builds on the first.
        user.SetDateRange(ReadDateRange(command, user.GetDateRange(), u""));
    } else if (Named(tag, u"TimesheetPeriodType")) {
        advanced();
        const String text = command.GetText();
        // Level 0 stands for no match, as the valid levels start at 1. The text EmployeeType, for
        // example, matches at candidate 2, while an unknown text is refused instead of being
        // stored as an empty type.
        int level = 0;
        for (int candidate = 1; candidate <= 3; ++candidate)
            if (Named(text, PeriodTypeText(candidate)))
                level = candidate;
        if (level == 0)
            ThrowTagError(API_BAD_VALUE, String(u"TimesheetPeriodType"));
        user.SetRPTypeLevel(level);
    } else if (Named(tag, u"TimesheetApprovalPathRef")) {
        advanced();
        VSQLDatum path = VSQLReference(SQL_NULLABLE);
        ReadTimesheetApprovalPathRef(context, path, command, false);
        user.SetTimesheetApprovalPathId(path);
    } else if (Named(tag, u"ExpenseApprovalPathRef")) {
        advanced();
        VSQLDatum path = VSQLReference(SQL_NULLABLE);
        ReadExpenseApprovalPathRef(context, path, command, false);
        user.SetExpenseApprovalPathId(path);
    } else if (Named(tag, u"HoursPerDay")) {
        advanced();
        VSQLReal hours(SQL_NULLABLE);
        ReadElementValue(command, hours, false, true);
        user.SetHoursPerDay(hours.ValueReal());
    } else if (Named(tag, u"HourlyCost")) {
        // The two rates have permissions of their own, which ApplyUserRate checks after looking at
        // the version.
        ApplyUserRate(command, user, true, adding);
    } else if (Named(tag, u"HourlyPayroll")) {
        ApplyUserRate(command, user, false, adding);
    } else if (Named(tag, u"HolidayCalendarRef")) {
        advanced();
        VSQLDatum calendar = VSQLReference(SQL_NULLABLE);
        ReadCalendarRef(context, calendar, command, true);
        user.SetHolidayCalendar(VBLHolidayCalendar(database, calendar));
    } else if (Named(tag, u"UserDefinedField")) {
        ApplyFieldValue(command, user, userFieldCount);
    } else if (Named(tag, u"PermissionAdd") || Named(tag, u"PermissionDel") ||
               Named(tag, u"UserGroupAdd") || Named(tag, u"UserGroupDel") ||
               Named(tag, u"EmailNotificationAdd") || Named(tag, u"EmailNotificationDel")) {
        ApplyUserChildCommand(command, user, tag);
    }
}

// Reads the names and the login first, checks them, and only then fills the user and saves it. All
// the checks come before the first change to the object.
void VApiHandler::UserAdd(VXmlCallbackDocument& command) {
    command.EnterElement();
    HasPermission(String(u"AddUsers"), true);
    VBLUser user(m_request.database);
    const String lastName = ReadChildText(command, u"LastName", false);
    const String loginName = ReadChildText(command, u"LoginName", false);
    // Each lookup starts again from the first child, so the elements may come in any order.
    command.ResetCurrent();
    const bool hasDomain = command.FindNextElement(u"Domain");
    const String domain = hasDomain ? command.GetText() : String();
    command.ResetCurrent();
    const bool hasPassword = command.FindNextElement(u"Password");
    const String password = hasPassword ? command.GetText() : String();
    // A user logs in either through a domain or with a password, and the error names both tags.
    // Presence counts here, not content: an empty Domain next to a Password is refused too.
    if (hasDomain && hasPassword)
        ThrowTagError(API_EXCLUSIVE_TAGS, String(u"Password, Domain"));
    // Whichever of the two was sent must hold more than blanks. If neither was sent, the password
    // is an empty string and the same check catches it.
    if ((hasDomain ? domain : password).Trim().IsEmpty())
        ThrowTagError(API_TAG_MISSING, String(u"Password or Domain"));
    if (loginName.Trim().IsEmpty())
        ThrowTagError(API_TAG_MISSING, String(u"LoginName"));
    if (lastName.Trim().IsEmpty())
        ThrowTagError(API_TAG_MISSING, String(u"LastName"));
    RunTranslated([&] {
        // The last name and the login are set ahead of the loop, which passes over their elements.
        user.SetLastName(lastName);
        if (hasDomain)
            user.SetLoginNameAndDomain(loginName, domain);
        else
            user.SetLoginNameAndPassword(loginName, password);
        command.ResetCurrent();
        while (command.FindNextElement(nullptr))
            ApplyUserElement(command, user, true);
        // One save at the end stores the user with all elements applied. An element that throws
        // ends the command before this line.
        user.Save();
    });
    // The answer is written from the object after the save, so it can hold the new Id.
    AnswerSaved(user.GetId(), [&] { WriteUserElement(user); });
}

// Finds the user through UserRef, loads it and applies the children one after another in the order
// they were sent. The elements of the login are handled here and the rest by ApplyUserElement.
void VApiHandler::UserMod(VXmlCallbackDocument& command) {
    command.EnterElement();
    HasPermission(String(u"EditUsers"), true);
    const VSQLDatum id = ReadRequiredReference(GetContextRef(), command, u"UserRef", &ReadUserRef);
    VBLUser user(m_request.database, id);
    RunTranslated([&] {
        // The stored values have to be in the object before any element changes it, since many
        // elements alter only a part of what is there.
        user.Load();
        command.ResetCurrent();
        while (command.FindNextElement(nullptr)) {
            const String tag = command.GetName();
            if (Named(tag, u"LastName")) {
                user.SetLastName(command.GetText());
            } else if (Named(tag, u"LoginName")) {
                // The three elements of the login need this permission on top of EditUsers, and it
                // is asked for only when one of them is present.
                HasPermission(String(u"EditUsersLogin"), true);
                ApplyLoginName(command, user);
            } else if (Named(tag, u"Password")) {
                HasPermission(String(u"EditUsersLogin"), true);
                user.SetPassword(command.GetText());
            } else if (Named(tag, u"Domain")) {
                HasPermission(String(u"EditUsersLogin"), true);
                user.SetDomain(command.GetText());
            } else {
                ApplyUserElement(command, user, false);
            }
        }
        // Reached only when every element was accepted; a refused one leaves the loop by an
        // exception, and the elements before it are not saved.
        user.Save();
    });
    AnswerSaved(user.GetId(), [&] { WriteUserElement(user); });
}

// Changes the login name together with whatever the login rests on. It takes Password or Domain
// from the siblings itself, so it does not matter whether they stand before or after LoginName.
void VApiHandler::ApplyLoginName(VXmlCallbackDocument& command, VBLUser& user) {
    const String loginName = command.GetText();
    // The siblings are looked up from a copy of the cursor, which stays on LoginName.
    command.SetBookmark(u"login");
    command.ResetCurrent();
    const bool hasDomain = command.FindNextElement(u"Domain");
    const String domain = hasDomain ? command.GetText() : String();
    command.ResetCurrent();
    const bool hasPassword = command.FindNextElement(u"Password");
    const String password = hasPassword ? command.GetText() : String();
    // Without this step the loop in UserMod would go on from wherever the last lookup ended, and
    // could skip elements or apply them twice.
    command.GotoBookmark(u"login");
    if (hasDomain && hasPassword)
        ThrowTagError(API_EXCLUSIVE_TAGS, String(u"Password, Domain"));
    // There are four cases: a new password, a new domain, an existing domain login that keeps its
    // domain, and a password login without a password, which is refused.
    if (hasPassword)
        user.SetLoginNameAndPassword(loginName, password);
    else if (hasDomain)
        user.SetLoginNameAndDomain(loginName, domain);
    else if (user.IsDomainLogin())
        user.SetLoginNameAndDomain(loginName, user.GetDomain());
    else
        // The stored digest covers the login name: it cannot change without the password.
        ThrowTagError(API_TAG_MISSING, String(u"Password"));
}

// Deletes the user named by UserRef and answers with the bare result, as there is no user left to
// write.
void VApiHandler::UserDel(VXmlCallbackDocument& command) {
    HasPermission(String(u"DeleteUsers"), true);
    command.EnterElement();
    const VSQLDatum id = ReadRequiredReference(GetContextRef(), command, u"UserRef", &ReadUserRef);
    VBLUser user(m_request.database, id);
    try {
        user.Delete();
    } catch (const VException& e) {
        // Known object errors leave from here as API errors. When the translation returns, the
        // throw below passes on the original exception unchanged.
        TranslateObjectException(e);
        throw;
    }
    WriteCommandResult(VApiStatus());
}

// --- Cost rates ---

void VApiHandler::WriteUserCostRate(const VSQLDatum& userId, const VBLRateEntry& rate,
                                    const VSQLDatum& until) {
    // Shared by the change and the query of cost rates, so both answer with the same element. The
    // end date is passed in because a rate entry holds only its start.
    VXmlOutput& output = *m_output;
    output.StartElement(u"HistoricalUserCostRate");
    output.OpenChildren();
    output.WriteElement(u"UserId", userId);
    WriteHistoricalRate(output, rate, until);
    output.EndElement();
}

// Sets one entry in a user's cost rate history, saves the user and answers with that entry alone.
void VApiHandler::HistoricalUserCostRateMod(VXmlCallbackDocument& command) {
    HasPermission(String(u"EditUserHourlyCost"), true);
    command.EnterElement();
    const VSQLDatum id = ReadRequiredReference(GetContextRef(), command, u"UserRef", &ReadUserRef);
    VBLUser user(m_request.database, id);
    // The history and the entry are declared outside the callback because the answer needs them
    // after the save. Their first values only fill the place until the callback assigns them.
    VBLRateHistory history(m_request.database);
    VBLRateEntry entry(VBLMoney(m_request.database), VSQLDatum::MinDate());
    RunTranslated([&] {
        history = user.GetCostHistoricalRateSet();
        // ApplyHistoricalRate changes the history it is given and returns the entry concerned. The
        // history must then be set on the user, or the save would not include the change.
        entry = ApplyHistoricalRate(command, GetContextRef(), history);
        user.SetCostHistoricalRateSet(history);
        user.Save();
    });
    // How long the entry holds depends on its place among the others, so it is looked up by its
    // effective date in the changed history.
    const VSQLDatum until =
        EffectiveUntil(history, history.GetHistoricalObject(entry.GetEffectiveDate()));
    WriteCommandResult(VApiStatus());
    m_output->OpenChildren();
    WriteUserCostRate(user.GetId(), entry, until);
}

// Reads the rates from a view, one row for each rate of a user, and limits them to the users that
// may be read.
void VApiHandler::HistoricalUserCostRateQuery(VXmlCallbackDocument& command) {
    ISQLDatabase* database = m_request.database;
    VSearchFieldMap fields;
    fields.Add(u"UserId", TYPE_REFERENCE, &ReadUserRef, u"UserRef");
    // The dotted names are paths: the searched values lie in elements nested inside
    // HistoricalRate, while the columns of the view are flat.
    fields.Add(u"HistRate_Rate_CurrencyId", TYPE_REFERENCE, &ReadCurrencyRef,
               u"HistoricalRate.Rate.CurrencyRef");
    fields.Add(u"HistRate_Rate_Amount", TYPE_MONEY, nullptr, u"HistoricalRate.Rate.Amount");
    fields.Add(u"HistRate_EffDate", TYPE_DATE_MIN, nullptr, u"HistoricalRate.EffectiveDate");
    fields.Add(u"HistRate_EffUntilDate", TYPE_DATE_MAX, nullptr,
               u"HistoricalRate.EffectiveUntilDate");
    RunObjectQuery(
        command, fields, u"XMLAPI_HistUserCostRate", nullptr, nullptr,
        [&](const Row& row) {
            // The row is turned into a rate entry first, so that the query can use the same writer
            // as the change. The end date comes straight from the view and needs no history.
            const VBLMoney rate(VBLCurrency(database, row.GetField(u"HistRate_Rate_CurrencyId")),
                                row.GetField(u"HistRate_Rate_Amount"));
            WriteUserCostRate(row.GetField(u"UserId"),
                              VBLRateEntry(rate, row.GetField(u"HistRate_EffDate")),
                              row.GetField(u"HistRate_EffUntilDate"));
        },
        ReadableUsers(u"UserId", false));
}
