// SOAP 1.1 over the XML API's road: a request names its service after the "?" of its target;
// the handler takes the method call out of the envelope, runs the service's method and
// answers an envelope with the method's response, or a SOAP fault (every failure, and every
// request while no service is registered, which is the case: the registry is where services
// are added).
#pragma once

#include "api/VApiProtocolHandler.h"
#include "base/StringT.h"
#include "data/VXmlCallbackDocument.h"

#include <functional>
#include <map>
#include <memory>

class VXmlOutput;

// A method of a service: its result for the method call, a document held by the caller.
using VSoapMethod = std::function<std::shared_ptr<VXmlCallbackDocument>(
    ISQLDatabase* database, VUserContext* session, VXmlCallbackDocument& call)>;

class VSoapService {
public:
    explicit VSoapService(const Vantrel::String& name) : m_name(name) {}
    const Vantrel::String& GetName() const { return m_name; }
    void AddMethod(const Vantrel::String& name, VSoapMethod method);
    // The result of the method of that name; none: ZQAPIException 2001 "Could not find handler
    // for method <name>".
    std::shared_ptr<VXmlCallbackDocument> Invoke(const Vantrel::String& method,
                                                 ISQLDatabase* database, VUserContext* session,
                                                 VXmlCallbackDocument& call) const;

private:
    Vantrel::String m_name;
    std::map<Vantrel::String, VSoapMethod> m_methods;
};

// The services by name (compared without regard to case). Made empty on first use; services
// are added at start, before the workers serve, and only read afterwards.
class VSoapServiceRegistry {
public:
    static VSoapServiceRegistry& Get();
    void Add(std::unique_ptr<VSoapService> service);
    // The service, or null.
    const VSoapService* Find(const Vantrel::String& name) const;

private:
    struct NoCase {
        bool operator()(const Vantrel::String& a, const Vantrel::String& b) const {
            return a.CompareIgnoringCase(b) < 0;
        }
    };
    std::map<Vantrel::String, std::unique_ptr<VSoapService>, NoCase> m_services;
};

class VSoapHandler : public VApiProtocolHandler {
public:
    // The namespace of every service's responses.
    static constexpr const char16_t* serviceNamespace = u"urn:orvane:api";

    VSoapHandler(const VApiRequestContext& request, VXmlOutput* output);
    ~VSoapHandler() override;

    void Run(const Vantrel::String& requestTarget, VXmlCallbackDocument& document) override;
    // The fault "Malformed XML" (2004), "Unsupported Encoding specified" (2024), else
    // "Unknown error occurred. Code: " and the code.
    void ReportError(int code) override;
    void ReportStatus(const Vantrel::Zvn::Api::VApiStatus& status) override;
    bool IsFault() const override { return m_fault; }

    // The envelope opened, with its namespaces.
    void WriteSoapEnvelopeStart();
    // A whole envelope holding the fault; the code says whose failure it is.
    void WriteSoapFault(const Vantrel::String& text, bool clientFault = true);

private:
    VApiRequestContext m_request;
    VXmlOutput* m_output;
    bool m_fault = false;
};
