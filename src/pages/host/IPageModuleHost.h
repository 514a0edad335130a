// What the sign-in, user-switching and setup modules need of the page worker that runs them:
// the posted form, the page variables, the request's session and company database, and the
// few answers that touch the connection (a new session, the remembered-login cookie).
#pragma once

#include "base/StringT.h"

#include <string>

class ISQLDatabase;
class VLoginThrottle;
class VSystemContext;
class VUserContext;

class IPageModuleHost {
public:
    virtual ~IPageModuleHost() = default;

    // The posted value (the last field of that name), or null.
    virtual const Vantrel::String* GetFormValue(const char16_t* name) = 0;
    virtual void SetVariable(const Vantrel::String& name, const Vantrel::String& value) = 0;
    // The request's session and its company database; null when there is none.
    virtual VUserContext* GetUserContext() = 0;
    virtual VSystemContext* GetSystemContext() = 0;
    virtual ISQLDatabase* GetDatabase() = 0;
    virtual int GetThreadIndex() = 0;
    // Releases the session and binds a new one with a new id (its cookie goes out with the
    // answer); GetUserContext answers the new one afterwards.
    virtual void RenewSession() = 0;
    // The remembered-login cookies: the login name's signed token (empty: forget it); the
    // password cookie is always removed.
    virtual void RememberLogin(const Vantrel::String& loginName) = 0;
    virtual Vantrel::String GetUserAgent() = 0;
    // Failed sign-ins per login name and client address, shared by every worker of the server.
    virtual VLoginThrottle& GetLoginThrottle() = 0;
    // The request came from this machine (see VRequestWorker::IsLoopbackClient).
    virtual bool IsLoopbackClient() { return false; }
    // The client's address as the server determined it (behind a trusted proxy, the client
    // the proxy names); empty when the request names none.
    virtual std::string GetClientAddress() = 0;
    // The address of the application as the browser reached it: origin, company folder and
    // program ("https://host/acme/zq.exe"); empty when the request names no origin.
    virtual Vantrel::String GetApplicationAddress() { return Vantrel::String(); }
};
