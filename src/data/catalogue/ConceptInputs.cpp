#include "data/catalogue/ConceptInputs.h"

#include "data/VSQLRowSet.h"
#include "data/VSQLTable.h"

namespace ConceptHandlers {

ConceptInputs::ConceptInputs(const VSQLRowSet& rows, const VSQLQuery* condition) {
    if (condition)
        condition->GetEqualityPairs(*rows.GetTable(), m_names, m_values);
}

const VSQLDatum* ConceptInputs::Find(const char16_t* name) const {
    for (unsigned int i = m_names.GetCount(); i-- > 0;)
        if (m_names.Get(i)->EqualsText(name))
            return m_values.Get(i);
    return nullptr;
}

VSQLDatum ConceptInputs::Value(const char16_t* name) const {
    const VSQLDatum* value = Find(name);
    return value ? *value : VSQLDatum();
}

Vantrel::String ConceptInputs::Text(const char16_t* name) const {
    const VSQLDatum* value = Find(name);
    return value && !value->IsNull() ? value->Format() : Vantrel::String();
}

} // namespace ConceptHandlers
