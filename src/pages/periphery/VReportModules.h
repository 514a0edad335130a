// The report modules (openreport, generatereport, generatereport_directsend, generatepdfreport,
// checkreportfilters, updateuserreport, csvpreamble): each hands the request's module context
// to its operation of the report code and answers the page that operation chose.
#pragma once

#include "base/StringT.h"

class IAdminModuleHost;
class IReportPages;

namespace VReportModules {

enum class Operation { Open, Prepare, Run, Pdf, CheckFilters, UpdateUserReport, CsvPreamble };

// The report code of this server.
IReportPages& GetReportPages();

// Runs the operation of the report code with the host's module context; the empty page when
// the host has none.
Vantrel::String Run(IAdminModuleHost& host, IReportPages& reports, Operation operation);
// The answer to a PDF download the user may not make: a PDF that says so. Returns the empty
// page.
Vantrel::String RefusePdf(IAdminModuleHost& host);

} // namespace VReportModules
