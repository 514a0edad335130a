#include "migrator/from2x/VMigrator23.h"

#include "base/Exception.h"
#include "base/VException.h"
#include "base/VLogger.h"
#include "data/ISQLCatalog.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLDatum.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/sql_date.h"
#include "migrator/engine/VMigrationContext.h"
#include "migrator/engine/VMigratorException.h"
#include "migrator/full/VMigratorFrom5x.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using Vantrel::String;

namespace {} // namespace

std::optional<int32_t> FindMapped(VIdMap& map, uint32_t sourceId) {
    if (VIdMapItem* item = map.FindId(sourceId))
        return item->destinationId;
    return std::nullopt;
}

std::optional<int32_t> FindMappedField(VIdMap& map, const Row& row, const char16_t* field) {
    const VSQLDatum& value = row.GetField(field);
    if (value.IsNull())
        return std::nullopt;
    return FindMapped(map, value.Value());
}

VSQLDatum IntValue(int32_t number) {
    return VSQLInt::VSQLIntFromValue(number);
}

VSQLDatum TextValue(const char16_t* text) {
    return VSQLChar::VSQLCharFromValue(text);
}

VSQLDatum ZeroAmount() {
    VSQLDatum zero = VSQLDatum::VSQLDatumOfType(TYPE_MONEY);
    zero.SetFromText(u"0");
    return zero;
}

VSQLDatum NowValue() {
    VSQLDatum now = VSQLDatum::VSQLDatumOfType(TYPE_DATETIME);
    now.SetValue(sql_datetime::Now());
    return now;
}

int32_t RequireMapped(VIdMap& map, const Row& row, const char16_t* field, const char16_t* message) {
    const std::optional<int32_t> mapped = FindMappedField(map, row, field);
    if (!mapped)
        throw VMigratorException(message);
    return *mapped;
}

String Decimal(long long number) {
    return Vantrel::AnsiToWide(std::to_string(number).c_str());
}

bool AddIdPair(VIdMap& map, uint32_t sourceId, int32_t destinationId) {
    auto* item = new VIdMapItem{sourceId, destinationId};
    if (map.Insert(item))
        return true;
    delete item;
    return false;
}

VMigrator23::VMigrator23(VModuleHandle module, VLogger* log) : VMigratorBase(module, log) {}

VMigrator23::~VMigrator23() = default;

VMigratorBase* VMigrator23::Create(VModuleHandle module, VLogger* log) {
    return new VMigrator23(module, log);
}

ISQLDatabase& VMigrator23::Source() {
    return *m_context->SourceDatabase();
}

ISQLDatabase& VMigrator23::Destination() {
    return *m_context->DestinationDatabase();
}

bool VMigrator23::IsDestinationEmpty(ISQLDatabase& destination) {
    return ::IsDestinationEmpty(destination);
}

void VMigrator23::Run() {
    std::printf("Initializing the Migrator...          \n");
    std::printf("     Getting Database Defaults...          ");
    // A destination that is refused is left as it was found.
    if (!IsDestinationEmpty(Destination())) {
        if (m_error)
            m_error(u"The destination database is not empty.",
                    u"Please create a clean Orvane Database.");
        throw VMigratorException(
            u"The destination database is not empty. Create a clean Orvane Database.\n");
    }
    ReadDestinationDefaults();
    m_sourceVersion = m_context->SourceVersion();
    LoadLoginNames();
    std::printf("Migrating Currency Information...          ");
    Progress(u"Migrating Currency Info");
    MigrateCurrencies();
    std::printf("Migrating User Information...          ");
    MigrateUsers();
    std::printf("Migrating Department Information...          ");
    MigrateDepartments();
    std::printf("Migrating Client Information...          ");
    MigrateClients();
    std::printf("Migrating Project Information...          ");
    MigrateProjects();
    std::printf("Migrating Task Information...          ");
    MigrateTasks();
    std::printf("Migrating Category Information...          \n");
    LogLeftOutTables({u"CategoryGroups", u"Categories", u"TaskCategories"});
    std::printf("Migrating Expense Information...          \n");
    MigrateExpenses();
    std::printf("Migrating Template Information...          \n");
    LogLeftOutTables({u"ProjectTemplate", u"TaskTemplate", u"ExpenseTypeTemplate"});
    std::printf("Migrating System Information...          \n");
    MigrateSystemInformation();
    std::printf("Migrating Timesheet Information...          ");
    MigrateTimesheets();
    std::printf("Migrating Approval Information...          \n");
    MigrateApprovals();
    std::printf("Updating Hierarchy Information...          \n");
    UpdateHierarchies(Destination(), false, 1, 0);
    std::printf("Done Migrating...          \n");
    std::fflush(stdout);
    m_current = m_total;
    Progress(nullptr);
}

