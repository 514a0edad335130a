/*
 * Builds and checks a signed token of fixed layout: byte 0 is the version, bytes 1 to 4 the user
 * Id, 5 to 12 the expiry, and the signature starts at 13. Make fills in the claims, signs them
 * together with the stored password and encodes the whole. A reader calls ReadUserId to learn
 * whose stored password to fetch, then IsValid, which rebuilds the same signed data from it.
 */
#include "business/people/VBLPasswordResetToken.h"

#include "business/configuration/VBLSecretBox.h"

#include <sodium.h>

#include <array>
#include <cstring>
#include <vector>

namespace VBLPasswordResetToken {

namespace {

constexpr const char* purpose = "password reset link";
constexpr unsigned char version = 1;
// Version, user Id (4 bytes) and expiry (8 bytes), big-endian; then the signature.
constexpr size_t claimSize = 1 + 4 + 8;
constexpr size_t tokenSize = claimSize + VBLSecretBox::SignatureSize;
using Bytes = std::array<unsigned char, tokenSize>;

// The signed data: the claims and the stored password form.
std::vector<unsigned char> SignedData(const Bytes& token, const Vantrel::String& stored) {
    // The stored password is signed but not carried in the token. The claims before it have a
    // fixed size, so the border between the two is unambiguous.
    const Vantrel::NarrowString form = Vantrel::WideToUtf8(stored);
    std::vector<unsigned char> data(token.begin(), token.begin() + claimSize);
    data.insert(data.end(), form.GetText(), form.GetText() + form.GetLength());
    return data;
}

// On false the token may be partly filled, so callers must not read it.
bool Decode(const Vantrel::String& text, Bytes& token) {
    const Vantrel::NarrowString narrow = Vantrel::WideToUtf8(text);
    size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(token.data(), token.size(), narrow.GetText(), narrow.GetLength(), nullptr,
                          &length, &end, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
        return false;
    // Given an end pointer, the decoder stops at a foreign character without failing, so the end
    // must be compared with the end of the text. A text that is too short shows in the length; one
    // that is too long fails in the decoder.
    return length == tokenSize && end == narrow.GetText() + narrow.GetLength() &&
           token[0] == version;
}

uint64_t ReadNumber(const unsigned char* at, size_t size) {
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i)
        value = (value << 8) | at[i];
    return value;
}

// Fills from the last byte backwards: 300 in 4 bytes becomes 0, 0, 1, 44, and ReadNumber gets back
// 1 * 256 + 44.
void WriteNumber(unsigned char* at, size_t size, uint64_t value) {
    for (size_t i = size; i-- > 0; value >>= 8)
        at[i] = static_cast<unsigned char>(value & 0xff);
}

} // namespace

Vantrel::String Make(uint32_t userId, const Vantrel::String& storedPassword, time_t expiresAt) {
    Bytes token{};
    token[0] = version;
    WriteNumber(&token[1], 4, userId);
    WriteNumber(&token[5], 8, static_cast<uint64_t>(static_cast<int64_t>(expiresAt)));
    // The claims must be complete by now, because SignedData copies them out of the token.
    const std::vector<unsigned char> data = SignedData(token, storedPassword);
    unsigned char signature[VBLSecretBox::SignatureSize];
    if (!VBLSecretBox::Sign(purpose, data.data(), data.size(), signature))
        return Vantrel::String();
    std::memcpy(&token[claimSize], signature, sizeof signature);
    char text[sodium_base64_ENCODED_LEN(tokenSize, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(text, sizeof text, token.data(), token.size(),
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return Vantrel::Utf8ToWide(text);
}

uint32_t ReadUserId(const Vantrel::String& text) {
    Bytes token;
    return Decode(text, token) ? static_cast<uint32_t>(ReadNumber(&token[1], 4)) : 0;
}

bool IsValid(const Vantrel::String& text, const Vantrel::String& storedPassword, time_t now) {
    Bytes token;
    if (!Decode(text, token))
        return false;
    unsigned char signature[VBLSecretBox::SignatureSize];
    std::memcpy(signature, &token[claimSize], sizeof signature);
    const std::vector<unsigned char> data = SignedData(token, storedPassword);
    // The expiry is used after the signature has vouched for it. The moment of expiry itself is
    // already too late: with an expiry of 1000, 999 is valid and 1000 is not.
    if (!VBLSecretBox::Verify(purpose, data.data(), data.size(), signature))
        return false;
    const auto expiresAt = static_cast<int64_t>(ReadNumber(&token[5], 8));
    return static_cast<int64_t>(now) < expiresAt;
}

} // namespace VBLPasswordResetToken
