#include "reporting/pdf/VPdfDocument.h"

#include "base/Exception.h"
#include "base/VOutputStream.h"

#include <atomic>
#include <cstdio>

namespace {

// Font numbers are unique in the process, so that fonts of different documents never share a
// resource name; taken by any report thread.
std::atomic<int> g_fontCounter{0};

std::string Decimal(const char* format, long long value) {
    char text[32];
    const int n = std::snprintf(text, sizeof text, format, value);
    return std::string(text, static_cast<size_t>(n));
}

} // namespace

void VPdfStream::Write(VPdfSink& sink) const {
    m_dictionary.Set("Length", &m_document.NewInteger(static_cast<int32_t>(DataLength())));
    m_dictionary.Write(sink);
    sink.Write("stream\r\n");
    WriteData(sink);
    sink.Write("\r\nendstream");
}

size_t VPdfStream::Length() const {
    return m_dictionary.Length() + DataLength() + 19;
}

void VPdfBlock::Write(VPdfSink& sink) const {
    sink.Write(Prefix());
    for (const VPdfObject* item : m_items) {
        item->Write(sink);
        sink.Write(" ");
    }
    sink.Write(Suffix());
}

size_t VPdfBlock::Length() const {
    size_t length = Prefix().size() + Suffix().size();
    for (const VPdfObject* item : m_items)
        length += item->Length() + 1;
    return length;
}

VPdfDocument& VPdfBlock::Document() const {
    return m_page.GetDocument();
}

void VPdfBlock::AddIntegers(std::initializer_list<int> values) {
    for (int value : values)
        Add(&Document().NewInteger(value));
}

void VPdfBlock::AddOperator(std::string_view op) {
    Add(&Document().NewOperator(op));
}

void VPdfBlock::SelectFont(const VPdfFont& font, int size) {
    Add(&font.GetResourceName());
    AddIntegers({size});
    AddOperator("Tf");
}

void VPdfBlock::SetFont(int size, int weight) {
    SelectFont(m_page.UseFont(weight), size);
}

void VPdfBlock::SetLeading(int leading) {
    AddIntegers({leading});
    AddOperator("TL");
}

void VPdfBlock::SetTextMatrix(int x, int y) {
    AddIntegers({1, 0, 0, 1, x, y});
    AddOperator("Tm");
}

void VPdfBlock::ShowText(const Vantrel::String& text) {
    Add(&Document().NewString(text));
    AddOperator("Tj");
}

void VPdfBlock::ShowTextAt(int x, int y, const Vantrel::String& text) {
    SetTextMatrix(x, y);
    ShowText(text);
}

void VPdfBlock::ShowLine(const Vantrel::String& text) {
    ShowText(text);
    AddOperator("T*");
}

void VPdfBlock::SetLineCap(int cap) {
    AddIntegers({cap});
    AddOperator("J");
}

void VPdfBlock::SetLineWidth(double width) {
    Add(&Document().NewReal(width));
    AddOperator("w");
}

void VPdfBlock::SetStrokeColor(uint32_t colour) {
    for (int shift : {0, 8, 16})
        Add(&Document().NewReal(((colour >> shift) & 255) / 255.0));
    AddOperator("RG");
}

void VPdfBlock::DrawLine(int x1, int y1, int x2, int y2) {
    AddIntegers({x1, y1});
    AddOperator("m");
    AddIntegers({x2, y2});
    AddOperator("l");
    AddOperator("S");
}

VPdfTextBlock::VPdfTextBlock(VPdfPage& page, int size) : VPdfBlock(page) {
    SelectFont(page.UseFont(400), size);
    SetLeading(size * 125 / 100);
}

size_t VPdfContentStream::DataLength() const {
    size_t length = 0;
    for (const auto& block : m_blocks)
        length += block->Length();
    return length;
}

void VPdfContentStream::WriteData(VPdfSink& sink) const {
    for (const auto& block : m_blocks)
        block->Write(sink);
}

VPdfBlock& VPdfContentStream::Append(std::unique_ptr<VPdfBlock> block) {
    m_blocks.push_back(std::move(block));
    return *m_blocks.back();
}

VPdfFont::VPdfFont(VPdfDocument& document, std::string_view baseName, std::string_view subtype,
                   int weight)
    : m_resourceName("Font" + std::to_string(g_fontCounter.fetch_add(1))),
      m_object(document.MakeIndirect(m_dictionary)) {
    std::string base(baseName);
    if (weight == 700)
        base += "-Bold";
    m_dictionary.Set("Type", &document.NewName("Font"));
    m_dictionary.Set("BaseFont", &document.NewName(base));
    m_dictionary.Set("Subtype", &document.NewName(subtype));
    m_dictionary.Set("Encoding", &document.NewName("WinAnsiEncoding"));
}

VPdfPage::VPdfPage(VPdfDocument& document, int width, int height)
    : m_document(document), m_width(width), m_height(height), m_contents(document, *this),
      m_object(&document.MakeIndirect(m_dictionary)) {
    const VPdfIndirectObject& contents = document.MakeIndirect(m_contents);
    m_dictionary.Set("Type", &document.NewName("Page"));
    m_dictionary.Set("Parent", &document.GetPageTreeReference());
    m_dictionary.Set("Contents", &contents.GetReference());
    m_dictionary.Set("MediaBox", &document.NewIntegerArray(0, 0, width, height));
    m_resources.Set("Font", &m_fonts);
    m_resources.Set("ProcSet", &document.NewArray({&document.NewName("PDF")}));
    m_dictionary.Set("Resources", &m_resources);
}

