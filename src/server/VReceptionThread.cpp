#include "server/VReceptionThread.h"

#include "base/MonotonicClock.h"
#include "platform/ReadinessPoller.h"
#include "server/VRequestQueue.h"
#include "server/VServer.h"
#include "server/VWaitingConnections.h"
#include "server/http/VServerSocket.h"

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

using Vantrel::String;

namespace {
// The most of a refused request that is read before its connection is closed.
constexpr unsigned int kRefusedRequestRead = 64 * 1024;
} // namespace

VReceptionThread::VReceptionThread(VServer* server) : VNamedThread(server, u"reception") {}

VReceptionThread::~VReceptionThread() {
    Shutdown(destructorWaitMilliseconds);
}

void VReceptionThread::Run() {
    VServer* server = GetServer();
    String address = server->GetAddress();
    int port = server->GetPort();
    String shownAddress = address.IsEmpty() ? String(u"[All IPs]") : address;

    // Every client holds a descriptor while it keeps its connection.
    Vantrel::Platform::RaiseOpenFileLimit();
    VServerSocket listener(port, address);
    LogW(u"listening on address %s:%i", shownAddress, port);
    SetPriority(kPriorityAboveNormal);
    if (!listener.Listen()) {
        String reason =
            Vantrel::FormatString(u"could not listen on address %s:%i", shownAddress, port);
        LogW(u"%s", reason);
        server->OnListenFailed(reason);
        return;
    }

    VWaitingConnections* waiting = server->GetWaitingConnections();
    if (!waiting || !waiting->IsValid() || !waiting->ArmListener(listener.GetHandle())) {
        Log("could not watch connections");
        server->OnListenFailed(String(u"could not watch connections"));
        return;
    }
    auto listenerPause = VWaitingConnections::Clock::time_point();
    bool listenerArmed = true;
    std::vector<VSocketPtr> refused;
    while (!GetStopFlag()) {
        server->FlushClientLines(GetLogger());
        try {
            // A failed accept (no descriptors left, say) leaves the listener alone for a
            // moment rather than waking the loop again at once.
            auto clock = VWaitingConnections::Clock::now();
            if (!listenerArmed && clock >= listenerPause)
                listenerArmed = waiting->ArmListener(listener.GetHandle());
            bool listenerReady = false;
            waiting->Wait(listenerArmed ? kAcceptWait : kAcceptPause, listenerReady);
            if (listenerReady) {
                VAppSocket connection = listener.AcceptConnection(0);
                if (connection.IsValid()) {
                    // The new connection waits for its first request with the others.
                    waiting->Park(VRequestQueue::Item(connection, Vantrel::MonotonicSeconds()));
                    listenerArmed = waiting->ArmListener(listener.GetHandle());
                } else {
                    listenerArmed = false;
                    listenerPause =
                        VWaitingConnections::Clock::now() + std::chrono::milliseconds(kAcceptPause);
                }
            }
            refused.clear();
            waiting->Expire(Vantrel::MonotonicSeconds(), VWaitingConnections::Clock::now(),
                            refused);
            for (VSocketPtr& connection : refused) {
                server->LogQueueFull(GetLogger());
                VAppSocket refusedConnection(connection);
                connection = VSocketPtr();
                try {
                    Refuse(refusedConnection);
                } catch (const VSocketException&) {
                }
            }
        } catch (const VSocketException&) {
        } catch (const VException& e) {
            Log("* Exception %u [%s]", e.GetCode(), e.GetMessage());
        } catch (const Vantrel::Exception& e) {
            // A failed wait for connections or a lack of memory must not end the reception.
            Log("* Exception %u [%s]", e.GetCode(), e.GetCodeName());
        }
    }
    listener.Close();
    // Nobody watches for their requests any more.
    waiting->CloseAll();
}

void VReceptionThread::Refuse(VAppSocket& connection) {
    // The request that has come is read first: a connection closed with bytes unread is reset,
    // and the reset could reach the client before the page does.
    connection.GatherInput(kRefusedRequestRead);
    String page = GetServer()->GetBusyPage();
    std::string bytes(page.GetLength(), '\0');
    for (unsigned int i = 0; i < page.GetLength(); ++i)
        bytes[i] = static_cast<char>(page.GetText()[i] & 0xFF);
    connection.SendDirect(bytes.data(), static_cast<int>(bytes.size()));
    connection.Close();
}
