/*
 * Passes each read and write of a report's filter values straight to the session's preferences and
 * keeps only the name prefix itself, so the session must outlive the object.
 */
#include "reporting/IReportSession.h"
#include "reporting/VReportFilters.h"

using Vantrel::String;

VReportFilterValues::VReportFilterValues(IReportSession& session, const String& codeName)
    : m_session(session), m_prefix(codeName + u".Filter.") {}

String VReportFilterValues::Get(const char16_t* key) const {
    return m_session.GetPreference(m_prefix + key);
}

void VReportFilterValues::Set(const char16_t* key, const String& value) {
    m_session.SetPreference(m_prefix + key, value);
}

bool VReportFilterValues::IsOn(const char16_t* key) const {
    return Get(key).EqualsText(u"1");
}
