#include "zqserver/VApplicationServer.h"

#include "base/VException.h"
#include "data/catalogue/TableCatalogue.h"

#include <cstring>

using Vantrel::NarrowString;
using Vantrel::String;

namespace {

constexpr const char* fixedPage = "<!DOCTYPE html>\r\n"
                                  "<html><head><title>Vantrel Orvane</title></head>\r\n"
                                  "<body><h1>Vantrel Orvane</h1>\r\n"
                                  "<p>The server is running.</p></body></html>\r\n";

// Longest request line or header line, and most header lines, of one request.
constexpr unsigned int maxHeaderLine = 8192;
constexpr int maxHeaderLines = 100;

bool StartsWithNoCase(const NarrowString& line, const char* prefix) {
    size_t n = std::strlen(prefix);
    return line.GetLength() >= n && ::strncasecmp(line.GetText(), prefix, n) == 0;
}

} // namespace

VApplicationServer::VApplicationServer(int logMode) : VWebServer(logMode) {}

VApplicationServer::~VApplicationServer() = default;

String VApplicationServer::GetProductName() {
    return String(u"Orvane");
}

String VApplicationServer::GetProductVersion() {
    return String(u"6.7.0.8");
}

String VApplicationServer::GetBannerText() {
    return String(u"Vantrel Orvane 3.0\n");
}

String VApplicationServer::GetErrorPageFormat() {
    return String(u"<!DOCTYPE html>\r\n<html><head><title>Vantrel Orvane</title></head>\r\n"
                  u"<body><h1>Vantrel Orvane</h1>\r\n<p>%s</p></body></html>\r\n");
}

String VApplicationServer::GetIniFileName() {
    return String(u"zqserver.ini");
}

String VApplicationServer::GetBusyPage() {
    return String(u"HTTP/1.1 503 Service Unavailable\r\n"
                  u"Content-Type: text/html\r\n"
                  u"Refresh: 15\r\n"
                  u"Connection: close\r\n"
                  u"\r\n"
                  u"<!DOCTYPE html>\r\n<html><head><title>Server Busy</title>"
                  u"<meta http-equiv=\"refresh\" content=\"15\"></head>\r\n"
                  u"<body><h1>Server Busy</h1>\r\n"
                  u"<p>The server is busy. This page tries again in 15 seconds.</p>"
                  u"</body></html>\r\n");
}

NarrowString VApplicationServer::GetCookieName() {
    String name;
    GetServiceName(name);
    return Vantrel::WideToAnsi(name) + NarrowString("VantrelCookie");
}

VRequestWorker* VApplicationServer::CreateWorker(int index) {
    VScopedLock lock(GetMutex());
    return new VUserStatus(this, index);
}

const VSQLCatalogRoot* VApplicationServer::GetTableCatalogue() {
    return ::GetTableCatalogue();
}

const char* VApplicationServer::GetFixedPage() {
    return fixedPage;
}

VUserStatus::VUserStatus(VApplicationServer* server, int index) : VRequestWorker(server, index) {}

VUserStatus::~VUserStatus() {
    Shutdown(3000);
}

bool VUserStatus::ReadRequest(VAppSocket& connection, VStringArray&, int& passive) {
    passive = 0;
    m_host.Clear();
    VBuffer first = connection.ReadLine(maxHeaderLine);
    NarrowString requestLine(reinterpret_cast<const char*>(first.GetData()), first.GetSize());
    requestLine = requestLine.Trim();
    if (requestLine.IsEmpty())
        return false;
    m_head = StartsWithNoCase(requestLine, "HEAD ");
    // HTTP/1.1 keeps the connection unless asked not to; 1.0 only when asked to.
    unsigned int position = 0;
    int keepAlive = requestLine.Find("HTTP/1.1", position) ? 1 : 0;
    for (int i = 0; i < maxHeaderLines; ++i) {
        VBuffer bytes = connection.ReadLine(maxHeaderLine);
        NarrowString line(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
        line = line.Trim();
        if (line.IsEmpty()) {
            SetKeepAlive(keepAlive);
            return true;
        }
        if (StartsWithNoCase(line, "Connection:")) {
            NarrowString value = line.MidToEnd(11);
            value = value.Trim();
            if (StartsWithNoCase(value, "close"))
                keepAlive = 0;
            else if (StartsWithNoCase(value, "keep-alive"))
                keepAlive = 1;
        } else if (StartsWithNoCase(line, "Host:")) {
            m_host = line.MidToEnd(5);
            m_host = m_host.Trim();
        }
    }
    return false; // too many header lines
}

void VUserStatus::ProcessRequest() {
    VSocketHandle& connection = GetConnection();
    const char* status = "HTTP/1.1 200 OK\r\n";
    connection.Send(status, static_cast<int>(std::strlen(status)));
    HandlePageRequest();
}

void VUserStatus::GetDatabaseKey(String& key) {
    NarrowString host = m_host;
    unsigned int colon = 0;
    if (host.Find(':', colon))
        host = host.Left(colon);
    key = Vantrel::AnsiToWide(host);
}

void VUserStatus::HandlePageRequest() {
    VSocketHandle& connection = GetConnection();
    size_t length = std::strlen(fixedPage);
    NarrowString headers = Vantrel::FormatNarrowString(
        "Server: VantrelOrvane/6.7\r\nContent-Type: text/html\r\nContent-Length: %u\r\n"
        "Connection: %s\r\n\r\n",
        static_cast<unsigned int>(length), GetKeepAlive() ? "keep-alive" : "close");
    connection.Send(headers.GetText(), static_cast<int>(headers.GetLength()));
    if (!m_head)
        connection.Send(fixedPage, static_cast<int>(length));
}

void VUserStatus::HandleApiRequest() {
    HandlePageRequest();
}
