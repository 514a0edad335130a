/*
 * Encrypts and signs with one process-wide key, g_key, which g_keyMutex guards together with
 * g_hasKey. The key comes from a file or from the caller, and both ways end in InstallKey. Seal
 * and Open use it directly with secretbox, while Sign and Verify first derive a key of their own
 * for the purpose. Without a key, Seal throws and the other three return false.
 */
#include "business/configuration/VBLSecretBox.h"

#include "base/Base64.h"
#include "base/VBuffer.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "platform/FileSystem.h"

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <mutex>

// The header gives the sizes as plain numbers, without sodium.h; these checks stop the build if
// they ever differ from the library's.
static_assert(VBLSecretBox::KeySize == crypto_secretbox_KEYBYTES);
static_assert(VBLSecretBox::SignatureSize == crypto_auth_BYTES);
// SigningKey fills a whole crypto_auth key with one generic hash, so the hash must be able to give
// that many bytes.
static_assert(crypto_auth_KEYBYTES <= crypto_generichash_BYTES_MAX);

const char16_t* const VBLSecretBox::KeyFileName = u"zqserver.key";

namespace {

namespace Platform = Vantrel::Platform;

constexpr char16_t sealedPrefix[] = u"$sb1$";
// std::size counts the closing zero as well: 6 less 1 gives the 5 characters of the prefix.
constexpr unsigned int prefixLength = std::size(sealedPrefix) - 1;

// Held for every access to g_key and g_hasKey; g_key means something only while g_hasKey is true.
std::mutex g_keyMutex;
unsigned char g_key[crypto_secretbox_KEYBYTES];
bool g_hasKey = false;

[[noreturn]] void Fail(const char16_t* method, const char16_t* text) {
    throw VBLObjectHardException(VBLErrorCode::CHANGE_REFUSED,
                                 VBLMessage(u"VBLSecretBox", method, text).GetText());
}

void InitSodium() {
    // sodium_init gives 0 the first time and 1 when the library is already started, so repeated
    // calls are harmless and only a negative result is a failure.
    if (sodium_init() < 0)
        Fail(u"InitSodium", u"The cryptography library cannot start.");
}

// The key of the file, read whole; false when the file does not exist.
bool ReadKeyFile(const std::string& path, unsigned char (&key)[crypto_secretbox_KEYBYTES]) {
    const int file = Platform::OpenFile(path.c_str(), Platform::FileRead);
    if (file < 0) {
        // Only a missing file lets the caller go on to make one. Any other error throws, so that
        // an existing but unreadable key is not taken for an absent one.
        if (errno == ENOENT)
            return false;
        Fail(u"InstallKeyFile", u"The key file cannot be read.");
    }
    unsigned char extra;
    const int64_t read = Platform::ReadFile(file, key, sizeof key);
    // Tries for one byte more than a key, so that a longer file is refused instead of being cut to
    // its first 32 bytes.
    const int64_t more = read == sizeof key ? Platform::ReadFile(file, &extra, 1) : 0;
    Platform::CloseFile(file);
    if (read != sizeof key || more != 0)
        Fail(u"InstallKeyFile", u"The key file does not hold a key.");
    return true;
}

// Makes the file with a new key; false when another process made it first.
bool CreateKeyFile(const std::string& path, unsigned char (&key)[crypto_secretbox_KEYBYTES]) {
    // The exclusive flag makes the open fail with EEXIST when the file is already there, so an
    // existing key is never overwritten.
    const int file = Platform::OpenFile(path.c_str(), Platform::FileWrite | Platform::FileCreate |
                                                          Platform::FileExclusive);
    if (file < 0) {
        if (errno == EEXIST)
            return false;
        Fail(u"InstallKeyFile", u"The key file cannot be made.");
    }
    crypto_secretbox_keygen(key);
    const size_t written = Platform::WriteFile(file, key, sizeof key);
    Platform::CloseFile(file);
    if (written != sizeof key) {
        // A cut key would lock out every secret sealed with it later.
        Platform::RemoveFile(path.c_str());
        Fail(u"InstallKeyFile", u"The key file cannot be written.");
    }
    return true;
}

// The signing key of the purpose: a keyed hash of the purpose's name under the installed key.
// False without a key. The caller holds the key mutex.
bool SigningKey(const char* purpose, unsigned char (&key)[crypto_auth_KEYBYTES]) {
    if (!g_hasKey)
        return false;
    // The purpose is the message and the installed key the hash key: the same purpose gives the
    // same signing key as long as the installed key stays, and another purpose gives another one.
    crypto_generichash(key, sizeof key, reinterpret_cast<const unsigned char*>(purpose),
                       std::strlen(purpose), g_key, sizeof g_key);
    return true;
}

} // namespace

