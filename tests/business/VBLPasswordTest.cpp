// Stored password forms: the current salted form and the old digests of existing databases.
#include "business/people/VBLPassword.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The test texts are UTF-8 literals, while the password functions take wide strings.
Vantrel::String W(const char* text) {
    return Vantrel::Utf8ToWide(text);
}

std::string Utf8(const Vantrel::String& text) {
    return Vantrel::WideToUtf8(text).GetText();
}

} // namespace

TEST(VBLPassword, NewFormFitsTheColumnIsSaltedAndVerifies) {
    // The same password is stored twice so that the two forms can be compared and each verified by
    // itself.
    const Vantrel::String first = MakeStoredPassword(W("secret1"));
    const Vantrel::String second = MakeStoredPassword(W("secret1"));
    const std::string text = Utf8(first);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(text.rfind("$a1$", 0), 0u) << text;
    EXPECT_LE(text.size(), 50u); // Login.Password
    EXPECT_EQ(text.find('='), std::string::npos);
    EXPECT_NE(text, Utf8(second)) << "the same password must not store the same way twice";

    // The login name takes no part in the new form.
    EXPECT_EQ(VerifyStoredPassword(first, W("jsmith"), W("secret1")), VBLPasswordMatch::Right);
    EXPECT_EQ(VerifyStoredPassword(first, W("other"), W("secret1")), VBLPasswordMatch::Right);
    EXPECT_EQ(VerifyStoredPassword(second, W("jsmith"), W("secret1")), VBLPasswordMatch::Right);
    // A change in the case of one letter is enough to be wrong.
    EXPECT_EQ(VerifyStoredPassword(first, W("jsmith"), W("Secret1")), VBLPasswordMatch::Wrong);
    EXPECT_EQ(VerifyStoredPassword(first, W("jsmith"), W("")), VBLPasswordMatch::Wrong);

    // Characters outside ASCII must survive the conversion. The second check would fail if accents
    // and the euro sign were reduced to similar plain letters.
    const Vantrel::String unicode = MakeStoredPassword(W("pässwörd€"));
    EXPECT_EQ(VerifyStoredPassword(unicode, W("x"), W("pässwörd€")), VBLPasswordMatch::Right);
    EXPECT_EQ(VerifyStoredPassword(unicode, W("x"), W("passwordE")), VBLPasswordMatch::Wrong);
}

TEST(VBLPassword, StoredFormsTable) {
    // Each stored form differs, so a valid one has to be made at run time and cannot be written
    // into the table.
    const std::string good = Utf8(MakeStoredPassword(W("secret1")));
    // One character of the output changed (the last one carries fill bits, so one before it).
    std::string flipped = good;
    // A reference into the string, so the assignment below alters the stored form in place.
    char& changed = flipped[flipped.size() - 5];
    // An A becomes B and anything else becomes A, so the character is certain to change.
    changed = changed == 'A' ? 'B' : 'A';
    // The stored form is a std::string because some rows are built at run time; the other texts
    // are literals.
    struct Case {
        std::string stored;
        const char* login;
        const char* password;
        VBLPasswordMatch expected;
    };
    // An old digest matches in upper or lower case, but the login name is part of what was hashed,
    // so JSmith fails where jsmith matches. A digest one digit short is wrong as well. The row
    // with exclamation marks has the right prefix and 49 characters, so its body has to be
    // rejected. The last row shows that the unaltered form still verifies, so the flipped and
    // shortened ones fail because of their damage.
    const Case cases[] = {
        // Old digests: MD5 of the login name followed directly by the password.
        {"8C9038F01EC815A164F95ACE9DA7071D", "jsmith", "secret1", VBLPasswordMatch::RightOldForm},
        {"8c32f9031b4c7655e7f01d6e4a90005c", "jsmith", "secret1", VBLPasswordMatch::RightOldForm},
        {"CB3BEB58837AA1069F0CDD2BF92D39C5", "müller", "pässwörd", VBLPasswordMatch::RightOldForm},
        {"8C9038F01EC815A164F95ACE9DA7071D", "jsmith", "Secret1", VBLPasswordMatch::Wrong},
        {"8C9038F01EC815A164F95ACE9DA7071D", "JSmith", "secret1", VBLPasswordMatch::Wrong},
        {"8CBBA5865646A3F79985310565A4C76", "jsmith", "secret1", VBLPasswordMatch::Wrong},
        // Nothing matches a domain login, an empty or a damaged stored form.
        {"\\\\CORP", "jsmith", "\\\\CORP", VBLPasswordMatch::Wrong},
        {"", "jsmith", "", VBLPasswordMatch::Wrong},
        {flipped, "jsmith", "secret1", VBLPasswordMatch::Wrong},
        {good.substr(0, good.size() - 1), "jsmith", "secret1", VBLPasswordMatch::Wrong},
        {"$a1$" + std::string(45, '!'), "jsmith", "secret1", VBLPasswordMatch::Wrong},
        {good, "jsmith", "secret1", VBLPasswordMatch::Right},
    };
    // The three inputs are printed on failure, since the rows have no names.
    for (const Case& c : cases)
        EXPECT_EQ(VerifyStoredPassword(W(c.stored.c_str()), W(c.login), W(c.password)), c.expected)
            << c.stored << " / " << c.login << " / " << c.password;
}

// The form is recognised by two leading backslashes, each written twice in the literal. One
// backslash, an empty text and an old digest are not domain forms.
TEST(VBLPassword, DomainForm) {
    EXPECT_TRUE(IsDomainPasswordForm(W("\\\\CORP")));
    EXPECT_FALSE(IsDomainPasswordForm(W("\\CORP")));
    EXPECT_FALSE(IsDomainPasswordForm(W("")));
    EXPECT_FALSE(IsDomainPasswordForm(W("8C9038F01EC815A164F95ACE9DA7071D")));
}
