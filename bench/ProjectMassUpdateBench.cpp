// The mass update of projects over 1,000 projects: one posted form that gives every project a
// new description and a new start of its time-entry range, each project changed in its own
// transaction, on SQLite and on PostgreSQL. Reported: the time of the whole walk, and the
// data-layer statements per project (counter statements_per_project; each select, insert,
// update and delete counts one). Goal: a bounded number of statements per project, whatever
// the number of projects, so the walk grows linearly.
#include "BenchDatabase.h"
#include "CountingDatabase.h"
#include "app/VLoginThrottle.h"
#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "business/base/VBLTransaction.h"
#include "business/projects/VBLProject.h"
#include "data/catalogue/InitialRows.h"
#include "pages/admin/projects/VProjectMassUpdate.h"
#include "pages/host/IAdminModuleHost.h"
#include "server/http/VFormData.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

using Vantrel::String;

namespace {

constexpr int kProjects = 1000;

// The page worker as the module sees it: the posted form, the page variables, a session.
class BenchHost : public IAdminModuleHost {
public:
    // Both pointers are borrowed, so the context and the database must outlive the host.
    // MassUpdate declares them before it, and they are therefore destroyed after it.
    BenchHost(VSystemContext* context, ISQLDatabase* database)
        : m_context(context), m_database(database),
          m_session(nullptr, String(u"0000000000000000000000000000BE01"), nullptr) {
        // Index 0 is the one GetThreadIndex reports and the one whose proxy MassUpdate wraps in
        // the counter.
        m_session.BindDatabase(context, 0);
        m_session.SetUserId(1);
    }
    // Starts a fresh request: the fields of the previous round are dropped before the new ones are
    // added, and the variables are cleared so that an _error left by one round cannot be taken for
    // a failure of the next.
    void Post(const std::vector<std::pair<std::u16string, std::u16string>>& fields) {
        form.Reset();
        for (const auto& [name, value] : fields)
            form.Add(new VFormDataItem(String(name.c_str()), String(value.c_str())));
        variables.clear();
    }

    const String* GetFormValue(const char16_t* name) override {
        return form.GetValue(String(name));
    }
    void SetVariable(const String& name, const String& value) override {
        // A name set twice keeps the last value.
        variables[std::u16string(name.GetView())] = value;
    }
    VUserContext* GetUserContext() override { return &m_session; }
    VSystemContext* GetSystemContext() override { return m_context; }
    // Hands out the counting wrapper rather than the context's own proxy; only statements that go
    // through it reach the counter.
    ISQLDatabase* GetDatabase() override { return m_database; }
    int GetThreadIndex() override { return 0; }
    void RenewSession() override {}
    void RememberLogin(const String&) override {}
    String GetUserAgent() override { return String(u"Bench"); }
    VLoginThrottle& GetLoginThrottle() override { return m_throttle; }
    std::string GetClientAddress() override { return std::string(); }
    const VFormData& GetForm() override { return form; }
    String GetModulePrefix() override { return String(u"module:"); }
    // With "." as the set, module:Project.Description is copied to the variables, while
    // module:function, which has no dot, is not.
    void EchoPostedForm() override { EchoFields(u"."); }
    int CheckRequiredFields() override { return 1; }
    String GetErrorPage() override { return String(u"error"); }
    String GetCurrentPage() override { return String(u"current"); }
    String ShowErrorResult(const Vantrel::IErrorResult&) override { return String(u"error"); }
    String FailureText(const VException& failure) override { return failure.GetMessage(); }
    String DeleteRecords(const char16_t*) override { return String(); }
    void RebuildThemeStyle(const VSQLDatum&) override {}
    // The argument is a set of characters, not a substring: a field is copied as soon as its name
    // contains any one of them.
    void EchoFields(const char16_t* characters) override {
        for (unsigned int i = 0; i < form.GetCount(); ++i) {
            const String& name = form.GetItem(i)->GetName();
            if (name.GetView().find_first_of(characters) != std::u16string_view::npos)
                SetVariable(name, form.GetItem(i)->GetValue());
        }
    }
    String StoreFieldValue(VSQLDatum&, const String&, const String*) override { return String(); }
    void QueueNotification(int, const VSQLDatum&, const VStringPairSet&,
                           const VStringPairSet&) override {}
    VModuleContext* GetModuleContext() override { return nullptr; }

