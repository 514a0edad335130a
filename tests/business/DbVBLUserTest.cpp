// The user object on both products: its user information and login, saved as one action, the
// password rules, domain logins, sign-in with old and new stored forms, copies and deletion.
#include "business/UserDbFixture.h"
#include "business/base/VBLObjectException.h"
#include "business/people/VBLPassword.h"
#include "business/people/VBLUser.h"
#include "business/people/VBLUserLogin.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

std::u16string Number(uint32_t value) {
    return Text(Vantrel::String(value, 10));
}

// The code and message of the business exception that work throws ({0, ""} when none).
std::pair<int, std::u16string> Refusal(const std::function<void()>& work) {
    // Only the business exception is turned into a pair; another exception type passes through and
    // fails the test. Work that does not throw gives code 0, which matches none of the expected
    // codes.
    try {
        work();
    } catch (const VBLObjectSoftException& e) {
        return {e.GetCode(), Text(e.GetMessage())};
    }
    return {0, u""};
}

} // namespace

// The tests drive VBLUser and check the Login and UserInfo rows beneath it. Login reads the login
// row as stored, and AddStoredUser puts a password text in place that the setters would not write.
class DbVBLUser : public UserDb {
protected:
    struct StoredLogin {
        std::u16string loginName;
        std::u16string password;
        int force = -1;
        int disable = -1;
    };
    StoredLogin Login(uint32_t userId) {
        VSQLRowSet rows(proxies[1].get(), u"Login");
        rows.Select(WhereEqual(u"UserId", VSQLReference::VSQLReferenceFromValue(userId)));
        // Exactly one login row is expected. Any other number is returned as text in loginName,
        // such as "<rows: 0>", so a test can also check that a user has no login.
        if (rows.GetRowCount() != 1)
            return {u"<rows: " + Number(rows.GetRowCount()) + u">", u"", -1, -1};
        const Row& row = rows.GetRow(0);
        return {Text(row.GetField(u"LoginName").ValueString()),
                Text(row.GetField(u"Password").ValueString()),
                static_cast<int>(row.GetField(u"ForcePasswordChange").Value()),
                static_cast<int>(row.GetField(u"DisablePasswordChange").Value())};
    }
    // A stored user made directly in the tables, with the given stored password.
    uint32_t AddStoredUser(const char16_t* last, const char16_t* login, const char16_t* password) {
        // The rows come from an ordinary save, with a placeholder password that passes the length
        // rule. The UPDATE then replaces it, because SetPassword would store a salted form instead
        // of the given text.
        VBLUser user(udb);
        user.SetLastName(last);
        user.SetLoginNameAndPassword(login, u"placeholder");
        user.Save();
        const uint32_t id = user.GetIdValue();
        Sql(u"UPDATE Login SET Password = '" + std::u16string(password) + u"' WHERE UserId = " +
            Number(id));
        return id;
    }
    VSQLDatum Id(uint32_t id) { return VSQLSequence::VSQLSequenceFromValue(id); }
};

TEST_P(DbVBLUser, NewUserSavesInformationAndLoginAndReadsThemBack) {
    VBLUser user(udb);
    EXPECT_TRUE(user.IsNull());
    user.SetFirstName(u"Jane");
    user.SetLastName(u"Smith");
    user.SetLoginNameAndPassword(u"jsmith", u"secret1");
    user.Save();
    ASSERT_FALSE(user.IsNull());
    EXPECT_FALSE(user.IsDirty());
    const uint32_t id = user.GetIdValue();

    const StoredLogin login = Login(id);
    EXPECT_EQ(u"jsmith", login.loginName);
    EXPECT_EQ(0, login.force);
    EXPECT_EQ(0, login.disable);
    EXPECT_EQ(0u, login.password.rfind(u"$a1$", 0)) << "new passwords take the salted form";
    EXPECT_EQ(VBLPasswordMatch::Right,
              VerifyStoredPassword(login.password.c_str(), u"jsmith", u"secret1"));

    VBLUser stored(udb, Id(id));
    // Making a user from an Id reads nothing; the getters below load what they need.
    EXPECT_FALSE(stored.IsLoaded());
    EXPECT_EQ(u"Smith", Text(stored.GetLastName()));
    EXPECT_EQ(u"Jane", Text(stored.GetFirstName()));
    EXPECT_EQ(u"jsmith", Text(stored.GetLoginName()));
    EXPECT_FALSE(stored.IsDomainLogin());
    EXPECT_EQ(login.password, Text(stored.GetPasswordDigest()));
    EXPECT_TRUE(stored == user);

    // A change of the name alone updates the row; the login stays.
    stored.SetFirstName(u"Janet");
    stored.Save();
    EXPECT_EQ(u"Janet", Text(VBLUser(udb, Id(id)).GetFirstName()));
    // The stored password is compared as text: hashing the same password again would give a
    // different value, as the two users at the end of this test show.
    EXPECT_EQ(login.password, Login(id).password);
    EXPECT_EQ(1, CountRows(u"UserInfo"));

    // Two users with the same password store different values.
    VBLUser other(udb);
    other.SetLastName(u"Other");
    other.SetLoginNameAndPassword(u"other", u"secret1");
    other.Save();
    EXPECT_NE(login.password, Login(other.GetIdValue()).password);
}

