// The web layer of the server: the direct-HTTP flag and the template and static page folders.
#pragma once

#include "server/VServer.h"

class VWebServer : public VServer {
public:
    explicit VWebServer(int logMode);
    ~VWebServer() override;

    // The base reading, then RECEPTION/ALLOWHTTPCONNECT and the FOLDERS keys. The folders are
    // absolute and end with '/'; a custom folder equal to the program directory (case
    // ignored) is kept empty.
    int ReadConfiguration() override;

    int IsHttpConnectAllowed();
    // The folder values never change once read, so the references stay valid.
    const Vantrel::String& GetFileTemplatesFolder();
    const Vantrel::String& GetCustomTemplatesFolder();
    const Vantrel::String& GetHtmlFolder();
    const Vantrel::String& GetCustomHtmlFolder();

private:
    int m_allowHttpConnect = 0;
    Vantrel::String m_fileTemplatesFolder;
    Vantrel::String m_customTemplatesFolder;
    Vantrel::String m_htmlFolder;
    Vantrel::String m_customHtmlFolder;
};
