#include "server/VRequestWorker.h"

#include "base/MonotonicClock.h"
#include "base/TextEncoding.h"
#include "data/sources/VDSException.h"
#include "data/sql_date.h"
#include "platform/ProcessHeap.h"
#include "server/CookieHeader.h"
#include "server/FailureReference.h"
#include "server/RelayRequest.h"
#include "server/RequestWords.h"
#include "server/UserAgent.h"
#include "server/VDatabaseEntry.h"
#include "server/VSession.h"
#include "server/VSessionManager.h"
#include "server/VWaitingConnections.h"
#include "server/VWebServer.h"
#include "server/http/HttpText.h"
#include "server/http/VAppSocket.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>

using Vantrel::NarrowString;
using Vantrel::String;
using namespace Vantrel::Http;

namespace {

constexpr const char* kPageHead = "\n<HTML>\n<HEAD><TITLE>Server Error</TITLE></HEAD>\n";
constexpr const char* kPageOpen = "<BODY><div id=\"serverError\"><h1>Server Error</h1><p>";
constexpr const char* kPageClose = "</p></div></BODY></HTML>\n";
constexpr const char* kLostConnectionBody =
    "<BODY><div id=\"serverError\"><h1>The server has lost its connection to the database."
    "</h1><p>Please contact your administrator.</p></div></BODY></HTML>";

String WorkerName(int index) {
    return String(u"worker") + String(index, 10);
}

// A path segment that can stand for a company key: empty, or without a slash or backslash,
// also once decoded. Anything else would make the folder redirect's "/<segment>/" a location
// on another host ("//host/" and "/\host/" both are, to a browser).
bool IsPlainKey(std::string_view segment) {
    std::string decoded(ViewOf(Vantrel::DecodeTextA(ToNarrow(segment), Vantrel::TextKind::Script)));
    return decoded.find_first_of("/\\") == std::string::npos;
}

std::string_view LineView(const VBuffer& line) {
    return {reinterpret_cast<const char*>(line.GetData()), line.GetSize()};
}

// A relayed answer has no status line: the relay's front end takes a status other than "200 OK"
// from a "Status:" line, as from a CGI program.
std::string RelayedHead(std::string_view status) {
    std::string head;
    if (status != "200 OK") {
        head += "Status: ";
        head += status;
        head += "\r\n";
    }
    AppendSecurityHeaders(head);
    return head;
}

} // namespace

VRequestWorker::VRequestWorker(VWebServer* server, int index, const NarrowString& serverName,
                               const NarrowString& rootRedirect)
    : VNamedThread(server, WorkerName(index).GetText()), m_index(index), m_webServer(server),
      m_request(serverName, server->GetHtmlFolder(), server->GetCustomHtmlFolder()),
      m_rootRedirect(rootRedirect) {
    // The names, the banner and the direct-HTTP flag are fixed once the server is configured,
    // as it is before its workers are made; requests read them without the server's mutex.
    m_cookieNames[COOKIE_SESSION] = server->GetSessionCookieName();
    m_cookieNames[COOKIE_LOGIN] = server->GetLoginCookieName();
    m_cookieNames[COOKIE_PASSWORD] = server->GetPasswordCookieName();
    m_cookieNames[COOKIE_DATABASE] = server->GetDatabaseCookieName();
    m_banner = Vantrel::WideToAnsi(server->GetBannerText()).Trim();
    m_allowHttp = server->IsHttpConnectAllowed();
    VHttpLimits limits = m_request.GetLimits();
    limits.headSeconds = server->GetHeadTimeout();
    limits.bodySeconds = server->GetBodyTimeout();
    limits.bodyBytesPerSecond = server->GetBodyRate();
    limits.maxAnonymousBodyBytes = server->GetAnonymousBodyLimit();
    limits.bodyFileBytes = server->GetBodyFileThreshold();
    m_request.SetLimits(limits);
}

VRequestWorker::~VRequestWorker() {
    Shutdown(destructorWaitMilliseconds);
}

// ---------------------------------------------------------------------------------------
// The loop.

void VRequestWorker::OnSessionBound() {
    if (m_session && m_formData.GetUploadedFiles().GetCount() > 0)
        m_session->TakeTemporaryFiles(m_formData.GetUploadedFiles());
}

VSocketHandle& VRequestWorker::GetConnection() {
    return m_stream;
}

void VRequestWorker::Attach(const VAppSocket& connection) {
    m_stream.Attach(connection);
}

void VRequestWorker::BindSession(const VStringArray& candidateIds, int passive) {
    VSessionManager* manager = GetServer()->GetSessionManager();
    VScopedLock lock(manager->GetMutex());
    int created = 0;
    VSession* session = manager->FindOrCreateSession(candidateIds, passive, created, m_client);
    m_newSession = created;
    Bind(session);
}

void VRequestWorker::Bind(VSession* session) {
    VSessionManager* manager = GetServer()->GetSessionManager();
    manager->AddUse(session);
    m_session = session;
    if (!session->GetDatabase()) {
        Vantrel::String key;
        GetDatabaseKey(key);
        // A session that gets no database tries again with its next request.
        if (VDatabaseEntry* database = GetServer()->GetDatabase(m_index, key))
            session->BindDatabase(database, m_index);
    }
    OnSessionBound();
}

void VRequestWorker::ReleaseSession() {
    VSessionManager* manager = GetServer()->GetSessionManager();
    for (VSession* held : m_heldSessions)
        manager->ReleaseUse(held, 0);
    m_heldSessions.clear();
    if (!m_session)
        return;
    manager->ReleaseUse(m_session, m_touch);
    m_session = nullptr;
}

void VRequestWorker::RenewSession() {
    {
        VSessionManager* manager = GetServer()->GetSessionManager();
        VScopedLock lock(manager->GetMutex());
        // The earlier session stays counted in until the request ends: what the request has
        // reached through it (the page's value providers, a module's pointers) must outlive
        // any replacement, expiry or eviction that another request or the monitor makes
        // meanwhile.
        if (m_session)
            m_heldSessions.push_back(m_session);
        m_session = nullptr;
        Vantrel::String id;
        VSession* session = manager->CreateSession(id);
        m_newSession = 1;
        Bind(session);
    }
    OnSessionRenewed();
}

