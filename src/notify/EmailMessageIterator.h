// The e-mails of a root of notification templates, one per recipient: each Next composes the
// next e-mail and sets its attributes ("from", "to", "reply-to", "subject", "body",
// "body-html", "offline-timesheet-filename", "offline-timesheet-content"), which
// ComposeNotificationMessage turns into a message.
//
// The text of an e-mail is the template's stored subject and body in the recipient's
// language, with the variables of the recipient ("$" and a name, any case) put in: the plain
// values into subject and body, the HTML values into the HTML body. Templates not "enabled"
// send nothing.
#pragma once

#include "base/VVariableList.h"
#include "base/VXmlIterator.h"

#include <span>

class TemplateContentReader;

// The text with every "$" and a name of the variables element's attributes replaced by the
// value, the names compared without regard to case. At each "$" the longest name that follows
// is taken (so "$URL" never eats the start of "$URLTEXT"), and an inserted value is never
// searched again: a value that holds "$" and a name stays as it is.
Vantrel::String SubstituteVariables(VXmlIterator& variables, const Vantrel::String& text);

// What is appended to the bodies of an e-mail that carries an offline timesheet.
Vantrel::String OfflineTimesheetInstructions();
// The steps of those instructions, and their note in a box of slashes (each line ended by
// CR LF), which the offline timesheet mailed on request shows too.
std::span<const char16_t* const> OfflineTimesheetSteps();
Vantrel::String OfflineTimesheetNoteBox();
Vantrel::String OfflineTimesheetInstructionsHtml();

class EmailMessageIterator : public VXmlIterator {
public:
    // The root (the sender in its "zvn-email", the templates as its children) is moved to its
    // element here; it and the reader (not owned) outlive the iterator.
    EmailMessageIterator(VXmlIterator& root, TemplateContentReader& reader);
    ~EmailMessageIterator() override;

    // The next recipient's e-mail; false after the last.
    bool Next() override;
    VCountedPtr<VXmlIterator> GetChildren() override;
    Vantrel::String GetName() override;
    Vantrel::String GetText() override;
    Vantrel::String GetAttribute(const char16_t* name) override;
    int GetAttributeCount() override;
    Vantrel::String GetAttributeName(int index) override;
    Vantrel::String GetAttributeValue(int index) override;

    // "Name <address>" of a recipient: the name cut so that name and address stay within 254
    // characters, and quoted when it holds a character that would change what the address
    // says.
    static Vantrel::String FormatRecipient(const Vantrel::String& firstName,
                                           const Vantrel::String& lastName,
                                           const Vantrel::String& address);

private:
    enum class State { BeforeFirst, Positioned, Finished };

    void CheckState() const;
    // Moves to the next recipient of an enabled template; false at the end of the templates.
    bool NextRecipient();
    void Compose();

    Vantrel::String m_sender;
    VCountedPtr<VXmlIterator> m_templates;
    VCountedPtr<VXmlIterator> m_recipients;
    TemplateContentReader& m_reader;
    VVariableList m_attributes;
    State m_state = State::BeforeFirst;
};
