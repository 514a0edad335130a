// The exception of the rule and template pages' field readers: a posted field that is absent,
// blank, unparsable or inconsistent. The code is 1300 plus the page error code shown on the
// field (0 invalid entry, 1 undefined, 4 empty required, 6 start after end, 8 duplicate).
#pragma once

#include "base/VException.h"

class QueryProcessException : public virtual VException {
public:
    // fieldName: the field's full name as posted; empty for a field that was not posted, so
    // that the report names no field.
    QueryProcessException(uint16_t code, const Vantrel::String& fieldName)
        : VException(code, u""), m_fieldName(fieldName) {}
    QueryProcessException(const QueryProcessException&) = default;
    ~QueryProcessException() override;

    const Vantrel::String& GetFieldName() const { return m_fieldName; }

private:
    Vantrel::String m_fieldName;
};
