/*
 * Turns a report request into output, as page variables (mode 0) or as a stream to the response
 * (mode 1). The two entry points check the report type, build the definition, validate the filters
 * and ask whether the report is empty before they go on to Read. Read builds the query, takes a
 * report slot, opens a cursor and passes its batches to a writer, with the grouping in between for
 * grouped types. The order inside Read matters: the writer exists before the cursor opens, and the
 * slot is held until the cursor is gone.
 */
#include "reporting/run/VReportRun.h"

#include "base/TextEncoding.h"
#include "base/VOutputStream.h"
#include "base/VTsException.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "data/database/VSQLManualFetch.h"
#include "reporting/IReportSession.h"
#include "reporting/VReportCellRow.h"
#include "reporting/VReportConnectionGuard.h"
#include "reporting/VReportContext.h"
#include "reporting/VReportDefinition.h"
#include "reporting/VReportFilters.h"
#include "reporting/VReportRow.h"
#include "reporting/VReportSortOrder.h"
#include "reporting/VReportTableChoice.h"
#include "reporting/output/VReportGrouping.h"
#include "reporting/output/VReportPdfWriter.h"
#include "reporting/output/VReportRowset.h"
#include "reporting/pdf/VPdfDocument.h"
#include "reporting/run/VReportCondition.h"
#include "reporting/run/VReportLineSelect.h"
#include "reporting/run/VReportRowFill.h"

#include <vector>

using Vantrel::String;

namespace {

// Called by both entry points before a definition is built. Each accepts its own set of types, so
// a type that belongs to the other one ends here too: REPORT_RD2 is refused by GenerateReport and
// REPORT_RD by GenerateReportDirect.
[[noreturn]] void UnsupportedType() {
    throw VTsHardException(555, u"ReportType is not supported by this module.");
}

String Decimal(int n) {
    return Vantrel::FormatString(u"%i", n);
}

// Types whose rows are merged by the grouping before they are written. REPORT_PT, REPORT_IR and
// REPORT_IR2 are neither grouped nor detailed, so Read makes no writer for them.
bool IsGrouped(int type) {
    return type == REPORT_GR || type == REPORT_GR2 || type == REPORT_USERDEFINED;
}

bool IsDetailed(int type) {
    return type == REPORT_RD || type == REPORT_RD2;
}

} // namespace

// Both references are kept, not owned: the context and the slots must outlive the run.
VReportRun::VReportRun(VReportContext& context, VReportSlots& slots)
    : m_context(context), m_slots(slots) {}

std::unique_ptr<VReportWriter> VReportRun::CreateWriter(const VReportDefinition& definition,
                                                        int mode, int formatCode,
                                                        const String& csvUnicode) {
    return CreateReportWriter(m_context, definition, mode, formatCode, csvUnicode);
}

// The last argument is a pointer so that it can be left out: null unless the progress display is
// to be disabled, otherwise the address of the local text, which is valid for this call.
void VReportRun::Progress(const String& message, int lines, bool disable) {
    const String on(u"1");
    SetReportProgress(m_context, String(u"5*1000"), message, Decimal(lines), on,
                      disable ? &on : nullptr);
}

void VReportRun::WriteMessage(const String& outputFormat, const String& key) {
    // A rowset cannot carry a readable message. Running out of report connections is signalled by
    // a marker, and other keys, such as Error.NoData, write nothing.
    if (outputFormat.EqualsText(u"msowcxml")) {
        if (key.EqualsText(u"Error.OutOfReportConnections"))
            m_context.WriteOutput("<DIE>");
        return;
    }
    WriteReportMessage(m_context, outputFormat, m_context.GetReportText(key));
}

