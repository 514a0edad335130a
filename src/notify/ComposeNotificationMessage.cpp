/*
 * Builds the part tree of a MIME message from the attributes of one e-mail.
 * ComposeNotificationMessage sets the headers, then makes the root either the text and HTML
 * alternative itself or, with a timesheet, a mixed container holding that alternative and the
 * attachment.
 */
#include "notify/ComposeNotificationMessage.h"

#include "base/Exception.h"
#include "base/TextUtil.h"
#include "base/VXmlIterator.h"
#include "email/VMimeMessage.h"

using Vantrel::NarrowString;
using Vantrel::String;

namespace {

// Body of the container parts; mail programs that understand MIME do not display it.
constexpr const char* multipartPreamble = "This is a multipart MIME encoded message";

// Compares exactly six characters after the leading white space: "  <HTML><body>" counts as HTML,
// while "<html lang=..." does not, as its sixth character is a space. Shorter text is plain.
bool IsHtml(const String& text) {
    std::u16string_view view = text.GetView();
    while (!view.empty() && Vantrel::IsWhiteSpaceChar(view.front()))
        view.remove_prefix(1);
    return view.size() >= 6 &&
           String(view.substr(0, 6)).CompareIgnoringCase(String(u"<html>")) == 0;
}

void AddTextPart(VMimePart& parent, const NarrowString& charset, const String& text) {
    VMimePart& part = parent.GetPart(parent.AddPart());
    part.SetContentType(IsHtml(text) ? "text/html" : "text/plain");
    part.SetCharset(charset);
    part.SetBody(Vantrel::WideToUtf8(text));
}

VMailAddress ParsedAddress(const String& text) {
    VMailAddress address;
    address.Parse(Vantrel::WideToAnsi(text));
    return address;
}

} // namespace

void BuildAlternativePart(VMimePart& part, const NarrowString& charset, const String& body,
                          const String& htmlBody) {
    part.SetContentType("multipart/alternative");
    part.SetBody(multipartPreamble);
    // The order matters: in multipart/alternative the later part is the preferred one, so the HTML
    // must follow the plain text.
    AddTextPart(part, charset, body);
    AddTextPart(part, charset, htmlBody);
}

void ComposeNotificationMessage(VMimeMessage& message, const NarrowString& charset,
                                VXmlIterator& email) {
    // The iterator must already stand on an e-mail.
    const String content = email.GetAttribute(u"offline-timesheet-content");
    const String fileName = email.GetAttribute(u"offline-timesheet-filename");
    const String htmlBody = email.GetAttribute(u"body-html");
    const String body = email.GetAttribute(u"body");
    const String subject = email.GetAttribute(u"subject");
    const String replyTo = email.GetAttribute(u"reply-to");
    const String to = email.GetAttribute(u"to");
    const String from = email.GetAttribute(u"from");

    message.To().AddOrReplace(ParsedAddress(to));
    message.SetFrom(ParsedAddress(from));
    message.SetReplyTo(ParsedAddress(replyTo));
    message.SetSubject(subject);
    // Checked before GetRootPart is asked for the root; the address and subject headers are
    // already set when this throws.
    if (message.GetPartCount() == 0)
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    VMimePart& root = message.GetRootPart();
    // An attachment needs both its content and its name; if either is empty, the message goes
    // without one.
    if (content.IsEmpty() || fileName.IsEmpty()) {
        BuildAlternativePart(root, charset, body, htmlBody);
        return;
    }
    root.SetContentType("multipart/mixed");
    root.SetBody(multipartPreamble);
    BuildAlternativePart(root.GetPart(root.AddPart()), charset, body, htmlBody);
    VMimePart& attachment = root.GetPart(root.AddPart());
    attachment.SetContentType("text/html");
    attachment.SetCharset(charset);
    attachment.SetBody(Vantrel::WideToUtf8(content));
    // Quoted-printable carries the UTF-8 bytes of the page as short ASCII lines.
    attachment.SetEncoding(MimeEncoding::QuotedPrintable);
    attachment.SetFileName(fileName);
}
