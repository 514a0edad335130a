// A web server and a page worker for the request worker's tests, and a round trip of one
// request over a loopback connection through the worker's steps, without the thread loop.
#pragma once

#include "base/TempFolder.h"
#include "base/VLogger.h"
#include "server/VDatabaseEntry.h"
#include "server/VRequestWorker.h"
#include "server/VSession.h"
#include "server/VSessionManager.h"
#include "server/VWebServer.h"
#include "server/http/SocketTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Configured from the given RECEPTION lines; the cookie names start with "Svc"; every
// request gets the database the test sets (none at first).
class WorkerTestServer : public VWebServer {
public:
    explicit WorkerTestServer(const TempFolder& folder, const std::string& reception = "",
                              const std::string& sections = "")
        : VWebServer(0), m_folder(folder), m_log(folder.WidePathOf("server.log"), 0) {
        // The test's lines come first: the first of two equal keys is the one read.
        folder.Write("zqserver.ini", "[SERVICE]\nNAME=Svc\n[RECEPTION]\n" + reception +
                                         "ALLOWHTTPCONNECT=1\nWORKERS=2\n" + sections);
        OpenIniFile();
        EXPECT_EQ(1, LoadConfiguration());
    }

    Vantrel::String GetIniFileName() override { return u"zqserver.ini"; }
    Vantrel::String GetProgramDirectory() override { return m_folder.WidePath(); }
    VServerLog* GetLog() override { return &m_log; }
    Vantrel::NarrowString GetCookieName() override { return "Svc"; }
    Vantrel::String GetBannerText() override { return u"Relay Banner 1.0\n"; }
    Vantrel::String GetErrorPageFormat() override { return u"<html>%s</html>"; }
    VDatabaseEntry* GetDatabase(int, const Vantrel::String& key) override {
        lastKey = key;
        return database;
    }
    bool IsRelayPeerAllowed(const Vantrel::String& address) override {
        return relayAllowed && VWebServer::IsRelayPeerAllowed(address);
    }

    std::string LogText() const { return m_folder.Read("server.log"); }

    VDatabaseEntry* database = nullptr;
    Vantrel::String lastKey;
    bool relayAllowed = true;

private:
    const TempFolder& m_folder;
    VServerLog m_log;
};

// The page worker of the tests: the usual key order; a page answers "PAGE" (or
// runs the test's action), an API request "API".
class TestPageWorker : public VRequestWorker {
public:
    explicit TestPageWorker(WorkerTestServer* server,
                            const Vantrel::NarrowString& rootRedirect = Vantrel::NarrowString())
        : VRequestWorker(server, 0, "TestServer/1.0", rootRedirect) {}
    ~TestPageWorker() override { Shutdown(3000); }

    void GetDatabaseKey(Vantrel::String& key) override { GetRequestDatabaseKey(key); }
    void HandlePageRequest() override {
        if (pageAction)
            pageAction();
        Write("PAGE");
    }
    void HandleApiRequest() override { Write("API"); }

    using VRequestWorker::BindSession;
    using VRequestWorker::ReleaseSession;

    std::function<void()> pageAction;

private:
    void Write(const char* text) {
        GetResponseStream().WriteContentHeaders("text/plain", Vantrel::NarrowString(),
                                                std::strlen(text));
        GetResponseStream().WriteNarrow(text);
    }
};

// What one request did.
struct Exchange {
    bool read = false;  // ReadRequest's result
    std::string answer; // everything the client received
    std::vector<std::string> candidateIds;
    int passive = -1;
};

// Sends the request text on a new loopback connection, reads it with the worker and, when it
// was read and process is set, binds the session, processes the request and releases the
// session again, as the thread loop does. closeAfterSend: the client closes its connection
// once the request is sent (nothing can be read back then).
// Any worker that makes its session steps public will do.
template <class Worker>
Exchange RunRequest(Worker& worker, const std::string& request, bool process = true,
                    bool closeAfterSend = false) {
    Exchange result;
    LoopbackListener listener;
    VAppSocket client = ConnectLoopback(listener.GetPort());
    VAppSocket connection = listener.Accept();
    std::thread writer([&] {
        client.SendDirect(request.data(), static_cast<int>(request.size()));
        if (closeAfterSend)
            client.Close();
    });
    VStringArray ids;
    int passive = -1;
    try {
        result.read = worker.ReadRequest(connection, ids, passive);
    } catch (...) {
        writer.join();
        throw;
    }
    writer.join();
    result.passive = passive;
    for (unsigned int i = 0; i < ids.GetCount(); ++i)
        result.candidateIds.push_back(Utf8(*ids.Get(i)));
    if (result.read && process) {
        worker.BindSession(ids, passive);
        worker.Attach(connection);
        worker.ProcessRequest();
        worker.GetConnection().Flush();
        worker.Attach(VAppSocket());
        worker.ReleaseSession();
    }
    DrainAndClose(connection);
    if (!closeAfterSend)
        result.answer = ReadUntilClosed(client);
    return result;
}
