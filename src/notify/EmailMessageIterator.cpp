/*
 * Walks a tree of templates and their recipients and presents one composed e-mail per recipient of
 * an enabled template, as a flat set of attributes. Next finds the following recipient through
 * NextRecipient, then Compose reads the stored template text, substitutes the variables and fills
 * the attributes. The accessors read that set and first check that the iterator is positioned. The
 * position in the template list and in the current recipient list is kept between calls, so
 * e-mails come out in document order.
 */
#include "notify/EmailMessageIterator.h"

#include "base/AsciiText.h"
#include "notify/TemplateContentReader.h"

#include <string>
#include <vector>

using Vantrel::String;

namespace {

// A name and an address together fit the 254 characters of a mail path.
constexpr unsigned int longestRecipient = 251;
// Characters of a display name that would change how the address reads.
constexpr char16_t addressSpecials[] = u"\\\"<>@,:;()[]";

// An exact comparison: "True" and "1" both count as false.
bool IsTrue(const String& text) {
    return text.GetView() == u"true";
}

// The text at the position begins with the name, compared without regard to case.
bool NameAt(std::u16string_view text, size_t at, std::u16string_view name) {
    // An empty name would match after every "$", so it is refused. The bound on the position keeps
    // substr from throwing; a "$" at the very end gives an empty rest, which matches nothing.
    return !name.empty() && at <= text.size() &&
           Vantrel::Ascii::StartsWithNoCase(text.substr(at), name);
}

// One list for the plain text, the HTML and OfflineTimesheetSteps, so the wording stays the same
// in all three.
const char16_t* const instructions[] = {
    u"Open up the HTML attachment sent with this e-mail.",
    u"You can now enter time, add or delete rows and enter comments as you normally would in "
    u"Orvane.",
    u"You can save your updated information by clicking the 'Save' button.  When you open that "
    u"timesheet again, your changes will be reflected.",
    u"You can send your time and/or submit it to Orvane by clicking the 'Send to Orvane' "
    u"button.  Once you are reconnected to the Internet the data will be sent through an e-mail "
    u"message to Orvane.",
};

// Padded so that the closing "//" lines up with the 112-character rule of OfflineTimesheetNoteBox;
// an edit has to keep the width.
const char16_t* const cookieNote[] = {
    u"// Note: When you save your timesheet, the information is saved in a cookie file.  This "
    u"cookie file can store //",
    u"// up to 4K of memory.  Although timesheet comments can contain up to two thousand "
    u"characters, it is          //",
    u"// recommended that you keep your timesheet comments short and precise to ensure the "
    u"cookie file size         //",
    u"// does not exceed 4K.                                                                    "
    u"                    //",
};

} // namespace

// The span refers to a static array and stays valid for the whole program.
std::span<const char16_t* const> OfflineTimesheetSteps() {
    return instructions;
}

String OfflineTimesheetNoteBox() {
    const String rule = String(112u, u'/') + u"\r\n";
    String box = rule;
    for (const char16_t* line : cookieNote)
        box += String(line) + u"\r\n";
    return box + rule;
}

// Replaces "$" plus a name, in any case, with the variable's value; the names come without the
// "$". With name = "Ann", "Hi $Name!" matches at 3, copies "Hi ", adds "Ann" and goes on at 3 + 1
// + 4 = 8, giving "Hi Ann!". Inserted values are not searched again, so a "$" inside a value stays
// as it is.
String SubstituteVariables(VXmlIterator& variables, const String& text) {
    std::vector<std::u16string> names;
    std::vector<String> values;
    for (int i = 0; i < variables.GetAttributeCount(); ++i) {
        // Copied into strings of their own, since a view would dangle once the returned String is
        // gone.
        names.emplace_back(variables.GetAttributeName(i).GetView());
        values.push_back(variables.GetAttributeValue(i));
    }
    const std::u16string_view source = text.GetView();
    String result;
    // Start of the source text not yet copied to the result.
    size_t from = 0;
    for (size_t at = source.find(u'$'); at != std::u16string_view::npos;
         at = source.find(u'$', at)) {
        // The longest name after the "$"; of names alike, the first.
        int match = -1;
        // With names FIRST and FIRSTNAME, "$FIRSTNAME" takes the second. The strict comparison
        // keeps the earlier of two equally long matches.
        for (size_t i = 0; i < names.size(); ++i)
            if (NameAt(source, at + 1, names[i]) &&
                (match < 0 || names[i].size() > names[static_cast<size_t>(match)].size()))
                match = static_cast<int>(i);
        // An unknown name leaves the text alone: the start of the uncopied part doesn't move, so
        // the "$" is copied later with its surroundings.
        if (match < 0) {
            ++at;
            continue;
        }
        result += String(source.substr(from, at - from));
        result += values[static_cast<size_t>(match)];
        at += 1 + names[static_cast<size_t>(match)].size();
        from = at;
    }
    result += String(source.substr(from));
    return result;
}

