#include "platform/ProcessControl.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <unistd.h>

namespace Vantrel::Platform {

bool AskProcessToStop(int pid) {
    return pid > 0 && ::kill(pid, SIGTERM) == 0;
}

bool IsProcessRunning(int pid) {
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

std::string GetComputerName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name) != 0)
        return {};
    name[HOST_NAME_MAX] = '\0';
    return name;
}

} // namespace Vantrel::Platform
