// The page worker as the host of the modules of this folder.
#pragma once

#include "app/VModuleContext.h"
#include "pages/host/IAdminModuleHost.h"

#include <memory>

class VUserStatus;

// Holds no request data of its own, so it is cheap to make: the module table puts one on the stack
// for each run of a module. The worker must outlive it, and nothing a module keeps may point to it
// afterwards.
class VWorkerHost : public IAdminModuleHost {
public:
    explicit VWorkerHost(VUserStatus& worker) : m_worker(worker) {}

    const Vantrel::String* GetFormValue(const char16_t* name) override;
    void SetVariable(const Vantrel::String& name, const Vantrel::String& value) override;
    // Null without a session, or when the session is not a user's.
    VUserContext* GetUserContext() override;
    VSystemContext* GetSystemContext() override;
    // Null without a session.
    ISQLDatabase* GetDatabase() override;
    int GetThreadIndex() override;
    void RenewSession() override;
    void RememberLogin(const Vantrel::String& loginName) override;
    Vantrel::String GetUserAgent() override;
    // One for the whole server: a name is slowed down whichever worker serves it.
    VLoginThrottle& GetLoginThrottle() override;
    bool IsLoopbackClient() override;
    std::string GetClientAddress() override;
    Vantrel::String GetApplicationAddress() override;

    const VFormData& GetForm() override;
    Vantrel::String GetModulePrefix() override;
    void EchoPostedForm() override;
    int CheckRequiredFields() override;
    Vantrel::String GetErrorPage() override;
    Vantrel::String GetCurrentPage() override;
    Vantrel::String ShowErrorResult(const Vantrel::IErrorResult& error) override;
    Vantrel::String FailureText(const VException& failure) override;
    void AnswerForbidden() override;

    Vantrel::String DeleteRecords(const char16_t* table) override;
    void RebuildThemeStyle(const VSQLDatum& themeId) override;
    void EchoFields(const char16_t* characters) override;
    Vantrel::String StoreFieldValue(VSQLDatum& field, const Vantrel::String& name,
                                    const Vantrel::String* value) override;
    void QueueNotification(int type, const VSQLDatum& userId, const VStringPairSet& text,
                           const VStringPairSet& html) override;
    VModuleContext* GetModuleContext() override;

private:
    // Borrowed from the caller, not owned.
    VUserStatus& m_worker;
    // Empty until GetModuleContext is first called. The header of VModuleContext is included above
    // because the destructor of this pointer, generated with the class, needs the complete type.
    std::unique_ptr<VModuleContext> m_moduleContext;
};
