// The page road on both products: module chains, the pages the road chooses with and without
// a signed-in session, database refusals, page errors, the headers a request may steer, and
// the system settings that no posted field may write.
#include "PageRoadSupport.h"

#include "base/TextEncoding.h"
#include "business/configuration/VBLSecretBox.h"
#include "business/people/VBLRememberedLogin.h"

using Vantrel::String;

namespace {

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Iso(const sql_date& date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.Year(), date.Month(), date.Day());
    return text;
}

} // namespace

class PageRoad : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        if (IsSkipped())
            return;
        database->Exec(u"INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, "
                       u"StartDate, EndDate, ExternalId, Disabled, LanguageId) VALUES (5, 'Jane', "
                       u"'Smith', '', '', '1899-12-31', '2100-01-01', '', 0, 1)");
        // The test's pages, in the custom folder in front of the server's own.
        pages.Write("shown.vhtml", "shown [#ran#]");
        pages.Write("start.vhtml", "start [#ran#]");
        pages.Write("other.vhtml", "other");
        pages.Write("login.vhtml", "login [#loginmessage#][#package#]");
        pages.Write("style.vhtml", "style sheet");
        pages.Write("errors.vhtml", "[#_errortype#][#_error#][#_errorfield#][#_errorsubmessage#]"
                                    "[#_error.languageKey#][#Project.Name#]");
        pages.Write("request.vhtml", "[#_System.CgiName#][#_system.browser#][#_System.host#]"
                                     "[#_System.RequestMethod#][#_Cookie.LoginName#]"
                                     "[#_Cookie.Password#][#_System.Nosuch#]"
                                     "[#fn:IsDefined:'title'#][#fn:IsDefined:'nosuch'#]");
        pages.Write("preference.vhtml", "[#_System.Preference.LoginDllFilename#]");
        // The user's own row, found by a WHERE that goes on after its condition.
        pages.Write(
            "cutshort.vhtml",
            "<p>\n<V_SELECT NAME=\"UserInfo\" WHERE=\"[Id] = '#id#' AND [Disabled] = "
            "'1'\"><V_ROW>[#Id#]</V_ROW></V_SELECT>\n<V_SELECT NAME=\"UserInfo\" "
            "WHERE=\"([Id] = '#id#')&([Disabled] = '0')\"><V_ROW>(#Id#)</V_ROW></V_SELECT>");
        ASSERT_TRUE(ServeCompany(pages.Path(), database->ConnectionString(), server, context));
        worker = std::make_unique<TestUserStatus>(server.get());
        // The test's own pages, for every signed-in user.
        for (const char16_t* page :
             {u"shown", u"start", u"other", u"errors", u"request", u"preference", u"echo",
              u"inside/page", u"result", u"calls", u"cutshort"})
            worker->AddPage(page, PageGate::Need::SignedIn);
    }
    void TearDown() override {
        worker.reset();
        server.reset();
        ContextTest::TearDown();
    }

    // A session signed in as user 5; the cookie line that brings it back.
    std::string SignIn(const char16_t* currentPage = u"start") {
        String id;
        VSession* session = server->GetSessionManager()->CreateSession(id);
        auto* user = dynamic_cast<VUserContext*>(session);
        user->BindDatabase(context.get(), 0);
        user->SetUserId(5);
        EXPECT_TRUE(user->LoadUserInfo(0));
        user->SetCurrentPage(currentPage);
        session->SetLoggedIn(1);
        server->GetSessionManager()->TouchSession(session);
        signedIn = user;
        token = Utf8(session->GetFormToken());
        return "Cookie: " + std::string(server->GetSessionCookieName().GetText()) + "=" +
               Utf8(id.SwapLetters()) + "\r\n";
    }
    std::string Get(const std::string& query, const std::string& headers = std::string()) {
        return RunPage(*worker, "GET /zq.exe?" + query + " HTTP/1.1\r\n" + headers + "\r\n");
    }
    std::string Post(const std::string& body, const std::string& headers) {
        return RunPage(*worker, "POST /zq.exe HTTP/1.1\r\nContent-Type: "
                                "application/x-www-form-urlencoded\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\n" + headers + "\r\n" + body);
    }
    // A form of the signed-in session's pages: it carries the session's form token.
    std::string Send(const std::string& form, const std::string& headers) {
        return Post(form + "&formtoken=" + token, headers);
    }
    std::string Preference(const char16_t* name) {
        return Utf8(context->GetSystemPreference(*context->GetProxy(1), name));
    }

    TempFolder pages;
    // The server of the pages; the context's own stand-in server is not used.
    std::unique_ptr<PageTestServer> server;
    std::unique_ptr<TestUserStatus> worker;
    VUserContext* signedIn = nullptr;
    std::string token;
};

