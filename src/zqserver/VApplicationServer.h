// The server of the process: the product's strings and pages, the page worker, and the
// database the server opens at start. Every page request gets the same fixed page.
#pragma once

#include "server/VRequestWorker.h"
#include "server/VWebServer.h"
#include "server/http/VHttpRequest.h"
#include "server/http/VResponseStream.h"

class VApplicationServer : public VWebServer {
public:
    explicit VApplicationServer(int logMode);
    ~VApplicationServer() override;

    Vantrel::String GetProductName() override;
    Vantrel::String GetProductVersion() override;
    Vantrel::String GetBannerText() override;
    Vantrel::String GetErrorPageFormat() override;
    Vantrel::String GetIniFileName() override;
    Vantrel::String GetBusyPage() override;
    Vantrel::NarrowString GetCookieName() override;
    VRequestWorker* CreateWorker(int index) override;
    // The compiled-in company catalogue.
    const VSQLCatalogRoot* GetTableCatalogue() override;

    // The body every page request is answered with.
    static const char* GetFixedPage();
};

// The page worker: reads the request and answers a page request with the fixed page.
class VUserStatus : public VRequestWorker {
public:
    VUserStatus(VApplicationServer* server, int index);
    ~VUserStatus() override;

    bool ReadRequest(VAppSocket& connection, VStringArray& candidateIds, int& passive) override;
    void ProcessRequest() override;
    void GetDatabaseKey(Vantrel::String& key) override;
    // The response stream on the request's connection.
    VSocketHandle& GetConnection() override;
    void Attach(const VAppSocket& connection) override;
    void HandlePageRequest() override;
    void HandleApiRequest() override;

private:
    VHttpRequest m_request;
    VResponseStream m_stream;
};
