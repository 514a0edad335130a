/*
 * Connects the report page modules to the report code: an operation value selects one method of
 * the page interface, which gets the request's module context and may fill in the next page. It
 * also writes the small PDF that answers a refused download, sending the document's output to the
 * response through a stream adapter.
 */
#include "pages/periphery/VReportModules.h"

#include "app/VModuleContext.h"
#include "base/TextEncoding.h"
#include "base/VOutputStream.h"
#include "pages/host/IAdminModuleHost.h"
#include "pages/periphery/IReportPages.h"
#include "pages/periphery/VReportPages.h"
#include "reporting/pdf/VPdfDocument.h"

using Vantrel::String;

namespace VReportModules {

namespace {

// Passes what the PDF document writes straight on to the response, holding nothing back, so Flush
// has nothing to do. The module context must outlive it.
class ModuleSink : public VOutputStream {
public:
    explicit ModuleSink(VModuleContext& module) : m_module(module) {}
    // Sends one byte, the low one: u'A' (0x0041) goes out as 0x41. Text beyond single bytes
    // belongs in WriteText, which encodes as UTF-8.
    void WriteChar(char16_t c) override {
        const char byte = static_cast<char>(c);
        m_module.WriteOutput(std::string_view(&byte, 1));
    }
    void WriteBytes(const void* data, unsigned int count) override {
        m_module.WriteOutput(std::string_view(static_cast<const char*>(data), count));
    }
    void WriteText(const Vantrel::StringT<char16_t>& text) override {
        m_module.WriteOutput(Vantrel::WideToUtf8(text).GetText());
    }
    void Flush() override {}

private:
    VModuleContext& m_module;
};

} // namespace

String RefusePdf(IAdminModuleHost& host) {
    if (VModuleContext* context = host.GetModuleContext()) {
        VPdfDocument document;
        document.NewPage().BeginText(16).ShowText(String(u"Permission denied."));
        ModuleSink sink(*context);
        document.Write(sink);
    }
    return String();
}

IReportPages& GetReportPages() {
    // Built on the first call and shared by all later requests, so it should hold no state of a
    // single request.
    static VReportPages reports;
    return reports;
}

String Run(IAdminModuleHost& host, IReportPages& reports, Operation operation) {
    VModuleContext* context = host.GetModuleContext();
    if (!context)
        return String();
    String nextPage;
    switch (operation) {
    case Operation::Open:
        reports.OpenReportPage(*context, nextPage);
        break;
    case Operation::Prepare:
        reports.PrepareReportPage(*context, nextPage);
        break;
    case Operation::Run:
        reports.RunReportPage(*context, nextPage);
        break;
    case Operation::Pdf:
        reports.PdfReportPage(*context, nextPage);
        break;
    case Operation::CheckFilters:
        reports.CheckReportFiltersPage(*context, nextPage);
        break;
    case Operation::UpdateUserReport:
        reports.UpdateUserReportPage(*context, nextPage);
        break;
    case Operation::CsvPreamble:
        reports.WriteCsvPreamble(*context, nextPage);
        break;
    }
    return nextPage;
}

} // namespace VReportModules
