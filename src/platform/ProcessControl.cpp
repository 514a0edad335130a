#include "platform/ProcessControl.h"

#include <climits>
#include <csignal>
#include <unistd.h>

namespace Vantrel::Platform {

bool AskProcessToStop(int pid) {
    return pid > 0 && ::kill(pid, SIGTERM) == 0;
}

std::string GetComputerName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name) != 0)
        return {};
    name[HOST_NAME_MAX] = '\0';
    return name;
}

} // namespace Vantrel::Platform
