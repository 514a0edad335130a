// Expense types and expenses: the per-project 2.x types merge by name into global types allowed
// on their projects; each expense inside a user's report period becomes an entry on a sheet.
#include "migrator/from2x/VMigrator23.h"

#include "base/VLogger.h"
#include "data/ISQLCatalog.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLDatum.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "data/sql_date.h"

#include <cstdio>
#include <map>

using Vantrel::String;

namespace {

// A null and a blank value both give an empty string. Both passes of MigrateExpenseTypes trim
// through here, so a name stored as "Travel " is found again under "Travel".
String TrimmedText(const Row& row, const char16_t* field) {
    const VSQLDatum& value = row.GetField(field);
    return value.IsNull() ? String() : value.Format().Trim();
}

} // namespace

// The table is looked up before it is counted, because a 2.x source may lack it and a count on it
// would then fail.
bool VMigrator23::SourceHasExpenses() {
    if (Source().GetCatalog()->FindTableIfAny(u"Expense") == -1)
        return false;
    VSQLRowSet expenses(&Source(), u"Expense");
    return expenses.Count() > 0;
}

// Without expenses it returns before the delete below, so the destination keeps its sample types.
// Types come before expenses because CopyExpenses finds each type through m_projectExpenseTypes.
void VMigrator23::MigrateExpenses() {
    if (!SourceHasExpenses())
        return;
    Progress(u"Migrating Expense Types");
    // The creation script's sample types give way to the source's own.
    Destination().DeleteAll(u"ExpenseType");
    std::printf("     Migrating Expense Types...          ");
    MigrateExpenseTypes();
    Progress(u"Migrating Expenses");
    std::printf("     Migrating Expenses...          ");
    CopyExpenses();
}

// Reads the source types twice. The first pass collects the distinct names, each is then written
// as one global type, and the second pass links the source ids and projects to the keys those
// types were given.
void VMigrator23::MigrateExpenseTypes() {
    // Name -> destination type, and the description the name was first met with; the map keeps
    // the names in the order the types are written.
    VStringIntMap names;
    std::map<String, String> descriptions;
    ForEachSourcePage(u"ProjectExpenseType", nullptr, nullptr, kPage, [&](VSQLRowSet& page) {
        for (int i = 0; i < page.GetRowCount(); ++i) {
            const Row& source = page.GetRow(i);
            const String name = TrimmedText(source, u"ExpenseType");
            // The first row met with a name decides its description. If two projects both have
            // Travel, one type is written and the second description is dropped.
            if (names.Find(name) != nullptr)
                continue;
            // The 0 holds the place until the type has been inserted and its key is stored over
            // it.
            names.Insert(name, 0);
            descriptions.emplace(name, TrimmedText(source, u"Description"));
        }
        m_current += page.GetRowCount();
    });
    // First and Next take no position, so the map itself keeps it. Starting another walk over
    // names inside this loop would disturb it.
    for (auto* item = static_cast<VStringIntPair*>(names.First()); item != nullptr;
         item = static_cast<VStringIntPair*>(names.Next())) {
        VSQLRowSet types(&Destination(), u"ExpenseType");
        Row& type = *types.AddRow();
        type.GetField(u"Name").SetValue(item->name);
        const String& description = descriptions[item->name];
        if (!description.IsEmpty())
            type.GetField(u"Description").SetValue(description);
        type.GetField(u"Disabled").SetBit(0);
        types.Insert(1);
        // The generated key replaces the 0, and the second pass reads it from there.
        item->value = types.GetRow(0).GetField(u"Id").ValueInt();
    }
    unsigned long done = 0;
    ForEachSourcePage(u"ProjectExpenseType", nullptr, nullptr, kPage, [&](VSQLRowSet& page) {
        VSQLRowSet allowed(&Destination(), u"TaskExpenseAllowed");
        for (int i = 0; i < page.GetRowCount(); ++i) {
            const Row& source = page.GetRow(i);
            Row& row = *allowed.AddRow();
            // Several source ids can lead to one type. If source types 4 and 9 are both Travel and
            // Travel was given key 2, the map gets 4 to 2 and 9 to 2.
            if (VStringIntPair* type = names.Find(TrimmedText(source, u"ExpenseType"))) {
                row.GetField(u"ExpenseTypeId").SetValue(type->value);
                AddIdPair(m_projectExpenseTypes, source.GetField(u"Id").Value(), type->value);
            }
            // Types are allowed on the project as a whole, which the project row stands for.
            if (const std::optional<int32_t> root =
                    FindMappedField(m_projectIds, source, u"ProjectId"))
                row.GetField(u"ProjectId").SetValue(*FindMapped(m_projectRows, *root));
        }
        if (allowed.GetRowCount() > 0)
            allowed.Insert(0);
        done += static_cast<unsigned long>(page.GetRowCount());
        ShowCounter(done);
    });
    Progress(nullptr);
    std::printf("\n");
}

