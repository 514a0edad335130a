// A document the XML API's object writers fill through the element-writer interface.
#pragma once

#include "base/VXmlDocument.h"
#include "data/IXmlElementWriter.h"

class VXmlCallbackDocument : public VXmlDocument, public IXmlElementWriter {
public:
    VXmlCallbackDocument() = default;
    explicit VXmlCallbackDocument(const char16_t* text) : VXmlDocument(text) {}
    VXmlCallbackDocument(const VXmlCallbackDocument& other)
        : VXmlDocument(other), IXmlElementWriter() {}
    VXmlCallbackDocument& operator=(const VXmlCallbackDocument& other) {
        Assign(other);
        return *this;
    }
    ~VXmlCallbackDocument() override;

    void EnterElement() override { VXmlDocument::EnterElement(); }
    void LeaveElement() override { VXmlDocument::LeaveElement(); }
    int GetDepth() const override { return VXmlDocument::GetDepth(); }
    int AddElement(const char16_t* name, const VSQLDatum& value) override;
    int AddElement(const char16_t* name, const char16_t* text = nullptr) override {
        return VXmlDocument::AddElement(name, text);
    }
    int AddNode(int type, const char16_t* text) override {
        return VXmlDocument::AddNode(type, text);
    }
    int AddDocument(const VXmlDocument& document) override {
        return VXmlDocument::AddDocument(document);
    }
    bool RemoveAttribute(const char16_t* name) override {
        return VXmlDocument::RemoveAttribute(name);
    }
    void SetIntAttribute(const char16_t* name, int value) override {
        VXmlDocument::SetIntAttribute(name, value);
    }
    void SetAttribute(const char16_t* name, const char16_t* value) override {
        VXmlDocument::SetAttribute(name, value);
    }
    void SetText(const VSQLDatum& value) override;
    void SetText(const char16_t* text, bool asCData = false) override {
        VXmlDocument::SetText(text, asCData);
    }
};
