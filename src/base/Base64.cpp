#include "base/Base64.h"

#include "base/AsciiText.h"

#include <cstring>

namespace Vantrel {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of an alphabet character, -1 for anything else.
inline int SextetValue(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

StringT<char> Base64Encode(const VBuffer& bytes) {
    const unsigned int count = bytes.GetSize();
    const uint64_t length = (static_cast<uint64_t>(count) + 2) / 3 * 4;
    if (length > Ascii::maxTextLength)
        throw Exception(ERROR_OUTOFRANGE);
    StringT<char> result;
    result.SetGrowBy(64);
    char* out = result.GetBufferSetLength(static_cast<unsigned int>(length));
    const unsigned char* in = bytes.GetData();
    unsigned int i = 0;
    for (; i + 3 <= count; i += 3) {
        const unsigned int group = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        *out++ = alphabet[group >> 18];
        *out++ = alphabet[(group >> 12) & 63];
        *out++ = alphabet[(group >> 6) & 63];
        *out++ = alphabet[group & 63];
    }
    if (count - i == 1) {
        *out++ = alphabet[in[i] >> 2];
        *out++ = alphabet[(in[i] & 3) << 4];
        *out++ = '=';
        *out++ = '=';
    } else if (count - i == 2) {
        *out++ = alphabet[in[i] >> 2];
        *out++ = alphabet[((in[i] & 3) << 4) | (in[i + 1] >> 4)];
        *out++ = alphabet[(in[i + 1] & 15) << 2];
        *out++ = '=';
    }
    result.ReleaseBuffer();
    return result;
}

VBuffer Base64Decode(const char* text) {
    const size_t length = text ? std::strlen(text) : 0;
    if (length > Ascii::maxTextLength)
        throw Exception(ERROR_OUTOFRANGE);
    VBuffer result(static_cast<unsigned int>(length / 4 * 3 + length % 4 * 3 / 4));
    unsigned char* out = result.GetData();
    unsigned int produced = 0;
    int group[4];
    int filled = 0;
    for (size_t i = 0; i < length && text[i] != '='; ++i) {
        const int value = SextetValue(static_cast<unsigned char>(text[i]));
        if (value < 0)
            continue;
        group[filled++] = value;
        if (filled == 4) {
            out[produced++] = static_cast<unsigned char>((group[0] << 2) | (group[1] >> 4));
            out[produced++] = static_cast<unsigned char>(((group[1] & 15) << 4) | (group[2] >> 2));
            out[produced++] = static_cast<unsigned char>(((group[2] & 3) << 6) | group[3]);
            filled = 0;
        }
    }
    if (filled >= 2)
        out[produced++] = static_cast<unsigned char>((group[0] << 2) | (group[1] >> 4));
    if (filled == 3)
        out[produced++] = static_cast<unsigned char>(((group[1] & 15) << 4) | (group[2] >> 2));
    result.Resize(produced);
    return result;
}

VBuffer Base64Decode(const StringT<char>& text) {
    return Base64Decode(text.GetText());
}

} // namespace Vantrel
