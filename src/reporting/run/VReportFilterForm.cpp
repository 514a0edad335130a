/*
 * Carries a report's filter settings between the posted form and the session preferences named by
 * the code name followed by ".Filter.". CheckPostedReportFilters is meant to run before
 * TakePostedReportFilters, since the first reports a bad date to the user and the second just
 * passes over it. Both directions use the same pair of date conversions, and the filter names of
 * the root report decide which other posted fields are kept.
 */
#include "reporting/run/VReportFilterForm.h"

#include "data/VSQLDatum.h"
#include "data/VSQLRowSet.h"
#include "reporting/VReportContext.h"

#include <cstdio>
#include <vector>

using Vantrel::String;

namespace {

constexpr const char16_t* kDateKeys[] = {u"optDateRange.startdate", u"optDateRange.enddate",
                                         u"optReportPeriod.startdate", u"optReportPeriod.enddate"};
// Accepted for every report, since this key is a setting of its own and need not be among the
// filter names.
constexpr const char16_t* kModeKeys[] = {u"optDateRangeOrTimesheetPeriod"};
// The check boxes of the approval-status filter: each posts its key with "1" when ticked,
// after a hidden "0", so that a box left clear is stored clear.
constexpr const char16_t* kApprovalFilter = u"cbxApprovalStatus";
constexpr const char16_t* kApprovalKeys[] = {u"approvalstatus_open", u"approvalstatus_waiting",
                                             u"approvalstatus_approved",
                                             u"approvalstatus_rejected"};

bool IsApprovalKey(const String& key) {
    for (const char16_t* flag : kApprovalKeys)
        if (key.EqualsText(flag))
            return true;
    return false;
}

bool HasFilter(const std::vector<String>& filters, const char16_t* name) {
    for (const String& filter : filters)
        if (filter.EqualsText(name))
            return true;
    return false;
}

bool IsDateKey(const String& key) {
    for (const char16_t* date : kDateKeys)
        if (key.EqualsText(date))
            return true;
    return false;
}

// The filters of the report's root report, by the report's code name.
std::vector<String> RootFilters(ISQLDatabase& database, const String& codeName) {
    VSQLRowSet reports(&database, u"Action_RpExtension");
    reports.Select(WhereEqual(String(u"ReportCodeName"), VSQLChar::VSQLCharFromValue(codeName)),
                   nullptr, 0, 1);
    std::vector<String> names;
    // An unknown code name gives no filters, so only the date and mode keys can then be stored.
    if (reports.GetRowCount() == 0)
        return names;
    VSQLRowSet filters(&database, u"RpFilters");
    filters.Select(
        WhereEqual(String(u"RootActionId"), reports.GetRow(0).GetField(u"RootActionId")));
    for (int i = 0; i < filters.GetRowCount(); ++i) {
        const VSQLDatum& name = filters.GetRow(i).GetField(u"FilterName");
        if (!name.IsNull())
            names.push_back(name.ValueString());
    }
    return names;
}

// The caller checks the length first: from + count must not pass the end of text.
bool Digits(const std::u16string_view text, size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    return true;
}

} // namespace

String ReportDateOfField(const String& field) {
    const String trimmed = field.Trim();
    const std::u16string_view text = trimmed.GetView();
    // The fixed positions matter because the pieces are cut out by index below: "2024-03-09"
    // becomes "DMY:09/03/2024".
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-' || !Digits(text, 0, 4) ||
        !Digits(text, 5, 2) || !Digits(text, 8, 2))
        return String();
    const String stored =
        String(u"DMY:") + trimmed.Mid(8, 2) + u"/" + trimmed.Mid(5, 2) + u"/" + trimmed.Left(4);
    // Reading the result back catches days that do not exist: "2023-02-30" has the right shape,
    // but either fails to parse or comes back as another date, so it gives empty.
    return FieldOfReportDate(stored).Equals(trimmed) ? stored : String();
}

String FieldOfReportDate(const String& stored) {
    if (stored.Trim().IsEmpty())
        return String();
    try {
        const VSQLDatum date = ParseReportDate(stored, nullptr, kReportDateFormat);
        return date.Format(u"%Y-%m-%d");
    } catch (const Vantrel::Exception&) {
        return String(); // not a date: the form shows none
    }
}

