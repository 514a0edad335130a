// The page worker's report, import, list and task-note modules: each runs its module of this
// folder with the worker as host.
#include "app/VUserStatus.h"
#include "pages/VImportModule.h"
#include "pages/VListModules.h"
#include "pages/VReportModules.h"
#include "pages/VTaskNoteModule.h"
#include "pages/VWorkerHost.h"

using Vantrel::String;

namespace {

// The six report modules below differ only in the operation they pass; the host and the table of
// report pages are supplied here, so a change to either reaches all six.
String RunReport(VUserStatus& worker, VReportModules::Operation operation) {
    VWorkerHost host(worker);
    return VReportModules::Run(host, VReportModules::GetReportPages(), operation);
}

} // namespace

String VUserStatus::GenerateReport(String&) {
    return RunReport(*this, VReportModules::Operation::Prepare);
}

// Passes Run, where GenerateReport passes Prepare: the two must not be swapped, although their
// names are close.
String VUserStatus::GenerateReportDirectSend(String&) {
    return RunReport(*this, VReportModules::Operation::Run);
}

String VUserStatus::GeneratePdfReport(String&) {
    return RunReport(*this, VReportModules::Operation::Pdf);
}

String VUserStatus::CheckReportFilters(String&) {
    return RunReport(*this, VReportModules::Operation::CheckFilters);
}

String VUserStatus::UpdateUserReport(String&) {
    return RunReport(*this, VReportModules::Operation::UpdateUserReport);
}

String VUserStatus::CsvPreamble(String&) {
    return RunReport(*this, VReportModules::Operation::CsvPreamble);
}

// From here on the modules build their own host, since they take no report operation and do not go
// through RunReport.
String VUserStatus::BulkData(String&) {
    VWorkerHost host(*this);
    return VImportModule::BulkData(host);
}

String VUserStatus::UpdateTaskNote(String&) {
    VWorkerHost host(*this);
    return VTaskNoteModule::UpdateTaskNote(host);
}

String VUserStatus::ListReportPeriods(String&) {
    VWorkerHost host(*this);
    return VListModules::ListReportPeriods(host);
}

String VUserStatus::ListExpenses(String&) {
    VWorkerHost host(*this);
    return VListModules::ListExpenses(host);
}
