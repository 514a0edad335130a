// The sign-in road of a company database: signing in (the login form or the login plug-in),
// checking a password without signing in, signing out, and acting for another user who named
// the signed-in user as substitute. Each module reads the posted form through its host, sets
// page variables and answers the next page (empty: the page worker chooses).
#pragma once

#include "base/StringT.h"

#include <cstdint>

class IPageModuleHost;
class ISQLDatabase;

namespace VSignInModules {

Vantrel::String Login(IPageModuleHost& host);
Vantrel::String VerifyUser(IPageModuleHost& host);
Vantrel::String Logout(IPageModuleHost& host);
Vantrel::String Proxy(IPageModuleHost& host);
Vantrel::String FlushUserPreferences(IPageModuleHost& host);

// The session's user may act for some user today.
bool IsActiveSubstitute(IPageModuleHost& host, uint32_t userId);

// One login of the Login table with its user's disabled flag.
struct LoginRecord {
    uint32_t userId = 0;
    Vantrel::String loginName;
    Vantrel::String stored;
    bool disabled = false;
};
// The logins whose name is the given one (letter case ignored); the first in record.
int FindLogin(ISQLDatabase& database, const Vantrel::String& loginName, LoginRecord& record);

} // namespace VSignInModules
