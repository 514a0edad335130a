// Stored passwords. One function makes the stored form of a new password and one checks a
// password against a stored form; everything that writes or compares a password goes through
// them.
//
// The column `Login`.`Password` holds one of three forms:
// - the current form: "$a1$", the 16-byte salt and the 16-byte argon2id output, each in
//   base64 without fill characters, separated by "$" (49 characters);
// - the old form of existing databases: the 32 upper-case hexadecimal digits of the MD5 of
//   the UTF-8 bytes of the login name followed directly by the password; it still verifies,
//   and the sign-in rewrites it in the current form;
// - a domain login: two backslashes and the domain name; no password matches it.
#pragma once

#include "base/StringT.h"

#include <cstdint>

enum class VBLPasswordMatch {
    Wrong,
    Right,
    // Right, but the stored form is the old one and should be rewritten.
    RightOldForm,
};

// The stored form of a new password (a fresh random salt each time).
Vantrel::String MakeStoredPassword(const Vantrel::String& password);

// Checks a password against a stored form. The comparison of digests takes the same time
// whether they match or not, and every check costs one argon2id hash: a wrong password of the
// current form costs as much as a right one, and one of the old form as much as the current.
VBLPasswordMatch VerifyStoredPassword(const Vantrel::String& stored,
                                      const Vantrel::String& loginName,
                                      const Vantrel::String& password);

// The stored form starts with two backslashes: a domain login.
bool IsDomainPasswordForm(const Vantrel::String& stored);

// A stored form of the current kind that no typed password matches (the digest of random
// bytes, made once). A sign-in for a login name that does not exist checks the typed password
// against it, so that it costs the same time as one for a name that does.
const Vantrel::String& UnknownLoginStoredPassword();

// The argon2id hashes this process has computed so far.
uint64_t PasswordHashCount();
