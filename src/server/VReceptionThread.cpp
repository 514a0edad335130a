#include "server/VReceptionThread.h"

#include "server/VRequestQueue.h"
#include "server/VServer.h"
#include "server/http/VServerSocket.h"

#include <string>

using Vantrel::String;

VReceptionThread::VReceptionThread(VServer* server) : VNamedThread(server, u"reception") {}

VReceptionThread::~VReceptionThread() {
    Shutdown(destructorWaitMilliseconds);
}

void VReceptionThread::Run() {
    VServer* server = GetServer();
    String address = server->GetAddress();
    int port = server->GetPort();
    String shownAddress = address.IsEmpty() ? String(u"[All IPs]") : address;

    VServerSocket listener(port, address);
    LogW(u"listening on address %s:%i", shownAddress, port);
    SetPriority(kPriorityAboveNormal);
    if (!listener.Listen()) {
        LogW(u"could not listen on address %s:%i", shownAddress, port);
        server->OnListenFailed();
        return;
    }

    VRequestQueue* queue = server->GetRequestQueue();
    while (!GetStopFlag()) {
        server->FlushQueueFull(GetLogger());
        try {
            VAppSocket connection = listener.AcceptConnection(kAcceptWait);
            if (!connection.IsValid())
                continue;
            if (queue && queue->Put(VRequestQueue::Item(connection, std::time(nullptr))))
                continue;
            server->LogQueueFull(GetLogger());
            Refuse(connection);
        } catch (const VSocketException&) {
        } catch (const VException& e) {
            Log("* Exception %u [%s]", e.GetCode(), e.GetMessage());
        } catch (const Vantrel::Exception& e) {
            // A failed wait for connections or a lack of memory must not end the reception.
            Log("* Exception %u [%s]", e.GetCode(), e.GetCodeName());
        }
    }
    listener.Close();
}

void VReceptionThread::Refuse(VAppSocket& connection) {
    String page = GetServer()->GetBusyPage();
    std::string bytes(page.GetLength(), '\0');
    for (unsigned int i = 0; i < page.GetLength(); ++i)
        bytes[i] = static_cast<char>(page.GetText()[i] & 0xFF);
    connection.SendDirect(bytes.data(), static_cast<int>(bytes.size()));
    connection.Close();
}
