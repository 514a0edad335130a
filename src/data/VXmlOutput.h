// The output every XML API answer is written through: the in-memory document
// (VXmlCallbackDocument) and the API's streaming writer implement it, so that one handler
// serves both.
//
// One node is current (a writer's pending node): StartElement and StartNode make a new one
// after it, OpenChildren enters it so that the nodes written next become its children, and
// EndElement leaves the element entered last, which becomes current again.
#pragma once

class VSQLDatum;
class VXmlDocument;

class VXmlOutput {
public:
    virtual void OpenChildren() = 0;
    virtual void EndElement() = 0;
    // The number of elements entered and not yet ended.
    virtual int GetDepth() const = 0;
    // A new element whose text is the value's API text (FormatApiValue).
    virtual void WriteElement(const char16_t* name, const VSQLDatum& value) = 0;
    // A new element, with the text when one is given (null = none).
    virtual void StartElement(const char16_t* name, const char16_t* text = nullptr) = 0;
    // A new node of the type (1 element, 16 processing instruction, 32 comment, 64 document
    // type): an element's or instruction's name, the others' text.
    virtual void StartNode(int type, const char16_t* name) = 0;
    // Every top-level node of the document, after the current one.
    virtual void WriteDocument(const VXmlDocument& document) = 0;
    // Attributes of the current node.
    virtual bool RemoveAttribute(const char16_t* name) = 0;
    virtual void SetAttributeInt(const char16_t* name, int value) = 0;
    virtual void SetAttribute(const char16_t* name, const char16_t* value) = 0;
    // The current element's text: the value's API text, or the text as it is.
    virtual void SetText(const VSQLDatum& value) = 0;
    virtual void SetText(const char16_t* text, bool asCData = false) = 0;

protected:
    VXmlOutput() = default;
    VXmlOutput(const VXmlOutput&) = default;
    VXmlOutput& operator=(const VXmlOutput&) = default;
    ~VXmlOutput() = default;
};
