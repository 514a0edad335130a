// The page worker: one per worker thread. It takes the company-database key of a request,
// runs the page modules the request names (found by name in the page-module table), renders
// the page the modules chose from its template and answers it. Page modules set page
// variables through it, report form errors through its form helpers (VUserStatusForms.cpp)
// and templates reach it through its value provider (VPageValueProvider).
//
// One worker serves one request at a time on its own thread, so its engine, provider chain
// and module map need no lock; the session and the company database guard themselves.
#pragma once

#include "app/VHTMLDatabaseRowSetSource.h"
#include "app/VPageGate.h"
#include "app/VPageModuleRegistry.h"
#include "app/VPageValueProvider.h"
#include "base/StringT.h"
#include "data/VSQLDatum.h"
#include "server/VRequestWorker.h"
#include "serverpages/VHTMLEngine.h"
#include "serverpages/VHTMLProviderChain.h"

#include <map>
#include <set>
#include <string>

class ISQLDatabase;
class Row;
class VApplicationServer;
class VSystemContext;
class VUserContext;
class VXmlDocument;
class VSQLTextTooLongException;

namespace Vantrel {
class IErrorResult;
}

class VUserStatus : public VRequestWorker {
public:
    using ModuleHandler = VPageModuleRegistry::Handler;
    // Whether the module of the page-module registry only reads, so that a link (a GET, or a
    // form without the session's form token) may run it; false for one that changes data or the
    // session's sign-in, and for any name the registry lacks.
    static bool IsReadingModule(const Vantrel::String& name);

    VUserStatus(VApplicationServer* server, int index);
    ~VUserStatus() override;

    // The request's CGI name goes to the session for the templates, then the session takes
    // over the uploaded files.
    void OnSessionBound() override;
    // The posted "databasekey", else the request path's key, else the database-key cookie,
    // else the request's host name.
    void GetDatabaseKey(Vantrel::String& key) override;
    // The page road: the session checks, the module chain, the page. The page is rendered
    // whole before it is sent, so that it goes out with its length (and the connection may
    // stay open) and a failure while rendering never leaves half a page behind.
    void HandlePageRequest() override;
    void HandleApiRequest() override;
    void HandleApiRequestWithoutDatabase() override;
    // Whether the page that the calling thread renders is for a signed-in session with the
    // administration right (AdminMenu, or the root user): the log folder is open to it alone.
    static bool ServingMayReadLogs();
    // Every page goes out with its length.
    bool KeepsPagesAlive() const override { return true; }
    // The business objects' and the page layer's refusals, the dependent-records and deadlock
    // texts: what the users are meant to read.
    bool IsShownToUser(const VException& failure) const override;
    // The engine's value providers are those of the renewed session from now on.
    void OnSessionRenewed() override;

    // Runs the modules "module", "module1", "module2", ... while none has chosen a next page
    // and none was one of the sign-in modules. A 207 or 208 of the database becomes the
    // "constraintviolation" page. Unless the request may change data (MayRunModule), a chain
    // that names any module that is not a reading one runs none: the answer is the refusal
    // page.
    void RunModuleChain(const Vantrel::String* firstModule, Vantrel::String& nextPage);
    // Whether a module of that name may run for this request (a template's call included): one
    // that only reads always; any other only for a POST that carries the session's form token
    // ("formtoken") and, where the browser says which page sent it, comes from a page of this
    // server (decided once, before the request's modules run).
    bool MayRunModule(const Vantrel::String& name) const {
        return m_trustedForm || IsReadingModule(name);
    }
    // Runs the module of that name; 0 when there is none (the next page is unchanged).
    int DispatchModule(const Vantrel::String& name, Vantrel::String& nextPage);
    // Renders the template of the page into the response, with its headers. A page name that
    // climbs out of the template folders or is absolute is not looked for: it gets the
    // not-found page. The page gate comes first: a visitor who has not signed in gets the
    // sign-in page in place of a page that needs more, a signed-in user without the page's
    // right the error page "Permission denied." with status 403.
    void RenderPage(const Vantrel::String& pageName);

