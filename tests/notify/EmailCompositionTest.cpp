// The parts of a notification e-mail that need no database: variables put into a text, the
// two variable sets as elements, the recipient's address, the instructions of an offline
// timesheet and the message made of a composed e-mail.
#include "base/VXMLException.h"
#include "email/VMimeMessage.h"
#include "notify/ComposeNotificationMessage.h"
#include "notify/EmailMessageIterator.h"
#include "notify/VVariableListAdapter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Vantrel::String;

namespace {

std::string Narrow(const String& text) {
    return Vantrel::WideToUtf8(text.GetText()).GetText();
}

String Wide(const std::string& text) {
    return Vantrel::Utf8ToWide(text.c_str());
}

// An element whose attributes are the pairs, in their order.
std::unique_ptr<VXmlElement>
Element(const std::vector<std::pair<const char16_t*, std::string>>& attributes) {
    // Attributes are all set before Next() is called, which moves the element to the position
    // where its attributes are read.
    auto element = std::make_unique<VXmlElement>(u"email");
    for (const auto& [name, value] : attributes)
        element->SetAttribute(name, Wide(value).GetText());
    element->Next();
    return element;
}

// The temporary element lives until the whole expression is done, so it is still there while the
// result is narrowed.
std::string Substitute(const std::vector<std::pair<const char16_t*, std::string>>& variables,
                       const std::string& text) {
    return Narrow(SubstituteVariables(*Element(variables), Wide(text)));
}

// Gives one name with its "$" and one without, to show that both kinds are offered alike. The URL
// differs between the sets: the plain one has a bare "&", the HTML one a link with "&amp;".
std::shared_ptr<const VNotificationVariables> Sets() {
    VStringPairSet plain, html;
    plain.Set(String(u"$URL"), String(u"https://a.test/?x=1&y=2"));
    plain.Set(String(u"NAME"), String(u"Lee, Ann"));
    html.Set(String(u"$URL"), String(u"<a href=\"https://a.test/?x=1&amp;y=2\">link</a>"));
    html.Set(String(u"NAME"), String(u"Lee, Ann"));
    return std::make_shared<const VNotificationVariables>(&plain, &html);
}

} // namespace

TEST(SubstituteVariables, EachNameIsReplacedOnceWhateverItsCaseAndTheLongestNameWins) {
    // URL stands before URLTEXT, so the longer name can win only by its length and not by coming
    // first. COMMENT holds the names of two other variables, which must come out untouched.
    const std::vector<std::pair<const char16_t*, std::string>> variables = {
        {u"URL", "http://a.test"},
        {u"URLTEXT", "the site"},
        {u"NAME", "Lee"},
        {u"COMMENT", "cost $URL and $NAME"},
        {u"EMPTY", ""}};
    // In "$$NAME" the first "$" begins no known name and is copied as it is, and the search goes
    // on with the second, giving "$Lee". A variable with an empty value is replaced by nothing,
    // unlike an unknown name, which stays.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Dear $NAME,", "Dear Lee,"},
        {"dear $name and $Name", "dear Lee and Lee"},
        // The shorter name does not eat the start of the longer one.
        {"$URLTEXT: $URL", "the site: http://a.test"},
        {"$URL$URLTEXT", "http://a.testthe site"},
        // A value is never searched again, whoever wrote it.
        {"Note: $COMMENT", "Note: cost $URL and $NAME"},
        // What names no variable stays as it is.
        {"$ 5 and $NOTHING and $", "$ 5 and $NOTHING and $"},
        {"$$NAME", "$Lee"},
        {"[$EMPTY]", "[]"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Substitute(variables, c.text), c.expected) << c.text;
    // A set may hold a name with and without its "$": the first in order wins.
    VStringPairSet both;
    both.Set(String(u"$URL"), String(u"first"));
    both.Set(String(u"URL"), String(u"second"));
    // The HTML set may be null when only the plain one is used. A single Next() puts the adapter
    // on the plain set, and "$Url" then matches both entries regardless of case.
    VVariableListAdapter sets(std::make_shared<const VNotificationVariables>(&both, nullptr));
    sets.Next();
    EXPECT_EQ(Narrow(SubstituteVariables(sets, u"$Url")), "first");
}

