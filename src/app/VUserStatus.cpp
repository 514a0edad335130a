// The page road: session checks, the module chain and the rendering of the chosen page.
#include "app/VUserStatus.h"

#include "app/VApplicationServer.h"
#include "app/VPageRequestRules.h"
#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "base/Printf.h"
#include "base/TextEncoding.h"
#include "base/VOutputStream.h"
#include "base/VTsException.h"
#include "business/base/VBLAllocation.h"
#include "business/base/VBLObjectException.h"
#include "business/language/VLanguageFormatProvider.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLException.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/sources/VDSException.h"
#include "data/sql_date.h"
#include "server/VDatabaseEntry.h"
#include "server/VSession.h"
#include "server/VSessionManager.h"
#include "server/VWebServer.h"

#include <cstring>
#include <string_view>

using Vantrel::NarrowString;
using Vantrel::String;

namespace {

// The "Server:" header: the product and its short version.
constexpr const char* serverName = "VantrelOrvane/6.7";

// After these modules the chain ends, whatever page they chose.
bool EndsChain(const String& module) {
    for (const char16_t* name : {u"login", u"logout", u"resetpassword", u"setup"})
        if (module.CompareIgnoringCase(String(name)) == 0)
            return true;
    return false;
}

bool Is(const String* value, const char16_t* text) {
    return value && value->CompareIgnoringCase(String(text)) == 0;
}

// Collects a rendered page as UTF-8, so that it can go out with its length.
class PageBuffer : public VOutputStream {
public:
    void WriteChar(char16_t c) override { WriteText(String(c)); }
    void WriteBytes(const void* data, unsigned int count) override {
        bytes.append(static_cast<const char*>(data), count);
    }
    void WriteText(const Vantrel::StringT<char16_t>& text) override {
        const NarrowString utf8 = Vantrel::WideToUtf8(text);
        bytes.append(utf8.GetText(), utf8.GetLength());
    }
    void Flush() override {}

    std::string bytes;
};

std::string HtmlText(const String& text) {
    const NarrowString utf8 =
        Vantrel::WideToUtf8(Vantrel::EncodeTextW(text, Vantrel::TextKind::Html));
    return std::string(utf8.GetText(), utf8.GetLength());
}

} // namespace

VUserStatus::VUserStatus(VApplicationServer* server, int index)
    : VRequestWorker(server, index, NarrowString(serverName), server->GetRootRequestRedirectPage()),
      m_pageProvider(*this), m_rowSource(nullptr), m_chain(index), m_engine(m_chain, &m_rowSource) {
    m_engine.SetWarningSink([this](const String& text) { LogW(u"%s", text); });
}

VUserStatus::~VUserStatus() {
    Shutdown(destructorWaitMilliseconds);
}

void VUserStatus::OnSessionBound() {
    if (VUserContext* user = GetUserContext())
        user->SetCgiName(Vantrel::AnsiToWide(GetCgiName().GetText()));
    VRequestWorker::OnSessionBound();
}

void VUserStatus::GetDatabaseKey(String& key) {
    GetRequestDatabaseKey(key);
}

// ---------------------------------------------------------------------------------------
// Where the worker reads its request's session, database and form.

VUserContext* VUserStatus::GetUserContext() const {
    return dynamic_cast<VUserContext*>(GetSession());
}

VSystemContext* VUserStatus::GetSystemContext() const {
    VSession* session = GetSession();
    return session ? dynamic_cast<VSystemContext*>(session->GetDatabase()) : nullptr;
}

ISQLDatabase* VUserStatus::GetDatabase() const {
    VSession* session = GetSession();
    return session ? session->GetDatabaseProxy(GetWorkerIndex()) : nullptr;
}

bool VUserStatus::IsSignedIn() const {
    VSession* session = GetSession();
    return session && session->IsLoggedIn();
}

const String* VUserStatus::GetFormValue(const char16_t* name) const {
    return const_cast<VUserStatus*>(this)->GetFormData().GetValue(String(name));
}

void VUserStatus::SetVariable(const String& name, const String& value) {
    m_engine.SetVariable(name, value);
}

const String* VUserStatus::GetVariable(const String& name) {
    return m_engine.GetVariable(name);
}

