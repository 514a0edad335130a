#include "server/VSession.h"

#include "base/Exception.h"
#include "base/TextEncoding.h"
#include "platform/Random.h"
#include "server/VDatabaseEntry.h"
#include "server/VServer.h"

#include <sodium.h>

using Vantrel::String;

namespace {

// The key of the form tokens: drawn once per process (sessions do not outlive it).
const unsigned char* FormTokenKey() {
    struct Key {
        Key() { valid = Vantrel::Platform::GetRandomBytes(bytes, sizeof bytes); }
        unsigned char bytes[crypto_auth_KEYBYTES];
        bool valid = false;
    };
    static const Key key;
    if (!key.valid)
        throw Vantrel::Exception(Vantrel::ERROR_SYSTEM);
    return key.bytes;
}

} // namespace

VSession::VSession(const String& id, VServer* server)
    : VKeyedObject(id), m_server(server), m_formToken(FormTokenOf(id)) {}

String VSession::FormTokenOf(const String& id) {
    const Vantrel::NarrowString text = Vantrel::WideToUtf8(id);
    unsigned char signature[crypto_auth_BYTES];
    crypto_auth(signature, reinterpret_cast<const unsigned char*>(text.GetText()), text.GetLength(),
                FormTokenKey());
    // 128 bits of the signature, as many as a session id has.
    static const char16_t digits[] = u"0123456789ABCDEF";
    char16_t hex[33];
    for (unsigned int i = 0; i < 16; ++i) {
        hex[2 * i] = digits[signature[i] >> 4];
        hex[2 * i + 1] = digits[signature[i] & 15];
    }
    hex[32] = 0;
    return String(hex);
}

bool VSession::IsFormTokenOf(const String& id, const String& text) {
    const String own = FormTokenOf(id);
    const std::u16string_view given = text.GetView();
    if (given.size() != own.GetLength())
        return false;
    // Every character is looked at, so that the time taken tells nothing of where a guess
    // went wrong.
    char16_t difference = 0;
    for (size_t i = 0; i < given.size(); ++i)
        difference |= static_cast<char16_t>(given[i] ^ own.GetView()[i]);
    return difference == 0;
}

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
