#include "server/VWebServer.h"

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
