#include "server/VWebServer.h"

#include "base/VDirectoryIterator.h"
#include "base/VFile.h"
#include "server/http/VContentCache.h"
#include "server/http/VContentFiles.h"

using Vantrel::NarrowString;
using Vantrel::String;

VWebServer::VWebServer(int logMode) : VServer(logMode) {}

VWebServer::~VWebServer() = default;

int VWebServer::ReadConfiguration() {
    if (!VServer::ReadConfiguration())
        return 0;
    VScopedLock lock(GetMutex());
    const VIniFile& ini = *GetIniFile();
    String programDirectory = GetProgramDirectory();
    m_allowHttpConnect = static_cast<int>(ini.GetInt(u"RECEPTION", u"ALLOWHTTPCONNECT", 0));
    m_relayPeers.RemoveAll();
    String peers = ini.GetString(u"RECEPTION", u"RELAYPEERS", u"");
    unsigned int start = 0;
    while (start < peers.GetLength()) {
        unsigned int end = start;
        if (!peers.FindOneOf(u", \t;", end, start))
            end = peers.GetLength();
        if (end > start)
            m_relayPeers.AddStringCopy(peers.Mid(start, end - start));
        start = end + 1;
    }
    m_fileTemplatesFolder = ini.GetDirectory(u"FOLDERS", u"FILETEMPLATES", u"templates");
    m_customTemplatesFolder = ini.GetDirectory(u"FOLDERS", u"CUSTOMTEMPLATES", u"");
    if (m_customTemplatesFolder == programDirectory)
        m_customTemplatesFolder.Clear();
    m_htmlFolder = ini.GetDirectory(u"FOLDERS", u"HTML", u"html");
    m_customHtmlFolder = ini.GetDirectory(u"FOLDERS", u"CUSTOMHTML", u"");
    if (m_customHtmlFolder == programDirectory)
        m_customHtmlFolder.Clear();
    return 1;
}

int VWebServer::IsHttpConnectAllowed() {
    VScopedLock lock(GetMutex());
    return m_allowHttpConnect;
}

bool VWebServer::IsRelayPeerAllowed(const String& address) {
    return address.CompareN(u"127.", 4) == 0 || IsListedRelayPeer(address);
}

bool VWebServer::IsForwardingProxy(const String& address) {
    return IsListedRelayPeer(address);
}

bool VWebServer::IsListedRelayPeer(const String& address) {
    VScopedLock lock(GetMutex());
    for (unsigned int i = 0; i < m_relayPeers.GetCount(); ++i)
        if (*m_relayPeers.Get(i) == address)
            return true;
    return false;
}

const String& VWebServer::GetFileTemplatesFolder() {
    VScopedLock lock(GetMutex());
    return m_fileTemplatesFolder;
}

const String& VWebServer::GetCustomTemplatesFolder() {
    VScopedLock lock(GetMutex());
    return m_customTemplatesFolder;
}

const String& VWebServer::GetHtmlFolder() {
    VScopedLock lock(GetMutex());
    return m_htmlFolder;
}

const String& VWebServer::GetCustomHtmlFolder() {
    VScopedLock lock(GetMutex());
    return m_customHtmlFolder;
}

int VWebServer::Start(int full) {
    int result = VServer::Start(full);
    if (full) {
        VContentFiles::Instance().ReadPolicy(GetIniFile());
        VContentFiles::Instance().ReadLimit(GetIniFile());
        if (VContentCache* cache = GetPageCache())
            cache->ReadPolicy(GetIniFile());
        DeleteStyleFiles();
    }
    return result;
}

void VWebServer::Stop() {
    VServer::Stop();
    DeleteStyleFiles();
}

VContentCache* VWebServer::GetPageCache() {
    return nullptr;
}

NarrowString VWebServer::GetCookieName() {
    return NarrowString();
}

NarrowString VWebServer::CookieName(const char* suffix) {
    VScopedLock lock(GetMutex());
    return GetCookieName() + NarrowString(suffix);
}

NarrowString VWebServer::GetSessionCookieName() {
    return CookieName("0A");
}

NarrowString VWebServer::GetLoginCookieName() {
    return CookieName("0B");
}

NarrowString VWebServer::GetPasswordCookieName() {
    return CookieName("0C");
}

NarrowString VWebServer::GetDatabaseCookieName() {
    return CookieName("0D");
}

String VWebServer::NextStyleFileName() {
    VScopedLock lock(GetMutex());
    int n = m_styleCounter++;
    return m_htmlFolder + String(u"styles/") + Vantrel::FormatString(u"style%03d.css", n);
}

void VWebServer::DeleteStyleFiles() {
    VScopedLock lock(GetMutex());
    if (m_htmlFolder.IsEmpty())
        return; // no configuration read: no folder to clean
    String folder = m_htmlFolder + String(u"/styles/");
    VDirectoryIterator search;
    search.Open(folder.GetText(), u"style*.css");
    VFile entry;
    for (bool found = search.First(entry); found; found = search.Next(entry))
        VFile::DeleteFile(folder + entry.GetPath());
}
