// The login store on both products: logins found by name and by user with their flags, and
// the password writes of the sign-in pages, each one transaction that joins the caller's.
#include "business/UserDbFixture.h"
#include "business/people/VBLLoginStore.h"
#include "business/people/VBLPassword.h"
#include "business/people/VBLUser.h"
#include "data/VSQLTransaction.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Decimal digits as UTF-16 text, for pasting Ids into SQL statements and messages.
std::u16string Number(uint32_t value) {
    return Text(Vantrel::String(value, 10));
}

} // namespace

// Saves users through the base fixture, then reads and changes their logins through the store and
// compares the results with the Login row. A store object is first pointed at a login by
// SelectByName or SelectByUser, and its getters and password writes then work on that login; the
// static calls take a name or user Id instead. Stored reads the row without the store, so a wrong
// write cannot be hidden by what a store object remembers.
class DbVBLLoginStore : public UserDb {
protected:
    // The user's Login row as stored: its password and ForcePasswordChange.
    std::pair<std::u16string, int> Stored(uint32_t userId) {
        VSQLRowSet rows(proxies[1].get(), u"Login");
        rows.Select(WhereEqual(u"UserId", VSQLReference::VSQLReferenceFromValue(userId)));
        // Anything but exactly one row gives the count as text and -1 as the flag, so a failing
        // comparison prints how many rows there were.
        if (rows.GetRowCount() != 1)
            return {u"<rows: " + Number(rows.GetRowCount()) + u">", -1};
        const Row& row = rows.GetRow(0);
        return {Text(row.GetField(u"Password").ValueString()),
                static_cast<int>(row.GetField(u"ForcePasswordChange").Value())};
    }
    VSQLDatum Ref(uint32_t id) { return VSQLReference::VSQLReferenceFromValue(id); }
    bool Verifies(uint32_t userId, const char16_t* login, const char16_t* password) {
        // Right is the one outcome that passes; any other result of the check counts as not
        // verified.
        return VerifyStoredPassword(Stored(userId).first.c_str(), login, password) ==
               VBLPasswordMatch::Right;
    }
};

TEST_P(DbVBLLoginStore, FindsLoginsByNameAndUserWithTheirFlags) {
    const uint32_t id = SavedUser(u"Smith").GetIdValue();
    const uint32_t other = SavedUser(u"Jones").GetIdValue();

    VBLLoginStore login(udb);
    // The login was made from the last name and is stored in lower case, so this also shows that
    // the search ignores case.
    ASSERT_EQ(1, login.SelectByName(u"SMITH")) << "letter case ignored";
    EXPECT_EQ(u"smith", Text(login.LoginName()));
    EXPECT_EQ(Stored(id).first, Text(login.StoredPassword()));
    EXPECT_TRUE(login.HasPassword());
    EXPECT_FALSE(login.MustChangePassword());
    EXPECT_FALSE(login.PasswordChangeDisabled());
    EXPECT_EQ(0, login.SelectByName(u"nobody"));
    EXPECT_EQ(0, login.SelectByUser(Ref(other + 1)));

    // Changed by SQL behind the store, so the login is selected again before its flags are read.
    Sql(u"UPDATE Login SET ForcePasswordChange = 1, DisablePasswordChange = 1, Password = '' "
        u"WHERE UserId = " +
        Number(id));
    ASSERT_EQ(1, login.SelectByUser(Ref(id)));
    EXPECT_TRUE(login.MustChangePassword());
    EXPECT_TRUE(login.PasswordChangeDisabled());
    EXPECT_FALSE(login.HasPassword()) << "an empty stored password is none";
    // The same object moves from a login with both flags set to one without them; nothing of the
    // earlier selection may linger.
    ASSERT_EQ(1, login.SelectByUser(Ref(other)));
    EXPECT_EQ(u"jones", Text(login.LoginName())) << "the user's own login, not the first";
    EXPECT_FALSE(login.MustChangePassword());

    EXPECT_TRUE(VBLLoginStore::NameInUse(udb, u"jones"));
    // The beginning of a name in use is not itself in use: the whole name has to match.
    EXPECT_FALSE(VBLLoginStore::NameInUse(udb, u"jone"));
}

TEST_P(DbVBLLoginStore, FindForSignInReadsTheUsersDisabledFlag) {
    const uint32_t id = SavedUser(u"Smith").GetIdValue();
    VBLLoginRecord record;
    EXPECT_EQ(0, VBLLoginStore::FindForSignIn(*udb, u"nobody", record));
    EXPECT_EQ(0u, record.userId) << "an unknown name leaves the record alone";

    ASSERT_EQ(1, VBLLoginStore::FindForSignIn(*udb, u"Smith", record));
    EXPECT_EQ(id, record.userId);
    EXPECT_EQ(u"smith", Text(record.loginName));
    EXPECT_EQ(Stored(id).first, Text(record.stored));
    EXPECT_FALSE(record.disabled);

    // The flag lies in the user's row and not in the login's, so finding a login for sign-in has
    // to read both.
    Sql(u"UPDATE UserInfo SET Disabled = 1 WHERE Id = " + Number(id));
    ASSERT_EQ(1, VBLLoginStore::FindForSignIn(*udb, u"smith", record));
    EXPECT_TRUE(record.disabled);
}

