// What the XML API's door hands a request to: one handler per protocol (the XML API's own
// documents, VApiHandler, and SOAP envelopes, VSoapHandler), made for one request and
// destroyed after it, each writing its whole answer into its output.
#pragma once

#include "base/StringT.h"

#include <functional>
#include <string>

namespace Vantrel::Zvn::Api {
class VApiStatus;
}

class ISQLDatabase;
class VLogger;
class VSystemContext;
class VUserContext;
class VXmlCallbackDocument;

// The request as the handlers see it: the session and its company database, and what they
// tell of the server and the client.
struct VApiRequestContext {
    VUserContext* session = nullptr;
    VSystemContext* systemContext = nullptr;
    ISQLDatabase* database = nullptr;
    int threadIndex = 0;
    // The client's address, for the sign-in throttle (empty when the request names none).
    std::string clientAddress;
    // The server's product name and version ("6.7.0.8") and its maker's name.
    Vantrel::String productName;
    Vantrel::String productVersion;
    Vantrel::String companyName;
    // Gives the session a new id once it has signed in, and answers the session under the new
    // id (whose cookie the caller sends); empty: the session keeps its id.
    std::function<VUserContext*()> renewSession;
    // The session signed in on the pages with a password it must replace first: until it does,
    // it runs no command that needs a login.
    bool passwordChangeDue = false;

    // Writes the line of a failure that many requests may meet alike into the server's log,
    // once with a count (VServer::LogFailureLine); the reference given may become that of the
    // line written for it. Empty: each line goes to GetLog.
    std::function<void(const Vantrel::String& text, Vantrel::String& reference)> logFailure;

    // The server's log; null without a company context.
    VLogger* GetLog() const;
};

class VApiProtocolHandler {
public:
    virtual ~VApiProtocolHandler();
    // Answers the parsed request; the target is the request line's path and query, which only
    // SOAP reads (the service follows the "?").
    virtual void Run(const Vantrel::String& requestTarget, VXmlCallbackDocument& document) = 0;
    // Answers a request that could not be parsed, with the API's code of the failure (2004,
    // 2024).
    virtual void ReportError(int code) = 0;
    // Answers a request refused before it is read, with the status (its message for SOAP).
    virtual void ReportStatus(const Vantrel::Zvn::Api::VApiStatus& status) = 0;
    // Whether the answer is a failure that the transport reports as such (a SOAP fault).
    virtual bool IsFault() const { return false; }
};