String VUserStatus::GetSystemPreference(const char16_t* name) {
    VSystemContext* context = GetSystemContext();
    ISQLDatabase* database = GetDatabase();
    if (!context || !database)
        return String();
    return context->GetSystemPreference(*database, name);
}

void VUserStatus::SetSystemPreference(const char16_t* name, const char16_t* value) {
    VSystemContext* context = GetSystemContext();
    ISQLDatabase* database = GetDatabase();
    if (context && database)
        context->SetSystemPreference(*database, name, value);
}

String VUserStatus::GetUserPreference(const String& name) {
    VUserContext* user = GetUserContext();
    return user ? user->GetPreference(name) : String();
}

int VUserStatus::HasPermission(const String& name) {
    VUserContext* user = GetUserContext();
    return user ? user->HasPermission(name) : 0;
}

VSQLDatum VUserStatus::GetTodayDatum() const {
    return VSQLDate::VSQLDateFromValue(sql_date::Today());
}

bool VUserStatus::IsShownToUser(const VException& failure) const {
    // The texts the system writes for its users: the business objects' refusals ("Class::Method
    // - Text."), the page layer's own errors, the catalogue's dependent-records texts and the
    // deadlock text. The engine's, the data layer's and the drivers' messages are not.
    if (dynamic_cast<const VBLObjectException*>(&failure) ||
        dynamic_cast<const VTsException*>(&failure))
        return true;
    if (dynamic_cast<const VSQLException*>(&failure))
        return failure.GetCode() == SQL_ERROR_DEPENDENT_RECORDS;
    if (dynamic_cast<const Vantrel::Database::VDSException*>(&failure))
        return failure.GetCode() == Vantrel::Database::DS_DEADLOCK;
    return false;
}

String VUserStatus::GetCurrentPage() const {
    VUserContext* user = GetUserContext();
    return user ? user->GetCurrentPage() : String();
}

// ---------------------------------------------------------------------------------------
// The page road.

namespace {
// The worker rendering a page on this thread, for what the file concepts ask of its session.
thread_local VUserStatus* t_serving = nullptr;
} // namespace

bool VUserStatus::ServingMayReadLogs() {
    VUserContext* user = t_serving ? t_serving->GetUserContext() : nullptr;
    return user && user->IsLoggedIn() &&
           (user->IsRootUser() || user->HasPermission(String(u"AdminMenu")));
}

void VUserStatus::HandlePageRequest() {
    // The posted fields stand as page variables while the request is served; the form lets
    // them go when the request ends.
    struct Serving {
        explicit Serving(VUserStatus* worker) : worker(worker) { t_serving = worker; }
        ~Serving() {
            worker->m_engine.ForgetLentVariables();
            t_serving = nullptr;
        }
        VUserStatus* worker;
    } serving(this);
    m_answered = false;
    m_beforePage.clear();
    // Before any module runs: a sign-in later in the request gives the session a new token.
    m_trustedForm = CarriesFormToken();
    const String* noCache = GetFormValue(u"nocacheheader");
    if (!noCache || *noCache == u"1")
        GetResponseStream().WriteNarrow("Cache-Control: No-Cache\r\n");
    try {
        RunPageRoad();
    } catch (const VTsRequestException& e) {
        RefuseBadRequest(e.GetMessage());
    } catch (const VSQLParseFailure& e) {
        // A value the request posted that its field's type cannot read is the client's to
        // correct; a text of the server's own that does not parse is the server's fault.
        if (!IsPostedText(e.GetText()))
            throw;
        RefuseBadRequest(String(u"Invalid entry in field or numeric value is too large."));
    } catch (const VSQLSoftException& e) {
        if (e.GetCode() != SQL_ERROR_DELETE_REFUSED && e.GetCode() != SQL_ERROR_DEPENDENT_RECORDS)
            throw;
        SetPageStatus("409 Conflict");
        // The database's own refusal (207) is the driver's text: for the log only.
        const String message = FailureText(e);
        if (e.GetCode() == SQL_ERROR_DELETE_REFUSED) {
            WriteIntegrityPage(SQL_ERROR_DELETE_REFUSED, message);
        } else {
            try {
                WriteIntegrityPage(SQL_ERROR_DEPENDENT_RECORDS, message);
            } catch (const Vantrel::Exception&) {
                WriteIntegrityPage(SQL_ERROR_DELETE_REFUSED, message);
            }
        }
    } catch (const VTsSoftException& e) {
        // What the user must correct: the error page shows the message.
        SetPageStatus("400 Bad Request");
        RenderErrorPage(e.GetMessage());
    }
}

