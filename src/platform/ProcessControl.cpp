/*
 * Small POSIX wrappers for signalling a process, reading the host name and redirecting standard
 * output for a while.
 */
#include "platform/ProcessControl.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace Vantrel::Platform {

bool AskProcessToStop(int pid) {
    // kill treats 0 and negative ids as process groups or all processes, so only positive ones
    // pass.
    return pid > 0 && ::kill(pid, SIGTERM) == 0;
}

std::string GetComputerName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name) != 0)
        return {};
    name[HOST_NAME_MAX] = '\0';
    return name;
}

int SendStandardOutputToError() {
    // Text still buffered must reach the old target before the descriptor changes.
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    if (saved < 0)
        return -1;
    if (::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        ::close(saved);
        return -1;
    }
    return saved;
}

void RestoreStandardOutput(int saved) {
    if (saved < 0)
        return;
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
}

} // namespace Vantrel::Platform
