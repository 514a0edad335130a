/*
 * Maps an action name and an API version to a row of one constant table. FindApiAction walks the
 * rows in order and returns the first that fits both; the caller reads the login flag from that
 * row and calls its handler with the request's VApiActionCall. Each action here shares a single
 * handler, which throws an error naming the action. The table is never written after it is built,
 * so threads can search it together without a lock.
 */
#include "app/VApiActionTable.h"

#include "base/Printf.h"
#include "base/VTsException.h"

#include <string_view>

VApiActionCall::~VApiActionCall() = default;

namespace {

// An action this server does not offer yet: an error that names it.
void ActionNotAvailable(VApiActionCall& call) {
    // The name comes from the call and not from the table, which lets one function serve all the
    // rows. It leaves by a throw, so a caller has to be ready to catch VTsSoftException.
    throw VTsSoftException(
        0, Vantrel::FormatString(u"action '%s' is not available", call.GetActionName()).GetText());
}

// Columns: name, handler, allowed without login, first version, last version. So {u"HostQuery",
// ..., 1, 1, 7} runs without a session in versions 1 to 7, while {u"ClientNamesQuery", ..., 0, 5,
// 5} needs a session and exists in version 5 alone. The row of nulls must stay last, as the search
// has no other bound, and a row added after it would never be found.
const ApiAction apiActions[] = {
    {u"HelloAction", &ActionNotAvailable, 1, 1, 7},
    {u"LoginAction", &ActionNotAvailable, 1, 1, 7},
    {u"LogoutAction", &ActionNotAvailable, 1, 1, 7},
    {u"RegisterApplicationAction", &ActionNotAvailable, 1, 1, 7},
    {u"AuthorizeApplicationAction", &ActionNotAvailable, 1, 1, 7},
    {u"HostQuery", &ActionNotAvailable, 1, 1, 7},
    {u"SessionQuery", &ActionNotAvailable, 0, 1, 7},
    {u"UserAdd", &ActionNotAvailable, 0, 1, 7},
    {u"UserDel", &ActionNotAvailable, 0, 1, 7},
    {u"UserMod", &ActionNotAvailable, 0, 1, 7},
    {u"UserQuery", &ActionNotAvailable, 0, 1, 7},
    {u"HistoricalUserCostRateMod", &ActionNotAvailable, 0, 1, 7},
    {u"HistoricalUserCostRateQuery", &ActionNotAvailable, 0, 1, 7},
    {u"HistoricalProjectRateMod", &ActionNotAvailable, 0, 1, 7},
    {u"HistoricalProjectRateQuery", &ActionNotAvailable, 0, 1, 7},
    {u"HistoricalProjectProjectRoleRateMod", &ActionNotAvailable, 0, 1, 7},
    {u"HistoricalProjectProjectRoleRateQuery", &ActionNotAvailable, 0, 1, 7},
    {u"HistoricalProjectUserRateMod", &ActionNotAvailable, 0, 1, 7},
    {u"HistoricalProjectUserRateQuery", &ActionNotAvailable, 0, 1, 7},
    {u"HistoricalProjectDepartmentRateMod", &ActionNotAvailable, 0, 1, 7},
    {u"HistoricalProjectDepartmentRateQuery", &ActionNotAvailable, 0, 1, 7},
    {u"EmployeeTypeQuery", &ActionNotAvailable, 0, 1, 7},
    {u"DepartmentQuery", &ActionNotAvailable, 0, 1, 7},
    {u"ClientNamesQuery", &ActionNotAvailable, 0, 5, 5},
    {u"ClientQuery", &ActionNotAvailable, 0, 1, 7},
    {u"ClientAdd", &ActionNotAvailable, 0, 3, 7},
    {u"ClientMod", &ActionNotAvailable, 0, 3, 7},
    {u"IntegrationProfileAdd", &ActionNotAvailable, 0, 1, 7},
    {u"IntegrationProfileMod", &ActionNotAvailable, 0, 1, 7},
    {u"IntegrationProfileDel", &ActionNotAvailable, 0, 1, 7},
    {u"IntegrationProfileQuery", &ActionNotAvailable, 0, 1, 7},
    {u"ObjectKeyMappingAdd", &ActionNotAvailable, 0, 1, 7},
    {u"ObjectKeyMappingDel", &ActionNotAvailable, 0, 1, 7},
    {u"ObjectKeyMappingQuery", &ActionNotAvailable, 0, 1, 7},
    {u"ProjectAdd", &ActionNotAvailable, 0, 1, 7},
    {u"ProjectMod", &ActionNotAvailable, 0, 1, 7},
    {u"ProjectDel", &ActionNotAvailable, 0, 1, 7},
    {u"ProjectNamesQuery", &ActionNotAvailable, 0, 5, 5},
    {u"ProjectQuery", &ActionNotAvailable, 0, 1, 7},
    {u"TaskAdd", &ActionNotAvailable, 0, 1, 7},
    {u"TaskMod", &ActionNotAvailable, 0, 1, 7},
    {u"TaskDel", &ActionNotAvailable, 0, 1, 7},
    {u"TaskQuery", &ActionNotAvailable, 0, 1, 7},
    {u"ProjectTeamMod", &ActionNotAvailable, 0, 1, 7},
    {u"ProjectTeamQuery", &ActionNotAvailable, 0, 1, 7},
    {u"TaskAssignmentMod", &ActionNotAvailable, 0, 1, 7},
    {u"TaskAssignmentQuery", &ActionNotAvailable, 0, 1, 7},
    {u"ProjectRoleQuery", &ActionNotAvailable, 0, 3, 7},
    {u"HistoricalProjectRoleRateQuery", &ActionNotAvailable, 0, 5, 7},
    {u"ProjectTaskSummaryQuery", &ActionNotAvailable, 0, 6, 7},
    {u"UserGroupSetQuery", &ActionNotAvailable, 0, 1, 7},
    {u"UserGroupQuery", &ActionNotAvailable, 0, 1, 7},
    {u"CurrencyQuery", &ActionNotAvailable, 0, 1, 7},
    {u"HistoricalCurrencyExchangeRateQuery", &ActionNotAvailable, 0, 1, 7},
    {u"UserDefinedFieldQuery", &ActionNotAvailable, 0, 1, 7},
    {u"UserDefinedFieldMod", &ActionNotAvailable, 0, 7, 7},
    {u"CustomTimesheetPeriodQuery", &ActionNotAvailable, 0, 1, 7},
    {u"CustomTimesheetTaskHoursQuery", &ActionNotAvailable, 0, 1, 7},
    {u"TimeOffQuery", &ActionNotAvailable, 0, 3, 7},
    {u"UserTimeOffQuery", &ActionNotAvailable, 0, 3, 7},
    {u"UserTimeOffAdd", &ActionNotAvailable, 0, 3, 7},
    {u"UserTimeOffMod", &ActionNotAvailable, 0, 2, 7},
    {u"TimeSheetQuery", &ActionNotAvailable, 0, 3, 7},
    {u"TaxCodeQuery", &ActionNotAvailable, 0, 3, 7},
    {u"PaymentMethodQuery", &ActionNotAvailable, 0, 3, 7},
    {u"ExpenseTypeQuery", &ActionNotAvailable, 0, 3, 7},
    {u"ExpenseTypeAdd", &ActionNotAvailable, 0, 7, 7},
    {u"ExpenseTypeMod", &ActionNotAvailable, 0, 7, 7},
    {u"ExpenseTypeDel", &ActionNotAvailable, 0, 7, 7},
    {u"ExpenseSheetQuery", &ActionNotAvailable, 0, 3, 7},
    {u"UpdateCalculatedValues", &ActionNotAvailable, 0, 3, 7},
    {u"OvertimeRuleQuery", &ActionNotAvailable, 0, 4, 7},
    {u"HistoricalOvertimeRuleQuery", &ActionNotAvailable, 0, 4, 7},
    {u"HistoricalOvertimeRuleAdd", &ActionNotAvailable, 0, 4, 7},
    {u"HistoricalOvertimeRuleMod", &ActionNotAvailable, 0, 4, 7},
    {u"HistoricalOvertimeRuleDel", &ActionNotAvailable, 0, 4, 7},
    {nullptr, nullptr, 0, 0, 0},
};

} // namespace

// Gives the first row; a caller that walks on from it must stop at the null name, since no length
// is given. The rows live as long as the process.
const ApiAction* GetApiActionTable() {
    return apiActions;
}

const ApiAction* FindApiAction(const Vantrel::String& name, int version) {
    // Wrapping the name in a view makes == compare characters, where two plain pointers would
    // compare addresses. Case counts, so "useradd" does not find "UserAdd". A row whose name fits
    // but whose versions do not is passed over and the search goes on, so one name could have
    // several rows with separate version ranges; where ranges overlap, the earlier row wins.
    for (const ApiAction* row = apiActions; row->name != nullptr; ++row)
        if (std::u16string_view(name.GetText()) == row->name && version >= row->firstVersion &&
            version <= row->lastVersion)
            return row;
    // Null stands both for an unknown name and for a known one outside its versions:
    // "UserTimeOffMod" is found in version 2, but "UserTimeOffAdd", which starts at 3, gives null
    // there. The caller can't tell the two cases apart from the result.
    return nullptr;
}
