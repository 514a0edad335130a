#include "zqserver/VApplicationServer.h"

#include "base/TextEncoding.h"
#include "base/VException.h"
#include "data/catalogue/TableCatalogue.h"
#include "server/VDatabaseEntry.h"
#include "server/VSession.h"

#include <cstring>

using Vantrel::NarrowString;
using Vantrel::String;

namespace {

constexpr const char* fixedPageStart = "<!DOCTYPE html>\r\n"
                                       "<html><head><title>Vantrel Orvane</title></head>\r\n"
                                       "<body><h1>Vantrel Orvane</h1>\r\n"
                                       "<p>The server is running.</p>\r\n<p>Company: <b>";
constexpr const char* fixedPageEnd = "</b></p></body></html>\r\n";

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

VUserStatus::VUserStatus(VApplicationServer* server, int index)
    : VRequestWorker(server, index, NarrowString(serverName),
                     server->GetRootRequestRedirectPage()) {}

VUserStatus::~VUserStatus() {
    Shutdown(3000);
}

void VUserStatus::GetDatabaseKey(String& key) {
    GetRequestDatabaseKey(key);
}

void VUserStatus::HandlePageRequest() {
    // The page names the company database the session works in.
    NarrowString page(fixedPageStart);
    if (VSession* session = GetSession())
        if (VDatabaseEntry* database = session->GetDatabase())
            page += Vantrel::EncodeTextA(Vantrel::WideToUtf8(database->GetKey()),
                                         Vantrel::TextKind::Html);
    page += fixedPageEnd;
    VResponseStream& stream = GetResponseStream();
    stream.WriteContentHeaders(NarrowString("text/html"), NarrowString("utf-8"), page.GetLength());
    if (!(GetMethod() == "HEAD"))
        stream.WriteNarrow(page);
}

void VUserStatus::HandleApiRequest() {
    static constexpr const char* answer =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Response Status=\"Error\">"
        "<Error>The XML API is not available on this server.</Error></Response>\r\n";
    VResponseStream& stream = GetResponseStream();
    stream.WriteContentHeaders(NarrowString("text/xml"), NarrowString("utf-8"),
                               std::strlen(answer));
    stream.WriteNarrow(answer);
}
