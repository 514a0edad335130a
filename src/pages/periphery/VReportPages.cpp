#include "pages/periphery/VReportPages.h"

#include "app/VModuleContext.h"
#include "app/VUserContext.h"
#include "base/VStringPairSet.h"
#include "base/VTsException.h"
#include "data/ISQLDatabase.h"
#include "reporting/VModuleReportSession.h"
#include "reporting/VReportCatalogue.h"
#include "reporting/VReportConnectionGuard.h"
#include "reporting/VReportContext.h"
#include "reporting/VReportSettings.h"
#include "reporting/output/VReportRowset.h"
#include "reporting/run/VReportCondition.h"
#include "reporting/run/VReportFilterForm.h"
#include "reporting/run/VReportPdfPage.h"
#include "reporting/run/VReportRun.h"
#include "reporting/run/VReportSaving.h"
#include "server/http/VFormData.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

using Vantrel::String;

namespace {

// The code of the report code's refusals.
constexpr int kReportRefused = 555;

// A connection pool of the default size less the two connections kept for pages.
constexpr int kReportSlots = 6;

// The report slots of each company database, made at its first report.
VReportSlots& SlotsOf(ISQLDatabase& database) {
    static std::mutex lock;
    static std::map<int, std::unique_ptr<VReportSlots>> slots;
    const std::lock_guard<std::mutex> held(lock);
    std::unique_ptr<VReportSlots>& entry = slots[database.GetIndex()];
    if (!entry)
        entry = std::make_unique<VReportSlots>(kReportSlots);
    return *entry;
}

// Page variables the report code reads, and every variable it sets, pass through a set of
// the report context's own.
const char16_t* const kInputs[] = {u"reportcodename", u"outputformat", u"reporttype",
                                   u"Report.ShowInterleavedColor", u"Report.CommentWrapLen"};

void WithReport(VModuleContext& module, String& nextPage,
                const std::function<void(VReportContext&)>& work) {
    nextPage.Clear();
    ISQLDatabase* database = module.GetDatabase();
    if (!database || !module.GetUserContext())
        return;
    VModuleReportSession session(module);
    VStringPairSet variables;
    for (const char16_t* name : kInputs) {
        const String* value = module.GetVariable(String(name));
        if (!value)
            value = module.GetFormValue(String(name));
        if (value)
            variables.Set(String(name), *value);
    }
    VReportFormFields form;
    const VFormData& posted = module.GetForm();
    for (unsigned int i = 0; i < posted.GetCount(); ++i) {
        const VFormDataItem* item = posted.GetItem(i);
        form.emplace_back(item->GetName(), item->GetValue());
    }
    VReportContext context(*database, session, variables, std::move(form),
                           [&module](std::string_view bytes) { module.WriteOutput(bytes); });
    try {
        work(context);
    } catch (const VTsHardException& e) {
        // The report code's own refusals (a report or column the request names wrongly) are
        // for the user to correct: the error page shows them.
        if (e.GetCode() != kReportRefused)
            throw;
        throw VTsSoftException(e.GetCode(), e.GetMessage().GetText());
    }
    for (VStringPair* pair = variables.First(); pair; pair = variables.Next())
        module.SetVariable(pair->name, pair->value);
}

// The report the request names when the user may open it, its heading on the page; otherwise
// the page's error says there is no such report (another user's private report is not told
// apart from one that does not exist).
bool OpenableReport(VReportContext& context) {
    const std::optional<VReportEntry> report =
        FindReport(context.GetDatabase(), context.GetReportCodeName());
    if (!report || !MayReadReport(context.GetSession(), *report)) {
        context.SetReportVariable(String(u"_errorfield"), String());
        context.SetReportVariable(String(u"_error"),
                                  context.GetReportText(String(u"Error.ReportUnknown")));
        return false;
    }
    context.SetReportVariable(String(u"reportheading"), report->heading);
    return true;
}

// Whether the posted filter values pass their check; otherwise the page's error names the
// field and says why.
bool PostedFiltersPass(VReportContext& context) {
    String field;
    String error;
    if (CheckPostedReportFilters(context, context.GetReportCodeName(), field, error))
        return true;
    context.SetReportVariable(String(u"_errorfield"), field);
    context.SetReportVariable(String(u"_error"), error);
    SetReportFilterErrorProgress(context);
    return false;
}

// The posted filters become the report's settings only for a report the user may open and
// only when they pass their check: a refused request stores nothing. A request without a
// report is left to the run, which refuses it.
bool TakeFilters(VReportContext& context) {
    const String codeName = context.GetReportCodeName();
    if (codeName.IsEmpty())
        return true;
    if (!OpenableReport(context) || !PostedFiltersPass(context))
        return false;
    StartReportSettings(context, codeName);
    TakePostedReportFilters(context, codeName);
    return true;
}

} // namespace