void TakePostedReportFilters(VReportContext& context, const String& codeName) {
    const std::vector<String> filters = RootFilters(context.GetDatabase(), codeName);
    IReportSession& session = context.GetSession();
    const String prefix = codeName + u".Filter.";
    for (const auto& [key, value] : context.GetFormGroup(String(u"Filter."))) {
        if (IsDateKey(key)) {
            // Empty leaves the report to its default dates; a text that is no date is never
            // stored, where the next run would fail on it.
            const String stored = ReportDateOfField(value);
            // Three outcomes: a date is stored converted, a blank field clears the setting, and
            // any other text leaves the earlier setting as it was.
            if (!stored.IsEmpty() || value.Trim().IsEmpty())
                session.SetPreference(prefix + key, stored);
            continue;
        }
        if (IsApprovalKey(key)) {
            // Dropped when the report lacks the filter; otherwise everything but "1" is stored as
            // "0".
            if (HasFilter(filters, kApprovalFilter))
                session.SetPreference(prefix + key, String(value == u"1" ? u"1" : u"0"));
            continue;
        }
        // Other fields must match a mode key or a filter name exactly; the rest are ignored, so a
        // posted form cannot add settings under other names.
        bool known = false;
        for (const char16_t* mode : kModeKeys)
            known = known || key.EqualsText(mode);
        for (const String& filter : filters)
            known = known || key.Equals(filter);
        if (known)
            session.SetPreference(prefix + key, value);
    }
}

bool CheckPostedReportFilters(VReportContext& context, const String& codeName, String& errorField,
                              String& error) {
    struct Bound {
        const char16_t* key;
        const char16_t* field;
        const char16_t* invalid;
        String date; // yyyy-mm-dd, empty when none
    };
    Bound bounds[] = {
        {u"optDateRange.startdate", u"DR_startdate", u"Error.ReportFilter.InvalidStartDate",
         String()},
        {u"optDateRange.enddate", u"DR_enddate", u"Error.ReportFilter.InvalidEndDate", String()}};
    // Kept in a local because value points into it during the loop below.
    const VReportFormFields posted = context.GetFormGroup(String(u"Filter."));
    for (Bound& bound : bounds) {
        const String* value = nullptr;
        // If a key occurs more than once, the last one counts.
        for (const auto& [key, text] : posted)
            if (key.EqualsText(bound.key))
                value = &text;
        if (!value) {
            // A date that was not posted stays as stored, so the range is checked as it would
            // stand after saving; a stored text that is no date counts as no bound.
            bound.date = FieldOfReportDate(
                context.GetSession().GetPreference(codeName + u".Filter." + bound.key));
            continue;
        }
        // Posted blank leaves this side of the range open, and the stored date is not used.
        if (value->Trim().IsEmpty())
            continue;
        bound.date = ReportDateOfField(*value);
        if (bound.date.IsEmpty()) {
            errorField = String(bound.field);
            error = context.GetReportText(String(bound.invalid));
            return false;
        }
        // The converted form served only as a test; the year-first text is kept because day-first
        // dates would compare wrongly.
        bound.date = value->Trim();
    }
    // yyyy-mm-dd compares as text.
    if (!bounds[0].date.IsEmpty() && !bounds[1].date.IsEmpty() &&
        bounds[0].date.Compare(bounds[1].date) > 0) {
        // Only a start after the end is an error; the same day for both is a valid range.
        errorField = String(u"DR_startdate");
        error = context.GetReportText(String(u"Error.ReportFilter.StartDateGreater"));
        return false;
    }
    errorField.Clear();
    error.Clear();
    return true;
}

void SetReportFilterPageValues(VReportContext& context, const String& codeName) {
    IReportSession& session = context.GetSession();
    const String prefix = codeName + u".Filter.";
    for (const char16_t* key : {u"optDateRange.startdate", u"optDateRange.enddate"})
        context.SetReportVariable(String(u"Filter.") + key,
                                  FieldOfReportDate(session.GetPreference(prefix + key)));
    context.SetReportVariable(String(u"Filter.optUser"),
                              session.GetPreference(prefix + u"optUser"));
    const bool approval = HasFilter(RootFilters(context.GetDatabase(), codeName), kApprovalFilter);
    context.SetReportVariable(String(u"Filter.") + kApprovalFilter, String(approval ? u"1" : u""));
    // A status never stored and a stored "0" both give an empty value, and without the filter even
    // a stored "1" does.
    for (const char16_t* key : kApprovalKeys)
        context.SetReportVariable(
            String(u"Filter.") + key,
            String(approval && session.GetPreference(prefix + key) == u"1" ? u"1" : u""));
}
