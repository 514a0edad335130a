// The XML API's answer as it goes out: the output interface over the streaming XML writer,
// gathering the UTF-8 bytes so that the answer is sent whole, with its length.
#pragma once

#include "base/VOutputStream.h"
#include "base/VXmlWriter.h"
#include "data/VXmlOutput.h"

#include <memory>
#include <string>

class VXmlStreamOutput : public VXmlOutput {
public:
    VXmlStreamOutput();
    ~VXmlStreamOutput();

    // Writes what is pending, closes what is still open and answers the bytes written; nothing
    // more may be written after it.
    const std::string& Finish();

    void OpenChildren() override { m_writer->OpenChildren(); }
    void EndElement() override { m_writer->EndElement(); }
    int GetDepth() const override { return static_cast<int>(m_writer->GetOpenCount()); }
    void WriteElement(const char16_t* name, const VSQLDatum& value) override;
    void StartElement(const char16_t* name, const char16_t* text = nullptr) override {
        m_writer->StartElement(name, text);
    }
    void StartNode(int type, const char16_t* name) override { m_writer->StartNode(type, name); }
    void WriteDocument(const VXmlDocument& document) override { m_writer->WriteDocument(document); }
    bool RemoveAttribute(const char16_t* name) override { return m_writer->RemoveAttribute(name); }
    void SetAttributeInt(const char16_t* name, int value) override {
        m_writer->SetIntAttribute(name, value);
    }
    void SetAttribute(const char16_t* name, const char16_t* value) override {
        m_writer->SetAttribute(name, value);
    }
    void SetText(const VSQLDatum& value) override;
    void SetText(const char16_t* text, bool asCData = false) override {
        m_writer->SetText(text, asCData);
    }

private:
    class Sink : public VOutputStream {
    public:
        void WriteChar(char16_t c) override;
        void WriteBytes(const void* data, unsigned int count) override;
        void WriteText(const Vantrel::StringT<char16_t>& text) override;
        void Flush() override {}
        std::string bytes;
    };
    Sink m_sink;
    std::unique_ptr<VXmlWriter> m_writer;
};
