// Writes PDF documents into bytes and checks them with Debian's PDF tools (qpdf, pdfinfo,
// pdftotext) run on a file in a temporary folder.
#pragma once

#include "base/VOutputStream.h"
#include "reporting/pdf/VPdfDocument.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

// Collects output in memory so that a test can compare it byte by byte.
class ByteSink : public VOutputStream {
public:
    // Only the low byte is kept: U+20AC would become 0xAC. Text must therefore already be in code
    // page bytes when it gets here.
    void WriteChar(char16_t c) override { bytes.push_back(static_cast<char>(c)); }
    void WriteBytes(const void* data, unsigned int count) override {
        bytes.append(static_cast<const char*>(data), count);
    }
    void WriteText(const Vantrel::StringT<char16_t>& text) override {
        for (unsigned int i = 0; i < text.GetLength(); ++i)
            WriteChar(text[i]);
    }
    void Flush() override {}

    std::string bytes;
};

inline std::string Written(const VPdfDocument& document) {
    ByteSink sink;
    document.Write(sink);
    return sink.bytes;
}

// The status stays -1 when the tool could not be started, so a check for 0 fails.
struct ToolResult {
    int status = -1;
    std::string output;
};

class PdfFile {
public:
    explicit PdfFile(const std::string& bytes) {
        // mkdtemp overwrites the X characters in place, so this must be a writable array.
        char folder[] = "/tmp/zq-pdf.XXXXXX";
        m_folder = mkdtemp(folder);
        m_path = m_folder + "/report.pdf";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a tool opens it.
        std::ofstream(m_path, std::ios::binary) << bytes;
    }
    ~PdfFile() { std::filesystem::remove_all(m_folder); }

    const std::string& Path() const { return m_path; }
    // The tool's standard output (and errors) and its exit status.
    ToolResult Run(const std::string& command, const std::string& after = "") const {
        ToolResult result;
        // Arguments in "after" follow the path, as pdftotext needs for its "-" output.
        FILE* pipe = popen((command + " '" + m_path + "'" + after + " 2>&1").c_str(), "r");
        if (!pipe)
            return result;
        char chunk[4096];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
            result.output.append(chunk, n);
        // This is the wait status, where exit code 3 reads as 768; 0 still means success.
        result.status = pclose(pipe);
        return result;
    }
    ToolResult Check() const { return Run("qpdf --check"); }
    ToolResult Info() const { return Run("pdfinfo"); }
    std::string Text() const { return Run("pdftotext -layout -enc UTF-8", " -").output; }

private:
    std::string m_folder;
    std::string m_path;
};
