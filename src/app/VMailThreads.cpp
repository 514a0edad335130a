#include "app/VMailThreads.h"

namespace {
// How long each wait for the stop request lasts.
constexpr unsigned int stopWait = 60000;
} // namespace

VEmailWorkerThread::VEmailWorkerThread(VServer* server, int threadIndex)
    : VApplicationThread(server, threadIndex, u"eworker") {}

VEmailWorkerThread::~VEmailWorkerThread() {
    Shutdown(stopWait);
}

void VEmailWorkerThread::Run() {
    while (!WaitForStop(stopWait)) {
    }
}