void VRequestWorker::Run() {
    VRequestQueue* queue = GetServer()->GetRequestQueue();
    if (!queue)
        return;
    VWaitingConnections* waiting = GetServer()->GetWaitingConnections();
    while (!GetStopFlag()) {
        // The queue first: what waits there has waited for a worker longest. Otherwise the
        // worker waits for any waiting connection's client to send, and answers it itself.
        VRequestQueue::Item item;
        bool readable = false;
        if (!waiting) {
            if (!queue->Get(item, kQueueWait))
                continue;
        } else if (!queue->Get(item, 0)) {
            if (!waiting->TakeReady(static_cast<int>(kQueueWait), item))
                continue;
            readable = true;
        }
        // The place just freed goes to a request that waits for one.
        if (waiting)
            waiting->Refill();
        try {
            if (!Serve(item, readable))
                continue; // nothing to release
        } catch (const VSocketException&) {
            Detach();
        } catch (const VException& e) {
            Detach();
            Log("* Exception %u [%s][%s]", e.GetCode(), e.GetCodeName(), e.GetMessage());
        } catch (const Vantrel::Exception& e) {
            Detach();
            Log("* Exception %u [%s][%s]", e.GetCode(), e.GetCodeName(), e.GetCodeName());
        }
        // The item's own reference goes before the session: the connection closes here
        // unless it waits for its client again.
        item = VRequestQueue::Item();
        SetPriority(kPriorityNormal);
        m_newSession = 0;
        ReleaseSession();
    }
}

// Marks the connection as the one being served while it lives.
class VRequestWorker::ActiveConnection {
public:
    ActiveConnection(VRequestWorker& worker, Vantrel::Platform::SocketHandle handle)
        : m_worker(worker) {
        VScopedLock lock(worker.m_activeMutex);
        worker.m_active = handle;
        if (worker.m_interrupted)
            Vantrel::Platform::ShutdownSocket(handle);
    }
    ~ActiveConnection() {
        VScopedLock lock(m_worker.m_activeMutex);
        m_worker.m_active = Vantrel::Platform::kInvalidSocket;
    }
    ActiveConnection(const ActiveConnection&) = delete;
    ActiveConnection& operator=(const ActiveConnection&) = delete;

private:
    VRequestWorker& m_worker;
};

void VRequestWorker::InterruptConnection() {
    VScopedLock lock(m_activeMutex);
    m_interrupted = true;
    Vantrel::Platform::ShutdownSocket(m_active);
}

bool VRequestWorker::Serve(const VRequestQueue::Item& item, bool readable) {
    VWaitingConnections* waiting = GetServer()->GetWaitingConnections();
    VAppSocket connection(item.connection);
    // Cleared before the item lets the connection go (it holds a reference till then).
    ActiveConnection active(*this, connection.GetHandle());
    std::time_t due = 0;
    Arrival arrival = PARTIAL_HEAD;
    if (readable || connection.WaitReadable(0, 0))
        arrival = Look(connection, due);
    if (arrival == BODY_TOO_SLOW) {
        try {
            VResponseStream stream(connection);
            m_request.WriteBareStatus(stream, "408 Request Timeout");
        } catch (const Vantrel::Exception&) {
        }
        return false;
    }
    if (arrival == PARTIAL_BODY && waiting) {
        // The body goes on coming while the connection waits outside the queue, with what it
        // has sent so far; a worker takes it up again when more comes, or answers it once its
        // time has run out.
        waiting->Park(VRequestQueue::Item(item.connection, Vantrel::MonotonicSeconds(), due));
        return false;
    }
    if (arrival == MORE_BODY && waiting) {
        // More has come than one look takes: the rest is taken in the connection's next turn.
        waiting->HandOnReady(
            VRequestQueue::Item(item.connection, Vantrel::MonotonicSeconds(), due));
        return false;
    }
    if (arrival == PARTIAL_HEAD) {
        // Nothing to read yet, or only part of a request: a client that is slow or silent. The
        // worker does not wait for it, not even a moment: the connection waits for more
        // outside the queue again, with what it has sent so far, and the worker takes the next
        // request. A head that has begun must come whole within its deadline, however it
        // trickles in, counted from when the connection began to wait for it.
        const std::time_t waited = Vantrel::MonotonicSeconds() - item.time;
        if (!connection.GetReadAheadView().empty() &&
            waited > static_cast<std::time_t>(m_request.GetLimits().headSeconds)) {
            try {
                VResponseStream stream(connection);
                m_request.WriteBareStatus(stream, "408 Request Timeout");
            } catch (const Vantrel::Exception&) {
            }
            return false;
        }
        if (waited <= kIdleLimit && waiting)
            waiting->Park(VRequestQueue::Item(item.connection, item.time));
        return false;
    }

    // served counts the requests answered in a row from what came with the one before; one
    // that came while the worker waited for it starts the count again.
    for (unsigned int served = 1, answered = 1;; ++served, ++answered) {
        Served result = ServeOne(connection, served);
        if (result == SERVED_KEPT) {
            // Answered, kept alive, its next request not here yet: released before the wait.
            VRequestQueue::Item kept(item.connection, Vantrel::MonotonicSeconds());
            SetPriority(kPriorityNormal);
            m_newSession = 0;
            ReleaseSession();
            const Arrival next = Linger(connection, kept.due);
            if (next == MORE_BODY) {
                waiting->HandOnReady(kept); // the rest of its body in its next turn
                return false;
            }
            if (next != ARRIVED) {
                waiting->Park(kept); // waits for its next request outside the queue
                return false;        // released already
            }
            served = 0;
            continue;
        }
        if (result != SERVED_NEXT_READ)
            return result == SERVED || answered > 1;
        // The next request has come with this one (pipelined): answered here, in order. A
        // connection kept in the system's buffers would wait for bytes that have already
        // been read; after a run of them it takes its turn in the queue with the others.
        m_newSession = 0;
        ReleaseSession();
    }
}