    // Page variables: the modules' main output.
    void SetVariable(const Vantrel::String& name, const Vantrel::String& value);
    // The document's current element as page variables under the prefix
    // (VUserStatusXmlVariables.cpp): each attribute as prefix-name, the list of the attribute
    // names as prefix*, the text of an element without child elements as prefix, each child
    // element under prefix.key (the name, or name:index among several of that name, from 0),
    // and the list of the keys as prefix+. The cursor is back on the element afterwards.
    void SetXmlVariables(VXmlDocument& document, const Vantrel::String& prefix);
    // The value, or null.
    const Vantrel::String* GetVariable(const Vantrel::String& name);
    // A posted field, or null when it was not posted.
    const Vantrel::String* GetFormValue(const char16_t* name) const;

    // The request's session and its company database (null when there is none).
    VUserContext* GetUserContext() const;
    VSystemContext* GetSystemContext() const;
    ISQLDatabase* GetDatabase() const;
    // SystemPreferences of the current database; empty without one.
    Vantrel::String GetSystemPreference(const char16_t* name);
    void SetSystemPreference(const char16_t* name, const char16_t* value);
    // The user's preference (empty without a session).
    Vantrel::String GetUserPreference(const Vantrel::String& name);
    // The user's permission of that action on the current database.
    int HasPermission(const Vantrel::String& name);
    // Today's local date.
    VSQLDatum GetTodayDatum() const;
    // The user's current page; empty without one.
    Vantrel::String GetCurrentPage() const;
    // The form field of the module being run, with ":" ("module:", "module2:") or empty.
    const Vantrel::String& GetCurrentModuleField() const { return m_moduleField; }
    // The module being run.
    const Vantrel::String& GetCurrentModule() const { return m_currentModule; }
    Vantrel::ServerPages::VHTMLEngine& GetEngine() { return m_engine; }
    Vantrel::ServerPages::VHTMLProviderChain& GetProviderChain() { return m_chain; }

    // --- Form helpers and page errors (VUserStatusForms.cpp) ---
    // Echoes every posted field whose name holds one of the characters into a page variable of
    // its bare name ("+" fields: "name[value]" = "1"), except password fields. Returns the
    // number of posted fields.
    unsigned int EchoFields(const char16_t* characters);
    // EchoFields(".") and "addmore".
    void EchoPostedForm();
    // 0, with _errorfield set, at the first required ("*") field that is empty or blank.
    int CheckRequiredFields();
    // 0, with _errorfield set, at the first required field with white space around its value.
    int CheckRequiredFieldsUntrimmed();
    // Parses the posted value into the row's column of that name; the empty string, or the
    // error page after a value that does not parse.
    Vantrel::String StoreFieldValue(Row& row, const Vantrel::String& postedName,
                                    const Vantrel::String* postedValue);
    // The same into a column's value held elsewhere (a record writer's).
    Vantrel::String StoreFieldValue(VSQLDatum& field, const Vantrel::String& postedName,
                                    const Vantrel::String* postedValue);
    // The posted "errorpage", trimmed, else the current page.
    Vantrel::String GetErrorPage();
    Vantrel::String FailWithFieldError(const Vantrel::String& field,
                                       const Vantrel::String& message);
    Vantrel::String ReportUndefinedParameter(const Vantrel::String& parameter);
    // A text too long for its column: the error names the posted field it came from (the
    // first one of that field name whose value is too long), the form is echoed, and the
    // error page is returned.
    Vantrel::String FailTextTooLong(const VSQLTextTooLongException& error);
    Vantrel::String WriteErrorResult(const Vantrel::IErrorResult& error);
    Vantrel::String WriteErrorCode(int code);
    Vantrel::String WriteFieldErrorCode(int code, const Vantrel::String& field);
    // The posted value parsed as an Id; 0 when absent or not a number.
    uint32_t ReadPostedId(const char16_t* field);
    // Inserts a copy of the pair unless an equal pair is there: 1 when inserted.
    static int InsertPair(std::set<std::pair<int, std::u16string>>& pairs,
                          const std::pair<int, std::u16string>& pair);

    // --- Page modules ---
    // The credits page.
    Vantrel::String Credits(Vantrel::String& nextPage);
    // Writes the user's changed preferences; the page stays.
    Vantrel::String FlushUserPreferences(Vantrel::String& nextPage);
    // A module that this server does not offer yet: a page error naming it.
    Vantrel::String ModuleNotAvailable(Vantrel::String& nextPage);

