// The page worker: one per worker thread. It takes the company-database key of a request,
// runs the page modules the request names (found by name in the page-module table) and
// answers the page.
#pragma once

#include "base/StringT.h"
#include "server/VRequestWorker.h"

#include <map>

class VApplicationServer;

class VUserStatus : public VRequestWorker {
public:
    // A page module: takes the next-page string and returns the next page.
    using ModuleHandler = Vantrel::String (VUserStatus::*)(Vantrel::String& nextPage);
    // One row of the page-module table; the table ends with a row whose name is null.
    struct PageModule {
        const char16_t* name;
        int reserved;
        ModuleHandler handler;
        int adjustment;
    };
    // The page modules by name (compared without regard to case).
    static const PageModule* GetPageModuleTable();

    VUserStatus(VApplicationServer* server, int index);
    ~VUserStatus() override;

    // The posted "databasekey", else the request path's key, else the database-key cookie,
    // else the request's host name.
    void GetDatabaseKey(Vantrel::String& key) override;
    // Runs the module chain of the form ("module", then "module1", "module2", ... while no
    // next page is chosen), then writes the page. A module that cannot run answers the error
    // page with its message.
    void HandlePageRequest() override;
    void HandleApiRequest() override;

    // The chain from the first module (null: none) as above.
    void RunModuleChain(const Vantrel::String* firstModule, Vantrel::String& nextPage);
    // Runs the module of that name; 0 when there is none (the next page is unchanged).
    int DispatchModule(const Vantrel::String& name, Vantrel::String& nextPage);
    // The module being run.
    const Vantrel::String& GetCurrentModule() const { return m_currentModule; }

    // --- Page modules ---
    // The credits page.
    Vantrel::String Credits(Vantrel::String& nextPage);
    // A module that this server does not offer yet: a page error naming it.
    Vantrel::String ModuleNotAvailable(Vantrel::String& nextPage);

    // --- Sign-in, user switching and first-run setup (src/pages) ---
    Vantrel::String Login(Vantrel::String& nextPage);
    Vantrel::String VerifyUser(Vantrel::String& nextPage);
    Vantrel::String Logout(Vantrel::String& nextPage);
    Vantrel::String Proxy(Vantrel::String& nextPage);
    Vantrel::String FlushUserPreferences(Vantrel::String& nextPage);
    Vantrel::String Setup(Vantrel::String& nextPage);
    // The page variables that the modules of the request set.
    std::map<Vantrel::String, Vantrel::String>& GetModuleVariables() { return m_moduleVariables; }

private:
    std::map<Vantrel::String, Vantrel::String> m_moduleVariables;
    std::map<Vantrel::String, ModuleHandler> m_modules;
    Vantrel::String m_currentModule;
};
