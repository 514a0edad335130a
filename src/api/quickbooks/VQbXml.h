// qbXML request envelopes, the checks every response passes before anything reads it, the
// QuickBooks error texts, and the query of the qbXML versions the host supports.
#pragma once

#include "base/StringT.h"

#include <vector>

class VQuickBooksConnection;
class VXmlDocument;

// Clears the document and writes the envelope: the xml declaration, then the qbxml 2.0
// instruction or (without the flag) the 1.0 document type, QBXML and QBXMLMsgsRq. The cursor is
// left inside QBXMLMsgsRq.
void WriteQbXmlEnvelope(VXmlDocument& document, bool qbXml20);
// Starts a request element named {name}Rq after the cursor, with requestID "0" unless told
// otherwise, and enters it.
void BeginQbXmlRequest(VXmlDocument& document, const Vantrel::String& name,
                       bool withRequestId = true);
// Clears the document and writes the envelope with a {name}AddRq (requestID "0") holding
// {name}Add; the cursor is left inside {name}Add.
void BeginQbXmlAdd(VXmlDocument& document, const Vantrel::String& name, bool qbXml20);
// Sends the document's text and loads the response into the same document.
void SendQbXmlRequest(VXmlDocument& document, VQuickBooksConnection& connection);
// Queries a whole list (1.0 envelope); the verified response is left with the cursor inside
// {name}QueryRs.
void QueryQuickBooksList(VXmlDocument& document, const Vantrel::String& name,
                         VQuickBooksConnection& connection);
// Verifies the loaded response; on success the cursor is inside {name}{operation}Rs.
void CheckQbXmlResponse(VXmlDocument& document, const Vantrel::String& name,
                        const Vantrel::String& operation);
[[noreturn]] void ThrowQuickBooksError(const Vantrel::String& message, const Vantrel::String& code);
[[noreturn]] void ThrowMissingQuickBooksParameters();
[[noreturn]] void ThrowUnrecognizedQuickBooksResponse();
// The SupportedQBXMLVersion texts of the host, in document order.
void GetSupportedQbXmlVersions(std::vector<Vantrel::String>& versions,
                               VQuickBooksConnection& connection);
// The trimmed text of the named child of the current element, or false when it has none.
bool ReadQbXmlChild(VXmlDocument& document, const char16_t* name, Vantrel::String& text);