void WriteReportMessage(VReportContext& context, const String& outputFormat, const String& text) {
    if (outputFormat.EqualsText(u"pdf")) {
        VPdfDocument document;
        document.NewPage().BeginText(16).ShowText(text);
        document.Write(*CreateReportByteSink(context));
    } else if (outputFormat.EqualsText(u"html")) {
        // The text is encoded before the markup is put round it, so a "<" in a message shows as a
        // character and does not break the table row.
        const String cell = String(u"<TR><TD ID=GTL>") +
                            Vantrel::EncodeTextW(text, Vantrel::TextKind::Html) + u"</TD></TR>";
        context.WriteOutput(Vantrel::WideToUtf8(cell).GetText());
    } else if (!outputFormat.EqualsText(u"msowcxml")) {
        context.WriteOutput(Vantrel::WideToUtf8(text).GetText());
    }
}

// False is returned at one place, before the cursor is opened and before any report line is
// written, so the caller can still answer with a message. No data is a successful read with
// counts.empty set.
bool VReportRun::Read(const VReportDefinition& definition, int mode, const String& outputFormat,
                      const String& csvUnicode, Counts& counts) {
    ISQLDatabase& database = m_context.GetDatabase();
    IReportSession& session = m_context.GetSession();
    SetReportDisplayVariables(m_context);
    // The terms are kept apart as well as joined: the per-line select takes the list, the plain
    // fetch the joined condition. Terms a, b and c become (a and b) and c; with no terms the
    // condition stays empty and is passed on as null.
    const std::vector<VSQLQuery> terms = BuildReportConditionTerms(m_context, definition);
    VSQLQuery condition;
    for (const VSQLQuery& term : terms)
        condition = condition.IsEmpty() ? term : WhereAnd(condition, term);
    const VSQLSortOrder order = BuildReportSortOrder(session, definition);
    const VSQLFieldList fields = BuildRequiredFieldList(m_context, definition);
    const String table = ChooseReportTable(definition, database, fields);
    // Column names come from settings a user can post: none reaches SQL unchecked.
    CheckReportColumns(database, table, &fields, &order);
    m_context.SetReportVariable(String(u"selected_tablename"), table);

    const int type = definition.GetTypeCode();
    const bool streamed = mode == 1;
    const int formatCode = GetReportFormatCode(outputFormat);
    // The writer reads what it needs of the database (a PDF its heading) here, before the
    // cursor opens: a statement on the run's connection while the cursor still has rows to
    // deliver would close it under the run.
    const bool writesLines = IsGrouped(type) || IsDetailed(type);
    // Stays null for types that write no lines, and also for a format that has no writer. The
    // second case is refused further down, once it is known that there are rows.
    std::unique_ptr<VReportWriter> writer;
    if (writesLines)
        writer = CreateWriter(definition, mode, formatCode, streamed ? csvUnicode : String(u"0"));
    // A writer that gets no line writes nothing (a PDF's destructor would write an empty one).
    const auto drop = [&writer] {
        // The cast gives null for other writers and for no writer at all, so this may be called in
        // either case.
        if (auto* pdf = dynamic_cast<VReportPdfWriter*>(writer.get()))
            pdf->Discard();
        writer.reset();
    };

    // Declared before the row set and the fetch, which are therefore destroyed first: the slot is
    // given back after the cursor is gone, also when an exception leaves the function.
    const VReportConnectionGuard slot(m_slots);
    if (!slot.IsHeld()) {
        drop();
        return false;
    }
    VSQLRowSet rows(&database, table.GetText(), fields);
    // Totals by the sheet line's columns are read from sums per line where the database reads
    // them so; the view itself otherwise.
    const VReportLineSelect perLine(database, table, fields, order, terms);
    std::unique_ptr<VSQLManualFetch> fetch;
    // The derived table replaces the view, and the fetch gets just the condition that is left over
    // for the lines. If no derived fetch comes back, the plain fetch below runs with the full
    // condition instead.
    if (perLine.Applies()) {
        const VSQLQuery& rest = perLine.GetLineCondition();
        fetch.reset(database.CreateDerivedFetch(rows, perLine.GetDerivedTable(),
                                                rest.IsEmpty() ? nullptr : &rest, &order));
    }
    if (!fetch)
        fetch.reset(
            database.CreateManualFetch(rows, condition.IsEmpty() ? nullptr : &condition, &order));
    // The first batch is read before any output starts, because an empty result is answered with
    // something other than a report. Whoever goes on from here must use the rows already loaded
    // before fetching again.
    int fetched = fetch->FetchNext(rows, 0, kBatchSize);
    counts.empty = fetched == 0;
    if (fetched == 0) {
        drop();
        // In mode 0 nothing is written here; GenerateReport learns of the empty result from
        // counts.empty. When streaming, a format outside the four known ones gets the
        // unknown-format message as plain text.
        if (streamed) {
            if (outputFormat.EqualsText(u"pdf"))
                WriteNoDataPdf(definition);
            else if (outputFormat.EqualsText(u"html") || outputFormat.EqualsText(u"csv") ||
                     outputFormat.EqualsText(u"msowcxml"))
                WriteMessage(outputFormat, String(u"Error.NoData"));
            else
                WriteMessage(String(u"text"), String(u"Error.ReportFormatUnknown"));
            if (outputFormat.EqualsText(u"html"))
                Progress(String(u"0 rows generated, report generation completed!"), 0, true);
        }
        return true;
    }
    // The rowset goes out without a writer or cells. The fetch is handed over together with its
    // first batch, and the row and line counts stay 0.
    if (type == REPORT_PT) {
        WriteRowset(definition, *fetch, rows);
        return true;
    }
    if (!writesLines)
        return true; // IR and IR2 write no lines
    if (!writer)
        throw VTsHardException(555, u"The report format has no writer.");
    const String timeFormat = session.GetPreference(String(u"Timesheet.TimeFormat"));
    const bool html = formatCode == REPORT_FORMAT_HTML;
    const int cells = definition.GetFieldCount();
    // Declared after the writer it refers to, so it is destroyed before it.
    std::unique_ptr<VReportGrouping> grouping;
    // A detailed report refills this one cell row for every database row. A grouped one uses
    // three: the line being added up, the row just read, and the finished line that Consolidate
    // hands back. The other two stay null for detailed reports.
    std::unique_ptr<VReportCellRow> current = std::make_unique<VReportCellRow>(cells);
    std::unique_ptr<VReportCellRow> incoming;
    std::unique_ptr<VReportCellRow> spare;
    if (IsGrouped(type)) {
        incoming = std::make_unique<VReportCellRow>(cells);
        spare = std::make_unique<VReportCellRow>(cells);
        grouping = std::make_unique<VReportGrouping>(*writer);
        // The start of the output goes through the grouping when there is one, otherwise straight
        // to the writer. Mode 0 starts neither.
        if (streamed)
            grouping->Begin();
    } else if (streamed) {
        writer->Begin();
    }
    // Asks the writer, not counts.rows, because grouping merges rows: 1200 database rows may end
    // up as 40 lines.
    const auto lines = [&] { return writer->GetLineCount(); };
    VReportRow values(session.GetFormatProvider());
    // With full batches, 1200 rows arrive as 500, 500 and 200. A fetch that has closed itself is
    // not asked again but ends the loop.
    while (fetched > 0) {
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            ++counts.rows;
            if (grouping) {
                FillReportRow(m_context, rows.GetRow(i), *incoming, timeFormat, definition,
                              outputFormat, values);
                // True means that a line is complete and stands in spare; it is written before the
                // next row is read, since spare is used again.
                if (grouping->Consolidate(current, incoming, spare))
                    grouping->AddRow(*spare, 0);
            } else {
                FillReportRow(m_context, rows.GetRow(i), *current, timeFormat, definition,
                              outputFormat, values);
                writer->WriteLine(*current, DetailLine, 0, String());
            }
        }
        // Progress is reported once per batch, not per row, so a long report sends one update for
        // at most kBatchSize rows.
        if (streamed && html)
            Progress(Decimal(lines()) + u" rows generated", lines(), false);
        fetched = fetch->IsOpen() ? fetch->FetchNext(rows, 0, kBatchSize) : 0;
    }
    // The last line is still in current, since no further row came to push it out. The 1 in place
    // of 0 tells the grouping that this is the end. The empty result has returned above, so there
    // is a line to write.
    if (grouping)
        grouping->AddRow(*current, 1);
    // A PDF is written once the whole report is in; its errors reach the caller.
    if (auto* pdf = dynamic_cast<VReportPdfWriter*>(writer.get()))
        pdf->Finish();
    // Read after the last AddRow, so that the lines written at the end are counted too.
    counts.lines = lines();
    if (streamed && html)
        Progress(Decimal(lines()) + u" rows generated, report generation completed!", lines(),
                 false);
    return true;
}

