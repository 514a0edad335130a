/*
 * Walks a shared, constant pair of variable lists as two sibling elements, with m_position as the
 * only state that changes. Next moves the position; the getters go through Current first, which
 * checks the position and picks the list. The constructor of VNotificationVariables fills both
 * lists by copying, so the source sets are not needed afterwards.
 */
#include "notify/VVariableListAdapter.h"

using Vantrel::String;

namespace {

void CopyInto(VVariableList& list, const VStringPairSet* set) {
    if (!set)
        return;
    // The set's cursor moves as it is read: the copy walks a set of its own making.
    auto& walked = const_cast<VStringPairSet&>(*set);
    for (const VStringPair* pair = walked.First(); pair; pair = walked.Next())
        list.SetValue(pair->name, pair->value);
}

} // namespace

VNotificationVariables::VNotificationVariables(const VStringPairSet* plainSet,
                                               const VStringPairSet* htmlSet) {
    CopyInto(plain, plainSet);
    CopyInto(html, htmlSet);
}

VVariableListAdapter::VVariableListAdapter(std::shared_ptr<const VNotificationVariables> variables)
    : m_variables(std::move(variables)) {}

VVariableListAdapter::~VVariableListAdapter() = default;

const VVariableList& VVariableListAdapter::Current() {
    // The check comes before m_variables is read, so a position outside the two elements is
    // reported first.
    RequirePositioned(m_position >= 0, m_position > 1);
    return m_position == 0 ? m_variables->plain : m_variables->html;
}

bool VVariableListAdapter::Next() {
    if (m_position > 1)
        Current();
    // The position goes from -1 to 0 and 1, both true, then to 2, which is false; a further call
    // meets the check above.
    return ++m_position <= 1;
}

VCountedPtr<VXmlIterator> VVariableListAdapter::GetChildren() {
    Current();
    return VCountedPtr<VXmlIterator>(new VXmlEmptyIterator);
}

String VVariableListAdapter::GetName() {
    Current();
    return String(m_position == 0 ? u"plain" : u"html");
}

String VVariableListAdapter::GetText() {
    Current();
    return String();
}

String VVariableListAdapter::GetAttribute(const char16_t* name) {
    const VVariableList& list = Current();
    // With both "$user" and "user" stored, asking for "user" gives the value of "$user".
    const String withDollar = String(u"$") + name;
    if (list.Contains(withDollar))
        return list.GetValue(withDollar);
    return list.GetValue(String(name));
}

int VVariableListAdapter::GetAttributeCount() {
    return static_cast<int>(Current().GetCount());
}

String VVariableListAdapter::GetAttributeName(int index) {
    const String name = Current().GetName(static_cast<unsigned int>(index));
    // Only one "$" is dropped: "$user" becomes "user".
    return name.GetView().starts_with(u'$') ? name.MidToEnd(1) : name;
}

String VVariableListAdapter::GetAttributeValue(int index) {
    return Current().GetValueAt(static_cast<unsigned int>(index));
}
