#include "notify/RawEmailContentAdapter.h"

#include "base/VXMLException.h"
#include "notify/EmailNotificationActions.h"
#include "notify/EmailVariables.h"
#include "notify/VNotificationTypes.h"

using Vantrel::String;

namespace {

constexpr char16_t userPrefix[] = u"user-";
constexpr unsigned int userPrefixLength = 5;

bool IsTrue(const String& text) {
    return text.GetView() == u"true";
}

} // namespace

RawEmailContentAdapter::RawEmailContentAdapter(EmailNotificationActions& actions,
                                               VCountedPtr<VXmlIterator> source, int templateId)
    : m_actions(actions), m_source(std::move(source)), m_templateId(templateId) {}

RawEmailContentAdapter::~RawEmailContentAdapter() = default;

void RawEmailContentAdapter::CheckState() const {
    RequirePositioned(m_state != State::BeforeFirst, m_state == State::Finished);
}

bool RawEmailContentAdapter::TakesRecipient(bool primary) {
    if (!IsTrue(m_child->GetAttribute(u"enabled")))
        return false;
    if (primary && !VNotificationTypes::IgnoresUserSwitch(m_templateId) &&
        !IsTrue(m_child->GetAttribute(u"notify")))
        return false;
    return true;
}

bool RawEmailContentAdapter::Next() {
    if (m_state == State::Finished)
        CheckState();
    for (;;) {
        if (!m_child.Get()) {
            if (!m_source->Next()) {
                m_state = State::Finished;
                return false;
            }
            if (!IsTrue(m_source->GetAttribute(u"notify")))
                continue;
            m_child = m_source->GetChildren();
            m_childIsPrimary = true;
        }
        if (!m_child->Next()) {
            m_child.Release();
            continue;
        }
        const bool primary = m_childIsPrimary;
        m_childIsPrimary = false;
        if (!TakesRecipient(primary)) {
            // A primary recipient who is not to be told takes his substitutes with him.
            if (primary)
                m_child.Release();
            continue;
        }
        if (m_child->GetAttribute(u"email").IsEmpty())
            continue;
        m_state = State::Positioned;
        return true;
    }
}

VCountedPtr<VXmlIterator> RawEmailContentAdapter::GetChildren() {
    CheckState();
    return CreateVariables();
}

VCountedPtr<VXmlIterator> RawEmailContentAdapter::CreateVariables() {
    std::unique_ptr<EmailVariablesService> service;
    if (m_templateId == VNotificationTypes::StuckTimesheetApprovals)
        service = std::make_unique<TimesheetApprovalVariables>(m_actions);
    else if (m_templateId == VNotificationTypes::StuckExpenseApprovals)
        service = std::make_unique<ExpenseApprovalVariables>(m_actions);
    else
        throw VXMLException(
            XML_ERROR_NO_ATTRIBUTE,
            Vantrel::FormatString(u"The template id: %i has not been handled", m_templateId));
    return VCountedPtr<VXmlIterator>(new EmailVariables(*this, *service));
}

String RawEmailContentAdapter::GetName() {
    CheckState();
    return String(u"rawEmailContent");
}

String RawEmailContentAdapter::GetText() {
    CheckState();
    return String();
}

String RawEmailContentAdapter::GetAttribute(const char16_t* name) {
    CheckState();
    const String text(name);
    if (text.GetLength() > userPrefixLength &&
        text.Left(userPrefixLength).CompareIgnoringCase(String(userPrefix)) == 0)
        return m_child->GetAttribute(text.MidToEnd(userPrefixLength).GetText());
    return m_source->GetAttribute(name);
}

int RawEmailContentAdapter::GetAttributeCount() {
    CheckState();
    return m_source->GetAttributeCount() + m_child->GetAttributeCount();
}

String RawEmailContentAdapter::GetAttributeName(int index) {
    CheckState();
    const int own = m_source->GetAttributeCount();
    if (index < own)
        return m_source->GetAttributeName(index);
    return String(userPrefix) + m_child->GetAttributeName(index - own);
}

String RawEmailContentAdapter::GetAttributeValue(int index) {
    CheckState();
    const int own = m_source->GetAttributeCount();
    if (index < own)
        return m_source->GetAttributeValue(index);
    return m_child->GetAttributeValue(index - own);
}

// --- Single notices ---

SingleEventEmailContentAdapter::SingleEventEmailContentAdapter(
    VCountedPtr<VXmlIterator> source, int templateId,
    std::shared_ptr<const VNotificationVariables> variables)
    : RawEmailContentAdapter(NullEmailNotificationActions::Instance(), std::move(source),
                             templateId),
      m_variables(std::move(variables)) {}

SingleEventEmailContentAdapter::~SingleEventEmailContentAdapter() = default;

VCountedPtr<VXmlIterator> SingleEventEmailContentAdapter::GetChildren() {
    CheckState();
    return VCountedPtr<VXmlIterator>(new VVariableListAdapter(m_variables));
}