void VReportRun::WriteNoDataPdf(const VReportDefinition& definition) {
    // The writer works on a reference to this stream, so the stream must live until Finish has
    // returned.
    const std::unique_ptr<VOutputStream> out = CreateReportByteSink(m_context);
    VReportNoDataPdfWriter(m_context, definition, *out).Finish();
}

void VReportRun::WriteRowset(const VReportDefinition& definition, VSQLManualFetch& fetch,
                             VSQLRowSet& rows) {
    VReportRowsetSchemaWriter(m_context, definition).Begin();
    IReportSession& session = m_context.GetSession();
    // The first request of a report after sign-in gets the columns and one empty row only.
    const String counter = definition.GetCodeName() + u".XMLRequestCount";
    const int requests = ReadReportInteger(session.GetPreference(counter));
    session.SetPreference(String(u"Temp.") + counter, Decimal(requests + 1));
    if (requests == 0) {
        m_context.WriteOutput("<rs:data><z:row/></rs:data>");
        return;
    }
    const VFormatProvider& formats = session.GetFormatProvider();
    m_context.WriteOutput("<rs:data>");
    // Writes first and fetches afterwards, because Read has already loaded the first batch.
    // Fetching at the top of the loop would lose those rows.
    for (;;) {
        for (int i = 0; i < rows.GetRowCount(); ++i)
            m_context.WriteOutput(
                Vantrel::WideToUtf8(RowsetRowText(definition, rows.GetRow(i), formats)).GetText());
        if (!fetch.IsOpen() || fetch.FetchNext(rows, 0, kBatchSize) == 0)
            break;
    }
    m_context.WriteOutput("</rs:data>");
}