void VReportPages::OpenReportPage(VModuleContext& module, String& nextPage) {
    WithReport(module, nextPage, [](VReportContext& context) {
        if (!OpenableReport(context))
            return;
        const String codeName = context.GetReportCodeName();
        StartReportSettings(context, codeName);
        SetReportFilterPageValues(context, codeName);
    });
}

void VReportPages::PrepareReportPage(VModuleContext& module, String& nextPage) {
    WithReport(module, nextPage, [&](VReportContext& context) {
        if (TakeFilters(context))
            GenerateReport(context, SlotsOf(context.GetDatabase()));
    });
}

void VReportPages::RunReportPage(VModuleContext& module, String& nextPage) {
    WithReport(module, nextPage, [&](VReportContext& context) {
        if (!TakeFilters(context)) {
            WriteReportMessage(context, context.GetReportOutputFormat(),
                               context.GetReportVariable(String(u"_error")));
            return;
        }
        // The rowset asked for as the whole answer comes in its XML document.
        const String* direct = context.GetFormValue(String(u"directContent"));
        if (direct && direct->EqualsText(u"msowcxml"))
            WriteRowsetDocument(context, SlotsOf(context.GetDatabase()));
        else
            GenerateReportDirect(context, SlotsOf(context.GetDatabase()));
        SetReportFilterPageValues(context, context.GetReportCodeName());
    });
}

void VReportPages::PdfReportPage(VModuleContext& module, String& nextPage) {
    WithReport(module, nextPage, [&](VReportContext& context) {
        // The dates the download posts are the ones it prints, as for the other formats.
        context.SetReportVariable(String(u"outputformat"), String(u"pdf"));
        AnswerPdf(context, [&] {
            if (!TakeFilters(context)) {
                WriteReportMessage(context, String(u"pdf"),
                                   context.GetReportVariable(String(u"_error")));
                return;
            }
            GenerateReportDirect(context, SlotsOf(context.GetDatabase()));
        });
    });
}

void VReportPages::CheckReportFiltersPage(VModuleContext& module, String& nextPage) {
    WithReport(module, nextPage, [](VReportContext& context) {
        // Filters are checked against a report's definition: without a report there is none.
        if (context.GetReportCodeName().IsEmpty())
            throw VTsHardException(kReportRefused, u"ReportType is not supported by this module.");
        if (!OpenableReport(context) || !PostedFiltersPass(context))
            return;
        // Posted dates are the ones the run will take; without any, the stored ones are.
        if (context.GetFormGroup(String(u"Filter.optDateRange.")).empty())
            CheckReportFilterSettings(context);
    });
}

void VReportPages::UpdateUserReportPage(VModuleContext& module, String& nextPage) {
    WithReport(module, nextPage, [](VReportContext& context) { UpdateUserReport(context); });
}

void VReportPages::WriteCsvPreamble(VModuleContext& module, String& nextPage) {
    VUserContext* user = module.GetUserContext();
    if (user && user->GetPreference(String(u"CSV.Unicode")) == u"1")
        module.WriteOutput("\xEF\xBB\xBF");
    nextPage.Clear();
}
