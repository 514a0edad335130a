// A system context on a test's company database, for business objects that reach system
// preferences, the default language or user-defined field settings through the context of
// their database: make them on the context's proxy (GetProxy(0)).
#pragma once

#include "app/VSystemContext.h"
#include "data/catalogue/TableCatalogue.h"
#include "data/database/DbFixture.h"

#include <memory>

inline std::unique_ptr<VSystemContext> OpenCompanyContext(CompanyDatabase& company) {
    auto context = std::make_unique<VSystemContext>(u"company", nullptr, 2, true);
    context->ConnectWithString(u"", company.ConnectionString().GetText(), 2);
    context->SetTableCatalogue(GetTableCatalogue());
    return context;
}
