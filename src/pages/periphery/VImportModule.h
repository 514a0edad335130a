// The bulk import page: a flat file uploaded with the request is imported into one of the
// tables that administrators keep (importflatfile). Only a file uploaded with this request
// is read, never a path a form names, and only by a user with the administration permission.
#pragma once

#include "base/StringT.h"

#include <span>

class IFormModuleHost;

namespace VImportModule {

// The tables a file may be imported into.
std::span<const char16_t* const> GetImportTables();

// "bulkdata" (its messages name it 'importdata'): "function" importflatfile or
// exportflatfile (which does nothing); "inputtable" the table; "filereference" the name of
// the posted file field. Failures of the import are shown as _error on the posted "nextpage",
// which is answered in either case.
Vantrel::String BulkData(IFormModuleHost& host);

} // namespace VImportModule
