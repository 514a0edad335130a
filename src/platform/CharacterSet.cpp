#include "platform/CharacterSet.h"

#include <clocale>
#include <cstring>
#include <mutex>

namespace Vantrel::Platform {

void UseUtf8CharacterSet() {
    // setlocale is not safe against a concurrent one: only the first caller sets it.
    static std::once_flag once;
    std::call_once(once, [] {
        const char* current = std::setlocale(LC_CTYPE, nullptr);
        if (current == nullptr || std::strcmp(current, "C") == 0 ||
            std::strcmp(current, "POSIX") == 0)
            std::setlocale(LC_CTYPE, "C.UTF-8");
    });
}

} // namespace Vantrel::Platform