VRequestWorker::Served VRequestWorker::ServeOne(VAppSocket& connection, unsigned int served) {
    // Whatever ends the request, nothing of it stays with the worker.
    struct Ending {
        VRequestWorker& worker;
        ~Ending() { worker.EndRequest(); }
    } ending{*this};
    VWaitingConnections* waiting = GetServer()->GetWaitingConnections();
    m_keepAlive = 0;
    VStringArray candidateIds;
    int passive = 0;
    try {
        const bool read = ReadRequest(connection, candidateIds, passive);
        // Room made to gather a large head or body is given back, and a body file that was
        // not taken (its request refused) goes.
        connection.ShrinkInput();
        connection.DropSpool();
        if (!read)
            return NOT_READ;
    } catch (const VSocketException&) {
        throw;
    } catch (const VException& e) {
        // A request that cannot be read is the client's doing: its lines are limited.
        GetServer()->LogClientLine(VServer::LINE_BAD_REQUEST, GetLogger(),
                                   Vantrel::FormatString(u"* Exception %u [%s][%s]", e.GetCode(),
                                                         e.GetCodeName(), e.GetMessage()));
        return NOT_READ;
    }
    // A static file needs no session: it makes none and asks no database.
    if (m_requestKind != REQUEST_STATIC) {
        m_touch = passive ? 0 : 1;
        m_client.clear();
        // A relay forwards the requests of many clients: only a direct one names its client.
        if (m_relayMode) {
            String address;
            int port = 0;
            try {
                connection.GetPeerName(address, port);
                m_client = Vantrel::WideToUtf8(address).GetText();
            } catch (const VSocketException&) {
            }
            // Behind a proxy that RECEPTION/RELAYPEERS lists, the client is the one the proxy
            // names; the proxy's own address stands for all its clients, so without a usable
            // name the request names none. From any other peer the header is the client's own
            // word, and the peer is the client.
            const NarrowString& forwarded = m_request.GetForwardedFor();
            if (!m_client.empty() && !forwarded.IsEmpty() &&
                m_webServer->IsForwardingProxy(address))
                m_client = ForwardedClient(ViewOf(forwarded));
        }
        BindSession(candidateIds, passive);
    }

    Attach(connection);
    ProcessRequest();

    Served result = SERVED;
    try {
        VSocketHandle& answered = GetConnection();
        answered.Flush();
        if (m_keepAlive && waiting) {
            VRequestQueue::Item kept(answered, Vantrel::MonotonicSeconds());
            const bool same = answered.Get() == connection.Get();
            bool buffered = same && IsWholeRequest(answered.GetReadAheadView());
            // Part of the next request came with this one: what else has come is taken, and
            // a body's time begins.
            Arrival next = PARTIAL_HEAD;
            if (same && !buffered && !answered.GetReadAheadView().empty()) {
                next = Look(connection, kept.due);
                buffered = next == ARRIVED;
            }
            if (next == MORE_BODY)
                waiting->HandOnReady(kept); // the rest of its body in its next turn
            else if (!buffered && answered.Get() == connection.Get() && waiting->MayLinger())
                result = SERVED_KEPT; // the worker may wait for the next request itself
            else if (!buffered)
                waiting->Park(kept); // waits for its next request outside the queue
            else if (served < kServedInPlace && !GetStopFlag())
                result = SERVED_NEXT_READ;
            else
                waiting->HandOnReady(kept);
        }
    } catch (const Vantrel::Exception&) {
        // The answer is out or lost; either way this connection is done with here.
    }
    Detach();
    return result;
}

VRequestWorker::Arrival VRequestWorker::Linger(VAppSocket& connection, std::time_t& due) {
    // A client that sends its next request as soon as it has the answer would otherwise find
    // this worker busy finishing the request and wake another one, asleep, for each request:
    // the hand-over costs more than answering a small file. While other workers are free, this
    // one waits a moment for the next request itself, the connection's reports paused so that
    // they wake no other worker.
    due = 0;
    VWaitingConnections* waiting = GetServer()->GetWaitingConnections();
    if (GetStopFlag() || !waiting->MayLinger())
        return PARTIAL_HEAD;
    waiting->Pause(connection);
    if (!connection.WaitReadable(0, kLingerWait))
        return PARTIAL_HEAD;
    const Arrival arrival = Look(connection, due);
    return arrival == ARRIVED && GetStopFlag() ? PARTIAL_HEAD : arrival;
}

VRequestWorker::Arrival VRequestWorker::Look(VAppSocket& connection, std::time_t& due) {
    due = 0;
    const VHttpLimits& limits = m_request.GetLimits();
    // A head that came whole with the last receive needs no further one.
    RequestExtent extent = MeasureRequest(connection.GetReadAheadView());
    if (!extent.ready) {
        // Only what has arrived: the rest of a head that has not is reported when it comes.
        // (Reported, yet nothing has come: the report was of bytes already read, while the
        // connection was being served.) Gathered to a byte past the head's limit, a head
        // that has not ended is refused when it is read, without waiting.
        std::string_view input = connection.GatherInput(limits.maxHeadBytes + 1);
        extent = MeasureRequest(input);
        if (!extent.ready)
            return connection.IsPeerClosed() || input.size() > limits.maxHeadBytes ? ARRIVED
                                                                                   : PARTIAL_HEAD;
    }
    // A body the parser refuses for its size is refused unread, and so is a large body of a
    // client that has not signed in (a spool is begun only for one that has).
    const uint64_t most = extent.multipart ? limits.maxStreamedBodyBytes : limits.maxBodyBytes;
    if (extent.body == 0 || extent.body > most ||
        (extent.body > limits.maxAnonymousBodyBytes && !connection.GetSpool() &&
         !NamesSignedInSession(ToNarrow(extent.cookie)))) {
        connection.SetBodyStart(0);
        return ARRIVED;
    }
    uint64_t received = 0;
    bool more = false;
    if (extent.body <= limits.bodyFileBytes) {
        // Held whole in memory once read: gathered in the read-ahead.
        const uint64_t whole = extent.head + extent.body;
        std::string_view input = connection.GetReadAheadView();
        if (input.size() < whole)
            input = connection.GatherInput(static_cast<unsigned int>(whole));
        if (input.size() >= whole || connection.IsPeerClosed()) {
            connection.SetBodyStart(0);
            return ARRIVED;
        }
        received = input.size() - extent.head;
    } else {
        // Kept on disk as it comes, behind the head, which stays read ahead; what follows
        // the body (a next request) stays read ahead after the head.
        VBodyFile& spool = connection.MakeSpool();
        const unsigned int head = static_cast<unsigned int>(extent.head);
        uint64_t taken = 0;
        for (;;) {
            taken += connection.SpoolInput(head, extent.body - spool.GetSize());
            if (spool.GetSize() == extent.body || connection.IsPeerClosed())
                break;
            if (taken >= kSpoolPerLook) {
                more = true;
                break;
            }
            if (connection.GatherInput(head + kSpoolPiece).size() <= head)
                break; // all that has come is taken
        }
        // Only the head (and what follows the body) is held in memory meanwhile.
        connection.ShrinkInput();
        if (spool.GetSize() == extent.body || connection.IsPeerClosed()) {
            connection.SetBodyStart(0);
            return ARRIVED;
        }
        received = spool.GetSize();
    }
    // The body's deadline and least rate, as for a body read as it comes, counted from when
    // its head was first found whole.
    const std::time_t now = Vantrel::MonotonicSeconds();
    if (connection.GetBodyStart() == 0)
        connection.SetBodyStart(now);
    const uint64_t earned =
        limits.rateGraceSeconds + received / std::max(1u, limits.bodyBytesPerSecond);
    due = static_cast<std::time_t>(connection.GetBodyStart()) +
          static_cast<std::time_t>(std::min<uint64_t>(limits.bodySeconds, earned));
    if (now >= due)
        return BODY_TOO_SLOW;
    return more ? MORE_BODY : PARTIAL_BODY;
}

