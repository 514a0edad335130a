// Streams XML as UTF-8 bytes into an output stream, without indentation or line breaks.
//
// At most one node is pending: its name, attributes and text may still change until the next
// node starts, its children are opened or its element ends, and only then is it written.
// Open elements are kept on a stack so that every one is closed, at the latest when the
// writer is destroyed. Misuse raises VXMLException 801 (nothing pending, no open element, an
// empty name), 806 (a node type the operation does not take) or 805 ("]]>" in CDATA).
#pragma once

#include "base/StringT.h"
#include "base/VOutputStream.h"
#include "base/VPointerArray.h"
#include "base/VXmlBuilder.h"

class VXmlDocument;

class VXmlWriter : public VXmlBuilder {
public:
    // The sink is not owned. Encoding 0 is UTF-8, the only one there is: any other raises
    // Vantrel::Exception ERROR_NEVERHERE as soon as the writer names its encoding or writes.
    explicit VXmlWriter(VOutputStream* sink, int encoding = 0);
    // Writes the pending node, closes every open element and flushes; errors are swallowed.
    ~VXmlWriter() override;

    // The pending element is written without being closed; the following nodes become its
    // children.
    virtual void OpenChildren();
    // Writes the pending node and the end tag of the innermost open element.
    virtual void EndElement();
    // Writes the pending node; a new element (name trimmed) becomes pending, with the text
    // (escaped) when one is given.
    virtual void StartElement(const char16_t* name, const char16_t* text = nullptr);
    // Writes the pending node; a new node of type 1, 16, 32 or 64 becomes pending. The name
    // is a comment's text and a document type's declaration. A processing instruction named
    // "xml" gets version="1.0" and encoding="UTF-8".
    virtual void StartNode(int type, const char16_t* name);
    // Writes the pending node and the document's text. At the top level the encoding of the
    // document's "xml" declarations after its cursor is set to the writer's first.
    virtual void WriteDocument(const VXmlDocument& document);

    // --- The shared producer operations ---
    void EnterElement() override { OpenChildren(); }
    void LeaveElement() override { EndElement(); }
    int AddElement(const char16_t* name, const char16_t* text = nullptr) override;
    int AddNode(int type, const char16_t* text) override;
    int AddDocument(const VXmlDocument& document) override;
    // Of the pending node (801 when nothing is pending).
    bool RemoveAttribute(const char16_t* name) override;
    void SetIntAttribute(const char16_t* name, int value) override;
    // Of a pending element or processing instruction: an attribute of the same name (ignoring
    // case) keeps its place and takes the new value; others are appended.
    void SetAttribute(const char16_t* name, const char16_t* value) override;
    // Of a pending element; replaces an earlier text (null = empty).
    void SetText(const char16_t* text, bool asCData = false) override;

    // Number of open elements.
    unsigned int GetOpenCount() const { return m_open.GetCount(); }

private:
    struct Attribute {
        Vantrel::String name;
        Vantrel::String value; // escaped
    };

    const char16_t* EncodingName() const;
    // Writes the pending node, complete or opened for children, and empties it.
    void WritePending(bool open);
    void Write(const Vantrel::String& text);

    VOutputStream* m_sink;
    int m_encoding;
    VOwnedRecordArray<Vantrel::String> m_open;
    int m_type = 0; // of the pending node; 0 = nothing pending
    Vantrel::String m_name;
    VOwnedRecordArray<Attribute> m_attributes;
    Vantrel::String m_text; // escaped, or a whole CDATA section
};
