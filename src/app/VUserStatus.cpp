#include "app/VUserStatus.h"

#include "app/VApplicationServer.h"
#include "app/VTsException.h"
#include "base/Printf.h"
#include "base/TextEncoding.h"
#include "server/VDatabaseEntry.h"
#include "server/VSession.h"

#include <cstring>

using Vantrel::NarrowString;
using Vantrel::String;

namespace {

// The page that stands for every page until the page templates are rendered here.
constexpr const char* fixedPageStart = "<!DOCTYPE html>\r\n"
                                       "<html><head><title>Vantrel Orvane</title></head>\r\n"
                                       "<body><h1>Vantrel Orvane</h1>\r\n"
                                       "<p>The server is running.</p>\r\n<p>Company: <b>";
constexpr const char* fixedPageEnd = "</b></p></body></html>\r\n";

// The "Server:" header: the product and its short version.
constexpr const char* serverName = "VantrelOrvane/6.7";

// After these modules the chain ends, whatever page they chose.
bool EndsChain(const String& module) {
    return module == u"login" || module == u"logout" || module == u"resetpassword" ||
           module == u"setup";
}

} // namespace

VUserStatus::VUserStatus(VApplicationServer* server, int index)
    : VRequestWorker(server, index, NarrowString(serverName),
                     server->GetRootRequestRedirectPage()) {}

VUserStatus::~VUserStatus() {
    Shutdown(destructorWaitMilliseconds);
}

void VUserStatus::GetDatabaseKey(String& key) {
    GetRequestDatabaseKey(key);
}

void VUserStatus::HandlePageRequest() {
    VResponseStream& stream = GetResponseStream();
    String nextPage;
    try {
        RunModuleChain(GetFormData().GetValue(String(u"module")), nextPage);
    } catch (const VTsSoftException& e) {
        const String page =
            Vantrel::FormatString(GetServer()->GetErrorPageFormat().GetText(),
                                  Vantrel::EncodeTextW(e.GetMessage(), Vantrel::TextKind::Html));
        const NarrowString bytes = Vantrel::WideToUtf8(page);
        stream.WriteContentHeaders(NarrowString("text/html"), NarrowString("utf-8"),
                                   bytes.GetLength());
        if (!(GetMethod() == "HEAD"))
            stream.WriteNarrow(bytes);
        return;
    }

    // The page names the company database the session works in.
    NarrowString page(fixedPageStart);
    if (VSession* session = GetSession())
        if (VDatabaseEntry* database = session->GetDatabase())
            page += Vantrel::EncodeTextA(Vantrel::WideToUtf8(database->GetKey()),
                                         Vantrel::TextKind::Html);
    page += fixedPageEnd;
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

void VUserStatus::RunModuleChain(const String* firstModule, String& nextPage) {
    const String* module = firstModule;
    for (unsigned int counter = 1; module != nullptr && !module->IsEmpty(); ++counter) {
        const String name = *module;
        DispatchModule(name, nextPage);
        if (EndsChain(name) || !nextPage.IsEmpty())
            break;
        module = GetFormData().GetValue(String(u"module") + String(counter, 10));
    }
    m_currentModule.Clear();
}

int VUserStatus::DispatchModule(const String& name, String& nextPage) {
    if (m_modules.empty())
        for (const PageModule* row = GetPageModuleTable(); row->name != nullptr; ++row)
            m_modules.emplace(String(row->name), row->handler);
    auto found = m_modules.find(name);
    if (found == m_modules.end())
        return 0;
    m_currentModule = name;
    nextPage = (this->*(found->second))(nextPage);
    return 1;
}

String VUserStatus::Credits(String&) {
    return String(u"credits");
}

String VUserStatus::ModuleNotAvailable(String&) {
    throw VTsSoftException(
        0, Vantrel::FormatString(u"module '%s' is not available", m_currentModule).GetText());
}