TEST(VariableListAdapter, GivesThePlainThenTheHtmlSetByNameWithoutTheDollar) {
    VVariableListAdapter variables(Sets());
    // The adapter starts in front of the plain set, so reading anything before Next() is an error
    // and not an empty result.
    EXPECT_THROW(variables.GetAttributeCount(), VXMLException) << "before the first Next";
    ASSERT_TRUE(variables.Next());
    EXPECT_EQ(Narrow(variables.GetName()), "plain");
    ASSERT_EQ(variables.GetAttributeCount(), 2);
    // In the order of the names, given without the "$".
    EXPECT_EQ(Narrow(variables.GetAttributeName(0)), "URL");
    EXPECT_EQ(Narrow(variables.GetAttributeName(1)), "NAME");
    EXPECT_EQ(Narrow(variables.GetAttribute(u"url")), "https://a.test/?x=1&y=2");
    EXPECT_EQ(Narrow(variables.GetAttribute(u"NAME")), "Lee, Ann");
    // Caught by hand instead of with EXPECT_THROW because the code and the message are checked
    // too. Without ADD_FAILURE a call that did not throw would pass unnoticed.
    try {
        variables.GetAttribute(u"MISSING");
        ADD_FAILURE() << "a missing name is an error";
    } catch (const VXMLException& e) {
        EXPECT_EQ(e.GetCode(), 802);
        EXPECT_EQ(Narrow(e.GetMessage()), "There is no attribute named: MISSING");
    }
    EXPECT_THROW(variables.GetAttributeName(2), VXMLException);

    ASSERT_TRUE(variables.Next());
    EXPECT_EQ(Narrow(variables.GetName()), "html");
    EXPECT_EQ(Narrow(variables.GetAttribute(u"URL")),
              "<a href=\"https://a.test/?x=1&amp;y=2\">link</a>");
    // The end is reported once: the third Next() returns false, and from then on both reading and
    // another Next() throw. A loop over the sets must stop at the first false.
    EXPECT_FALSE(variables.Next());
    EXPECT_THROW(variables.GetName(), VXMLException) << "past the last";
    EXPECT_THROW(variables.Next(), VXMLException);
}

TEST(EmailRecipient, NameAndAddressStayWithinAMailPathAndReadAsOneAddress) {
    EXPECT_EQ(Narrow(EmailMessageIterator::FormatRecipient(u"Ann", u"Lee", u"ann@example.test")),
              "Ann Lee <ann@example.test>");
    // "@x.test" has 7 characters, so the local part gets 243 and the address comes to exactly 250.
    // The shortened result is then 1 for the name, 2 for " <", 250 and 1 for ">", 254 in all.
    const std::string local(250 - std::string("@x.test").size(), 'a');
    // With an address of 250 characters the name keeps its first character; a longer address
    // than 251 keeps the whole name.
    EXPECT_EQ(
        Narrow(EmailMessageIterator::FormatRecipient(u"Ann", u"Lee", Wide(local + "@x.test"))),
        "A <" + local + "@x.test>");
    // Two more characters make an address of 252, where no room for even one character of the name
    // is left; the name is then not cut at all.
    EXPECT_EQ(
        Narrow(EmailMessageIterator::FormatRecipient(u"Ann", u"Lee", Wide(local + "aa@x.test"))),
        "Ann Lee <" + local + "aa@x.test>");

    // A name that would read as an address or a list of its own is quoted: the mail goes to
    // the user's own address.
    const struct {
        const char16_t* first;
        const char16_t* last;
        const char* display;
    } names[] = {
        {u"Eve <eve@evil.test>", u"Lee", "Eve <eve@evil.test> Lee"},
        {u"Lee,", u"Ann", "Lee, Ann"},
        {u"a@b", u"\"Q\" \\", "a@b \"Q\" \\"},
        {u"J.", u"Smith", "J. Smith"},
    };
    // Each name makes a round trip: it is formatted, then parsed as a mail address. The parser
    // must find the user's address and give back the name exactly as typed, with its commas,
    // quotes and backslashes.
    for (const auto& n : names) {
        const String to = EmailMessageIterator::FormatRecipient(n.first, n.last, u"ann@x.test");
        VMailAddress address;
        ASSERT_TRUE(address.Parse(Vantrel::WideToAnsi(to))) << Narrow(to);
        EXPECT_EQ(std::string(address.GetAddress().GetText()), "ann@x.test") << Narrow(to);
        EXPECT_EQ(Narrow(address.GetDisplay()), n.display) << Narrow(to);
    }
}

TEST(OfflineTimesheetInstructions, TheNoteStandsInABoxOf112Characters) {
    const std::string text = Narrow(OfflineTimesheetInstructions());
    // rfind with position 0 can match only at the very start, so this tests the beginning of the
    // text.
    EXPECT_EQ(text.rfind("\r\n\r\n\r\nAttached to this e-mail is the Offline TimeSheet", 0), 0u);
    const std::string rule(112, '/');
    const size_t box = text.find(rule);
    ASSERT_NE(box, std::string::npos);
    size_t lines = 0;
    // Steps from line to line by CRLF and stops at the first empty line, which ends the box. The
    // width is measured without the line end, and the opening rule counts among the six lines.
    for (size_t at = box; at < text.size() && text.compare(at, 2, "\r\n") != 0;) {
        const size_t end = text.find("\r\n", at);
        EXPECT_EQ(end - at, 112u) << text.substr(at, end - at);
        at = end + 2;
        ++lines;
    }
    EXPECT_EQ(lines, 6u);
    // 116 is the closing rule of 112 characters plus two CRLF pairs of 2 each.
    EXPECT_EQ(text.substr(text.size() - 116), rule + "\r\n\r\n");
    const std::string html = Narrow(OfflineTimesheetInstructionsHtml());
    EXPECT_NE(html.find("<UL><LI>Open up the HTML attachment sent with this e-mail.</LI>\r\n"),
              std::string::npos);
    // The box follows directly inside a <pre> element, which keeps its line breaks and its columns
    // in HTML.
    EXPECT_NE(html.find("message to Orvane.</LI></UL>\r\n<BR><FONT FACE='Arial' "
                        "COLOR='blue'><pre>\r\n" +
                        rule),
              std::string::npos);
    // The ending has 15 characters: 6 for "</pre>", 7 for "</FONT>" and 2 for the CRLF.
    EXPECT_EQ(html.substr(html.size() - 15), "</pre></FONT>\r\n");
}

