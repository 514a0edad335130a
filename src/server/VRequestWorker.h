// The worker thread base: serves one request of a connection each time, taking the connection
// from the request queue or, when the queue is empty, from the connections that wait for their
// clients (VWaitingConnections) as soon as one has sent something. A connection that asks for
// keep-alive after its request, and one whose request has only partly come, wait there again
// until they have been idle too long.
//
// The request side: a request comes either as plain HTTP or in the line protocol of a relay
// program that forwards requests from another web server (the connection's first line is the
// server's banner). The worker reads it, tells static files, pages and XML API requests apart,
// takes the company-database key, the cookies, the posted form and a few facts about the
// browser from it, and runs it: static files are answered here; pages and API requests go to
// the application's page worker, which derives from this class. A failure of a request ends in
// a server error page (4xx or 5xx) that shows the error's message only when it was written for
// the users; any other message goes to the log, under a short reference that the page shows.
//
// Every answer carries the security headers (AppendSecurityHeaders). A page's or API answer's
// head is held back until its content headers go out, so that the page road can still set its
// status (SetPageStatus) after the cookies are written.
//
// Relayed requests are accepted only from loopback and from the addresses that
// RECEPTION/RELAYPEERS names: the banner alone would let any client choose its own host name,
// script name and cookies. X-Forwarded-For, X-Forwarded-Proto and X-Forwarded-Host count only
// from the addresses listed there, not from loopback by itself: any local account could
// otherwise name a new client address for each sign-in attempt.
#pragma once

#include "base/StringT.h"
#include "base/VBuffer.h"
#include "base/VMutex.h"
#include "base/VStringArray.h"
#include "server/VNamedThread.h"
#include "server/VRequestQueue.h"
#include "server/VWaitingConnections.h"
#include "server/http/VAppSocket.h"
#include "server/http/VBodyFile.h"
#include "server/http/VFormData.h"
#include "server/http/VHttpRequest.h"
#include "server/http/VResponseStream.h"

#include <string>
#include <vector>

class VSession;
class VWebServer;

class VRequestWorker : public VNamedThread {
public:
    // How long a worker waits for a request before it looks at its stop flag.
    static constexpr unsigned int kQueueWait = 600;
    // How long after it was accepted or last answered a connection without a request is kept.
    static constexpr int kIdleLimit = VWaitingConnections::kIdleLimit;
    // How long ReadRequest waits for the first line of a request, in seconds.
    static constexpr int kRequestWait = 30;
    // The bytes of a large body that one look takes from the connection to its spool before
    // the connection takes its turn in the queue again, and the most it reads at a time.
    static constexpr uint64_t kSpoolPerLook = 1024 * 1024;
    static constexpr unsigned int kSpoolPiece = 64 * 1024;
    // Requests of one connection answered in a row when each has come with the one before.
    static constexpr unsigned int kServedInPlace = 16;
    // How long a worker that has answered a keep-alive connection waits for its next request
    // itself, while other workers are free to take the requests of the others (milliseconds):
    // a client that sends its next request at once gets it answered by the same thread, with
    // no hand-over to another.
    static constexpr int kLingerWait = 1;
    // What a refused request's connection still reads, and drops, before it closes
    // (VBufferedSocket::DrainBeforeClose): bytes, milliseconds in all, and milliseconds
    // without a byte after which the client counts as done sending.
    static constexpr uint64_t kRefusedDrainBytes = 1024 * 1024;
    static constexpr int kRefusedDrainMilliseconds = 1000;
    static constexpr int kRefusedDrainQuiet = 200;

    // Request kinds.
    enum : int { REQUEST_STATIC = 1, REQUEST_PAGE = 2, REQUEST_API = 3 };
    // The CGI name of plain HTTP requests: the program name that marks page requests.
    static constexpr const char* kHttpCgiName = "zq.exe";

    // index: 0 to WORKERS-1; the thread is named "worker" followed by it. serverName is the
    // "Server:" header's text; rootRedirect where a request for "/" is sent (empty: nowhere).
    VRequestWorker(VWebServer* server, int index,
                   const Vantrel::NarrowString& serverName = Vantrel::NarrowString(),
                   const Vantrel::NarrowString& rootRedirect = Vantrel::NarrowString());
    ~VRequestWorker() override;

