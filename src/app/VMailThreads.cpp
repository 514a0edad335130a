#include "app/VMailThreads.h"

#include "app/VApplicationServer.h"
#include "app/VServerSystemContext.h"
#include "base/VException.h"

#include <ctime>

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
    while (!WaitForStop(kPassInterval))
        RunPass();
}

void VMailerThread::RunPass() {
    auto* application = dynamic_cast<VApplicationServer*>(GetServer());
    if (!application)
        return;
    const std::time_t update = application->GetClusterUpdateInterval();
    VDatabaseEntryList databases;
    Guarded([&] { application->GetDatabases(GetThreadIndex(), databases); });
    for (unsigned int i = 0; i < databases.GetCount() && !GetStopFlag(); ++i) {
        auto* context =
            dynamic_cast<VServerSystemContext*>(static_cast<VDatabaseEntry*>(databases.GetAt(i)));
        if (!context || !context->GetProxy(GetThreadIndex()))
            continue;
        // One database that fails keeps the others' heartbeats going.
        Guarded([&] {
            if (std::time(nullptr) - context->GetLastHeartbeat() > update)
                context->RegisterServerStatus(GetThreadIndex());
        });
    }
}

template <typename Work>
void VMailerThread::Guarded(Work work) {
    try {
        work();
    } catch (const VException& e) {
        LogW(u"* Exception %u [%s]", static_cast<unsigned int>(e.GetCode()), e.GetMessage());
    } catch (const Vantrel::Exception& e) {
        LogW(u"* Exception %u [%s]", static_cast<unsigned int>(e.GetCode()),
             Vantrel::String(e.GetCodeName()));
    }
}