TEST_P(DbVBLUser, UnchangedUserWritesNothing) {
    const uint32_t id = AddStoredUser(u"Smith", u"jsmith", u"ABC");
    // The object is made before the tables change behind it. A save that wrote remembered or
    // default values would overwrite "Elsewhere"; both names survive because nothing was set.
    VBLUser stored(udb, Id(id));
    Sql(u"UPDATE UserInfo SET LastName = 'Elsewhere' WHERE Id = " + Number(id));
    Sql(u"UPDATE Login SET LoginName = 'elsewhere' WHERE UserId = " + Number(id));
    stored.Save();
    EXPECT_EQ(u"elsewhere", Text(stored.GetLoginName())) << "the save loaded the login";
    EXPECT_EQ(u"Elsewhere", Text(stored.GetLastName()));
    EXPECT_EQ(u"elsewhere", Login(id).loginName);
    EXPECT_EQ(u"ABC", Login(id).password);
}

TEST_P(DbVBLUser, ValidationRefusesAndWritesNothing) {
    // An empty last name or a null login means that it is not set. When both are missing, the last
    // name is reported, so it is checked first.
    struct Case {
        const char16_t* last;
        const char16_t* login;
        int code;
        const char16_t* message;
    } cases[] = {
        {u"", u"jsmith", 622, u"VBLUser::Validate - Last Name is not defined."},
        {u"Smith", nullptr, 623, u"VBLUser::Validate - Login Name is not defined."},
        {u"", nullptr, 622, u"VBLUser::Validate - Last Name is not defined."},
    };
    for (const Case& c : cases) {
        VBLUser user(udb);
        // SetLastName refuses an empty text itself, so this case calls Load, which gives the new
        // user its information with the name still empty.
        if (*c.last)
            user.SetLastName(c.last);
        else
            user.Load();
        if (c.login)
            user.SetLoginNameAndPassword(c.login, u"secret1");
        EXPECT_EQ(std::make_pair(c.code, std::u16string(c.message)), Refusal([&] { user.Save(); }));
        EXPECT_TRUE(user.IsNull());
    }
    EXPECT_EQ(0, CountRows(u"UserInfo"));
    EXPECT_EQ(0, CountRows(u"Login"));

    // A stored user validates only what it has loaded.
    const uint32_t id = AddStoredUser(u"Smith", u"jsmith", u"ABC");
    // The empty name gets into the row by SQL. The object has not read it yet, so Validate finds
    // nothing to refuse.
    Sql(u"UPDATE UserInfo SET LastName = '' WHERE Id = " + Number(id));
    VBLUser stored(udb, Id(id));
    EXPECT_NO_THROW(stored.Validate());
}

TEST_P(DbVBLUser, FailureOfALaterPartRollsEverythingBack) {
    bool fail = true;
    // The object keeps the address of the flag, so the same user fails on the first Save and
    // succeeds on the second once fail is false.
    VBLTestUser user(udb, &fail);
    user.SetLastName(u"Smith");
    user.SetLoginNameAndPassword(u"jsmith", u"secret1");
    EXPECT_EQ(699, Refusal([&] { user.Save(); }).first);
    EXPECT_EQ(0, CountRows(u"UserInfo"));
    EXPECT_EQ(0, CountRows(u"Login"));
    EXPECT_TRUE(user.IsNull()) << "the object keeps no Id of a rolled-back row";
    // Id and changed flag must both go back with the rows. With the Id kept, the next save would
    // take the user for a stored one; without the flag it would find nothing to write.
    EXPECT_TRUE(user.IsDirty());

    // Everything is still to be written: the next save writes the whole user once.
    fail = false;
    user.Save();
    ASSERT_FALSE(user.IsNull());
    EXPECT_EQ(1, CountRows(u"UserInfo"));
    EXPECT_EQ(u"jsmith", Login(user.GetIdValue()).loginName);
}