void VUserStatus::RefuseBadRequest(const String& message) {
    const String client = Vantrel::Utf8ToWide(GetClientAddress().c_str());
    GetServer()->LogClientLine(
        VServer::LINE_BAD_REQUEST, GetLogger(),
        Vantrel::FormatString(u"page request from %s refused: %s", client.GetText(), message));
    SetPageStatus("400 Bad Request");
    RenderErrorPage(message);
}

bool VUserStatus::IsPostedText(const String& text) {
    VFormData& form = GetFormData();
    for (unsigned int i = 0; i < form.GetCount(); ++i) {
        const std::u16string_view value = form.GetItem(i)->GetValue().GetView();
        if (value == text.GetView() ||
            (!text.IsEmpty() && value.find(text.GetView()) != std::u16string_view::npos))
            return true;
    }
    return false;
}

void VUserStatus::RenderErrorPage(const String& message) {
    m_engine.Reset();
    SetVariable(String(u"_error"), message);
    if (m_engine.Open(GetWebServer()->GetCustomTemplatesFolder(),
                      GetWebServer()->GetFileTemplatesFolder(), String(u"error"),
                      String(u".vhtml"))) {
        PageBuffer page;
        m_engine.Run(page);
        m_engine.Reset();
        WriteBody("text/html", page.bytes);
    } else {
        const String text =
            Vantrel::FormatString(GetServer()->GetErrorPageFormat().GetText(),
                                  Vantrel::EncodeTextW(message, Vantrel::TextKind::Html));
        const NarrowString bytes = Vantrel::WideToUtf8(text);
        WriteBody("text/html", std::string(bytes.GetText(), bytes.GetLength()));
    }
}

void VUserStatus::WriteIntegrityPage(int code, const String& message) {
    std::string page;
    if (code == SQL_ERROR_DEPENDENT_RECORDS) {
        page = "<HTML>\n<HEAD><TITLE>Record Cannot Be Deleted</TITLE></HEAD>\n<BODY><CENTER><div "
               "id=\"serverError\"><h1>The record cannot be deleted.</h1><p>" +
               HtmlText(message) + "</p></div></BODY></HTML>";
    } else {
        page = "<HTML>\n<HEAD><TITLE>Integrity Constraint Violation</TITLE></HEAD>\n<BODY><div "
               "id=\"serverError\"><h1>Integrity Constraint Violation</h1><p>The record cannot "
               "be deleted. There are records dependent on it.</p><p>Original message follows: "
               "<ul><li>" +
               HtmlText(message) + "</li></ul></p></div></BODY></HTML>\n";
    }
    WriteBody("text/html", page);
}

void VUserStatus::WriteBody(const char* contentType, const std::string& bytes) {
    VResponseStream& stream = GetResponseStream();
    // An image is bytes, not text: it has no character set.
    const bool image = std::string_view(contentType).starts_with("image/");
    const NarrowString charset(image ? "" : "utf-8");
    if (bytes.empty()) {
        // An empty answer still says so, so that a kept-alive connection knows where it ends.
        stream.SendHead();
        stream.WriteNarrow(NarrowString("Content-type: ") + contentType +
                           (image ? "" : "; charset=utf-8") + "\r\nContent-Length: 0\r\n\r\n");
    } else {
        stream.WriteContentHeaders(NarrowString(contentType), charset, bytes.size());
        if (!(GetMethod() == "HEAD"))
            stream.WriteNarrowView(bytes);
    }
    m_answered = true;
}

void VUserStatus::AttachProviders() {
    VUserContext* user = GetUserContext();
    VSystemContext* context = GetSystemContext();
    ISQLDatabase* database = GetDatabase();
    m_chain.RemoveAllProviders();
    m_chain.AddProvider(user);
    m_chain.AddProvider(context);
    m_chain.AddProvider(&m_pageProvider);
    if (database) {
        m_chain.SetOwner(database->GetIndex());
        if (user)
            m_chain.SetFormatProvider(VLanguageFormatProvider(
                dynamic_cast<IDatabaseContext*>(database), *user, user->GetLanguageId()));
    }
    m_rowSource.SetDatabase(database);
}

