/*
 * Looks up the effective user in the account database and falls back to the numeric id.
 */
#include "platform/ProcessAccount.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace Vantrel::Platform {

std::string GetProcessAccountName() {
    const uid_t user = ::geteuid();
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no limit; 16384 bytes serve then.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name)
        return found->pw_name;
    return std::to_string(user);
}

} // namespace Vantrel::Platform
