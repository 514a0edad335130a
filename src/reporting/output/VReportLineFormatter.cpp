#include "reporting/output/VReportLineFormatter.h"

#include "reporting/VReportContext.h"

Vantrel::String VReportLineFormatter::Text(const char16_t* key) const {
    return m_values->GetContext().GetReportText(Vantrel::String(key));
}
