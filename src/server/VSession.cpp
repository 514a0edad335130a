#include "server/VSession.h"

#include "server/VDatabaseEntry.h"
#include "server/VServer.h"

using Vantrel::String;

VSession::VSession(const String& id, VServer* server) : VKeyedObject(id), m_server(server) {}

// The file list deletes what it still holds: a session that ends without a logout (it never
// logged in, or the server stops) leaves no uploads behind.
VSession::~VSession() = default;

void VSession::Logout(int) {
    VScopedLock lock(m_mutex);
    if (m_loggedIn)
        m_loggedIn = 0;
    m_files.DeleteAll();
}

void VSession::BindDatabase(VDatabaseEntry* database, int) {
    VScopedLock lock(m_mutex);
    m_database = database;
}

void VSession::SetLoggedIn(int loggedIn) {
    VScopedLock lock(m_mutex);
    m_loggedIn = loggedIn;
    if (loggedIn)
        m_signedIn = true;
}

bool VSession::HasSignedIn() {
    VScopedLock lock(m_mutex);
    return m_signedIn;
}

int VSession::IsLoggedIn() {
    VScopedLock lock(m_mutex);
    return m_loggedIn;
}

void VSession::SetRootUser(int rootUser) {
    VScopedLock lock(m_mutex);
    m_rootUser = rootUser;
}

int VSession::IsRootUser() {
    VScopedLock lock(m_mutex);
    return m_rootUser;
}

void VSession::SetSecondLogin(int secondLogin) {
    VScopedLock lock(m_mutex);
    m_secondLogin = secondLogin;
}

int VSession::IsSecondLogin() {
    VScopedLock lock(m_mutex);
    return m_secondLogin;
}

void VSession::SetExpireNow(int expireNow) {
    VScopedLock lock(m_mutex);
    m_expireNow = expireNow;
}

int VSession::IsExpireNow() {
    VScopedLock lock(m_mutex);
    return m_expireNow;
}

VDatabaseEntry* VSession::GetDatabase() {
    VScopedLock lock(m_mutex);
    return m_database;
}

ISQLDatabase* VSession::GetDatabaseProxy(int threadIndex) {
    VDatabaseEntry* database = m_database;
    return database ? database->GetProxy(threadIndex) : nullptr;
}

void VSession::AddTemporaryFile(const String& path) {
    VScopedLock lock(m_mutex);
    m_files.Add(path);
}

void VSession::TakeTemporaryFiles(VTemporaryFileList& files) {
    VScopedLock lock(m_mutex);
    unsigned int added = files.GetCount();
    m_files.TakeOver(files);
    // What one session keeps on disk is bounded: its older uploads make room for the new ones
    // (those of one request are bounded by the request's own size limit).
    m_files.DeleteOldestBeyond(m_server ? m_server->GetSessionUploadLimit() : UINT64_MAX, added);
}

unsigned int VSession::GetTemporaryFileCount() {
    VScopedLock lock(m_mutex);
    return m_files.GetCount();
}
