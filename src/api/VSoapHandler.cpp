/*
 * Answers a SOAP call by looking up the service the request target names, walking the parsed
 * document down to the first element in the body and running the method of that element's name on
 * a copy of it. Services and their methods live in one process-wide registry, which Run only
 * reads. Run checks the target, service, envelope and body in that order, and the first check that
 * fails writes a complete fault and ends the run. Errors found outside Run reach the same fault
 * writer through ReportError and ReportStatus.
 */
#include "api/VSoapHandler.h"

#include "api/VApiStatus.h"
#include "api/ZQAPIException.h"
#include "base/VException.h"
#include "data/VXmlOutput.h"

using Vantrel::String;
using namespace Vantrel::Zvn::Api;

// --- Services ---

void VSoapService::AddMethod(const String& name, VSoapMethod method) {
    // emplace leaves an existing entry alone, so the first method added under a name stays.
    m_methods.emplace(name, std::move(method));
}

std::shared_ptr<VXmlCallbackDocument> VSoapService::Invoke(const String& method,
                                                           ISQLDatabase* database,
                                                           VUserContext* session,
                                                           VXmlCallbackDocument& call) const {
    const auto found = m_methods.find(method);
    if (found == m_methods.end())
        throw ZQAPIException(API_GENERAL_FAILURE,
                             (String(u"Could not find handler for method ") + method).GetText());
    return found->second(database, session, call);
}

VSoapServiceRegistry& VSoapServiceRegistry::Get() {
    static VSoapServiceRegistry registry;
    return registry;
}

void VSoapServiceRegistry::Add(std::unique_ptr<VSoapService> service) {
    // The key is a copy of the name, taken while the service pointer is still held here. A name
    // already present, in whatever case, keeps its first service.
    const String name = service->GetName();
    m_services.emplace(name, std::move(service));
}

const VSoapService* VSoapServiceRegistry::Find(const String& name) const {
    const auto found = m_services.find(name);
    return found == m_services.end() ? nullptr : found->second.get();
}

// --- The handler ---

VSoapHandler::VSoapHandler(const VApiRequestContext& request, VXmlOutput* output)
    : m_request(request), m_output(output) {}

VSoapHandler::~VSoapHandler() = default;

// Leaves the envelope open: the caller writes the body and owes one EndElement for the envelope.
void VSoapHandler::WriteSoapEnvelopeStart() {
    m_output->StartElement(u"soap:Envelope");
    m_output->SetAttribute(u"xmlns:soap", u"http://schemas.xmlsoap.org/soap/envelope/");
    m_output->SetAttribute(u"xmlns:xsi", u"http://www.w3.org/2001/XMLSchema-instance");
    m_output->SetAttribute(u"xmlns:xsd", u"http://www.w3.org/2001/XMLSchema");
    m_output->OpenChildren();
}

void VSoapHandler::WriteSoapFault(const String& text, bool clientFault) {
    // Nothing here resets the flag, so IsFault stays true for the life of the handler.
    m_fault = true;
    WriteSoapEnvelopeStart();
    m_output->StartElement(u"soap:Body");
    m_output->OpenChildren();
    m_output->StartElement(u"soap:Fault");
    m_output->OpenChildren();
    m_output->StartElement(u"faultcode", clientFault ? u"soap:Client" : u"soap:Server");
    m_output->StartElement(u"faultstring", text.GetText());
    // Three elements had their children opened (Envelope, Body, Fault) and three are ended;
    // faultcode and faultstring hold only text and need no end of their own.
    m_output->EndElement();
    m_output->EndElement();
    m_output->EndElement();
}

void VSoapHandler::ReportError(int code) {
    if (code == API_MALFORMED_XML)
        WriteSoapFault(String(u"Malformed XML"));
    else if (code == API_ENCODING)
        WriteSoapFault(String(u"Unsupported Encoding specified"));
    else
        WriteSoapFault(String(u"Unknown error occurred. Code: ") + String(code, 10), false);
}

void VSoapHandler::ReportStatus(const VApiStatus& status) {
    // Only API_UNEXPECTED is put down to the server; any other status blames the client.
    WriteSoapFault(status.GetMessage(), status.GetCode() != API_UNEXPECTED);
}

void VSoapHandler::Run(const String& requestTarget, VXmlCallbackDocument& document) {
    unsigned int question = 0;
    if (!requestTarget.Find(u'?', question)) {
        WriteSoapFault(String(u"Unable to determine service requested"));
        return;
    }
    // For the target "/api?Time" the question mark is at 4, and the text from 5 on, "Time", is the
    // service name. Whatever follows the name would be taken as part of it.
    const String serviceName = requestTarget.MidToEnd(question + 1);
    const VSoapService* service = VSoapServiceRegistry::Get().Find(serviceName);
    if (service == nullptr) {
        WriteSoapFault(serviceName + u" is an unknown service");
        return;
    }
    document.Reset();
    if (!document.FindNextElement(u"soap:Envelope")) {
        WriteSoapFault(String(u"Could not find SOAP Envelope"));
        return;
    }
    document.EnterElement();
    if (!document.FindNextElement(u"soap:Body")) {
        WriteSoapFault(String(u"Could not find SOAP Body"));
        return;
    }
    document.EnterElement();
    VXmlCallbackDocument call;
    String method;
    // With no element in the body, the method name and the call stay as constructed, and Invoke's
    // lookup decides the outcome.
    if (document.FindNextElement(nullptr)) {
        method = document.GetName();
        document.CopyCurrent(call);
    }
    try {
        // The method runs before any output is written, so when it throws, the fault below is the
        // only envelope in the answer.
        const std::shared_ptr<VXmlCallbackDocument> result =
            service->Invoke(method, m_request.database, m_request.session, call);
        WriteSoapEnvelopeStart();
        m_output->StartElement(u"soap:Body");
        m_output->OpenChildren();
        m_output->StartElement((method + u"Response").GetText());
        m_output->SetAttribute(u"xmlns", serviceNamespace);
        m_output->OpenChildren();
        // A method may return null; the response element is then written without content.
        if (result) {
            result->Reset();
            m_output->WriteDocument(*result);
        }
        m_output->EndElement();
        m_output->EndElement();
        m_output->EndElement();
    } catch (const VException& e) {
        WriteSoapFault(e.GetMessage(), false);
    }
}