TEST_P(DbVBLLoginStore, ReadStandingGivesTheUsersOwnFlagsAndNothingWithoutALogin) {
    const uint32_t id = SavedUser(u"Smith").GetIdValue();
    const uint32_t other = SavedUser(u"Jones").GetIdValue();
    Sql(u"UPDATE UserInfo SET Disabled = 1 WHERE Id = " + Number(other));
    Sql(u"UPDATE Login SET ForcePasswordChange = 1 WHERE UserId = " + Number(id));
    const struct {
        uint32_t user;
        bool found;
        bool disabled;
        bool mustChange;
    } cases[] = {
        {id, true, false, true}, {other, true, true, false}, {other + 1, false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        bool disabled = false;
        bool mustChange = false;
        EXPECT_EQ(c.found, VBLLoginStore::ReadStanding(udb, Ref(c.user), disabled, mustChange));
        EXPECT_EQ(c.disabled, disabled);
        EXPECT_EQ(c.mustChange, mustChange);
    }
    // A user whose login is gone is not found, whatever its own row says.
    Sql(u"DELETE FROM Login WHERE UserId = " + Number(id));
    // Both start as true here, where the loop started them as false, so a call that reset them on
    // failure would now show.
    bool disabled = true;
    bool mustChange = true;
    EXPECT_FALSE(VBLLoginStore::ReadStanding(udb, Ref(id), disabled, mustChange));
    EXPECT_TRUE(disabled && mustChange) << "nothing is set";
}

TEST_P(DbVBLLoginStore, SetPasswordStoresTheCurrentFormAndEndsADemandOnlyWhenAsked) {
    const struct {
        const char16_t* last;
        bool clear;
        int force;
    } cases[] = {{u"Keep", false, 1}, {u"Clear", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clear ? "clear" : "keep");
        const uint32_t id = SavedUser(c.last).GetIdValue();
        // The stored check needs the login name as well as the password, and the login is the last
        // name in lower case.
        const std::u16string name = Text(Vantrel::String(c.last).ToLower());
        VBLLoginStore login(udb);
        ASSERT_EQ(1, login.SelectByUser(Ref(id)));
        // Sets the demand first, so that both cases start from 1 and the argument of SetPassword
        // alone decides whether it ends.
        login.RequirePasswordChange();
        EXPECT_EQ(1, Stored(id).second);

        login.SetPassword(u"n3wSecret", c.clear);
        // Searching backwards from position 0 can match only at the very start, so 0 means the
        // text begins with this prefix.
        EXPECT_EQ(0u, Stored(id).first.rfind(u"$a1$", 0)) << "the current stored form";
        EXPECT_TRUE(Verifies(id, name.c_str(), u"n3wSecret"));
        EXPECT_EQ(c.force, Stored(id).second);
    }
}

TEST_P(DbVBLLoginStore, WritesJoinTheCallersTransaction) {
    const uint32_t id = SavedUser(u"Smith").GetIdValue();
    const auto before = Stored(id);
    {
        VSQLTransaction outer(udb);
        // The three writes below each succeed inside the outer scope. Had one of them committed on
        // its own, its effect would survive the rollback.
        VBLLoginStore login(udb);
        ASSERT_EQ(1, login.SelectByUser(Ref(id)));
        login.SetPassword(u"n3wSecret", true);
        login.RequirePasswordChange();
        EXPECT_TRUE(VBLLoginStore::RewritePassword(*udb, id, u"0therSecret"));
        // No commit: the outer scope rolls every write back.
    }
    // The pair covers password and flag, so a demand left behind by RequirePasswordChange would be
    // seen as well.
    EXPECT_EQ(before, Stored(id));
}

TEST_P(DbVBLLoginStore, RewritePasswordStoresTheCurrentFormOfASingleLogin) {
    // MD5 of "jsmith" followed by "secret1", as existing databases store it.
    const uint32_t id = SavedUser(u"Smith").GetIdValue();
    // The login name is part of the digest, so it is set together with the password; with the name
    // the user was saved with, the old text would not match.
    Sql(u"UPDATE Login SET LoginName = 'jsmith', Password = "
        u"'8CA81D5D7A8EB3FD4ABA17529DC06D05', ForcePasswordChange = 1 WHERE UserId = " +
        Number(id));
    // No login belongs to this Id, so the call reports false.
    EXPECT_FALSE(VBLLoginStore::RewritePassword(*udb, id + 100, u"secret1"));

    EXPECT_TRUE(VBLLoginStore::RewritePassword(*udb, id, u"secret1"));
    EXPECT_EQ(0u, Stored(id).first.rfind(u"$a1$", 0));
    // The password is the same as before and still verifies under the same login name; just its
    // stored form has changed.
    EXPECT_TRUE(Verifies(id, u"jsmith", u"secret1"));
    EXPECT_EQ(1, Stored(id).second) << "a demand to change the password stays";
}

INSTANTIATE_BUSINESS_DB(DbVBLLoginStore);
