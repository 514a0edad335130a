// Parses the input as an XML document from outside (a request body), reads every node, writes
// the document back through the XML writer and parses that again; then edits every element
// and checks that the node records still describe the text. Loading may fail only with the
// parser's own errors (800, 808).
//
// A generated input (GeneratedInput.h) makes a document of half a megabyte, loaded with the
// server's own limits, read through and written back.
#include "GeneratedInput.h"
#include "base/StringT.h"
#include "base/VStringStream.h"
#include "base/VXmlDocument.h"
#include "base/VXmlWriter.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// The records lie inside the text and each child inside its parent, after its elder sibling.
void CheckRecords(const VXmlDocument& doc) {
    const int length = static_cast<int>(doc.GetXmlText().GetLength());
    for (int i = 0; i < doc.GetNodeCount(); ++i) {
        const VXmlNode& n = doc.GetNode(i);
        if (i != 0 && n.type == 0)
            continue;
        if (i != 0 && (n.start < 0 || n.start > n.tagEnd || n.tagEnd > n.end || n.end >= length))
            __builtin_trap();
        int previousEnd = i == 0 ? -1 : (n.type == XML_NODE_ELEMENT ? n.tagEnd : n.end);
        for (int c = n.firstChild; c != 0; c = doc.GetNode(c).nextSibling) {
            const VXmlNode& child = doc.GetNode(c);
            if (child.parent != i || child.start <= previousEnd)
                __builtin_trap();
            previousEnd = child.end;
        }
        if (i != 0 && n.firstChild != 0 && previousEnd >= n.contentPos)
            __builtin_trap();
    }
}

// Reads every node below the cursor's level; answers the number of nodes seen.
int ReadAll(VXmlDocument& doc) {
    int seen = 0;
    while (doc.FindNext(0x7F)) {
        ++seen;
        const int type = doc.GetNodeType();
        if (type == XML_NODE_ELEMENT || type == XML_NODE_PI) {
            doc.GetName();
            for (int i = 0; i < 64 && !doc.GetAttributeName(i).IsEmpty(); ++i)
                doc.GetAttribute(doc.GetAttributeName(i).GetText());
        }
        if (type != XML_NODE_PI)
            doc.GetText();
        if (type == XML_NODE_ELEMENT) {
            doc.EnterElement();
            seen += ReadAll(doc);
            doc.LeaveElement();
        }
    }
    return seen;
}

// Gives every element an attribute and a child, removes every comment.
void EditAll(VXmlDocument& doc) {
    while (doc.FindNext(XML_NODE_ELEMENT | XML_NODE_COMMENT)) {
        if (doc.GetNodeType() == XML_NODE_COMMENT) {
            doc.RemoveCurrent();
            continue;
        }
        doc.SetAttribute(u"fz", u"<&\"'>");
        doc.EnterElement();
        EditAll(doc);
        doc.AddElement(u"fz", u"]]>");
        doc.LeaveElement();
    }
}

// Writes the document and parses the text again: the same number of nodes.
void CheckWrittenBack(const VXmlDocument& doc, int nodes, unsigned int maxDepth,
                      unsigned int maxLength) {
    Vantrel::NarrowString bytes;
    {
        VNarrowStringStream stream(&bytes);
        VXmlWriter writer(&stream);
        writer.WriteDocument(doc);
    }
    VXmlDocument again;
    again.SetLimits(maxDepth, maxLength);
    try {
        again.Load(Vantrel::Utf8ToWide(bytes).GetText());
    } catch (const VXMLException&) {
        __builtin_trap();
    }
    if (ReadAll(again) != nodes)
        __builtin_trap();
}

// Loads the text with the limits, checks the records, reads every node and checks the text
// written back (its own limits: the writer may lengthen it). Answers the number of nodes, or
// -1 when the text is no document.
int LoadAndRead(VXmlDocument& doc, const Vantrel::String& text, unsigned int maxDepth,
                unsigned int maxLength, unsigned int writtenMaxLength) {
    doc.SetLimits(maxDepth, maxLength);
    try {
        doc.Load(text.GetText());
    } catch (const VXMLException& e) {
        if (e.GetCode() != XML_ERROR_PARSE && e.GetCode() != XML_ERROR_ENCODING)
            __builtin_trap();
        return -1;
    }
    CheckRecords(doc);
    const int nodes = ReadAll(doc);
    doc.Reset();
    CheckWrittenBack(doc, nodes, maxDepth, writtenMaxLength);
    return nodes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (auto generated = fuzz::Generate(data, size, 1 << 19)) {
        VXmlDocument doc; // 0: the server's limits
        LoadAndRead(doc, Vantrel::Utf8ToWide(generated->text), 0, 0, 0);
        return 0;
    }
    const Vantrel::String text =
        Vantrel::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));
    VXmlDocument doc;
    if (LoadAndRead(doc, text, 64, 1 << 16, 1 << 17) < 0)
        return 0;

    // Edited: the records still describe the text.
    try {
        EditAll(doc);
    } catch (const VXMLException& e) {
        if (e.GetCode() != XML_ERROR_INVALID_NODE) // an element whose name cannot be read
            __builtin_trap();
    }
    CheckRecords(doc);
    VXmlDocument combined(u"<r/>");
    combined.FindNextElement();
    combined.AddChildDocument(doc);
    combined.AddChildDocument(doc);
    CheckRecords(combined);
    return 0;
}
