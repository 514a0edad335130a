// Report settings: preferences named by the report's code name ("R_" and the report number),
// a dot and the setting. Saved settings live in SystemPreferences, a user's working values in
// UserPreferences; the report code reads them through the session's preferences.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"
#include "reporting/VReportContext.h"

#include <cstdint>

// The code name of a report number: "R_" and the number.
Vantrel::String ReportCodeName(const VSQLDatum& reportNumber);

// Reads a report setting: code name, ".", setting.
class VReportSettings {
public:
    VReportSettings(IReportSession& session, const Vantrel::String& codeName)
        : m_session(session), m_prefix(codeName + u".") {}
    Vantrel::String Get(const Vantrel::String& setting) const;
    int GetInt(const Vantrel::String& setting) const;
    void Set(const Vantrel::String& setting, const Vantrel::String& value);
    Vantrel::String Name(const Vantrel::String& setting) const { return m_prefix + setting; }

private:
    IReportSession& m_session;
    Vantrel::String m_prefix;
};

// Copies the user's settings of the source report to the target report's saved settings
// (when toSystem is set), each replaced by the override field of its setting's name; override
// fields for settings the source lacks are written too.
void CopyReportSettings(VReportContext& context, uint32_t userId, const VSQLDatum& sourceNumber,
                        const VSQLDatum& targetNumber, bool toSystem, VReportFormFields overrides);
// Makes the user's settings of the report the saved ones (when toSystem is set) and removes
// every user's working values of the report.
void PublishReportSettings(VReportContext& context, uint32_t userId, const VSQLDatum& number,
                           bool toSystem);
// Gives the user each saved setting of the report that the user has no value of yet, so a
// report runs from its saved settings until the user changes them.
void StartReportSettings(VReportContext& context, const Vantrel::String& codeName);
// Removes the saved settings and the user's values of the report named by the page variable
// "reportcodename".
void DeleteReportSettings(VReportContext& context);
// The same for the report of the code name (nothing for an empty one).
void DeleteReportSettings(VReportContext& context, const Vantrel::String& codeName);

// The names of the table's rows (of the user, when userId is given) whose Name starts with
// the code name and a dot, matched literally and without regard to case, with their values.
std::vector<VReportFormField> SelectReportSettingRows(ISQLDatabase& database, const char16_t* table,
                                                      const Vantrel::String& codeName,
                                                      const uint32_t* userId);
