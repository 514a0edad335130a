// The page worker's sign-in, user-switching and setup modules: each runs its module of this
// folder with the worker as host.
#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "app/VUserStatus.h"
#include "pages/IPageModuleHost.h"
#include "pages/VLoginThrottle.h"
#include "pages/VSetupModule.h"
#include "pages/VSignInModules.h"
#include "server/VSession.h"

using Vantrel::String;

namespace {

// One for the whole server: a name is slowed down whichever worker serves it.
VLoginThrottle& ServerThrottle() {
    static VLoginThrottle throttle;
    return throttle;
}

class WorkerHost : public IPageModuleHost {
public:
    explicit WorkerHost(VUserStatus& worker) : m_worker(worker) {}

    const String* GetFormValue(const char16_t* name) override {
        return m_worker.GetFormData().GetValue(String(name));
    }
    void SetVariable(const String& name, const String& value) override {
        m_worker.SetVariable(name, value);
    }
    VUserContext* GetUserContext() override {
        return dynamic_cast<VUserContext*>(m_worker.GetSession());
    }
    VSystemContext* GetSystemContext() override {
        VSession* session = m_worker.GetSession();
        return session ? dynamic_cast<VSystemContext*>(session->GetDatabase()) : nullptr;
    }
    ISQLDatabase* GetDatabase() override {
        VSession* session = m_worker.GetSession();
        return session ? session->GetDatabaseProxy(m_worker.GetWorkerIndex()) : nullptr;
    }
    int GetThreadIndex() override { return m_worker.GetWorkerIndex(); }
    void RenewSession() override {
        m_worker.RenewSession();
        m_worker.SetSessionCookie();
    }
    void RememberLogin(const String& loginName) override {
        m_worker.RememberLogin(&loginName, nullptr);
    }
    String GetUserAgent() override { return Vantrel::Utf8ToWide(m_worker.GetUserAgent()); }
    VLoginThrottle& GetLoginThrottle() override { return ServerThrottle(); }

private:
    VUserStatus& m_worker;
};

} // namespace

String VUserStatus::Login(String&) {
    WorkerHost host(*this);
    return VSignInModules::Login(host);
}

String VUserStatus::VerifyUser(String&) {
    WorkerHost host(*this);
    return VSignInModules::VerifyUser(host);
}

String VUserStatus::Logout(String&) {
    WorkerHost host(*this);
    return VSignInModules::Logout(host);
}

String VUserStatus::Proxy(String&) {
    WorkerHost host(*this);
    return VSignInModules::Proxy(host);
}

String VUserStatus::Setup(String&) {
    WorkerHost host(*this);
    return VSetupModule::Setup(host);
}