String VReportRun::GenerateReport() {
    IReportSession& session = m_context.GetSession();
    session.CommitPreferences(m_context.GetDatabase());
    // A field that was not posted reads as empty text.
    const auto posted = [&](const char16_t* name) {
        const String* value = m_context.GetFormValue(String(name));
        return value ? *value : String();
    };
    const String codeName = posted(u"reportcodename");
    const String outputFormat = posted(u"outputformat");
    const String typeText = posted(u"ReportType");
    m_context.SetReportVariable(String(u"reportcodename"), codeName);
    const int type = GetReportTypeCode(typeText);
    if (type != REPORT_GR && type != REPORT_IR && type != REPORT_RD && type != REPORT_USERDEFINED)
        UnsupportedType();
    const VReportDefinition definition(session, m_context.GetDatabase(), codeName, typeText);
    String fieldList;
    // Joins the names with commas, as in "a,b,c", and stores each heading in a temporary
    // preference under the report's code name and the field name.
    for (int i = 0; i < definition.GetFieldCount(); ++i) {
        const VReportField& field = definition.GetField(i);
        if (i)
            fieldList += u",";
        fieldList += field.name;
        session.SetPreference(String(u"Temp.") + codeName + u".FieldHeading." + field.name,
                              field.heading);
    }
    m_context.SetReportVariable(String(u"fieldlist"), fieldList);
    m_context.SetReportVariable(String(u"groupfieldcount"),
                                Decimal(definition.GetGroupFieldCount()));
    String errorField;
    String error;
    if (!ValidateReportFilters(m_context, definition, errorField, error)) {
        m_context.SetReportVariable(String(u"_errorfield"), errorField);
        m_context.SetReportVariable(String(u"_error"), error);
        return String();
    }
    // Asked before Read, so a report found empty here takes no report slot.
    if (IsReportEmpty(definition, m_context.GetDatabase())) {
        m_context.SetReportVariable(String(u"no_of_rows"), String(u"0"));
        m_context.SetReportVariable(String(u"report_lines"), String(u"0"));
        return String();
    }
    Counts counts;
    if (!Read(definition, 0, outputFormat, String(u"0"), counts)) {
        m_context.SetReportVariable(String(u"_error"), String(u"OUT_OF_REPORT_CONNECTIONS"));
        m_context.SetReportVariable(String(u"_errortype"), String(u"OUT_OF_REPORT_CONNECTIONS"));
        return String();
    }
    // An IR report reads no lines and sets no counts beyond the empty answer.
    if (counts.empty) {
        m_context.SetReportVariable(String(u"no_of_rows"), String(u"0"));
    } else if (type != REPORT_IR) {
        // The first number counts database rows, the second the lines the writer made of them. For
        // a grouped report they usually differ.
        m_context.SetReportVariable(String(u"no_of_rows"), Decimal(counts.rows));
        m_context.SetReportVariable(String(u"report_lines"), Decimal(counts.lines));
    }
    return String();
}

