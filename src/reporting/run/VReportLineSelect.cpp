#include "reporting/run/VReportLineSelect.h"

#include "base/VPointerArray.h"
#include "data/ISQLRowDefinition.h"
#include "data/VSQLDatum.h"
#include "data/VSQLDialect.h"

#include <initializer_list>

using Vantrel::String;

namespace {

// The view's columns that belong to the sheet line; every entry of a line has the same.
constexpr std::initializer_list<const char16_t*> kLineColumns = {
    u"userid",    u"username",    u"departmentid",  u"departmentname",
    u"projectid", u"projectname", u"clientid",      u"clientname",
    u"taskid",    u"taskname",    u"approvalstatus"};
// The view's columns that a line's sum gives when they are summed.
constexpr std::initializer_list<const char16_t*> kSummedColumns = {u"hours", u"billable_hours",
                                                                   u"non_billable_hours"};

// The columns of the view's body, the hours summed per line inside the range first. Written
// after the view: a column here is that column there.
constexpr const char16_t* kSelectBeforeRange =
    u"SELECT tt.Id AS tasktimesheetid, rp.UserId AS userid, "
    u"u.FirstName || COALESCE(' ' || u.LastName, '') AS username, "
    u"rp.UnitId AS departmentid, d.Name AS departmentname, "
    u"t.ProjectId AS projectid, pt.Name AS projectname, "
    u"tt.ClientId AS clientid, cu.Name AS clientname, "
    u"t.Id AS taskid, t.Name AS taskname, "
    u"s.hours AS hours, "
    u"CASE WHEN tt.Billable <> 0 THEN s.hours ELSE 0 END AS billable_hours, "
    u"CASE WHEN tt.Billable <> 0 THEN 0 ELSE s.hours END AS non_billable_hours, "
    u"rp.ApprovalStatus AS approvalstatus "
    u"FROM (SELECT TaskTimesheetId, SUM(Duration) AS hours FROM TimesheetEntry WHERE ";
constexpr const char16_t* kSelectAfterRange = u" GROUP BY TaskTimesheetId) s "
                                              u"JOIN TaskTimesheet tt ON tt.Id = s.TaskTimesheetId "
                                              u"JOIN ReportPeriod rp ON rp.Id = tt.ReportPeriodId";
constexpr const char16_t* kSelectAfterPeriods =
    u" JOIN UserInfo u ON u.Id = rp.UserId "
    u"JOIN Task t ON t.Id = tt.TaskId "
    u"LEFT JOIN Unit d ON d.Id = rp.UnitId "
    u"LEFT JOIN Task pt ON pt.ProjectId = t.ProjectId AND pt.Id = pt.RootId "
    u"LEFT JOIN Unit cu ON cu.Id = tt.ClientId";

bool IsOneOf(const String& name, std::initializer_list<const char16_t*> names) {
    for (const char16_t* candidate : names)
        if (name.EqualsText(candidate))
            return true;
    return false;
}

// The fields a condition names on its own table; the field and condition of a sub-select's
// other table are not its.
std::vector<String> FieldsOf(const VSQLQuery& condition) {
    std::vector<String> fields;
    bool subField = false;
    for (unsigned int i = 0; i < condition.GetCount(); ++i) {
        const VSQLQueryToken& token = condition.GetToken(i);
        if (token.GetKind() == QUERY_TABLE) {
            subField = true;
        } else if (token.GetKind() == QUERY_FIELD) {
            if (!subField)
                fields.push_back(token.GetName());
            subField = false;
        }
    }
    return fields;
}

bool AllOf(const std::vector<String>& fields, std::initializer_list<const char16_t*> names) {
    for (const String& field : fields)
        if (!IsOneOf(field, names))
            return false;
    return true;
}

// The periods that can hold an entry the range takes: an entry lies inside its sheet's period,
// so an entry on or after a day is of a period that ends on or after it, one before a day of a
// period that starts before it. Only an AND of comparisons of the date with values is read so;
// for any other range the periods are not restricted. Appends the values of the text's markers.
// PostgreSQL is also given the periods as a sub-select on the line's period: estimating the
// lines of the range far too many, it would otherwise hash every sheet line of the company
// rather than read the periods' lines by their index.
String PeriodsOf(const VSQLQuery& range, bool subSelect, std::vector<const VSQLDatum*>& values) {
    String text;
    String periods;
    std::vector<const VSQLDatum*> taken;
    const unsigned int count = range.GetCount();
    for (unsigned int i = 0; i < count; ++i) {
        const int kind = range.GetKindAt(i);
        if (kind == QUERY_AND)
            continue;
        if (i + 2 >= count || range.GetKindAt(i + 1) != QUERY_FIELD ||
            range.GetKindAt(i + 2) != QUERY_VALUE || range.GetToken(i + 2).GetValue().IsNull())
            return String();
        const VSQLDatum* value = &range.GetToken(i + 2).GetValue();
        const auto add = [&](const char16_t* term) {
            text += u" AND rp.";
            text += term;
            periods += periods.IsEmpty() ? u"" : u" AND ";
            periods += term;
            taken.push_back(value);
        };
        switch (kind) {
        case QUERY_GREATER_EQUAL:
            add(u"EndDate >= ?");
            break;
        case QUERY_GREATER:
            add(u"EndDate > ?");
            break;
        case QUERY_LESS:
            add(u"StartDate < ?");
            break;
        case QUERY_LESS_EQUAL:
            add(u"StartDate <= ?");
            break;
        case QUERY_EQUAL:
            add(u"StartDate <= ?");
            add(u"EndDate >= ?");
            break;
        default:
            return String();
        }
        i += 2;
    }
    if (text.IsEmpty())
        return text;
    values.insert(values.end(), taken.begin(), taken.end());
    if (subSelect) {
        text += u" AND tt.ReportPeriodId IN (SELECT Id FROM ReportPeriod WHERE ";
        text += periods;
        text += u")";
        values.insert(values.end(), taken.begin(), taken.end());
    }
    return text;
}

// Points at the condition's values without owning them.
class BorrowedValues : public VPointerArray {
public:
    BorrowedValues() : VPointerArray(8, 8) {}
    ~BorrowedValues() override { RemoveAll(); }
    void DestroyElement(void*) override {}
};

} // namespace

