/*
 * Formats values as API text and passes them to an XML writer, whose output collects as UTF-8
 * bytes in a sink until Finish hands them over.
 */
#include "api/VXmlStreamOutput.h"

#include "data/FormatApiValue.h"

// The sink is declared before the writer, so it is built first and destroyed last; the writer
// holds its address.
VXmlStreamOutput::VXmlStreamOutput() : m_writer(std::make_unique<VXmlWriter>(&m_sink)) {}

VXmlStreamOutput::~VXmlStreamOutput() = default;

const std::string& VXmlStreamOutput::Finish() {
    // The writer writes its pending node and closes every open element as it goes.
    m_writer.reset();
    // The reference points into this object and is valid only as long as it lives.
    return m_sink.bytes;
}

void VXmlStreamOutput::WriteElement(const char16_t* name, const VSQLDatum& value) {
    m_writer->StartElement(name, FormatApiValue(value).GetText());
}

void VXmlStreamOutput::SetText(const VSQLDatum& value) {
    m_writer->SetText(FormatApiValue(value).GetText(), false);
}

void VXmlStreamOutput::Sink::WriteChar(char16_t c) {
    WriteText(Vantrel::String(c));
}

void VXmlStreamOutput::Sink::WriteBytes(const void* data, unsigned int count) {
    bytes.append(static_cast<const char*>(data), count);
}

void VXmlStreamOutput::Sink::WriteText(const Vantrel::StringT<char16_t>& text) {
    const Vantrel::NarrowString utf8 = Vantrel::WideToUtf8(text);
    bytes.append(utf8.GetText(), utf8.GetLength());
}