void VUserStatus::PrepareEngine() {
    AttachProviders();
    m_engine.Reset();
    m_engine.ClearVariables();
}

void VUserStatus::OnSessionRenewed() {
    // The page variables that the modules have set so far stay; only the session's providers
    // change.
    AttachProviders();
}

void VUserStatus::ReleaseSession() {
    // Nothing of a session the worker no longer holds stays reachable from its engine.
    m_chain.RemoveAllProviders();
    m_rowSource.SetDatabase(nullptr);
    VRequestWorker::ReleaseSession();
}

void VUserStatus::CopyFormToVariables() {
    VFormData& form = GetFormData();
    for (unsigned int i = 0; i < form.GetCount(); ++i) {
        const VFormDataItem* item = form.GetItem(i);
        // The system settings are not the request's to write, signed in or not: the
        // configuration module stores posted ones, for the holders of its action, once checked.
        // A posted password is read by its module from the form, never by a template.
        if (!PageRules::MayCopyPostedField(item->GetName(), item->GetValue()) ||
            PageRules::IsPasswordField(item->GetName().GetView()))
            continue;
        // Lent, not copied: the form keeps its fields until the request ends, and the page
        // road forgets them before (HandlePageRequest).
        if (!m_engine.ApplyCommand(item->GetName(), item->GetValue()))
            m_engine.LendVariable(item->GetName(), item->GetValue());
    }
}

bool VUserStatus::RunShortCut() {
    // Images and report content show company data: only to a signed-in user, the charts of
    // dashboard tables only to one who may see the dashboards. A comparison or a status chart
    // draws the figures its own address carries, which the page that shows it has read.
    if (!IsSignedIn())
        return false;
    if (IsPosted(u"statusgif")) {
        DrawStatusImage();
        return true;
    }
    if (const String* chart = GetFormValue(u"chart")) {
        const String* kind = GetFormValue(u"DashboardType");
        const bool fromAddress =
            kind && (kind->CompareIgnoringCase(String(u"comparison")) == 0 ||
                     kind->CompareIgnoringCase(String(u"usertimesheetstatus")) == 0);
        if (!fromAddress && !HasPermission(String(PageGate::chartAction))) {
            SetPageStatus("403 Forbidden");
            RenderErrorPage(String(u"Permission denied."));
            return true;
        }
        DrawChartImage(*chart);
        return true;
    }
    if (Is(GetFormValue(u"module"), u"generatereport") &&
        Is(GetFormValue(u"ReportType"), u"custom")) {
        WriteBody("text/html", std::string());
        return true;
    }
    if (IsPosted(u"directContent")) {
        // A signed-in user's report as PDF: the module answers a PDF in every case, an error
        // included, so the PDF type is never given to anything else.
        if (IsSignedIn() && Is(GetFormValue(u"directContent"), u"pdf")) {
            const String module(u"generatepdfreport");
            String nextPage;
            RunModuleChain(&module, nextPage);
            if (!m_answered) {
                VResponseStream& stream = GetResponseStream();
                stream.WriteContentHeaders(NarrowString("application/pdf"), NarrowString(),
                                           m_beforePage.size());
                if (!(GetMethod() == "HEAD"))
                    stream.WriteNarrowView(m_beforePage);
                m_answered = true;
            }
            return true;
        }
        // A report as an XML rowset: the report module writes the whole document.
        if (Is(GetFormValue(u"directContent"), u"msowcxml")) {
            const String module(u"generatereport_directsend");
            String nextPage;
            RunModuleChain(&module, nextPage);
            if (!m_answered)
                WriteBody("application/xml", m_beforePage);
            return true;
        }
        // The other direct contents answer here once they are part of the server.
        WriteBody("text/html", std::string());
        return true;
    }
    return false;
}