TEST_P(DbVBLUser, PasswordAndDomainRules) {
    VBLUser user(udb);
    user.SetLastName(u"Smith");
    user.SetLoginNameAndPassword(u"jsmith", u"secret1");
    const Vantrel::String before = user.GetPasswordDigest();
    // The actions run one after another on the same user, so each refusal has to leave it as it
    // was. "abc12" has five characters, one too few. "JSmith" equals jsmith because letter case is
    // ignored. "NEWNAME" is compared with the login name given in the same call, not the present
    // one. A domain of blanks and backslashes counts as empty.
    struct Case {
        std::function<void()> action;
        int code;
        const char16_t* message;
    } cases[] = {
        {[&] { user.SetPassword(u"abc12"); }, 605, u"VBLUser::SetPassword - Password too short."},
        {[&] { user.SetPassword(u"JSmith"); }, 606,
         u"VBLUser::SetPassword - Password same as login name."},
        {[&] { user.SetLoginNameAndPassword(u"", u"secret2"); }, 603,
         u"VBLUser::SetLoginNameAndPassword - Login name cannot be empty."},
        {[&] { user.SetLoginNameAndPassword(u"newname", u"NEWNAME"); }, 606,
         u"VBLUser::SetPassword - Password same as login name."},
        {[&] { user.SetLoginNameAndPassword(u"newname", u"short"); }, 605,
         u"VBLUser::SetPassword - Password too short."},
        {[&] { user.SetDomain(u"   "); }, 603, u"VBLUser::SetDomain - Domain cannot be empty."},
        {[&] { user.SetDomain(u" \\\\ "); }, 603, u"VBLUser::SetDomain - Domain cannot be empty."},
        {[&] { user.SetLoginNameAndDomain(u"", u"CORP"); }, 603,
         u"VBLUser::SetLoginNameAndPassword - Login name cannot be empty."},
        {[&] { user.SetLoginNameAndDomain(u"newname", u"\\\\"); }, 603,
         u"VBLUser::SetDomain - Domain cannot be empty."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::make_pair(c.code, std::u16string(c.message)), Refusal(c.action));
        // A refused password or domain changes nothing, the login name included.
        EXPECT_EQ(u"jsmith", Text(user.GetLoginName())) << Vantrel::WideToUtf8(c.message).GetText();
        EXPECT_EQ(Text(before), Text(user.GetPasswordDigest()));
        EXPECT_FALSE(user.IsDomainLogin());
    }
    // Six characters are enough.
    user.SetPassword(u"abc123");
    user.Save();
    EXPECT_EQ(VBLPasswordMatch::Right,
              VerifyStoredPassword(user.GetPasswordDigest(), u"jsmith", u"abc123"));
}

TEST_P(DbVBLUser, DomainLoginsStoreTheDomainAndSwitchBack) {
    VBLUser user(udb);
    user.SetLastName(u"Doe");
    // Blanks around the domain and the leading backslashes are optional in the input. The column
    // gets the domain with two backslashes in front, GetDomain returns it bare.
    user.SetLoginNameAndDomain(u"jdoe", u"  \\\\CORP ");
    user.Save();
    const uint32_t id = user.GetIdValue();
    EXPECT_EQ(u"\\\\CORP", Login(id).password);
    EXPECT_EQ(u"<rows: 0>", Login(id + 1).loginName);

    VBLUser stored(udb, Id(id));
    EXPECT_TRUE(stored.IsDomainLogin());
    EXPECT_EQ(u"CORP", Text(stored.GetDomain()));
    EXPECT_EQ(u"", Text(stored.GetPasswordDigest()));
    // The same domain given bare stores the same value.
    stored.SetDomain(u"CORP");
    stored.Save();
    EXPECT_EQ(u"\\\\CORP", Login(id).password);
    // The stored text is a domain marker, not a password, so typing it in does not sign the user
    // in.
    EXPECT_TRUE(VerifyUserSignIn(udb, u"jdoe", u"\\\\CORP").IsNull());

    stored.SetPassword(u"secret1");
    stored.Save();
    EXPECT_FALSE(VBLUser(udb, Id(id)).IsDomainLogin());
    EXPECT_EQ(VBLPasswordMatch::Right,
              VerifyStoredPassword(Login(id).password.c_str(), u"jdoe", u"secret1"));
}