bool VRequestWorker::IsWholeRequest(std::string_view input) const {
    const RequestExtent extent = MeasureRequest(input);
    return extent.ready && input.size() - extent.head >= extent.body;
}

VRequestWorker::RequestExtent VRequestWorker::MeasureRequest(std::string_view input) const {
    // A head that already breaks a limit is ready as well: reading it gives the answer.
    const VHttpLimits& limits = m_request.GetLimits();
    RequestExtent extent;
    uint64_t length = 0;
    bool lengthSeen = false;
    // Two lengths, or a transfer coding: the parser refuses the request.
    bool unclear = false;
    size_t lineStart = 0;
    for (unsigned int lines = 0;; ++lines) {
        size_t feed = input.find('\n', lineStart);
        size_t size = (feed == std::string_view::npos ? input.size() : feed) - lineStart;
        if (size > limits.maxHeaderLine + 1 || lines > limits.maxHeaders + 1 ||
            (feed == std::string_view::npos ? input.size() : feed + 1) > limits.maxHeadBytes) {
            extent.ready = true;
            return extent;
        }
        if (feed == std::string_view::npos)
            return extent;
        std::string_view line = input.substr(lineStart, size);
        lineStart = feed + 1;
        if (lines == 0) {
            // A relayed request is read line by line from a trusted relay (or refused at once),
            // and a request line without a version has no headers.
            // A method the server does not implement is refused without its body.
            const std::string_view method = line.substr(0, line.find_first_of(" \t"));
            if ((!m_banner.IsEmpty() && line.starts_with(ViewOf(m_banner))) ||
                line.find("HTTP/") == std::string_view::npos ||
                (method != "GET" && method != "POST" && method != "HEAD")) {
                extent.ready = true;
                return extent;
            }
        } else if (line.empty() || line == "\r") {
            extent.ready = true;
            extent.head = lineStart;
            if (lengthSeen && !unclear)
                extent.body = length;
            return extent;
        } else if (StartsWithNoCase(line, "Content-Length:")) {
            uint64_t value = 0;
            unclear = unclear || !ParseContentLength(line.substr(15), value) ||
                      (lengthSeen && value != length);
            lengthSeen = true;
            length = value;
        } else if (StartsWithNoCase(line, "Transfer-Encoding:")) {
            unclear = true;
        } else if (StartsWithNoCase(line, "Cookie: ")) {
            extent.cookie = TrimView(line.substr(8));
        } else if (StartsWithNoCase(line, "Content-Type: ")) {
            NarrowString boundary;
            extent.multipart =
                VHttpRequest::ClassifyContentType(ToNarrow(TrimView(line.substr(14))), boundary) ==
                HTTP_CONTENT_MULTIPART;
        }
    }
}

void VRequestWorker::Detach() {
    try {
        Attach(m_unconnected);
    } catch (const Vantrel::Exception&) {
    }
}

// ---------------------------------------------------------------------------------------
// Reading a request.

bool VRequestWorker::ReadRequest(VAppSocket& connection, VStringArray& candidateIds, int& passive) {
    candidateIds.RemoveAll();
    passive = 0;
    m_formData.Reset();
    m_request.Reset();
    m_rawBody.Release();
    m_bodyFile.Close();
    m_bodyFilePassive = false;
    m_largeBody = false;
    m_relayMode = 1;
    m_secureRequest = 0;
    m_requestKind = REQUEST_STATIC;
    m_contentKind = HTTP_CONTENT_NONE;
    m_fromTrustedProxy = false;
    for (NarrowString* text : {&m_boundary, &m_cgiName, &m_cookieHeader, &m_method, &m_userAgent,
                               &m_host, &m_accept, &m_browserName, &m_browserVersion, &m_platform})
        text->Clear();
    for (String* text :
         {&m_rememberedLogin, &m_rememberedPassword, &m_databaseCookie, &m_pathDatabaseKey})
        text->Clear();
    m_cookieSessionIds.clear();

    if (!connection.WaitReadable(kRequestWait, 0))
        return false;
    VBuffer first;
    try {
        first = connection.ReadLine(m_request.GetLimits().maxHeaderLine + 2);
    } catch (const VSocketException& e) {
        if (e.GetCode() != VSOCKET_ERROR_LINE_TOO_LONG)
            throw;
        RefuseRequest(connection, "414 URI Too Long", String(u"The request line is too long"));
        return false;
    }
    std::string_view line = LineView(first);
    bool relayed = !m_banner.IsEmpty() && line.size() >= m_banner.GetLength() &&
                   std::memcmp(line.data(), m_banner.GetText(), m_banner.GetLength()) == 0;

    if (relayed ? !ReadRelayedRequest(connection) : !ReadHttpRequest(connection, ToNarrow(line)))
        return false;

    if (m_requestKind == REQUEST_PAGE && m_contentKind == HTTP_CONTENT_XML) {
        m_requestKind = REQUEST_API;
        passive = 0;
    } else if (m_contentKind == HTTP_CONTENT_NONE || m_contentKind == HTTP_CONTENT_URLENCODED) {
        passive = IsPassiveBody() ? 1 : 0;
    }

    if (m_cgiName.IsEmpty()) {
        VResponseStream stream(connection);
        stream.WriteNarrowView(RelayedHead("500 Internal Server Error"));
        WriteErrorPage(stream, u"Cgi name is unknown.");
        return false;
    }

    VStringArray values;
    GetCookieValues(m_cookieHeader, m_cookieNames[COOKIE_SESSION], values);
    for (unsigned int i = 0; i < values.GetCount(); ++i) {
        candidateIds.AddStringCopy(values.Get(i)->SwapLetters());
        m_cookieSessionIds.push_back(values.Get(i)->SwapLetters());
    }
    struct {
        NarrowString name;
        String* value;
    } remembered[] = {{m_cookieNames[COOKIE_LOGIN], &m_rememberedLogin},
                      {m_cookieNames[COOKIE_PASSWORD], &m_rememberedPassword},
                      {m_cookieNames[COOKIE_DATABASE], &m_databaseCookie}};
    for (auto& cookie : remembered) {
        GetCookieValues(m_cookieHeader, cookie.name, values);
        if (values.GetCount() > 0)
            *cookie.value = values.Get(values.GetCount() - 1)->SwapLetters();
    }

    SplitBrowserName(GetBrowserName(m_userAgent), m_browserName, m_browserVersion);
    m_platform = GetPlatformName(m_userAgent);
    std::string_view host = ViewOf(m_host);
    m_host = ToNarrow(TrimView(host.substr(0, host.find(':'))));
    return true;
}