    VFormData form;
    // Public because the benchmark looks for _error here after each round.
    std::map<std::u16string, String> variables;

private:
    VSystemContext* m_context;
    ISQLDatabase* m_database;
    VUserContext m_session;
    VLoginThrottle m_throttle;
};

// The projects, saved in one action; the Id list of all of them.
std::u16string MakeProjects(ISQLDatabase* db) {
    // Builds the condition the form posts as its IdList; Ids 7 and 8 would give [Id]in('7','8').
    std::u16string list = u"[Id]in(";
    RunBusinessAction(db, [&] {
        for (int p = 0; p < kProjects; ++p) {
            VBLProject project(db);
            const std::string name = "Project " + std::to_string(p);
            // Widening char by char is enough because the name is plain ASCII.
            project.SetName(String(std::u16string(name.begin(), name.end())));
            project.Save();
            // The Id is read after Save, and the first one goes without a leading comma.
            const std::string id = std::to_string(project.GetId().Value());
            list += (p == 0 ? u"'" : u",'") + std::u16string(id.begin(), id.end()) + u"'";
        }
    });
    return list + u")";
}

// Everything before the loop is setup and stays out of the measured time; the projects are made
// once and updated again in every round.
void MassUpdate(benchmark::State& state, BenchDb::Product product) {
    if (BenchDb::Skip(state, product))
        return;
    Database database(product);
    const auto dialect =
        product == BenchDb::SQLITE ? SchemaDialect::SQLite : SchemaDialect::PostgreSQL;
    BenchDb::RunScript(database.connection, GetCreateViewsScript(dialect));
    BenchDb::RunScript(database.connection, GetInitialRowsScript(dialect));
    VSystemContext context(u"company", nullptr, 1, true);
    context.ConnectWithString(u"", database.connection.c_str(), 1);
    context.SetTableCatalogue(GetTableCatalogue());
    // Wraps proxy 0 and counts what passes through it; MakeProjects and the host share this one
    // object.
    BenchDb::CountingDatabase db(context.GetProxy(0));
    const std::u16string list = MakeProjects(&db);
    BenchHost host(&context, &db);

    long long statements = 0;
    int round = 0;
    for (auto _ : state) {
        ++round;
        // The round number goes into the text and its parity picks the date, so consecutive rounds
        // differ in both: round 1 posts "Round 1" with 2026-03-01, round 2 posts "Round 2" with
        // 2026-04-01. Posting the same values again would leave later rounds with nothing new to
        // store.
        const std::string description = "Round " + std::to_string(round);
        host.Post(
            {{u"module:function", u"update"},
             {u"module:MassEdit.IdList", list},
             {u"module:Project.Description",
              std::u16string(description.begin(), description.end())},
             {u"module:Project.TimeEntryStartDate", round % 2 ? u"2026-03-01" : u"2026-04-01"},
             {u"module:Project.ApprovalRequired", u"half_off"}});
        // The counter already holds the statements of MakeProjects and of earlier rounds, so only
        // the difference across the call is added.
        const long long before = db.statements;
        VProjectMassUpdate::MassUpdateProject(host);
        statements += db.statements - before;
        if (host.variables.count(u"_error"))
            state.SkipWithError("the mass update reported an error");
    }
    // An average over rounds and projects: 12,000 statements in 3 rounds of 1,000 projects would
    // give 4.
    state.counters["statements_per_project"] =
        benchmark::Counter(static_cast<double>(statements) / state.iterations() / kProjects);
    // kIsRate divides the projects handled by the elapsed time and kInvert turns that over, which
    // leaves time per project: with 3 rounds, the elapsed time divided by 3,000.
    state.counters["ms_per_project"] =
        benchmark::Counter(static_cast<double>(kProjects) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

// The fixed count gives three rounds, posting the March, April and March dates in turn.
BENCHMARK_CAPTURE(MassUpdate, SQLite, BenchDb::SQLITE)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
// Real time matters most here, since work done in the server's own process does not appear in the
// CPU time of this one.
BENCHMARK_CAPTURE(MassUpdate, PostgreSQL, BenchDb::POSTGRESQL)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
