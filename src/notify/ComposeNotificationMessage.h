// Turns a composed notification e-mail (the attributes of an EmailMessageIterator) into a MIME
// message: a plain-text and an HTML alternative, and with an offline timesheet a mixed message
// whose second part is the timesheet as an HTML attachment.
#pragma once

#include "base/StringT.h"

class VMimeMessage;
class VMimePart;
class VXmlIterator;

// Fills a message that has just been made (with its root part only) from the e-mail's
// attributes; Vantrel::Exception 4 when the message has no root part.
void ComposeNotificationMessage(VMimeMessage& message, const Vantrel::NarrowString& charset,
                                VXmlIterator& email);

// The part becomes "multipart/alternative" with a child for the body and one for the HTML body,
// each "text/html" when its text begins with "<html>" (white space and case aside), else
// "text/plain", in the charset, as UTF-8.
void BuildAlternativePart(VMimePart& part, const Vantrel::NarrowString& charset,
                          const Vantrel::String& body, const Vantrel::String& htmlBody);
