// A PDF 1.4 document built in memory (catalog, page tree, pages, fonts, content streams) and
// written once, in one pass, straight onto an output stream: header, the numbered objects in
// number order, the cross-reference table and the trailer.
#pragma once

#include "base/StringT.h"
#include "reporting/pdf/VPdfObject.h"

#include <map>
#include <memory>
#include <vector>

class VOutputStream;
class VPdfDocument;
class VPdfPage;

// A stream: its dictionary, "stream", the data, "endstream". The "Length" entry is set when the
// stream is written.
class VPdfStream : public VPdfObject {
public:
    explicit VPdfStream(VPdfDocument& document) : m_document(document) {}
    void Write(VPdfSink& sink) const override;
    size_t Length() const override;
    virtual size_t DataLength() const = 0;
    virtual void WriteData(VPdfSink& sink) const = 0;

protected:
    VPdfDocument& m_document;

private:
    mutable VPdfDictionary m_dictionary;
};

// A sequence of page-content items between a fixed prefix and suffix, each item followed by a
// space. The items are objects of the document.
class VPdfBlock : public VPdfObject {
public:
    void Write(VPdfSink& sink) const override;
    size_t Length() const override;
    virtual std::string_view Prefix() const = 0;
    virtual std::string_view Suffix() const = 0;

    void SelectFont(const class VPdfFont& font, int size);
    void SetFont(int size, int weight);
    void SetLeading(int leading);
    void SetTextMatrix(int x, int y);
    void ShowText(const Vantrel::String& text);
    void ShowTextAt(int x, int y, const Vantrel::String& text);
    // Shows the text and moves to the next line.
    void ShowLine(const Vantrel::String& text);
    void SetLineCap(int cap);
    void SetLineWidth(double width);
    // colour: 0x00BBGGRR.
    void SetStrokeColor(uint32_t colour);
    void DrawLine(int x1, int y1, int x2, int y2);

protected:
    explicit VPdfBlock(VPdfPage& page) : m_page(page) {}
    VPdfDocument& Document() const;
    void Add(const VPdfObject* item) { m_items.push_back(item); }
    void AddIntegers(std::initializer_list<int> values);
    void AddOperator(std::string_view op);

private:
    VPdfPage& m_page;
    std::vector<const VPdfObject*> m_items;
};

// "BT " ... "ET ": starts with the regular font at its size, a leading of 125 % and a text
// matrix one inch from the top left.
class VPdfTextBlock : public VPdfBlock {
public:
    VPdfTextBlock(VPdfPage& page, int size);
    std::string_view Prefix() const override { return "BT "; }
    std::string_view Suffix() const override { return "ET "; }
};

// "q " ... "Q ".
class VPdfGraphicsBlock : public VPdfBlock {
public:
    explicit VPdfGraphicsBlock(VPdfPage& page) : VPdfBlock(page) {}
    std::string_view Prefix() const override { return "q "; }
    std::string_view Suffix() const override { return "Q "; }
};

// A page's content: its blocks in order (owned).
class VPdfContentStream : public VPdfStream {
public:
    VPdfContentStream(VPdfDocument& document, VPdfPage& page)
        : VPdfStream(document), m_page(page) {}
    size_t DataLength() const override;
    void WriteData(VPdfSink& sink) const override;
    VPdfBlock& Append(std::unique_ptr<VPdfBlock> block);

private:
    VPdfPage& m_page;
    std::vector<std::unique_ptr<VPdfBlock>> m_blocks;
};

// A Helvetica font (bold for weight 700) in WinAnsiEncoding, named "Font" and a number that
// is unique in the process.
class VPdfFont {
public:
    VPdfFont(VPdfDocument& document, std::string_view baseName, std::string_view subtype,
             int weight);
    const VPdfName& GetResourceName() const { return m_resourceName; }
    const VPdfIndirectObject& GetObject() const { return m_object; }

private:
    VPdfDictionary m_dictionary;
    VPdfName m_resourceName;
    VPdfIndirectObject& m_object;
};

class VPdfPage {
public:
    VPdfPage(VPdfDocument& document, int width, int height);
    VPdfPage(const VPdfPage&) = delete;
    VPdfPage& operator=(const VPdfPage&) = delete;

    VPdfTextBlock& BeginText(int size);
    VPdfGraphicsBlock& NewGraphics();
    // The document's font of the weight, entered in the page's resources.
    const VPdfFont& UseFont(int weight);
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    VPdfDocument& GetDocument() const { return m_document; }
    const VPdfIndirectObject& GetObject() const { return *m_object; }

private:
    VPdfDocument& m_document;
    int m_width, m_height;
    VPdfDictionary m_dictionary;
    VPdfDictionary m_resources;
    VPdfDictionary m_fonts;
    VPdfContentStream m_contents;
    VPdfIndirectObject* m_object;
};

class VPdfDocument {
public:
    VPdfDocument();
    virtual ~VPdfDocument();
    VPdfDocument(const VPdfDocument&) = delete;
    VPdfDocument& operator=(const VPdfDocument&) = delete;

    // The size in points of pages made from now on.
    void SetPageSize(int width, int height);
    int GetPageWidth() const { return m_pageWidth; }
    int GetPageHeight() const { return m_pageHeight; }
    VPdfPage& NewPage();
    size_t GetPageCount() const { return m_pages.size(); }
    VPdfPage& GetPage(size_t index) const { return *m_pages[index]; }
    // The document's font of the weight (400 regular, 700 bold), made on first use.
    const VPdfFont& GetFont(int weight);
    const VPdfFont& CreateFont(std::string_view baseName, std::string_view subtype, int weight);

    // Objects owned by the document.
    VPdfDictionary& NewDictionary();
    const VPdfName& NewName(std::string_view text);
    const VPdfNumber& NewInteger(int32_t value);
    const VPdfNumber& NewReal(double value);
    const VPdfString& NewString(const Vantrel::String& text);
    const VPdfOperator& NewOperator(std::string_view text);
    VPdfArray& NewArray(std::initializer_list<const VPdfObject*> elements);
    VPdfArray& NewIntegerArray(int a, int b, int c, int d);
    const VPdfReference& GetPageTreeReference() const { return m_numbered[1]->GetReference(); }
    // Gives the object the next number.
    VPdfIndirectObject& MakeIndirect(const VPdfObject& object);

    // Writes the whole document; errors of the stream pass to the caller.
    void Write(VOutputStream& out) const;

private:
    template <typename T, typename... Args>
    T& Own(Args&&... args);

    std::vector<std::unique_ptr<VPdfObject>> m_owned;
    std::vector<VPdfIndirectObject*> m_numbered;
    std::vector<std::unique_ptr<VPdfPage>> m_pages;
    std::map<int, std::unique_ptr<VPdfFont>> m_fonts;
    int m_pageWidth = 612;
    int m_pageHeight = 792;
    VPdfDictionary& m_catalog;
    VPdfDictionary& m_pageTree;
    VPdfArray& m_kids;
    const VPdfNumber* m_count;
};
