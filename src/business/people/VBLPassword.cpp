/*
 * Makes and checks the stored form of a password. MakeStoredPassword salts and hashes with
 * argon2id and joins the parts as text. VerifyStoredPassword turns domain logins away, then picks
 * the check by the leading tag: VerifyCurrent takes the text apart and hashes again with the same
 * salt, VerifyOld compares an MD5 digest. Public functions that reach libsodium run InitSodium
 * first, and Hash is the one place where argon2id runs and is counted.
 */
#include "business/people/VBLPassword.h"

#include "base/Base64.h"
#include "base/Exception.h"
#include "base/Md5.h"
#include "base/VBuffer.h"

#include <sodium.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <string>

namespace {

const char kTag[] = "$a1$";
const size_t kTagLength = sizeof(kTag) - 1;
const size_t kSaltBytes = crypto_pwhash_SALTBYTES; // 16
const size_t kHashBytes = 16;
// Base64 of 16 bytes without the two fill characters.
const size_t kPartLength = 22;
// The cost of the "$a1$" form: argon2id with two passes over 19 MiB, one lane (the minimum
// that OWASP recommends for argon2id). A stronger form gets a new tag.
const unsigned long long kOpsLimit = 2;
const size_t kMemLimit = 19u * 1024u * 1024u;

static_assert(crypto_pwhash_SALTBYTES == 16, "the stored form holds a 16-byte salt");

std::atomic<uint64_t> g_hashes{0};

// The static makes the call to sodium_init happen once per process, even when threads arrive
// together. It returns 1 when the library was already set up, so just a negative result is a
// failure.
void InitSodium() {
    static const int ready = sodium_init();
    if (ready < 0)
        Vantrel::ThrowNeverHere();
}

std::string Utf8(const Vantrel::String& text) {
    return Vantrel::WideToUtf8(text).GetText();
}

// The count goes up before the work, so a hash that fails for lack of memory is counted too. The
// array reference fixes the output at 16 bytes at compile time.
void Hash(unsigned char (&out)[kHashBytes], const Vantrel::String& password,
          const unsigned char* salt) {
    const std::string bytes = Utf8(password);
    ++g_hashes;
    if (crypto_pwhash(out, kHashBytes, bytes.data(), bytes.size(), salt, kOpsLimit, kMemLimit,
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
        Vantrel::ThrowNeverHere(); // out of memory
}

// Sixteen bytes give 24 characters ending in "==", so 22 remain; 32 bytes give 44 with one "=", so
// 43 remain.
std::string Encode(const unsigned char* bytes, size_t count) {
    const VBuffer buffer(static_cast<unsigned int>(count), bytes);
    std::string text = Vantrel::Base64Encode(buffer).GetText();
    while (!text.empty() && text.back() == '=')
        text.pop_back();
    return text;
}

// Decodes exactly count bytes from a part of the stored form; false when it is malformed.
bool Decode(const std::string& part, unsigned char* out, size_t count) {
    if (part.size() != kPartLength)
        return false;
    // Fill characters and white space are refused here, before the decoder sees them, so that a
    // part has to be written in the alphabet Encode uses.
    for (char c : part)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '/')
            return false;
    VBuffer bytes = Vantrel::Base64Decode(part.c_str());
    if (bytes.GetSize() != count)
        return false;
    std::memcpy(out, bytes.GetData(), count);
    return true;
}

// The lengths add up to 4 + 22 + 1 + 22 = 49. The second "$" stands at index 26, the salt starts
// at 4 and the output at 27. The size test comes first, so that the index and both substr calls
// stay within the text.
VBLPasswordMatch VerifyCurrent(const std::string& stored, const Vantrel::String& password) {
    // "$a1$" salt "$" output
    if (stored.size() != kTagLength + kPartLength + 1 + kPartLength ||
        stored[kTagLength + kPartLength] != '$')
        return VBLPasswordMatch::Wrong;
    unsigned char salt[kSaltBytes];
    unsigned char expected[kHashBytes];
    if (!Decode(stored.substr(kTagLength, kPartLength), salt, kSaltBytes) ||
        !Decode(stored.substr(kTagLength + kPartLength + 1), expected, kHashBytes))
        return VBLPasswordMatch::Wrong;
    unsigned char actual[kHashBytes];
    Hash(actual, password, salt);
    return sodium_memcmp(actual, expected, kHashBytes) == 0 ? VBLPasswordMatch::Right
                                                            : VBLPasswordMatch::Wrong;
}

VBLPasswordMatch VerifyOld(const std::string& stored, const Vantrel::String& loginName,
                           const Vantrel::String& password) {
    // The MD5 alone would answer in microseconds, telling a login of the old form from others.
    VerifyCurrent(Utf8(UnknownLoginStoredPassword()), password);
    // Tested after the argon2id hash, so that a malformed old value takes as long as a well-formed
    // one. It also guarantees the 32 bytes that the comparison below reads from the stored text.
    if (stored.size() != 32)
        return VBLPasswordMatch::Wrong;
    std::string upper = stored;
    // Digits stored in lower case match as well, since the computed digest is in upper case.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const Vantrel::String joined = loginName + password;
    const std::string digest = Vantrel::ComputeMD5HexWide(joined.GetText()).GetText();
    return sodium_memcmp(digest.data(), upper.data(), 32) == 0 ? VBLPasswordMatch::RightOldForm
                                                               : VBLPasswordMatch::Wrong;
}

} // namespace

Vantrel::String MakeStoredPassword(const Vantrel::String& password) {
    InitSodium();
    unsigned char salt[kSaltBytes];
    randombytes_buf(salt, sizeof salt);
    unsigned char output[kHashBytes];
    Hash(output, password, salt);
    const std::string stored =
        std::string(kTag) + Encode(salt, kSaltBytes) + "$" + Encode(output, kHashBytes);
    sodium_memzero(output, sizeof output);
    return Vantrel::Utf8ToWide(stored);
}

VBLPasswordMatch VerifyStoredPassword(const Vantrel::String& stored,
                                      const Vantrel::String& loginName,
                                      const Vantrel::String& password) {
    InitSodium();
    if (IsDomainPasswordForm(stored))
        return VBLPasswordMatch::Wrong;
    const std::string text = Utf8(stored);
    // A text shorter than the tag, the empty one included, compares unequal and goes to VerifyOld,
    // which rejects it by its length.
    if (text.compare(0, kTagLength, kTag) == 0)
        return VerifyCurrent(text, password);
    return VerifyOld(text, loginName, password);
}

bool IsDomainPasswordForm(const Vantrel::String& stored) {
    return stored.GetLength() >= 2 && stored.GetText()[0] == u'\\' && stored.GetText()[1] == u'\\';
}

const Vantrel::String& UnknownLoginStoredPassword() {
    // Made at the first call and kept for the life of the process. That call costs a hash of its
    // own, so the first old-form check can raise the count by two: one here and one in
    // VerifyCurrent.
    static const Vantrel::String stored = [] {
        InitSodium();
        unsigned char secret[32];
        randombytes_buf(secret, sizeof secret);
        const Vantrel::String password = Vantrel::Utf8ToWide(Encode(secret, sizeof secret));
        sodium_memzero(secret, sizeof secret);
        return MakeStoredPassword(password);
    }();
    return stored;
}

uint64_t PasswordHashCount() {
    return g_hashes.load();
}
