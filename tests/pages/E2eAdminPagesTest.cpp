// The administration pages through the server program on both products: payment methods
// added, refused, edited and deleted from their forms, a second module in the chain, a tax
// code formula refused, and an employee refused by the permission gate.
#include "pages/E2eCompanyPages.h"

using namespace e2e;

class E2eAdminPages : public E2eCompanyPages {
protected:
    long long Count(const std::string& from) { return Db().Exec(Wide("SELECT COUNT(*) " + from)); }
    std::string IdOf(const std::string& name) {
        return std::to_string(
            Db().Exec(Wide("SELECT Id FROM PaymentMethod WHERE Name = '" + name + "'")));
    }
    static bool Has(const Response& page, const std::string& text) {
        return page.body.find(text) != std::string::npos;
    }
    // A posted payment method form; the fields after "more".
    static std::string PaymentMethod(const std::string& function, const std::string& more) {
        return "module=updatepaymentmethod&function=" + function +
               "&nextpage=admin%2Fpaymentmethods&errorpage=admin%2Fpaymentmethod&" + more;
    }
};

TEST_P(E2eAdminPages, PaymentMethodsAreAddedRefusedEditedAndDeleted) {
    SignInAsAdministrator();
    const Response menu = Get("nextpage=admin%2Fmenu");
    EXPECT_TRUE(Has(menu, "nextpage=admin/paymentmethods")) << menu.body;
    // Every list and empty form of the menu renders with its title.
    for (const char* page : {"activities", "activity", "taxcodes", "taxcode", "roles", "role"}) {
        const Response shown = Get(std::string("nextpage=admin%2F") + page);
        EXPECT_EQ(shown.status, "HTTP/1.1 200 OK") << page;
        EXPECT_TRUE(Has(shown, "<h1>")) << page << shown.body;
        EXPECT_FALSE(Has(shown, "Error")) << page << shown.body;
    }
    // The administrator's role shows its actions ticked.
    const Response role = Get("nextpage=admin%2Frole&id=1");
    EXPECT_TRUE(Has(role, "value=\"Administrator\"")) << role.body;
    EXPECT_TRUE(Has(role, "name=\"Action_1004\" checked")) << role.body;

    // Added, and shown in the list.
    Response added = Send(PaymentMethod(
        "add", "%2APaymentMethod.Name=Card&PaymentMethod.Description=Company+%3Ccard%3E"));
    EXPECT_EQ(added.status, "HTTP/1.1 200 OK") << added;
    EXPECT_TRUE(Has(added, "Company &lt;card&gt;")) << added.body;
    EXPECT_EQ(Count("FROM PaymentMethod WHERE Name = 'Card'"), 1);

    // A blank name: the form again with the user's input, escaped.
    Response blank = Send(PaymentMethod(
        "add", "%2APaymentMethod.Name=+++&PaymentMethod.Description=%22%3E%3Cb%3Ebold"));
    EXPECT_TRUE(Has(blank, "All required fields have not been entered.")) << blank.body;
    EXPECT_TRUE(Has(blank, "&quot;&gt;&lt;b&gt;bold")) << blank.body;
    EXPECT_FALSE(Has(blank, "<b>bold")) << blank.body;
    EXPECT_EQ(Count("FROM PaymentMethod"), 1);

    // The form of a record: the stored values; an edit without its Id or its function.
    const std::string card = IdOf("Card");
    const Response form = Get("nextpage=admin%2Fpaymentmethod&id=" + card);
    EXPECT_TRUE(Has(form, "value=\"Card\"")) << form.body;
    const Response noId = Send(PaymentMethod("edit", "%2APaymentMethod.Name=Visa"));
    EXPECT_TRUE(Has(noId, "Record Id has not been specified.")) << noId.body;
    const Response noFunction =
        Send("module=updatepaymentmethod&PaymentMethod.Id=" + card + "&%2APaymentMethod.Name=Visa");
    EXPECT_TRUE(Has(noFunction, "Function name not supplied for module")) << noFunction.body;
    EXPECT_TRUE(Has(noFunction, "updatepaymentmethod")) << noFunction.body;
    Response edited = Send(PaymentMethod("edit", "PaymentMethod.Id=" + card +
                                                     "&%2APaymentMethod.Name=Visa&"
                                                     "PaymentMethod.Disabled=0&"
                                                     "PaymentMethod.Disabled=1"));
    EXPECT_EQ(Count("FROM PaymentMethod WHERE Name = 'Visa' AND Disabled = 1"), 1) << edited.body;

    // A chain: a second module runs after a success without addmore, not after one with it.
    Send("module=updatepaymentmethod&function=add&%2APaymentMethod.Name=Cash&"
         "module1=updateactivity&nextpage=admin%2Fpaymentmethods&%2AActivity.Name=Design&"
         "Activity.Enabled=1&function=add");
    EXPECT_EQ(Count("FROM Activities WHERE Name = 'Design'"), 1);
    Response more = Send("module=updatepaymentmethod&function=add&%2APaymentMethod.Name=Cheque&"
                         "addmore=1&morepage=admin%2Fpaymentmethod&module1=updateactivity&"
                         "%2AActivity.Name=Build&Activity.Enabled=1");
    EXPECT_TRUE(Has(more, "name=\"*PaymentMethod.Name\"")) << more.body;
    EXPECT_EQ(Count("FROM Activities WHERE Name = 'Build'"), 0);
    EXPECT_EQ(Count("FROM PaymentMethod"), 3);

    // Cheque is used by an expense: a list with it is refused as a whole.
    Db().Exec(Wide("INSERT INTO ExpenseEntry (PaymentMethodId, ExpenseTypeId, EntryDate, Amount, "
                   "NetAmount, CurrencyId, RequestReimbursement, BillToClient, ExchangeValue) "
                   "VALUES (" +
                   IdOf("Cheque") + ", 1, '2026-06-01', 10, 10, 1, 0, 0, 1)"));
    Response refused =
        Send(PaymentMethod("delete", "deletelist=%28%5BId%5D%3D%27" + card +
                                         "%27%29%7C%28%5BId%5D%3D%27" + IdOf("Cheque") + "%27%29"));
    EXPECT_TRUE(Has(refused, "Some of the records could not be deleted")) << refused.body;
    EXPECT_EQ(Count("FROM PaymentMethod"), 3);
    Response deleted = Send(PaymentMethod("delete", "deletelist=%28%5BId%5D%3D%27" + card +
                                                        "%27%29%7C%7C%28%5BId%5D%3D%27" +
                                                        IdOf("Cash") + "%27%29"));
    EXPECT_EQ(deleted.status, "HTTP/1.1 200 OK") << deleted;
    EXPECT_EQ(Count("FROM PaymentMethod"), 1);
}