// Walks report periods, then the user periods of each, then the expenses of that user within the
// dates. Users, projects and currencies must be migrated before, as their maps are used for each
// expense.
void VMigrator23::CopyExpenses() {
    const char16_t* hierarchy = HierarchyTable();
    VSQLSortOrder latestPeriods;
    // Periods must come newest first. CopyPeriodExpenses keeps the first copy of an expense it
    // meets, so this order decides which of two overlapping periods wins.
    latestPeriods.Parse(u"-StartDate,-EndDate");
    VSQLSortOrder byUser;
    byUser.Parse(u"-UserId");
    VSQLSortOrder byDate;
    byDate.Parse(u"-ExpenseDate");
    unsigned long periodsDone = 0;
    ForEachSourcePage(u"ReportPeriod", nullptr, &latestPeriods, kPage, [&](VSQLRowSet& periods) {
        for (int p = 0; p < periods.GetRowCount(); ++p) {
            const Row& period = periods.GetRow(p);
            const VSQLQuery ofPeriod =
                WhereEqual(u"ReportPeriodId", IntValue(period.GetField(u"Id").ValueInt()));
            ForEachSourcePage(
                u"UserReportPeriod", &ofPeriod, &byUser, kPage, [&](VSQLRowSet& userPeriods) {
                    for (int u = 0; u < userPeriods.GetRowCount(); ++u)
                        CopyPeriodExpenses(period, userPeriods.GetRow(u), hierarchy, byDate);
                });
        }
        Progress(nullptr);
        periodsDone += static_cast<unsigned long>(periods.GetRowCount());
        ShowCounter(periodsDone);
    });
    std::printf("\n");
}

// Expenses are matched to a period by user and date, with both end dates included. For periods of
// 1 to 15 March and 10 to 25 March, an expense of 12 March fits both and goes with the second,
// which is visited first.
void VMigrator23::CopyPeriodExpenses(const Row& period, const Row& userPeriod,
                                     const char16_t* hierarchy, const VSQLSortOrder& byDate) {
    // The mapped user is for the destination rows. The query below uses the 2.x UserId instead,
    // because it runs on the source.
    const std::optional<int32_t> user = FindMappedField(m_userIds, userPeriod, u"UserId");
    const VSQLQuery inPeriod =
        WhereAnd(WhereAnd(WhereGreaterEqual(u"ExpenseDate", period.GetField(u"StartDate")),
                          WhereLessEqual(u"ExpenseDate", period.GetField(u"EndDate"))),
                 WhereEqual(u"UserId", IntValue(userPeriod.GetField(u"UserId").ValueInt())));
    const int32_t status = MapApprovalStatus(userPeriod.GetField(u"ApprovalStatus"));
    ForEachSourcePage(u"Expense", &inPeriod, &byDate, kPage, [&](VSQLRowSet& expenses) {
        VSQLRowSet entries(&Destination(), u"ExpenseEntry");
        for (int i = 0; i < expenses.GetRowCount(); ++i) {
            const Row& expense = expenses.GetRow(i);
            // An expense in two overlapping periods of its user is copied with the later one
            // only: a second copy would claim the amount twice.
            const uint32_t id = expense.GetField(u"Id").Value();
            // AddIdPair returns false for an id it already holds. The id is recorded before the
            // checks below, so an expense that cannot be migrated is logged once, even if a second
            // period covers it.
            if (!AddIdPair(m_copiedExpenses, id, static_cast<int32_t>(id)))
                continue;
            // The project is reached through the expense's 2.x type, which belongs to a project.
            // The merged global type no longer tells which one it was.
            VSQLRowSet types(&Source(), u"ProjectExpenseType");
            const VSQLQuery ofType =
                WhereEqual(u"Id", IntValue(expense.GetField(u"ExpenseTypeId").ValueInt()));
            types.Select(&ofType, nullptr, 0, 1);
            std::optional<int32_t> root;
            if (types.GetRowCount() > 0)
                root = FindMappedField(m_projectIds, types.GetRow(0), u"ProjectId");
            const std::optional<int32_t> type =
                FindMappedField(m_projectExpenseTypes, expense, u"ExpenseTypeId");
            const std::optional<int32_t> currency =
                FindMappedField(m_currencyIds, expense, u"ExpenseCurrencyId");
            // These four are the keys an entry or its sheet needs. The check stands before
            // AddExpenseSheet, so a skipped expense leaves no empty sheet behind.
            if (!user || !root || !type || !currency) {
                LogChange("An expense could not be migrated:",
                          String(u"   The expense of ") +
                              expense.GetField(u"ExpenseDate").Format() +
                              u" has no user, project, expense type or currency.");
                continue;
            }
            // The sheet is inserted at once, because the entry needs its generated key. The
            // entries are held back and inserted together at the end of the page.
            const int32_t sheet = AddExpenseSheet(userPeriod, expense, *user, status, hierarchy);
            Row& entry = *entries.AddRow();
            entry.GetField(u"ExpenseId").SetValue(sheet);
            entry.GetField(u"ProjectId").SetValue(*FindMapped(m_projectRows, *root));
            entry.GetField(u"ExpenseTypeId").SetValue(*type);
            entry.GetField(u"EntryDate").Assign(expense.GetField(u"ExpenseDate"));
            // One amount fills both Amount and NetAmount, so the two are equal on each migrated
            // entry.
            const VSQLDatum amount = AmountOrZero(expense.GetField(u"ExpenseAmount"));
            entry.GetField(u"Amount").Assign(amount);
            entry.GetField(u"NetAmount").Assign(amount);
            entry.GetField(u"CurrencyId").SetValue(*currency);
            entry.GetField(u"ExchangeValue").Assign(ExchangeValueOf(*currency));
            for (const char16_t* flag : {u"RequestReimbursement", u"BillToClient"})
                entry.GetField(flag).SetBit(0);
            const VSQLDatum& comments = expense.GetField(u"Comments");
            // The description takes at most 255 characters, so a comment of 300 loses its last 45.
            // A null comment leaves the field unset.
            if (!comments.IsNull())
                entry.GetField(u"Description").SetValue(comments.Format().Left(255));
        }
        // The whole page is counted, including expenses that were skipped or already copied with
        // another period.
        m_current += expenses.GetRowCount();
        Progress(nullptr);
        if (entries.GetRowCount() > 0)
            entries.Insert(0);
    });
}

