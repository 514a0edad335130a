#include "api/quickbooks/VQbXml.h"

#include "api/quickbooks/VQuickBooksConnection.h"
#include "base/VTsException.h"
#include "base/VXmlDocument.h"

namespace {

constexpr uint16_t kQuickBooksError = 555;

// The leading decimal integer of a text (white space and a sign allowed), 0 without digits.
long LeadingInteger(const Vantrel::String& text) {
    const char16_t* p = text.GetText();
    while (*p == u' ' || (*p >= 9 && *p <= 13))
        ++p;
    bool negative = false;
    if (*p == u'+' || *p == u'-')
        negative = *p++ == u'-';
    long value = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p) {
        if (value < 100000000)
            value = value * 10 + (*p - u'0');
    }
    return negative ? -value : value;
}

} // namespace

void WriteQbXmlEnvelope(VXmlDocument& document, bool qbXml20) {
    document.Clear();
    document.Reset();
    document.AddNode(XML_NODE_PI, u"xml");
    document.SetAttribute(u"version", u"1.0");
    if (qbXml20) {
        document.AddNode(XML_NODE_PI, u"qbxml");
        document.SetAttribute(u"version", u"2.0");
    } else {
        document.AddNode(XML_NODE_DOCTYPE, u"QBXML PUBLIC \"-//INTUIT//DTD QBXML QBD 1.0//EN\"");
    }
    document.AddElement(u"QBXML");
    document.EnterElement();
    document.AddElement(u"QBXMLMsgsRq");
    document.SetAttribute(u"onError", u"continueOnError");
    document.EnterElement();
}

void BeginQbXmlRequest(VXmlDocument& document, const Vantrel::String& name, bool withRequestId) {
    document.AddElement((name + u"Rq").GetText());
    if (withRequestId)
        document.SetAttribute(u"requestID", u"0");
    document.EnterElement();
}

void BeginQbXmlAdd(VXmlDocument& document, const Vantrel::String& name, bool qbXml20) {
    WriteQbXmlEnvelope(document, qbXml20);
    BeginQbXmlRequest(document, name + u"Add");
    document.AddElement((name + u"Add").GetText());
    document.EnterElement();
}

void SendQbXmlRequest(VXmlDocument& document, VQuickBooksConnection& connection) {
    Vantrel::String response = connection.ProcessRequest(document.GetXmlText());
    document.Load(response.GetText());
}

void QueryQuickBooksList(VXmlDocument& document, const Vantrel::String& name,
                         VQuickBooksConnection& connection) {
    WriteQbXmlEnvelope(document, false);
    document.AddElement((name + u"QueryRq").GetText());
    document.SetAttribute(u"requestID", u"0");
    SendQbXmlRequest(document, connection);
    CheckQbXmlResponse(document, name, u"Query");
}

void CheckQbXmlResponse(VXmlDocument& document, const Vantrel::String& name,
                        const Vantrel::String& operation) {
    document.Reset();
    if (!document.FindNextElement(u"QBXML"))
        ThrowUnrecognizedQuickBooksResponse();
    document.EnterElement();
    if (!document.FindNextElement(u"QBXMLMsgsRs"))
        ThrowUnrecognizedQuickBooksResponse();
    Vantrel::String setStatus = document.GetAttribute(u"messageSetStatusCode");
    if (!setStatus.IsEmpty() && LeadingInteger(setStatus) > 999)
        ThrowQuickBooksError(u"QuickBooks message set failed", setStatus);
    document.EnterElement();
    if (!document.FindNextElement((name + operation + u"Rs").GetText()))
        ThrowUnrecognizedQuickBooksResponse();
    Vantrel::String code = document.GetAttribute(u"statusCode");
    Vantrel::String severity = document.GetAttribute(u"statusSeverity");
    Vantrel::String message = document.GetAttribute(u"statusMessage");
    if (severity.CompareIgnoringCase(Vantrel::String(u"Error")) == 0)
        ThrowQuickBooksError(message, code);
    document.EnterElement();
}

void ThrowQuickBooksError(const Vantrel::String& message, const Vantrel::String& code) {
    Vantrel::String text = message;
    if (!code.IsEmpty())
        text = text + u" (" + code + u")";
    throw VTsHardException(kQuickBooksError, text.GetText());
}

void ThrowMissingQuickBooksParameters() {
    throw VTsHardException(kQuickBooksError,
                           u"All required parameters were not passed to module 'QuickBooks'.");
}

void ThrowUnrecognizedQuickBooksResponse() {
    throw VTsHardException(kQuickBooksError, u"Unrecognized XML response from QuickBooks");
}

void GetSupportedQbXmlVersions(std::vector<Vantrel::String>& versions,
                               VQuickBooksConnection& connection) {
    VXmlDocument document;
    QueryQuickBooksList(document, u"Host", connection);
    if (document.FindNextElement(u"HostRet")) {
        versions.clear();
        while (document.FindChildElement(u"SupportedQBXMLVersion"))
            versions.push_back(document.GetChildText());
    }
    if (versions.empty())
        ThrowUnrecognizedQuickBooksResponse();
}

bool ReadQbXmlChild(VXmlDocument& document, const char16_t* name, Vantrel::String& text) {
    document.ResetChild();
    if (!document.FindChildElement(name))
        return false;
    text = document.GetChildText().Trim();
    return true;
}