bool VRequestWorker::ReadHttpRequest(VAppSocket& connection, const NarrowString& firstLine) {
    std::string_view line = ViewOf(firstLine);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    // A server that takes no plain HTTP does not speak it; a connection that sends a line of
    // nothing has sent no request to answer.
    if (!m_allowHttp || line.empty())
        return false;
    m_relayMode = 1;
    try {
        m_request.ReadHead(connection, ToNarrow(line));
        if (!BeginBody(m_request.GetContentLength(), m_request.GetContentKind(),
                       m_request.GetCookie()))
            throw VHttpException(HTTP_ERROR_BODY_TOO_LARGE, u"The request body is too large");
        // A large form or XML body that came whole before the request was read is already in
        // a file: that file becomes the body file.
        if (m_bodyFile.IsOpen() && m_request.TakeSpooledBody(connection, m_bodyFile)) {
            if (m_request.GetContentKind() != HTTP_CONTENT_XML)
                ParseBodyFile();
        } else {
            m_request.ReadBody(connection, BodyCallback, this);
        }
    } catch (const VHttpException& e) {
        RefuseRequest(connection, e.GetStatusText(), e.GetMessage());
        return false;
    } catch (const VFormDataException& e) {
        RefuseRequest(connection,
                      e.GetCode() == FORM_ERROR_HEADER_TOO_LONG ? "400 Bad Request"
                                                                : "413 Payload Too Large",
                      e.GetMessage());
        return false;
    }
    // Only a proxy that RECEPTION/RELAYPEERS lists may say how the browser reached it.
    if (!m_request.GetForwardedProto().IsEmpty() || !m_request.GetForwardedHost().IsEmpty()) {
        String peer;
        int peerPort = 0;
        try {
            connection.GetPeerName(peer, peerPort);
            m_fromTrustedProxy = m_webServer->IsForwardingProxy(peer);
        } catch (const VSocketException&) {
        }
    }
    m_cookieHeader = m_request.GetCookie();
    m_userAgent = m_request.GetUserAgent();
    m_method = m_request.GetMethod();
    m_host = m_request.GetHost();
    m_accept = m_request.GetAccept();
    m_keepAlive = m_request.IsKeepAlive();
    m_contentKind = m_request.GetContentKind();
    // The server speaks plain HTTP only: a request came over HTTPS when a proxy that
    // RECEPTION/RELAYPEERS lists says so.
    if (m_fromTrustedProxy && ForwardedHttps(ViewOf(m_request.GetForwardedProto())))
        m_secureRequest = 1;

    if (m_contentKind == HTTP_CONTENT_OTHER) {
        m_keepAlive = 0;
        RefuseRequest(connection, "400 Bad Request",
                      String(u"The request's content type is not supported"));
        return false;
    }
    m_cgiName = kHttpCgiName;
    try {
        return ClassifyHttpTarget(connection, m_request.HasVersion());
    } catch (const VFormDataException& e) {
        // A query over the form's limits.
        m_keepAlive = 0;
        RefuseRequest(connection, "400 Bad Request", e.GetMessage());
        return false;
    }
}

void VRequestWorker::RefuseRequest(VAppSocket& connection, const char* status,
                                   const String& reason) {
    String peer;
    int port = 0;
    try {
        connection.GetPeerName(peer, port);
    } catch (const VSocketException&) {
    }
    GetServer()->LogClientLine(VServer::LINE_BAD_REQUEST, GetLogger(),
                               Vantrel::FormatString(u"request from %s refused: %s (%s)",
                                                     peer.GetText(), Vantrel::AnsiToWide(status),
                                                     reason.GetText()));
    try {
        VResponseStream stream(connection);
        m_request.WriteRefusal(stream, status, ViewOf(Vantrel::WideToUtf8(reason)));
    } catch (const VSocketException&) {
        return; // the client has gone: nothing to keep from a reset
    }
    connection.DrainBeforeClose(kRefusedDrainBytes, kRefusedDrainMilliseconds, kRefusedDrainQuiet);
}

bool VRequestWorker::ClassifyHttpTarget(VAppSocket& connection, bool hadVersion) {
    std::string target(ViewOf(m_request.GetTarget()));
    if (!m_rootRedirect.IsEmpty() && (target.empty() || target == "/")) {
        m_request.SetKeepAlive(0); // the connection ends with the redirect
        VResponseStream stream(connection);
        m_request.Redirect(stream, m_rootRedirect);
        return false;
    }

    std::string_view cgiName = ViewOf(m_cgiName);
    if (target.size() > 1) {
        std::string_view rest = std::string_view(target).substr(1);
        size_t slash = rest.find('/');
        std::string_view word = rest.substr(0, slash);
        if (slash != std::string_view::npos && slash > 0) {
            if (word[0] != '.' && !IsFolderWord(word) && word.find('?') == std::string_view::npos &&
                FindNoCase(word, cgiName) == std::string_view::npos) {
                m_pathDatabaseKey = DecodeRequestWord(word);
                target.erase(0, 1 + word.size());
            }
        } else if ((rest.empty() || rest[0] != '.') && !IsFolderWord(rest) &&
                   !EqualsNoCase(rest, "favicon.ico") && !EqualsNoCase(rest, "site.css") &&
                   rest.find('?') == std::string_view::npos &&
                   FindNoCase(rest, cgiName) == std::string_view::npos && IsPlainKey(rest)) {
            // A company's folder without its slash: relative links need it.
            m_request.SetKeepAlive(0);
            VResponseStream stream(connection);
            m_request.Redirect(stream, ToNarrow(target + "/"));
            return false;
        }
        m_request.SetTarget(ToNarrow(target));
    }

    m_requestKind = REQUEST_STATIC;
    if (EqualsNoCase(ViewOf(m_method), "GET")) {
        std::string_view query;
        bool hasQuery = false;
        if (target.size() < 3) {
            m_requestKind = REQUEST_PAGE;
        } else {
            size_t name = FindNoCase(target, cgiName);
            if (name != std::string::npos || target[1] == '?') {
                size_t mark = target.find('?', name == std::string::npos ? 0 : name);
                if (mark != std::string::npos) {
                    m_requestKind = REQUEST_PAGE;
                    query = std::string_view(target).substr(mark + 1);
                    hasQuery = true;
                } else if (name != std::string::npos && name + cgiName.size() == target.size()) {
                    m_requestKind = REQUEST_PAGE;
                }
            }
        }
        // A GET's query is read like an url-encoded body.
        std::string chunk(hasQuery ? query : std::string_view());
        OnBodyChunk(reinterpret_cast<const unsigned char*>(chunk.data()),
                    static_cast<unsigned int>(chunk.size()), m_contentKind, NarrowString(), 1);
    } else if ((hadVersion && target == "/") || FindNoCase(target, cgiName) != std::string::npos) {
        m_requestKind = REQUEST_PAGE;
    }
    return true;
}

