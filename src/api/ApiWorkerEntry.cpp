#include "api/ApiWorkerEntry.h"

#include "api/ApiEntry.h"
#include "api/ApiVersions.h"
#include "api/VApiHandler.h"
#include "api/VXmlStreamOutput.h"
#include "app/VApplicationServer.h"
#include "app/VPageModuleRegistry.h"
#include "app/VUserContext.h"
#include "app/VUserStatus.h"
#include "base/VLogger.h"
#include "base/VTsException.h"
#include "base/VXmlDocument.h"
#include "server/http/FormToXml.h"
#include "server/http/VFormFieldGroup.h"

#include <algorithm>
#include <cstdint>
#include <string>

using Vantrel::String;

namespace ApiWorkerEntry {

namespace {

VApiRequestContext ContextOf(VUserStatus& worker) {
    VApiRequestContext context;
    context.session = worker.GetUserContext();
    context.systemContext = worker.GetSystemContext();
    context.database = worker.GetDatabase();
    context.threadIndex = worker.GetWorkerIndex();
    context.clientAddress = worker.GetClientAddress();
    if (VServer* server = worker.GetServer()) {
        context.productName = server->GetProductName();
        context.productVersion = server->GetProductVersion();
        if (auto* application = dynamic_cast<VApplicationServer*>(server))
            context.companyName = application->GetCompanyName();
    }
    context.logFailure = [&worker](const String& text, String& reference) {
        if (VServer* server = worker.GetServer())
            server->LogFailureLine(worker.GetLogger(), text, reference);
    };
    context.renewSession = [&worker]() {
        worker.RenewSession();
        worker.SetSessionCookie();
        return worker.GetUserContext();
    };
    return context;
}

// The request's body: gathered in memory, or kept in the body file when it was large.
std::string ReadBody(VUserStatus& worker) {
    VBodyFile& file = worker.GetBodyFile();
    if (!file.IsOpen()) {
        const VBuffer& raw = worker.GetRawBody();
        std::string body(reinterpret_cast<const char*>(raw.GetData()), raw.GetSize());
        // The gathered body ends with a zero that is not part of it.
        if (!body.empty() && body.back() == '\0')
            body.pop_back();
        return body;
    }
    // No more than the XML reader takes (three bytes a character at the most): a longer body
    // is refused as too long all the same, and is never held whole.
    const uint64_t most = uint64_t(VXmlDocument::GetDefaultMaxLength()) * 3 + 1;
    std::string body(static_cast<size_t>(std::min<uint64_t>(file.GetSize(), most)), '\0');
    file.Rewind();
    size_t got = 0;
    while (got < body.size()) {
        const size_t read = file.Read(body.data() + got, body.size() - got);
        if (read == 0)
            break;
        got += read;
    }
    body.resize(got);
    return body;
}

// A session that signed in before is what the database now says of it; true when it must
// replace its password before anything else.
bool CheckSignedInSession(VUserStatus& worker) {
    VUserContext* session = worker.GetUserContext();
    if (session == nullptr || !session->IsLoggedIn())
        return false;
    const VPageModuleRegistry::RoadServices& road = VPageModuleRegistry::Get().GetRoadServices();
    if (!road.refreshSession)
        return false;
    const auto state = road.refreshSession(worker);
    if (state == VPageModuleRegistry::SessionState::Deleted ||
        state == VPageModuleRegistry::SessionState::Disabled)
        session->EndSession(worker.GetWorkerIndex());
    return state == VPageModuleRegistry::SessionState::PasswordChangeDue;
}

// Answers hold account data: no cache keeps them.
void WriteAnswer(VUserStatus& worker, const std::string& answer) {
    VResponseStream& stream = worker.GetResponseStream();
    stream.WriteNarrow("Cache-Control: no-store\r\n");
    stream.WriteContentHeaders(Vantrel::NarrowString("text/xml"), Vantrel::NarrowString("utf-8"),
                               answer.size());
    stream.WriteNarrowView(answer);
}

void Refuse(VUserStatus& worker, const VApiRequestContext& context, const std::string& body,
            const Vantrel::Zvn::Api::VApiStatus& status) {
    VXmlStreamOutput output;
    RefuseApiRequest(context, body, status, &output);
    WriteAnswer(worker, output.Finish());
}

} // namespace

void AnswerApiRequest(VUserStatus& worker) {
    const bool passwordChangeDue = CheckSignedInSession(worker);
    VApiRequestContext context = ContextOf(worker);
    context.passwordChangeDue = passwordChangeDue;
    const std::string body = ReadBody(worker);
    // A page of another site may make the browser post here with the session's cookie; such a
    // request is refused as the page road refuses its posts.
    if (!worker.IsSentFromOwnPage()) {
        if (VLogger* log = context.GetLog())
            log->PrintfW(u"XML API: a request sent from another site's page was refused");
        worker.SetPageStatus("403 Forbidden");
        Refuse(worker, context, body,
               Vantrel::Zvn::Api::VApiStatus(Vantrel::Zvn::Api::API_NO_PRIVILEGE));
        return;
    }
    VXmlStreamOutput output;
    const bool fault = ProcessApiRequestBody(
        context, Vantrel::Utf8ToWide(worker.GetRequest().GetTarget()), body, &output);
    const std::string& answer = output.Finish();
    if (fault)
        worker.SetPageStatus("500 Internal Server Error");
    WriteAnswer(worker, answer);
}

void AnswerApiWithoutDatabase(VUserStatus& worker) {
    Vantrel::Zvn::Api::VApiStatus status(Vantrel::Zvn::Api::API_GENERAL_FAILURE);
    status.Insert(String(u"errormessage"),
                  String(u"The database you attempted to access is not currently available."));
    Refuse(worker, ContextOf(worker), ReadBody(worker), status);
}

String ApiRequest(VUserStatus& worker, String&) {
    VUserContext* session = worker.GetUserContext();
    if (session == nullptr || !session->IsLoggedIn() || worker.GetDatabase() == nullptr)
        throw VTsSoftException(0, u"Permission denied.");
    VXmlCallbackDocument request;
    request.StartNode(16, u"xml");
    request.SetAttribute(u"version", u"1.0");
    request.StartNode(16, u"zqapi");
    request.SetAttribute(u"version",
                         ApiVersions::GetApiVersionText(ApiVersions::current).GetText());
    request.StartElement(u"Request");
    FormToXml(request, VFormFieldGroup(worker.GetFormData(), String(u"APIRequest")));

    VXmlCallbackDocument response;
    {
        VApiHandler handler(ContextOf(worker), &response);
        handler.Run(request);
    }
    request.Reset();
    if (request.FindNextElement(u"Request"))
        worker.SetXmlVariables(request, String(u"APIRequest"));
    response.Reset();
    if (response.FindNextElement(u"Response"))
        worker.SetXmlVariables(response, String(u"APIResponse"));
    return String();
}

} // namespace ApiWorkerEntry
