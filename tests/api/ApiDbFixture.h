// The XML API's command handler on a new company of either product: a few people with their
// passwords and rights, a session of the API bound to the company, and requests sent through
// the handler with their answers read back.
//
//   1 root (the root user)            "Root-pass-1"
//   2 admin, role Administrator       "Admin-pass-1"  (holds IntegrationSetup)
//   3 ella, role Employee             "Ella-pass-1"
//   4 dan, role Administrator, disabled "Dan-pass-1"
//   5 olga, role Employee, her password in the old stored form (the MD5 of "olga" and
//     "Olga-pass-1")
#pragma once

#include "app/AppTestSupport.h"

#include "api/VApiHandler.h"
#include "app/VUserContext.h"
#include "base/Md5.h"
#include "base/VXmlDocument.h"
#include "business/configuration/VBLSecretBox.h"
#include "business/people/VBLPassword.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VXmlCallbackDocument.h"

#include <memory>
#include <string>
#include <vector>

class ApiDbTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        if (IsSkipped())
            return;
        static const unsigned char key[VBLSecretBox::KeySize] = {3, 1, 4, 1, 5};
        VBLSecretBox::InstallKey(key);
        SetPassword(1, u"Root-pass-1");
        SetPassword(2, u"Admin-pass-1");
        AddUser(3, u"Ella", u"ella", 2, false);
        SetPassword(3, u"Ella-pass-1");
        AddUser(4, u"Dan", u"dan", 1, true);
        SetPassword(4, u"Dan-pass-1");
        AddUser(5, u"Olga", u"olga", 2, false);
        const Vantrel::NarrowString digest = Vantrel::ComputeMD5Hex("olgaOlga-pass-1");
        database->Exec(u"UPDATE Login SET Password = '" +
                       std::u16string(Vantrel::Utf8ToWide(digest).ToUpper().GetView()) +
                       u"' WHERE UserId = 5");
        Start();
        NewSession();
    }
    void TearDown() override {
        session.reset();
        VBLSecretBox::RemoveKey();
        ContextTest::TearDown();
    }

    void SetPassword(int user, const char16_t* password) {
        const Vantrel::String stored = MakeStoredPassword(Vantrel::String(password));
        database->Exec(u"UPDATE Login SET Password = '" + std::u16string(stored.GetView()) +
                       u"' WHERE UserId = " + Number(user));
    }
    void AddUser(int id, const char16_t* first, const char16_t* login, int role, bool disabled) {
        database->Exec(u"INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, "
                       u"StartDate, EndDate, ExternalId, Disabled, LanguageId) VALUES (" +
                       Number(id) + u", '" + first +
                       u"', 'Tester', '', '', '1899-12-31', "
                       u"'2100-01-01', '', " +
                       (disabled ? u"1" : u"0") + u", 1)");
        database->Exec(u"INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, "
                       u"PasswordExpiry, ForcePasswordChange, DisablePasswordChange) VALUES (" +
                       Number(id) + u", '" + login + u"', '', '2100-01-01', '2100-01-01', 0, 0)");
        database->Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (" + Number(id) + u", " +
                       Number(role) + u")");
        database->Exec(u"INSERT INTO UserUnit (UserId, UnitId) VALUES (" + Number(id) + u", 1)");
    }
    static std::u16string Number(long long n) {
        return std::u16string(Vantrel::String(static_cast<int>(n), 10).GetView());
    }

    // A new session of the API (its own client), bound to the company.
    void NewSession() {
        session =
            std::make_unique<VUserContext>(nullptr, u"0123456789ABCDEF0123456789ABCDEF", nullptr);
        session->BindDatabase(context.get(), 0);
    }
    VApiRequestContext Request() {
        VApiRequestContext request;
        request.session = session.get();
        request.systemContext = context.get();
        request.database = db;
        request.threadIndex = 0;
        request.clientAddress = client;
        request.productName = u"Orvane";
        request.productVersion = u"6.7.0.8";
        request.companyName = u"Vantrel Inc.";
        return request;
    }
    // The answer to the commands (the Response element and what it holds), in the API version.
    std::string Send(const std::string& commands, const char* mode = "continue",
                     const char* version = "6.7.4") {
        const std::string body = std::string("<?xml version=\"1.0\"?><?zqapi version=\"") +
                                 version + "\"?><Request actionOnError=\"" + mode + "\">" +
                                 commands + "</Request>";
        VXmlCallbackDocument request(Vantrel::Utf8ToWide(body.c_str()).GetText());
        VXmlCallbackDocument response;
        VApiHandler handler(Request(), &response);
        handler.Run(request);
        const std::string text = Vantrel::WideToUtf8(response.GetXmlText()).GetText();
        return text.substr(text.find("<Response"));
    }
    // Each result of the answer as "name code".
    static std::vector<std::string> Results(const std::string& answer) {
        VXmlDocument document(Vantrel::Utf8ToWide(answer.c_str()).GetText());
        document.Reset();
        std::vector<std::string> results;
        if (!document.FindNextElement(u"Response"))
            return results;
        document.EnterElement();
        while (document.FindNextElement(nullptr))
            results.push_back(Text(document.GetName()) + " " +
                              Text(document.GetAttribute(u"statusCode")));
        return results;
    }
    // The text of the first element of that name in the answer; "<none>" without one.
    static std::string Element(const std::string& answer, const std::string& name) {
        const size_t start = answer.find("<" + name + ">");
        if (start == std::string::npos)
            return "<none>";
        const size_t from = start + name.size() + 2;
        return answer.substr(from, answer.find("</" + name + ">", from) - from);
    }
    static std::string Text(const Vantrel::String& text) {
        return Vantrel::WideToUtf8(text).GetText();
    }

    // Says hello as the application, answering the banner.
    std::string Hello(const std::string& application = "Acme Sync") {
        const std::string answer = Send("<HelloAction><ApplicationName>" + application +
                                        "</ApplicationName></HelloAction>");
        return Element(answer, "Banner");
    }
    // The application's login answer: the lower-case MD5 of the banner and its password.
    static std::string ApplicationPassword(const std::string& banner, const std::string& secret) {
        return Vantrel::ComputeMD5Hex((banner + secret).c_str()).ToLower().GetText();
    }
    static std::string Credentials(const std::string& login, const std::string& password) {
        return "<UserRef><LoginName>" + login + "</LoginName></UserRef><Password>" + password +
               "</Password>";
    }
    // The application registered and authorised by admin (when it was not yet), and a login of
    // the user; the login's answer.
    std::string LogIn(const std::string& login = "admin",
                      const std::string& password = "Admin-pass-1",
                      const std::string& application = "Acme Sync",
                      const std::string& secret = "app-secret") {
        Hello(application);
        Send("<RegisterApplicationAction><Password>" + secret +
             "</Password></RegisterApplicationAction>");
        Send("<AuthorizeApplicationAction>" + Credentials("admin", "Admin-pass-1") +
             "</AuthorizeApplicationAction>");
        const std::string banner = Hello(application);
        return Send("<LoginAction><ApplicationPassword>" + ApplicationPassword(banner, secret) +
                    "</ApplicationPassword>" + Credentials(login, password) + "</LoginAction>");
    }
    long long Count(const std::u16string& from) {
        return database->Exec(u"SELECT COUNT(*) " + from);
    }
    // A text column of the first row the condition selects from the table ("<none>").
    std::string Stored(const char16_t* table, const char16_t* column, const VSQLQuery& where) {
        VSQLRowSet rows(context->GetProxy(1), table);
        rows.Select(where);
        if (rows.GetRowCount() == 0)
            return "<none>";
        return Text(rows.GetRow(0).GetField(column).Format());
    }

    std::unique_ptr<VUserContext> session;
    std::string client = "10.0.0.9";
};