bool VRequestWorker::ReadRelayedRequest(VAppSocket& connection) {
    String peer;
    int port = 0;
    connection.GetPeerName(peer, port);
    if (!m_webServer->IsRelayPeerAllowed(peer)) {
        GetServer()->LogClientLine(
            VServer::LINE_RELAY_REFUSED, GetLogger(),
            Vantrel::FormatString(u"relayed request from %s refused", peer.GetText()));
        return false;
    }
    m_relayMode = 0;
    m_requestKind = REQUEST_PAGE;
    m_contentKind = HTTP_CONTENT_NONE;
    RelayRequest relayed;
    RelayRequest::Result result = relayed.Read(
        connection, m_request.GetLimits(),
        [this](const unsigned char* bytes, unsigned int count, int contentKind,
               const NarrowString& boundary,
               int last) { OnBodyChunk(bytes, count, contentKind, boundary, last); },
        [this, &relayed](uint64_t length, int contentKind) {
            return BeginBody(length, contentKind, relayed.cookieHeader);
        });
    switch (result) {
    case RelayRequest::RELAY_READ:
        break;
    case RelayRequest::RELAY_TOO_MANY_LINES: {
        VResponseStream stream(connection);
        stream.WriteNarrowView(RelayedHead("431 Request Header Fields Too Large"));
        WriteErrorPage(stream, u"Too many lines in the relayed request.");
        return false;
    }
    case RelayRequest::RELAY_BAD_CONTENT_TYPE: {
        VResponseStream stream(connection);
        stream.WriteNarrowView(RelayedHead("400 Bad Request"));
        stream.WriteContentHeaders(NarrowString("text/html"), NarrowString(), 0);
        stream.WriteNarrow("Malformed header - missing boundary");
        return false;
    }
    case RelayRequest::RELAY_TOO_LARGE: {
        VResponseStream stream(connection);
        stream.WriteNarrowView(RelayedHead("413 Payload Too Large"));
        WriteErrorPage(stream, u"The request is too large.");
        return false;
    }
    }
    m_cgiName = relayed.cgiName;
    m_method = relayed.method;
    m_userAgent = relayed.userAgent;
    m_cookieHeader = relayed.cookieHeader;
    m_host = relayed.host;
    m_accept = relayed.accept;
    m_contentKind = relayed.contentKind;
    m_boundary = relayed.boundary;
    m_pathDatabaseKey = relayed.pathDatabaseKey;
    return true;
}

bool VRequestWorker::IsRequestFormToken(const String& text) const {
    if (!m_session)
        return false;
    if (!m_newSession)
        return VSession::IsFormTokenOf(m_session->GetId(), text);
    for (const String& id : m_cookieSessionIds)
        if (VSession::IsFormTokenOf(id, text))
            return true;
    return false;
}

bool VRequestWorker::IsSentFromOwnPage() const {
    if (!m_relayMode)
        return true;
    std::string_view sender = ViewOf(m_request.GetOrigin());
    if (sender.empty())
        sender = ViewOf(m_request.GetReferer());
    if (sender.empty())
        return true;
    const std::string own = GetRequestOrigin();
    return !own.empty() && UrlOrigin(sender) == own;
}

std::string VRequestWorker::GetRequestOrigin() const {
    // The server itself speaks plain HTTP; a listed proxy says how the browser reached it.
    std::string_view scheme = "http";
    std::string_view host = ViewOf(m_request.GetHost());
    if (m_fromTrustedProxy) {
        if (!m_request.GetForwardedProto().IsEmpty())
            scheme = LastListEntry(ViewOf(m_request.GetForwardedProto()));
        if (!m_request.GetForwardedHost().IsEmpty())
            host = LastListEntry(ViewOf(m_request.GetForwardedHost()));
    }
    return UrlOrigin(std::string(scheme) + "://" + std::string(host));
}

bool VRequestWorker::IsLoopbackClient() const {
    const std::string_view client(m_client);
    return client.starts_with("127.") || client == "::1" || client.starts_with("::ffff:127.");
}

void VRequestWorker::GetRequestDatabaseKey(String& key) {
    if (const String* posted = m_formData.GetValue(String(u"databasekey")))
        key = *posted;
    else if (!m_pathDatabaseKey.IsEmpty())
        key = m_pathDatabaseKey;
    else if (!m_databaseCookie.IsEmpty())
        key = m_databaseCookie;
    else
        key = Vantrel::AnsiToWide(m_host);
}

bool VRequestWorker::BeginBody(uint64_t length, int contentKind, const NarrowString& cookieHeader) {
    const VHttpLimits& limits = m_request.GetLimits();
    // Refused unread: a client that has not signed in has no business with a large body, and
    // reading it would cost the memory or disk it means to take.
    if (length > limits.maxAnonymousBodyBytes && !NamesSignedInSession(cookieHeader))
        return false;
    m_largeBody = length > limits.bodyFileBytes;
    if (m_largeBody && (contentKind == HTTP_CONTENT_NONE ||
                        contentKind == HTTP_CONTENT_URLENCODED || contentKind == HTTP_CONTENT_XML))
        m_bodyFile.Open();
    return true;
}