unsigned VMigrator23::CountRecords() {
    ISQLDatabase& source = Source();
    const int version = m_context->SourceVersion();
    ISQLCatalog& catalog = *source.GetCatalog();
    auto count = [&](const char16_t* table) -> unsigned {
        // The tables whose steps this migrator does not carry are not in its catalogues.
        if (catalog.FindTableIfAny(table) == -1)
            return 0;
        VSQLRowSet rows(&source, table);
        return static_cast<unsigned>(rows.Count());
    };
    unsigned total = 0;
    if (version == 3)
        total += count(u"EmployeeType");
    total += count(u"CurrencyInfo");
    total += count(u"UserInfo") * 7;
    total += count(u"Department");
    total += count(u"ClientInfo");
    total += count(u"ProjectInfo") * 2;
    total += count(u"TaskInfo");
    if (catalog.FindTableIfAny(u"TaskList") != -1) {
        VSQLRowSet favorites(&source, u"TaskList");
        const VSQLQuery isFavorite = WhereEqual(u"AssignTypeId", IntValue(2));
        total += static_cast<unsigned>(favorites.Count(&isFavorite));
    }
    if (catalog.FindTableIfAny(u"ProjectNote") != -1) {
        VSQLRowSet notes(&source, u"ProjectNote");
        const VSQLQuery withText = WhereOr(WhereIsNotNull(u"Subject"), WhereIsNotNull(u"Note"));
        total += static_cast<unsigned>(notes.Count(&withText));
    }
    if (SourceHasExpenses()) {
        total += count(u"ProjectExpenseType");
        total += count(u"Expense");
    }
    total += count(u"SystemInfo");
    total += count(u"ReportPeriod");
    total += count(u"Timesheet") * 3;
    total += count(u"ApprovalRequest");
    total += count(u"ApprovalHistory");
    if (catalog.FindTableIfAny(u"ReportPeriod") != -1) {
        VSQLRowSet periods(&source, u"ReportPeriod");
        periods.Select(nullptr, nullptr, 0, -1);
        for (int i = 0; i < periods.GetRowCount(); ++i) {
            VSQLRowSet userPeriods(&source, u"UserReportPeriod");
            const VSQLQuery ofPeriod = WhereEqual(
                u"ReportPeriodId", IntValue(periods.GetRow(i).GetField(u"Id").ValueInt()));
            total += static_cast<unsigned>(userPeriods.Count(&ofPeriod));
        }
    }
    return total;
}

void VMigrator23::ShowCounter(unsigned long count) {
    std::printf("\b\b\b\b\b\b\b\b\b\b%10lu", count);
}

void VMigrator23::PageCopied(const VSQLRowSet& page, unsigned long& done) {
    m_current += page.GetRowCount();
    Progress(nullptr);
    done += static_cast<unsigned long>(page.GetRowCount());
    ShowCounter(done);
}

void VMigrator23::CopyTable(RowCallback callback, const char16_t* sourceTable,
                            const char16_t* destinationTable, const VSQLQuery* condition,
                            const VSQLSortOrder* order) {
    CopyPages(callback, nullptr, sourceTable, destinationTable, condition, order);
}

void VMigrator23::CopyTableWithHook(RowCallback callback, AfterInsertHook hook,
                                    const char16_t* sourceTable, const char16_t* destinationTable,
                                    const VSQLQuery* condition, const VSQLSortOrder* order) {
    CopyPages(callback, hook, sourceTable, destinationTable, condition, order);
}

void VMigrator23::CopyPages(RowCallback callback, AfterInsertHook hook, const char16_t* sourceTable,
                            const char16_t* destinationTable, const VSQLQuery* condition,
                            const VSQLSortOrder* order) {
    const int reload = hook != nullptr ? 1 : 0;
    unsigned long read = 0;
    ForEachSourcePage(sourceTable, condition, order, kPage, [&](VSQLRowSet& page) {
        VSQLRowSet rows(&Destination(), destinationTable);
        for (int i = 0; i < page.GetRowCount(); ++i)
            (this->*callback)(page.GetRow(i), rows);
        if (rows.GetRowCount() > 0) {
            try {
                rows.Insert(reload);
            } catch (const VException&) {
                InsertRowsOneByOne(rows, reload);
            }
        }
        if (hook != nullptr)
            for (int i = 0; i < page.GetRowCount() && i < rows.GetRowCount(); ++i)
                (this->*hook)(page.GetRow(i), rows.GetRow(i));
        Progress(nullptr);
        read += static_cast<unsigned long>(page.GetRowCount());
        ShowCounter(read);
    });
    std::printf("\n");
    // The console's count in the log as well, which outlives the console.
    if (m_log)
        m_log->Printf("%s -> %s: %d records read", String(sourceTable), String(destinationTable),
                      static_cast<int>(read));
}

