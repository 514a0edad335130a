// The door of the XML API: a request body is parsed as XML and handed to the handler of the
// protocol it speaks, the XML API's own (a top-level processing instruction "zqapi") or SOAP
// (anything else). A body that is not well-formed XML, or not UTF-8, is answered by that
// handler's error answer: 2024 when it declares another encoding than UTF-8, else 2004; the
// protocol is then guessed from the text ("zqapi" anywhere in it). The XML reader's limits
// (its nesting depth and length) hold for every body.
#pragma once

#include "api/VApiProtocolHandler.h"
#include "api/VApiStatus.h"
#include "base/StringT.h"

#include <memory>
#include <string_view>

class VXmlDocument;
class VXmlOutput;

enum : int { API_PROTOCOL_XML = 1, API_PROTOCOL_SOAP = 2 };

// 1 when a top-level processing instruction is named "zqapi" (without regard to case), else 2.
int DetectApiProtocol(VXmlDocument& document);
// 1 when the text holds "zqapi" anywhere (without regard to case), else 2.
int GuessApiProtocol(std::string_view text);
// The handler of the protocol (1 or 2; any other: ZQAPIException 2004).
std::unique_ptr<VApiProtocolHandler>
CreateApiHandler(int protocol, const VApiRequestContext& context, VXmlOutput* output);
// Answers the body into the output; true when the answer is a fault that the transport must
// report as a failure (a SOAP fault). The target is the request line's path and query.
bool ProcessApiRequestBody(const VApiRequestContext& context, const Vantrel::String& requestTarget,
                           std::string_view body, VXmlOutput* output);
// Answers a request refused before it is read (no company database, a page of another site)
// with the status in the form of the protocol the body seems to speak; true for a fault.
bool RefuseApiRequest(const VApiRequestContext& context, std::string_view body,
                      const Vantrel::Zvn::Api::VApiStatus& status, VXmlOutput* output);
