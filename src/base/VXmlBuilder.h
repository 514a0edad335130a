// The operations a producer of XML uses, shared by the document (which builds a tree it can
// still edit) and the writer (which streams the XML out), so that one producer serves both.
// The document's names are used; the writer's own names are noted beside them.
#pragma once

class VXmlDocument;

class VXmlBuilder {
public:
    VXmlBuilder(const VXmlBuilder&) = delete;
    VXmlBuilder& operator=(const VXmlBuilder&) = delete;

    // Writer: OpenChildren. The following nodes become children of the current element.
    virtual void EnterElement() = 0;
    // Writer: EndElement. Back to the level of the element entered last.
    virtual void LeaveElement() = 0;
    // Writer: StartElement. A new element, with a text when one is given (null = none).
    // The document answers the new node's index, the writer 0.
    virtual int AddElement(const char16_t* name, const char16_t* text = nullptr) = 0;
    // Writer: StartNode. A node of the type (1, 2, 8, 16, 32 or 64 in a document; 1, 16, 32
    // and 64 in a writer): the name of an element, the text of the other nodes.
    virtual int AddNode(int type, const char16_t* text) = 0;
    // Writer: WriteDocument. Every top-level node of the document.
    virtual int AddDocument(const VXmlDocument& document) = 0;
    // Removes the attribute of the current node; false when it had none of that name.
    virtual bool RemoveAttribute(const char16_t* name) = 0;
    virtual void SetIntAttribute(const char16_t* name, int value) = 0;
    // Sets an attribute of the current node (null value = empty); escaping is done here.
    virtual void SetAttribute(const char16_t* name, const char16_t* value) = 0;
    // Sets the current node's text, escaped or, with asCData, as a CDATA section.
    virtual void SetText(const char16_t* text, bool asCData = false) = 0;
    virtual ~VXmlBuilder();

protected:
    VXmlBuilder() = default;
};
