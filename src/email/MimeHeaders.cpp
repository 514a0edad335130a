#include "email/MimeHeaders.h"

#include "email/VMimeMessage.h"

namespace Vantrel::Email {

NarrowString GetEncodingName(int) {
    return NarrowString();
}
int GetEncodingIndex(const NarrowString&) {
    return 0;
}
NarrowString EncodeHeaderText(const String&, const NarrowString&) {
    return NarrowString();
}
NarrowString UnfoldHeaderLine(const NarrowString&, unsigned int) {
    return NarrowString();
}
NarrowString StripHeaderComments(const NarrowString& text) {
    return text;
}
bool NextHeaderParameter(const NarrowString&, int&, NarrowString&) {
    return false;
}
bool ParseMailDate(const NarrowString&, sql_datetime&) {
    return false;
}
bool HasControlCharacter(const NarrowString&) {
    return false;
}
bool HasControlCharacter(const String&) {
    return false;
}
const char* FindUnsafeHeaderField(const VMimeMessage&) {
    return nullptr;
}

} // namespace Vantrel::Email