TEST_P(DbVBLUser, SignInVerifiesAndUpgradesOldDigests) {
    // MD5 of "jsmith" followed by "secret1", as existing databases store it.
    const uint32_t id = AddStoredUser(u"Smith", u"jsmith", u"8C9038F01EC815A164F95ACE9DA7071D");
    // The domain login is a control: the sign-ins of jsmith must leave its row as it is.
    const uint32_t domain = AddStoredUser(u"Doe", u"jdoe", u"\\\\CORP");

    // A failed sign-in gives a null Id and no exception, whether the password is wrong, the name
    // unknown or both are empty.
    EXPECT_TRUE(VerifyUserSignIn(udb, u"jsmith", u"wrong-password").IsNull());
    EXPECT_TRUE(VerifyUserSignIn(udb, u"nobody", u"secret1").IsNull());
    EXPECT_TRUE(VerifyUserSignIn(udb, u"", u"").IsNull());
    EXPECT_EQ(u"8C9038F01EC815A164F95ACE9DA7071D", Login(id).password) << "nothing rewritten";

    // The login name is found whatever its letter case; the digest was made with the stored one.
    const VSQLDatum signedIn = VerifyUserSignIn(udb, u"JSMITH", u"secret1");
    ASSERT_FALSE(signedIn.IsNull());
    EXPECT_EQ(id, signedIn.Value());
    // Kept to compare with the value after the second sign-in. A further rewrite would change the
    // text, since hashing the same password again gives another value.
    const std::u16string upgraded = Login(id).password;
    EXPECT_EQ(0u, upgraded.rfind(u"$a1$", 0)) << "the old digest is rewritten";

    const VSQLDatum again = VerifyUserSignIn(udb, u"jsmith", u"secret1");
    ASSERT_FALSE(again.IsNull());
    EXPECT_EQ(id, again.Value());
    EXPECT_EQ(upgraded, Login(id).password) << "the new form stays";
    EXPECT_TRUE(VerifyUserSignIn(udb, u"jsmith", u"8C9038F01EC815A164F95ACE9DA7071D").IsNull());
    EXPECT_EQ(u"\\\\CORP", Login(domain).password);
}

TEST_P(DbVBLUser, ReadsAStoredLoginAndRefusesAMissingOne) {
    const uint32_t id = AddStoredUser(u"Smith", u"jsmith", u"\\\\CORP");
    VBLUser stored(udb, Id(id));
    EXPECT_TRUE(stored.IsDomainLogin());
    EXPECT_EQ(u"CORP", Text(stored.GetDomain()));

    Sql(u"DELETE FROM Login WHERE UserId = " + Number(id));
    // A new object is needed, because stored has already read its login. UserInfo still has the
    // row; just the login is missing.
    VBLUser orphan(udb, Id(id));
    EXPECT_EQ(std::make_pair(600, std::u16string(u"VBLUser::LoadLogin - Record does not exist.")),
              Refusal([&] { orphan.GetLoginName(); }));
}