TEST_P(PageRoad, ModuleChainsRunWhileNoPageIsChosen) {
    const std::string cookie = SignIn();
    struct Case {
        const char* query;
        const char* body;
        const char* status = "200 OK";
    };
    const Case cases[] = {
        // The successors come from module1, module2, ... while the page stays empty.
        {"module=note&module1=note&module2=show&module3=note",
         "shown [note(module:)note(module1:)]"},
        // An unknown module does nothing; the chain goes on.
        {"module=nosuch&module1=note&module2=show", "shown [note(module1:)]"},
        // A gap ends the chain; then the posted next page, else the current page.
        {"module=note&module2=show&nextpage=other", "other"},
        {"module=note&module2=show", "start [note(module:)]"},
        // Module names are found whatever their case.
        {"module=SHOW", "shown [#ran#]"},
        // donothing: empty keeps the current page, a value replaces the module's page.
        {"module=show&donothing=", "start [#ran#]"},
        {"module=show&donothing=other", "other"},
        {"module=show&donothing.x=3", "start [#ran#]"},
        // A page that is not there.
        {"nextpage=nosuch",
         "<HTML>\n<HEAD><TITLE>Not found</TITLE></HEAD>\n<BODY><div id=\"serverError\"><h1>The "
         "template file 'nosuch.vhtml' was not found on the server.</h1></div></BODY></HTML>\n",
         "404 Not Found"},
        {"nextpage=report.aspx", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        signedIn->SetCurrentPage(u"start");
        const std::string answer = Send(c.query, cookie);
        EXPECT_EQ(0u, answer.find("HTTP/1.1 " + std::string(c.status) + "\r\n")) << answer;
        EXPECT_TRUE(Has(answer, "Cache-Control: No-Cache\r\n")) << answer;
        EXPECT_EQ(c.body, BodyOf(answer)) << answer;
    }
    // A rendered page becomes the current page; "credits" and menus do not.
    Get("nextpage=other", cookie);
    EXPECT_EQ(u"other", std::u16string(signedIn->GetCurrentPage().GetView()));
    pages.Write("credits.vhtml", "credits");
    EXPECT_EQ("credits", BodyOf(Get("module=credits", cookie)));
    EXPECT_EQ(u"other", std::u16string(signedIn->GetCurrentPage().GetView()));
    EXPECT_EQ("other", BodyOf(Get("nextpage=other&nocacheheader=0", cookie)));
    EXPECT_FALSE(Has(Get("nextpage=other&nocacheheader=0", cookie), "Cache-Control"));
}

TEST_P(PageRoad, AModuleThatChangesDataRunsOnlyFromAFormWithTheSessionsTokenFromThisServer) {
    const std::string cookie = SignIn();
    String otherId;
    const std::string other =
        Utf8(server->GetSessionManager()->CreateSession(otherId)->GetFormToken());
    const std::string refused =
        "Nothing was changed: the form had expired or was not sent from "
        "this site. Please open the page again and send the form once more.";
    const std::string own = "&formtoken=" + token;
    struct Case {
        std::string what;
        std::string request;
        bool runs;
    };
    const auto post = [&](std::string form, const std::string& more) {
        form += "&nextpage=shown";
        return "POST /zq.exe HTTP/1.1\r\nHost: acme.example\r\n" + cookie + more +
               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               std::to_string(form.size()) + "\r\n\r\n" + form;
    };
    const Case cases[] = {
        {"a link", "GET /zq.exe?module=note" + own + " HTTP/1.1\r\n" + cookie + "\r\n", false},
        {"a form without the token", post("module=note", ""), false},
        {"another session's token", post("module=note&formtoken=" + other, ""), false},
        {"the token in another case", post("module=note&formtoken=" + Lower(token), ""), false},
        {"a page of another site", post("module=note" + own, "Origin: http://evil.example\r\n"),
         false},
        {"a page of another port",
         post("module=note" + own, "Referer: http://acme.example:8080/zq.exe\r\n"), false},
        // Every module of the chain is looked at before the first runs.
        {"a reading module before", post("module=credits&module1=note", ""), false},
        {"a form of this server", post("module=note" + own, "Origin: http://acme.example\r\n"),
         true},
        {"a form of a page of this server",
         post("module=note" + own, "Referer: http://ACME.example:80/zq.exe?nextpage=x\r\n"), true},
        {"a form whose page is not named", post("module=note" + own, ""), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        signedIn->SetCurrentPage(u"start");
        const std::string body = BodyOf(RunPage(*worker, c.request));
        if (c.runs) {
            EXPECT_EQ("shown [note(module:)]", body);
        } else {
            // The error page, which does not become the page to return to.
            EXPECT_TRUE(Has(body, "<h1>Something went wrong</h1>")) << body;
            EXPECT_TRUE(Has(body, refused)) << body;
            EXPECT_FALSE(Has(body, "note(")) << body;
            EXPECT_EQ(u"start", std::u16string(signedIn->GetCurrentPage().GetView()));
        }
    }
    // A module that only reads runs from a link.
    pages.Write("credits.vhtml", "credits");
    EXPECT_EQ("credits", BodyOf(Get("module=credits", cookie)));

    // A template's call of a module: one that changes data only for a form with the token (a
    // call the page's providers do not take stays as it was written).
    pages.Write("calls.vhtml", "[#fn:note#][#ran#][#fn:credits#]");
    EXPECT_EQ("[#fn:note#][#ran#][credits]", BodyOf(Get("nextpage=calls", cookie)));
    EXPECT_EQ("[][note()][credits]", BodyOf(Send("nextpage=calls", cookie)));

    // A visitor whose sign-in form is refused gets a sign-in page that works.
    for (const char* form : {"module=login&userid=x&userpass=y", "module=setup&passwords=1",
                             "module=resetpassword&userId=x"}) {
        SCOPED_TRACE(form);
        EXPECT_EQ("login [" + refused + "][#package#]", BodyOf(Post(form, "")));
    }
}

TEST_P(PageRoad, WithoutASessionOnlyOpenPagesAreShown) {
    struct Case {
        const char* query;
        const char* body;
    };
    const Case cases[] = {
        {"", "login [#loginmessage#][#package#]"},
        {"nextpage=style", "style sheet"},
        {"nextpage=", "login [#loginmessage#][#package#]"},
        {"nextpage=jumphtml", ""}, // the server's own page, checked below
        {"nextpage=admin/listusers", "login [You have been automatically logged out.][#package#]"},
        {"nextpage=packages/kestrix/main",
         "login [You have been automatically logged out.][kestrix]"},
        // Modules do not run for a visitor.
        {"module=show", "login [You have been automatically logged out.][#package#]"},
        {"module=logout&nextpage=other",
         "login [You have been automatically logged out.][#package#]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const std::string body = BodyOf(Get(c.query));
        if (std::string(c.query) == "nextpage=jumphtml")
            EXPECT_TRUE(Has(body, "HREF=\"zq.exe?nextpage=login\" >Go to the sign-in page</a>"))
                << body;
        else
            EXPECT_EQ(c.body, body);
    }
}

TEST_P(PageRoad, EveryRoadToAPageGoesThroughItsGate) {
    pages.Write("gated.vhtml", "gated [#ran#]");
    worker->AddPage(u"gated", PageGate::Need::Action, u"AdminMenu");
    const std::string cookie = SignIn();
    struct Case {
        const char* query;
        const char16_t* current;
    };
    const Case cases[] = {
        {"nextpage=gated", u"start"},
        {"module=note&donothing=gated", u"start"},
        {"module=show&donothing=gated", u"start"},
        // The error page that a refused administration module returns.
        {"module=updateuser&function=add&errorpage=gated", u"start"},
        // The current page, when nothing else names one.
        {"", u"gated"},
        {"module=note", u"gated"},
        {"module=show&donothing=", u"gated"},
        {"module=note&donothing.x=1", u"gated"},
        // Parts of other pages are never pages; a page without a gate is refused.
        {"nextpage=layout/top", u"start"},
        {"nextpage=ungated", u"start"},
    };
    pages.Write("ungated.vhtml", "ungated");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        signedIn->SetCurrentPage(c.current);
        const std::string answer = Send(c.query, cookie);
        EXPECT_EQ(0u, answer.find("HTTP/1.1 403 Forbidden\r\n")) << answer;
        EXPECT_TRUE(Has(BodyOf(answer), "Permission denied.")) << answer;
        EXPECT_FALSE(Has(BodyOf(answer), "gated")) << answer;
        EXPECT_FALSE(Has(BodyOf(answer), "<header")) << answer;
        // The refusal is not remembered as the page to return to.
        EXPECT_EQ(std::u16string(c.current), std::u16string(signedIn->GetCurrentPage().GetView()));
    }
    // The holder of the action sees it on the same roads.
    database->Exec(u"INSERT INTO Role (Id, Name, Description, Disabled) VALUES (3, 'Admins', "
                   u"'', 0)");
    database->Exec(u"INSERT INTO Action (Id, ActionTypeId, Name, Description, ParentId, "
                   u"SortOrder, ToolTip) VALUES (10, 1, 'AdminMenu', '', 0, '', '')");
    database->Exec(u"INSERT INTO RolePermission (RoleId, ActionId) VALUES (3, 10)");
    database->Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (5, 3)");
    ASSERT_TRUE(signedIn->LoadUserInfo(0));
    signedIn->SetCurrentPage(u"start");
    EXPECT_EQ("gated [note(module:)]", BodyOf(Send("module=note&donothing=gated", cookie)));
    const std::string shown = Get("nextpage=gated", cookie);
    EXPECT_EQ(0u, shown.find("HTTP/1.1 200 OK\r\n")) << shown;
    EXPECT_EQ("gated [#ran#]", BodyOf(shown));

    // A visitor is asked to sign in, whatever road names the page; a sign-in that fails and a
    // sign-out go no further than the sign-in page. The forms come from a session that has not
    // signed in, with its token.
    const std::string signedInToken = token;
    String visitorId;
    const VSession* visitorSession = server->GetSessionManager()->CreateSession(visitorId);
    const std::string visitor = "Cookie: " + std::string(server->GetSessionCookieName().GetText()) +
                                "=" + Utf8(visitorId.SwapLetters()) + "\r\n";
    const std::string visitorToken = Utf8(visitorSession->GetFormToken());
    const std::string login = "login [#loginmessage#][#package#]";
    const std::string loggedOut = "login [You have been automatically logged out.][#package#]";
    const struct {
        std::string query;
        std::string headers;
        std::string token;
        std::string body;
    } visitors[] = {
        {"nextpage=gated", "", "", loggedOut},
        {"module=note&donothing=gated", "", "", loggedOut},
        {"module=login&userid=jane&userpass=x&donothing=gated", visitor, visitorToken, login},
        {"module=login&userid=jane&userpass=x&nextpage=gated", visitor, visitorToken, login},
        {"module=login&userid=jane&userpass=x&donothing=", visitor, visitorToken, login},
        {"module=logout&donothing=gated", cookie, signedInToken, login},
    };
    for (const auto& v : visitors) {
        SCOPED_TRACE(v.query);
        const std::string answer = v.token.empty()
                                       ? Get(v.query, v.headers)
                                       : Post(v.query + "&formtoken=" + v.token, v.headers);
        EXPECT_EQ(0u, answer.find("HTTP/1.1 200 OK\r\n")) << answer;
        EXPECT_EQ(v.body, BodyOf(answer));
    }
    // Credits and help are open to visitors.
    EXPECT_TRUE(Has(BodyOf(Get("nextpage=credits")), "<h1>Credits</h1>"));
    // Help opened without the page it helps with says so.
    EXPECT_TRUE(Has(BodyOf(Get("nextpage=help")), "<h1>Help</h1>")) << BodyOf(Get("nextpage=help"));
}

TEST_P(PageRoad, DatabaseRefusalsInTheChainLeadToTheConstraintPage) {
    const std::string cookie = SignIn();
    for (const char* module : {"refuse207", "refuse208"}) {
        SCOPED_TRACE(module);
        const std::string answer =
            Send(std::string("module=") + module + "&module1=show&nextpage=admin/list", cookie);
        const std::string body = BodyOf(answer);
        // The server's page: the warning's text, the message, the way back.
        EXPECT_EQ(0u, answer.find("HTTP/1.1 200 OK\r\n")) << answer;
        EXPECT_TRUE(Has(body, "<h1>The records could not be deleted</h1>")) << body;
        EXPECT_TRUE(Has(body, "Some of the records could not be deleted because other records "
                              "depend on them."))
            << body;
        EXPECT_TRUE(Has(body, "HREF=\"zq.exe?nextpage=admin/list\"")) << body;
        EXPECT_TRUE(Has(body, "href=\"/site.css\"")) << body;
    }
    // The catalogue's dependent-records text is written for the users; the database's own
    // refusal is the driver's text, logged under the reference that the page shows.
    EXPECT_TRUE(Has(BodyOf(Send("module=refuse208&nextpage=admin/list", cookie)), "Row &lt;8&gt;"));
    const std::string body = BodyOf(Send("module=refuse207&nextpage=admin/list", cookie));
    EXPECT_FALSE(Has(body, "Row")) << body;
    const size_t at = body.find("Reference ");
    ASSERT_NE(std::string::npos, at) << body;
    const std::string log = server->LogText();
    EXPECT_TRUE(Has(log, "[Row <7> is still referenced] Reference " + body.substr(at + 10, 6)))
        << log;
}

// A WHERE text read only in part filters by its first statement alone; the page still shows,
// and the log names the template, its line and what was left unread, once a page.
TEST_P(PageRoad, AWhereTextReadOnlyInPartIsLoggedWithItsTemplateAndLine) {
    const std::string cookie = SignIn();
    EXPECT_EQ("<p>\r\n[5] (5)", BodyOf(Get("nextpage=cutshort&id=5", cookie)));
    std::string log = server->LogText();
    const std::string line = "Template 'cutshort', line 2: SELECT UserInfo leaves the end of its "
                             "WHERE text unread, and it does not filter: AND [Disabled] = '1'";
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << log;
    EXPECT_EQ(log.find("line 4"), std::string::npos) << log;
}

TEST_P(PageRoad, ErrorCodesAndPageErrorsReachThePage) {
    const std::string cookie = SignIn();
    EXPECT_EQ("[Error.Unspecified][An error occurred.][][0][1][Acme]",
              BodyOf(Send("module=badcode&errorpage=errors&Project.Name=Acme", cookie)));
    EXPECT_EQ("[Error.AlreadyApproved][This has already been approved.][][0][1][#Project.Name#]",
              BodyOf(Send("module=approved&errorpage=errors", cookie)));
    // What the user must correct: the error page with the message.
    const std::string body = BodyOf(Send("module=mustfix", cookie));
    EXPECT_TRUE(Has(body, "The end &lt;date&gt; lies before the start.")) << body;
    EXPECT_TRUE(Has(body, "<h1>Something went wrong</h1>")) << body;
}

TEST_P(PageRoad, RequestVariablesComeFromTheRequest) {
    const std::string cookie = SignIn();
    // The remembered login name counts only as this server signed it.
    const unsigned char key[VBLSecretBox::KeySize] = {4, 2};
    VBLSecretBox::InstallKey(key);
    auto headersWith = [&](const String& login) {
        const std::string remembered = "; " + std::string(server->GetLoginCookieName().GetText()) +
                                       "=" + Utf8(login.SwapLetters()) + "; " +
                                       std::string(server->GetPasswordCookieName().GetText()) +
                                       "=" + Utf8(String(u"secret").SwapLetters());
        std::string headers = cookie;
        headers.insert(headers.size() - 2, remembered);
        return headers + "Host: acme.example\r\nUser-Agent: Mozilla/5.0 (X11; Linux x86_64)\r\n";
    };
    EXPECT_EQ("[zq.exe][Mozilla][acme.example][GET][ann][][#_System.Nosuch#][1][0]",
              BodyOf(Get("nextpage=request&title=x",
                         headersWith(VBLRememberedLogin::Make(String(u"ann"))))));
    EXPECT_EQ("[zq.exe][Mozilla][acme.example][GET][][][#_System.Nosuch#][1][0]",
              BodyOf(Get("nextpage=request&title=x", headersWith(String(u"ann")))));
    VBLSecretBox::RemoveKey();
}

TEST_P(PageRoad, PostedFieldsNeverWriteSystemSettings) {
    const std::string cookie = SignIn();
    context->SetSystemPreference(*context->GetProxy(1), u"LoginDllFilename", u"kept.so");
    const char* bodies[] = {
        "_System.Preference.LoginDllFilename=x",
        "*_System.Preference.LoginDllFilename=x",
        "$*_system.preference.LoginDllFilename=x",
        "assign=_System.Preference.LoginDllFilename,x",
        "$assign=_System.Preference.LoginDllFilename,x",
        "*assign=$_System.Preference.LoginDllFilename,x",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        EXPECT_EQ("[kept.so]", BodyOf(Post(std::string(body) + "&nextpage=preference", cookie)));
        // A visitor neither.
        Post(std::string(body) + "&nextpage=preference", "");
        EXPECT_EQ("kept.so", Preference(u"LoginDllFilename"));
    }
    // Other names still become page variables, and assign still sets them.
    pages.Write("echo.vhtml", "[#color#][#size#]");
    EXPECT_EQ("[red][10]", BodyOf(Post("color=red&assign=size,10&nextpage=echo", cookie)));
}

TEST_P(PageRoad, RequestsCannotSteerHeadersOrTemplatePaths) {
    const std::string cookie = SignIn();
    const std::string answer =
        Get("nextpage=other&contentfilename=a/b:c%0d%0aSet-Cookie:%20x=1&contenttype="
            "text/csv%0d%0aX-Evil:%201",
            cookie);
    EXPECT_TRUE(Has(answer, "Content-disposition: filename=\"a-b-cSet-Cookie- x=1\"\r\n"))
        << answer;
    EXPECT_FALSE(Has(answer, "X-Evil")) << answer;
    EXPECT_FALSE(Has(answer, "\r\nSet-Cookie: x")) << answer;
    EXPECT_TRUE(Has(answer, "Content-type: text/html; charset=utf-8\r\n")) << answer;
    EXPECT_TRUE(Has(Get("nextpage=other&contenttype=text/csv", cookie),
                    "Content-type: text/csv; charset=utf-8\r\n"));

    // A template outside the folders is never looked for.
    std::filesystem::create_directories(pages.PathOf("inside"));
    pages.Write("inside/page.vhtml", "inside");
    EXPECT_EQ("inside", BodyOf(Get("nextpage=inside/page", cookie)));
    for (const char* page : {"inside/../other", "../secret", "/etc/passwd", "c:other"}) {
        SCOPED_TRACE(page);
        EXPECT_TRUE(
            Has(BodyOf(Get(std::string("nextpage=") + page, cookie)), "<TITLE>Not found</TITLE>"));
        EXPECT_TRUE(Has(BodyOf(Send(std::string("module=note&donothing=") + page, cookie)),
                        "<TITLE>Not found</TITLE>"));
    }
}

TEST_P(PageRoad, ShortCutsNeedASignedInSession) {
    // A visitor gets the sign-in page, not an image.
    EXPECT_EQ("login [#loginmessage#][#package#]", BodyOf(Get("statusgif=1")));
    EXPECT_EQ("login [#loginmessage#][#package#]", BodyOf(Get("chart=pie")));
    EXPECT_EQ("login [#loginmessage#][#package#]", BodyOf(Get("directContent=pdf")));
    const std::string cookie = SignIn();
    const std::string image = Get("statusgif=1", cookie);
    // A signed-in user gets the status image.
    EXPECT_TRUE(Has(image, "Content-type: image/gif")) << image;
    EXPECT_EQ(BodyOf(image).rfind("GIF89a", 0), 0u);
    // A report as PDF: without a report to run, the PDF that names the error.
    const std::string pdf = Get("directContent=pdf", cookie);
    EXPECT_TRUE(Has(pdf, "Content-type: application/pdf\r\n")) << pdf;
    EXPECT_EQ(BodyOf(pdf).rfind("%PDF-1.4", 0), 0u);
    EXPECT_TRUE(BodyOf(pdf).ends_with("%%EOF"));
}

TEST_P(PageRoad, ADeletedUserIsSignedOut) {
    const std::string cookie = SignIn();
    // An account without a login row (as this one is) is not gone: the page is served.
    EXPECT_EQ("other", BodyOf(Get("nextpage=other", cookie)));
    database->Exec(u"DELETE FROM UserInfo WHERE Id = 5");
    // The session is signed out, with the reason on the sign-in page; its id is gone.
    EXPECT_EQ("login [Your user account has been deleted.][#package#]",
              BodyOf(Get("nextpage=other", cookie)));
    EXPECT_EQ("login [You have been automatically logged out.][#package#]",
              BodyOf(Get("nextpage=other", cookie)));
}

TEST_P(PageRoad, FormHelpersEchoCheckAndStorePostedFields) {
    const std::string form =
        "%2BApproval.Flag=7&%24Project.Name=Acme&plain=1&%24%2ARetypePassword=pw"
        "&addmore=2&%2A%24Project.Code=%20%20%20&%2AName=%20x&%24%2AUserLogin.Password=pw";
    worker->GetFormData().ParseUrlEncoded(form.c_str(), static_cast<unsigned int>(form.size()));
    auto variable = [this](const char16_t* name) {
        const String* value = worker->GetVariable(name);
        return value ? std::u16string(value->GetView()) : std::u16string(u"<none>");
    };

    EXPECT_EQ(8u, worker->EchoFields(u"."));
    EXPECT_EQ(u"1", variable(u"Approval.Flag[7]"));
    EXPECT_EQ(u"Acme", variable(u"Project.Name"));
    EXPECT_EQ(u"<none>", variable(u"plain"));
    // A password is never echoed, whichever characters are asked for.
    worker->EchoFields(u"P");
    EXPECT_EQ(u"<none>", variable(u"UserLogin.Password"));
    EXPECT_EQ(u"<none>", variable(u"RetypePassword"));

    // The first required field that is blank; then the first with blanks around its value.
    EXPECT_EQ(0, worker->CheckRequiredFields());
    EXPECT_EQ(u"Project.Code", variable(u"_errorfield"));
    EXPECT_EQ(0, worker->CheckRequiredFieldsUntrimmed());
    EXPECT_EQ(u"Project.Code", variable(u"_errorfield"));

    // Posted values into row columns: blanks, the largest date, numbers, refusals.
    VSQLRowSet rows(context->GetProxy(0), u"UserInfo");
    Row& row = *rows.AddRow();
    const String blank(u"");
    const String number(u"7.5");
    const String letters(u"abc");
    EXPECT_TRUE(worker->StoreFieldValue(row, u"$UserInfo.HoursPerDay", &blank).IsEmpty());
    EXPECT_TRUE(row.GetField(u"HoursPerDay").IsNull());
    EXPECT_TRUE(worker->StoreFieldValue(row, u"$UserInfo.EndDate", &blank).IsEmpty());
    EXPECT_TRUE(row.GetField(u"EndDate") == VSQLDatum::MaxDate());
    EXPECT_TRUE(worker->StoreFieldValue(row, u"$UserInfo.HoursPerDay", &number).IsEmpty());
    EXPECT_EQ(u"7.5000", std::u16string(row.GetField(u"HoursPerDay").ToString().GetView()));
    worker->StoreFieldValue(row, u"*$UserInfo.LanguageId", &letters);
    EXPECT_EQ(u"Invalid entry in field or numeric value is too large.", variable(u"_error"));
    EXPECT_EQ(u"UserInfo.LanguageId", variable(u"_errorfield"));

    // Error pages: a blank "errorpage" falls back to the current page only when trimmed.
    const std::string more = "errorpage=%20%20";
    worker->GetFormData().ParseUrlEncoded(more.c_str(), static_cast<unsigned int>(more.size()));
    EXPECT_TRUE(worker->GetErrorPage().IsEmpty());
    EXPECT_EQ(u"  ", std::u16string(worker->ReportUndefinedParameter(u"Id").GetView()));
    EXPECT_EQ(u"Undefined Parameter.", variable(u"_error"));
    EXPECT_EQ(u"Id", variable(u"_errorfield"));
    EXPECT_EQ(u"2", variable(u"addmore"));
    EXPECT_TRUE(worker->FailWithFieldError(u"*$Project.Name", u"Bad.").IsEmpty());
    EXPECT_EQ(u"Project.Name", variable(u"_errorfield"));
    EXPECT_EQ(u"Bad.", variable(u"_error"));
}

TEST_P(PageRoad, TemplatesAskWhetherProjectsAndActivitiesAreInUse) {
    const std::string cookie = SignIn();
    // Project 1 has time on a task, project 2 an expense and the activity 7; project 3 nothing.
    for (int project = 1; project <= 3; ++project) {
        const std::u16string id = project == 1 ? u"1" : project == 2 ? u"2" : u"3";
        database->Exec(u"INSERT INTO Project (Id, TaskRateId, AllAssignments, "
                       u"ClientBillingAllocationMethod) VALUES (" +
                       id + u", 0, 1, 0)");
        database->Exec(u"INSERT INTO Task (Id, ProjectId, Name, TimeEntryAllowed, ActualHours, "
                       u"ActualHours_RU, EntryStartDate, EntryEndDate, ExpenseEntryStartDate, "
                       u"ExpenseEntryEndDate, ClosedCount, AssignmentFlag, Billable, LevelCount, "
                       u"ApprovalRequired, HierarchyTaskName) VALUES (" +
                       id + u", " + id +
                       u", 'Root', 1, 0, 0, '1899-12-31', '2100-01-01', '1899-12-31', "
                       u"'2100-01-01', 0, 0, 0, 0, 0, 'Root')");
    }
    database->Exec(u"INSERT INTO TaskTimesheet (Id, TaskId, Billable, ReportPeriodId) "
                   u"VALUES (1, 1, 1, 1)");
    database->Exec(u"INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration) "
                   u"VALUES (1, '2026-03-02', 2)");
    database->Exec(u"INSERT INTO ExpenseEntry (ProjectId, ExpenseTypeId, EntryDate, Amount, "
                   u"NetAmount, CurrencyId, RequestReimbursement, BillToClient, ExchangeValue) "
                   u"VALUES (2, 1, '2026-03-02', 10, 10, 1, 1, 1, 1)");
    database->Exec(u"INSERT INTO ProjectActivityAllowed (ProjectId, ActivityId) VALUES (2, 7)");

    struct Case {
        const char* call;
        const char* answer;
    };
    const Case cases[] = {
        {"projecthastimesheets:'1'", "true"},
        {"projecthastimesheets:'2'", "false"},
        {"projecthasexpenses:'2'", "true"},
        {"ProjectHasExpenses:'1'", "false"},
        {"projecthastimesheets:'3'", "false"},
        {"projecthasexpenses:'3'", "false"},
        {"activityhasproject:'7'", "true"},
        {"activityhasproject:'8'", "false"},
        // Ids that name no record.
        {"projecthastimesheets:'99'", "false"},
        {"projecthastimesheets:''", "false"},
        {"projecthastimesheets:'3 OR 1=1'", "false"},
        {"activityhasproject:'x'", "false"},
    };
    // A page per call: the server keeps the pages it has compiled.
    int page = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string name = "inuse" + std::to_string(++page);
        pages.Write(name + ".vhtml", std::string("[#fn:") + c.call + "#]");
        worker->AddPage(Vantrel::Utf8ToWide(name.c_str()), PageGate::Need::SignedIn);
        EXPECT_EQ(std::string("[") + c.answer + "]", BodyOf(Get("nextpage=" + name, cookie)));
    }
}

INSTANTIATE_PRODUCTS(PageRoad);

class Substitutes : public PageRoad {
protected:
    void SetUp() override {
        PageRoad::SetUp();
        if (IsSkipped())
            return;
        for (const char16_t* row : {u"6, 'Sam'", u"7, 'Tom'"})
            database->Exec(u"INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, "
                           u"StartDate, EndDate, ExternalId, Disabled, LanguageId) VALUES (" +
                           std::u16string(row) +
                           u", 'Smith', '', '', '1899-12-31', '2100-01-01', '', 0, 1)");
        // Tom's own substitute: Jane may never edit it.
        database->Exec(u"INSERT INTO SubstituteUsers (Id, UserId, SubstituteUserId, StartDate, "
                       u"EndDate, TimesheetAccess, ExpenseAccess, ApprovalsAccess, FullAccess, "
                       u"TimesheetNotify, ExpenseNotify, ApprovalsNotify, FullNotify) VALUES "
                       u"(50, 7, 6, '1899-12-31', '2100-01-01', 1, 0, 0, 0, 0, 0, 0, 0)");
        cookie = SignIn(u"result");
        pages.Write("result.vhtml", "[<V_IF NOTNULL=\"#_error#\">#_error#</V_IF>|<V_IF "
                                    "NOTNULL=\"#_errorfield#\">#_errorfield#</V_IF>]");
    }
    // Posts the form to changeproxy from the page "result"; the page the road shows.
    std::string Change(const std::string& form) {
        signedIn->SetCurrentPage(u"result");
        return BodyOf(Send("module=changeproxy&nextpage=result&" + form, cookie));
    }
    // Jane's substitutes: "substitute start..end access-bits notify-bits" in Id order.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        VSQLRowSet set(context->GetProxy(1), u"SubstituteUsers");
        const VSQLSortOrder order = VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"Id")});
        set.Select(WhereEqual(u"UserId", VSQLReference::VSQLReferenceFromValue(5u)), &order);
        for (int i = 0; i < set.GetRowCount(); ++i) {
            Row& row = set.GetRow(i);
            std::string text = std::to_string(row.GetField(u"SubstituteUserId").Value()) + " " +
                               Iso(row.GetField(u"StartDate").ValueDate()) + ".." +
                               Iso(row.GetField(u"EndDate").ValueDate()) + " ";
            for (const char16_t* bit :
                 {u"TimesheetAccess", u"ExpenseAccess", u"ApprovalsAccess", u"FullAccess",
                  u"TimesheetNotify", u"ExpenseNotify", u"ApprovalsNotify", u"FullNotify"})
                text += row.GetField(bit).ValueBit() ? '1' : '0';
            rows.push_back(text);
        }
        return rows;
    }

    std::string cookie;
};

