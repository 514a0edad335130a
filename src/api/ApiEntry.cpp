/*
 * Takes an XML API request from its raw bytes to an answer written by the handler of one of two
 * protocols. The body is decoded, checked for characters that XML forbids and parsed, in that
 * order, and a document that passes all three is run by the handler its processing instructions
 * select. When a step fails, the protocol is guessed from the raw bytes instead, and the handler
 * only reports the error code. Processing and refusing both return the handler's fault flag.
 */
#include "api/ApiEntry.h"

#include "api/VApiHandler.h"
#include "api/VApiStatus.h"
#include "api/VSoapHandler.h"
#include "api/ZQAPIException.h"
#include "base/AsciiText.h"
#include "base/VLogger.h"
#include "base/VXMLException.h"
#include "data/VXmlCallbackDocument.h"

#include <algorithm>

using Vantrel::String;
using namespace Vantrel::Zvn::Api;

namespace {

// The body as wide text, or false when it is not UTF-8 (a text that does not come back the
// same, zeros included, is not).
bool DecodeUtf8(std::string_view body, String& text) {
    text = Vantrel::Utf8ToWide(body);
    // The comparison has to come before the byte order mark is dropped: without the mark, the text
    // written back would be three bytes shorter than the body and a good request would be refused.
    const Vantrel::NarrowString back = Vantrel::WideToUtf8(text);
    if (std::string_view(back.GetText(), back.GetLength()) != body)
        return false;
    // A byte order mark says only that the text is UTF-8.
    if (!text.IsEmpty() && text[0] == u'\xFEFF')
        text = text.MidToEnd(1);
    return true;
}

// Each byte as the character of its value: enough to read an XML declaration whatever the
// body's encoding.
String Latin1(std::string_view body) {
    String text;
    char16_t* out = text.GetBufferSetLength(static_cast<unsigned int>(body.size()));
    // The cast matters where char is signed: byte E9 must become character 00E9, while sign
    // extension would make it FFE9.
    for (size_t i = 0; i < body.size(); ++i)
        out[i] = static_cast<unsigned char>(body[i]);
    text.ReleaseBuffer();
    return text;
}

void LogRefusedBody(const VApiRequestContext& context, const String& reason) {
    if (VLogger* log = context.GetLog())
        log->PrintfW(u"XML API: the request is not well-formed XML: %s", reason);
}

} // namespace

int DetectApiProtocol(VXmlDocument& document) {
    // SOAP stands unless an instruction of the right name turns up, in upper or lower case. The
    // second Reset undoes the cursor moves of the search, so the handler does not start where it
    // ended.
    int protocol = API_PROTOCOL_SOAP;
    document.Reset();
    while (document.FindNext(XML_NODE_PI))
        if (document.GetName().CompareIgnoringCase(String(u"zqapi")) == 0)
            protocol = API_PROTOCOL_XML;
    document.Reset();
    return protocol;
}

int GuessApiProtocol(std::string_view text) {
    constexpr std::string_view marker = "zqapi";
    // Only the letters of the text are lowered, so the marker itself must stay in lower case. It
    // may match anywhere, even inside element content, which makes this a weaker test than
    // DetectApiProtocol; an empty text gives SOAP.
    const auto found = std::search(text.begin(), text.end(), marker.begin(), marker.end(),
                                   [](char a, char b) { return Vantrel::Ascii::ToLower(a) == b; });
    return found != text.end() ? API_PROTOCOL_XML : API_PROTOCOL_SOAP;
}

std::unique_ptr<VApiProtocolHandler>
CreateApiHandler(int protocol, const VApiRequestContext& context, VXmlOutput* output) {
    switch (protocol) {
    case API_PROTOCOL_XML:
        return std::make_unique<VApiHandler>(context, output);
    case API_PROTOCOL_SOAP:
        return std::make_unique<VSoapHandler>(context, output);
    default:
        throw ZQAPIException(API_MALFORMED_XML);
    }
}

bool ProcessApiRequestBody(const VApiRequestContext& context, const String& requestTarget,
                           std::string_view body, VXmlOutput* output) {
    String text;
    int code = 0;
    if (!DecodeUtf8(body, text)) {
        // Not UTF-8: the declaration tells whether it names another encoding.
        code = API_MALFORMED_XML;
        // The document is loaded only for the exception it may raise. If it loads, or fails for a
        // reason other than the encoding, the code stays API_MALFORMED_XML.
        try {
            VXmlDocument declared;
            declared.LoadFromText(Latin1(body).GetText());
        } catch (const VXMLException& e) {
            if (e.GetCode() == XML_ERROR_ENCODING)
                code = API_ENCODING;
        }
        LogRefusedBody(context, String(code == API_ENCODING ? u"an encoding other than UTF-8"
                                                            : u"the text is not UTF-8"));
    } else if (!VXmlDocument::HoldsOnlyXmlCharacters(text)) {
        // Such a character would be stored, and every later answer that carries it unreadable.
        code = API_MALFORMED_XML;
        LogRefusedBody(context, String(u"it holds a character that XML does not allow"));
    } else {
        VXmlCallbackDocument document;
        try {
            document.LoadFromText(text.GetText());
        } catch (const VXMLException& e) {
            code = e.GetCode() == XML_ERROR_ENCODING ? API_ENCODING : API_MALFORMED_XML;
            LogRefusedBody(context, e.GetMessage());
        }
        // After a failed load the code is not zero, and control falls through to the error report
        // that the other refusals share.
        if (code == 0) {
            std::unique_ptr<VApiProtocolHandler> handler =
                CreateApiHandler(DetectApiProtocol(document), context, output);
            handler->Run(requestTarget, document);
            return handler->IsFault();
        }
    }
    std::unique_ptr<VApiProtocolHandler> handler =
        CreateApiHandler(GuessApiProtocol(body), context, output);
    handler->ReportError(code);
    return handler->IsFault();
}

bool RefuseApiRequest(const VApiRequestContext& context, std::string_view body,
                      const VApiStatus& status, VXmlOutput* output) {
    std::unique_ptr<VApiProtocolHandler> handler =
        CreateApiHandler(GuessApiProtocol(body), context, output);
    // The body is neither decoded nor parsed on this path, so a refusal can be answered whatever
    // bytes arrived.
    handler->ReportStatus(status);
    return handler->IsFault();
}
