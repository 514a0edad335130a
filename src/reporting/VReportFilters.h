// The filter options of a report: their stored values (user preferences named by the report's
// code name, ".Filter." and the option's key), their defaults, the query condition each option
// yields on the report's table, and the validation of a report's filters before a run.
#pragma once

#include "base/StringT.h"
#include "data/VSQLQuery.h"

class IReportSession;
class ISQLDatabase;
class VReportContext;
class VReportDefinition;

// Gives the option's keys their defaults where the user has no value yet and rewrites its
// stored dates in the stored form. A stored date that does not parse is left as it is, for
// the validation to report.
void SetReportFilterDefaults(VReportContext& context, const Vantrel::String& codeName,
                             const Vantrel::String& filterName);
// The option's condition on the report's table, its values bound; empty when the option
// restricts nothing. Reads preferences only. A stored date that does not parse raises the data
// layer's parse exception.
VSQLQuery GetReportFilterCondition(VReportContext& context, const Vantrel::String& codeName,
                                   const Vantrel::String& filterName);
// Completes every filter of the report (its RpFilters rows) with its defaults, then checks the
// date ranges in use and the advanced user-group entries. False at the first error, with the
// error field and message; true with an empty field and "NOERROR".
bool ValidateReportFilters(VReportContext& context, const VReportDefinition& definition,
                           Vantrel::String& errorField, Vantrel::String& errorMessage);

// The stored values of one report's filters.
class VReportFilterValues {
public:
    VReportFilterValues(IReportSession& session, const Vantrel::String& codeName);
    Vantrel::String Get(const char16_t* key) const;
    void Set(const char16_t* key, const Vantrel::String& value);
    bool IsSet(const char16_t* key) const { return !Get(key).IsEmpty(); }
    bool IsOn(const char16_t* key) const;

private:
    IReportSession& m_session;
    Vantrel::String m_prefix;
};