VPdfTextBlock& VPdfPage::BeginText(int size) {
    auto& block = static_cast<VPdfTextBlock&>(
        m_contents.Append(std::make_unique<VPdfTextBlock>(*this, size)));
    block.SetTextMatrix(72, m_height - 72);
    return block;
}

VPdfGraphicsBlock& VPdfPage::NewGraphics() {
    return static_cast<VPdfGraphicsBlock&>(
        m_contents.Append(std::make_unique<VPdfGraphicsBlock>(*this)));
}

const VPdfFont& VPdfPage::UseFont(int weight) {
    const VPdfFont& font = m_document.GetFont(weight);
    m_fonts.Set(font.GetResourceName().GetName(), &font.GetObject().GetReference());
    return font;
}

VPdfDocument::VPdfDocument()
    : m_catalog(NewDictionary()), m_pageTree(NewDictionary()), m_kids(NewArray({})),
      m_count(&NewInteger(0)) {
    MakeIndirect(m_catalog);
    const VPdfIndirectObject& tree = MakeIndirect(m_pageTree);
    m_catalog.Set("Type", &NewName("Catalog"));
    m_pageTree.Set("Type", &NewName("Pages"));
    m_pageTree.Set("Kids", &m_kids);
    m_pageTree.Set("Count", m_count);
    m_catalog.Set("Pages", &tree.GetReference());
}

VPdfDocument::~VPdfDocument() = default;

template <typename T, typename... Args>
T& VPdfDocument::Own(Args&&... args) {
    auto object = std::make_unique<T>(std::forward<Args>(args)...);
    T& result = *object;
    m_owned.push_back(std::move(object));
    return result;
}

void VPdfDocument::SetPageSize(int width, int height) {
    m_pageWidth = width;
    m_pageHeight = height;
}

VPdfPage& VPdfDocument::NewPage() {
    GetFont(400);
    m_pages.push_back(std::make_unique<VPdfPage>(*this, m_pageWidth, m_pageHeight));
    VPdfPage& page = *m_pages.back();
    m_pageTree.Set("Count", m_count = &NewInteger(static_cast<int32_t>(m_pages.size())));
    m_kids.Add(&page.GetObject().GetReference());
    return page;
}

const VPdfFont& VPdfDocument::GetFont(int weight) {
    auto found = m_fonts.find(weight);
    if (found != m_fonts.end())
        return *found->second;
    return CreateFont("Helvetica", "TrueType", weight);
}

const VPdfFont& VPdfDocument::CreateFont(std::string_view baseName, std::string_view subtype,
                                         int weight) {
    auto font = std::make_unique<VPdfFont>(*this, baseName, subtype, weight);
    VPdfFont& result = *font;
    m_fonts[weight] = std::move(font);
    return result;
}

VPdfDictionary& VPdfDocument::NewDictionary() {
    return Own<VPdfDictionary>();
}

const VPdfName& VPdfDocument::NewName(std::string_view text) {
    return Own<VPdfName>(text);
}

const VPdfNumber& VPdfDocument::NewInteger(int32_t value) {
    return Own<VPdfNumber>(value);
}

const VPdfNumber& VPdfDocument::NewReal(double value) {
    return Own<VPdfNumber>(value);
}

const VPdfString& VPdfDocument::NewString(const Vantrel::String& text) {
    return Own<VPdfString>(std::u16string_view(text.GetText(), text.GetLength()));
}

const VPdfOperator& VPdfDocument::NewOperator(std::string_view text) {
    return Own<VPdfOperator>(text);
}

VPdfArray& VPdfDocument::NewArray(std::initializer_list<const VPdfObject*> elements) {
    VPdfArray& array = Own<VPdfArray>();
    for (const VPdfObject* element : elements)
        array.Add(element);
    return array;
}

VPdfArray& VPdfDocument::NewIntegerArray(int a, int b, int c, int d) {
    return NewArray({&NewInteger(a), &NewInteger(b), &NewInteger(c), &NewInteger(d)});
}

VPdfIndirectObject& VPdfDocument::MakeIndirect(const VPdfObject& object) {
    auto& indirect = Own<VPdfIndirectObject>(static_cast<int>(m_numbered.size()) + 1, object);
    m_numbered.push_back(&indirect);
    return indirect;
}

void VPdfDocument::Write(VOutputStream& out) const {
    VPdfSink sink(out);
    static constexpr char kHeader[] = "%PDF-1.4\r%\xC3\xBE\r\n";
    sink.Write(kHeader);
    std::vector<size_t> offsets;
    offsets.reserve(m_numbered.size());
    size_t offset = sizeof kHeader - 1;
    for (const VPdfIndirectObject* object : m_numbered) {
        object->Write(sink);
        offsets.push_back(offset);
        offset += object->Length();
    }
    const long long count = static_cast<long long>(m_numbered.size()) + 1;
    sink.Write("xref\r\n");
    sink.Write(Decimal("0 %lld\r\n", count));
    sink.Write("0000000000 65535 f\r\n");
    for (size_t entry : offsets)
        sink.Write(Decimal("%0.10lld 00000 n\r\n", static_cast<long long>(entry)));
    sink.Write("trailer\r\n<</Root ");
    sink.Write(m_numbered.front()->GetReference().GetText());
    sink.Write(Decimal(" /Size %lld >>", count));
    sink.Write(Decimal("\r\nstartxref\r\n%lld\r\n", static_cast<long long>(offset)));
    sink.Write("%%EOF");
    sink.Flush();
}
