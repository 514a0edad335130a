// The two variable sets of one notice as two elements, "plain" and then "html", whose
// attributes are the variables: the values for the plain-text body and those for the HTML body
// (already made fit for HTML by whoever filled them). A name may be stored with or without its
// leading "$"; it is given without it.
#pragma once

#include "base/VStringPairSet.h"
#include "base/VVariableList.h"
#include "base/VXmlIterator.h"

#include <memory>

// The two sets of a notice, in ascending order of their names.
struct VNotificationVariables {
    VNotificationVariables() = default;
    // Copies of the sets; null stands for an empty one.
    VNotificationVariables(const VStringPairSet* plainSet, const VStringPairSet* htmlSet);

    VVariableList plain;
    VVariableList html;
};

class VVariableListAdapter : public VXmlIterator {
public:
    explicit VVariableListAdapter(std::shared_ptr<const VNotificationVariables> variables);
    ~VVariableListAdapter() override;

    bool Next() override;
    VCountedPtr<VXmlIterator> GetChildren() override;
    Vantrel::String GetName() override;
    Vantrel::String GetText() override;
    // "$" and the name, else the name; VXMLException 802 when neither is there.
    Vantrel::String GetAttribute(const char16_t* name) override;
    int GetAttributeCount() override;
    // VXMLException 802 for an index beyond the set.
    Vantrel::String GetAttributeName(int index) override;
    Vantrel::String GetAttributeValue(int index) override;

private:
    const VVariableList& Current();

    std::shared_ptr<const VNotificationVariables> m_variables;
    int m_position = -1; // -1 before "plain", 0 "plain", 1 "html", 2 past them
};
