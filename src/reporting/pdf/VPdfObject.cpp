#include "reporting/pdf/VPdfObject.h"

#include "base/VOutputStream.h"
#include "reporting/pdf/VPdfEncoding.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr size_t kSinkChunk = 64 * 1024;

std::string Printed(const char* format, auto value) {
    char text[64];
    const int n = std::snprintf(text, sizeof text, format, value);
    return std::string(text, static_cast<size_t>(n));
}

int CompareKeys(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca =
            (a[i] >= 'A' && a[i] <= 'Z') ? a[i] - 'A' + 'a' : static_cast<unsigned char>(a[i]);
        const int cb =
            (b[i] >= 'A' && b[i] <= 'Z') ? b[i] - 'A' + 'a' : static_cast<unsigned char>(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string Escaped(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size() + 2);
    bytes.push_back('(');
    for (char16_t c : text) {
        const char b = PdfAnsiByte(c);
        if (b == '\\' || b == '(' || b == ')')
            bytes.push_back('\\');
        bytes.push_back(b);
    }
    bytes.push_back(')');
    return bytes;
}

} // namespace

VPdfSink::~VPdfSink() = default;

void VPdfSink::Write(std::string_view bytes) {
    m_buffer.append(bytes);
    if (m_buffer.size() >= kSinkChunk)
        Flush();
}

void VPdfSink::Flush() {
    if (!m_buffer.empty())
        m_out.WriteBytes(m_buffer.data(), static_cast<unsigned int>(m_buffer.size()));
    m_buffer.clear();
}

VPdfName::VPdfName(std::string_view name) : VPdfTextObject("/" + std::string(name)) {}

VPdfNumber::VPdfNumber(int32_t value) : VPdfTextObject(Printed("%d", value)) {}

VPdfNumber::VPdfNumber(double value) : VPdfTextObject(Printed("%#f", value)) {}

VPdfString::VPdfString(std::u16string_view text) : VPdfTextObject(Escaped(text)) {}

VPdfReference::VPdfReference(int number, int generation)
    : VPdfTextObject(Printed("%d", number) + " " + Printed("%d", generation) + " R") {}

void VPdfArray::Write(VPdfSink& sink) const {
    sink.Write("[");
    for (const VPdfObject* element : m_elements) {
        element->Write(sink);
        sink.Write(" ");
    }
    sink.Write("]");
}

size_t VPdfArray::Length() const {
    size_t length = 2;
    for (const VPdfObject* element : m_elements)
        length += element->Length() + 1;
    return length;
}

void VPdfDictionary::Set(std::string_view key, const VPdfObject* value) {
    auto at = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                               [](const Entry& entry, std::string_view k) {
                                   return CompareKeys(entry.key.GetName(), k) < 0;
                               });
    if (at != m_entries.end() && CompareKeys(at->key.GetName(), key) == 0)
        at->value = value;
    else
        m_entries.insert(at, Entry{VPdfName(key), value});
}

const VPdfObject* VPdfDictionary::Get(std::string_view key) const {
    for (const Entry& entry : m_entries)
        if (CompareKeys(entry.key.GetName(), key) == 0)
            return entry.value;
    return nullptr;
}

void VPdfDictionary::Write(VPdfSink& sink) const {
    sink.Write("<<");
    for (const Entry& entry : m_entries) {
        entry.key.Write(sink);
        sink.Write(" ");
        entry.value->Write(sink);
        sink.Write(" ");
    }
    sink.Write(">>");
}

size_t VPdfDictionary::Length() const {
    size_t length = 4;
    for (const Entry& entry : m_entries)
        length += entry.key.Length() + entry.value->Length() + 2;
    return length;
}

VPdfIndirectObject::VPdfIndirectObject(int number, const VPdfObject& object)
    : m_number(number), m_object(object), m_header(Printed("%d", number) + " 0 obj"),
      m_reference(number, 0) {}

void VPdfIndirectObject::Write(VPdfSink& sink) const {
    sink.Write(m_header);
    m_object.Write(sink);
    sink.Write("\r\nendobj\r\n");
}

size_t VPdfIndirectObject::Length() const {
    return m_header.size() + m_object.Length() + 10;
}
