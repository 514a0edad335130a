// The sign-in road of a company database: signing in (the login form or the login plug-in),
// checking a password without signing in, signing out, and acting for another user who named
// the signed-in user as substitute. Each module reads the posted form through its host, sets
// page variables and answers the next page (empty: the page worker chooses).
#pragma once

#include "base/StringT.h"

#include <cstdint>

class IPageModuleHost;

namespace VSignInModules {

Vantrel::String Login(IPageModuleHost& host);
Vantrel::String VerifyUser(IPageModuleHost& host);
Vantrel::String Logout(IPageModuleHost& host);
Vantrel::String Proxy(IPageModuleHost& host);
Vantrel::String FlushUserPreferences(IPageModuleHost& host);

// The session's user may act for some user today.
bool IsActiveSubstitute(IPageModuleHost& host, uint32_t userId);

// What the start of a signed-in request finds of its session in the database.
enum class SessionState {
    // The rights are read again; the request goes on.
    Valid,
    // As Valid, but the signed-in person's login must get a new password before anything else.
    PasswordChangeDue,
    // The signed-in person's account is gone.
    Deleted,
    // The signed-in person's login is disabled (root's never counts as disabled).
    Disabled,
    // The session acted for a user it may no longer act for (the substitution ended, or that
    // account is gone or disabled) and is back to its own identity.
    SubstitutionEnded,
};
// Reads the session's standing again before a signed-in request runs anything: the signed-in
// person's account; while acting for another user, the substitution that allows it today, the
// other account and the grant; then the permissions, within that grant. The account and the
// demand for a new password are read together.
SessionState RefreshSession(IPageModuleHost& host);

} // namespace VSignInModules