String OfflineTimesheetInstructions() {
    String text(u"\r\n\r\n\r\nAttached to this e-mail is the Offline TimeSheet you requested from "
                u"Orvane.  Offline TimeSheet Instructions:\r\n\r\n");
    for (const char16_t* line : instructions)
        text += String(u"- ") + line + u"\r\n";
    return text + u"\r\n" + OfflineTimesheetNoteBox() + u"\r\n";
}

String OfflineTimesheetInstructionsHtml() {
    String text(u"<br><P>Attached to this e-mail is the Offline TimeSheet you requested from "
                u"Orvane.<P>Offline TimeSheet Instructions:\r\n");
    // The first item also opens the list and the last one closes it.
    for (size_t i = 0; i < std::size(instructions); ++i)
        text += String(i == 0 ? u"<UL><LI>" : u"<LI>") + instructions[i] +
                (i + 1 == std::size(instructions) ? u"</LI></UL>\r\n" : u"</LI>\r\n");
    // The box is drawn with characters, so it needs the fixed width and kept line breaks of <pre>.
    return text + u"<BR><FONT FACE='Arial' COLOR='blue'><pre>\r\n" + OfflineTimesheetNoteBox() +
           u"</pre></FONT>\r\n";
}

// Moves the root onto its first element itself, so the caller passes it unpositioned. The sender
// is read once and used for every e-mail.
EmailMessageIterator::EmailMessageIterator(VXmlIterator& root, TemplateContentReader& reader)
    : m_reader(reader) {
    root.Next();
    m_sender = root.GetAttribute(u"zvn-email");
    m_templates = root.GetChildren();
}

EmailMessageIterator::~EmailMessageIterator() = default;

void EmailMessageIterator::CheckState() const {
    RequirePositioned(m_state != State::BeforeFirst, m_state == State::Finished);
}

String EmailMessageIterator::FormatRecipient(const String& firstName, const String& lastName,
                                             const String& address) {
    String name = firstName + u" " + lastName;
    // Leaves room for " <" and ">": 251 + 3 = 254. An address of 20 characters allows a name of
    // 231. The test also keeps the unsigned subtraction from wrapping for a longer address.
    if (address.GetLength() <= longestRecipient)
        name = name.Left(longestRecipient - address.GetLength());
    // A name that reads as an address of its own, or as a list, is sent quoted.
    if (name.GetView().find_first_of(addressSpecials) != std::u16string_view::npos) {
        String quoted(u"\"");
        for (char16_t c : name.GetView()) {
            // Inside quotes a quote or backslash needs a backslash before it. A name such as
            // "Smith, John" just gets the quotes, so its comma isn't read as separating two
            // addresses.
            if (c == u'"' || c == u'\\')
                quoted += u"\\";
            quoted += String(c);
        }
        name = quoted + u"\"";
    }
    return name + u" <" + address + u">";
}

// Advances within the current recipient list, and when that is missing or used up, moves to the
// next template. Disabled templates and those without recipients are passed over by the same loop.
// False means that the templates have run out.
bool EmailMessageIterator::NextRecipient() {
    while (!m_recipients.Get() || !m_recipients->Next()) {
        m_recipients.Release();
        if (!m_templates->Next())
            return false;
        if (IsTrue(m_templates->GetAttribute(u"enabled")))
            m_recipients = m_templates->GetChildren();
    }
    return true;
}