    // Until the stop flag is set.
    void Run() override;

    // After the request's session is found and bound: the session takes over the files that
    // the form uploaded.
    virtual void OnSessionBound();
    // Reads one request from the connection: the candidate session ids (the session cookie's
    // values, in cookie order) and whether the request is passive (does not refresh its
    // session). False drops the connection; whatever answer it needed has been written.
    virtual bool ReadRequest(VAppSocket& connection, VStringArray& candidateIds, int& passive);
    // Answers the request read last, on the attached connection. Failures are answered with
    // the server error page and logged; a connection failure ends the request quietly.
    virtual void ProcessRequest();
    // The key of the company database the request asks for; the page worker's choice.
    virtual void GetDatabaseKey(Vantrel::String& key) = 0;
    // The usual choice: the posted "databasekey", else the request path's key, else the
    // database-key cookie, else the request's host name.
    void GetRequestDatabaseKey(Vantrel::String& key);
    // The response stream: flushed after processing and queued again when the keep-alive
    // flag is set.
    virtual VSocketHandle& GetConnection();
    // The request's connection before processing, and a new unconnected one afterwards, which
    // lets the request's connection go. UTF-8 mode off.
    virtual void Attach(const VAppSocket& connection);
    // A page request, after the cookies (its head is held: the status line goes out with the
    // content headers): content headers and the page.
    virtual void HandlePageRequest() = 0;
    // Whether a page request may leave its connection open for the next one: only a worker
    // whose pages always go out with their length. Otherwise the end of the connection ends
    // the page.
    virtual bool KeepsPagesAlive() const { return false; }
    // An XML API request whose session has a database, after the session cookie (its head held
    // as a page's is): the raw body holds the XML (zero-terminated).
    virtual void HandleApiRequest() = 0;
    // An XML API request whose session has no database (an unknown or unavailable company),
    // its status set to 503: by default the error page.
    virtual void HandleApiRequestWithoutDatabase();

    // The status of the page or API answer being written ("404 Not Found"; "200 OK" unless
    // set): it goes out with the answer's head, so it must be set before the content headers.
    // Once the head is out it stands.
    void SetPageStatus(const char* statusLine);

    // Whether a failure's message was written for the users; the application knows its own
    // kinds. Any other message is for the log only.
    virtual bool IsShownToUser(const VException&) const { return false; }
    // The text a page shows for a failure: its message when IsShownToUser; otherwise the
    // failure is logged under a new reference and the text is ReferenceText of it.
    Vantrel::String FailureText(const VException& failure);
    // Logs the failure's code, code name and message (never statement text; a driver's
    // diagnostics too), followed by " Reference " and a new short reference when asked (six
    // hexadecimal digits); that reference, else empty.
    Vantrel::String LogFailure(const Vantrel::Exception& failure, bool withReference);
    // "The server could not complete the request. Reference <reference>."
    static Vantrel::String ReferenceText(const Vantrel::String& reference);

    // Ends the connection the worker is serving (and any it takes from now on), so that a
    // worker blocked on a client that neither sends nor reads returns at once; for stopping.
    void InterruptConnection();

    int GetWorkerIndex() const { return m_index; }
    VSession* GetSession() const { return m_session; }
    int IsNewSession() const { return m_newSession; }
    int GetKeepAlive() const { return m_keepAlive; }
    void SetKeepAlive(int keepAlive) { m_keepAlive = keepAlive; }
    // After a successful login: binds a new session with a new id, so that the id a client had
    // before signing in is not the one it works with after. The earlier session is let go when
    // the request ends, not before.
    void RenewSession();
    // After RenewSession has bound the new session: whatever the request took from the earlier
    // one is taken again from it.
    virtual void OnSessionRenewed() {}

    // Cookies: each HttpOnly and SameSite=Lax, and Secure over HTTPS. The session cookie
    // carries the session's id, without expiry.
    void SetSessionCookie();
    // The login-name and password cookies, expiring a year from now; an empty or missing value
    // removes its cookie from the browser.
    void RememberLogin(const Vantrel::String* loginName, const Vantrel::String* password);

