// A source element joined with each of its children, the recipients of a notice: one element
// per recipient that passes, whose attributes are the source's and the recipient's (the
// latter named with "user-" in front). The first child of a source element is its primary
// recipient and the rest are substitutes:
// - a source element whose "notify" is not "true" is passed over with its children;
// - a primary recipient who is not "enabled", or who switched the notice off ("notify") where
//   the notice heeds the switch, takes the substitutes with him;
// - a substitute is taken when "enabled"; a recipient without "email" never.
// The children of the joined element are the variables of the current recipient.
#pragma once

#include "base/VVariableList.h"
#include "base/VXmlIterator.h"
#include "notify/VVariableListAdapter.h"

#include <memory>

class EmailNotificationActions;

class RawEmailContentAdapter : public VXmlIterator {
public:
    // The actions (not owned) outlive the adapter.
    RawEmailContentAdapter(EmailNotificationActions& actions, VCountedPtr<VXmlIterator> source,
                           int templateId);
    ~RawEmailContentAdapter() override;

    bool Next() override;
    // The variables of the current recipient (CreateVariables).
    VCountedPtr<VXmlIterator> GetChildren() override;
    // The variables of the template's notice for the current recipient; VXMLException 802
    // for a template without them.
    VCountedPtr<VXmlIterator> CreateVariables();
    Vantrel::String GetName() override;
    Vantrel::String GetText() override;
    // "user-<name>" (any case) is the recipient's attribute, any other name the source's.
    Vantrel::String GetAttribute(const char16_t* name) override;
    int GetAttributeCount() override;
    Vantrel::String GetAttributeName(int index) override;
    Vantrel::String GetAttributeValue(int index) override;

protected:
    void CheckState() const;
    EmailNotificationActions& GetActions() { return m_actions; }

private:
    enum class State { BeforeFirst, Positioned, Finished };

    // Whether the current child is a recipient to take.
    bool TakesRecipient(bool primary);

    EmailNotificationActions& m_actions;
    VCountedPtr<VXmlIterator> m_source;
    VCountedPtr<VXmlIterator> m_child;
    bool m_childIsPrimary = false;
    int m_templateId;
    State m_state = State::BeforeFirst;
};

// The recipients of a single notice, with the two variable sets its caller gave.
class SingleEventEmailContentAdapter : public RawEmailContentAdapter {
public:
    SingleEventEmailContentAdapter(VCountedPtr<VXmlIterator> source, int templateId,
                                   std::shared_ptr<const VNotificationVariables> variables);
    ~SingleEventEmailContentAdapter() override;

    // The "plain" and "html" variables.
    VCountedPtr<VXmlIterator> GetChildren() override;

private:
    std::shared_ptr<const VNotificationVariables> m_variables;
};
