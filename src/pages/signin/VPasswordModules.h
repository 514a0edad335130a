// Passwords and e-mail addresses of users: the password change, the password reset by a mailed
// token, the change of a user's e-mail addresses, and the welcome e-mail of a new user.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"

class IAdminModuleHost;
class IFormModuleHost;
class ISQLDatabase;

namespace VPasswordModules {

// Queues the welcome notification (type 16) for the user with the user's name, login, the
// application's address and the password text (empty when none is to be told). Call it only
// after the commit that created the user. When the password text is not empty the login is
// marked to force a password change at the next sign-in.
void QueueWelcomeEmail(IAdminModuleHost& host, const VSQLDatum& userId,
                       const Vantrel::String& passwordText);

// The posted form echoed into page variables (EchoPostedForm), except the password fields
// (names with the "$" marker), whose variables are left empty: a password is never a page
// variable.
void EchoWithoutPasswords(IAdminModuleHost& host);

// The signed-in user is the database's root user (who may choose any password).
bool IsRootUser(IFormModuleHost& host);
// The user is root and the signed-in user is not: root's sign-in (password, login name, the
// e-mail address a reset link goes to) is root's alone to change.
bool IsRootAccountOfAnother(IFormModuleHost& host, const VSQLDatum& userId);

// The user's login is marked for a password change before anything else.
bool MustChangePassword(ISQLDatabase& database, uint32_t userId);

// The user whose password changes is the signed-in user (or the user the session acts for):
// the posted current password must match the stored form, and the new one must be typed
// twice alike. The error page after a failure (variables set), else empty.
Vantrel::String CheckOwnPasswordChange(IAdminModuleHost& host, const VSQLDatum& userId,
                                       const Vantrel::String& stored,
                                       const Vantrel::String& loginName,
                                       const Vantrel::String& newPassword);

// The modules "updatepassword", "resetpassword" and "updateuseremail". A user's own addresses
// (where reset links go) change only with the current password posted as "$CurrentPassword";
// an administrator changes another user's with the right alone. Every current password typed
// to confirm a change counts with the sign-in throttle as a sign-in would.
Vantrel::String UpdatePassword(IAdminModuleHost& host);
Vantrel::String ResetPassword(IAdminModuleHost& host);
Vantrel::String UpdateUserEmail(IAdminModuleHost& host);

} // namespace VPasswordModules