// Unlike GenerateReport, it takes code name, format and type from the context instead of the
// posted fields, and it has to answer errors in the response itself.
String VReportRun::GenerateReportDirect() {
    const String csvUnicode = m_context.GetReportSystemPreference(String(u"CSV.Unicode"));
    IReportSession& session = m_context.GetSession();
    session.CommitPreferences(m_context.GetDatabase());
    const String codeName = m_context.GetReportCodeName();
    const String outputFormat = m_context.GetReportOutputFormat();
    const String typeText = m_context.GetReportTypeText();
    const int type = GetReportTypeCode(typeText);
    if (type != REPORT_GR2 && type != REPORT_IR2 && type != REPORT_RD2 && type != REPORT_PT)
        UnsupportedType();
    const VReportDefinition definition(session, m_context.GetDatabase(), codeName, typeText);
    // The settings the report runs with are checked as before a prepared run: dates that do
    // not parse or a range that ends before it starts are the user's to correct, not a report
    // without data.
    String errorField;
    String error;
    if (!ValidateReportFilters(m_context, definition, errorField, error)) {
        m_context.SetReportVariable(String(u"_errorfield"), errorField);
        m_context.SetReportVariable(String(u"_error"), error);
        SetReportFilterErrorProgress(m_context);
        WriteReportMessage(m_context, outputFormat, error);
        return String();
    }
    if (IsReportEmpty(definition, m_context.GetDatabase())) {
        m_context.SetReportVariable(String(u"no_of_rows"), String(u"0"));
        // A PDF request is answered with a PDF whatever happens.
        if (outputFormat.EqualsText(u"pdf"))
            WriteNoDataPdf(definition);
        return String();
    }
    Counts counts;
    // Without a slot no line has been sent yet, so the message can take the report's place. HTML
    // also gets a closing progress update, with the display disabled.
    if (!Read(definition, 1, outputFormat, csvUnicode, counts)) {
        WriteMessage(outputFormat, String(u"Error.OutOfReportConnections"));
        if (outputFormat.EqualsText(u"html"))
            Progress(String(u"0 rows generated, report generation completed!"), 0, true);
    }
    return String();
}

// The run is a temporary and lives for this one call, so no state passes from one request to the
// next.
String GenerateReport(VReportContext& context, VReportSlots& slots) {
    return VReportRun(context, slots).GenerateReport();
}

String GenerateReportDirect(VReportContext& context, VReportSlots& slots) {
    return VReportRun(context, slots).GenerateReportDirect();
}
