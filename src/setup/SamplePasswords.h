// The sample company's people get their password at load time: the scripts hold a marker that
// never verifies, and the password chosen for the load is stored in the server's salted form.
#pragma once

#include "base/StringT.h"

// The stored password that the sample scripts give each sample login.
inline constexpr const char16_t* kSamplePasswordMarker = u"!sample";
// The password of the sample people when the load names none.
inline constexpr const char16_t* kDefaultSamplePassword = u"demo";

// Stores `password` for every login of the database that still holds the marker; 1, or 0 with
// the message.
int SetSamplePasswords(const Vantrel::String& driver, const Vantrel::String& server,
                       const Vantrel::String& database, const Vantrel::String& user,
                       const Vantrel::String& password, const Vantrel::String& samplePassword,
                       Vantrel::String& errorMessage);
