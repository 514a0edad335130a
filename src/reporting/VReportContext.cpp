/*
 * Gives report code one access point to the page variables, the posted form, the preferences and
 * the response, and adds the small conversions that go with them. VReportContext forwards
 * variable, preference and language calls to the objects passed to its constructor, and keeps the
 * form fields and the output function itself. The free functions turn stored text into type codes,
 * key columns, dates and integers, or read system preferences through the context. Several lookups
 * answer unknown input with a neutral value (an empty text, -1 or null) instead of an exception.
 */
#include "reporting/VReportContext.h"

#include "base/AsciiText.h"
#include "base/VStringPairSet.h"
#include "business/base/VBLClock.h"
#include "data/VFormatProvider.h"

#include <cctype>

using Vantrel::String;

// The database, session and variables are kept as references and must outlive the context; form
// and output are moved in and belong to it.
VReportContext::VReportContext(ISQLDatabase& database, IReportSession& session,
                               VStringPairSet& variables, VReportFormFields form, Output output)
    : m_database(database), m_session(session), m_variables(variables), m_form(std::move(form)),
      m_output(std::move(output)) {}

// The caller cannot tell an unset variable from one set to an empty text.
String VReportContext::GetReportVariable(const String& name) const {
    const String* value = m_variables.FindValue(name);
    return value ? *value : String();
}

void VReportContext::SetReportVariable(const String& name, const String& value) {
    m_variables.Set(name, value);
}

String VReportContext::GetReportCodeName() const {
    return GetReportVariable(String(u"reportcodename"));
}

String VReportContext::GetReportOutputFormat() const {
    return GetReportVariable(String(u"outputformat"));
}

String VReportContext::GetReportTypeText() const {
    return GetReportVariable(String(u"reporttype"));
}

String VReportContext::GetReportSystemPreference(const String& name) const {
    return m_session.GetSystemPreference(m_database, name);
}

String VReportContext::GetReportText(const String& key) const {
    return m_session.GetLanguageText(key);
}

const String* VReportContext::GetFormValue(const String& name) const {
    const String* found = nullptr;
    // There is no early exit, because a later field of the same name must replace an earlier hit.
    // The pointer leads into m_form, so it must not be used after the context is gone.
    for (const auto& [fieldName, value] : m_form)
        if (fieldName.Equals(name))
            found = &value;
    return found;
}

VReportFormFields VReportContext::GetFormGroup(const String& prefix) const {
    VReportFormFields group;
    const std::u16string_view start(prefix.GetText(), prefix.GetLength());
    for (const auto& [name, value] : m_form) {
        const std::u16string_view text(name.GetText(), name.GetLength());
        // A field named exactly like the prefix is left out, as nothing would remain of its name.
        // With prefix "Field." a posted "field.task" comes back as "task", since the comparison
        // ignores case.
        if (text.size() > start.size() && Vantrel::Ascii::StartsWithNoCase(text, start))
            group.emplace_back(name.MidToEnd(prefix.GetLength()), value);
    }
    return group;
}

void VReportContext::WriteOutput(std::string_view bytes) {
    // A context built without an output function drops the bytes.
    if (m_output)
        m_output(bytes);
}

int GetReportTypeCode(const String& text) {
    // The position in this array is the returned code, so its order has to match ReportTypeCode:
    // "PT" at position 7 is REPORT_PT.
    static const char16_t* const names[] = {u"GR", u"GR2", u"IR",          u"IR2",
                                            u"RD", u"RD2", u"UserDefined", u"PT"};
    for (int code = 0; code < 8; ++code)
        if (text.EqualsText(names[code]))
            return code;
    return -1;
}

String GetObjectKeyColumn(const String& objectType) {
    static const char16_t* const types[][2] = {
        {u"client", u"clientid"},
        {u"department", u"departmentid"},
        {u"employeetype", u"employeetypeid"},
        {u"expenseentry", u"expenseentryid"},
        {u"task", u"taskid"},
        {u"reportperiod", u"reportperiodid"},
        {u"tasktimesheet", u"tasktimesheetid"},
        {u"timesheetentry", u"timesheetentryid"},
        {u"user", u"userid"},
    };
    for (const auto& [type, column] : types)
        if (objectType.EqualsText(type))
            return String(column);
    return String();
}

VSQLDatum ParseReportDate(const String& text, const VFormatProvider* provider,
                          const char16_t* format) {
    VSQLDate date;
    const String trimmed = text.Trim();
    if (trimmed.IsEmpty()) {
        date.SetValue(VBLClock::Today());
        return date;
    }
    const VFormatProvider defaults;
    const VFormatProvider& formats = provider ? *provider : defaults;
    if (format)
        date.FromTextWithFormatAndProvider(trimmed.GetText(), format, formats, 1);
    else
        date.FromTextWithProvider(trimmed.GetText(), formats, 1);
    return date;
}

String FormatReportDate(const VSQLDatum& date) {
    return date.Format(kReportDateFormat);
}

int ReadReportInteger(const String& text) {
    const char16_t* p = text.GetText();
    while (*p == u' ' || (*p >= 9 && *p <= 13))
        ++p;
    // One sign at most is read and no space may follow it: "- 5" gives 0.
    bool negative = false;
    if (*p == u'+' || *p == u'-')
        negative = *p++ == u'-';
    long long value = 0;
    // Digits are no longer added once value reaches 2147483648, so even a very long text cannot
    // overflow it; the rest are only skipped. The clamps below bring the result into range:
    // "99999999999" gives 2147483647, while "-2147483648" comes back exactly.
    for (; *p >= u'0' && *p <= u'9'; ++p)
        if (value < 2147483648LL)
            value = value * 10 + (*p - u'0');
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        return 2147483647;
    if (value < -2147483647LL - 1)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

VSQLQuery WhereValuesNotEqual(const VSQLDatum& left, const VSQLDatum& right) {
    return VSQLQuery::VSQLQueryFromOperator(QUERY_NOT_EQUAL, VSQLQuery::VSQLQueryFromValue(left),
                                            VSQLQuery::VSQLQueryFromValue(right));
}

String GetUserReportActionType(const VReportContext& context) {
    return context.GetReportSystemPreference(String(u"UserPrefs.Report.UserReportActionType"));
}

// Anything but "1", an empty preference included, counts as not hidden.
bool IsBillingInformationHidden(const VReportContext& context) {
    return context.GetReportSystemPreference(String(u"HideBillingInformation")).EqualsText(u"1");
}

void SetReportDisplayVariables(VReportContext& context) {
    for (const char16_t* name : {u"Report.ShowInterleavedColor", u"Report.CommentWrapLen"})
        context.SetReportVariable(String(name), context.GetReportSystemPreference(String(name)));
}

String WriteCsvPreamble(VReportContext& context) {
    // A byte order mark works only at the very start of a file, so this has to run before other
    // output is written.
    if (context.GetReportSystemPreference(String(u"CSV.Unicode")).EqualsText(u"1"))
        context.WriteOutput("\xEF\xBB\xBF");
    return String();
}
