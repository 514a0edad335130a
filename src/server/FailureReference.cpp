#include "server/FailureReference.h"

#include "platform/Random.h"

#include <ctime>

Vantrel::String NewFailureReference() {
    static const char16_t digits[] = u"0123456789ABCDEF";
    unsigned char bytes[3] = {};
    if (!Vantrel::Platform::GetRandomBytes(bytes, sizeof bytes)) {
        const auto now = static_cast<unsigned long>(std::time(nullptr));
        for (unsigned char& byte : bytes)
            byte = static_cast<unsigned char>(now >> (8 * (&byte - bytes)));
    }
    char16_t text[7] = {};
    for (unsigned int i = 0; i < 3; ++i) {
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 15];
    }
    return Vantrel::String(text);
}
