// The token of a mailed password-reset link. It names the login's user and the moment it
// expires, and is signed with the server's key over both and the login's stored password, so
// that it stops working once the password has changed: a token resets a password at most once.
// Its text is base64url without fill characters, fit for a link as it stands.
#pragma once

#include "base/StringT.h"

#include <cstdint>
#include <ctime>

namespace VBLPasswordResetToken {

// How long a mailed link stays valid.
constexpr time_t lifetimeSeconds = 3600;

// The token for the user whose login stores that password form; empty without a server key.
Vantrel::String Make(uint32_t userId, const Vantrel::String& storedPassword, time_t expiresAt);

// The user the text names when it has a token's form, else 0. Nothing is checked: the
// caller reads the user's stored password and then asks IsValid.
uint32_t ReadUserId(const Vantrel::String& token);

// The token was signed with this server's key for the user's current stored password and has
// not expired at the moment given.
bool IsValid(const Vantrel::String& token, const Vantrel::String& storedPassword, time_t now);

} // namespace VBLPasswordResetToken
