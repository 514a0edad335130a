/*
 * Builds the list of modules a page request can name and hands it to the application's registry at
 * start. The helpers OnHost, Own, Gated and Report make the rows: the first two wrap a function as
 * a worker handler without a gate, the other two pair a host handler with a line of the page gate.
 * Register walks the finished table, and WorkerOf turns each row into what the registry calls,
 * sending gated rows through VAdminModule. Those handlers point back into the table, so it is
 * built once and stays in place. Register then adds the session, image and API functions and
 * installs the offline mail.
 */
#include "pages/host/VPageModuleTable.h"

#include "api/ApiWorkerEntry.h"
#include "app/VUserStatus.h"
#include "pages/admin/configuration/VDashboardEditors.h"
#include "pages/admin/configuration/VInfoFields.h"
#include "pages/admin/configuration/VLookupEditors.h"
#include "pages/admin/configuration/VSystemConfiguration.h"
#include "pages/admin/configuration/VThemeRoleEditors.h"
#include "pages/admin/configuration/VUsageEditors.h"
#include "pages/admin/organisation/VCurrencyHolidayPages.h"
#include "pages/admin/organisation/VOrganisationEditors.h"
#include "pages/admin/organisation/VRateEditors.h"
#include "pages/admin/projects/VProjectEditor.h"
#include "pages/admin/projects/VProjectMassUpdate.h"
#include "pages/admin/projects/VProjectSelection.h"
#include "pages/admin/projects/VTaskEditor.h"
#include "pages/admin/projects/VTaskMassUpdate.h"
#include "pages/admin/projects/VTaskRateMassEdit.h"
#include "pages/admin/rules/VRulePages.h"
#include "pages/admin/users/VGridEditors.h"
#include "pages/admin/users/VSupervisorModules.h"
#include "pages/admin/users/VUserEditor.h"
#include "pages/admin/users/VUserQuickAdd.h"
#include "pages/charts/VWorkerImages.h"
#include "pages/host/VAdminModule.h"
#include "pages/host/VWorkerHost.h"
#include "pages/offline/VOfflineSheetMail.h"
#include "pages/periphery/VEmailsModule.h"
#include "pages/periphery/VFavouritesModule.h"
#include "pages/periphery/VHeapDiagnosticsModule.h"
#include "pages/periphery/VImportModule.h"
#include "pages/periphery/VQuickBooksModule.h"
#include "pages/periphery/VReportModules.h"
#include "pages/periphery/VStopwatchModule.h"
#include "pages/periphery/VTaskNoteModule.h"
#include "pages/records/VListModules.h"
#include "pages/records/VRecordEditing.h"
#include "pages/sheets/VApprovalPathModules.h"
#include "pages/sheets/VApproverTypeModule.h"
#include "pages/sheets/VExpenseSheetPage.h"
#include "pages/sheets/VTimeOffRequestPage.h"
#include "pages/sheets/VTimesheetPage.h"
#include "pages/signin/VPasswordModules.h"
#include "pages/signin/VSetupModule.h"
#include "pages/signin/VSignInModules.h"
#include "pages/signin/VSubstituteModules.h"

#include <mutex>
#include <stdexcept>

using Vantrel::String;

