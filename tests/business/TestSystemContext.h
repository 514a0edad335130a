// A system context on the test's company database, for objects that read settings through the
// context of their database (the definitions of user-defined fields):
//
//     TestSystemContext settings(*company);
//     settings.Set(u"Client.info1.type", u"Text");
//     VBLClient client(settings.db);
#pragma once

#include "CompanyContext.h"

struct TestSystemContext {
    explicit TestSystemContext(CompanyDatabase& company) : context(OpenCompanyContext(company)) {
        db = context->GetProxy(0);
    }

    void Set(const char16_t* name, const char16_t* value) {
        context->SetSystemPreference(*db, name, value);
    }

    std::unique_ptr<VSystemContext> context;
    // The proxy of slot 0.
    ISQLDatabase* db = nullptr;
};
