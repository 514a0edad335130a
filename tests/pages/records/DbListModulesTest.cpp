// The expense list's date test keeps its failure in the session for the list page and clears
// it once the dates pass.
#include "pages/FormModuleStandIn.h"
#include "pages/SignedInDbFixture.h"
#include "pages/records/VListModules.h"

using Vantrel::String;

class ListModulesTest : public SignedInDbTest<FormModuleStandIn> {
protected:
    std::string DateError() {
        return FormModuleStandIn::Narrow(
            host->session->GetPreference(String(u"listexpenses.DateError")));
    }
};

TEST_P(ListModulesTest, TheDateErrorIsKeptForTheSessionUntilTheDatesPass) {
    if (IsSkipped())
        return;
    VUserContext& user = *host->session;
    user.SetPreference(String(u"listexpenses.StartDate"), String(u"someday"));
    host->Post({{u"function", u"check"}, {u"errorpage", u"expenses/list"}});
    EXPECT_EQ(FormModuleStandIn::Narrow(VListModules::ListExpenses(*host)), "expenses/list");
    EXPECT_EQ(DateError(), "Invalid from date.");
    // No dates at all pass, and the kept failure goes.
    user.SetPreference(String(u"listexpenses.StartDate"), String());
    host->Post({});
    EXPECT_EQ(FormModuleStandIn::Narrow(VListModules::ListExpenses(*host)), "");
    EXPECT_EQ(DateError(), "");
    EXPECT_EQ(host->Var("_error"), "<unset>");
}

INSTANTIATE_PRODUCTS(ListModulesTest);
