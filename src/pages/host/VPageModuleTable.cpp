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

using Vantrel::String;

namespace VPageModuleTable {

namespace {

// A module of this layer, run with the worker as its host. The host kinds differ (form,
// page, administration host); the worker's host is all of them.
template <typename Host>
Module OnHost(const char16_t* name, Use use, String (*module)(Host&)) {
    return Module{name, use, Gate::Open, nullptr, nullptr, [module](VUserStatus& worker, String&) {
                      VWorkerHost host(worker);
                      return module(host);
                  }};
}

// An administration module: it runs only for root or a holder of the action (any signed-in
// user when the action is null).
Module Gated(const char16_t* name, Use use, const char16_t* action, HostHandler module) {
    return Module{name, use, Gate::Action, action, module, [name](VUserStatus& worker, String&) {
                      VWorkerHost host(worker);
                      return VAdminModule::Run(host, String(name));
                  }};
}

// The report modules are for the users who may use the reports menu; which report a user may
// open or change the report code decides.
constexpr const char16_t* kReportRight = u"ReportMenu";

using ReportOp = VReportModules::Operation;

template <ReportOp operation>
String RunReport(IAdminModuleHost& host) {
    return VReportModules::Run(host, VReportModules::GetReportPages(), operation);
}

// A report operation on the server's report pages, gated as the administration modules are.
template <ReportOp operation>
Module Report(const char16_t* name, Use use) {
    return Module{name,
                  use,
                  Gate::Action,
                  kReportRight,
                  &RunReport<operation>,
                  [name](VUserStatus& worker, String&) {
                      VWorkerHost host(worker);
                      // A PDF download is answered with a PDF, a refusal too.
                      if (operation == ReportOp::Pdf && !VAdminModule::MayRun(host, kReportRight))
                          return VReportModules::RefusePdf(host);
                      return VAdminModule::Run(host, String(name));
                  }};
}

// One of the page worker's own modules.
Module Own(const char16_t* name, Use use, String (VUserStatus::*module)(String&)) {
    return Module{name,
                  use,
                  Gate::Open,
                  nullptr,
                  nullptr,
                  [module](VUserStatus& worker, String& nextPage) {
                      return (worker.*module)(nextPage); }};
}

// The modules in the order of the table that stored pages and programs have always named.
// A module that only reads may run from a link; any other only from a form of this server with
// the session's token: each new module says which it is.
std::vector<Module> MakeTable() {
    return {
        OnHost(u"login", Use::Changes, &VSignInModules::Login),
        OnHost(u"proxy", Use::Changes, &VSignInModules::Proxy),
        OnHost(u"timekeeper", Use::Changes, &VSignInModules::Proxy),
        OnHost(u"logout", Use::Changes, &VSignInModules::Logout),
        OnHost(u"updatesmtprecord", Use::Changes, &VRecordEditing::UpdateSmtpRecord),
        OnHost(u"updaterecord", Use::Changes, &VRecordEditing::UpdateRecord),
        Gated(u"updatejournal", Use::Changes, nullptr, &VThemeRoleEditors::UpdateJournal),
        OnHost(u"updatehiearchy", Use::Changes, &VRecordEditing::UpdateHierarchy),
        OnHost(u"selectedrecords", Use::Reads, &VRecordEditing::SelectedRecords),
        OnHost(u"selectedlistuserrecords", Use::Reads, &VRecordEditing::SelectedListUserRecords),
        Gated(u"selectedlistprojectrecords", Use::Reads, u"ProjectMenu",
              &VProjectSelection::SelectedListProjectRecords),
        Gated(u"updateuser", Use::Changes, u"AdminMenu", &VUserEditor::UpdateUser),
        Gated(u"userquickadd", Use::Changes, u"AdminMenu", &VUserQuickAdd::UserQuickAdd),
        Gated(u"updatepassword", Use::Changes, nullptr, &VPasswordModules::UpdatePassword),
        Gated(u"updateuseremail", Use::Changes, nullptr, &VPasswordModules::UpdateUserEmail),
        Gated(u"updatesupervisor", Use::Changes, u"AdminMenu",
              &VSupervisorModules::UpdateSupervisor),
        Gated(u"updatedepartment", Use::Changes, u"AdminMenu",
              &VOrganisationEditors::UpdateDepartment),
        Gated(u"updateclient", Use::Changes, u"AdminMenu", &VOrganisationEditors::UpdateClient),
        Gated(u"updatesupervisorhistory", Use::Changes, u"AdminMenu",
              &VSupervisorModules::UpdateSupervisorHistory),
        Gated(u"updateemployeetype", Use::Changes, u"AdminMenu",
              &VOrganisationEditors::UpdateEmployeeType),
        Gated(u"updaterole", Use::Changes, u"AdminMenu", &VThemeRoleEditors::UpdateRole),
        Gated(u"updatetask", Use::Changes, u"ProjectMenu", &VTaskEditor::UpdateTask),
        Gated(u"updateproject", Use::Changes, u"ProjectMenu", &VProjectEditor::UpdateProject),
        Gated(u"massupdateproject", Use::Changes, u"ProjectMenu",
              &VProjectMassUpdate::MassUpdateProject),
        Gated(u"massupdatetask", Use::Changes, u"ProjectMenu", &VTaskMassUpdate::MassUpdateTask),
        Gated(u"updateuserdashboard", Use::Changes, nullptr,
              &VDashboardEditors::UpdateUserDashboard),
        Gated(u"refreshKestrixobject", Use::Changes, u"ConfigMenu",
              &VDashboardEditors::RefreshKestrixObject),
        Gated(u"updateKestrixgroup", Use::Changes, u"ConfigMenu",
              &VDashboardEditors::UpdateKestrixGroup),
        OnHost(u"sendofflinets", Use::Changes, &VOfflineSheetMail::SendOfflineTimesheets),
        OnHost(u"sendofflineexp", Use::Changes, &VOfflineSheetMail::SendOfflineExpenses),
        OnHost(u"submittimeoffrequest", Use::Changes, &VTimeOffRequestPage::SubmitTimeOffRequest),
        Gated(u"updatereportperiod", Use::Changes, u"ConfigMenu",
              &VRateEditors::UpdateReportPeriod),
        OnHost(u"updatetimesheet", Use::Changes, &VTimesheetPage::UpdateTimesheet),
        OnHost(u"updatetsapprpath", Use::Changes,
               &VApprovalPathModules::UpdateTimesheetApprovalPath),
        OnHost(u"updateexpapprpath", Use::Changes,
               &VApprovalPathModules::UpdateExpenseApprovalPath),
        OnHost(u"updateTimeOffRequestApprovalPath", Use::Changes,
               &VApprovalPathModules::UpdateTimeOffRequestApprovalPath),
        OnHost(u"stopwatch", Use::Changes, &VStopwatchModule::Stopwatch),
        OnHost(u"updatefavoritesnew", Use::Changes, &VFavouritesModule::UpdateFavoritesNew),
        Gated(u"updaterate", Use::Changes, u"AdminMenu", &VRateEditors::UpdateRate),
        Gated(u"masseditprojectrates", Use::Changes, u"ProjectMenu",
              &VTaskRateMassEdit::MassEditProjectRates),
        Gated(u"updatecurrency", Use::Changes, u"ConfigMenu",
              &VCurrencyHolidayPages::UpdateCurrency),
        Gated(u"updateholiday", Use::Changes, u"ConfigMenu", &VCurrencyHolidayPages::UpdateHoliday),
        OnHost(u"help", Use::Reads, &VSubstituteModules::Help),
        Gated(u"sysconfig", Use::Changes, u"ConfigMenu", &VSystemConfiguration::SysConfig),
        Gated(u"infoconfig", Use::Changes, u"ConfigMenu", &VInfoFields::InfoConfig),
        OnHost(u"changeproxy", Use::Changes, &VSubstituteModules::ChangeProxy),
        OnHost(u"holdpagevalues", Use::Changes, &VRecordEditing::HoldPageValues),
        OnHost(u"updatetasknote", Use::Changes, &VTaskNoteModule::UpdateTaskNote),
        OnHost(u"updateexpense", Use::Changes, &VExpenseSheetPage::UpdateExpense),
        OnHost(u"selectedExpenseSheets", Use::Reads, &VExpenseSheetPage::SelectedExpenseSheets),
        Gated(u"updateexpensetype", Use::Changes, u"ConfigMenu", &VRateEditors::UpdateExpenseType),
        Gated(u"updatepaymentmethod", Use::Changes, u"ConfigMenu",
              &VLookupEditors::UpdatePaymentMethod),
        Gated(u"updateactivity", Use::Changes, u"ConfigMenu", &VLookupEditors::UpdateActivity),
        Gated(u"updatetaxcode", Use::Changes, u"ConfigMenu", &VLookupEditors::UpdateTaxCode),
        Gated(u"updatetimeoffcode", Use::Changes, u"ConfigMenu",
              &VLookupEditors::UpdateTimeOffCode),
        Gated(u"updatethemes", Use::Changes, u"ConfigMenu", &VThemeRoleEditors::UpdateThemes),
        // Any signed-in user for the own switches; the module checks the rest.
        Gated(u"emails", Use::Changes, nullptr, &VEmailsModule::Emails),
        OnHost(u"listreportperiods", Use::Reads, &VListModules::ListReportPeriods),
        OnHost(u"listexpenses", Use::Reads, &VListModules::ListExpenses),
        Own(u"credits", Use::Reads, &VUserStatus::Credits),
        OnHost(u"setup", Use::Changes, &VSetupModule::Setup),
        OnHost(u"resetpassword", Use::Changes, &VPasswordModules::ResetPassword),
        OnHost(u"verifyuser", Use::Changes, &VSignInModules::VerifyUser),
        Gated(u"advancedconfig", Use::Changes, u"ConfigMenu",
              &VSystemConfiguration::AdvancedConfig),
        Gated(u"updateusersvacation", Use::Changes, u"AdminMenu",
              &VGridEditors::UpdateUsersVacation),
        Gated(u"updateuserutilization", Use::Changes, u"AdminMenu",
              &VGridEditors::UpdateUserUtilization),
        Report<ReportOp::UpdateUserReport>(u"updateuserreport", Use::Changes),
        Own(u"flushuserpreferences", Use::Changes, &VUserStatus::FlushUserPreferences),
        Report<ReportOp::Open>(u"openreport", Use::Reads),
        Report<ReportOp::Prepare>(u"generatereport", Use::Reads),
        Report<ReportOp::Run>(u"generatereport_directsend", Use::Reads),
        Report<ReportOp::Pdf>(u"generatepdfreport", Use::Reads),
        Report<ReportOp::CheckFilters>(u"checkreportfilters", Use::Reads),
        Gated(u"usergroups", Use::Changes, u"AdminMenu", &VOrganisationEditors::UserGroups),
        OnHost(u"approvertypes", Use::Changes, &VApproverTypeModule::ApproverTypes),
        Gated(u"usageststastics", Use::Changes, u"ConfigMenu", &VUsageEditors::UsageStatistics),
        Gated(u"integrationsetup", Use::Changes, u"ConfigMenu", &VUsageEditors::IntegrationSetup),
        Module{u"apirequest", Use::Changes, Gate::Open, nullptr, nullptr,
               &ApiWorkerEntry::ApiRequest},
        Gated(u"updateovertime", Use::Changes, u"ConfigMenu", &VRulePages::UpdateOvertime),
        Gated(u"updatevalidationrule", Use::Changes, u"ConfigMenu",
              &VRulePages::UpdateValidationRule),
        Gated(u"updateemailnotificationtemplate", Use::Changes, u"ConfigMenu",
              &VRulePages::UpdateEmailNotificationTemplate),
        // Uploads to the accounting system are an integration of the company's data.
        Gated(u"quickbooks", Use::Changes, u"IntegrationSetup", &VQuickBooksModule::QuickBooks),
        OnHost(u"bulkdata", Use::Changes, &VImportModule::BulkData),
        OnHost(u"printmemorystats", Use::Changes, &VHeapDiagnosticsModule::PrintMemoryStats),
        OnHost(u"snapshot", Use::Changes, &VHeapDiagnosticsModule::Snapshot),
        OnHost(u"comparememory", Use::Changes, &VHeapDiagnosticsModule::CompareMemory),
        Report<ReportOp::CsvPreamble>(u"csvpreamble", Use::Reads),
    };
}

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
    case VSignInModules::SessionState::Valid:
        break;
    }
    return State::Valid;
}

} // namespace

const std::vector<Module>& GetModules() {
    static const std::vector<Module> modules = MakeTable();
    return modules;
}

void Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        VPageModuleRegistry& registry = VPageModuleRegistry::Get();
        for (const Module& module : GetModules())
            registry.Add(String(module.name), module.use, module.worker);
        VPageModuleRegistry::RoadServices road;
        road.refreshSession = [](VUserStatus& worker) {
            VWorkerHost host(worker);
            return StateOf(VSignInModules::RefreshSession(host));
        };
        road.mustChangePassword = &VPasswordModules::MustChangePassword;
        road.drawImage = &DrawWorkerImage;
        road.answerApiRequest = &ApiWorkerEntry::AnswerApiRequest;
        road.answerApiWithoutDatabase = &ApiWorkerEntry::AnswerApiWithoutDatabase;
        registry.SetRoadServices(std::move(road));
        VOfflineSheetMail::Install();
    });
}

} // namespace VPageModuleTable
