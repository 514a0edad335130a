// Small tables of the columns the older releases had, on both products, and an update step
// with the shared repairs and conversions connected to them.
#pragma once

#include "migrator/MigratorDbSupport.h"
#include "migrator/engine/VMigrationContext.h"
#include "migrator/steps/StepTable.h"
#include "migrator/updates/VDataRepairStep.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using Lines = std::vector<std::string>;

inline const char* FixtureTables(Product product) {
    static std::string scripts[2];
    std::string& script = scripts[product == Product::SQLite ? 0 : 1];
    if (script.empty()) {
        const std::string serial =
            product == Product::SQLite ? "INTEGER PRIMARY KEY" : "SERIAL PRIMARY KEY";
        script = "CREATE TABLE SystemInformation (BaseCurrencyId INT, BuildNumber VARCHAR(20));\n"
                 "CREATE TABLE TimesheetUserConfig (UserId INT PRIMARY KEY, PayrollRateId INT);\n"
                 "CREATE TABLE PayrollRateEntry (Id " +
                 serial +
                 ", PayrollRateId INT, EffectiveDate DATE, CurrencyId INT, HourlyRate "
                 "NUMERIC(19,4));\n"
                 "CREATE TABLE TaskRate (Id INT PRIMARY KEY);\n"
                 "CREATE TABLE TaskRateEntry (Id " +
                 serial +
                 ", TaskRateId INT, EffectiveDate DATE, CurrencyId INT, HourlyRate NUMERIC(19,4), "
                 "Description VARCHAR(255));\n"
                 "CREATE TABLE Task (Id INT PRIMARY KEY, Name VARCHAR(255), ParentId INT);\n"
                 "CREATE TABLE TimeOff (Id INT PRIMARY KEY, Name VARCHAR(255) UNIQUE);\n"
                 "CREATE TABLE EmailNotifyTmplt (Id INT PRIMARY KEY, Body TEXT);\n"
                 "CREATE TABLE RolePermission (RoleId INT, ActionId INT, PRIMARY KEY (RoleId, "
                 "ActionId));\n"
                 "CREATE TABLE SystemPreferences (Name VARCHAR(255) PRIMARY KEY, PreferenceValue "
                 "TEXT);\n"
                 "CREATE TABLE UserPreferences (UserId INT, Name VARCHAR(255), PreferenceValue "
                 "TEXT, PRIMARY KEY (UserId, Name));\n"
                 "CREATE TABLE TaskTimesheet (Id " +
                 serial +
                 ", TaskId INT, ReportPeriodId INT);\n"
                 "CREATE TABLE TimesheetEntry (Id INT PRIMARY KEY, TaskTimesheetId INT, EntryDate "
                 "DATE);\n"
                 "CREATE TABLE CurrencyInfo (Id INT PRIMARY KEY, Symbol VARCHAR(16), Name "
                 "VARCHAR(50));\n"
                 "CREATE TABLE Role (Id " +
                 serial +
                 ", Name VARCHAR(50), Description VARCHAR(255), Disabled INT);\n"
                 "CREATE TABLE Action (Id INT PRIMARY KEY);\n"
                 "CREATE TABLE UserHiearchy (UserId INT, SupervisorId INT);\n"
                 "CREATE TABLE UserHierarchy (UserId INT, SupervisorId INT, StartDate DATE, "
                 "EndDate DATE);\n"
                 "CREATE TABLE UserSettings (UserId INT, Name VARCHAR(255), SettingValue TEXT);\n"
                 "CREATE TABLE Login (LoginName VARCHAR(50) PRIMARY KEY, UserId INT);\n"
                 "CREATE TABLE Expense (Id " +
                 serial +
                 ", ApprovalStatus INT, Closed INT);\n"
                 "CREATE TABLE ExpenseEntry (Id INT PRIMARY KEY, UserId INT, ExpenseId INT);\n"
                 "CREATE TABLE Unit (Id INT PRIMARY KEY, RootId INT, Billable INT);\n";
    }
    return script.c_str();
}

