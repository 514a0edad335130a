#include "server/VNamedThread.h"

#include "server/VServer.h"

VNamedThread::VNamedThread(VServer* server, const char16_t* name)
    : m_server(server), m_logger(server ? server->GetLog() : nullptr, name) {}

VNamedThread::~VNamedThread() = default;

void VNamedThread::SetStopFlag(int value) {
    m_stop.store(value);
    if (value)
        m_wake.Release(); // at most one pending wake-up; a second release changes nothing
}

bool VNamedThread::WaitForStop(unsigned int milliseconds) {
    if (m_stop.load())
        return true;
    if (milliseconds != 0)
        m_wake.Wait(milliseconds);
    return m_stop.load() != 0;
}

bool VNamedThread::Shutdown(unsigned int milliseconds) {
    if (!IsCreated())
        return true;
    SetStopFlag();
    if (Wait(milliseconds))
        return true;
    Terminate();
    return false;
}

VApplicationThread::VApplicationThread(VServer* server, int threadIndex, const char16_t* name)
    : VNamedThread(server, name), m_threadIndex(threadIndex) {}

VApplicationThread::~VApplicationThread() = default;

Vantrel::String VApplicationThread::GetName() {
    return GetThreadName();
}
