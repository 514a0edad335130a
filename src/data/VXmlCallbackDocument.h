// The in-memory XML document of the XML API: request documents the command handlers read, and
// answers built through the output interface (VXmlOutput). A request document may carry the
// API context of its request, through which its readers resolve the names that earlier
// commands assigned to new Ids; the document does not own it.
#pragma once

#include "base/VXmlDocument.h"
#include "data/VXmlOutput.h"

class VApiContext;

class VXmlCallbackDocument : public VXmlDocument, public VXmlOutput {
public:
    VXmlCallbackDocument() = default;
    explicit VXmlCallbackDocument(const char16_t* text) : VXmlDocument(text) {}
    // The text, the cursor and the attached context.
    VXmlCallbackDocument(const VXmlCallbackDocument& other)
        : VXmlDocument(other), VXmlOutput(), m_context(other.m_context) {}
    VXmlCallbackDocument& operator=(const VXmlCallbackDocument& other) {
        Assign(other);
        m_context = other.m_context;
        return *this;
    }
    ~VXmlCallbackDocument() override;

    void AttachContext(VApiContext* context) { m_context = context; }
    VApiContext* GetContext() const { return m_context; }

    // --- VXmlOutput ---
    void OpenChildren() override { EnterElement(); }
    void EndElement() override { LeaveElement(); }
    int GetDepth() const override { return VXmlDocument::GetDepth(); }
    void WriteElement(const char16_t* name, const VSQLDatum& value) override;
    void StartElement(const char16_t* name, const char16_t* text = nullptr) override {
        AddElement(name, text);
    }
    void StartNode(int type, const char16_t* name) override { AddNode(type, name); }
    void WriteDocument(const VXmlDocument& document) override { AddDocument(document); }
    bool RemoveAttribute(const char16_t* name) override {
        return VXmlDocument::RemoveAttribute(name);
    }
    void SetAttributeInt(const char16_t* name, int value) override {
        VXmlDocument::SetIntAttribute(name, value);
    }
    void SetAttribute(const char16_t* name, const char16_t* value) override {
        VXmlDocument::SetAttribute(name, value);
    }
    void SetText(const VSQLDatum& value) override;
    void SetText(const char16_t* text, bool asCData = false) override {
        VXmlDocument::SetText(text, asCData);
    }

private:
    VApiContext* m_context = nullptr;
};
