/*
 * Exercises the PDF writer first as bytes and then through external tools. Documents are built
 * from pages, text blocks and graphics blocks, turned into a string by Written, and compared with
 * expected bytes or fragments; PdfFile then has qpdf and the pdfinfo and pdftotext tools read the
 * same bytes. Small documents are compared whole, while ExpectConsistent recomputes the offsets
 * and lengths of a larger one. Font resource names differ from document to document, so expected
 * text takes the name from the document instead of spelling out a number.
 */
#include "reporting/pdf/PdfFileCheck.h"
#include "reporting/pdf/VPdfDocument.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

using Vantrel::String;

namespace {

// Every cross-reference entry points at its object's header, startxref at the table, and each
// stream's Length is the count of bytes between "stream\r\n" and "\r\nendstream".
void ExpectConsistent(const std::string& pdf) {
    // The search includes the preceding "endobj" because "startxref" also ends in "xref". Adding 8
    // steps over "endobj\r\n" and lands on the "x" of the table.
    const size_t xref = pdf.rfind("endobj\r\nxref\r\n") + 8;
    ASSERT_NE(xref, std::string::npos);
    std::smatch match;
    const std::string tail = pdf.substr(xref);
    ASSERT_TRUE(std::regex_search(tail, match, std::regex("^xref\r\n0 (\\d+)\r\n")));
    const int count = std::stoi(match[1]);
    // A table entry is exactly 20 bytes: 10 digits, a space, 5 digits, a space, a letter and CR
    // LF. The extra 20 skips the entry of object 0, which is free and has no header to point at.
    size_t entry = xref + match.length(0) + 20;
    for (int n = 1; n < count; ++n, entry += 20) {
        const size_t offset = std::stoul(pdf.substr(entry, 10));
        // The compared length is the digits of the number plus 6 for " 0 obj", so object 12
        // compares 8 bytes.
        EXPECT_EQ(pdf.compare(offset, std::to_string(n).size() + 6, std::to_string(n) + " 0 obj"),
                  0)
            << "object " << n;
    }
    EXPECT_TRUE(pdf.ends_with("startxref\r\n" + std::to_string(xref) + "\r\n%%EOF"));
    const std::regex stream("/Length (\\d+) >>stream\r\n");
    for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), stream);
         it != std::sregex_iterator(); ++it) {
        // The match ends with the line break after "stream", so this is the first data byte.
        // Adding the declared Length must land on the 11 bytes of "\r\nendstream".
        const size_t start = static_cast<size_t>(it->position(0) + it->length(0));
        EXPECT_EQ(pdf.compare(start + std::stoul((*it)[1]), 11, "\r\nendstream"), 0);
    }
}

std::string FontName(const VPdfFont& font) {
    return std::string(font.GetResourceName().GetName());
}

} // namespace

TEST(PdfDocument, EmptyDocumentIsCatalogAndEmptyPageTree) {
    VPdfDocument document;
    // The offsets follow from the lengths: the header takes 14 bytes, object 1 takes 49 and object
    // 2 takes 52, which gives 14, 63 and the table at 115. A change to any byte before the table
    // shifts the numbers after it.
    const std::string expected = "%PDF-1.4\r%\xC3\xBE\r\n"
                                 "1 0 obj<</Pages 2 0 R /Type /Catalog >>\r\nendobj\r\n"
                                 "2 0 obj<</Count 0 /Kids [] /Type /Pages >>\r\nendobj\r\n"
                                 "xref\r\n0 3\r\n0000000000 65535 f\r\n"
                                 "0000000014 00000 n\r\n0000000063 00000 n\r\n"
                                 "trailer\r\n<</Root 1 0 R /Size 3 >>\r\nstartxref\r\n115\r\n%%EOF";
    EXPECT_EQ(Written(document), expected);
    PdfFile file(expected);
    EXPECT_EQ(file.Check().status, 0) << file.Check().output;
}