// Returns the key of the new sheet. The user passed in is a destination id, and so the supervisor
// and unit lookups are made with it.
int32_t VMigrator23::AddExpenseSheet(const Row& userPeriod, const Row& expense, int32_t user,
                                     int32_t status, const char16_t* hierarchy) {
    // An entry now belongs to a sheet, which holds its user and approval state, so every 2.x
    // expense gets a sheet of its own.
    VSQLRowSet sheets(&Destination(), u"Expense");
    Row& sheet = *sheets.AddRow();
    sheet.GetField(u"UserId").SetValue(user);
    sheet.GetField(u"ApprovalStatus").SetValue(status);
    VSQLRowSet supervisors(&Destination(), hierarchy);
    const VSQLQuery ofUser = WhereEqual(u"UserId", IntValue(user));
    supervisors.Select(&ofUser, nullptr, 0, 1);
    // A user without a hierarchy row leaves SupervisorId unset. If such a sheet is waiting for
    // approval, RequestExpenseApprovals later marks it approved.
    if (supervisors.GetRowCount() > 0)
        sheet.GetField(u"SupervisorId").Assign(supervisors.GetRow(0).GetField(u"SupervisorId"));
    if (const std::optional<int32_t> unit = FindMapped(m_userUnits, static_cast<uint32_t>(user)))
        sheet.GetField(u"UsersUnitId").SetValue(*unit);
    sheet.GetField(u"ExpenseDate").Assign(expense.GetField(u"ExpenseDate"));
    // An expense takes its dates of saving and submission from the user period it fell in, or the
    // current time if that has none.
    VSQLDatum saved = userPeriod.GetField(u"LastSaved");
    if (saved.IsNull())
        saved = NowValue();
    sheet.GetField(u"SavedOn").Assign(saved);
    // Status 0 leaves SubmittedOn empty. A waiting sheet has status 1 and so gets a date, from
    // which AskSupervisor counts the due date.
    if (status > 0)
        sheet.GetField(u"SubmittedOn").Assign(saved);
    sheet.GetField(u"Description").SetValue(String(u"No Description"));
    sheet.GetField(u"Paid").SetBit(0);
    sheets.Insert(1);
    return sheets.GetRow(0).GetField(u"Id").ValueInt();
}

// Reads the rates that MigrateCurrencies wrote, so it must run after it. It takes the first rate
// row of the currency without looking at dates.
VSQLDatum VMigrator23::ExchangeValueOf(int32_t currency) {
    VSQLRowSet rates(&Destination(), u"ExchangeRate");
    const VSQLQuery ofCurrency = WhereEqual(u"CurrencyId", IntValue(currency));
    rates.Select(&ofCurrency, nullptr, 0, 1);
    if (rates.GetRowCount() > 0)
        return rates.GetRow(0).GetField(u"ExchangeValue");
    // A currency without a rate counts at par.
    VSQLDatum one = VSQLDatum::VSQLDatumOfType(TYPE_NUMERIC);
    one.SetFromText(u"1");
    return one;
}
