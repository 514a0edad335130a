#include "app/VMailThreads.h"

namespace {
// How long each wait for the stop request lasts.
constexpr unsigned int stopWait = 60000;
} // namespace

VMailerThread::VMailerThread(VServer* server, int threadIndex)
    : VApplicationThread(server, threadIndex, u"mailer") {}

VMailerThread::~VMailerThread() {
    Shutdown(stopWait);
}

void VMailerThread::Run() {
    while (!WaitForStop(stopWait)) {
    }
}

VEmailWorkerThread::VEmailWorkerThread(VServer* server, int threadIndex)
    : VApplicationThread(server, threadIndex, u"eworker") {}

VEmailWorkerThread::~VEmailWorkerThread() {
    Shutdown(stopWait);
}

void VEmailWorkerThread::Run() {
    while (!WaitForStop(stopWait)) {
    }
}
