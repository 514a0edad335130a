// The page worker on a live company database, for the tests of the page road: an application
// server whose every request gets the test's company context, a worker with a few modules of
// the test's own, sessions signed in by the test, and one request at a time over a loopback
// connection through the worker's steps (without its thread loop).
#pragma once

#include "AppServerTestSupport.h"
#include "AppTestSupport.h"

#include "app/VUserContext.h"
#include "app/VUserStatus.h"
#include "base/VTsException.h"
#include "data/VSQLException.h"
#include "server/RequestWorkerSupport.h"
#include "server/VSessionManager.h"

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

// Serves every request with the test's context.
class PageTestServer : public TestApplicationServer {
public:
    explicit PageTestServer(const std::string& sections) : TestApplicationServer(sections) {}
    VDatabaseEntry* GetDatabase(int, const Vantrel::String&) override { return company; }

    VDatabaseEntry* company = nullptr;
};

// The page worker with the test's modules:
//   "note"      appends its name to the variable "ran" and leaves the next page empty;
//   "show"      chooses the page "shown";
//   "refuse207", "refuse208"  the database refuses (207, 208);
//   "badcode"   an error code with no language key; "approved" error code 16;
//   "mustfix"   a page error the user must correct.
class TestUserStatus : public VUserStatus {
public:
    explicit TestUserStatus(VApplicationServer* server) : VUserStatus(server, 0) {
        AddModule(u"note", Bind<&TestUserStatus::Note>());
        AddModule(u"show", Bind<&TestUserStatus::Show>());
        AddModule(u"refuse207", Bind<&TestUserStatus::Refuse207>());
        AddModule(u"refuse208", Bind<&TestUserStatus::Refuse208>());
        AddModule(u"badcode", Bind<&TestUserStatus::BadCode>());
        AddModule(u"approved", Bind<&TestUserStatus::Approved>());
        AddModule(u"mustfix", Bind<&TestUserStatus::MustFix>());
    }

    // A module of this worker as a handler of the registry's kind.
    template <Vantrel::String (TestUserStatus::*Module)(Vantrel::String&)>
    static ModuleHandler Bind() {
        return [](VUserStatus& worker, Vantrel::String& nextPage) {
            return (static_cast<TestUserStatus&>(worker).*Module)(nextPage);
        };
    }

    using VRequestWorker::BindSession;
    using VRequestWorker::ReleaseSession;
    using VUserStatus::AddPage;

    Vantrel::String Note(Vantrel::String&) {
        const Vantrel::String* ran = GetVariable(u"ran");
        SetVariable(u"ran", (ran ? *ran : Vantrel::String()) + GetCurrentModule() + u"(" +
                                GetCurrentModuleField() + u")");
        return Vantrel::String();
    }
    Vantrel::String Show(Vantrel::String&) { return u"shown"; }
    Vantrel::String Refuse207(Vantrel::String&) {
        throw VSQLSoftException(207, u"Row <7> is still referenced");
    }
    Vantrel::String Refuse208(Vantrel::String&) {
        throw VSQLSoftException(208, u"Row <8> has dependent records");
    }
    Vantrel::String BadCode(Vantrel::String&) { return WriteErrorCode(9999); }
    Vantrel::String Approved(Vantrel::String&) { return WriteErrorCode(16); }
    Vantrel::String MustFix(Vantrel::String&) {
        throw VTsSoftException(1, u"The end <date> lies before the start.");
    }
};

// The page road's server for the test's company, the product's templates (ZQ_SOURCE_DIR) behind
// the test's own pages folder, and the company's context loaded by thread slot 0 and served
// for every request; false when the context did not load.
inline bool ServeCompany(const std::string& pagesFolder, const Vantrel::String& connection,
                         std::unique_ptr<PageTestServer>& server,
                         std::unique_ptr<VServerSystemContext>& context) {
    server = std::make_unique<PageTestServer>(
        "[RECEPTION]\nALLOWHTTPCONNECT=1\n[FOLDERS]\nFILETEMPLATES=" ZQ_SOURCE_DIR
        "/templates\nCUSTOMTEMPLATES=" +
        pagesFolder + "\n");
    context = std::make_unique<VServerSystemContext>(u"company", server.get());
    context->ConnectWithString(u"", connection.GetText(), 4);
    context->SetTableCatalogue(GetTableCatalogue());
    if (context->Load(0, nullptr) != 1)
        return false;
    server->company = context.get();
    return true;
}

// Sends the request on a new loopback connection and runs it through the worker as its thread
// loop does; returns everything the client received.
inline std::string RunPage(TestUserStatus& worker, const std::string& request) {
    return RunRequest(worker, request).answer;
}

// The body of an answer (after the blank line).
inline std::string BodyOf(const std::string& answer) {
    const size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}