// The releases before 5.1 are told apart by their build numbers here: the stub scripts of the
// tests move them as the releases' scripts did.
class BuildNumberContext : public VMigrationContext {
public:
    using VMigrationContext::VMigrationContext;
    int SourceVersion() override {
        VSQLRowSet rows;
        SourceDatabase()->SelectManual(rows, u"SELECT BuildNumber FROM SystemInformation", 0, 1,
                                       {});
        if (rows.GetRowCount() == 0 || rows.GetRow(0).GetFieldAt(0).IsNull())
            return 1;
        const std::string build =
            Vantrel::WideToUtf8(rows.GetRow(0).GetFieldAt(0).Format()).GetText();
        static const std::pair<const char*, int> kBuilds[] = {
            {"3.1.", 6},  {"3.2.", 7},  {"3.2b", 8},  {"3.2c", 9},  {"3.3b", 10}, {"3.3.", 11},
            {"4.0a", 12}, {"4.0b", 13}, {"4.1.", 14}, {"4.5.", 15}, {"4.6.", 16}, {"4.9.", 17}};
        for (const auto& [prefix, version] : kBuilds)
            if (build.rfind(prefix, 0) == 0)
                return version;
        return 1;
    }
};

// The action numbers of the ranges, each from first to last, as the rows of a query give them.
inline Lines ActionLines(std::initializer_list<std::pair<int, int>> ranges) {
    Lines lines;
    for (const auto& [first, last] : ranges)
        for (int id = first; id <= last; ++id)
            lines.push_back(std::to_string(id));
    return lines;
}

class Repairs : public VDataRepairStep {
public:
    Repairs(VLogger* log, VMigrationContext* context)
        : VDataRepairStep(nullptr, log, 13, context) {}
};

class RepairFixture : public testing::TestWithParam<Product> {
protected:
    void SetUp() override {
        SKIP_WITHOUT_SERVER();
        database =
            std::make_unique<TestDatabase>(GetParam(), TestScripts{FixtureTables(GetParam())});
        context = std::make_unique<BuildNumberContext>(log.Get());
        context->SetupRawOdbcSource(database->ConnectionString().GetText());
        // The steps update it in place, as UpdateSrc has them do.
        context->SourceConnection().OpenForWriting();
        step = std::make_unique<Repairs>(log.Get(), context.get());
    }
    void TearDown() override {
        step.reset();
        context.reset();
    }
    void Sql(const std::string& text) {
        database->Kept().Exec(std::u16string(text.begin(), text.end()));
    }
    Lines Rows(const std::string& text) {
        return database->Kept().Rows(std::u16string(text.begin(), text.end()));
    }

    TemporaryLog log;
    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<VMigrationContext> context;
    std::unique_ptr<Repairs> step;
};

// Runs steps of the step table with stub scripts from the test's own module, on SQLite and
// PostgreSQL alike; the built-in table comes back at the end.
class StepFixture : public RepairFixture {
protected:
    void SetUp() override {
        RepairFixture::SetUp();
        if (IsSkipped())
            return;
        const auto builtIn = GetStepTable();
        table.assign(builtIn.begin(), builtIn.end());
    }
    void TearDown() override {
        SetStepTable({});
        RepairFixture::TearDown();
    }
    // The row runs the stub script (0: none) on both products.
    void SetScript(int row, int id) {
        table[static_cast<size_t>(row)].scripts = {0, 0, 0, id, id};
        SetStepTable(table);
    }
    // Runs the row's step from its factory, as the walk does.
    bool RunRow(const VScriptResource* module, int row) {
        std::unique_ptr<VMigratorBase> next(
            table[static_cast<size_t>(row)].factory(module, log.Get(), row));
        next->SetContext(context.get());
        return next->Execute();
    }
    static int StubSize(const VScriptResource* module, int id) {
        return static_cast<int>(FindScriptResource(module, id)->size);
    }

    std::vector<VStepRow> table;
};
