/*
 * Checks posted e-mail addresses, date ranges and passwords, and answers with the message to show,
 * where an empty string means no objection. Absent or blank input mostly passes, so whether a
 * field is required has to be decided elsewhere. The functions keep no state, and
 * CheckPasswordChange also names the field at fault. It does not apply the length and login name
 * rules of CheckNewPassword, so a caller that wants both must call both.
 */
#include "pages/host/VFormValidation.h"

#include "business/people/VBLPassword.h"
#include "data/VSQLDatum.h"

using Vantrel::String;

namespace VFormValidation {

namespace {

constexpr const char16_t* invalidAddress = u"Please enter a valid e-mail address.";
constexpr const char16_t* invalidCharacters = u"Invalid characters in e-mail address.";

bool IsLetterOrDigit(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Letter case counts: the library's strings ignore it unless told otherwise.
bool SameText(const String& a, const String& b) {
    return a.GetView() == b.GetView();
}

// The date of a posted value in the user's format; false when empty or not a date.
bool ParseDate(const String* value, const VFormatProvider& formats, VSQLDatum& date) {
    if (value == nullptr || value->Trim().IsEmpty())
        return false;
    // CheckDateOrder passes a fresh datum, so it is given a date value before the text is read
    // into it. After a false result that starting value may remain, so use date only after true.
    date = VSQLDate::VSQLDateFromValue(sql_date());
    return ReadDate(value->Trim(), formats, date) && !date.IsNull();
}

} // namespace

// Only a VSoftException counts as unreadable text; other exceptions pass on to the caller.
bool ReadDate(const String& text, const VFormatProvider& formats, VSQLDatum& date, int strict) {
    try {
        date.FromTextWithProvider(text.GetText(), formats, strict);
        return true;
    } catch (const VSoftException&) {
        return false;
    }
}

// One pass records the last '@', the last dot and the dots since the '@', and the shape is judged
// at the end. Leading spaces are skipped, but a trailing space is an invalid character.
String CheckEmailAddress(const String* value) {
    if (value == nullptr)
        return String();
    const std::u16string_view text = value->GetView();
    size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string_view::npos)
        return String();
    const std::u16string_view address = text.substr(first);
    int ats = 0;
    long lastAt = -1;
    long lastDot = -1;
    int dotsAfterAt = 0;
    for (size_t i = 0; i < address.size(); ++i) {
        const char16_t c = address[i];
        const long position = static_cast<long>(i);
        if (IsLetterOrDigit(c) || c == u'\'' || c > 0x7F || c == u'-')
            continue;
        if (c == u'.') {
            // A dot may not come first or directly after the '@', as in "a@.b".
            if (position == 0 || (lastAt > 0 && lastAt == position - 1))
                return String(invalidAddress);
            lastDot = position;
            ++dotsAfterAt;
        } else if (c == u'@') {
            if (ats > 0)
                return String(u"Can only have one '@' in e-mail address.");
            if (position == 0 || (lastDot > 0 && lastDot == position - 1))
                return String(invalidAddress);
            ++ats;
            lastAt = position;
            dotsAfterAt = 0;
        } else if (c == u'_') {
            if (ats > 0)
                return String(invalidCharacters);
        } else {
            return String(invalidCharacters);
        }
    }
    // A single permitted character such as "-" is accepted without an '@'; a lone "." or "@" was
    // refused in the loop.
    if (address.size() == 1)
        return String();
    const long last = static_cast<long>(address.size()) - 1;
    if (ats == 1 && dotsAfterAt > 0 && lastAt != last && lastDot != last)
        return String();
    return String(invalidAddress);
}

// Objects only when both dates can be read; equal dates pass.
String CheckDateOrder(const String* start, const String* end, const VFormatProvider& formats) {
    VSQLDatum startDate;
    VSQLDatum endDate;
    if (ParseDate(start, formats, startDate) && ParseDate(end, formats, endDate) &&
        endDate.ValueDate() < startDate.ValueDate())
        return String(u"End Date cannot be earlier than Start Date.");
    return String();
}

String CheckNewPassword(const String& password, const String& loginName, bool rootUser) {
    // An empty password passes, and the root user is exempt from both rules below.
    if (password.IsEmpty() || rootUser)
        return String();
    if (password.GetLength() <= 5)
        return String(u"Password must be at least 6 characters.");
    if (password.CompareIgnoringCase(loginName) == 0)
        return String(u"Password cannot be the same as Login Name.");
    return String();
}

// An empty new password means no change, so nothing else is looked at. Otherwise the first failing
// check decides the message, and field stays empty on success.
String CheckPasswordChange(const PasswordChange& change, String& field) {
    field.Clear();
    if (change.newPassword.IsEmpty())
        return String();
    // The current password first: an empty one fails here unless the stored one is empty too.
    if (VerifyStoredPassword(change.stored, change.loginName, change.current) ==
        VBLPasswordMatch::Wrong) {
        field = u"CurrentPassword";
        return String(u"Incorrect current password.");
    }
    // Reached with an empty current password only when the check against the stored one did not
    // answer Wrong.
    if (change.current.IsEmpty()) {
        field = u"CurrentPassword";
        return String(u"Must type current password to enter a new password.");
    }
    if (change.retyped.IsEmpty()) {
        field = u"RetypePassword";
        return String(u"Must re-type new password.");
    }
    // Compared exactly, unlike the login name in CheckNewPassword: "Abc123" and "abc123" do not
    // match here.
    if (!SameText(change.retyped, change.newPassword)) {
        field = u"RetypePassword";
        return String(u"Data typed into the New Password and Re-type Password fields must match.");
    }
    return String();
}

} // namespace VFormValidation
