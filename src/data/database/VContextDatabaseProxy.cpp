/*
 * Answers the context questions of one thread's proxy by forwarding them. Preferences, root ids,
 * the default language and the language registry come from the system context, and table lookups
 * go to the base proxy. The id calls pass this proxy's index, and the preference calls pass the
 * proxy itself as the database to work on.
 */
#include "data/database/VContextDatabaseProxy.h"

#include "data/VSQLException.h"
#include "data/database/VSQLDatabase.h"

using Vantrel::String;

// The base is built from the context's database before m_context is set, so the context must be
// non-null here.
VContextDatabaseProxy::VContextDatabaseProxy(ISystemContext* context, VMutex* readerMutexes,
                                             VMutex* databaseLock, int index, int proxyCount)
    : VSQLDatabaseProxy(context->GetSQLDatabase(), readerMutexes, databaseLock, index, proxyCount),
      m_context(context) {}

VContextDatabaseProxy::~VContextDatabaseProxy() = default;

IDatabaseContext* VContextDatabaseProxy::GetContext() {
    return this;
}

void VContextDatabaseProxy::RepairCompact() {
    VDataSource* source = GetDatabase()->GetDataSource();
    if (source != nullptr)
        source->RepairCompact();
}

String& VContextDatabaseProxy::GetSystemPreference(String& value, const char16_t* name) {
    return m_context->GetSystemPreference(value, *this, name);
}

// The qualified call matters: an unqualified one would call this override again without end.
int VContextDatabaseProxy::TableIndex(const VSQLTable* table) {
    return VSQLDatabaseProxy::TableIndex(table);
}

VSQLDatum VContextDatabaseProxy::GetRootUserId() {
    return m_context->GetRootUserId(GetIndex());
}

VSQLTable* VContextDatabaseProxy::GetTable(const char16_t* name) {
    return VSQLDatabaseProxy::GetTable(name);
}

VSQLTable* VContextDatabaseProxy::GetTable(int index) {
    return VSQLDatabaseProxy::GetTable(index);
}

VSQLDatum VContextDatabaseProxy::GetClientRootId() {
    return m_context->GetClientRootId(GetIndex());
}

void VContextDatabaseProxy::SetSystemPreference(const char16_t* name, const char16_t* value) {
    m_context->SetSystemPreference(*this, name, value);
}

VSQLDatum VContextDatabaseProxy::GetDefaultLanguageId() {
    return m_context->GetDefaultLanguageId(GetIndex());
}

VLanguageRegistry* VContextDatabaseProxy::GetLanguageRegistry() {
    return m_context->GetLanguageRegistry();
}
