// The repairs of the 4.5 update: duplicate task timesheet entries and currency symbols.
#include "base/VLogger.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLDatum.h"
#include "data/VSQLDialect.h"
#include "data/VSQLRowSet.h"
#include "migrator/engine/VMigrationContext.h"
#include "migrator/engine/VMigratorException.h"
#include "migrator/updates/SourceSql.h"
#include "migrator/updates/VDataRepairStep.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using Vantrel::String;

namespace {

constexpr const char16_t* kDuplicateEntries =
    u"select distinct a.Id,a.TaskTimesheetId,a.EntryDate from timesheetentry a, timesheetentry b "
    u"where a.tasktimesheetid = b.tasktimesheetid and a.entrydate = b.entrydate and a.id <> b.id "
    u"order by a.tasktimesheetid, a.entrydate";

// The table's columns other than Id, comma-separated, as the database describes them (the
// catalogue does not know the tables of older releases).
String CopiedColumns(ISQLDatabase& database, int dbms, const char16_t* table) {
    VSQLRowSet columns;
    if (dbms == DBMS_SQLITE)
        SelectRows(database, columns,
                   String(u"SELECT name FROM pragma_table_info(") + TextLiteral(database, table) +
                       u") ORDER BY cid",
                   {TYPE_TEXT});
    else
        SelectRows(database, columns,
                   String(u"SELECT column_name FROM information_schema.columns WHERE "
                          u"UPPER(table_name) = UPPER(") +
                       TextLiteral(database, table) + u") ORDER BY ordinal_position",
                   {TYPE_TEXT});
    String list;
    for (int c = 0; c < columns.GetRowCount(); ++c) {
        const String name = columns.GetRow(c).GetFieldAt(0).Format();
        if (name.CompareIgnoringCase(String(u"Id")) == 0)
            continue;
        if (!list.IsEmpty())
            list += u", ";
        list += name;
    }
    return list;
}

} // namespace

int VDataRepairStep::CountDuplicateTaskTimesheetEntries() {
    VSQLRowSet rows;
    SelectRows(Db(), rows, kDuplicateEntries,
               {TYPE_REFERENCE, TYPE_REFERENCE, TYPE_DATE | SQL_NULLABLE});
    return rows.GetRowCount();
}

void VDataRepairStep::SplitDuplicateTaskTimesheets() {
    ISQLDatabase& database = Db();
    VSQLRowSet duplicates;
    SelectRows(database, duplicates, kDuplicateEntries,
               {TYPE_REFERENCE, TYPE_REFERENCE, TYPE_DATE | SQL_NULLABLE});
    if (duplicates.GetRowCount() == 0)
        return;
    const int dbms = m_context->SourceConnection().GetDBMS();
    const String columns = CopiedColumns(database, dbms, u"TaskTimesheet");
    String pairSheet;
    String pairDate;
    for (int r = 0; r < duplicates.GetRowCount(); ++r) {
        const Row& row = duplicates.GetRow(r);
        const String sheet = Literal(database, row.GetFieldAt(1));
        const String date = Literal(database, row.GetFieldAt(2));
        if (r == 0 || sheet.NotEquals(pairSheet) || date.NotEquals(pairDate)) {
            pairSheet = sheet;
            pairDate = date;
        } else {
            VSQLRowSet found;
            SelectRows(database, found, String(u"SELECT Id FROM TaskTimesheet WHERE Id = ") + sheet,
                       {TYPE_REFERENCE}, 0, 1);
            if (found.GetRowCount() == 0)
                throw VMigratorException(u"TimesheetEntry belongs to non-existant TaskTimesheet.");
            const VSQLDatum copy = InsertReturningId(
                database, String(u"INSERT INTO TaskTimesheet (") + columns + u") SELECT " +
                              columns + u" FROM TaskTimesheet WHERE Id = " + sheet);
            ExecuteStatement(database, String(u"UPDATE TimesheetEntry SET TaskTimesheetId=") +
                                           Literal(database, copy) + u" WHERE Id=" +
                                           Literal(database, row.GetFieldAt(0)));
        }
        StepRecord();
    }
}

void VDataRepairStep::MakeCurrencySymbolsUnique() {
    ISQLDatabase& database = Db();
    VSQLRowSet currencies;
    SelectRows(database, currencies,
               u"SELECT Id, Symbol, Name FROM CurrencyInfo ORDER BY Symbol, Id",
               {TYPE_REFERENCE, TYPE_TEXT | SQL_NULLABLE, TYPE_TEXT | SQL_NULLABLE});
    struct Currency {
        int row;
        long long id;
        String stored;
        String name;
        String symbol;
    };
    std::vector<Currency> all;
    std::set<std::u16string> taken;
    for (int r = 0; r < currencies.GetRowCount(); ++r) {
        const Row& row = currencies.GetRow(r);
        Currency currency{r, row.GetFieldAt(0).Value(),
                          row.GetFieldAt(1).IsNull() ? String() : row.GetFieldAt(1).Format(),
                          row.GetFieldAt(2).IsNull() ? String() : row.GetFieldAt(2).Format(),
                          String()};
        currency.symbol = currency.stored;
        if (currency.symbol.Trim().IsEmpty())
            // The old releases' code 128 is the euro sign of the Windows code page.
            currency.symbol = currency.name.CompareIgnoringCase(String(u"Euro")) == 0
                                  ? String(u"\u20ac")
                                  : String(u"SYM");
        taken.insert(std::u16string(currency.symbol.GetView()));
        all.push_back(std::move(currency));
    }
    // Equal symbols are numbered in a run by key, whether stored or filled in, wherever the
    // products sort an empty or missing symbol; a number goes past a symbol already in use.
    std::sort(all.begin(), all.end(), [](const Currency& a, const Currency& b) {
        const int order = a.symbol.GetView().compare(b.symbol.GetView());
        return order != 0 ? order < 0 : a.id < b.id;
    });
    for (size_t i = 0; i < all.size(); ++i) {
        Currency& currency = all[i];
        if (i > 0 && currency.symbol.Compare(all[i - 1].symbol) == 0)
            continue;
        int n = 1;
        for (size_t j = i + 1; j < all.size() && all[j].symbol.Compare(currency.symbol) == 0; ++j) {
            String numbered;
            do {
                ++n;
                numbered =
                    currency.symbol + u"(" + Vantrel::AnsiToWide(std::to_string(n).c_str()) + u")";
            } while (taken.count(std::u16string(numbered.GetView())) > 0);
            taken.insert(std::u16string(numbered.GetView()));
            all[j].symbol = numbered;
            if (m_log)
                m_log->Printf("Converted duplicate symbol for \"%s\" to \"%s\" in CurrencyInfo",
                              all[j].name, numbered);
        }
    }
    for (const Currency& currency : all) {
        const Row& row = currencies.GetRow(currency.row);
        if (currency.symbol.Compare(currency.stored) != 0 || row.GetFieldAt(1).IsNull())
            ExecuteStatement(database, String(u"UPDATE CurrencyInfo SET Symbol = ") +
                                           TextLiteral(database, currency.symbol) +
                                           u" WHERE Id = " + Literal(database, row.GetFieldAt(0)));
    }
}
