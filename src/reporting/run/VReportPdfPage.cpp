/*
 * Runs the report's work and answers its failures with a short PDF of error texts in the report's
 * language keys. GeneratePdfReport sets the output format and hands the run to AnswerPdf as a
 * callback; AnswerPdf catches what it throws, and WriteListing prints the chosen lines to a new
 * byte sink of the same context.
 */
#include "reporting/run/VReportPdfPage.h"

#include "base/VException.h"
#include "base/VOutputStream.h"
#include "data/sources/VDSException.h"
#include "reporting/IReportSession.h"
#include "reporting/VReportContext.h"
#include "reporting/output/VReportPdfWriter.h"
#include "reporting/pdf/VPdfDocument.h"
#include "reporting/pdf/VPdfPlainListing.h"
#include "reporting/run/VReportRun.h"

using Vantrel::String;

namespace {

// The database connection was lost.
constexpr uint16_t kConnectionLost = 158;

void WriteListing(VReportContext& context, std::initializer_list<String> lines) {
    VPdfDocument document;
    VPdfPlainListing listing;
    for (const String& line : lines)
        listing.AddLine(line);
    listing.Print(document);
    document.Write(*CreateReportByteSink(context));
}

} // namespace

void AnswerPdf(VReportContext& context, const std::function<void()>& work) {
    const auto text = [&context](const char16_t* key) {
        return context.GetReportText(String(key));
    };
    try {
        work();
    } catch (const Vantrel::Database::VDSException& e) {
        // Described before the code is tested, so a lost connection goes through DescribeFailure
        // as well, though its text is not shown then. This handler must stand before the one for
        // Vantrel::Exception, since handlers are tried in order.
        const String described = context.GetSession().DescribeFailure(e);
        if (e.GetCode() == kConnectionLost)
            WriteListing(context, {text(u"Error.Server"), text(u"Error.ServerConnectionLost"),
                                   text(u"Error.ContactAdministrator")});
        else
            WriteListing(context, {text(u"Error.Server"), described});
    } catch (const Vantrel::Exception& e) {
        WriteListing(context, {text(u"Error.Server"), context.GetSession().DescribeFailure(e)});
    } catch (...) {
        // Here there is no exception object to describe, so fixed texts are shown.
        VPdfDocument document;
        VPdfTextBlock& lines = document.NewPage().BeginText(14);
        lines.ShowLine(text(u"Error.Server"));
        lines.ShowLine(text(u"Error.Unknown"));
        document.Write(*CreateReportByteSink(context));
    }
}

String GeneratePdfReport(VReportContext& context, VReportSlots& slots) {
    // This module answers PDF only, whatever format the page variables name.
    context.SetReportVariable(String(u"outputformat"), String(u"pdf"));
    AnswerPdf(context, [&] { GenerateReportDirect(context, slots); });
    return String();
}