bool VRequestWorker::NamesSignedInSession(const NarrowString& cookieHeader) {
    VStringArray values;
    GetCookieValues(cookieHeader, m_cookieNames[COOKIE_SESSION], values);
    if (values.GetCount() == 0)
        return false;
    VSessionManager* manager = GetServer()->GetSessionManager();
    VScopedLock lock(manager->GetMutex());
    for (unsigned int i = 0; i < values.GetCount(); ++i) {
        VSession* session = manager->FindSession(values.Get(i)->SwapLetters());
        if (session && session->IsLoggedIn())
            return true;
    }
    return false;
}

void VRequestWorker::ParseBodyFile() {
    // Read back in pieces, so that the whole body is never in memory; the passive marker is
    // looked for across the seams of the pieces.
    constexpr std::string_view marker = "donotremember";
    std::string piece(VHttpRequest::kBodyChunk, '\0');
    std::string seam;
    const uint64_t size = m_bodyFile.GetSize();
    uint64_t done = 0;
    m_bodyFile.Rewind();
    while (done < size) {
        const size_t got = m_bodyFile.Read(piece.data(), piece.size());
        if (got == 0)
            throw Vantrel::Exception(Vantrel::ERROR_SYSTEM); // the file lost bytes
        done += got;
        const std::string_view view(piece.data(), got);
        if (!m_bodyFilePassive) {
            seam.append(view.substr(0, marker.size() - 1));
            m_bodyFilePassive = FindNoCase(seam, marker) != std::string_view::npos ||
                                FindNoCase(view, marker) != std::string_view::npos;
            seam.assign(view.substr(view.size() - std::min(view.size(), marker.size() - 1)));
        }
        m_formData.ParseUrlEncodedPiece(piece.data(), static_cast<unsigned int>(got),
                                        done >= size ? 1 : 0);
    }
    m_bodyFile.Close();
}

void VRequestWorker::EndRequest() {
    try {
        m_formData.Reset();
    } catch (const Vantrel::Exception&) {
        // Deleting files the form still owned; nothing to do about a failure here.
    }
    m_rawBody.Release();
    m_bodyFile.Close();
    if (m_largeBody) {
        // What a large body took is free by now: the process gives it back.
        m_largeBody = false;
        Vantrel::Platform::ReturnFreeHeapMemory();
    }
}

int VRequestWorker::BodyCallback(VBuffer& body, unsigned int count, int contentKind,
                                 const NarrowString& boundary, int last, void* data) {
    static_cast<VRequestWorker*>(data)->OnBodyChunk(body.GetData(), count, contentKind, boundary,
                                                    last);
    return 1;
}

void VRequestWorker::OnBodyChunk(const unsigned char* bytes, unsigned int count, int contentKind,
                                 const NarrowString& boundary, int last) {
    switch (contentKind) {
    case HTTP_CONTENT_MULTIPART:
        m_formData.ParseMultipart(reinterpret_cast<const char*>(bytes), count, boundary.GetText(),
                                  last);
        return;
    case HTTP_CONTENT_XML:
    case HTTP_CONTENT_NONE:
    case HTTP_CONTENT_URLENCODED: {
        if (m_bodyFile.IsOpen()) {
            m_bodyFile.Write(bytes, count);
            if (last && contentKind != HTTP_CONTENT_XML)
                ParseBodyFile();
            return;
        }
        unsigned int size = m_rawBody.GetSize();
        unsigned int extra = count + (last ? 1 : 0);
        if (extra == 0)
            return;
        m_rawBody.Grow(extra);
        if (count > 0)
            std::memcpy(m_rawBody.GetAt(size), bytes, count);
        if (!last)
            return;
        *m_rawBody.GetAt(size + count) = 0;
        if (contentKind != HTTP_CONTENT_XML)
            m_formData.ParseUrlEncoded(reinterpret_cast<const char*>(m_rawBody.GetData()),
                                       m_rawBody.GetSize() - 1);
        return;
    }
    default:
        return;
    }
}

bool VRequestWorker::IsPassiveBody() const {
    if (m_bodyFilePassive)
        return true;
    std::string_view body(reinterpret_cast<const char*>(m_rawBody.GetData()), m_rawBody.GetSize());
    return FindNoCase(body, "donotremember") != std::string_view::npos;
}

// ---------------------------------------------------------------------------------------
// Running a request.

void VRequestWorker::SetSessionCookie() {
    if (!m_session)
        return;
    m_stream.SetCookie(Vantrel::AnsiToWide(m_cookieNames[COOKIE_SESSION]),
                       m_session->GetId().SwapLetters());
}

void VRequestWorker::RememberLogin(const String* loginName, const String* password) {
    sql_datetime expiry = sql_datetime::Now();
    expiry.SetYear(expiry.Year() + 1);
    if (expiry.Month() == 2 && expiry.Day() == 29)
        expiry.SetDay(28); // no 29 February next year
    String none;
    const String& login = loginName ? *loginName : none;
    const String& secret = password ? *password : none;
    // An empty value is removed from the browser: an expiry long past.
    constexpr int64_t past = 0;
    for (const auto& [name, value] :
         {std::pair{COOKIE_LOGIN, &login}, std::pair{COOKIE_PASSWORD, &secret}}) {
        const String cookie = Vantrel::AnsiToWide(m_cookieNames[name]);
        if (value->IsEmpty())
            m_stream.SetCookieAt(cookie, none, past);
        else
            m_stream.SetCookie(cookie, value->SwapLetters(), &expiry);
    }
}

void VRequestWorker::SetDatabaseKeyCookie(const String& key) {
    m_stream.SetCookie(Vantrel::AnsiToWide(m_cookieNames[COOKIE_DATABASE]), key.SwapLetters());
}

void VRequestWorker::WriteErrorPage(VResponseStream& stream, const char16_t* message) {
    NarrowString page = Vantrel::WideToAnsi(
        Vantrel::FormatString(GetServer()->GetErrorPageFormat().GetText(), message));
    // With its length: on a keep-alive connection the length is what ends the answer.
    stream.WriteContentHeaders(NarrowString("text/html"), NarrowString(), page.GetLength());
    stream.WriteNarrow(page);
}

void VRequestWorker::SetPageStatus(const char* statusLine) {
    // Once the head is out its status stands.
    if (statusLine && *statusLine)
        m_pageStatus = statusLine;
}