TEST_P(DbVBLUser, CompareAssignCopyAndDelete) {
    VBLUser a(udb), b(udb);
    EXPECT_TRUE(a == b) << "two new users are equal";
    a.SetLastName(u"Smith");
    a.SetLoginNameAndPassword(u"jsmith", u"secret1");
    a.Save();
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a == VBLUser(udb, a.GetId()));

    // An assignment takes the information as last written, with its changed flag.
    a.SetFirstName(u"Unsaved");
    VBLUser assigned(udb);
    assigned = a;
    // The first name was never saved, so the assigned user shows it empty; IsDirty is still true.
    EXPECT_EQ(u"", Text(assigned.GetFirstName()));
    EXPECT_TRUE(assigned.IsDirty());
    EXPECT_TRUE(assigned == a);
    EXPECT_EQ(u"jsmith", Text(assigned.GetLoginName()));
    VBLUser copied(a);
    EXPECT_EQ(u"Smith", Text(copied.GetLastName()));
    EXPECT_EQ(a.GetPasswordDigest().GetView(), copied.GetPasswordDigest().GetView());

    // A copy is a new user with everything of the original.
    std::shared_ptr<VBLUser> copy = a.CreateCopy();
    EXPECT_TRUE(copy->IsNull());
    // The copy also takes the login name, so it gets one of its own before the save.
    copy->SetLoginNameAndPassword(u"jsmith2", u"secret2");
    copy->Save();
    ASSERT_FALSE(copy->IsNull());
    EXPECT_NE(a.GetIdValue(), copy->GetIdValue());
    // The last name was never set on the copy, so it must have been written from the original's
    // parts.
    EXPECT_EQ(u"Smith", Text(VBLUser(udb, copy->GetId()).GetLastName()));
    EXPECT_EQ(u"jsmith2", Login(copy->GetIdValue()).loginName);
    EXPECT_EQ(u"jsmith", Login(a.GetIdValue()).loginName);
    EXPECT_EQ(2, CountRows(u"Login"));

    // Deleting removes the user's rows; the object becomes new again.
    VBLUser fresh(udb);
    EXPECT_EQ(std::make_pair(602, std::u16string(u"VBLUser::Delete - Cannot delete a null User.")),
              Refusal([&] { fresh.Delete(); }));
    const uint32_t id = copy->GetIdValue();
    copy->Delete();
    EXPECT_TRUE(copy->IsNull());
    EXPECT_EQ(u"<rows: 0>", Login(id).loginName);
    EXPECT_EQ(1, CountRows(u"UserInfo"));
}

// A user read by Id makes its parts only when first asked (an approval history holds many such
// users): copies and assignments of it still read every part, and a new user assigned from it
// loses its new-user parts instead of writing them over the stored ones.
TEST_P(DbVBLUser, UnreadPartsTravelWithCopiesAndAssignments) {
    VBLUser saved = SavedUser(u"Smith");
    // byId is not read before it is copied and assigned, so the copies have to fetch the login
    // themselves from the Id they took over.
    const VBLUser byId(udb, saved.GetId());
    VBLUser copied(byId);
    VBLUser assigned(udb);
    assigned = byId;
    EXPECT_EQ(u"smith", Text(copied.GetLoginName()));
    EXPECT_EQ(u"smith", Text(assigned.GetLoginName()));
    EXPECT_EQ(saved.GetPasswordDigest().GetView(), assigned.GetPasswordDigest().GetView());

    // Only the last name changes. A login part left over from the new user would have replaced
    // "smith" or added a second row.
    assigned.SetLastName(u"Smyth");
    assigned.Save();
    EXPECT_EQ(u"Smyth", Text(VBLUser(udb, saved.GetId()).GetLastName()));
    EXPECT_EQ(u"smith", Login(saved.GetIdValue()).loginName);
    EXPECT_EQ(1, CountRows(u"Login"));
}

TEST_P(DbVBLUser, UserSetsAndModifyingUsers) {
    VBLUser a(udb);
    a.SetLastName(u"Smith");
    a.SetLoginNameAndPassword(u"jsmith", u"secret1");
    a.Save();
    VBLUser b(udb);
    b.SetLastName(u"Jones");
    b.SetLoginNameAndPassword(u"bjones", u"secret1");
    b.Save();

    VBLUserSet users;
    // b goes in first, yet a comes out first, as it was saved earlier and has the lower Id. The
    // third Add is a separate object with the Id of a and is refused as a duplicate.
    EXPECT_TRUE(users.Add(b));
    EXPECT_TRUE(users.Add(a));
    EXPECT_FALSE(users.Add(VBLUser(udb, a.GetId())));
    ASSERT_EQ(2u, users.GetCount());
    EXPECT_EQ(u"Smith", Text(users.GetObject(0).GetLastName())) << "in Id order";
    EXPECT_EQ(616, Refusal([&] { users.GetObject(2); }).first);

    VBLModifyingUser self(a);
    EXPECT_TRUE(self.GetUser() == a);
    EXPECT_TRUE(self.GetActualUser() == a);
    // With one argument the user is also the actual user; with two, the second is the actual one.
    VBLModifyingUser onBehalf(a, b);
    EXPECT_TRUE(onBehalf.GetActualUser() == b);
}

INSTANTIATE_BUSINESS_DB(DbVBLUser);
