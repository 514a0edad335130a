#include "base/Exception.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLRowSet.h"
#include "reporting/VReportContext.h"
#include "reporting/VReportDefinition.h"
#include "reporting/VReportFilters.h"

#include <vector>

using Vantrel::String;

namespace {

const char16_t* const kDateOptions[] = {u"optDateRange",
                                        u"optGeneralDateRange",
                                        u"optGeneralDateRange_entrydate",
                                        u"optGeneralDateRange_expensedate",
                                        u"optGeneralDateRange_savedon",
                                        u"optGeneralDateRange_intersect",
                                        u"optEntireProjectOrPartialProject_DateRange",
                                        u"optEntireProjectOrDateRangeOrTimesheetPeriod",
                                        u"optActiveSubstituteUsersOrDateRange"};

bool IsDateOption(const String& name) {
    for (const char16_t* option : kDateOptions)
        if (name.EqualsText(option))
            return true;
    return false;
}

// Whether the option's mode puts its date range in use.
bool UsesDateRange(const VReportFilterValues& values, const String& filter) {
    if (filter.EqualsText(u"optDateRange"))
        return true;
    if (filter.EqualsText(u"optEntireProjectOrPartialProject_DateRange") ||
        filter.EqualsText(u"optEntireProjectOrDateRangeOrTimesheetPeriod"))
        return values.Get(u"optEntireProjectOrPartialProject").EqualsText(u"PartialProject");
    if (filter.EqualsText(u"optActiveSubstituteUsersOrDateRange"))
        return values.Get(u"optActiveSubstituteUsersOrDateRange").EqualsText(u"DateRange");
    return values.Get(u"optDateRangeOrTimesheetPeriod").EqualsText(u"DateRange");
}

// The advanced user-group settings of a report.
class AdvancedUserGroups {
public:
    AdvancedUserGroups(IReportSession& session, const String& codeName)
        : m_session(session), m_prefix(codeName + u".AdvancedFilter.UserGroup.group_") {}
    String Name(int group, const char16_t* part) const {
        return m_prefix + Vantrel::FormatString(u"%i", group) + u"_" + part;
    }
    String Name(int group, int entry, const char16_t* part) const {
        return m_prefix + Vantrel::FormatString(u"%i_%i_", group, entry) + part;
    }
    String CountName() const { return m_prefix + u"count"; }
    int Read(const String& name) const { return ReadReportInteger(m_session.GetPreference(name)); }
    void Remove(const String& name) { m_session.SetPreference(name, String()); }

private:
    IReportSession& m_session;
    String m_prefix;
};

bool Exists(ISQLDatabase& database, const char16_t* table, int id) {
    VSQLRowSet rows(&database, table);
    rows.Select(
        WhereEqual(String(u"Id"), VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(id))),
        nullptr, 0, 1);
    return rows.GetRowCount() > 0;
}

// False when an entry names a user group set or group that does not exist. Without any user
// group set the settings are removed instead.
bool CheckAdvancedUserGroups(VReportContext& context, const String& codeName) {
    AdvancedUserGroups groups(context.GetSession(), codeName);
    const int groupCount = groups.Read(groups.CountName());
    ISQLDatabase& database = context.GetDatabase();
    VSQLRowSet sets(&database, u"UserGroupSet");
    sets.Select(nullptr, nullptr, 0, 1);
    if (sets.GetRowCount() == 0) {
        groups.Remove(groups.CountName());
        for (int g = 0; g < groupCount; ++g) {
            const int entries = groups.Read(groups.Name(g, u"count"));
            for (int i = 0; i < entries; ++i)
                for (const char16_t* part : {u"usergroupsetid", u"usergroupid", u"andor"})
                    groups.Remove(groups.Name(g, i, part));
            for (const char16_t* part : {u"name", u"count", u"andor"})
                groups.Remove(groups.Name(g, part));
        }
        return true;
    }
    for (int g = 0; g < groupCount; ++g) {
        const int entries = groups.Read(groups.Name(g, u"count"));
        for (int i = 0; i < entries; ++i)
            if (!Exists(database, u"UserGroupSet",
                        groups.Read(groups.Name(g, i, u"usergroupsetid"))) ||
                !Exists(database, u"UserGroup", groups.Read(groups.Name(g, i, u"usergroupid"))))
                return false;
    }
    return true;
}

} // namespace

bool ValidateReportFilters(VReportContext& context, const VReportDefinition& definition,
                           String& errorField, String& errorMessage) {
    const String codeName = definition.GetCodeName();
    std::vector<String> filters;
    {
        VSQLRowSet rows(&context.GetDatabase(), u"RpFilters");
        rows.Select(WhereEqual(String(u"RootActionId"), definition.GetRootActionId()));
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const VSQLDatum& name = rows.GetRow(i).GetField(u"FilterName");
            filters.push_back(name.IsNull() ? String() : name.ValueString());
        }
    }
    for (const String& filter : filters)
        SetReportFilterDefaults(context, codeName, filter);

    const VReportFilterValues values(context.GetSession(), codeName);
    const VFormatProvider& formats = context.GetSession().GetFormatProvider();
    const auto fail = [&](const char16_t* field, const String& message) {
        errorField = String(field);
        errorMessage = message;
        return false;
    };
    for (const String& filter : filters) {
        if (IsDateOption(filter)) {
            if (!UsesDateRange(values, filter))
                continue;
            VSQLDatum start;
            VSQLDatum end;
            try {
                start = ParseReportDate(values.Get(u"optDateRange.startdate"), &formats,
                                        kReportDateFormat);
            } catch (const Vantrel::Exception&) {
                return fail(u"DR_startdate",
                            context.GetReportText(String(u"Error.ReportFilter.InvalidStartDate")));
            }
            try {
                end = ParseReportDate(values.Get(u"optDateRange.enddate"), &formats,
                                      kReportDateFormat);
            } catch (const Vantrel::Exception&) {
                return fail(u"DR_enddate",
                            context.GetReportText(String(u"Error.ReportFilter.InvalidEndDate")));
            }
            if (start.ValueDate().Compare(end.ValueDate()) > 0)
                return fail(u"DR_startdate",
                            context.GetReportText(String(u"Error.ReportFilter.StartDateGreater")));
        } else if (filter.EqualsText(u"AdvancedUserGroup")) {
            if (!CheckAdvancedUserGroups(context, codeName))
                return fail(u"", String(u"UserGroupSet-UserGroupError"));
        }
    }
    errorField = String();
    errorMessage = String(u"NOERROR");
    return true;
}
