// The Login rows as the sign-in and password pages use them: a login found by name or by
// user, and the few writes made to one login. Each write runs in one transaction (joining the
// caller's, when there is one).
#pragma once

#include "base/StringT.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLDatum.h"
#include "data/VSQLRowSet.h"

#include <cstdint>

// One login at sign-in: the first of its name, with its user's Disabled flag.
struct VBLLoginRecord {
    uint32_t userId = 0;
    Vantrel::String loginName;
    Vantrel::String stored;
    bool disabled = false;
};

class VBLLoginStore {
public:
    explicit VBLLoginStore(ISQLDatabase* database);

    // The logins of the name (compared as the database compares) or of the user: how many
    // there are; the first is the one held for the reads and writes below.
    int SelectByName(const Vantrel::String& loginName);
    int SelectByUser(const VSQLDatum& userId);

    // The held login (one must be selected).
    Vantrel::String LoginName() const;
    Vantrel::String StoredPassword() const;
    // A stored password that is neither null nor empty.
    bool HasPassword() const;
    bool MustChangePassword() const;
    bool PasswordChangeDisabled() const;
    // Whether the user's login must replace its password before anything else: read alone.
    static bool MustChangePassword(ISQLDatabase* database, const VSQLDatum& userId);
    // What every signed-in request asks of its user, in one read of the user with the login:
    // the user's Disabled flag and whether the login must replace its password. False, with
    // nothing set, when the user has no login (or is gone).
    // A read given alongside goes with it, in one exchange where the database takes several.
    static bool ReadStanding(ISQLDatabase* database, const VSQLDatum& userId, bool& disabled,
                             bool& mustChangePassword,
                             const ISQLDatabase::TogetherSelect* alongside = nullptr);

    // Stores the password in the current form; clearForcedChange also ends a demand to change
    // it at the next sign-in.
    void SetPassword(const Vantrel::String& password, bool clearForcedChange);
    // The next sign-in must replace the password.
    void RequirePasswordChange();

    // The logins of the name (letter case ignored); the first is read into record, with its
    // user's Disabled flag.
    static int FindForSignIn(ISQLDatabase& database, const Vantrel::String& loginName,
                             VBLLoginRecord& record);
    // Some login already has the name.
    static bool NameInUse(ISQLDatabase* database, const Vantrel::String& loginName);
    // A right password in an old stored form, stored again in the current one; false when the
    // user has no single login.
    static bool RewritePassword(ISQLDatabase& database, uint32_t userId,
                                const Vantrel::String& password);
    // First-run setup has yet to be done: the super-user has no single login with a password.
    static bool SetupPending(ISQLDatabase* database, const VSQLDatum& rootUserId);

private:
    VSQLRowSet m_rows;
};
