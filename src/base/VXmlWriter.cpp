#include "base/VXmlWriter.h"

#include "base/TextEncoding.h"
#include "base/VXMLException.h"
#include "base/VXmlDocument.h"

using Vantrel::String;

namespace {

[[noreturn]] void ThrowInvalidNode() {
    throw VXMLException(XML_ERROR_INVALID_NODE, u"The specified node is invalid");
}

[[noreturn]] void ThrowInvalidType() {
    throw VXMLException(XML_ERROR_NODE_TYPE, u"The specified node type is invalid");
}

} // namespace

VXmlWriter::VXmlWriter(VOutputStream* sink, int encoding) : m_sink(sink), m_encoding(encoding) {}

VXmlWriter::~VXmlWriter() {
    try {
        WritePending(false);
        while (m_open.GetCount() > 0)
            EndElement();
        if (m_sink)
            m_sink->Flush();
    } catch (...) {
        // A destructor must not throw; a broken sink has already been reported to the writer.
    }
}

const char16_t* VXmlWriter::EncodingName() const {
    if (m_encoding != 0)
        throw Vantrel::Exception(Vantrel::ERROR_NEVERHERE);
    return u"UTF-8";
}

void VXmlWriter::Write(const String& text) {
    if (m_encoding != 0)
        throw Vantrel::Exception(Vantrel::ERROR_NEVERHERE);
    if (!m_sink || text.IsEmpty())
        return;
    const Vantrel::NarrowString bytes = Vantrel::WideToUtf8(text);
    m_sink->WriteBytes(bytes.GetText(), bytes.GetLength());
}

void VXmlWriter::WritePending(bool open) {
    if (m_type == 0)
        return;
    String out;
    out.SetGrowBy(64);
    auto attributes = [this, &out] {
        for (unsigned int i = 0; i < m_attributes.GetCount(); ++i) {
            const Attribute* a = m_attributes.Get(i);
            out += u' ';
            out += a->name;
            out += u"=\"";
            out += a->value;
            out += u'"';
        }
    };
    switch (m_type) {
    case XML_NODE_ELEMENT:
        out += u'<';
        out += m_name;
        attributes();
        if (open) {
            out += u'>';
            out += m_text;
        } else if (!m_text.IsEmpty()) {
            out += u'>';
            out += m_text;
            out += u"</";
            out += m_name;
            out += u'>';
        } else {
            out += u"/>";
        }
        break;
    case XML_NODE_PI:
        if (open)
            ThrowInvalidType();
        out += u"<?";
        out += m_name;
        attributes();
        out += u"?>";
        break;
    case XML_NODE_COMMENT:
        if (open)
            ThrowInvalidType();
        out += u"<!--";
        out += m_name;
        out += u"-->";
        break;
    case XML_NODE_DOCTYPE:
        if (open)
            ThrowInvalidType();
        out += u"<!DOCTYPE ";
        out += m_name;
        out += u'>';
        break;
    default:
        throw Vantrel::Exception(Vantrel::ERROR_NEVERHERE);
    }
    m_type = 0;
    m_name.Clear();
    m_attributes.RemoveAll();
    m_text.Clear();
    Write(out);
}

void VXmlWriter::OpenChildren() {
    if (m_type == 0)
        ThrowInvalidNode();
    if (m_type != XML_NODE_ELEMENT)
        ThrowInvalidType();
    String* name = new String(m_name);
    m_open.Add(name);
    try {
        WritePending(true);
    } catch (...) {
        m_open.RemoveLast();
        throw;
    }
}

void VXmlWriter::EndElement() {
    const unsigned int count = m_open.GetCount();
    if (count == 0)
        ThrowInvalidNode();
    WritePending(false);
    const String name = *m_open.Get(count - 1);
    m_open.RemoveLast();
    Write(u"</" + name + u">");
}

void VXmlWriter::StartElement(const char16_t* name, const char16_t* text) {
    WritePending(false);
    const String trimmed = String(name).Trim();
    if (trimmed.IsEmpty())
        ThrowInvalidNode();
    m_type = XML_NODE_ELEMENT;
    m_name = trimmed;
    if (text)
        m_text = Vantrel::EncodeTextW(text, Vantrel::TextKind::Xml);
}

void VXmlWriter::StartNode(int type, const char16_t* name) {
    WritePending(false);
    if (type != XML_NODE_ELEMENT && type != XML_NODE_PI && type != XML_NODE_COMMENT &&
        type != XML_NODE_DOCTYPE)
        ThrowInvalidType();
    const String trimmed = String(name).Trim();
    if (trimmed.IsEmpty())
        ThrowInvalidNode();
    if (type == XML_NODE_PI && trimmed.EqualsText(u"xml")) {
        const char16_t* encoding = EncodingName(); // first, so that a failure leaves nothing
        m_type = type;
        m_name = trimmed;
        SetAttribute(u"version", u"1.0");
        if (*encoding)
            SetAttribute(u"encoding", encoding);
        return;
    }
    m_type = type;
    m_name = trimmed;
}

void VXmlWriter::WriteDocument(const VXmlDocument& document) {
    WritePending(false);
    if (m_open.GetCount() > 0) {
        Write(document.GetXmlText());
        return;
    }
    VXmlDocument copy(document);
    while (copy.FindNext(XML_NODE_PI))
        if (copy.GetName().EqualsText(u"xml"))
            copy.SetAttribute(u"encoding", EncodingName());
    Write(copy.GetXmlText());
}

int VXmlWriter::AddElement(const char16_t* name, const char16_t* text) {
    StartElement(name, text);
    return 0;
}

int VXmlWriter::AddNode(int type, const char16_t* text) {
    StartNode(type, text);
    return 0;
}

int VXmlWriter::AddDocument(const VXmlDocument& document) {
    WriteDocument(document);
    return 0;
}

bool VXmlWriter::RemoveAttribute(const char16_t* name) {
    if (m_type == 0)
        ThrowInvalidNode();
    for (unsigned int i = 0; i < m_attributes.GetCount(); ++i) {
        if (m_attributes.Get(i)->name.EqualsText(name ? name : u"")) {
            m_attributes.RemoveAt(i);
            return true;
        }
    }
    return false;
}

void VXmlWriter::SetIntAttribute(const char16_t* name, int value) {
    SetAttribute(name, String(value, 10).GetText());
}

void VXmlWriter::SetAttribute(const char16_t* name, const char16_t* value) {
    if (m_type == 0)
        ThrowInvalidNode();
    if (m_type != XML_NODE_ELEMENT && m_type != XML_NODE_PI)
        ThrowInvalidType();
    const String escaped = Vantrel::EncodeTextW(value ? value : u"", Vantrel::TextKind::Xml);
    for (unsigned int i = 0; i < m_attributes.GetCount(); ++i) {
        Attribute* a = m_attributes.Get(i);
        if (a->name.EqualsText(name ? name : u"")) {
            a->value = escaped;
            return;
        }
    }
    m_attributes.Add(new Attribute{String(name), escaped});
}

void VXmlWriter::SetText(const char16_t* text, bool asCData) {
    if (m_type == 0)
        ThrowInvalidNode();
    if (m_type != XML_NODE_ELEMENT)
        ThrowInvalidType();
    const String value(text);
    if (!asCData) {
        m_text = Vantrel::EncodeTextW(value, Vantrel::TextKind::Xml);
        return;
    }
    unsigned int position;
    if (value.Find(u"]]>", position))
        throw VXMLException(XML_ERROR_CDATA, u"CDATA cannot contain ']]>'");
    m_text = u"<![CDATA[" + VXmlDocument::XmlCharactersOf(value) + u"]]>";
}