    // The request read last.
    VWebServer* GetWebServer() const { return m_webServer; }
    VHttpRequest& GetRequest() { return m_request; }
    VResponseStream& GetResponseStream() { return m_stream; }
    VFormData& GetFormData() { return m_formData; }
    // The url-encoded or XML body (a GET's query) followed by one zero byte once complete.
    // A body larger than the limits' bodyFileBytes is not gathered here: an url-encoded one is
    // parsed from the body file, an XML one stays there (GetBodyFile) for the request.
    const VBuffer& GetRawBody() const { return m_rawBody; }
    VBodyFile& GetBodyFile() { return m_bodyFile; }
    int GetRelayMode() const { return m_relayMode; }
    // The request's client is this machine: a direct connection from a loopback address, or a
    // listed proxy that names a loopback client (a relay's requests name no client).
    bool IsLoopbackClient() const;
    // The client of a direct request (behind a proxy that RECEPTION/RELAYPEERS lists, the
    // client the proxy names); empty for a relayed one.
    const std::string& GetClientAddress() const { return m_client; }
    int GetRequestKind() const { return m_requestKind; }
    const Vantrel::NarrowString& GetCgiName() const { return m_cgiName; }
    const Vantrel::NarrowString& GetMethod() const { return m_method; }
    const Vantrel::NarrowString& GetUserAgent() const { return m_userAgent; }
    const Vantrel::NarrowString& GetHost() const { return m_host; }
    const Vantrel::NarrowString& GetAccept() const { return m_accept; }
    const Vantrel::NarrowString& GetBrowser() const { return m_browserName; }
    const Vantrel::NarrowString& GetBrowserVersion() const { return m_browserVersion; }
    const Vantrel::NarrowString& GetPlatform() const { return m_platform; }
    const Vantrel::String& GetRememberedLogin() const { return m_rememberedLogin; }
    const Vantrel::String& GetRememberedPassword() const { return m_rememberedPassword; }
    const Vantrel::String& GetDatabaseCookie() const { return m_databaseCookie; }
    const Vantrel::String& GetPathDatabaseKey() const { return m_pathDatabaseKey; }
    // Whether the text is the form token of the request's session or, when the request got a
    // new session because the one its cookie named had gone (expired, replaced), of that
    // session: the form was given to this browser all the same.
    bool IsRequestFormToken(const Vantrel::String& text) const;
    // Whether the page that sent the request is one of this server's: the Origin header, else
    // the Referer, names the scheme, host and port the request came to (behind a listed proxy,
    // the X-Forwarded-Proto and X-Forwarded-Host it names). True when the
    // browser named no page, and for a relayed request, which carries neither header.
    bool IsSentFromOwnPage() const;
    // The origin the browser addressed, "scheme://host" and ":port" unless it is the scheme's
    // default (behind a listed proxy, the X-Forwarded-Proto and X-Forwarded-Host it names);
    // empty when the request names none.
    std::string GetRequestOrigin() const;

protected:
    // The session steps of the loop (for pages and API requests; a static file needs none),
    // under the session manager's mutex: find or create the session of the candidate ids (setting
    // the new-session flag when one was made), count the worker in it, bind the database of
    // GetDatabaseKey when it has none, then OnSessionBound.
    virtual void BindSession(const VStringArray& candidateIds, int passive);
    // Counts the worker out of its session, refreshing the session when the touch flag is
    // set, and out of the sessions that a renewal left behind; the worker then holds none.
    virtual void ReleaseSession();

