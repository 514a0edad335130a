// The per-call context of a report page module: the company database, the session (user,
// preferences, language, system preferences), the posted form, the page variables and the
// response. The module's wrapper builds it on its stack; it owns nothing.
//
// Also the small shared services of the report code: report type codes, object key columns,
// the reading of stored dates and numbers, and the system-wide report settings.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"
#include "data/VSQLQuery.h"
#include "reporting/IReportSession.h"

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

class ISQLDatabase;
class VStringPairSet;

// A posted field as the report code reads it: its name and value.
using VReportFormField = std::pair<Vantrel::String, Vantrel::String>;
using VReportFormFields = std::vector<VReportFormField>;

class VReportContext {
public:
    using Output = std::function<void(std::string_view bytes)>;

    VReportContext(ISQLDatabase& database, IReportSession& session, VStringPairSet& variables,
                   VReportFormFields form = {}, Output output = {});

    ISQLDatabase& GetDatabase() const { return m_database; }
    IReportSession& GetSession() const { return m_session; }

    // The page variable's value; empty when it is not set.
    Vantrel::String GetReportVariable(const Vantrel::String& name) const;
    void SetReportVariable(const Vantrel::String& name, const Vantrel::String& value);
    Vantrel::String GetReportCodeName() const;
    Vantrel::String GetReportOutputFormat() const;
    Vantrel::String GetReportTypeText() const;

    Vantrel::String GetReportSystemPreference(const Vantrel::String& name) const;
    // The user's language text of the key.
    Vantrel::String GetReportText(const Vantrel::String& key) const;

    // The posted value of the last field of that name, or null when it was not posted.
    const Vantrel::String* GetFormValue(const Vantrel::String& name) const;
    // The posted fields whose names start with the prefix, with the prefix taken off, in the
    // order posted.
    VReportFormFields GetFormGroup(const Vantrel::String& prefix) const;

    void WriteOutput(std::string_view bytes);

private:
    ISQLDatabase& m_database;
    IReportSession& m_session;
    VStringPairSet& m_variables;
    VReportFormFields m_form;
    Output m_output;
};

// --- Report types ---
enum ReportTypeCode : int {
    REPORT_GR = 0,
    REPORT_GR2 = 1,
    REPORT_IR = 2,
    REPORT_IR2 = 3,
    REPORT_RD = 4,
    REPORT_RD2 = 5,
    REPORT_USERDEFINED = 6,
    REPORT_PT = 7,
};
// The code of a type text (case ignored); -1 for any other text.
int GetReportTypeCode(const Vantrel::String& text);

// The key column of an object type ("client" gives "clientid"); empty for any other type.
Vantrel::String GetObjectKeyColumn(const Vantrel::String& objectType);

// The date format of dates stored in settings and filter values.
inline constexpr const char16_t* kReportDateFormat = u"DMY:%d/%m/%Y";

// The trimmed text as a date under the format (null: the provider's date format); an empty
// text is today (the business clock). A text that does not parse raises the data layer's
// parse exception.
VSQLDatum ParseReportDate(const Vantrel::String& text, const VFormatProvider* provider,
                          const char16_t* format);
// The date written in the stored form.
Vantrel::String FormatReportDate(const VSQLDatum& date);

// A stored number: leading white space, an optional sign and the digits up to the first
// other character; 0 when there are none.
int ReadReportInteger(const Vantrel::String& text);

// Two constants compared with "<>".
VSQLQuery WhereValuesNotEqual(const VSQLDatum& left, const VSQLDatum& right);

// --- System-wide report settings ---
Vantrel::String GetUserReportActionType(const VReportContext& context);
bool IsBillingInformationHidden(const VReportContext& context);
// Copies "Report.ShowInterleavedColor" and "Report.CommentWrapLen" into the page variables.
void SetReportDisplayVariables(VReportContext& context);
// The body of csvpreamble: the UTF-8 byte order mark when "CSV.Unicode" is "1". Returns the
// next page (always empty).
Vantrel::String WriteCsvPreamble(VReportContext& context);