TEST_P(Substitutes, RefusalsSaveNothing) {
    const std::string who = "%2ASubstituteUsers.SubstituteUserId=";
    struct Case {
        std::string form;
        const char* page;
    };
    const Case cases[] = {
        {who + "6&SubstituteUsers.TimesheetAccess=1", "[Function not specified|]"},
        {"function=add&" + who + "&SubstituteUsers.TimesheetAccess=1",
         "[All required fields have not been entered.|SubstituteUsers.SubstituteUserId]"},
        {"function=copy&" + who + "6&SubstituteUsers.TimesheetAccess=1", "[Unknown function|]"},
        {"function=add&" + who + "5&SubstituteUsers.TimesheetAccess=1",
         "[You cannot be your own substitute user.|SubstituteUsers.SubstituteUserId]"},
        {"function=add&" + who + "1&SubstituteUsers.TimesheetAccess=1",
         "[Super-user cannot be a substitute user|SubstituteUsers.SubstituteUserId]"},
        {"function=add&" + who + "x&SubstituteUsers.TimesheetAccess=1",
         "[Invalid entry in field.|SubstituteUsers.SubstituteUserId]"},
        // A user that does not exist.
        {"function=add&" + who + "999&SubstituteUsers.TimesheetAccess=1",
         "[Invalid entry in field.|SubstituteUsers.SubstituteUserId]"},
        // Every access bit clear (the notices alone give no access).
        {"function=add&" + who +
             "6&SubstituteUsers.TimesheetNotify=1&SubstituteUsers."
             "TimesheetAccess=0",
         "[Substitute user must be given some permissions.|]"},
        {"function=add&" + who +
             "6&SubstituteUsers.StartDate=someday&SubstituteUsers."
             "TimesheetAccess=1",
         "[Invalid entry in field.|SubstituteUsers.StartDate]"},
        {"function=add&" + who +
             "6&SubstituteUsers.StartDate=2026-03-10&SubstituteUsers.EndDate="
             "2026-03-09&SubstituteUsers.TimesheetAccess=1",
         "[End Date cannot be earlier than Start Date.|SubstituteUsers.EndDate]"},
        {"function=edit&" + who + "6&SubstituteUsers.TimesheetAccess=1",
         "[Id is missing from query.|]"},
        // Another user's row is not there for Jane.
        {"function=edit&SubstituteUsers.Id=50&" + who + "6&SubstituteUsers.TimesheetAccess=1",
         "[This record has been deleted.|SubstituteUsers.SubstituteUserId]"},
        {"function=edit&SubstituteUsers.Id=99&" + who + "6&SubstituteUsers.TimesheetAccess=1",
         "[This record has been deleted.|SubstituteUsers.SubstituteUserId]"},
        // Nothing at all when the user changed his mind.
        {"function=add&donothing=&" + who + "6&SubstituteUsers.TimesheetAccess=1", "[|]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        EXPECT_EQ(c.page, Change(c.form));
        EXPECT_TRUE(Rows().empty());
    }
    // Tom's row is as it was.
    VSQLRowSet tom(context->GetProxy(1), u"SubstituteUsers");
    tom.Select(WhereEqual(u"Id", VSQLSequence::VSQLSequenceFromValue(50)));
    ASSERT_EQ(1, tom.GetRowCount());
    EXPECT_EQ(7u, tom.GetRow(0).GetField(u"UserId").Value());
}

TEST_P(Substitutes, AddedAndEditedRangesNeverOverlap) {
    const std::string sam = "%2ASubstituteUsers.SubstituteUserId=6";
    EXPECT_EQ("[|]", Change("function=add&" + sam +
                            "&SubstituteUsers.StartDate=2026-03-01&SubstituteUsers.EndDate=2026-"
                            "03-10&SubstituteUsers.ExpenseAccess=1&SubstituteUsers.FullNotify=1"));
    EXPECT_EQ(std::vector<std::string>{"6 2026-03-01..2026-03-10 01000001"}, Rows());
    // Ranges that touch on one day overlap; the next day does not.
    const std::string overlap = "[Date ranges can not overlap for a single substitute user.|]";
    EXPECT_EQ(overlap,
              Change("function=add&" + sam +
                     "&SubstituteUsers.StartDate=2026-03-10&SubstituteUsers.FullAccess=1"));
    EXPECT_EQ(overlap, Change("function=add&" + sam +
                              "&SubstituteUsers.EndDate=2026-03-01&SubstituteUsers.FullAccess=1"));
    // Without dates: from the first to the last day there is.
    EXPECT_EQ("[|]", Change("function=add&%2ASubstituteUsers.SubstituteUserId=7&SubstituteUsers."
                            "TimesheetAccess=1&addmore=1&morepage=result"));
    EXPECT_EQ("[|]", Change("function=add&" + sam +
                            "&SubstituteUsers.StartDate=2026-03-11&SubstituteUsers.FullAccess=1"));
    EXPECT_EQ((std::vector<std::string>{"6 2026-03-01..2026-03-10 01000001",
                                        "7 1899-12-31..2100-01-01 10000000",
                                        "6 2026-03-11..2100-01-01 00010000"}),
              Rows());

    // An edit may keep its own range; it may not reach into another of the same substitute.
    VSQLRowSet first(context->GetProxy(1), u"SubstituteUsers");
    first.Select(
        WhereAnd(WhereEqual(u"UserId", VSQLReference::VSQLReferenceFromValue(5u)),
                 WhereEqual(u"SubstituteUserId", VSQLReference::VSQLReferenceFromValue(6u))));
    const std::string id = std::to_string(
        std::min(first.GetRow(0).GetField(u"Id").Value(), first.GetRow(1).GetField(u"Id").Value()));
    EXPECT_EQ(overlap, Change("function=edit&SubstituteUsers.Id=" + id + "&" + sam +
                              "&SubstituteUsers.StartDate=2026-03-01&SubstituteUsers.EndDate=2026-"
                              "03-11&SubstituteUsers.ExpenseAccess=1"));
    EXPECT_EQ("[|]", Change("function=edit&SubstituteUsers.Id=" + id + "&" + sam +
                            "&SubstituteUsers.StartDate=2026-03-02&SubstituteUsers.EndDate=2026-"
                            "03-10&SubstituteUsers.ApprovalsAccess=1"));
    EXPECT_EQ("6 2026-03-02..2026-03-10 00100000", Rows()[0]);

    // The substitutes page lists them.
    const std::string page = BodyOf(Get("nextpage=substitutes", cookie));
    EXPECT_TRUE(Has(page, "<td>Sam Smith</td>")) << page;
    EXPECT_TRUE(Has(page, "<td>Tom Smith</td>")) << page;
    EXPECT_FALSE(Has(page, "#fn:")) << page;
}

TEST_P(Substitutes, AUserActingForAnotherCannotNameSubstitutes) {
    // Sam (6) acts for Jane with full access.
    database->Exec(u"INSERT INTO SubstituteUsers (UserId, SubstituteUserId, StartDate, EndDate, "
                   u"TimesheetAccess, ExpenseAccess, ApprovalsAccess, FullAccess, "
                   u"TimesheetNotify, ExpenseNotify, ApprovalsNotify, FullNotify) VALUES "
                   u"(5, 6, '1899-12-31', '2100-01-01', 0, 0, 0, 1, 0, 0, 0, 0)");
    signedIn->SetProxyId(6);
    signedIn->SetIsProxy(1);
    EXPECT_EQ("[Substitute users cannot be changed while acting for another user.|]",
              Change("function=add&%2ASubstituteUsers.SubstituteUserId=7&SubstituteUsers."
                     "FullAccess=1"));
    EXPECT_EQ(std::vector<std::string>{"6 1899-12-31..2100-01-01 00010000"}, Rows());
}

TEST_P(Substitutes, HelpPointsAtTheHelpOfTheCurrentPage) {
    // The help of the page's area; a page of no area gets the general help.
    signedIn->SetCurrentPage(u"timesheets/sheet");
    std::string page = BodyOf(Get("module=help", cookie));
    EXPECT_TRUE(Has(page, "src=\"../html/help/timesheets.html\"")) << page;
    signedIn->SetCurrentPage(u"start");
    page = BodyOf(Get("module=help", cookie));
    EXPECT_TRUE(Has(page, "src=\"../html/help/index.html\"")) << page;
    // The help page itself is not remembered as the page to return to.
    EXPECT_EQ(u"start", std::u16string(signedIn->GetCurrentPage().GetView()));
}

INSTANTIATE_PRODUCTS(Substitutes);
