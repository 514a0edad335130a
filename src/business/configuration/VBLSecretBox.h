// Secrets the system must send on to others (the password of an outside application, which
// the server needs in clear to check the application's login answer) are stored encrypted
// with a key kept outside the database: a key file beside the ini file, readable and
// writable by its owner only, made with a fresh random key at the first start. The sealed
// form is "$sb1$" and the Base64 of a random nonce and the authenticated ciphertext
// (libsodium secretbox), so the same secret seals to another text every time.
//
// The key is process-wide: the application installs it at start (InstallKeyFile), tests
// install one of their own (InstallKey).
#pragma once

#include "base/StringT.h"

#include <cstddef>

class VBLSecretBox {
public:
    static constexpr size_t KeySize = 32;
    // The name of the key file in the folder of the ini file.
    static const char16_t* const KeyFileName;

    // Reads the key from the file, making the file with a new random key when there is none.
    // A file that cannot be read or made, or that does not hold a key, is
    // VBLObjectHardException 650.
    static void InstallKeyFile(const Vantrel::String& path);
    static void InstallKey(const unsigned char (&key)[KeySize]);
    static void RemoveKey();
    static bool HasKey();

    // The sealed form of the text; VBLObjectHardException 650 without a key.
    static Vantrel::String Seal(const Vantrel::String& plain);
    // The text is in the sealed form.
    static bool IsSealed(const Vantrel::String& text);
    // Opens a sealed text; false when there is no key, or the text was not sealed with it or
    // was changed.
    static bool Open(const Vantrel::String& sealed, Vantrel::String& plain);

    // Signatures of texts the server hands out and must recognise when they come back (HMAC-
    // SHA-512-256 under a key derived from the installed key for the purpose, so that one
    // purpose's signature never passes for another's). False when there is no key.
    static constexpr size_t SignatureSize = 32;
    static bool Sign(const char* purpose, const unsigned char* data, size_t size,
                     unsigned char (&signature)[SignatureSize]);
    // Compares in constant time; false when there is no key or the signature does not match.
    static bool Verify(const char* purpose, const unsigned char* data, size_t size,
                       const unsigned char (&signature)[SignatureSize]);
};
