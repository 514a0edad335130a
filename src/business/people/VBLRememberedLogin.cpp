/*
 * Turns a login name into signed cookie text and back. Make signs the UTF-8 bytes of the name and
 * joins both encoded parts with a dot; NameOf splits at the dot, decodes both parts and returns
 * the name once the signature verifies. Every refusal gives an empty string, so callers have one
 * case to handle.
 */
#include "business/people/VBLRememberedLogin.h"

#include "business/configuration/VBLSecretBox.h"

#include <sodium.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace VBLRememberedLogin {

namespace {

constexpr const char* purpose = "remembered login name";
constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
// Login names are short; a longer cookie is no token of ours.
constexpr size_t maxNameBytes = 512;

std::string Encode(const unsigned char* data, size_t size) {
    // The length from the macro includes the terminating NUL, which the resize below drops: 5
    // bytes take 7 characters and the NUL, so 8 become 7.
    std::string text(sodium_base64_ENCODED_LEN(size, variant), '\0');
    sodium_bin2base64(text.data(), text.size(), data, size, variant);
    text.resize(text.find('\0'));
    return text;
}

bool Decode(std::string_view text, std::vector<unsigned char>& bytes) {
    // Decoded data is shorter than its text, so the size of the text is room enough; the true
    // length is set at the end.
    bytes.resize(text.size());
    size_t length = 0;
    const char* end = nullptr;
    // An empty text decodes successfully to no bytes, which is why NameOf tests for an empty name
    // itself.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                          &end, variant) != 0 ||
        end != text.data() + text.size())
        return false;
    bytes.resize(length);
    return true;
}

} // namespace

Vantrel::String Make(const Vantrel::String& loginName) {
    const Vantrel::NarrowString name = Vantrel::WideToUtf8(loginName);
    const size_t size = name.GetLength();
    // The limit counts UTF-8 bytes, not characters, so a name with accented letters reaches it
    // sooner.
    if (size == 0 || size > maxNameBytes)
        return Vantrel::String();
    const auto* data = reinterpret_cast<const unsigned char*>(name.GetText());
    unsigned char signature[VBLSecretBox::SignatureSize];
    if (!VBLSecretBox::Sign(purpose, data, size, signature))
        return Vantrel::String();
    const std::string text = Encode(data, size) + '.' + Encode(signature, sizeof signature);
    return Vantrel::Utf8ToWide(std::string_view(text));
}

Vantrel::String NameOf(const Vantrel::String& token) {
    const Vantrel::NarrowString narrow = Vantrel::WideToUtf8(token);
    const std::string_view text(narrow.GetText(), narrow.GetLength());
    // The dot is not in the base64url alphabet, so the first one is the separator, and a second
    // one makes the signature part fail to decode.
    const size_t dot = text.find('.');
    // A name of 512 bytes encodes to 683 characters, which leaves 341 of the 1024 for the dot and
    // the signature.
    if (dot == std::string_view::npos || text.size() > 2 * maxNameBytes)
        return Vantrel::String();
    std::vector<unsigned char> name;
    std::vector<unsigned char> signature;
    if (!Decode(text.substr(0, dot), name) || name.empty() ||
        !Decode(text.substr(dot + 1), signature) || signature.size() != VBLSecretBox::SignatureSize)
        return Vantrel::String();
    unsigned char expected[VBLSecretBox::SignatureSize];
    // The size test above must precede this copy, or a longer signature would run past the array.
    std::copy(signature.begin(), signature.end(), expected);
    if (!VBLSecretBox::Verify(purpose, name.data(), name.size(), expected))
        return Vantrel::String();
    return Vantrel::Utf8ToWide(
        std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
}

} // namespace VBLRememberedLogin