VReportLineSelect::VReportLineSelect(ISQLDatabase& database, const String& table,
                                     const VSQLFieldList& fields, const VSQLSortOrder& order,
                                     const std::vector<VSQLQuery>& terms) {
    const int dbms = database.GetDBMS();
    if (!table.EqualsText(u"Rp_V_TimeEntries") || (dbms != DBMS_SQLITE && dbms != DBMS_POSTGRESQL))
        return;
    // A sum per line answers only a select that sums the hours and groups by line columns.
    bool sums = false;
    for (int i = 0; i < fields.GetCount(); ++i) {
        const VSQLFieldListEntry& field = fields.GetAt(i);
        if (field.GetAggregate() == AGGREGATE_SUM && IsOneOf(field.GetName(), kSummedColumns))
            sums = true;
        else if (field.GetAggregate() != AGGREGATE_NONE || !IsOneOf(field.GetName(), kLineColumns))
            return;
    }
    if (!sums)
        return;
    for (int i = 0; i < order.GetCount(); ++i)
        if (!IsOneOf(order.GetAt(i).GetName(), kLineColumns))
            return;
    // The terms on the entry's date alone restrict the entries summed; the others must be on
    // the line's columns.
    for (const VSQLQuery& term : terms) {
        const std::vector<String> named = FieldsOf(term);
        VSQLQuery& into =
            !named.empty() && AllOf(named, {u"entrydate"}) ? m_entryCondition : m_lineCondition;
        if (&into == &m_lineCondition && !AllOf(named, kLineColumns))
            return;
        into = into.IsEmpty() ? term : WhereAnd(into, term);
    }
    m_entries = std::make_unique<VSQLRowSet>(&database, u"TimesheetEntry");
    BorrowedValues values;
    const String range =
        m_entryCondition.IsEmpty()
            ? String(u"1=1")
            : database.GetDialect().WhereText(database.GetCatalog(), m_entryCondition,
                                              *m_entries->GetFullDefinition(), values);
    for (unsigned int i = 0; i < values.GetCount(); ++i)
        m_derived.values.push_back(static_cast<const VSQLDatum*>(values.GetAt(i)));
    m_derived.select = String(kSelectBeforeRange) + range + kSelectAfterRange +
                       PeriodsOf(m_entryCondition, dbms == DBMS_POSTGRESQL, m_derived.values) +
                       kSelectAfterPeriods;
    m_applies = true;
}
