/*
 * Turns a user's pre-filters for a report into one row condition. BuildPrefilterCondition reads
 * the texts and has BuildSecurityCondition translate each into a condition by the keyword it
 * finds, reading the user's units, projects or views from the database as needed. An empty query
 * stands for "no restriction", while a rule that matches nothing must give a condition that is
 * false for every row; the two must not be confused.
 */
#include "reporting/run/VReportPrefilter.h"

#include "base/VPointerArray.h"

#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLDatum.h"
#include "data/VSQLRowSet.h"
#include "reporting/IReportSession.h"
#include "reporting/VReportContext.h"

#include <memory>

using Vantrel::String;

namespace {

// Above this many led projects the condition reads them through a sub-select instead.
constexpr int kMaxListedProjects = 15;

VSQLInt Number(int n) {
    return VSQLInt::VSQLIntFromValue(n);
}

VSQLReference Reference(uint32_t id) {
    return VSQLReference::VSQLReferenceFromValue(id);
}

// The text, already upper-cased, holds the upper-case keyword.
bool Contains(const String& upper, const char16_t* keyword) {
    unsigned int position = 0;
    return upper.Find(keyword, position);
}

// 1 = 0, false for every row: the way to say "no rows", as an empty query would let them all
// through.
VSQLQuery NeverEqual() {
    return WhereValuesEqual(Number(1), Number(0));
}

// 1 <> 1, false for every row like NeverEqual.
VSQLQuery NeverDifferent() {
    return WhereValuesNotEqual(Number(1), Number(1));
}

// column IN (the values of the rows' source column, in the order read); none: null.
std::unique_ptr<VSQLQuery> InListOf(VSQLRowSet& rows, const char16_t* source,
                                    const char16_t* column) {
    // An IN list needs at least one value, so the caller has to decide what no rows mean.
    if (rows.GetRowCount() == 0)
        return nullptr;
    VOwnedRecordArray<VSQLDatum> values;
    for (int i = 0; i < rows.GetRowCount(); ++i)
        values.Add(new VSQLDatum(rows.GetRow(i).GetField(source)));
    return std::make_unique<VSQLQuery>(MakeWhereColumnInList(String(column), values));
}

VSQLQuery MyDepartment(ISQLDatabase& database, uint32_t user) {
    VSQLRowSet units(&database, u"UserUnit");
    units.Select(WhereEqual(String(u"UserId"), Reference(user)), nullptr, 0, 1);
    if (units.GetRowCount() == 0)
        return NeverEqual();
    return WhereEqual(String(u"departmentid"), units.GetRow(0).GetField(u"UnitId"));
}

// ViewAllProjects lifts the restriction, having neither permission shows nothing, and ViewProjects
// alone gives the projects the user leads.
VSQLQuery MyProjects(VReportContext& context, uint32_t user) {
    IReportSession& session = context.GetSession();
    if (session.HasPermission(String(u"ViewAllProjects")))
        return VSQLQuery();
    if (!session.HasPermission(String(u"ViewProjects")))
        return NeverEqual();
    const VSQLQuery led = WhereEqual(String(u"ProjectLeaderId"), Reference(user));
    VSQLRowSet projects(&context.GetDatabase(), u"Project");
    // Asks for one row more than may be listed: 16 rows read are enough to know that the list of
    // 15 is exceeded, without reading the rest.
    projects.Select(led, nullptr, 0, kMaxListedProjects + 1);
    if (projects.GetRowCount() == 0)
        return NeverEqual();
    if (projects.GetRowCount() > kMaxListedProjects)
        return WhereInSelect(String(u"ProjectId"), String(u"Project"), String(u"Id"), led);
    // The pointer is not null here, since the case of no rows has returned above.
    return *InListOf(projects, u"Id", u"ProjectId");
}

VSQLQuery RowsOfView(ISQLDatabase& database, const char16_t* view, const char16_t* userColumn,
                     uint32_t user, const char16_t* source, const char16_t* column) {
    VSQLRowSet rows(&database, view);
    rows.Select(WhereEqual(String(userColumn), Reference(user)));
    const std::unique_ptr<VSQLQuery> in = InListOf(rows, source, column);
    // No rows in the view must hide everything, so the null becomes a false condition and not an
    // empty one.
    return in ? *in : NeverDifferent();
}

} // namespace

VSQLQuery BuildSecurityCondition(VReportContext& context, const String& statement) {
    ISQLDatabase& database = context.GetDatabase();
    const uint32_t user = context.GetSession().GetUserId();
    // Keywords are found in any case and anywhere in the text. The tests run in a fixed order and
    // the first hit decides: a text with both MYUSERID and MYSELF gives the rule of MYUSERID.
    const String upper = statement.ToUpper();
    if (Contains(upper, u"MYDEPARTMENTID"))
        return MyDepartment(database, user);
    if (Contains(upper, u"MYPROJECTID"))
        return MyProjects(context, user);
    if (Contains(upper, u"MYCLIENTPROJECTID"))
        return RowsOfView(database, u"Rp_V_GetMyClientProjects", u"UserId", user, u"ProjectId",
                          u"ProjectId");
    if (Contains(upper, u"MYUSERID"))
        return RowsOfView(database, u"Rp_V_GetMyUsers", u"SupervisorId", user, u"UserId",
                          u"UserId");
    if (Contains(upper, u"MYSELF"))
        return WhereEqual(String(u"UserId"), Reference(user));
    return NeverDifferent();
}

VSQLQuery BuildPrefilterCondition(VReportContext& context, const String& codeName) {
    VSQLRowSet prefilters(&context.GetDatabase(), u"Rp_GetPreFilters");
    prefilters.Select(
        WhereAnd(WhereEqual(String(u"userid"), Reference(context.GetSession().GetUserId())),
                 WhereEqual(String(u"reportcodename"), VSQLChar::VSQLCharFromValue(codeName))));
    VSQLQuery condition;
    if (prefilters.GetRowCount() == 0) {
        condition = NeverDifferent();
    } else {
        for (int i = 0; i < prefilters.GetRowCount(); ++i) {
            const VSQLDatum& field = prefilters.GetRow(i).GetField(u"WhereStmt");
            const String statement = field.IsNull() ? String() : field.ValueString();
            if (statement.IsEmpty())
                continue;
            if (Contains(statement.ToUpper(), u"ALL")) {
                // The loop must end here: an empty condition also means "nothing joined yet"
                // below, so a later pre-filter would put a restriction back.
                condition = VSQLQuery();
                break;
            }
            const VSQLQuery one = BuildSecurityCondition(context, statement);
            // Happens for MYPROJECTID when the user may view all projects; it lifts the other
            // pre-filters just as ALL does.
            if (one.IsEmpty()) {
                condition = VSQLQuery();
                break;
            }
            condition = condition.IsEmpty() ? one : WhereOr(condition, one);
        }
    }
    // Added after the loop and by AND, so it holds even for a user whose pre-filters lift every
    // restriction. The null test is needed because in SQL a comparison with NULL is not true, and
    // rows without an affected field would otherwise drop out.
    if (codeName.EqualsText(u"R_1037") && IsBillingInformationHidden(context)) {
        const String affected(u"FieldAffected");
        const VSQLQuery hidden =
            WhereOr(WhereAnd(WhereNotEqual(affected, VSQLChar::VSQLCharFromValue(u"Billable")),
                             WhereNotEqual(affected, VSQLChar::VSQLCharFromValue(u"ProjectRole"))),
                    WhereIsNull(affected));
        condition = condition.IsEmpty() ? hidden : WhereAnd(condition, hidden);
    }
    return condition;
}