bool EmailMessageIterator::Next() {
    // The end is final: a further call goes to CheckState instead of searching again.
    if (m_state == State::Finished)
        CheckState();
    if (!NextRecipient()) {
        m_attributes.Clear();
        m_state = State::Finished;
        return false;
    }
    Compose();
    m_state = State::Positioned;
    return true;
}

void EmailMessageIterator::Compose() {
    VXmlIterator& recipient = *m_recipients;
    // The template and the recipient must both allow the timesheet, and they spell it differently:
    // "1" on the template, "true" on the recipient.
    const bool timesheet = m_templates->GetAttribute(u"offline-timesheet").GetView() == u"1" &&
                           IsTrue(recipient.GetAttribute(u"user-olt-enabled"));
    // The recipient's children are read in order: the first holds the variables for the subject
    // and plain text, the second those for the HTML body.
    VCountedPtr<VXmlIterator> variables = recipient.GetChildren();
    variables->Next();

    const String to = FormatRecipient(recipient.GetAttribute(u"user-first-name"),
                                      recipient.GetAttribute(u"user-last-name"),
                                      recipient.GetAttribute(u"user-email"));
    String storedSubject;
    String storedBody;
    m_reader.GetContent(m_templates->GetAttribute(u"templateid").ToInt(),
                        recipient.GetAttribute(u"user-language-id").ToInt(), storedSubject,
                        storedBody);
    String subject = SubstituteVariables(*variables, storedSubject);
    String body = SubstituteVariables(*variables, storedBody);
    if (timesheet)
        body += OfflineTimesheetInstructions();
    // A substitute's subject names the person stood in for, as in "Subject - First Last".
    if (IsTrue(recipient.GetAttribute(u"user-substitute")))
        subject += String(u" - ") + recipient.GetAttribute(u"user-primary-first-name") + u" " +
                   recipient.GetAttribute(u"user-primary-last-name");

    // Must come after the subject and plain body are done, because it moves on to the HTML
    // variables.
    variables->Next();
    // Line breaks are converted in the stored text before the substitution, so line breaks inside
    // a variable's value are not turned into <br>. The opening "<html>" is also what marks the
    // part as HTML in ComposeNotificationMessage.
    String html = String(u"<html>\n<body>\n") +
                  SubstituteVariables(*variables, storedBody.ReplaceAll(u"\n", u"<br>\n"));
    if (timesheet)
        html += OfflineTimesheetInstructionsHtml();
    html += u"\n</body>\n</html>";

    m_attributes.Clear();
    m_attributes.SetValue(String(u"from"), m_sender);
    m_attributes.SetValue(String(u"to"), to);
    m_attributes.SetValue(String(u"reply-to"), m_templates->GetAttribute(u"reply-to"));
    m_attributes.SetValue(String(u"subject"), subject);
    m_attributes.SetValue(String(u"body"), body);
    m_attributes.SetValue(String(u"body-html"), html);
    // Name and content are both empty without a timesheet, which is how ComposeNotificationMessage
    // knows to attach nothing.
    m_attributes.SetValue(String(u"offline-timesheet-filename"),
                          timesheet ? String(u"Timesheet ") +
                                          recipient.GetAttribute(u"user-olt-start-date") + u".html"
                                    : String());
    m_attributes.SetValue(String(u"offline-timesheet-content"),
                          timesheet ? recipient.GetAttribute(u"user-olt-content") : String());
}

// An e-mail has no nested elements; everything is in its attributes.
VCountedPtr<VXmlIterator> EmailMessageIterator::GetChildren() {
    CheckState();
    return VCountedPtr<VXmlIterator>(new VXmlEmptyIterator);
}

String EmailMessageIterator::GetName() {
    CheckState();
    return String(u"email");
}

String EmailMessageIterator::GetText() {
    CheckState();
    return String();
}

String EmailMessageIterator::GetAttribute(const char16_t* name) {
    CheckState();
    return m_attributes.GetValue(String(name));
}

int EmailMessageIterator::GetAttributeCount() {
    CheckState();
    return static_cast<int>(m_attributes.GetCount());
}

String EmailMessageIterator::GetAttributeName(int index) {
    CheckState();
    return m_attributes.GetName(static_cast<unsigned int>(index));
}

String EmailMessageIterator::GetAttributeValue(int index) {
    CheckState();
    return m_attributes.GetValueAt(static_cast<unsigned int>(index));
}
