/*
 * Turns a report definition into the list of columns it has to read and picks the table or view to
 * read them from. BuildRequiredFieldList walks the definition's fields and passes their names, and
 * the further columns they depend on, through AddRequiredField, which keeps one entry per column.
 * ChooseReportTable then compares that list with the columns of the mapped tables, in order of
 * cost, and hands its choice to CheckReportColumns before returning it. Names are compared in
 * upper case throughout. IsReportEmpty stands apart: it uses the cost-0 mapping, which
 * ChooseReportTable leaves out.
 */
#include "reporting/VReportTableChoice.h"

#include "base/VTsException.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "reporting/VReportContext.h"
#include "reporting/VReportDefinition.h"
#include "reporting/VReportRow.h"

#include <initializer_list>
#include <set>

using Vantrel::String;

namespace {

// The GetDBMS value for which RpTbMapping is not read when a table is chosen.
constexpr int kAccess = 1;

// Consulted for fields of attribute 1 that are not forced; a forced column is summed without being
// in this list.
bool IsSummedConsolidation(int c) {
    for (int sum : {1, 3, 31, 32, 33, 34, 35, 36, 41, 42, 43, 44, 52, 54, 55, 61})
        if (c == sum)
            return true;
    return false;
}

// The columns each consolidate attribute needs; "@" stands for the field's formula and "$"
// for the currency symbol or, when the formula is set, the formula.
struct ConsolidateColumns {
    // A number belongs in one entry only: ColumnsOf returns the first match, so a second entry for
    // it would have no effect.
    std::initializer_list<int> attributes;
    // A leading "!" asks for a forced sum and is cut off before the name is used.
    std::initializer_list<const char16_t*> columns;
};

// Consolidate attribute 7 has no entry because its column depends on the field's user-defined
// type; BuildRequiredFieldList handles it before looking here.
const ConsolidateColumns kConsolidateColumns[] = {
    {{3}, {u"$"}},
    {{11, 15}, {u"billable_hours", u"est_billable_hours", u"year", u"month", u"userid"}},
    {{12}, {u"home_billable_amount", u"billable_hours"}},
    {{13}, {u"home_billable_amount", u"billable_hours", u"non_billable_hours"}},
    {{14}, {u"home_billable_amount", u"billable_hours", u"non_billable_hours", u"time_off_hours"}},
    {{16}, {u"!total_hours", u"estimatedhours", u"taskid", u"billingmethod", u"clientid"}},
    {{17}, {u"!total_hours", u"estimatedhours", u"projectid", u"billingmethod", u"clientid"}},
    {{18, 21, 22, 27, 28, 29, 31}, {u"taskid", u"billingmethod", u"clientid"}},
    {{19, 23, 24, 25, 26, 30}, {u"projectid", u"billingmethod", u"clientid"}},
    {{20}, {u"est_billable_hours", u"year", u"month", u"userid"}},
    {{32, 33, 34}, {u"taskid", u"@", u"billingmethod", u"clientid"}},
    {{41}, {u"reportperiodid", u"UserGroupId"}},
    {{42}, {u"reportperiodid", u"ApproverId", u"UserGroupId"}},
    {{43},
     {u"entrydate", u"userid", u"tasktimeoffid", u"tasktimeoffname", u"UserGroupId",
      u"cellcomments", u"rowposition", u"billingmethod", u"clientid"}},
    {{44},
     {u"entrydate", u"userid", u"taskid", u"projectroleid", u"usergroupid", u"billingmethod",
      u"clientid"}},
    {{45}, {u"userid"}},
    {{51, 62}, {u"taskname", u"billingmethod", u"clientid"}},
    {{52}, {u"taskname", u"taskid", u"billingmethod", u"clientid"}},
    {{53}, {u"total_hours", u"estimatedhours", u"taskname", u"billingmethod", u"clientid"}},
    {{54},
     {u"costcurrencyid", u"costcurrencysymbol", u"taskname", u"taskid", u"billingmethod",
      u"clientid"}},
    {{55}, {u"$", u"taskname", u"taskid", u"billingmethod", u"clientid"}},
    {{57}, {u"taskid", u"taskname", u"billingmethod", u"clientid"}},
    {{58, 59, 60}, {u"taskid", u"@", u"taskname", u"billingmethod", u"clientid"}},
    {{61},
     {u"entrydate", u"userid", u"taskid", u"projectroleid", u"usergroupid", u"taskname",
      u"billingmethod", u"clientid"}},
    {{1000}, {u"ProfitMargin", u"home_billable_amount", u"projectid"}},
    {{1001}, {u"ProfitMargin", u"home_billable_amount", u"taskid"}},
    {{1002},
     {u"ProfitMargin", u"home_billable_amount", u"taskid", u"projectid", u"userid", u"clientid",
      u"projectroleid"}},
};

// Null means that the attribute needs no columns beyond the field itself, as for 1. The pointer
// refers to the static table and stays valid.
const ConsolidateColumns* ColumnsOf(int consolidate) {
    for (const ConsolidateColumns& entry : kConsolidateColumns)
        for (int attribute : entry.attributes)
            if (attribute == consolidate)
                return &entry;
    return nullptr;
}

// Matters only for a roll-up, where these roots read taskname even if no field lists it.
bool IsRollUpRoot(int root) {
    return root == 1019 || root == 1021 || root == 1044;
}

// Each caller adds its own condition on Cost. IsReportEmpty also applies the result to the mapped
// table itself, so a table mapped at cost 0 needs these columns too.
VSQLQuery MappingCondition(const VReportDefinition& definition) {
    return WhereAnd(WhereAnd(WhereEqual(String(u"RootActionId"), definition.GetRootActionId()),
                             WhereEqual(String(u"Virtual_Table"),
                                        VSQLChar::VSQLCharFromValue(definition.GetVirtualTable()))),
                    WhereEqual(String(u"Enabled"), VSQLBit::VSQLBitFromValue(true)));
}

// The upper-cased column names of a catalogued table or view.
std::set<std::u16string> ColumnsOfTable(ISQLDatabase& database, const String& table) {
    // No Select is called on this row set: it serves only to get at the table's definition.
    VSQLRowSet rows(&database, table.GetText());
    std::set<std::u16string> columns;
    const ISQLRowDefinition* definition = rows.GetFullDefinition();
    for (int i = 0; i < definition->GetFieldCount(); ++i) {
        String name;
        definition->GetFieldName(name, i);
        const String upper = name.ToUpper();
        columns.emplace(upper.GetText(), upper.GetLength());
    }
    return columns;
}

// Upper-cases the name just as ColumnsOfTable did, so "taskid" finds a column catalogued as
// "TaskId". A set filled in any other way would miss matches.
bool Holds(const std::set<std::u16string>& columns, const String& name) {
    const String upper = name.ToUpper();
    return columns.count(std::u16string(upper.GetText(), upper.GetLength())) != 0;
}

// An empty list is satisfied by any table.
bool HoldsAll(const std::set<std::u16string>& columns, const VSQLFieldList& required) {
    for (int i = 0; i < required.GetCount(); ++i)
        if (!Holds(columns, required.GetAt(i).GetName()))
            return false;
    return true;
}

[[noreturn]] void RefuseColumn(const String& column, const String& table) {
    throw VTsHardException(
        555, (String(u"The report column '") + column + u"' is not a column of '" + table + u"'.")
                 .GetText());
}

} // namespace

