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
};

// The page worker: the company-database key of a request, and the fixed page for every page
// and API request.
class VUserStatus : public VRequestWorker {
public:
    VUserStatus(VApplicationServer* server, int index);
    ~VUserStatus() override;

    // The posted "databasekey", else the request path's key, else the database-key cookie,
    // else the request's host name.
    void GetDatabaseKey(Vantrel::String& key) override;
    void HandlePageRequest() override;
    void HandleApiRequest() override;
};