    // A posted value parsed into a column as forms give it (typed, in the formats; a blank
    // value of a nullable column is null, of a date range column its open end): false when it
    // does not parse.
    static bool ParseFormValue(VSQLDatum& field, const Vantrel::String* postedValue,
                               const VFormatProvider& formats);
    // The value of a posted marker field: absent, present empty, present with a value.
    bool IsPosted(const char16_t* name) const { return GetFormValue(name) != nullptr; }
    // Bytes that a module writes into the body of the page this request renders: at the start
    // of the body for a module that runs before the page (such as a byte order mark), at the
    // module tag's place for one that the page runs.
    void WriteBeforePage(std::string_view bytes) {
        (m_pageOutput ? *m_pageOutput : m_beforePage).append(bytes);
    }

protected:
    // The engine lets go of the session's providers first.
    void ReleaseSession() override;
    // Adds or replaces a module of this worker (a derived worker's own modules).
    void AddModule(const Vantrel::String& name, ModuleHandler handler);
    // Adds or replaces the gate of a page of this worker (a derived worker's own pages).
    void AddPage(const Vantrel::String& name, PageGate::Need need,
                 const char16_t* action = nullptr);
    // The short cuts that answer without a template: status image, chart, drawn by the page
    // layer's image code; without it they answer that no image can be made.
    virtual void DrawStatusImage();
    virtual void DrawChartImage(const Vantrel::String& type);

private:
    struct NoCase {
        bool operator()(const Vantrel::String& a, const Vantrel::String& b) const {
            return a.CompareIgnoringCase(b) < 0;
        }
    };
    void FillModuleMap();
    // Steps 2 to 10 of the page road; the caller turns database refusals into their pages.
    void RunPageRoad();
    // The session's value providers, formats and database for the engine.
    void AttachProviders();
    // AttachProviders, then an engine without a page or variables.
    void PrepareEngine();
    void CopyFormToVariables();
    // True when a short cut answered the request.
    bool RunShortCut();
    // The signed-in session as the database now has it, read before anything runs: a deleted
    // or disabled account is signed out, an ended substitution returns to the own identity,
    // the permissions are read again, and a user who must change the password is held on the
    // password page. False when that answered the request.
    bool CheckSignedInSession();
    // The road of a user who must change the password: the password change of the own login
    // and sign-out run; anything else shows the password page.
    void RunHeldRoad(uint32_t ownUserId);
    // The page the road renders for a visitor who is not signed in.
    void RoadWithoutSession(const Vantrel::String* firstModule);
    // The gate's verdict on the page for the request's session.
    PageGate::Verdict JudgePage(const Vantrel::String& pageName);
    // The error page with the message (the server's error page when there is no template).
    void RenderErrorPage(const Vantrel::String& message);
    // A request that the page road cannot serve by the client's fault: "400 Bad Request", the
    // error page with the message, and one client line in the log.
    void RefuseBadRequest(const Vantrel::String& message);
    // Whether a posted value holds the text: the whole value, or a part that a module took
    // from it.
    bool IsPostedText(const Vantrel::String& text);
    // Whether the request is a POST with the session's form token from a page of this server.
    bool CarriesFormToken();
    // Whether every module the chain from the first one names only reads.
    bool ChainOnlyReads(const Vantrel::String* firstModule);
    // The answer to a request whose modules may not run: nothing is changed, and the user is
    // asked to send the form again (a visitor who is not signed in gets a fresh sign-in page).
    void RefuseForm();
    // The answer's content headers with the length, then the bytes.
    void WriteBody(const char* contentType, const std::string& bytes);
    void WriteIntegrityPage(int code, const Vantrel::String& message);
    bool IsSignedIn() const;

    VPageValueProvider m_pageProvider;
    VHTMLDatabaseRowSetSource m_rowSource;
    Vantrel::ServerPages::VHTMLProviderChain m_chain;
    Vantrel::ServerPages::VHTMLEngine m_engine;
    Vantrel::String m_moduleField;
    Vantrel::String m_currentModule;
    std::map<Vantrel::String, ModuleHandler, NoCase> m_modules;
    // The gates of a derived worker's own pages, in front of the page gate's table.
    std::map<Vantrel::String, PageGate::Page, NoCase> m_ownPages;
    // Whether the road has written the page; a module may answer by itself.
    bool m_answered = false;
    bool m_trustedForm = false;
    std::string m_beforePage;
    // The page's text so far while the engine renders it.
    std::string* m_pageOutput = nullptr;
};