void VMigrator23::InsertRowsOneByOne(VSQLRowSet& rows, int reload) {
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        VSQLRowSet one(&Destination(), rows.GetTable());
        Row& copy = *one.AddRow();
        copy.Assign(rows.GetRow(i));
        try {
            one.Insert(reload);
            if (reload)
                rows.GetRow(i).Assign(one.GetRow(0));
        } catch (const VException& e) {
            m_error_flag = 1;
            ReportDroppedRecord(e.GetMessage(), one.GetRow(0));
        }
    }
}

void VMigrator23::ReadFirst(VSQLRowSet& rows, const VSQLQuery* condition) {
    rows.Select(condition, nullptr, 0, 1);
    // An absent default row fails here with the data layer's index error.
    rows.GetRow(0);
}

int VMigrator23::CountSourceRows(const char16_t* table) {
    VSQLRowSet count;
    Source().SelectManual(count, String(u"SELECT COUNT(*) FROM ") + table, 0, 1, {});
    if (count.GetRowCount() == 0)
        return 0;
    return std::atoi(Vantrel::WideToUtf8(count.GetRow(0).GetFieldAt(0).Format()).GetText());
}

void VMigrator23::LogCopied(const char16_t* sourceTable, const char16_t* destinationTable,
                            unsigned long written) {
    const int rows = CountSourceRows(sourceTable);
    if (m_log)
        m_log->Printf("%s -> %s: %d records read", String(sourceTable), String(destinationTable),
                      rows);
    if (static_cast<unsigned long>(rows) <= written)
        return;
    // The lines above name the rows where a rule left them out; the count covers all of them.
    if (m_log)
        m_log->Printf("%s: %d of %d rows were not migrated.", String(sourceTable),
                      rows - static_cast<int>(written), rows);
    m_error_flag = 1;
}

void VMigrator23::LogLeftOutTables(std::initializer_list<const char16_t*> tables) {
    for (const char16_t* table : tables) {
        // Not in the release's description: a source without the table has no rows of it.
        int rows = 0;
        try {
            rows = CountSourceRows(table);
        } catch (const Vantrel::Exception&) {
            continue;
        }
        if (rows == 0)
            continue;
        if (m_log)
            m_log->Printf("The table %s is not part of the current schema: %d rows were not "
                          "migrated.",
                          String(table), rows);
        m_error_flag = 1;
    }
}

void VMigrator23::LogChange(const char* heading, const String& line) {
    if (m_log) {
        m_log->Printf("%s", heading);
        m_log->Printf("%s", line);
    }
    m_error_flag = 1;
}

bool VMigrator23::MakeUnique(VStringIntMap& names, const String& key, String& name) {
    if (VStringIntPair* found = names.Find(key)) {
        ++found->value;
        name = name + u"(" + Decimal(found->value) + u")";
        return true;
    }
    names.Insert(key, 1);
    return false;
}

int32_t VMigrator23::CreateRate(const char16_t* table, const char16_t* entryTable,
                                const char16_t* reference, const VSQLDatum& amount,
                                int32_t currency, int32_t rateType) {
    VSQLRowSet rates(&Destination(), table);
    Row& rate = *rates.AddRow();
    if (rate.FindFieldIndex(u"RateTypeId") != -1)
        rate.GetField(u"RateTypeId").SetValue(rateType);
    rates.Insert(1);
    const int32_t id = rates.GetRow(0).GetField(u"Id").ValueInt();
    VSQLRowSet entries(&Destination(), entryTable);
    Row& entry = *entries.AddRow();
    entry.GetField(reference).SetValue(id);
    entry.GetField(u"EffectiveDate").Assign(VSQLDatum::MinDate());
    entry.GetField(u"EndDate").Assign(VSQLDatum::MaxDate());
    entry.GetField(u"CurrencyId").SetValue(currency);
    entry.GetField(u"HourlyRate").Assign(amount);
    entries.Insert(0);
    return id;
}

int32_t VMigrator23::CreateTaskRate(const VSQLDatum& amount, int32_t currency, int32_t rateType) {
    return CreateRate(u"TaskRate", u"TaskRateEntry", u"TaskRateId", amount, currency, rateType);
}

int32_t VMigrator23::CreatePayrollRate(const VSQLDatum& amount, int32_t currency,
                                       int32_t rateType) {
    return CreateRate(u"PayrollRate", u"PayrollRateEntry", u"PayrollRateId", amount, currency,
                      rateType);
}

int32_t VMigrator23::CreateCostRate(int32_t currency) {
    // Cost rates have no rate type of their own here.
    return CreateRate(u"CostRate", u"CostRateEntry", u"CostRateId", ZeroAmount(), currency, 0);
}
