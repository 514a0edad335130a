/*
 * Turns the stored filter choices of a report into one WHERE condition and reports bad choices to
 * the progress page. The terms are gathered first, pre-filters ahead of the RpFilters rows, with
 * empty ones left out; BuildReportCondition then joins them with AND. The user-group choices come
 * from session preferences whose names start with the report's code name, while a failed check
 * goes out as page variables and "Temp." preferences of the same session.
 */
#include "reporting/run/VReportCondition.h"

#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLDatum.h"
#include "data/VSQLRowSet.h"
#include "reporting/IReportSession.h"
#include "reporting/VReportContext.h"
#include "reporting/VReportDefinition.h"
#include "reporting/VReportFilters.h"
#include "reporting/run/VReportPrefilter.h"

#include <vector>

using Vantrel::String;

namespace {

// The filter Ids above this one are the advanced user-group filter.
constexpr int kLastOptionFilterId = 999;

String Decimal(int n) {
    return Vantrel::FormatString(u"%i", n);
}

// left AND / OR right by the operator; any other operator lets right replace left.
VSQLQuery Combine(const VSQLQuery& left, const String& op, const VSQLQuery& right) {
    if (op.EqualsText(u"AND"))
        return WhereAnd(left, right);
    if (op.EqualsText(u"OR"))
        return WhereOr(left, right);
    // The first element meets an empty operator and so simply takes the place of the empty left
    // side.
    return right;
}

VSQLQuery AndNotEmpty(const VSQLQuery& left, const VSQLQuery& right) {
    if (right.IsEmpty())
        return left;
    return left.IsEmpty() ? right : WhereAnd(left, right);
}

} // namespace

VSQLQuery BuildUserGroupCondition(VReportContext& context, const String& codeName) {
    IReportSession& session = context.GetSession();
    // Groups and items count from 0: the second item of the first group has its id under
    // "group_0_1_usergroupid", and the number of items in that group is under "group_0_count".
    const String prefix = codeName + u".AdvancedFilter.UserGroup.group_";
    auto get = [&](const String& rest) { return session.GetPreference(prefix + rest); };
    const int groups = ReadReportInteger(get(u"count"));
    VSQLQuery all;
    String groupOperator;
    for (int i = 0; i < groups; ++i) {
        const String group = Decimal(i) + u"_";
        const int items = ReadReportInteger(get(group + u"count"));
        VSQLQuery within;
        String itemOperator;
        for (int j = 0; j < items; ++j) {
            const String item = group + Decimal(j) + u"_";
            const uint32_t groupId =
                static_cast<uint32_t>(ReadReportInteger(get(item + u"usergroupid")));
            const VSQLQuery member = WhereInSelect(
                String(u"UserId"), String(u"UserUserGroup"), String(u"UserId"),
                WhereEqual(String(u"UserGroupId"), VSQLReference::VSQLReferenceFromValue(groupId)));
            // Joined strictly from left to right, without AND binding tighter: A OR B AND C
            // becomes (A OR B) AND C.
            within = Combine(within, itemOperator, member);
            // The operator stored with an item joins it to the one after it, so it is kept for the
            // next pass and the last one goes unused.
            itemOperator = get(item + u"andor");
        }
        all = Combine(all, groupOperator, within);
        groupOperator = get(group + u"andor");
    }
    // Added only to an existing restriction: with no group chosen, the OR would turn "all rows"
    // into only those with a null status.
    if (!all.IsEmpty() &&
        session.GetPreference(codeName + u".Filter.includealltasks").EqualsText(u"1"))
        // A null status is a row without a sheet: compared as IS NULL, never "= NULL".
        all = WhereOr(all, WhereIsNull(String(u"approvalstatus")));
    return all;
}

std::vector<VSQLQuery> BuildReportConditionTerms(VReportContext& context,
                                                 const VReportDefinition& definition) {
    const String& codeName = definition.GetCodeName();
    std::vector<VSQLQuery> terms;
    const auto add = [&terms](const VSQLQuery& term) {
        if (!term.IsEmpty())
            terms.push_back(term);
    };
    add(BuildPrefilterCondition(context, codeName));
    VSQLRowSet filters(&context.GetDatabase(), u"RpFilters");
    filters.Select(WhereEqual(String(u"RootActionId"), definition.GetRootActionId()));
    const bool activities =
        context.GetReportSystemPreference(String(u"EnableActivities")).EqualsText(u"1");
    for (int i = 0; i < filters.GetRowCount(); ++i) {
        const Row& row = filters.GetRow(i);
        const VSQLDatum& nameField = row.GetField(u"FilterName");
        const String name = nameField.IsNull() ? String() : nameField.ValueString();
        // Left out unless the EnableActivities preference is exactly "1", even if choices for it
        // are stored.
        if (name.EqualsText(u"optActivity") && !activities)
            continue;
        const VSQLDatum& idField = row.GetField(u"FilterId");
        // A null id counts as 0 and so takes the option filter branch, as does 999; 1000 is the
        // first id of the user-group filter.
        const int id = idField.IsNull() ? 0 : idField.ValueInt();
        if (id > kLastOptionFilterId)
            add(BuildUserGroupCondition(context, codeName));
        else
            add(GetReportFilterCondition(context, codeName, name));
    }
    return terms;
}

VSQLQuery BuildReportCondition(VReportContext& context, const VReportDefinition& definition) {
    // Starts empty, so a single term comes back unchanged and no terms give an empty condition.
    VSQLQuery condition;
    for (const VSQLQuery& term : BuildReportConditionTerms(context, definition))
        condition = AndNotEmpty(condition, term);
    return condition;
}

void SetReportProgress(VReportContext& context, const String& interval, const String& message,
                       const String& percentage, const String& display, const String* disable) {
    IReportSession& session = context.GetSession();
    session.SetPreference(String(u"Temp.ProgressRefreshInterval"), interval);
    session.SetPreference(String(u"Temp.ProgressMessage"), message);
    session.SetPreference(String(u"Temp.PercentageProgress"), percentage);
    session.SetPreference(String(u"Temp.DisplayProgress"), display);
    // A null pointer leaves the earlier Temp.DisableDisplayProgress value as it is.
    if (disable)
        session.SetPreference(String(u"Temp.DisableDisplayProgress"), *disable);
}

String CheckReportFilterSettings(VReportContext& context) {
    const VReportDefinition definition(context.GetSession(), context.GetDatabase(),
                                       context.GetReportCodeName(), context.GetReportTypeText());
    String field;
    String message;
    // Only a failed check makes this function set page variables and progress values; on success
    // it sets nothing itself.
    if (!ValidateReportFilters(context, definition, field, message)) {
        context.SetReportVariable(String(u"_errorfield"), field);
        context.SetReportVariable(String(u"_error"), message);
        SetReportFilterErrorProgress(context);
    }
    return String();
}

void SetReportFilterErrorProgress(VReportContext& context) {
    const String disable(u"1");
    SetReportProgress(context, String(u"10*1000"),
                      String(u"Error filter settings, please correct then re-generate the report."),
                      String(u"0"), String(u"5"), &disable);
}