    VSession* m_session = nullptr;
    // Sessions the request has renewed away from: still counted in until it ends.
    std::vector<VSession*> m_heldSessions;
    int m_newSession = 0;
    int m_keepAlive = 0;
    int m_touch = 0;

private:
    // Steps 2 to 7 for one connection (readable: its client is known to have sent something);
    // false when nothing is left to release: no request was read from it, or the last one was
    // released before the worker waited for the next.
    bool Serve(const VRequestQueue::Item& item, bool readable);
    // Reads and answers one request of the connection (served: the count so far, this one
    // included); SERVED_NEXT_READ when its next request has already been read ahead and is to
    // be served at once.
    // SERVED_KEPT when it was kept alive with no next request read yet, and other workers are
    // free: the caller may wait for that request itself (Linger) before it parks the connection.
    enum Served { NOT_READ, SERVED, SERVED_NEXT_READ, SERVED_KEPT };
    // How much of its request a connection has sent, from what has arrived.
    enum Arrival {
        // The request is here to be read without waiting (or reading it gives the answer at
        // once: a broken limit, a closed connection), or its body is read as it comes.
        ARRIVED,
        // Part of the head, or nothing.
        PARTIAL_HEAD,
        // The whole head and part of a body that is gathered before the request is read.
        PARTIAL_BODY,
        // As PARTIAL_BODY, past the body's deadline or below its least rate.
        BODY_TOO_SLOW,
        // As PARTIAL_BODY, for a body kept on disk as it comes, with more of it there than one
        // look takes: the connection takes its turn in the queue for the rest.
        MORE_BODY,
    };
    // After a keep-alive answer: ARRIVED when the connection's next request has come within
    // kLingerWait, to be answered by this worker at once; otherwise it is to wait for its
    // client outside the queue (due: as for Look).
    Arrival Linger(VAppSocket& connection, std::time_t& due);
    Served ServeOne(VAppSocket& connection, unsigned int served);
    // Takes what has arrived without waiting for more and tells how much of the request it
    // is. A body up to the limits' bodyFileBytes is gathered in the connection's read-ahead;
    // a larger one goes to the connection's spool (a file) as it comes. A partial body's time
    // counts from when its head was first found whole, across the connection's waits: due is
    // when it becomes too slow if nothing more comes.
    Arrival Look(VAppSocket& connection, std::time_t& due);
    // What the first bytes of a request tell, read without the request parser. ready: the
    // head is whole (or reading it gives the answer at once); head: its size, blank line
    // included, when it is a plain HTTP head (0 otherwise); body: the length of its body (0 for
    // none and for a length the parser refuses); multipart: the body is a multipart form;
    // cookie: the Cookie header's value (the last one's, as the parser takes it).
    struct RequestExtent {
        bool ready = false;
        size_t head = 0;
        uint64_t body = 0;
        bool multipart = false;
        std::string_view cookie;
    };
    RequestExtent MeasureRequest(std::string_view input) const;
    // The whole request, body included, is in the input.
    bool IsWholeRequest(std::string_view input) const;
    // Lets go of the request's connection; failures are of no interest any more.
    void Detach();
    // Counts the worker in the session, binds its database when it has none, then
    // OnSessionBound (under the session manager's mutex).
    void Bind(VSession* session);

    // The two ways a request arrives; false when the connection is to be dropped.
    bool ReadHttpRequest(VAppSocket& connection, const Vantrel::NarrowString& firstLine);
    // The answer to a plain HTTP request refused before it is served: the status and the reason
    // (VHttpRequest::WriteRefusal), one client line in the log (VServer::LogClientLine), and
    // the connection drained before it closes, so that the answer is not lost to a reset.
    void RefuseRequest(VAppSocket& connection, const char* status, const Vantrel::String& reason);
    bool ReadRelayedRequest(VAppSocket& connection);
    // Path database key, root and folder redirects, request kind; false after a redirect.
    bool ClassifyHttpTarget(VAppSocket& connection, bool hadVersion);
    // Before a body is read (its length and kind known from the head): false when it is to be
    // refused unread, the body of a request without a signed-in session being larger than
    // the limit for one; otherwise a large body that would be gathered whole gets the body
    // file.
    bool BeginBody(uint64_t length, int contentKind, const Vantrel::NarrowString& cookieHeader);
    // Whether one of the header's session cookies names a signed-in session.
    bool NamesSignedInSession(const Vantrel::NarrowString& cookieHeader);
    // Parses the url-encoded body in the body file, a piece at a time, and lets the file go.
    void ParseBodyFile();
    // After a request: lets go of its form, its body and, after a large body, of the free
    // memory the allocator keeps.
    void EndRequest();
    // Consumes one chunk of the body (or of a GET's query).
    void OnBodyChunk(const unsigned char* bytes, unsigned int count, int contentKind,
                     const Vantrel::NarrowString& boundary, int last);
    static int BodyCallback(VBuffer& body, unsigned int count, int contentKind,
                            const Vantrel::NarrowString& boundary, int last, void* data);
    // Content headers of type "text/html" without charset, with the length, then the application's
    // error page around the message.
    void WriteErrorPage(VResponseStream& stream, const char16_t* message);
    // The "Server Error" page of a failure with the status and its content headers, when the
    // answer's head is still held; otherwise the connection ends after what went out. Log line
    // first.
    void AnswerFailure(const char* page, const char* status);
    // Holds the head of a page or API answer (AnswerHead opens it); EndAnswer sends it with an
    // empty body when nothing else did.
    void BeginAnswer();
    void EndAnswer();
    // The status line and the lines that follow it; relayed, a "Status:" line instead.
    std::string AnswerHead() const;
    void SetDatabaseKeyCookie(const Vantrel::String& key);
    bool IsPassiveBody() const;

