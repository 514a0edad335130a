#include "base/Md5.h"

#include "base/TextUtil.h"

#include <md5.h>

#include <cstring>

namespace Vantrel {

namespace {

StringT<char> DigestHex(const char* bytes, size_t count) {
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const uint8_t*>(bytes), count);
    uint8_t digest[MD5_DIGEST_LENGTH];
    MD5Final(digest, &context);
    return HexEncode(VBuffer(MD5_DIGEST_LENGTH, digest));
}

} // namespace

StringT<char> ComputeMD5Hex(const char* text) {
    return text ? DigestHex(text, std::strlen(text)) : DigestHex("", 0);
}

StringT<char> ComputeMD5HexWide(const char16_t* text) {
    const StringT<char> utf8 = WideToUtf8(text);
    return DigestHex(utf8.GetText(), utf8.GetLength());
}

} // namespace Vantrel