// The last-resort error document: one page, 14-point text, two lines.
TEST(PdfDocument, ErrorDocumentIsByteExact) {
    VPdfDocument document;
    VPdfTextBlock& text = document.NewPage().BeginText(14);
    text.ShowLine(u"Server error");
    text.ShowLine(u"Unknown error (a \\ b)");
    // Asking again for weight 400 must return the font the text block already uses. A second font
    // object would change the object count and break the comparison.
    const std::string font = FontName(document.GetFont(400));
    // The text starts 72 points below the top edge, 792 - 72 = 720. Parentheses and backslashes
    // are escaped because they delimit and escape PDF strings.
    const std::string content = "BT /" + font +
                                " 14 Tf 17 TL 1 0 0 1 72 720 Tm (Server error) Tj "
                                "T* (Unknown error \\(a \\\\ b\\)) Tj T* ET ";
    // The position in this list fixes the object number: index 0 is object 1, so the font is 3,
    // the page 4 and its content 5. The references inside the texts rely on that order.
    std::vector<std::string> objects = {
        "<</Pages 2 0 R /Type /Catalog >>", "<</Count 1 /Kids [4 0 R ] /Type /Pages >>",
        "<</BaseFont /Helvetica /Encoding /WinAnsiEncoding /Subtype /TrueType /Type /Font >>",
        "<</Contents 5 0 R /MediaBox [0 0 612 792 ] /Parent 2 0 R /Resources <</Font <</" + font +
            " 3 0 R >> /ProcSet [/PDF ] >> /Type /Page >>",
        "<</Length " + std::to_string(content.size()) + " >>stream\r\n" + content +
            "\r\nendstream"};
    std::string expected = "%PDF-1.4\r%\xC3\xBE\r\n";
    std::string xref = "xref\r\n0 6\r\n0000000000 65535 f\r\n";
    for (size_t i = 0; i < objects.size(); ++i) {
        char entry[32];
        // The size is taken before the object is appended, so it is the offset of that object's
        // header.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n\r\n", expected.size());
        xref += entry;
        expected += std::to_string(i + 1) + " 0 obj" + objects[i] + "\r\nendobj\r\n";
    }
    expected += xref + "trailer\r\n<</Root 1 0 R /Size 6 >>\r\nstartxref\r\n" +
                std::to_string(expected.size()) + "\r\n%%EOF";
    const std::string pdf = Written(document);
    EXPECT_EQ(pdf, expected);

    PdfFile file(pdf);
    const ToolResult check = file.Check();
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find("No syntax or stream encoding errors"), std::string::npos);
    const std::string shown = file.Text();
    EXPECT_NE(shown.find("Server error"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Unknown error (a \\ b)"), std::string::npos) << shown;
}

TEST(PdfDocument, PagesOfBothOrientationsAndBoldTextPassTheTools) {
    VPdfDocument document;
    document.NewPage().BeginText(12).ShowLine(u"Portrait");
    // The new size applies to pages made after this call; the first page must keep 612 x 792,
    // which the page sizes below confirm.
    document.SetPageSize(792, 612);
    VPdfPage& page = document.NewPage();
    VPdfTextBlock& text = page.BeginText(9);
    text.SetFont(10, 700);
    text.ShowTextAt(72, 500, u"Caf\u00e9 \u20ac 5 \u4e2d");
    VPdfGraphicsBlock& lines = page.NewGraphics();
    lines.SetLineCap(1);
    lines.SetLineWidth(1.5);
    lines.SetStrokeColor(0x7F7F7F);
    lines.DrawLine(72, 490, 720, 490);
    const std::string pdf = Written(document);
    ExpectConsistent(pdf);
    // On the landscape page the text starts at 612 - 72 = 540, so the start position follows the
    // height of the page.
    EXPECT_NE(pdf.find("1 0 0 1 72 540 Tm"), std::string::npos);
    EXPECT_NE(pdf.find("/MediaBox [0 0 792 612 ]"), std::string::npos);
    // Each colour byte is divided by 255: 0x7F is 127, and 127 / 255 prints as 0.498039.
    EXPECT_NE(pdf.find("1 J 1.500000 w 0.498039 0.498039 0.498039 RG 72 490 m 720 490 l S Q "),
              std::string::npos);
    EXPECT_NE(pdf.find("<</BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding /Subtype "
                       "/TrueType /Type /Font >>"),
              std::string::npos);
    // The euro sign is one byte of the code page; a character it cannot carry is "?".
    EXPECT_NE(pdf.find("(Caf\xE9 \x80 5 ?) Tj"), std::string::npos);

    PdfFile file(pdf);
    EXPECT_EQ(file.Check().status, 0) << file.Check().output;
    const std::string info = file.Info().output;
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +2\n"))) << info;
    const std::string sizes = file.Run("pdfinfo -f 1 -l 2").output;
    EXPECT_TRUE(std::regex_search(sizes, std::regex("Page +1 size: +612 x 792 pts"))) << sizes;
    EXPECT_TRUE(std::regex_search(sizes, std::regex("Page +2 size: +792 x 612 pts"))) << sizes;
    EXPECT_NE(file.Text().find("Café € 5 ?"), std::string::npos) << file.Text();
}

// Font names are unique across the documents of the process, whichever thread makes them.
TEST(PdfDocument, FontNumbersAreUniqueAcrossDocumentsAndThreads) {
    // The vector has its full size before the threads start, and thread t writes just slots 2t and
    // 2t + 1 (thread 3 writes 6 and 7), so no lock is needed.
    std::vector<std::string> names(16);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < 8; ++t)
        threads.emplace_back([&names, t] {
            VPdfDocument document;
            names[2 * t] = FontName(document.GetFont(400));
            names[2 * t + 1] = FontName(document.GetFont(700));
        });
    for (auto& thread : threads)
        thread.join();
    // std::unique only finds equal neighbours, so the names must be sorted first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());

    VPdfDocument first, second;
    const std::string a = FontName(first.GetFont(400));
    // The name is dropped; the call is here to use up a number. If the first document gets 17 and
    // 18, the second starts at 19, two above the first.
    FontName(first.GetFont(700));
    const std::string c = FontName(second.GetFont(400));
    EXPECT_EQ(std::stoi(c.substr(4)), std::stoi(a.substr(4)) + 2);
}