TEST_P(E2eAdminPages, ATaxFormulaWithAnUnknownVariableIsRefused) {
    SignInAsAdministrator();
    Response refused = Send("module=updatetaxcode&function=add&nextpage=admin%2Fmenu&"
                            "errorpage=admin%2Fmenu&%2ATaxCode.Name=VAT&"
                            "%2ATaxCode.Formula=%24gross*0.2");
    EXPECT_TRUE(Has(refused, "There is an unknown variable in the formula.")) << refused.body;
    EXPECT_EQ(Count("FROM TaxCode"), 0);
    Send("module=updatetaxcode&function=add&nextpage=admin%2Fmenu&%2ATaxCode.Name=VAT&"
         "%2ATaxCode.Formula=%24net*0.2");
    EXPECT_EQ(Count("FROM TaxCode WHERE Name = 'VAT'"), 1);
}

TEST_P(E2eAdminPages, AnEmployeeIsRefusedByTheAdministrationModules) {
    SignIn("olga", "Secret-3");
    Response refused = Send(PaymentMethod("add", "%2APaymentMethod.Name=Mine"));
    EXPECT_TRUE(Has(refused, "Permission denied.")) << refused.body;
    EXPECT_EQ(Count("FROM PaymentMethod"), 0);
    const Response menu = Get("nextpage=main");
    EXPECT_FALSE(Has(menu, "nextpage=admin/menu")) << menu.body;
}

INSTANTIATE_TEST_SUITE_P(Products, E2eAdminPages,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
