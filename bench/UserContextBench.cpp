// Signed-in sessions and stored passwords.
//
// Memory: 10,000 user contexts held at once, each signed in with its names, its preference
// cache loaded from UserPreferences (20 preferences), its permissions loaded from its role (30
// actions) and every language text of its formats read; the counter bytes_per_context is the
// heap they hold, divided by their number (goal: under 16 KiB).
//
// Passwords: the cost of storing a new password (argon2id as the stored form fixes it), and
// of verifying a right and a wrong one, in the current form and in the old digest form; a
// wrong password must cost what a right one costs.
#include "BenchDatabase.h"
#include "app/VUserContext.h"
#include "business/people/VBLPassword.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTransaction.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <vector>

namespace {

constexpr int kContexts = 10000;
constexpr int kPreferences = 20;
constexpr int kActions = 30;

// Preferences of every user and the role that allows the actions.
void FillDatabase(ISQLDatabase* proxy) {
    VSQLTransaction transaction(proxy);
    VSQLRowSet preferences(proxy, u"UserPreferences");
    for (int user = 1; user <= kContexts; ++user)
        for (int p = 0; p < kPreferences; ++p) {
            Row& row = *preferences.AddRow();
            row.GetField(u"UserId").SetValue(static_cast<uint32_t>(user));
            Vantrel::String name;
            name.Printf(u"Page%d.Setting", p);
            row.GetField(u"Name").SetValue(name);
            row.GetField(u"PreferenceValue").SetValue(u"a typical value of a setting");
        }
    preferences.Insert();
    VSQLRowSet actions(proxy, u"Action");
    VSQLRowSet permissions(proxy, u"RolePermission");
    for (int a = 1; a <= kActions; ++a) {
        Row& action = *actions.AddRow();
        action.GetField(u"Id").SetValue(static_cast<uint32_t>(a));
        Vantrel::String name;
        name.Printf(u"Action%d", a);
        action.GetField(u"Name").SetValue(name);
        for (const char16_t* column : {u"Description", u"SortOrder", u"ToolTip"})
            action.GetField(column).SetValue(u"");
        action.GetField(u"ActionTypeId").SetValue(1u);
        action.GetField(u"ParentId").SetValue(0u);
        Row& permission = *permissions.AddRow();
        permission.GetField(u"RoleId").SetValue(1u);
        permission.GetField(u"ActionId").SetValue(static_cast<uint32_t>(a));
    }
    actions.Insert();
    permissions.Insert();
    VSQLRowSet roles(proxy, u"UserRole");
    for (int user = 1; user <= kContexts; ++user) {
        Row& row = *roles.AddRow();
        row.GetField(u"UserId").SetValue(static_cast<uint32_t>(user));
        row.GetField(u"RoleId").SetValue(1u);
    }
    roles.Insert();
    transaction.Commit();
}

void SignIn(VUserContext& context, ISQLDatabase& proxy, uint32_t userId) {
    context.SetUserId(userId);
    context.SetLoginName(u"user.name");
    context.SetFirstName(u"Firstname");
    context.SetLastName(u"Lastname");
    context.SetLoggedIn(1);
    context.GetPermissions().Load(proxy, userId);
    context.GetPreferences().Load(proxy, userId);
    for (int i = 0; i < 12; ++i) {
        context.GetMonthName(i);
        context.GetMonthAbbreviation(i);
    }
    for (int i = 0; i < 7; ++i) {
        context.GetWeekDayName(i);
        context.GetWeekDayAbbreviation(i);
    }
    context.GetDecimalCharacter();
    for (bool flag : {false, true}) {
        context.GetYesNoText(flag);
        context.GetTrueFalseText(flag);
    }
}

void SignedInContexts(benchmark::State& state) {
    Database database(ODBC::SQLITE);
    Opened opened(database);
    FillDatabase(opened.proxy.get());
    for (auto _ : state) {
        std::vector<std::unique_ptr<VUserContext>> contexts;
        contexts.reserve(kContexts);
        const size_t before = mallinfo2().uordblks;
        for (int i = 0; i < kContexts; ++i) {
            Vantrel::String id;
            id.Printf(u"%032X", i);
            contexts.push_back(std::make_unique<VUserContext>(nullptr, id, nullptr));
            SignIn(*contexts.back(), *opened.proxy, static_cast<uint32_t>(i + 1));
        }
        const size_t after = mallinfo2().uordblks;
        state.counters["bytes_per_context"] =
            static_cast<double>(after - before) / static_cast<double>(kContexts);
        state.counters["preferences"] =
            static_cast<double>(contexts.back()->GetPreferences().GetStoredCount());
        state.counters["permitted"] = contexts.back()->HasPermission(u"Action30");
    }
}
BENCHMARK(SignedInContexts)->Unit(benchmark::kMillisecond)->Iterations(1);

void StorePassword(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeStoredPassword(u"correct horse"));
}
BENCHMARK(StorePassword)->Unit(benchmark::kMillisecond);

void Verify(benchmark::State& state, const Vantrel::String& stored, const char16_t* password) {
    for (auto _ : state)
        benchmark::DoNotOptimize(VerifyStoredPassword(stored, u"jsmith", password));
}

void VerifyCurrentRight(benchmark::State& state) {
    Verify(state, MakeStoredPassword(u"correct horse"), u"correct horse");
}
void VerifyCurrentWrong(benchmark::State& state) {
    Verify(state, MakeStoredPassword(u"correct horse"), u"correct horsf");
}
// MD5 of "jsmith" followed by "secret1".
void VerifyOldRight(benchmark::State& state) {
    Verify(state, u"8CA81D5D7A8EB3FD4ABA17529DC06D05", u"secret1");
}
void VerifyOldWrong(benchmark::State& state) {
    Verify(state, u"8CA81D5D7A8EB3FD4ABA17529DC06D05", u"secret2");
}
BENCHMARK(VerifyCurrentRight)->Unit(benchmark::kMillisecond);
BENCHMARK(VerifyCurrentWrong)->Unit(benchmark::kMillisecond);
BENCHMARK(VerifyOldRight);
BENCHMARK(VerifyOldWrong);

} // namespace
