/*
 * Turns a rule's assignment rows into user names: the two public functions differ only in the
 * table and column they hand to AssignedUsers, which runs the query and builds a VBLUser for each
 * row.
 */
#include "business/rules/RuleAssignments.h"

#include "business/people/VBLUser.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"

#include <algorithm>

using Vantrel::String;

namespace RuleAssignments {

namespace {

std::vector<String> AssignedUsers(ISQLDatabase* database, const char16_t* table,
                                  const char16_t* column, const VSQLDatum& ruleId) {
    VSQLRowSet rows(database, table);
    const VSQLSortOrder order = VSQLSortOrder::VSQLSortOrderFromFields(
        {VSQLSortField(u"UserId"), VSQLSortField(u"EffectiveDate")});
    rows.Select(WhereEqual(column, ruleId), &order);
    std::vector<String> names;
    // Duplicates are kept: a user with two assignment rows is named twice. No rows give an empty
    // list.
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        VBLUser user(database, rows.GetRow(i).GetField(u"UserId"));
        names.push_back(user.GetFirstName() + u" " + user.GetLastName());
    }
    // The rows are selected in ascending order, so users 1, 1, 2 come out as 2, 1, 1.
    std::reverse(names.begin(), names.end());
    return names;
}

} // namespace

std::vector<String> OvertimeRuleUsers(ISQLDatabase* database, const VSQLDatum& ruleId) {
    return AssignedUsers(database, u"UserOvertimeRule", u"OvertimeRuleId", ruleId);
}

std::vector<String> ValidationRuleUsers(ISQLDatabase* database, const VSQLDatum& ruleId) {
    return AssignedUsers(database, u"UserValidationRule", u"ValidationRuleId", ruleId);
}

} // namespace RuleAssignments
