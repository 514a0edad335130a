// A report run: reads the rows of one report through a cursor in batches, turns each into
// report cells and hands them, through the grouping for grouped reports, to a writer. One run
// serves one request on its worker thread and owns everything it makes.
#pragma once

#include "base/StringT.h"
#include "reporting/output/VReportWriter.h"

#include <memory>

class VReportContext;
class VReportDefinition;
class VReportSlots;
class VSQLManualFetch;
class VSQLRowSet;

class VReportRun {
public:
    // Rows read from the cursor at a time.
    static constexpr int kBatchSize = 500;

    VReportRun(VReportContext& context, VReportSlots& slots);
    virtual ~VReportRun() = default;
    VReportRun(const VReportRun&) = delete;
    VReportRun& operator=(const VReportRun&) = delete;

    // generatereport: the report of the posted fields into page variables for the page
    // template. Returns the next page (always empty).
    Vantrel::String GenerateReport();
    // generatereport_directsend: the report of the page variables streamed to the response;
    // filter settings that do not pass their check set "_errorfield" and "_error" and stream
    // the message in place of the report.
    Vantrel::String GenerateReportDirect();

protected:
    // The writer of a run: mode 0 page variables, 1 the response; none for a format without
    // a writer. A test may stand its own writer in.
    virtual std::unique_ptr<VReportWriter> CreateWriter(const VReportDefinition& definition,
                                                        int mode, int formatCode,
                                                        const Vantrel::String& csvUnicode);

private:
    struct Counts {
        bool empty = true;
        int rows = 0;
        int lines = 0;
    };
    // Reads and writes the report; false when no report slot was free.
    bool Read(const VReportDefinition& definition, int mode, const Vantrel::String& outputFormat,
              const Vantrel::String& csvUnicode, Counts& counts);
    void WriteRowset(const VReportDefinition& definition, VSQLManualFetch& fetch, VSQLRowSet& rows);
    void Progress(const Vantrel::String& message, int lines, bool disable);
    void WriteMessage(const Vantrel::String& outputFormat, const Vantrel::String& key);
    void WriteNoDataPdf(const VReportDefinition& definition);

    VReportContext& m_context;
    VReportSlots& m_slots;
};

// A message in place of a report, in the output format: a one-page PDF, a table row of the
// HTML report, nothing for an XML rowset, the text itself for anything else.
void WriteReportMessage(VReportContext& context, const Vantrel::String& outputFormat,
                        const Vantrel::String& text);

// The page modules' bodies over a fresh run.
Vantrel::String GenerateReport(VReportContext& context, VReportSlots& slots);
Vantrel::String GenerateReportDirect(VReportContext& context, VReportSlots& slots);