namespace VPageModuleTable {

namespace {

// A module of this layer, run with the worker as its host. The host kinds differ (form,
// page, administration host); the worker's host is all of them.
template <typename Host>
Module OnHost(const char16_t* name, Use use, String (*module)(Host&)) {
    // The row gets no gate, so the module itself has to check who is asking. The lambda keeps just
    // the function pointer; the worker arrives with the call, and the host made from it lives for
    // that one run. The next-page argument stays unnamed because a host module answers with its
    // page as the return value. Host is deduced from the module's signature, and VWorkerHost
    // converts to whichever base that names.
    return Module{name, use, nullptr, nullptr, [module](VUserStatus& worker, String&) {
                      VWorkerHost host(worker);
                      return module(host);
                  }};
}

// The gate's line of the page, which must be one a signed-in user may be admitted to: a row
// naming no such page would otherwise run ungated, so the table refuses to be built.
const PageGate::Page* GateOf(const char16_t* page) {
    // The pointer found here is stored in the row and read at each request, so it has to stay
    // valid as long as the table does.
    const PageGate::Page* line = PageGate::FindPage(String(page));
    // Two cases fail alike: a page name the gate does not know, and a page whose need is neither
    // an action nor a signed-in user. The throw comes while the table is being built, so a
    // mistyped page name in a row shows at start and not at the first request for the module.
    if (!line || (line->need != PageGate::Need::Action && line->need != PageGate::Need::SignedIn))
        throw std::logic_error("a gated module names no gated page");
    return line;
}

// A module that acts only on the signed-in user's own records and has no page of its own.
const PageGate::Page ownRecords{u"", PageGate::Need::SignedIn, nullptr};

// An administration module: it runs only for root or a user the page's line admits.
Module Gated(const char16_t* name, Use use, const char16_t* page, HostHandler module) {
    // The worker handler stays null here, and WorkerOf does not read it for a row with a gate. The
    // page name is resolved once, now, so a request costs no lookup.
    return Module{name, use, GateOf(page), module, nullptr};
}
// For a gate that is not looked up by page name. The row keeps the address of the argument, so
// pass an object that lives as long as the table, as ownRecords does; a temporary would leave the
// row pointing at nothing. An action of null, as in ownRecords, asks for a signed-in user and no
// particular right.
Module Gated(const char16_t* name, Use use, const PageGate::Page& gate, HostHandler module) {
    return Module{name, use, &gate, module, nullptr};
}

// The report modules share the reports' page; which report a user may open or change the
// report code decides.
constexpr const char16_t* kReportPage = u"reports/report";

using ReportOp = VReportModules::Operation;

// The operation is a template argument because HostHandler is a plain function pointer, which has
// no room to carry a value. Each operation used in the table thus becomes a function of its own
// with the common signature.
template <ReportOp operation>
String RunReport(IAdminModuleHost& host) {
    return VReportModules::Run(host, VReportModules::GetReportPages(), operation);
}

// A report operation on the server's report pages, gated as the administration modules are.
template <ReportOp operation>
Module Report(const char16_t* name, Use use) {
    // The report rows share one gate, so a change to the action of the reports' page changes who
    // may run them together. For example, the row "generatepdfreport" gets that gate,
    // RunReport<ReportOp::Pdf> as its handler and RefusePdf as its refusal, while "openreport"
    // keeps a null refusal.
    Module module = Gated(name, use, kReportPage, &RunReport<operation>);
    // A PDF download is answered with a PDF, a refusal too.
    if (operation == ReportOp::Pdf)
        module.refusal = &VReportModules::RefusePdf;
    // Returned by value with the refusal already set; the rows are constant once they stand in the
    // table, so a field has to be filled in before this point.
    return module;
}

// One of the page worker's own modules.
Module Own(const char16_t* name, Use use, String (VUserStatus::*module)(String&)) {
    // Unlike the host modules, these are members of the worker and receive the next-page argument
    // by reference, so they can change it as well as return a text. No gate is set, so the table
    // does not check the user before the call.
    return Module{name, use, nullptr, nullptr, [module](VUserStatus& worker, String& nextPage) {
                      return (worker.*module)(nextPage);
                  }};
}

// The modules in the order of the table that stored pages and programs have always named.
// A module that only reads may run from a link; any other only from a form of this server with
// the session's token: each new module says which it is.
std::vector<Module> MakeTable() {
    // One row per line, so that rows added in parallel merge cleanly.
    // clang-format off
    return {
        OnHost(u"login", Use::Changes, &VSignInModules::Login),
        OnHost(u"proxy", Use::Changes, &VSignInModules::Proxy),
        OnHost(u"timekeeper", Use::Changes, &VSignInModules::Proxy),
        OnHost(u"logout", Use::Changes, &VSignInModules::Logout),
        OnHost(u"updatesmtprecord", Use::Changes, &VRecordEditing::UpdateSmtpRecord),
        OnHost(u"updaterecord", Use::Changes, &VRecordEditing::UpdateRecord),
        Gated(u"updatejournal", Use::Changes, ownRecords, &VThemeRoleEditors::UpdateJournal),
        OnHost(u"updatehiearchy", Use::Changes, &VRecordEditing::UpdateHierarchy),
        OnHost(u"selectedrecords", Use::Reads, &VRecordEditing::SelectedRecords),
        OnHost(u"selectedlistuserrecords", Use::Reads, &VRecordEditing::SelectedListUserRecords),
        Gated(u"selectedlistprojectrecords", Use::Reads, u"admin/projects", &VProjectSelection::SelectedListProjectRecords),
        Gated(u"updateuser", Use::Changes, u"admin/user", &VUserEditor::UpdateUser),
        Gated(u"userquickadd", Use::Changes, u"admin/userquickadd", &VUserQuickAdd::UserQuickAdd),
        Gated(u"updatepassword", Use::Changes, u"password", &VPasswordModules::UpdatePassword),
        Gated(u"updateuseremail", Use::Changes, u"email", &VPasswordModules::UpdateUserEmail),
        Gated(u"updatesupervisor", Use::Changes, u"admin/supervisors", &VSupervisorModules::UpdateSupervisor),
        Gated(u"updatedepartment", Use::Changes, u"admin/department", &VOrganisationEditors::UpdateDepartment),
        Gated(u"updateclient", Use::Changes, u"admin/client", &VOrganisationEditors::UpdateClient),
        Gated(u"updatesupervisorhistory", Use::Changes, u"admin/supervisors", &VSupervisorModules::UpdateSupervisorHistory),
        Gated(u"updateemployeetype", Use::Changes, u"admin/employeetype", &VOrganisationEditors::UpdateEmployeeType),
        Gated(u"updaterole", Use::Changes, u"admin/role", &VThemeRoleEditors::UpdateRole),
        Gated(u"updatetask", Use::Changes, u"admin/task", &VTaskEditor::UpdateTask),
        Gated(u"updateproject", Use::Changes, u"admin/project", &VProjectEditor::UpdateProject),
        Gated(u"massupdateproject", Use::Changes, u"projects/massprojectedit", &VProjectMassUpdate::MassUpdateProject),
        Gated(u"massupdatetask", Use::Changes, u"projects/taskselect", &VTaskMassUpdate::MassUpdateTask),
        Gated(u"updateuserdashboard", Use::Changes, u"admin/userdashboard", &VDashboardEditors::UpdateUserDashboard),
        Gated(u"refreshKestrixobject", Use::Changes, u"admin/dashboardgroup", &VDashboardEditors::RefreshKestrixObject),
        Gated(u"updateKestrixgroup", Use::Changes, u"admin/dashboardgroup", &VDashboardEditors::UpdateKestrixGroup),
        OnHost(u"sendofflinets", Use::Changes, &VOfflineSheetMail::SendOfflineTimesheets),
        OnHost(u"sendofflineexp", Use::Changes, &VOfflineSheetMail::SendOfflineExpenses),
        OnHost(u"submittimeoffrequest", Use::Changes, &VTimeOffRequestPage::SubmitTimeOffRequest),
        Gated(u"updatereportperiod", Use::Changes, u"admin/reportperiods", &VRateEditors::UpdateReportPeriod),
        OnHost(u"updatetimesheet", Use::Changes, &VTimesheetPage::UpdateTimesheet),
        OnHost(u"opentimesheetday", Use::Reads, &VTimesheetPage::OpenTimesheetDay),
        OnHost(u"updatetsapprpath", Use::Changes, &VApprovalPathModules::UpdateTimesheetApprovalPath),
        OnHost(u"updateexpapprpath", Use::Changes, &VApprovalPathModules::UpdateExpenseApprovalPath),
        OnHost(u"updateTimeOffRequestApprovalPath", Use::Changes, &VApprovalPathModules::UpdateTimeOffRequestApprovalPath),
        OnHost(u"stopwatch", Use::Changes, &VStopwatchModule::Stopwatch),
        OnHost(u"updatefavoritesnew", Use::Changes, &VFavouritesModule::UpdateFavoritesNew),
        Gated(u"updaterate", Use::Changes, u"admin/rate", &VRateEditors::UpdateRate),
        Gated(u"masseditprojectrates", Use::Changes, u"projects/listrates", &VTaskRateMassEdit::MassEditProjectRates),
        Gated(u"updatecurrency", Use::Changes, u"admin/currency", &VCurrencyHolidayPages::UpdateCurrency),
        Gated(u"updateholiday", Use::Changes, u"admin/holiday", &VCurrencyHolidayPages::UpdateHoliday),
        OnHost(u"help", Use::Reads, &VSubstituteModules::Help),
        Gated(u"sysconfig", Use::Changes, u"admin/sysconfig", &VSystemConfiguration::SysConfig),
        Gated(u"infoconfig", Use::Changes, u"admin/infofields", &VInfoFields::InfoConfig),
        OnHost(u"changeproxy", Use::Changes, &VSubstituteModules::ChangeProxy),
        OnHost(u"holdpagevalues", Use::Changes, &VRecordEditing::HoldPageValues),
        OnHost(u"updatetasknote", Use::Changes, &VTaskNoteModule::UpdateTaskNote),
        OnHost(u"updateexpense", Use::Changes, &VExpenseSheetPage::UpdateExpense),
        OnHost(u"selectedExpenseSheets", Use::Reads, &VExpenseSheetPage::SelectedExpenseSheets),
        Gated(u"updateexpensetype", Use::Changes, u"admin/expensetype", &VRateEditors::UpdateExpenseType),
        Gated(u"updatepaymentmethod", Use::Changes, u"admin/paymentmethod", &VLookupEditors::UpdatePaymentMethod),
        Gated(u"updateactivity", Use::Changes, u"admin/activity", &VLookupEditors::UpdateActivity),
        Gated(u"updatetaxcode", Use::Changes, u"admin/taxcode", &VLookupEditors::UpdateTaxCode),
        Gated(u"updatetimeoffcode", Use::Changes, u"admin/timeoffcode", &VLookupEditors::UpdateTimeOffCode),
        Gated(u"updatethemes", Use::Changes, u"admin/theme", &VThemeRoleEditors::UpdateThemes),
        // Any signed-in user for the own switches; the module checks the broadcast.
        Gated(u"emails", Use::Changes, u"notifications", &VEmailsModule::Emails),
        OnHost(u"listreportperiods", Use::Reads, &VListModules::ListReportPeriods),
        OnHost(u"listexpenses", Use::Reads, &VListModules::ListExpenses),
        Own(u"credits", Use::Reads, &VUserStatus::Credits),
        OnHost(u"setup", Use::Changes, &VSetupModule::Setup),
        OnHost(u"resetpassword", Use::Changes, &VPasswordModules::ResetPassword),
        OnHost(u"verifyuser", Use::Changes, &VSignInModules::VerifyUser),
        Gated(u"advancedconfig", Use::Changes, u"admin/loginplugin", &VSystemConfiguration::AdvancedConfig),
        Gated(u"updateusersvacation", Use::Changes, u"admin/usersvacation", &VGridEditors::UpdateUsersVacation),
        Gated(u"updateuserutilization", Use::Changes, u"admin/userutilization", &VGridEditors::UpdateUserUtilization),
        Report<ReportOp::UpdateUserReport>(u"updateuserreport", Use::Changes),
        Own(u"flushuserpreferences", Use::Changes, &VUserStatus::FlushUserPreferences),
        Report<ReportOp::Open>(u"openreport", Use::Reads),
        Report<ReportOp::Prepare>(u"generatereport", Use::Reads),
        Report<ReportOp::Run>(u"generatereport_directsend", Use::Reads),
        Report<ReportOp::Pdf>(u"generatepdfreport", Use::Reads),
        Report<ReportOp::CheckFilters>(u"checkreportfilters", Use::Reads),
        Gated(u"usergroups", Use::Changes, u"admin/usergroup", &VOrganisationEditors::UserGroups),
        OnHost(u"approvertypes", Use::Changes, &VApproverTypeModule::ApproverTypes),
        Gated(u"usageststastics", Use::Changes, u"admin/usagestatistics", &VUsageEditors::UsageStatistics),
        Gated(u"integrationsetup", Use::Changes, u"admin/integrations", &VUsageEditors::IntegrationSetup),
        Module{u"apirequest", Use::Changes, nullptr, nullptr, &ApiWorkerEntry::ApiRequest},
        Gated(u"updateovertime", Use::Changes, u"admin/overtimerule", &VRulePages::UpdateOvertime),
        Gated(u"updatevalidationrule", Use::Changes, u"admin/validationrule", &VRulePages::UpdateValidationRule),
        Gated(u"updateemailnotificationtemplate", Use::Changes, u"admin/notificationtemplate", &VRulePages::UpdateEmailNotificationTemplate),
        Gated(u"quickbooks", Use::Changes, u"admin/quickbooks", &VQuickBooksModule::QuickBooks),
        OnHost(u"bulkdata", Use::Changes, &VImportModule::BulkData),
        OnHost(u"printmemorystats", Use::Changes, &VHeapDiagnosticsModule::PrintMemoryStats),
        OnHost(u"snapshot", Use::Changes, &VHeapDiagnosticsModule::Snapshot),
        OnHost(u"comparememory", Use::Changes, &VHeapDiagnosticsModule::CompareMemory),
        Report<ReportOp::CsvPreamble>(u"csvpreamble", Use::Reads),
    };
    // clang-format on
}

// Translates case by case, so the two enumerations need not agree in their order or numbers. There
// is no default: a state added to the sign-in modules needs its own case here, because a value
// without one leaves the switch and is reported as Valid.
VPageModuleRegistry::SessionState StateOf(VSignInModules::SessionState state) {
    using State = VPageModuleRegistry::SessionState;
    switch (state) {
    case VSignInModules::SessionState::Deleted:
        return State::Deleted;
    case VSignInModules::SessionState::Disabled:
        return State::Disabled;
    case VSignInModules::SessionState::SubstitutionEnded:
        return State::SubstitutionEnded;
    case VSignInModules::SessionState::PasswordChangeDue:
        return State::PasswordChangeDue;
    // Leaves the switch instead of returning, so that the return below serves this case and also
    // gives the function a result on every path.
    case VSignInModules::SessionState::Valid:
        break;
    }
    return State::Valid;
}

// The registry's handler of a row: a gated row runs through the gate with its own row (the
// table lives as long as the process).
VPageModuleRegistry::Handler WorkerOf(const Module& module) {
    // An ungated row already holds a complete worker handler, which goes to the registry
    // unchanged. The gate alone decides between the two kinds; a row with a gate has no worker to
    // fall back on.
    if (!module.gate)
        return module.worker;
    // The row is captured by reference, so the argument must be an element of the table itself. A
    // copy or a temporary passed to WorkerOf would be gone by the time a request calls the
    // handler.
    return [&module](VUserStatus& worker, String&) {
        VWorkerHost host(worker);
        // The right is asked for here just for rows that bring their own refusal; for the others
        // VAdminModule::Run gives the answer. Testing the refusal first spares those rows a second
        // check. For "generatepdfreport" a user without the right gets the answer of RefusePdf,
        // and Run is not reached.
        if (module.refusal && !VAdminModule::MayRun(host, module.Action()))
            return module.refusal(host);
        // Run receives the whole row, because it needs the gate as well as the handler.
        return VAdminModule::Run(host, module);
    };
}

} // namespace

// The table is built at the first call, and the language lets one thread do it while others wait.
// The vector is constant afterwards, so its rows do not move and the references taken by WorkerOf
// hold. If building throws, nothing is kept and the next call tries again.
const std::vector<Module>& GetModules() {
    static const std::vector<Module> modules = MakeTable();
    return modules;
}

// Callers that arrive together wait until the first has finished, so none returns to a half-filled
// registry. An exception leaves the flag unset: it reaches the caller, and a later call runs the
// whole block again.
void Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        VPageModuleRegistry& registry = VPageModuleRegistry::Get();
        // The loop variable has to be a reference. WorkerOf keeps the address of the row it is
        // given, and a loop by value would hand it a copy that ends with each turn.
        for (const Module& module : GetModules())
            registry.Add(String(module.name), module.use, WorkerOf(module));
        VPageModuleRegistry::RoadServices road;
        // Needs a wrapper for two reasons: the sign-in module wants a host where the registry
        // gives a worker, and its state has to be turned into the registry's own by StateOf.
        road.refreshSession = [](VUserStatus& worker) {
            VWorkerHost host(worker);
            return StateOf(VSignInModules::RefreshSession(host));
        };
        // This service and the three below it are given as plain functions, with no host made for
        // them here.
        road.mustChangePassword = &VPasswordModules::MustChangePassword;
        road.drawImage = &DrawWorkerImage;
        road.answerApiRequest = &ApiWorkerEntry::AnswerApiRequest;
        road.answerApiWithoutDatabase = &ApiWorkerEntry::AnswerApiWithoutDatabase;
        // The services go over in one piece after the last of them is set, so a new one has to be
        // assigned above this line; after the move, road no longer holds them.
        registry.SetRoadServices(std::move(road));
        // Runs inside the once-block with the rest, so the renderer for notices and the handling
        // of offline replies are in place when Register returns.
        VOfflineSheetMail::Install();
    });
}

} // namespace VPageModuleTable
