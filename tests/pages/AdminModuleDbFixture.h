// The shared fixture of the administration modules' database tests: a new company database of
// either product with the rows a test adds, a started context, and a stand-in page worker
// signed in as the administrator (2) or the user a test names, with the helpers that run a
// module on it.
#pragma once

#include "pages/SignedInDbFixture.h"

#include "base/VTsException.h"
#include "pages/AdminModuleStandIn.h"
#include "pages/host/VAdminModule.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class AdminModuleDbTest : public SignedInDbTest<AdminModuleStandIn> {
protected:
    using Fields = std::vector<std::pair<std::u16string, std::u16string>>;

    AdminModuleDbTest() { userId = 2; }

    long long Count(const std::u16string& where) {
        return database->Exec(u"SELECT COUNT(*) " + where);
    }
    std::string Run(AdminModuleStandIn& host, const char16_t* module, const Fields& fields) {
        host.Post(fields);
        const VAdminModule::Module* row = VAdminModule::FindModule(Vantrel::String(module));
        // A module that is not an administration module runs nothing.
        if (!row)
            return std::string();
        if (!reportUnexpected)
            return FormModuleStandIn::Narrow(VAdminModule::Run(host, *row));
        try {
            return FormModuleStandIn::Narrow(VAdminModule::Run(host, *row));
        } catch (const VTsHardException&) {
            throw;
        } catch (const VException& e) {
            ADD_FAILURE() << e.GetCode() << " "
                          << Vantrel::WideToUtf8(e.GetMessage().GetText()).GetText();
            throw;
        }
    }
    std::string Run(const char16_t* module, const Fields& fields) {
        return Run(*admin, module, fields);
    }
    // The text of the refusal (555) that the module throws for the form, or "<none>".
    std::string Refusal(const char16_t* module, const Fields& fields) {
        try {
            Run(module, fields);
        } catch (const VTsHardException& e) {
            EXPECT_EQ(e.GetCode(), 555);
            return Vantrel::WideToUtf8(e.GetMessage().GetText()).GetText();
        }
        return "<none>";
    }
    std::string Var(const char* name) { return admin->Var(name); }

    // Who runs the modules through admin (the administrator unless a test's constructor says).
    uint32_t& adminUserId = userId;
    // A module's error other than a refusal is reported as a failure where it is thrown.
    bool reportUnexpected = false;
    std::unique_ptr<AdminModuleStandIn>& admin = host;
};
