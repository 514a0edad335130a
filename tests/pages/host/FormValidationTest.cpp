// The shared checks of posted values: e-mail addresses, new passwords, password changes and
// posted dates.
#include "business/people/VBLPassword.h"
#include "data/VFormatProvider.h"
#include "data/VSQLDatum.h"
#include "pages/host/VFormValidation.h"

#include <gtest/gtest.h>

using Vantrel::String;

namespace {

// Returning a std::string copies the bytes before the temporary that holds them is destroyed, and
// lets results be compared with plain literals and printed in failure messages.
std::string Narrow(const String& text) {
    return Vantrel::WideToUtf8(text.GetText()).GetText();
}

constexpr const char* invalid = "Please enter a valid e-mail address.";
constexpr const char* characters = "Invalid characters in e-mail address.";

} // namespace

TEST(FormValidation, EmailAddresses) {
    // An empty message means the address is accepted. That goes for blanks alone, for "a" without
    // any '@' and for leading blanks, while a single trailing blank counts as an invalid
    // character. An underscore passes before the '@' but not after it.
    const struct {
        const char16_t* address;
        const char* message;
    } cases[] = {
        {u"jane.doe@example.com", ""},
        {u"  o'neil-x@mail.example.org", ""},
        {u"ren\u00e9@example.fr", ""},
        {u"a", ""},
        {u"   ", ""},
        {u"jane_doe@example.com", ""},
        {u"jane@exa_mple.com", characters},
        {u"jane@example", invalid},
        {u"jane.@example.com", invalid},
        {u"jane@.example.com", invalid},
        {u"jane@example.com.", invalid},
        {u".jane@example.com", invalid},
        {u"@example.com", invalid},
        {u"jane@example.com ", characters},
        {u"jane doe@example.com", characters},
        {u"jane@doe@example.com", "Can only have one '@' in e-mail address."},
    };
    for (const auto& c : cases) {
        const String address(c.address);
        EXPECT_EQ(Narrow(VFormValidation::CheckEmailAddress(&address)), c.message)
            << Narrow(address);
    }
    // A null pointer stands for no address at all and passes just as blank text does.
    EXPECT_EQ(Narrow(VFormValidation::CheckEmailAddress(nullptr)), "");
}

TEST(FormValidation, NewPasswords) {
    // Five characters fail and six pass. "JANEDOE" has seven, so it clears the length rule and is
    // stopped by the comparison with "janedoe", which ignores case. With root set, the three
    // characters of "abc" are enough.
    const struct {
        const char16_t* password;
        bool root;
        const char* message;
    } cases[] = {
        {u"", false, ""},       {u"12345", false, "Password must be at least 6 characters."},
        {u"123456", false, ""}, {u"JANEDOE", false, "Password cannot be the same as Login Name."},
        {u"abc", true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Narrow(VFormValidation::CheckNewPassword(String(c.password), String(u"janedoe"),
                                                           c.root)),
                  c.message)
            << Narrow(String(c.password));
}

TEST(FormValidation, PasswordChanges) {
    VFormValidation::PasswordChange change;
    change.stored = MakeStoredPassword(String(u"Old-pass"));
    change.loginName = u"jane";
    // Three empty fields ask for no change and pass, although an empty current password fails once
    // a new one is typed. Both comparisons respect case: "old-pass" and "new-pass" are refused.
    const struct {
        const char16_t* current;
        const char16_t* newPassword;
        const char16_t* retyped;
        const char* field;
        const char* message;
    } cases[] = {
        {u"", u"", u"", "", ""},
        {u"", u"New-pass", u"New-pass", "CurrentPassword", "Incorrect current password."},
        {u"old-pass", u"New-pass", u"New-pass", "CurrentPassword", "Incorrect current password."},
        {u"Old-pass", u"New-pass", u"", "RetypePassword", "Must re-type new password."},
        {u"Old-pass", u"New-pass", u"new-pass", "RetypePassword",
         "Data typed into the New Password and Re-type Password fields must match."},
        {u"Old-pass", u"New-pass", u"New-pass", "", ""},
    };
    for (const auto& c : cases) {
        change.current = c.current;
        change.newPassword = c.newPassword;
        change.retyped = c.retyped;
        // Declared anew for each case, so that a field name set by an earlier case cannot satisfy
        // the check.
        String field;
        EXPECT_EQ(Narrow(VFormValidation::CheckPasswordChange(change, field)), c.message);
        EXPECT_EQ(Narrow(field), c.field);
    }
}

TEST(FormValidation, PostedDatesKeepTheirColumnTypeAndOnlyUnreadableTextFails) {
    const VFormatProvider formats;
    const struct {
        const char16_t* text;
        bool reads;
    } cases[] = {{u"2026-03-01", true},
                 {u"someday", false},
                 {u"2026-13-45", false},
                 {u"31/31/31/31", false}};
    for (const auto& c : cases) {
        VSQLDateMin date;
        EXPECT_EQ(VFormValidation::ReadDate(String(c.text), formats, date), c.reads)
            << Narrow(String(c.text));
        // The type is checked after failed reads too: unreadable text must leave the date with the
        // type it was constructed with.
        EXPECT_EQ(date.GetType(), VSQLDateMin().GetType()) << Narrow(String(c.text));
        if (c.reads) {
            const sql_date read = date.ValueDate();
            // Packs the three parts into one number, so 2026, 3 and 1 give 20260000 + 300 + 1 =
            // 20260301.
            EXPECT_EQ(read.year * 10000 + read.month * 100 + read.day, 20260301);
        }
    }
}