VSQLFieldListEntry MakeSumFieldEntry(const String& column) {
    return VSQLFieldListEntry(column, AGGREGATE_SUM);
}

// The first call for a column settles its aggregate: a later call returns 0 and changes nothing,
// even with force set. The order in which BuildRequiredFieldList adds columns therefore matters.
int AddRequiredField(const VReportDefinition& definition, VSQLFieldList& fields, VReportRow& added,
                     const String& column, int force) {
    if (added.Has(column))
        return 0;
    added.Set(column, String(u"t"));
    const VReportField* field = definition.FindField(column);
    // A column that is a field of the definition must have attribute 1 to be summed, even when
    // forced. With attribute 1, consolidate 31 gives a sum and 11 a plain column unless forced. A
    // column the definition does not list, such as a companion, is summed only when forced.
    const bool sum =
        field ? field->attribute == 1 && (force || IsSummedConsolidation(field->consolidate))
              : force != 0;
    fields.Add(sum ? MakeSumFieldEntry(column) : VSQLFieldListEntry(column));
    return 1;
}

VSQLFieldList BuildRequiredFieldList(VReportContext& context, const VReportDefinition& definition) {
    VSQLFieldList fields;
    VReportRow added(context.GetSession().GetFormatProvider());
    auto add = [&](const String& column, int force = 0) {
        // Empty names are dropped here, so a field without a formula can pass its empty
        // userFormula for "@" without harm.
        if (column.IsEmpty())
            return;
        AddRequiredField(definition, fields, added, column, force);
    };
    if (definition.IsRollUp()) {
        add(String(u"RollUpReport"));
        add(String(u"isRollUpTask"));
    }
    // A field whose whole name equals the first entry of a row brings in the other two:
    // timesheetperiod also needs startdate and enddate.
    static const char16_t* const kCompanions[][3] = {
        {u"taskname", u"taskname1", u"levelcount"},
        {u"timesheetperiod", u"startdate", u"enddate"},
        {u"approvernameemail", u"approvername", u"approveremail"},
        {u"supervisornameemail", u"supervisorname", u"supervisoremail"},
    };
    // Indexed by the field's format divided by ten: format 32 gives index 3 and so currencysymbol.
    // A null entry needs no currency column.
    static const char16_t* const kCurrencyColumns[] = {nullptr,
                                                       nullptr,
                                                       nullptr,
                                                       u"currencysymbol",
                                                       u"homecurrencysymbol",
                                                       nullptr,
                                                       u"costcurrencysymbol",
                                                       u"payrollcurrencysymbol"};
    for (int i = 0; i < definition.GetFieldCount(); ++i) {
        const VReportField& field = definition.GetField(i);
        // The levels "g:0", "g:1", ... of a multi-level field are all read from column g.
        unsigned int colon = 0;
        // Find leaves the colon's position in colon: for "g:1" that is 1, and Left(1) gives "g".
        // The further levels yield the same name and are added once.
        add(field.name.Find(u':', colon) ? field.name.Left(colon) : field.name);
        for (const auto& [name, first, second] : kCompanions)
            if (field.name.EqualsText(name)) {
                add(String(first));
                add(String(second));
            }
        if (field.userFormula.EqualsText(u"APPEND_ID_TO_ORDERBY"))
            add(String(u"Id"));
        const int tens = field.format / 10;
        // Both bounds are needed before indexing. Division truncates towards zero, so format -5
        // gives 0, a null entry, while -10 gives -1 and is refused here.
        if (tens >= 0 && tens < 8 && kCurrencyColumns[tens])
            add(String(kCurrencyColumns[tens]));
        if (field.consolidate == 7) {
            add(GetObjectKeyColumn(field.userDefinedType));
            continue;
        }
        // For attribute 16, "!total_hours" is added as total_hours with force 1, then the other
        // four as plain columns. Columns the report already has are skipped by AddRequiredField.
        if (const ConsolidateColumns* columns = ColumnsOf(field.consolidate))
            for (const char16_t* column : columns->columns) {
                if (column[0] == u'@')
                    add(field.userFormula);
                else if (column[0] == u'$')
                    add(field.userFormula.IsEmpty() ? String(u"currencysymbol")
                                                    : field.userFormula);
                else if (column[0] == u'!')
                    add(String(column + 1), 1);
                else
                    add(String(column));
            }
    }
    const int root = definition.GetRootActionNumber();
    if (root == 1041)
        add(String(u"rowposition"));
    if (definition.IsRollUp() && IsRollUpRoot(root))
        add(String(u"taskname"));
    return fields;
}

