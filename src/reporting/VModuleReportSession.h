// The report session of a page module: the signed-in user of the module's context, its
// language texts, and the system preferences of the company database the module's worker
// reaches.
#pragma once

#include "reporting/IReportSession.h"

class VModuleContext;
class VUserContext;

class VModuleReportSession : public IReportSession {
public:
    // The module context must have a session and a database.
    explicit VModuleReportSession(VModuleContext& module);

    uint32_t GetUserId() override;
    bool HasPermission(const Vantrel::String& name) override;
    Vantrel::String GetPreference(const Vantrel::String& name) override;
    void SetPreference(const Vantrel::String& name, const Vantrel::String& value) override;
    void CommitPreferences(ISQLDatabase& database) override;
    const VFormatProvider& GetFormatProvider() override;
    Vantrel::String GetLanguageText(const Vantrel::String& key) override;
    Vantrel::String GetSystemPreference(ISQLDatabase& database,
                                        const Vantrel::String& name) override;
    void SetSystemPreference(ISQLDatabase& database, const Vantrel::String& name,
                             const Vantrel::String& value) override;
    Vantrel::String DescribeFailure(const Vantrel::Exception& failure) override;

private:
    VModuleContext& m_module;
    VUserContext& m_user;
};