TEST(ComposeNotificationMessage, TwoAlternativesOrAMixedMessageWithTheTimesheet) {
    // The order of these entries matters, because the second half of the test changes some of them
    // by index: 2 is the reply address, 4 the plain body, 6 the file name and 7 the content.
    std::vector<std::pair<const char16_t*, std::string>> email = {
        {u"from", "Orvane <orvane@example.test>"},
        {u"to", "Ann Lee <ann@example.test>"},
        {u"reply-to", ""},
        {u"subject", "Your timesheet \xe2\x82\xac"},
        {u"body", "Dear Ann,\nsee you."},
        {u"body-html", "<html>\n<body>\nDear Ann,<br>\nsee you.\n</body>\n</html>"},
        {u"offline-timesheet-filename", ""},
        {u"offline-timesheet-content", ""},
    };
    VMimeMessagePtr plain = NewMimeMessage();
    ComposeNotificationMessage(*plain, "utf-8", *Element(email));
    EXPECT_EQ(std::string(plain->GetFrom().GetAddress().GetText()), "orvane@example.test");
    EXPECT_EQ(Narrow(plain->GetFrom().GetDisplay()), "Orvane");
    ASSERT_EQ(plain->To().GetCount(), 1u);
    EXPECT_EQ(Narrow(plain->To().GetAddress(0).GetDisplay()), "Ann Lee");
    // An empty reply-to attribute leaves the message without a reply address.
    EXPECT_TRUE(plain->GetReplyTo().GetAddress().IsEmpty());
    EXPECT_EQ(Narrow(plain->GetSubject()), "Your timesheet \xe2\x82\xac");
    VMimePart& root = plain->GetRootPart();
    // With file name and content both empty there is no outer mixed part: the alternatives are the
    // root itself, the plain text first and the HTML second.
    EXPECT_EQ(std::string(root.GetContentType().GetText()), "multipart/alternative");
    ASSERT_EQ(root.GetChildCount(), 2u);
    EXPECT_EQ(std::string(root.GetPart(0).GetContentType().GetText()), "text/plain");
    EXPECT_EQ(std::string(root.GetPart(0).GetBody().GetText()), "Dear Ann,\nsee you.");
    EXPECT_EQ(std::string(root.GetPart(0).GetCharset().GetText()), "utf-8");
    EXPECT_EQ(std::string(root.GetPart(1).GetContentType().GetText()), "text/html");

    // With the timesheet: the alternatives first, then the attachment.
    email[2].second = "help@example.test";
    // The body starts with spaces and an upper-case tag, and its part is still expected to be
    // text/html. Neither may keep it from being taken for HTML.
    email[4].second = "  <HTML>a plain body that reads as HTML";
    email[6].second = "Timesheet Mar 9, 2026.html";
    email[7].second = "<p>caf\xc3\xa9</p>";
    // A new message is composed, so that nothing from the first one can satisfy the checks below.
    VMimeMessagePtr mixed = NewMimeMessage();
    ComposeNotificationMessage(*mixed, "utf-8", *Element(email));
    EXPECT_EQ(std::string(mixed->GetReplyTo().GetAddress().GetText()), "help@example.test");
    VMimePart& top = mixed->GetRootPart();
    EXPECT_EQ(std::string(top.GetContentType().GetText()), "multipart/mixed");
    ASSERT_EQ(top.GetChildCount(), 2u);
    VMimePart& alternatives = top.GetPart(0);
    EXPECT_EQ(std::string(alternatives.GetContentType().GetText()), "multipart/alternative");
    ASSERT_EQ(alternatives.GetChildCount(), 2u);
    EXPECT_EQ(std::string(alternatives.GetPart(0).GetContentType().GetText()), "text/html");
    VMimePart& attachment = top.GetPart(1);
    EXPECT_EQ(std::string(attachment.GetContentType().GetText()), "text/html");
    EXPECT_EQ(Narrow(attachment.GetFileName()), "Timesheet Mar 9, 2026.html");
    // The accented letter stays the same two UTF-8 bytes in the attachment that it had in the
    // attribute.
    EXPECT_EQ(std::string(attachment.GetBody().GetText()), "<p>caf\xc3\xa9</p>");
}