void VUserStatus::RunPageRoad() {
    PrepareEngine();
    CopyFormToVariables();
    // What the database now says of the session holds before anything else runs.
    if (IsSignedIn() && !CheckSignedInSession())
        return;
    if (RunShortCut())
        return;

    const String* firstModule = GetFormValue(u"module");
    const String currentPage = GetCurrentPage();
    const String* postedNextPage = GetFormValue(u"nextpage");
    if (Is(postedNextPage, u"style")) {
        RenderPage(*postedNextPage);
        return;
    }

    if (!IsSignedIn() && !Is(firstModule, u"login")) {
        RoadWithoutSession(firstModule);
        return;
    }

    String nextPage;
    RunModuleChain(firstModule, nextPage);
    // A sign-in that failed, or a sign-out, leaves a visitor: he gets the page the module chose
    // and nothing the request names.
    if (!IsSignedIn()) {
        if (!m_answered)
            RenderPage(nextPage.IsEmpty() ? String(u"login") : nextPage);
        return;
    }
    if (const String* doNothing = GetFormValue(u"donothing"))
        nextPage = doNothing->IsEmpty() ? currentPage : *doNothing;
    else if (IsPosted(u"donothing.x"))
        nextPage = currentPage;
    if (nextPage.IsEmpty()) {
        if (postedNextPage && !postedNextPage->IsEmpty())
            nextPage = *postedNextPage;
        else if (!currentPage.IsEmpty())
            nextPage = currentPage;
        else
            nextPage = u"login";
    }
    if (!m_answered)
        RenderPage(nextPage);
}

void VUserStatus::RoadWithoutSession(const String* firstModule) {
    const String automaticLogout(u"You have been automatically logged out.");
    String nextPage(u"login");
    if (const String* posted = GetFormValue(u"nextpage")) {
        const PageGate::Page* page = PageGate::FindPage(*posted);
        if (posted->IsEmpty() || (page && page->need == PageGate::Need::Open) ||
            Is(posted, u"checkloggedin")) {
            if (!posted->IsEmpty())
                nextPage = *posted;
        } else {
            const String package = PageRules::GetPackageOfPage(*posted);
            if (!package.IsEmpty())
                SetVariable(String(u"package"), package);
            SetVariable(String(u"loginmessage"), automaticLogout);
        }
    }
    if (firstModule && !firstModule->IsEmpty()) {
        if (Is(firstModule, u"resetpassword") || Is(firstModule, u"setup")) {
            String chosen;
            RunModuleChain(firstModule, chosen);
            if (m_answered)
                return;
            if (!chosen.IsEmpty())
                nextPage = chosen;
        } else if (!Is(firstModule, u"logout")) {
            const String package = PageRules::GetPackageOfPage(GetCurrentPage());
            if (!package.IsEmpty())
                SetVariable(String(u"package"), package);
            SetVariable(String(u"loginmessage"), automaticLogout);
        }
    }
    RenderPage(nextPage);
}

bool VUserStatus::CarriesFormToken() {
    const String* token = GetFormValue(u"formtoken");
    return GetMethod() == "POST" && token && IsRequestFormToken(*token) && IsSentFromOwnPage();
}

bool VUserStatus::ChainOnlyReads(const String* firstModule) {
    // The fields the chain would read, in its order: more of them than it may run is no harm.
    const String* module = firstModule;
    for (unsigned int counter = 1; module != nullptr && !module->IsEmpty(); ++counter) {
        if (!IsReadingModule(*module))
            return false;
        module = GetFormData().GetValue(u"module" + String(counter, 10));
    }
    return true;
}

void VUserStatus::RefuseForm() {
    SetPageStatus("403 Forbidden");
    // Nothing of the refused request reaches the page.
    m_engine.Reset();
    m_engine.ClearVariables();
    const String key(u"Page.Form.Refused");
    String text = key;
    VSystemContext* context = GetSystemContext();
    VUserContext* user = GetUserContext();
    if (context && user && context->GetLanguageRegistry())
        context->GetLanguageRegistry()->GetLanguageText(text, user->GetLanguageId(), key);
    if (!IsSignedIn()) {
        // A visitor's sign-in, setup or reset form: a fresh sign-in page, whose forms work.
        SetVariable(String(u"loginmessage"), text);
        RenderPage(String(u"login"));
        return;
    }
    // The error page, which does not become the user's current page.
    SetVariable(String(u"_error"), text);
    VWebServer* server = GetWebServer();
    if (m_engine.Open(server->GetCustomTemplatesFolder(), server->GetFileTemplatesFolder(),
                      String(u"error"), String(u".vhtml"))) {
        PageBuffer page;
        m_engine.Run(page);
        m_engine.Reset();
        WriteBody("text/html", page.bytes);
        return;
    }
    const NarrowString bytes = Vantrel::WideToUtf8(
        Vantrel::FormatString(GetServer()->GetErrorPageFormat().GetText(),
                              Vantrel::EncodeTextW(text, Vantrel::TextKind::Html)));
    WriteBody("text/html", std::string(bytes.GetText(), bytes.GetLength()));
}

