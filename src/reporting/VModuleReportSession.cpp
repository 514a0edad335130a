#include "reporting/VModuleReportSession.h"

#include "app/VModuleContext.h"
#include "app/VUserContext.h"
#include "base/Exception.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"

using Vantrel::String;

namespace {

VUserContext& UserOf(VModuleContext& module) {
    VUserContext* user = module.GetUserContext();
    if (!user)
        throw Vantrel::Exception(Vantrel::ERROR_ASSERT);
    return *user;
}

IDatabaseContext& ContextOf(ISQLDatabase& database) {
    IDatabaseContext* context = database.GetContext();
    if (!context)
        throw Vantrel::Exception(Vantrel::ERROR_ASSERT);
    return *context;
}

} // namespace

VModuleReportSession::VModuleReportSession(VModuleContext& module)
    : m_module(module), m_user(UserOf(module)) {}

uint32_t VModuleReportSession::GetUserId() {
    return m_user.GetUserId();
}

bool VModuleReportSession::HasPermission(const String& name) {
    return m_user.HasPermission(name) != 0;
}

String VModuleReportSession::GetPreference(const String& name) {
    return m_user.GetPreference(name);
}

void VModuleReportSession::SetPreference(const String& name, const String& value) {
    m_user.SetPreference(name, value);
}

void VModuleReportSession::CommitPreferences(ISQLDatabase& database) {
    m_user.CommitUserPreferences(database.GetIndex());
}

const VFormatProvider& VModuleReportSession::GetFormatProvider() {
    return m_user;
}

String VModuleReportSession::GetLanguageText(const String& key) {
    return m_module.GetLanguageText(key.GetText());
}

String VModuleReportSession::GetSystemPreference(ISQLDatabase& database, const String& name) {
    String value;
    ContextOf(database).GetSystemPreference(value, name.GetText());
    return value;
}

String VModuleReportSession::DescribeFailure(const Vantrel::Exception& failure) {
    return m_module.DescribeFailure(failure);
}

void VModuleReportSession::SetSystemPreference(ISQLDatabase& database, const String& name,
                                               const String& value) {
    ContextOf(database).SetSystemPreference(name.GetText(), value.GetText());
}
