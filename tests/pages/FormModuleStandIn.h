// A stand-in page worker for the record-editing modules: a posted form in order, the page
// variables the module sets, a session of a chosen user on the test's company database.
#pragma once

#include "app/AppTestSupport.h"
#include "app/VLoginThrottle.h"
#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "base/StringT.h"
#include "base/VException.h"
#include "base/VPageErrors.h"
#include "pages/host/IFormModuleHost.h"
#include "server/http/VFormData.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class FormModuleStandIn : public IFormModuleHost {
public:
    FormModuleStandIn(VSystemContext* context, ISQLDatabase* database, uint32_t userId)
        : m_context(context), m_database(database) {
        static int next = 0;
        char id[33];
        std::snprintf(id, sizeof id, "%032X", 0x40000 + ++next);
        session = std::make_unique<VUserContext>(nullptr, Vantrel::Utf8ToWide(id), nullptr);
        session->BindDatabase(m_context, 0);
        session->SetUserId(userId);
        const VSQLDatum root = m_context->GetRootUserId(0);
        session->SetRootUser(!root.IsNull() && root.Value() == userId ? 1 : 0);
        session->ReloadPermissions(0);
        session->SetCurrentPage(Vantrel::String(u"current.vhtml"));
    }

    // A new request: the fields in the order given; the variables start empty. The session's
    // permissions are read again, as the page road does for every request.
    void Post(const std::vector<std::pair<std::u16string, std::u16string>>& fields) {
        session->ReloadPermissions(0);
        form.Reset();
        for (const auto& [name, value] : fields)
            form.Add(
                new VFormDataItem(Vantrel::String(name.c_str()), Vantrel::String(value.c_str())));
        variables.clear();
    }
    std::string Var(const std::string& name) const {
        auto found = variables.find(name);
        return found == variables.end() ? "<unset>" : found->second;
    }

    const Vantrel::String* GetFormValue(const char16_t* name) override {
        return form.GetValue(Vantrel::String(name));
    }
    void SetVariable(const Vantrel::String& name, const Vantrel::String& value) override {
        variables[Narrow(name)] = Narrow(value);
    }
    VUserContext* GetUserContext() override { return session.get(); }
    VSystemContext* GetSystemContext() override { return m_context; }
    ISQLDatabase* GetDatabase() override { return m_database; }
    int GetThreadIndex() override { return 0; }
    void RenewSession() override {}
    void RememberLogin(const Vantrel::String&) override {}
    Vantrel::String GetUserAgent() override { return Vantrel::String(u"TestAgent/1.0"); }
    VLoginThrottle& GetLoginThrottle() override { return throttle; }
    std::string GetClientAddress() override { return "192.0.2.1"; }

    const VFormData& GetForm() override { return form; }
    Vantrel::String GetModulePrefix() override { return Vantrel::String(u"module:"); }
    void EchoPostedForm() override {
        for (unsigned int i = 0; i < form.GetCount(); ++i) {
            const std::string name = Narrow(form.GetItem(i)->GetName());
            if (name.find('.') != std::string::npos)
                variables[name] = Narrow(form.GetItem(i)->GetValue());
        }
        ++echoes;
    }
    int CheckRequiredFields() override {
        for (unsigned int i = 0; i < form.GetCount(); ++i) {
            const std::string name = Narrow(form.GetItem(i)->GetName());
            if (!name.empty() && name[0] == '*' &&
                Narrow(form.GetItem(i)->GetValue()).find_first_not_of(" \t") == std::string::npos) {
                variables["_errorfield"] = name.substr(1);
                return 0;
            }
        }
        return 1;
    }
    Vantrel::String GetErrorPage() override {
        const Vantrel::String* page = form.GetValue(Vantrel::String(u"errorpage"));
        return page ? *page : GetCurrentPage();
    }
    Vantrel::String GetCurrentPage() override { return session->GetCurrentPage(); }
    // As the worker shows it, with the language key for the text.
    Vantrel::String ShowErrorResult(const Vantrel::IErrorResult& error) override {
        variables["_error"] = Narrow(error.GetLanguageKey());
        variables["_errorfield"] = Narrow(error.GetField());
        variables["_errortype"] = Narrow(error.GetLanguageKey());
        EchoPostedForm();
        return GetErrorPage();
    }
    // The message as it is: which messages the users may read is the worker's to say.
    Vantrel::String FailureText(const VException& failure) override { return failure.GetMessage(); }

    static std::string Narrow(const Vantrel::String& text) {
        return Vantrel::WideToUtf8(text.GetText()).GetText();
    }

    VFormData form;
    std::map<std::string, std::string> variables;
    std::unique_ptr<VUserContext> session;
    VLoginThrottle throttle;
    int echoes = 0;

private:
    VSystemContext* m_context;
    ISQLDatabase* m_database;
};

// Adds a user (Id, quoted first and last name, as SQL) to the company database.
inline void InsertUser(NewCompanyDatabase& database, const char16_t* idAndNames) {
    database.Exec(u"INSERT INTO UserInfo (Id, FirstName, LastName, Disabled, Email, "
                  u"ExternalEmail, StartDate, EndDate, ExternalId, LanguageId) VALUES (" +
                  std::u16string(idAndNames) + u", 0, '', '', '1899-12-31', '2100-01-01', '', 1)");
}
