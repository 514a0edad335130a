// The web layer of the server: the direct-HTTP flag, the template and static page folders, the
// session cookie names and the generated style files.
#pragma once

#include "base/VStringArray.h"
#include "server/VServer.h"

class VContentCache;

class VWebServer : public VServer {
public:
    explicit VWebServer(int logMode);
    ~VWebServer() override;

    // The base reading, then RECEPTION/ALLOWHTTPCONNECT and the FOLDERS keys. The folders are
    // absolute and end with '/'; a custom folder equal to the program directory (case
    // ignored) is kept empty.
    int ReadConfiguration() override;

    // The base start; then, for a full start, the page cache's policy from the ini file and
    // the clean-up of the generated style files. The base result is returned.
    int Start(int full) override;
    // The base stop, then the clean-up of the style files.
    void Stop() override;

    // The name the four cookie names are built from; the application's. The base has none.
    virtual Vantrel::NarrowString GetCookieName();
    // GetCookieName followed by "0A" (session id), "0B" (login), "0C" (password), "0D"
    // (database key).
    Vantrel::NarrowString GetSessionCookieName();
    Vantrel::NarrowString GetLoginCookieName();
    Vantrel::NarrowString GetPasswordCookieName();
    Vantrel::NarrowString GetDatabaseCookieName();

    // The next generated style file: the static page folder + "styles/style%03d.css" with the
    // counter, which then goes up by one.
    Vantrel::String NextStyleFileName();
    // Deletes every "style*.css" in the static page folder's "styles/"; a file that cannot be
    // deleted is skipped.
    void DeleteStyleFiles();

    int IsHttpConnectAllowed();
    // Whether a relay program at this address (dotted IPv4 text) may forward requests in the
    // relay's line protocol: any loopback address, and the addresses that RECEPTION/RELAYPEERS
    // lists (separated by commas or blanks). A relayed request names no client, so it cannot
    // pass for another one.
    virtual bool IsRelayPeerAllowed(const Vantrel::String& address);
    // Whether a proxy at this address may name the client and how the browser reached it
    // (X-Forwarded-For, X-Forwarded-Proto, X-Forwarded-Host): only the addresses that
    // RECEPTION/RELAYPEERS lists. Loopback is not trusted by itself, since any local account
    // can send such headers; with none listed a request counts as sent by its peer.
    virtual bool IsForwardingProxy(const Vantrel::String& address);
    // The folder values never change once read, so the references stay valid.
    const Vantrel::String& GetFileTemplatesFolder();
    const Vantrel::String& GetCustomTemplatesFolder();
    const Vantrel::String& GetHtmlFolder();
    const Vantrel::String& GetCustomHtmlFolder();

protected:
    // The global page cache whose policy the start reads; null when the application has none.
    virtual VContentCache* GetPageCache();

private:
    Vantrel::NarrowString CookieName(const char* suffix);
    // Whether RECEPTION/RELAYPEERS lists the address.
    bool IsListedRelayPeer(const Vantrel::String& address);

    int m_allowHttpConnect = 0;
    VStringArray m_relayPeers;
    Vantrel::String m_fileTemplatesFolder;
    Vantrel::String m_customTemplatesFolder;
    Vantrel::String m_htmlFolder;
    Vantrel::String m_customHtmlFolder;
    int m_styleCounter = 0;
};