void VUserStatus::RunModuleChain(const String* firstModule, String& nextPage) {
    if (!m_trustedForm && !ChainOnlyReads(firstModule)) {
        RefuseForm();
        return;
    }
    m_moduleField = u"module:";
    const String* module = firstModule;
    for (unsigned int counter = 1; module != nullptr && !module->IsEmpty(); ++counter) {
        const String name = *module;
        try {
            DispatchModule(name, nextPage);
        } catch (const VSQLTextTooLongException& e) {
            nextPage = FailTextTooLong(e);
        } catch (const VSQLSoftException& e) {
            if (e.GetCode() != SQL_ERROR_DELETE_REFUSED &&
                e.GetCode() != SQL_ERROR_DEPENDENT_RECORDS)
                throw;
            const String* back = GetFormValue(u"nextpage");
            SetVariable(String(u"backpage"), back ? *back : String());
            nextPage = u"constraintviolation";
            SetVariable(String(u"_error"), FailureText(e));
            SetVariable(String(u"_WarningMessage"), String(u"UnableToDeleteMultipleRecordWarning"));
        }
        if (EndsChain(name) || !nextPage.IsEmpty() || m_answered)
            break;
        const String field = u"module" + String(counter, 10);
        module = GetFormData().GetValue(field);
        m_moduleField = field + u":";
    }
    m_moduleField.Clear();
}

void VUserStatus::FillModuleMap() {
    if (!m_modules.empty())
        return;
    for (const VPageModuleRegistry::Module& module : VPageModuleRegistry::Get().GetModules())
        m_modules.emplace(module.name, module.handler);
}

void VUserStatus::AddModule(const String& name, ModuleHandler handler) {
    FillModuleMap();
    m_modules[name] = handler;
}

void VUserStatus::AddPage(const String& name, PageGate::Need need, const char16_t* action) {
    m_ownPages[name] = PageGate::Page{nullptr, need, action};
}

PageGate::Verdict VUserStatus::JudgePage(const String& pageName) {
    auto own = m_ownPages.find(pageName);
    const PageGate::Page* page =
        own != m_ownPages.end() ? &own->second : PageGate::FindPage(pageName);
    VUserContext* user = GetUserContext();
    return PageGate::Judge(page, IsSignedIn(), [user](const char16_t* action) {
        return user && user->HasPermission(String(action)) != 0;
    });
}

int VUserStatus::DispatchModule(const String& name, String& nextPage) {
    FillModuleMap();
    auto found = m_modules.find(name);
    if (found == m_modules.end())
        return 0;
    const String previous = m_currentModule;
    m_currentModule = name;
    // A module that leaves business objects alive is named in the log when memory
    // debugging is on.
    const VBLLeakCheck leaks;
    nextPage = found->second(*this, nextPage);
    const int difference = leaks.GetDifference();
    if (difference != 0 && static_cast<VApplicationServer*>(GetServer())->IsMemoryDebug()) {
        // One log line: without the line feed that ends the text.
        const String line = VBLLeakCheck::LeakLine(difference, name.GetText());
        LogW(u"%s", line.Left(line.GetLength() - 1));
    }
    m_currentModule = previous;
    return 1;
}

