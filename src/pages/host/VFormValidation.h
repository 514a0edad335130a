// Checks of posted form values that several page modules share. Each answers an empty text when
// the value passes, else the message for the user; the page module reports it as a field
// error.
#pragma once

#include "base/StringT.h"

class VFormatProvider;
class VSQLDatum;

namespace VFormValidation {

// An e-mail address: one "@", a "." somewhere after it, neither at the end, letters, digits,
// "'", "-" and any character beyond ASCII, "_" only before the "@". A missing value, or blanks
// only, passes; a trailing blank does not.
Vantrel::String CheckEmailAddress(const Vantrel::String* value);

// A posted date read in the user's formats into the column, which keeps its type (a date, a
// date with its open end, a date and time): false when the text does not parse. Only a text
// that does not parse counts: a fault such as a broken format setting goes on up. strict as for
// VSQLDatum::FromTextWithProvider.
bool ReadDate(const Vantrel::String& text, const VFormatProvider& formats, VSQLDatum& date,
              int strict = 0);

// The end date is not earlier than the start date. Values that are empty or do not parse in
// the user's date format pass (the module that parses them reports them).
Vantrel::String CheckDateOrder(const Vantrel::String* start, const Vantrel::String* end,
                               const VFormatProvider& formats);

// A new password (empty: not being changed) is at least 6 characters and differs from the
// login name, letter case ignored. The root user may choose any.
Vantrel::String CheckNewPassword(const Vantrel::String& password, const Vantrel::String& loginName,
                                 bool rootUser);

// A user who changes his own password: the current one matches the stored form, it was typed,
// and the new one was typed twice alike (letter case counts). field names the field in error.
struct PasswordChange {
    Vantrel::String stored;    // the stored form of the login's password
    Vantrel::String loginName; // as stored
    Vantrel::String current;
    Vantrel::String newPassword;
    Vantrel::String retyped;
};
Vantrel::String CheckPasswordChange(const PasswordChange& change, Vantrel::String& field);

} // namespace VFormValidation