std::string VRequestWorker::AnswerHead() const {
    if (m_relayMode)
        return m_request.StatusBlock(m_pageStatus, m_keepAlive, 0);
    return RelayedHead(m_pageStatus);
}

void VRequestWorker::BeginAnswer() {
    m_stream.HoldHead([this] { return AnswerHead(); });
}

void VRequestWorker::EndAnswer() {
    // An answer that wrote nothing still goes out whole, so that a kept-alive connection knows
    // where it ends.
    if (!m_stream.IsHoldingHead())
        return;
    m_stream.SendHead();
    m_stream.WriteNarrow("Content-type: text/html\r\nContent-length: 0\r\n\r\n");
}

String VRequestWorker::ReferenceText(const String& reference) {
    return u"The server could not complete the request. Reference " + reference + u".";
}

String VRequestWorker::LogFailure(const Vantrel::Exception& failure, bool withReference) {
    String reference = withReference ? NewFailureReference() : String();
    String text;
    if (const auto* driver = dynamic_cast<const Vantrel::Database::VDSException*>(&failure)) {
        // The statement text stays out of the log as out of the page; the driver's own
        // diagnostics are for the log only.
        text.Printf(u"* Exception %u [%s][%s][%s]", static_cast<unsigned int>(driver->GetCode()),
                    String(driver->GetCodeName()),
                    Vantrel::Database::WithoutStatement(driver->GetMessage()),
                    driver->GetDetails());
    } else if (const auto* known = dynamic_cast<const VException*>(&failure)) {
        text.Printf(u"* Exception %u [%s][%s]", static_cast<unsigned int>(known->GetCode()),
                    String(known->GetCodeName()),
                    Vantrel::Database::WithoutStatement(known->GetMessage()));
    } else {
        text.Printf(u"* Exception %u [%s]", static_cast<unsigned int>(failure.GetCode()),
                    String(failure.GetCodeName()));
    }
    // The same failure met by many requests (a database that is away) is written once with a
    // count; the page of a request held back names the reference of the line written.
    GetServer()->LogFailureLine(GetLogger(), text, reference);
    return reference;
}

String VRequestWorker::FailureText(const VException& failure) {
    if (IsShownToUser(failure))
        return failure.GetMessage();
    return ReferenceText(LogFailure(failure, true));
}

void VRequestWorker::ProcessRequest() {
    m_pageStatus = "200 OK";
    m_stream.SetSecureCookies(m_secureRequest);
    try {
        switch (m_requestKind) {
        case REQUEST_STATIC:
            m_request.ServeStaticFile(m_stream, m_keepAlive);
            return;
        case REQUEST_PAGE: {
            if (!KeepsPagesAlive()) {
                m_keepAlive = 0;
                m_request.SetKeepAlive(0);
            }
            if (!m_session || !m_session->GetDatabaseProxy(m_index)) {
                m_request.Redirect(m_stream, GetServer()->GetDatabaseNotAvailablePage());
                return;
            }
            if (m_session->GetDatabase()->IsDisabled()) {
                String key;
                GetDatabaseKey(key);
                // The key comes from the request: escaped, it stays one query value.
                NarrowString location = GetServer()->GetDatabaseDisabledPage();
                location += "?companyKey=";
                location +=
                    Vantrel::EncodeTextA(Vantrel::WideToUtf8(key), Vantrel::TextKind::Script);
                m_request.Redirect(m_stream, location);
                return;
            }
            // The status line waits for the page road, which may still choose another status
            // after the cookies are written.
            BeginAnswer();
            if (m_newSession)
                SetSessionCookie();
            if (const String* posted = m_formData.GetValue(String(u"databasekey")))
                SetDatabaseKeyCookie(*posted);
            else if (!m_pathDatabaseKey.IsEmpty())
                SetDatabaseKeyCookie(m_pathDatabaseKey);
            HandlePageRequest();
            EndAnswer();
            return;
        }
        case REQUEST_API:
            BeginAnswer();
            if (m_session && m_session->GetDatabaseProxy(m_index)) {
                if (m_newSession)
                    SetSessionCookie();
                HandleApiRequest();
            } else {
                SetPageStatus("503 Service Unavailable");
                HandleApiRequestWithoutDatabase();
            }
            EndAnswer();
            return;
        default:
            return;
        }
    } catch (const VSocketException&) {
        // The client went away; nothing to answer.
    } catch (const VException& e) {
        const auto* driver = dynamic_cast<const Vantrel::Database::VDSException*>(&e);
        NarrowString page(kPageHead);
        if (driver && e.GetCode() == Vantrel::Database::DS_CONNECTION_LOST) {
            LogFailure(e, false);
            page += kLostConnectionBody;
            AnswerFailure(page.GetText(), "503 Service Unavailable");
            return;
        }
        // Only what was written for the users shows; anything else is for the log, and the
        // page names the reference it is logged under.
        const bool shown = IsShownToUser(e);
        const String reference = LogFailure(e, !shown);
        page += kPageOpen;
        page += Vantrel::WideToUtf8(Vantrel::EncodeTextW(
            shown ? e.GetMessage() : ReferenceText(reference), Vantrel::TextKind::Html));
        page += kPageClose;
        AnswerFailure(page.GetText(), dynamic_cast<const VSoftException*>(&e)
                                          ? "400 Bad Request"
                                          : "500 Internal Server Error");
    } catch (const Vantrel::Exception& e) {
        const String reference = LogFailure(e, true);
        NarrowString page(kPageHead);
        page += kPageOpen;
        page += Vantrel::WideToUtf8(
            Vantrel::EncodeTextW(ReferenceText(reference), Vantrel::TextKind::Html));
        page += kPageClose;
        AnswerFailure(page.GetText(), "500 Internal Server Error");
    }
}

void VRequestWorker::HandleApiRequestWithoutDatabase() {
    WriteErrorPage(m_stream, u"The database you attempted to access is not currently available.");
}

void VRequestWorker::AnswerFailure(const char* page, const char* status) {
    // Only an answer whose head is still held can become the failure page; any other is out,
    // or partly out, and its connection ends with it.
    if (!m_stream.IsHoldingHead()) {
        m_keepAlive = 0;
        return;
    }
    SetPageStatus(status);
    try {
        size_t length = std::strlen(page);
        m_stream.WriteContentHeaders(NarrowString("text/html"), NarrowString("utf-8"), length);
        m_stream.WriteNarrow(page);
    } catch (...) {
        // The page is a courtesy; the failure is logged already.
    }
}