void VUserStatus::RenderPage(const String& pageName) {
    const std::u16string_view view = pageName.GetView();
    if (view.size() >= 5 &&
        String(view.substr(view.size() - 5)).CompareIgnoringCase(u".aspx") == 0) {
        WriteBody("text/html", std::string());
        return;
    }
    VWebServer* server = GetWebServer();
    if (!PageRules::IsSafePageName(view) ||
        !m_engine.Open(server->GetCustomTemplatesFolder(), server->GetFileTemplatesFolder(),
                       pageName, String(u".vhtml"))) {
        SetPageStatus("404 Not Found");
        WriteBody("text/html", "<HTML>\n<HEAD><TITLE>Not found</TITLE></HEAD>\n<BODY><div "
                               "id=\"serverError\"><h1>The template file '" +
                                   HtmlText(pageName) + HtmlText(String(u".vhtml")) +
                                   "' was not found on the server.</h1></div></BODY></HTML>\n");
        return;
    }
    // Nothing of the page is rendered before the gate has let it through.
    switch (JudgePage(pageName)) {
    case PageGate::Verdict::Render:
        break;
    case PageGate::Verdict::SignIn:
        if (pageName.CompareIgnoringCase(String(u"login")) != 0) {
            m_engine.Reset();
            SetVariable(String(u"loginmessage"),
                        String(u"You have been automatically logged out."));
            RenderPage(String(u"login"));
            return;
        }
        [[fallthrough]];
    case PageGate::Verdict::Refuse:
        SetPageStatus("403 Forbidden");
        RenderErrorPage(String(u"Permission denied."));
        return;
    }
    VUserContext* user = GetUserContext();
    if (user && !IsPosted(u"donotremember") && !PageRules::IsForgottenPage(pageName))
        user->SetCurrentPage(pageName);
    if (IsPosted(u"resettimer") && GetSession())
        server->GetSessionManager()->TouchSession(GetSession());

    PageBuffer page;
    m_pageOutput = &page.bytes;
    try {
        m_engine.Run(page);
    } catch (...) {
        m_pageOutput = nullptr;
        throw;
    }
    m_pageOutput = nullptr;
    m_engine.Reset();

    VResponseStream& stream = GetResponseStream();
    if (const String* fileName = GetFormValue(u"contentfilename"))
        stream.WriteNarrow(NarrowString("Content-disposition: filename=\"") +
                           Vantrel::WideToUtf8(PageRules::CleanContentFileName(*fileName)) +
                           "\"\r\n");
    NarrowString type;
    if (const String* posted = GetFormValue(u"contenttype"))
        type = PageRules::PlainContentType(*posted);
    WriteBody(type.IsEmpty() ? "text/html" : type.GetText(), m_beforePage + page.bytes);
}

void VUserStatus::HandleApiRequest() {
    const VPageModuleRegistry::RoadServices& road = VPageModuleRegistry::Get().GetRoadServices();
    if (road.answerApiRequest) {
        road.answerApiRequest(*this);
        return;
    }
    static constexpr const char* answer =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Response Status=\"Error\">"
        "<Error>The XML API is not available on this server.</Error></Response>\r\n";
    VResponseStream& stream = GetResponseStream();
    stream.WriteContentHeaders(NarrowString("text/xml"), NarrowString("utf-8"),
                               std::strlen(answer));
    stream.WriteNarrow(answer);
}

void VUserStatus::HandleApiRequestWithoutDatabase() {
    const VPageModuleRegistry::RoadServices& road = VPageModuleRegistry::Get().GetRoadServices();
    if (road.answerApiWithoutDatabase) {
        road.answerApiWithoutDatabase(*this);
        return;
    }
    VRequestWorker::HandleApiRequestWithoutDatabase();
}

// ---------------------------------------------------------------------------------------
// The page modules of this file.

String VUserStatus::Credits(String&) {
    return String(u"credits");
}

String VUserStatus::FlushUserPreferences(String& nextPage) {
    if (VUserContext* user = GetUserContext())
        user->CommitUserPreferences(GetWorkerIndex());
    return nextPage;
}

String VUserStatus::ModuleNotAvailable(String&) {
    throw VTsSoftException(
        0, Vantrel::FormatString(u"module '%s' is not available", m_currentModule).GetText());
}

bool VUserStatus::IsReadingModule(const String& name) {
    return VPageModuleRegistry::Get().IsReading(name);
}

// ---------------------------------------------------------------------------------------
// The checks of a signed-in session before its request runs anything.

