// The element writer the XML API's object writers produce their answers through.
#pragma once

class VSQLDatum;
class VXmlDocument;

class IXmlElementWriter {
public:
    virtual void EnterElement() = 0;
    virtual void LeaveElement() = 0;
    virtual int GetDepth() const = 0;
    // A new element whose text is the datum's API text.
    virtual int AddElement(const char16_t* name, const VSQLDatum& value) = 0;
    virtual int AddElement(const char16_t* name, const char16_t* text = nullptr) = 0;
    virtual int AddNode(int type, const char16_t* text) = 0;
    virtual int AddDocument(const VXmlDocument& document) = 0;
    virtual bool RemoveAttribute(const char16_t* name) = 0;
    virtual void SetIntAttribute(const char16_t* name, int value) = 0;
    virtual void SetAttribute(const char16_t* name, const char16_t* value) = 0;
    // The current node's text is the datum's API text.
    virtual void SetText(const VSQLDatum& value) = 0;
    virtual void SetText(const char16_t* text, bool asCData = false) = 0;

protected:
    IXmlElementWriter() = default;
    IXmlElementWriter(const IXmlElementWriter&) = default;
    IXmlElementWriter& operator=(const IXmlElementWriter&) = default;
    ~IXmlElementWriter() = default;
};
