// Select handlers of the report option and list concepts: the report option lists (a full or a
// security-filtered procedure view), the report prefilters (stored condition texts with their
// variables expanded), a counter, the days of a range and a flattened hierarchy.
#include "base/VTsException.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "data/VSQLTable.h"
#include "data/catalogue/ConceptHandlers.h"
#include "data/catalogue/ConceptInputs.h"
#include "data/sql_date.h"

#include <list>
#include <map>

using Vantrel::String;

namespace ConceptHandlers {

namespace {

// The unit of the user for the department variables: its Id, or null when the user has no
// unit or the unit does not allow assignment; 555 for more than one.
VSQLDatum UserDepartment(ISQLDatabase& database, const VSQLDatum& userId, String* name) {
    VSQLRowSet units(&database, u"UserUnit");
    units.Select(WhereEqual(u"UserId", userId));
    if (units.GetRowCount() > 1)
        throw VTsHardException(555, u"more than one units is assigned to the user.");
    if (units.GetRowCount() == 0)
        return VSQLDatum();
    const VSQLDatum unitId = units.GetRow(0).GetField(u"UnitId");
    VSQLRowSet unit(&database, u"Unit");
    unit.Select(WhereAnd(WhereEqual(u"Id", unitId),
                         WhereEqual(u"UnitAssignmentAllowed", VSQLBit::VSQLBitFromValue(true))));
    if (unit.GetRowCount() != 1)
        return VSQLDatum();
    if (name)
        *name = unit.GetRow(0).GetField(u"Name").ValueString();
    return unitId;
}

String UserIdText(const VSQLDatum& userId) {
    return userId.IsNull() ? String() : Vantrel::FormatString(u"%i", userId.ValueInt());
}

void AssignDate(VSQLDatum& field, const VSQLDatum& date) {
    field.SetValue(date.ValueDate());
}

// The value of one variable of a prefilter text.
String ExpandVariable(ISQLDatabase& database, const String& name, const VSQLDatum& userId) {
    if (name.EqualsText(u"mydepartmentid")) {
        const VSQLDatum unit = UserDepartment(database, userId, nullptr);
        return unit.IsNull() ? String() : Vantrel::FormatString(u"%i", unit.ValueInt());
    }
    if (name.EqualsText(u"mydepartment")) {
        String unitName;
        return UserDepartment(database, userId, &unitName).IsNull() ? String() : unitName;
    }
    if (name.EqualsText(u"myprojectid"))
        return String(u"([projectid] IN [projectid],[rp_V_GetMyProjects],([userid]='") +
               UserIdText(userId) + u"'))";
    return String(u"unknown variable (") + name + u")";
}

// Selects the prefilter view with the condition, then expands each row's condition text.
void SelectPreFilter(ISQLDatabase& database, VSQLRowSet& rows, const VSQLQuery* condition,
                     const VSQLSortOrder* order, int firstRow, int rowCount, const char16_t* view,
                     bool defaults) {
    VSQLDatum userId;
    VSQLQuery changed;
    bool taken = false;
    if (condition) {
        for (unsigned int i = 0; i < condition->GetCount(); ++i) {
            const VSQLQueryToken& token = condition->GetToken(i);
            if (!taken && i > 0 && condition->GetKindAt(i - 1) == QUERY_FIELD &&
                condition->GetToken(i - 1).GetName().EqualsText(u"UserId")) {
                taken = true;
                userId = token.GetValue();
                if (defaults && token.GetKind() == QUERY_VALUE) {
                    // The defaults are the rows of user 0.
                    VSQLDatum zero = token.GetValue();
                    zero.SetValue(0u);
                    changed.AppendToken(VSQLQueryToken(zero));
                    continue;
                }
            }
            changed.AppendToken(token);
        }
    }
    rows.SetTableByName(&database, view);
    rows.Select(condition ? &changed : nullptr, order, firstRow, rowCount);
    for (int r = 0; r < rows.GetRowCount(); ++r) {
        VSQLDatum& where = rows.GetRow(r).GetField(u"WhereStmt");
        if (where.IsNull())
            continue;
        where.SetValue(ExpandPreFilterText(database, where.ValueString(), userId));
    }
}

} // namespace

String ExpandPreFilterText(ISQLDatabase& database, const String& text, const VSQLDatum& userId) {
    String out;
    unsigned int p = 0;
    unsigned int open = 0;
    unsigned int close = 0;
    while (text.Find(u'{', open, p) && text.Find(u'}', close, open + 1)) {
        out += text.Mid(p, open - p);
        out += ExpandVariable(database, text.Mid(open + 1, close - open - 1), userId);
        p = close + 1;
    }
    return out + text.MidToEnd(p);
}

void SelectReportOption(ISQLDatabase& database, VSQLRowSet& rows, const VSQLQuery* condition,
                        const VSQLSortOrder* order, int firstRow, int rowCount) {
    const String source = rows.GetTable()->GetName();
    rows.SetTableByName(&database, (source + u"_ckAll").GetText());
    rows.Select(condition, nullptr, 0, -1);
    const bool all = rows.GetRowCount() > 0;
    rows.SetTableByName(&database, (source + (all ? u"_All" : u"_Sec")).GetText());
    rows.Select(condition, order, firstRow, rowCount);
}

void SelectRp_PreFilter(ISQLDatabase& database, VSQLRowSet& rows, const VSQLQuery* condition,
                        const VSQLSortOrder* order, int firstRow, int rowCount) {
    SelectPreFilter(database, rows, condition, order, firstRow, rowCount, u"Rp_V_PreFilter", false);
}

void SelectRp_DefaultPreFilter(ISQLDatabase& database, VSQLRowSet& rows, const VSQLQuery* condition,
                               const VSQLSortOrder* order, int firstRow, int rowCount) {
    SelectPreFilter(database, rows, condition, order, firstRow, rowCount, u"Rp_V_DefaultPreFilter",
                    true);
}

void SelectRepeat(ISQLDatabase& database, VSQLRowSet& rows, const VSQLQuery* condition,
                  const VSQLSortOrder*, int, int) {
    rows.SetTableByIndex(&database, 243);
    const ConceptInputs inputs(rows, condition);
    const VSQLDatum* count = inputs.Find(u"Count");
    if (!count || count->IsNull())
        return;
    const int n = count->ValueInt();
    for (int i = 0; i < n; ++i) {
        Row& row = *rows.AddRow();
        row.GetField(u"Index").SetValue(static_cast<int32_t>(i));
        row.GetField(u"Count").SetValue(static_cast<int32_t>(n));
    }
}

void SelectDayList(ISQLDatabase& database, VSQLRowSet& rows, const VSQLQuery* condition,
                   const VSQLSortOrder*, int, int) {
    rows.SetTableByIndex(&database, 129);
    const ConceptInputs inputs(rows, condition);
    const VSQLDatum start = inputs.Value(u"StartDate");
    const VSQLDatum end = inputs.Value(u"EndDate");
    // A missing or null date is the datum's null error.
    const sql_date from = start.ValueDate();
    const sql_date to = end.ValueDate();
    VSQLDatum day = start;
    for (int32_t d = DayNumber(from.month, from.day, from.year);
         d <= DayNumber(to.month, to.day, to.year); ++d) {
        Row& row = *rows.AddRow();
        AssignDate(row.GetField(u"StartDate"), start);
        AssignDate(row.GetField(u"EndDate"), end);
        AssignDate(row.GetField(u"DayDate"), day);
        day = day.NextDay();
    }
}

void SelectListHierarchy(ISQLDatabase& database, VSQLRowSet& rows, const VSQLQuery* condition,
                         const VSQLSortOrder*, int, int) {
    rows.SetTableByIndex(&database, 97);
    const ConceptInputs inputs(rows, condition);
    String table = inputs.Text(u"Table");
    if (table.EqualsText(u"Unit"))
        table = u"UnitHierarchy";
    VSQLDatum root;
    if (const VSQLDatum* given = inputs.Find(u"RootId"); given && !given->IsNull())
        root = VSQLReference::VSQLReferenceFromText(given->Format().GetText());

    VSQLRowSet nodes(&database, table.GetText());
    const int idField = nodes.GetFieldIndex(u"Id");
    const int parentField = nodes.GetFieldIndex(u"ParentId");
    const int nameField = nodes.GetFieldIndex(u"Name");
    const int disabledField = nodes.FindFieldIndex(u"Disabled");
    int codeField = -1;
    if (table.EqualsText(u"PayrollItem"))
        codeField = nodes.GetFieldIndex(u"PayrollCode");
    else if (table.EqualsText(u"Task"))
        codeField = nodes.GetFieldIndex(u"TaskCode");
    const VSQLSortOrder order = VSQLSortOrder::VSQLSortOrderFromFields(
        {VSQLSortField(table.EqualsText(u"UnitHierarchy") ? u"ParentHierarchyLevel"
                                                          : u"HierarchyLevel"),
         VSQLSortField(u"Name", 1)});
    if (root.IsNull())
        nodes.Select(nullptr, &order);
    else
        nodes.Select(WhereAnd(WhereNotEqual(u"Id", root), WhereEqual(u"RootId", root)), &order);

    // Each node goes right after its parent (roots to the front), so that every node ends up
    // before its descendants.
    struct Node {
        int row;
        int level;
    };
    std::list<Node> tree;
    std::map<uint32_t, std::list<Node>::iterator> byId;
    for (int r = 0; r < nodes.GetRowCount(); ++r) {
        const Row& row = nodes.GetRow(r);
        const VSQLDatum& parent = row.GetFieldAt(parentField);
        std::list<Node>::iterator at;
        if (root.IsNull() ? parent.IsNull() : parent.Value() == root.Value()) {
            at = tree.insert(tree.begin(), Node{r, 0});
        } else {
            auto found = byId.find(parent.Value());
            if (found == byId.end())
                continue;
            at = tree.insert(std::next(found->second), Node{r, found->second->level + 1});
        }
        byId[row.GetFieldAt(idField).Value()] = at;
    }
    for (const Node& node : tree) {
        const Row& from = nodes.GetRow(node.row);
        Row& row = *rows.AddRow();
        row.GetField(u"Id").SetValue(from.GetFieldAt(idField).Value());
        row.GetField(u"Name").SetValue(from.GetFieldAt(nameField).Format());
        if (codeField >= 0)
            row.GetField(u"Code").SetValue(from.GetFieldAt(codeField).Format());
        if (disabledField >= 0 && !from.GetFieldAt(disabledField).IsNull())
            row.GetField(u"Disabled").SetBit(from.GetFieldAt(disabledField).ValueBit());
        row.GetField(u"LevelCount").SetValue(static_cast<int32_t>(node.level));
        if (node.level <= 8) {
            String indent;
            for (int i = 0; i < 2 * node.level; ++i)
                indent += u"&nbsp; ";
            if (node.level > 0)
                indent += u"+--";
            row.GetField(u"Indent").SetValue(indent);
        }
    }
}

} // namespace ConceptHandlers
