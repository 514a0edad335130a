// One MIME part of a message: its content type, transfer encoding, charset, body, file name
// and child parts. The parts of a message live in the message's part table; a part refers to
// its children by their table indexes.
#pragma once

#include "base/StringT.h"
#include "base/VPointerArray.h"

class VMimeMessage;

// The transfer encodings a part may carry; the numbers index the encodings table.
namespace MimeEncoding {
constexpr int None = 0; // no header is written and the body is sent as it is
constexpr int QuotedPrintable = 1;
constexpr int Base64 = 2;
constexpr int SevenBit = 3;
} // namespace MimeEncoding

class VMimePart {
public:
    explicit VMimePart(VMimeMessage* message);
    VMimePart(const VMimePart&) = delete;
    VMimePart& operator=(const VMimePart&) = delete;
    virtual ~VMimePart() = default;

    VMimeMessage* GetMessage() const { return m_message; }

    Vantrel::NarrowString GetContentType() const { return m_contentType; }
    // A blank text stores "text/plain"; any other text is stored as given.
    void SetContentType(const Vantrel::NarrowString& contentType);
    int GetEncoding() const { return m_encoding; }
    void SetEncoding(int encoding) { m_encoding = encoding; }
    Vantrel::NarrowString GetCharset() const { return m_charset; }
    void SetCharset(const Vantrel::NarrowString& charset) { m_charset = charset; }
    // Outgoing: the content before transfer encoding. Received: the text as it arrived,
    // still transfer-encoded (see DecodeBody).
    const Vantrel::NarrowString& GetBody() const { return m_body; }
    void SetBody(const Vantrel::NarrowString& body) { m_body = body; }
    Vantrel::String GetFileName() const { return m_fileName; }
    void SetFileName(const Vantrel::String& fileName) { m_fileName = fileName; }
    // A part with a file name is an attachment.
    bool IsAttachment() const { return !m_fileName.IsEmpty(); }

    // The body with its transfer encoding undone (quoted-printable or base64); the bytes as
    // they are for the other encodings. A received quoted-printable body loses the line ends
    // at its very end first: they belong to the delimiter after it, and the content's own line
    // breaks travel escaped.
    Vantrel::NarrowString DecodeBody() const;

    unsigned int GetChildCount() const { return m_children.GetCount(); }
    // The table index of the i-th child; ERROR_OUTOFRANGE outside the children.
    unsigned int GetChildIndex(unsigned int i) const { return m_children.GetWord(i); }
    // Creates a part in the message's table and appends it to the children; returns its
    // position among the children (the argument of GetPart).
    unsigned int AddPart();
    // The i-th child; ERROR_OUTOFRANGE outside the children or for a stale table index.
    VMimePart& GetPart(unsigned int i) const;

    // A boundary for the children's delimiters that occurs in no body of this part or below;
    // empty for a part without children.
    Vantrel::NarrowString MakeBoundary() const;

    // Reads one received part (its header lines and body) and its children, recursively,
    // creating the children in the message's table. Always true.
    bool SetFromText(const Vantrel::NarrowString& text);

private:
    bool BodyOccursBelow(const Vantrel::NarrowString& text, unsigned int depth) const;
    void ParseText(const Vantrel::NarrowString& text, unsigned int depth);

    VMimeMessage* m_message;
    Vantrel::NarrowString m_contentType;
    int m_encoding = MimeEncoding::QuotedPrintable;
    Vantrel::NarrowString m_charset;
    VCellArray<unsigned int> m_children;
    Vantrel::NarrowString m_body;
    Vantrel::String m_fileName;
};
