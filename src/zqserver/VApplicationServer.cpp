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

// The "Server:" header: the product and its short version.
constexpr const char* serverName = "VantrelOrvane/6.7";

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

VUserStatus::VUserStatus(VApplicationServer* server, int index)
    : VRequestWorker(server, index),
      m_request(NarrowString(serverName), server->GetHtmlFolder(), server->GetCustomHtmlFolder()) {}

VUserStatus::~VUserStatus() {
    Shutdown(3000);
}

bool VUserStatus::ReadRequest(VAppSocket& connection, VStringArray&, int& passive) {
    passive = 0;
    VBuffer first = connection.ReadLine(m_request.GetLimits().maxHeaderLine + 2);
    NarrowString requestLine = Vantrel::NarrowStringFromBuffer(first).Trim();
    if (requestLine.IsEmpty())
        return false;
    try {
        m_request.Read(connection, requestLine);
    } catch (const VHttpException& e) {
        VResponseStream stream(connection);
        m_request.WriteBareStatus(stream, e.GetStatusText());
        return false;
    }
    SetKeepAlive(m_request.IsKeepAlive());
    return true;
}

void VUserStatus::ProcessRequest() {
    m_request.WriteStatus(m_stream, "200 OK", GetKeepAlive(), 0);
    HandlePageRequest();
}

void VUserStatus::GetDatabaseKey(String& key) {
    NarrowString host = m_request.GetHost();
    unsigned int colon = 0;
    if (host.Find(':', colon))
        host = host.Left(colon);
    key = Vantrel::AnsiToWide(host);
}

VSocketHandle& VUserStatus::GetConnection() {
    return m_stream;
}

void VUserStatus::Attach(const VAppSocket& connection) {
    m_stream.Attach(connection);
}

void VUserStatus::HandlePageRequest() {
    size_t length = std::strlen(fixedPage);
    m_stream.WriteContentHeaders(NarrowString("text/html"), NarrowString("utf-8"), length);
    if (!(m_request.GetMethod() == "HEAD"))
        m_stream.WriteNarrow(fixedPage);
}

void VUserStatus::HandleApiRequest() {
    HandlePageRequest();
}