void VBLSecretBox::InstallKeyFile(const Vantrel::String& path) {
    InitSodium();
    const std::string file(Vantrel::WideToUtf8(path).GetText());
    unsigned char key[crypto_secretbox_KEYBYTES];
    // The second read serves the case where the file was missing at first but another process made
    // it before CreateKeyFile could; this process then takes that key, and both work with the same
    // one.
    if (!ReadKeyFile(file, key) && !CreateKeyFile(file, key) && !ReadKeyFile(file, key))
        Fail(u"InstallKeyFile", u"The key file cannot be read.");
    InstallKey(key);
    // Wipes the local copy; sodium_memzero is not optimised away, as a plain memset before the
    // return could be.
    sodium_memzero(key, sizeof key);
}

void VBLSecretBox::InstallKey(const unsigned char (&key)[KeySize]) {
    // InstallKey is the one place that sets g_hasKey, so no encryption with the key runs before
    // the library is started.
    InitSodium();
    std::lock_guard lock(g_keyMutex);
    std::copy(key, key + KeySize, g_key);
    g_hasKey = true;
}

void VBLSecretBox::RemoveKey() {
    std::lock_guard lock(g_keyMutex);
    sodium_memzero(g_key, sizeof g_key);
    g_hasKey = false;
}

bool VBLSecretBox::HasKey() {
    std::lock_guard lock(g_keyMutex);
    return g_hasKey;
}

Vantrel::String VBLSecretBox::Seal(const Vantrel::String& plain) {
    const Vantrel::NarrowString text = Vantrel::WideToUtf8(plain);
    const unsigned int length = text.GetLength();
    // One buffer holds the nonce (24 bytes), the authentication code (16) and the ciphertext,
    // which is as long as the UTF-8 text. A secret of 8 bytes gives 48 bytes, so 64 Base64
    // characters and 69 with the prefix.
    VBuffer sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + length);
    unsigned char* nonce = sealed.GetData();
    // A nonce must not be used twice under one key; a random one of 24 bytes makes a repeat
    // negligible. It is not secret and travels in front of the ciphertext.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    {
        std::lock_guard lock(g_keyMutex);
        if (!g_hasKey)
            Fail(u"Seal", u"No secret key is installed.");
        crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                              reinterpret_cast<const unsigned char*>(text.GetText()), length, nonce,
                              g_key);
    }
    return Vantrel::String(sealedPrefix) + Vantrel::Utf8ToWide(Vantrel::Base64Encode(sealed));
}

bool VBLSecretBox::IsSealed(const Vantrel::String& text) {
    return text.GetLength() >= prefixLength && text.Left(prefixLength).EqualsText(sealedPrefix);
}

// The text is checked by prefix, then by size, then by its authentication code; plain is written
// only when all three pass.
bool VBLSecretBox::Open(const Vantrel::String& sealed, Vantrel::String& plain) {
    if (!IsSealed(sealed))
        return false;
    const VBuffer bytes = Vantrel::Base64Decode(Vantrel::WideToUtf8(sealed.MidToEnd(prefixLength)));
    // Also keeps the subtraction below from wrapping round, as the sizes are unsigned. Exactly 40
    // bytes is the sealed form of an empty text.
    if (bytes.GetSize() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return false;
    const unsigned int length =
        bytes.GetSize() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES;
    // One byte more than the text, for the closing zero that the conversion from UTF-8 needs.
    VBuffer opened(length + 1);
    const unsigned char* nonce = bytes.GetData();
    {
        std::lock_guard lock(g_keyMutex);
        if (!g_hasKey ||
            crypto_secretbox_open_easy(opened.GetData(), nonce + crypto_secretbox_NONCEBYTES,
                                       length + crypto_secretbox_MACBYTES, nonce, g_key) != 0)
            return false;
    }
    opened.GetData()[length] = 0;
    plain = Vantrel::Utf8ToWide(reinterpret_cast<const char*>(opened.GetData()));
    sodium_memzero(opened.GetData(), length);
    return true;
}

bool VBLSecretBox::Sign(const char* purpose, const unsigned char* data, size_t size,
                        unsigned char (&signature)[SignatureSize]) {
    unsigned char key[crypto_auth_KEYBYTES];
    {
        std::lock_guard lock(g_keyMutex);
        if (!SigningKey(purpose, key))
            return false;
    }
    // Works on the derived local key, so the mutex need not be held while the data is hashed.
    crypto_auth(signature, data, size, key);
    sodium_memzero(key, sizeof key);
    return true;
}

bool VBLSecretBox::Verify(const char* purpose, const unsigned char* data, size_t size,
                          const unsigned char (&signature)[SignatureSize]) {
    unsigned char key[crypto_auth_KEYBYTES];
    {
        std::lock_guard lock(g_keyMutex);
        if (!SigningKey(purpose, key))
            return false;
    }
    // crypto_auth_verify gives 0 for a match and -1 otherwise.
    const bool valid = crypto_auth_verify(signature, data, size, key) == 0;
    sodium_memzero(key, sizeof key);
    return valid;
}
