// The objects of a PDF document: each writes its own text and knows its exact length without
// building that text, so that the cross-reference table needs no buffering of the file. Texts
// are held as the bytes they are written as (Windows-1252, one byte per character).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class VOutputStream;

// Collects the document's bytes and passes them on to the stream in large pieces.
class VPdfSink {
public:
    explicit VPdfSink(VOutputStream& out) : m_out(out) {}
    ~VPdfSink();
    VPdfSink(const VPdfSink&) = delete;
    VPdfSink& operator=(const VPdfSink&) = delete;

    void Write(std::string_view bytes);
    void Flush();

private:
    VOutputStream& m_out;
    std::string m_buffer;
};

class VPdfObject {
public:
    virtual ~VPdfObject() = default;
    virtual void Write(VPdfSink& sink) const = 0;
    // The number of bytes Write emits.
    virtual size_t Length() const = 0;

protected:
    VPdfObject() = default;
    VPdfObject(const VPdfObject&) = default;
    VPdfObject& operator=(const VPdfObject&) = default;
};

// A PDF object whose text is fixed when it is made (names, numbers, strings, operators,
// references).
class VPdfTextObject : public VPdfObject {
public:
    void Write(VPdfSink& sink) const override { sink.Write(m_text); }
    size_t Length() const override { return m_text.size(); }
    const std::string& GetText() const { return m_text; }

protected:
    explicit VPdfTextObject(std::string text) : m_text(std::move(text)) {}

private:
    std::string m_text;
};

// "/" and the name, not escaped.
class VPdfName : public VPdfTextObject {
public:
    explicit VPdfName(std::string_view name);
    // The name without its slash.
    std::string_view GetName() const { return std::string_view(GetText()).substr(1); }
};

// An integer ("%d") or a real ("%#f": six decimals, always a point).
class VPdfNumber : public VPdfTextObject {
public:
    explicit VPdfNumber(int32_t value);
    explicit VPdfNumber(double value);
};

// A string in parentheses; backslashes and parentheses escaped, characters the code page
// cannot carry written as "?".
class VPdfString : public VPdfTextObject {
public:
    explicit VPdfString(std::u16string_view text);
};

class VPdfOperator : public VPdfTextObject {
public:
    explicit VPdfOperator(std::string_view text) : VPdfTextObject(std::string(text)) {}
};

// "number generation R".
class VPdfReference : public VPdfTextObject {
public:
    VPdfReference(int number, int generation);
};

// "[" then each element and a space, then "]". Does not own its elements.
class VPdfArray : public VPdfObject {
public:
    void Add(const VPdfObject* element) { m_elements.push_back(element); }
    size_t GetCount() const { return m_elements.size(); }
    void Write(VPdfSink& sink) const override;
    size_t Length() const override;

private:
    std::vector<const VPdfObject*> m_elements;
};

// "<<" then key, space, value, space for each entry in key order (case ignored), then ">>".
// Holds copies of its keys; does not own its values.
class VPdfDictionary : public VPdfObject {
public:
    // Sets the entry, replacing one with an equal key.
    void Set(std::string_view key, const VPdfObject* value);
    const VPdfObject* Get(std::string_view key) const;
    void Write(VPdfSink& sink) const override;
    size_t Length() const override;

private:
    struct Entry {
        VPdfName key;
        const VPdfObject* value;
    };
    std::vector<Entry> m_entries;
};

// "n 0 obj", the wrapped object, "\r\nendobj\r\n". Does not own the wrapped object.
class VPdfIndirectObject : public VPdfObject {
public:
    VPdfIndirectObject(int number, const VPdfObject& object);
    int GetNumber() const { return m_number; }
    const VPdfReference& GetReference() const { return m_reference; }
    void Write(VPdfSink& sink) const override;
    size_t Length() const override;

private:
    int m_number;
    const VPdfObject& m_object;
    std::string m_header;
    VPdfReference m_reference;
};
