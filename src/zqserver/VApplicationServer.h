// The server of the process: the product's strings and pages, the page worker, and the
// database the server opens at start. Every page request gets the same fixed page.
#pragma once

#include "server/VRequestWorker.h"
#include "server/VWebServer.h"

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

// The page worker: reads the request line and headers and answers with the fixed page.
class VUserStatus : public VRequestWorker {
public:
    VUserStatus(VApplicationServer* server, int index);
    ~VUserStatus() override;

    bool ReadRequest(VAppSocket& connection, VStringArray& candidateIds, int& passive) override;
    void ProcessRequest() override;
    void GetDatabaseKey(Vantrel::String& key) override;
    void HandlePageRequest() override;
    void HandleApiRequest() override;

private:
    Vantrel::NarrowString m_host;
    int m_head = 0; // a HEAD request: headers only
};