bool VUserStatus::CheckSignedInSession() {
    const VPageModuleRegistry::RoadServices& road = VPageModuleRegistry::Get().GetRoadServices();
    String nextPage;
    const auto state =
        road.refreshSession ? road.refreshSession(*this) : VPageModuleRegistry::SessionState::Valid;
    switch (state) {
    case VPageModuleRegistry::SessionState::Deleted:
        SetVariable(String(u"loginmessage"), String(u"Your user account has been deleted."));
        DispatchModule(String(u"logout"), nextPage);
        RenderPage(nextPage);
        return false;
    case VPageModuleRegistry::SessionState::Disabled:
        SetVariable(String(u"loginmessage"),
                    String(u"The login for this account has been disabled"));
        DispatchModule(String(u"logout"), nextPage);
        RenderPage(nextPage);
        return false;
    case VPageModuleRegistry::SessionState::SubstitutionEnded:
        // What the request meant to do was meant for the other user: nothing of it runs.
        SetVariable(String(u"_error"),
                    String(u"You have not been assigned to substitute for that user"));
        RenderPage(String(u"main"));
        return false;
    case VPageModuleRegistry::SessionState::PasswordChangeDue:
    case VPageModuleRegistry::SessionState::Valid:
        break;
    }
    // A password that others were told (the welcome e-mail) must be replaced before the
    // signed-in person does anything else.
    VUserContext* user = GetUserContext();
    ISQLDatabase* database = GetDatabase();
    if (!user || !database)
        return true;
    const uint32_t own = user->IsProxy() ? user->GetProxyId() : user->GetUserId();
    const bool held = road.refreshSession
                          ? state == VPageModuleRegistry::SessionState::PasswordChangeDue
                          : road.mustChangePassword && road.mustChangePassword(*database, own);
    if (!held)
        return true;
    RunHeldRoad(own);
    return false;
}

void VUserStatus::RunHeldRoad(uint32_t ownUserId) {
    // No chain, no "donothing", no "nextpage": one module at most, then the road's own page.
    const String* module = GetFormValue(u"module");
    String nextPage;
    // Those two change data: only from a form of this server with the session's token.
    if (module &&
        (module->CompareIgnoringCase(String(u"logout")) == 0 ||
         module->CompareIgnoringCase(String(u"updatepassword")) == 0) &&
        !MayRunModule(*module)) {
        RefuseForm();
        return;
    }
    if (module && module->CompareIgnoringCase(String(u"logout")) == 0) {
        DispatchModule(String(u"logout"), nextPage);
        if (!m_answered)
            RenderPage(nextPage);
        return;
    }
    if (module && module->CompareIgnoringCase(String(u"updatepassword")) == 0) {
        const String* id = GetFormValue(u"UserLogin.Id");
        if (id && !id->Trim().IsEmpty() && static_cast<uint32_t>(id->Trim().ToInt()) == ownUserId)
            DispatchModule(String(u"updatepassword"), nextPage);
        else
            SetVariable(String(u"_error"), String(u"Permission denied."));
        if (m_answered)
            return;
        const VPageModuleRegistry::RoadServices& road =
            VPageModuleRegistry::Get().GetRoadServices();
        ISQLDatabase* database = GetDatabase();
        if (database && !road.mustChangePassword(*database, ownUserId)) {
            RenderPage(String(u"main"));
            return;
        }
    }
    SetVariable(String(u"mustchangepassword"), String(u"1"));
    RenderPage(String(u"password"));
}

// ---------------------------------------------------------------------------------------
// The image short cuts.

void VUserStatus::DrawStatusImage() {
    const auto& draw = VPageModuleRegistry::Get().GetRoadServices().drawImage;
    if (!draw) {
        RenderErrorPage(String(u"No image can be drawn on this server."));
        return;
    }
    draw(*this, nullptr,
         [this](const char* type, const std::string& bytes) { WriteBody(type, bytes); });
}

void VUserStatus::DrawChartImage(const String& table) {
    const auto& draw = VPageModuleRegistry::Get().GetRoadServices().drawImage;
    if (!draw) {
        RenderErrorPage(String(u"No image can be drawn on this server."));
        return;
    }
    draw(*this, &table,
         [this](const char* type, const std::string& bytes) { WriteBody(type, bytes); });
}