String ChooseReportTable(const VReportDefinition& definition, ISQLDatabase& database,
                         const VSQLFieldList& required) {
    String chosen;
    if (database.GetDBMS() == kAccess) {
        chosen = definition.GetPhysicalTable();
        if (definition.IsRollUp())
            chosen += u"_RU";
    } else {
        VSQLRowSet mappings(&database, u"RpTbMapping");
        const VSQLSortOrder byCost =
            VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"Cost")});
        // Rows come sorted by Cost, so the first table that fits is the cheapest. Cost 0 is
        // excluded because those rows serve IsReportEmpty.
        mappings.Select(WhereAnd(MappingCondition(definition),
                                 WhereGreater(String(u"Cost"), VSQLInt::VSQLIntFromValue(0))),
                        &byCost);
        // Having no mapping at all falls back to the physical table, whereas having mappings of
        // which none fits is an error.
        if (mappings.GetRowCount() == 0) {
            chosen = definition.GetPhysicalTable();
        } else {
            // The loop ends once chosen is filled. Each candidate costs a read of its definition,
            // except with an empty required list, where the first mapping is taken unread.
            for (int i = 0; i < mappings.GetRowCount() && chosen.IsEmpty(); ++i) {
                const String table = mappings.GetRow(i).GetField(u"Physical_Table").ValueString();
                if (required.GetCount() == 0 || HoldsAll(ColumnsOfTable(database, table), required))
                    chosen = table;
            }
            if (chosen.IsEmpty())
                throw VTsHardException(555, u"None of the views can satisfy the report.");
        }
    }
    // The Access and default tables were taken without looking at their columns, so this is their
    // first check.
    CheckReportColumns(database, chosen, &required, nullptr);
    return chosen;
}

// Stops at the first missing column, looking through the fields before the order.
void CheckReportColumns(ISQLDatabase& database, const String& table, const VSQLFieldList* fields,
                        const VSQLSortOrder* order) {
    const std::set<std::u16string> columns = ColumnsOfTable(database, table);
    for (int i = 0; fields && i < fields->GetCount(); ++i)
        if (!Holds(columns, fields->GetAt(i).GetName()))
            RefuseColumn(fields->GetAt(i).GetName(), table);
    for (int i = 0; order && i < order->GetCount(); ++i)
        if (!Holds(columns, order->GetAt(i).GetName()))
            RefuseColumn(order->GetAt(i).GetName(), table);
}

bool IsReportEmpty(const VReportDefinition& definition, ISQLDatabase& database) {
    const VSQLQuery condition = WhereAnd(MappingCondition(definition),
                                         WhereEqual(String(u"Cost"), VSQLInt::VSQLIntFromValue(0)));
    VSQLRowSet mappings(&database, u"RpTbMapping");
    mappings.Select(condition, nullptr, 0, 1);
    // Without a cost-0 mapping nothing is known about the rows, so the report counts as not empty.
    if (mappings.GetRowCount() == 0)
        return false;
    const String table = mappings.GetRow(0).GetField(u"Physical_Table").ValueString();
    VSQLRowSet rows(&database, table.GetText());
    rows.Select(condition, nullptr, 0, 1);
    return rows.GetRowCount() == 0;
}