    // The connection being served, for InterruptConnection; guarded by the mutex, so that a
    // handle is never shut down after its connection may have closed.
    class ActiveConnection;
    VMutex m_activeMutex;
    Vantrel::Platform::SocketHandle m_active = Vantrel::Platform::kInvalidSocket;
    bool m_interrupted = false;

    int m_index;
    VWebServer* m_webServer;
    enum { COOKIE_SESSION, COOKIE_LOGIN, COOKIE_PASSWORD, COOKIE_DATABASE, COOKIE_COUNT };
    Vantrel::NarrowString m_cookieNames[COOKIE_COUNT];
    Vantrel::NarrowString m_banner; // the relay's first line, in the system code page
    int m_allowHttp = 0;
    VHttpRequest m_request;
    VResponseStream m_stream;
    // The unconnected connection the stream holds between requests, made once.
    VAppSocket m_unconnected;
    VFormData m_formData;
    VBuffer m_rawBody;
    // A large gathered body, in place of the raw body.
    VBodyFile m_bodyFile;
    // The body file held "donotremember" (what IsPassiveBody looks for in the raw body).
    bool m_bodyFilePassive = false;
    // The request's body was larger than the limits' bodyFileBytes.
    bool m_largeBody = false;
    Vantrel::NarrowString m_rootRedirect;
    int m_relayMode = 1;
    // A listed proxy said the request came over HTTPS.
    int m_secureRequest = 0;
    std::string m_pageStatus = "200 OK";
    // A page until a request says otherwise: a worker that reads its requests its own way
    // gets a session for each.
    int m_requestKind = REQUEST_PAGE;
    // The address of the client of a direct request, for the session manager and the sign-in
    // throttle (behind a listed proxy, the client the proxy names); empty for a relayed one.
    std::string m_client;
    // Whether a direct request with X-Forwarded-Proto or X-Forwarded-Host came from a proxy
    // that RECEPTION/RELAYPEERS lists, so that those headers count.
    bool m_fromTrustedProxy = false;
    int m_contentKind = HTTP_CONTENT_NONE;
    Vantrel::NarrowString m_boundary;
    Vantrel::NarrowString m_cgiName;
    Vantrel::NarrowString m_cookieHeader;
    Vantrel::NarrowString m_method;
    Vantrel::NarrowString m_userAgent;
    Vantrel::NarrowString m_host;
    Vantrel::NarrowString m_accept;
    Vantrel::NarrowString m_browserName;
    Vantrel::NarrowString m_browserVersion;
    Vantrel::NarrowString m_platform;
    Vantrel::String m_rememberedLogin;
    Vantrel::String m_rememberedPassword;
    Vantrel::String m_databaseCookie;
    Vantrel::String m_pathDatabaseKey;
    // The session ids the request's cookies named.
    std::vector<Vantrel::String> m_cookieSessionIds;
};
