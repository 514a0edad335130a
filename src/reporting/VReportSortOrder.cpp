/*
 * Builds a report's sort order from its stored settings: the group fields come first, in group
 * order, then the listed fields that qualify, and for one root action the row position last. Every
 * field is added through AddSortFieldOnce, so the earliest mention of a column fixes its place and
 * later ones have no effect.
 */
#include "reporting/VReportSortOrder.h"

#include "reporting/VReportDefinition.h"
#include "reporting/VReportSettings.h"

using Vantrel::String;

// Returns 1 when the column was added and 0 when it was there already, whatever its case or
// direction, so a caller can make a follow-up column depend on it.
int AddSortFieldOnce(VSQLSortOrder& order, const String& column, int descending) {
    const String upper = column.ToUpper();
    for (int i = 0; i < order.GetCount(); ++i)
        if (order.GetAt(i).GetName().ToUpper().Equals(upper))
            return 0;
    order.Add(VSQLSortField(column, descending));
    return 1;
}

namespace {

bool IsRollUpRoot(int root) {
    return root == 1019 || root == 1021 || root == 1044;
}

bool Contains(const String& text, const String& part) {
    unsigned int at = 0;
    return text.Find(part, at);
}

} // namespace

VSQLSortOrder BuildReportSortOrder(IReportSession& session, const VReportDefinition& definition) {
    const VReportSettings settings(session, definition.GetCodeName());
    VSQLSortOrder order;
    // Counts that are not set read as 0, which leaves the matching loop without a pass.
    const int groups = settings.GetInt(String(u"no_of_groupfields"));
    const int listed = settings.GetInt(String(u"fieldlist"));
    String groupList;
    for (int i = 0; i < groups; ++i) {
        const String group =
            settings.Get(String(u"RowGroupOption") + Vantrel::FormatString(u"%i", i));
        groupList += String(u",") + group;
        AddSortFieldOnce(order, group, 0);
        // The id follows its group directly, so rows of equal group text but different ids don't
        // mix.
        if (settings.Get(String(u"FieldUserFormula.") + group).EqualsText(u"APPEND_ID_TO_ORDERBY"))
            AddSortFieldOnce(order, String(u"id"), 0);
    }
    const int root = definition.GetRootActionNumber();
    const bool rollUpSort =
        settings.Get(String(u"isrollupreport")).EqualsText(u"1") && IsRollUpRoot(root);
    // With clientname as the only group and clientname, taskname (attribute 2) and hours
    // (attribute 0) listed and shown, a consolidated report sorts by clientname, taskname;
    // otherwise hours follows as well.
    for (int j = 0; j < listed; ++j) {
        const String field = settings.Get(String(u"fieldlist") + Vantrel::FormatString(u"%i", j));
        const String shown = settings.Get(String(u"Field.") + field);
        const String consolidate = settings.Get(String(u"FieldConsolidateAttr.") + field);
        const String formula = settings.Get(String(u"FieldUserFormula.") + field);
        // Stands before the tests below, so a roll-up sorts by task name even when that field is
        // hidden or left out by consolidation.
        if (rollUpSort && field.EqualsText(u"taskname"))
            AddSortFieldOnce(order, String(u"taskname"), 0);
        if (definition.IsConsolidated() && consolidate.EqualsText(u"0"))
            continue;
        // Comments are never sorted by, nor is any name that is a part of "COMMENTS".
        if (shown.EqualsText(u"1") && !Contains(groupList, field) &&
            (consolidate.EqualsText(u"0") || consolidate.EqualsText(u"2")) &&
            !Contains(String(u"COMMENTS"), field.ToUpper())) {
            // Here the id is added only if the field itself was new.
            if (AddSortFieldOnce(order, field, 0) && formula.EqualsText(u"APPEND_ID_TO_ORDERBY"))
                AddSortFieldOnce(order, String(u"id"), 0);
        }
    }
    if (root == 1041)
        AddSortFieldOnce(order, String(u"rowposition"), 0);
    return order;
}
